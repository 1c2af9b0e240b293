// Each page's interpretation stays within its work budget: forms that draw
// each other several times, and Type 3 glyphs that show their own font or
// each other's, would otherwise run for hours from a few kilobytes. A real
// page is counted and never cut.
#include <gtest/gtest.h>

#include <memory>
#include <stop_token>
#include <string>

#include "pdf/core/pdf_warnings.h"
#include "pdf/render/work_budget.h"
#include "tests/pdf/render/allocation_counter.h"
#include "tests/pdf/render/render_fixture.h"

using namespace pdf;
using rendertest::ContentCuts;
using rendertest::FunnelText;
using rendertest::PageSpec;
using rendertest::RenderedPage;

namespace {

const char kBefore[] = "BT /F1 12 Tf 72 720 Td (Kept) Tj ET 0 0 100 100 re f\n";
const char kAfter[] = "\nBT /F1 12 Tf 72 690 Td (Later) Tj ET";

// A chain of Levels forms, each drawing the next Fan times: Fan^Levels forms in all.
PageSpec FanOutPage(int Levels, int Fan) {
  PageSpec spec;
  spec.Content = std::string(kBefore) + "/X Do" + kAfter;
  spec.Resources = "/XObject << /X 10 0 R >>";
  for (int level = 0; level < Levels; ++level) {
    const int number = 10 + level;
    std::string body = "0 0 1 1 re f";
    std::string resources;
    if (level + 1 < Levels) {
      for (int i = 0; i < Fan; ++i) body += " /X Do";
      resources = " /Resources << /XObject << /X " + std::to_string(number + 1) + " 0 R >> >>";
    }
    spec.Streams[number] = {"/Subtype /Form /BBox [0 0 612 792]" + resources, body};
  }
  return spec;
}

std::string Type3Font(const std::string& Procedure, const std::string& Fonts) {
  return "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
         "/CharProcs << /a " +
         Procedure +
         " >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 "
         "/Widths [1000] /Resources << /Font << " +
         Fonts + " >> >> >>";
}

// Glyph 'a' of /T shows "aaaa" in /T itself (Mutual false) or in /U, whose
// glyph 'a' shows "aaaa" in /T.
PageSpec Type3Page(bool Mutual) {
  const std::string show = "1000 0 0 0 1000 1000 d1 0 0 500 500 re f BT /";
  PageSpec spec;
  spec.Content = std::string(kBefore) + "BT /T 20 Tf 72 600 Td (aaaa) Tj ET" + kAfter;
  spec.Resources = "/Font << /F1 5 0 R /T 10 0 R /U 12 0 R >>";
  spec.Objects[10] = Type3Font("11 0 R", Mutual ? "/U 12 0 R" : "/T 10 0 R");
  spec.Streams[11] = {"", show + (Mutual ? "U" : "T") + " 1000 Tf (aaaa) Tj ET"};
  spec.Objects[12] = Type3Font("13 0 R", "/T 10 0 R");
  spec.Streams[13] = {"", show + "T 1000 Tf (aaaa) Tj ET"};
  return spec;
}

}  // namespace

TEST(WorkBudget, FormFanOutIsCutOnceKeepingWhatWasDrawn) {
  for (const TPDFRenderDest dest : {TPDFRenderDest::rdTextFunnel, TPDFRenderDest::rdBitmap}) {
    RenderedPage page(FanOutPage(30, 4), dest);
    const TPDFWorkBudget& budget = page.Renderer.WorkBudget();
    EXPECT_TRUE(budget.Spent());
    EXPECT_EQ(budget.Operators(), kMaxPageOperators + 1);
    EXPECT_EQ(ContentCuts(*page.Doc).size(), 1u);
    if (dest == TPDFRenderDest::rdTextFunnel) {
      const std::string text = FunnelText(page);
      EXPECT_NE(text.find("Kept"), std::string::npos) << text;
      EXPECT_EQ(text.find("Later"), std::string::npos) << text;
    } else {
      // The square painted before the forms is there (bottom-left corner, black).
      const platform::Bitmap& bitmap = page.Drawing.Bitmap();
      ASSERT_GT(bitmap.Height(), 10);
      EXPECT_EQ(bitmap.Pixel(5, bitmap.Height() - 5) & 0xFFFFFFu, 0u);
    }
  }
}

