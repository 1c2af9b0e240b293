// Content larger than any real page's is cut where a consumer stops needing
// it: a few kilobytes of Flate data that inflate to hundreds of megabytes,
// and one string of millions of glyphs, cost no more than the bounds allow,
// say so once, and leave the rest of the page in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pdf/core/content_limits.h"
#include "pdf/core/flate.h"
#include "pdf/core/pdf_warnings.h"
#include "pdf/render/work_budget.h"
#include "platform/codecs/zlib_codec.h"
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

}  // namespace

TEST(OversizedContent, AStreamThatInflatesPastTheBoundIsCutAndTheNextStreamsKept) {
  // The page's streams: text, then blanks past the bound with text after
  // them, then text again.
  const std::string bomb = std::string(kMaxContentStreamSize + 4096, ' ') + "BT /F1 12 Tf 72 650 Td (Lost) Tj ET";
  PageSpec spec;
  spec.Content = kBefore;
  spec.PageEntries = "/Contents [4 0 R 10 0 R 11 0 R]";
  spec.Streams[10] = {"/Filter /FlateDecode", FlateEncodeString(bomb)};
  spec.Streams[11] = {"", kAfter};
  for (const TPDFRenderDest dest : {TPDFRenderDest::rdTextFunnel, TPDFRenderDest::rdBitmap}) {
    RenderedPage page(spec, dest);
    const TPDFWorkBudget& budget = page.Renderer.WorkBudget();
    EXPECT_FALSE(budget.Spent());
    EXPECT_EQ(budget.ContentBytes(), std::string(kBefore).size() + kMaxContentStreamSize + std::string(kAfter).size());
    const std::vector<std::string> cuts = ContentCuts(*page.Doc);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].rfind("Content cut: ", 0), 0u) << cuts[0];
    // The cut is the reader's choice, not damage in the stream.
    for (const TPDFWarning& w : page.Doc->Warnings().Items()) EXPECT_NE(w.Kind, TPDFWarningKind::wkFilter) << w.Message;
    if (dest == TPDFRenderDest::rdTextFunnel) {
      const std::string text = FunnelText(page);
      EXPECT_NE(text.find("Kept"), std::string::npos) << text;
      EXPECT_NE(text.find("Later"), std::string::npos) << text;
      EXPECT_EQ(text.find("Lost"), std::string::npos) << text;
    } else {
      const platform::Bitmap& bitmap = page.Drawing.Bitmap();
      ASSERT_GT(bitmap.Height(), 10);
      EXPECT_EQ(bitmap.Pixel(5, bitmap.Height() - 5) & 0xFFFFFFu, 0u);
    }
  }
}

TEST(OversizedContent, AShownStringPastTheBoundShowsItsStartAndTheRestOfThePageStays) {
  const size_t length = kMaxShownStringSize + 1000;
  std::string hex(2 * length, '4');
  for (size_t i = 1; i < hex.size(); i += 2) hex[i] = '2';  // "B" again and again
  const struct Case {
    const char* Name;
    std::string Token;
    char Glyph;
  } cases[] = {
      {"literal", "(" + std::string(length, 'A') + ")", 'A'},
      {"hex", "<" + hex + ">", 'B'},
  };
  for (const Case& c : cases) {
    PageSpec spec;
    spec.Content = std::string(kBefore) + "BT /F1 1 Tf 72 600 Td " + c.Token + " Tj ET" + kAfter;
    RenderedPage page(spec, TPDFRenderDest::rdTextFunnel);
    EXPECT_FALSE(page.Renderer.WorkBudget().Spent()) << c.Name;
    const std::vector<std::string> cuts = ContentCuts(*page.Doc);
    ASSERT_EQ(cuts.size(), 1u) << c.Name;
    EXPECT_NE(cuts[0].find(std::to_string(kMaxShownStringSize)), std::string::npos) << cuts[0];
    const std::string text = FunnelText(page);
    EXPECT_NE(text.find("Kept"), std::string::npos) << c.Name;
    EXPECT_NE(text.find("Later"), std::string::npos) << c.Name;
    EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), c.Glyph)), kMaxShownStringSize) << c.Name;
  }
}

TEST(OversizedContent, ThePageBoundsWhatAllItsStreamsAndGlyphsTakeTogether) {
  // A stream named again and again, or forms drawn again and again, draw
  // on one account: once it is used, later streams decode to nothing.
  TPDFWorkBudget budget;
  budget.Start(612.0 * 792.0);
  EXPECT_EQ(budget.ContentBytesLeft(), kMaxContentStreamSize);
  size_t streams = 0;
  while (budget.ContentBytesLeft() > 0) {
    budget.ChargeContent(budget.ContentBytesLeft(), true);
    ++streams;
  }
  EXPECT_EQ(streams, kMaxPageContentSize / kMaxContentStreamSize);
  EXPECT_EQ(budget.ContentBytes(), kMaxPageContentSize);
  EXPECT_TRUE(budget.ContentCut());
  EXPECT_FALSE(budget.Spent()) << "what was read is still shown";
  // Every shown glyph costs as an operator does: strings of the largest size
  // shown again and again spend the page's budget.
  while (!budget.Spent()) budget.ChargeGlyphs(kMaxShownStringSize);
  EXPECT_GT(budget.Operators(), kMaxPageOperators);
  EXPECT_LE(budget.Operators(), kMaxPageOperators + static_cast<int64_t>(kMaxShownStringSize));
  // A new page starts a new account.
  budget.Start(612.0 * 792.0);
  EXPECT_EQ(budget.ContentBytes(), 0u);
  EXPECT_FALSE(budget.ContentCut());
}

TEST(OversizedContent, AnInlineImageWhoseDataInflatesPastItsSamplesIsInflatedNoFurther) {
  // One grey sample, then 16 MiB the image has no room for; the page goes on
  // after the image's end.
  const std::string samples = "\x80" + std::string(size_t{16} << 20, '\0');
  const std::string data = platform::ZlibDeflate(samples, platform::kDeflateFastest).value_or(std::string());
  PageSpec spec;
  spec.Content = "q 50 0 0 50 0 0 cm BI /W 1 /H 1 /BPC 8 /CS /G /F /Fl ID " + data + " EI Q 1 0 0 rg 100 0 50 50 re f";
  const int64_t before = rendertest::LiveBytes();
  rendertest::ResetPeakBytes();
  RenderedPage page(spec, TPDFRenderDest::rdBitmap);
  EXPECT_LT(rendertest::PeakBytes() - before, int64_t{4} << 20);
  const platform::Bitmap& bitmap = page.Drawing.Bitmap();
  EXPECT_EQ(bitmap.Pixel(25, bitmap.Height() - 25) & 0xFFFFFFu, platform::RGB(128, 128, 128));
  EXPECT_EQ(bitmap.Pixel(125, bitmap.Height() - 25) & 0xFFFFFFu, platform::RGB(255, 0, 0));
}