TEST(WorkBudget, DiagonalStrokesCountTheRowsTheySpanAndRulesOnlyTheirLength) {
  // Each line across the page costs the drawing as much as a fill of the
  // page; as many page-wide rules cost a sliver each.
  const int lines = static_cast<int>(kMaxPagePaintedAreas) + 10;
  for (const bool diagonal : {true, false}) {
    PageSpec spec;
    std::string body = std::string(kBefore) + "0.5 w ";
    for (int i = 0; i < lines; ++i) body += diagonal ? "0 0 m 612 792 l S " : "0 400 m 612 400 l S ";
    spec.Content = body + kAfter;
    RenderedPage page(spec, TPDFRenderDest::rdBitmap);
    EXPECT_EQ(page.Renderer.WorkBudget().Spent(), diagonal);
    EXPECT_EQ(ContentCuts(*page.Doc).size(), diagonal ? 1u : 0u);
  }
}

TEST(WorkBudget, Type3GlyphsShowingTheirOwnFontDrawNothingMore) {
  for (const bool mutual : {false, true}) {
    for (const TPDFRenderDest dest : {TPDFRenderDest::rdTextFunnel, TPDFRenderDest::rdBitmap}) {
      RenderedPage page(Type3Page(mutual), dest);
      const TPDFWorkBudget& budget = page.Renderer.WorkBudget();
      EXPECT_FALSE(budget.Spent()) << mutual;
      // Each of the page's four glyphs runs its procedure, and for mutual
      // fonts each of those runs the other font's four once.
      EXPECT_LT(budget.Operators(), 200) << mutual;
      EXPECT_EQ(ContentCuts(*page.Doc).size(), 0u);
      if (dest == TPDFRenderDest::rdTextFunnel) {
        EXPECT_NE(FunnelText(page).find("Later"), std::string::npos);
      }
    }
  }
}

TEST(WorkBudget, RealPagesAreCountedInOperatorsAndPageAreas) {
  PageSpec spec;
  // A full-page fill, a half-page one, a 100-point line one point wide and an
  // image of a quarter page: 12 operators and 1.75 page areas and a bit.
  spec.Content = "0 0 612 792 re f 0 0 306 792 re f 1 w 10 10 m 110 10 l S q 306 0 0 396 0 0 cm /Im0 Do Q";
  spec.Resources = "/XObject << /Im0 10 0 R >>";
  spec.Streams[10] = {"/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                      std::string(1, '\x80')};
  for (const TPDFRenderDest dest :
       {TPDFRenderDest::rdTextFunnel, TPDFRenderDest::rdImageList, TPDFRenderDest::rdBitmap}) {
    RenderedPage page(spec, dest);
    const TPDFWorkBudget& budget = page.Renderer.WorkBudget();
    EXPECT_FALSE(budget.Spent());
    EXPECT_EQ(budget.Operators(), 12);
    EXPECT_NEAR(budget.PaintedAreas(), 1.75 + 100.0 / (612 * 792), 1e-6) << static_cast<int>(dest);
    EXPECT_EQ(ContentCuts(*page.Doc).size(), 0u);
  }
}

TEST(WorkBudget, AStopRequestEndsThePageWithinABatchAndWithoutAWarning) {
  // Asked in the middle of a page: the next look, a batch of operators
  // later or at the next paint, ends it.
  for (const bool paint : {false, true}) {
    std::stop_source stop;
    TPDFWorkBudget budget;
    budget.SetStop(stop.get_token());
    budget.Start(612.0 * 792.0);
    for (int i = 0; i < 1000; ++i) budget.ChargeOperator();
    EXPECT_FALSE(budget.Spent());
    stop.request_stop();
    if (paint) budget.ChargePaint(1.0);
    for (int64_t i = 0; i < kOperatorsPerStopCheck && !budget.Spent(); ++i) budget.ChargeOperator();
    EXPECT_TRUE(budget.Spent()) << paint;
    EXPECT_TRUE(budget.Stopped()) << paint;
    EXPECT_LE(budget.Operators(), 1000 + (paint ? 0 : kOperatorsPerStopCheck)) << paint;
  }
  // A page begun after the request runs nothing: the fan-out that takes the
  // whole budget otherwise ends at once, and is not called cut.
  for (const TPDFRenderDest dest : {TPDFRenderDest::rdTextFunnel, TPDFRenderDest::rdBitmap}) {
    std::stop_source stop;
    stop.request_stop();
    RenderedPage page(FanOutPage(30, 4), dest, stop.get_token());
    const TPDFWorkBudget& budget = page.Renderer.WorkBudget();
    EXPECT_TRUE(budget.Stopped());
    EXPECT_LE(budget.Operators(), kOperatorsPerStopCheck);
    EXPECT_EQ(ContentCuts(*page.Doc).size(), 0u);
  }
}

TEST(WorkBudget, GlyphsShownAsAClipAreCountedAndTheClipStaysSmall) {
  // Glyphs used as a clip by the ten thousand, in one string or in a show
  // each: the page's budget holds some eight thousand of them, and the clip
  // keeps their outlines in a few megabytes more than the same glyphs
  // filled take, where the whole clip would hold hundreds.
  std::string shows;
  for (size_t i = 0; i < 20000; ++i) shows += "(A) Tj ";
  const std::string string = "(" + std::string(200000, 'A') + ") Tj";
  // Stroked as well as clipping (5), or as a clip alone (7).
  const struct {
    const char* Name;
    const std::string& Text;
    const char* Mode;
  } cases[] = {{"one string", string, "7"}, {"one string", string, "5"}, {"many shows", shows, "7"}};
  const auto drawn = [](const std::string& Text, const char* Mode, int64_t& Peak) {
    PageSpec spec;
    spec.Content = std::string(kBefore) + "q BT /F1 1 Tf " + Mode + " Tr 0 400 Td " + Text +
                   " ET 0 0 1 rg 0 0 612 792 re f Q" + kAfter;
    const int64_t before = rendertest::LiveBytes();
    rendertest::ResetPeakBytes();
    auto page = std::make_unique<RenderedPage>(spec, TPDFRenderDest::rdBitmap, std::stop_token{}, true);
    Peak = rendertest::PeakBytes() - before;
    return page;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + ", mode " + c.Mode);
    int64_t filled = 0, clipped = 0;
    drawn(c.Text, "0", filled);
    const auto page = drawn(c.Text, c.Mode, clipped);
    EXPECT_LT(clipped, filled + (int64_t{32} << 20));
    const TPDFWorkBudget& budget = page->Renderer.WorkBudget();
    EXPECT_TRUE(budget.Spent());
    EXPECT_EQ(budget.Operators(), kMaxPageOperators + 1);
    EXPECT_EQ(ContentCuts(*page->Doc).size(), 1u);
    // What came before the clip is drawn.
    const platform::Bitmap& bitmap = page->Drawing.Bitmap();
    ASSERT_GT(bitmap.Height(), 10);
    EXPECT_EQ(bitmap.Pixel(5, bitmap.Height() - 5) & 0xFFFFFFu, 0u);
  }
  // A real clip of text is whole: each of its four glyphs costs what a
  // filled one does and its clip's share.
  int64_t operators[2] = {0, 0};
  for (const int mode : {0, 7}) {
    PageSpec spec;
    spec.Content = "q BT " + std::to_string(mode) + " Tr /F1 96 Tf 100 600 Td (Clip) Tj ET 0 0 1 rg 0 0 612 792 re f Q";
    RenderedPage page(spec, TPDFRenderDest::rdBitmap);
    EXPECT_FALSE(page.Renderer.WorkBudget().Spent());
    operators[mode / 7] = page.Renderer.WorkBudget().Operators();
  }
  EXPECT_EQ(operators[1] - operators[0], 4 * kClipGlyphCost);
}
