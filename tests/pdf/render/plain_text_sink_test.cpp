// Plain text read through the interpreter: what each kind of content gives,
// in reading order, from small pages built here.
#include "pdf/render/plain_text_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/core/object_cast.h"
#include "pdf/render/plain_text_extractor.h"
#include "tests/pdf/render/render_fixture.h"

namespace {

using rendertest::PageSpec;

// A Type 3 font of two square glyphs read as A and B, 500 glyph units wide.
PageSpec WithType3(std::string Content) {
  PageSpec spec;
  // The content is moved out of the by-value parameter, so a test's string ends up in the spec
  // without a second copy.
  spec.Content = std::move(Content);
  // This is a second /Font entry after the one BuildPage writes, and it names /F1 again so that it
  // holds both fonts by itself.
  spec.Resources = "/Font << /F1 5 0 R /T3 10 0 R >>";
  // Codes 65 and 66 share one glyph procedure and differ only in their names, so the letters can
  // come only from /Encoding. A width of 500 times 0.001 at size 12 advances 6 points.
  spec.Objects[10] =
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 500] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /A 11 0 R /B 11 0 R >> /Encoding << /Differences [65 /A /B] >> /FirstChar 65 /LastChar 66 "
      "/Widths [500 500] >>";
  spec.Streams[11] = {"", "500 0 d0 0 0 500 500 re f"};
  return spec;
}

// A form showing Inner, and another form (/Fm1) that runs it inside itself.
PageSpec WithForms(std::string Content) {
  PageSpec spec;
  spec.Content = std::move(Content);
  spec.Resources = "/XObject << /Fm1 10 0 R /Fm2 11 0 R >>";
  // /Fm1 shows Outer at (72, 600), then moves the origin down 20 and runs /Fm2, whose /Matrix adds
  // 100 to x. Run from an unmoved page, Inner therefore starts at (172, 580), below Outer and on a
  // line of its own.
  spec.Streams[10] = {"/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /XObject << /Fm2 11 0 R >> "
                      "/Font << /F1 5 0 R >> >>",
                      "BT /F1 12 Tf 72 600 Td (Outer) Tj ET 1 0 0 1 0 -20 cm /Fm2 Do"};
  spec.Streams[11] = {"/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Matrix [1 0 0 1 100 0] "
                      "/Resources << /Font << /F1 5 0 R >> >>",
                      "BT /F1 12 Tf 72 600 Td (Inner) Tj ET"};
  return spec;
}

// Reads the page with option 0 instead of the fixture's default of 3. The funnel is there only
// because Extract takes one by reference; the result is the returned string.
std::string PlainText(const PageSpec& Spec) {
  pdf::TPDFTextFunnel unused;
  return rendertest::Utf8(rendertest::Extract(Spec, unused, 0));
}

// Gives the text that ExtractPlainTextByOwnLoop finds on the same page, as the reference for
// PlainText. It joins the content of the layers, numbered from 1, into one string and reads that
// in a single run.
std::string OldText(const PageSpec& Spec) {
  auto doc = rendertest::LoadPage(Spec);
  pdf::TPDFPageTree& tree = *doc->PageTree();
  std::string content;
  for (int32_t layer = 1; layer <= static_cast<int32_t>(tree.Layers().size()); ++layer) {
    tree.SetLayer(layer);
    // The space keeps the last operator of one layer apart from the first of the next: ET followed
    // by BT would otherwise read as ETBT.
    content += ' ' + tree.ExtractContent(1 << 20);
  }
  pdf::TPDFFontCollection fonts;
  return rendertest::Utf8(pdf::ExtractPlainTextByOwnLoop(tree.Resources(), fonts, content));
}

TEST(PlainTextSink, EachKindOfContent) {
  struct Case {
    const char* Name;
    PageSpec Spec;
    const char* Expected;
  };
  const auto plain = [](std::string Content) {
    PageSpec spec;
    spec.Content = std::move(Content);
    return spec;
  };
  const std::vector<Case> cases = {
      {"show operators",
       plain("BT /F1 12 Tf 14 TL 72 700 Td (Hello) Tj [(Wor) -200 (ld)] TJ (Next) ' 3 1 (Spaced) \" ET"), ""},
      {"Type 3 text", WithType3("BT /T3 12 Tf 72 700 Td (ABBA) Tj ET"), ""},
      {"forms within forms", WithForms("BT /F1 12 Tf 72 700 Td (Page) Tj ET /Fm1 Do"), ""},
      {"inline image read over",
       plain("BT /F1 12 Tf 72 700 Td (Before) Tj ET BI /W 4 /H 1 /BPC 8 /CS /G ID (No)Tj EI "
             "BT /F1 12 Tf 72 680 Td (After) Tj ET"),
       ""},
      {"marked content",
       plain("/Span << /ActualText (x) >> BDC BT /F1 12 Tf 72 700 Td (Tagged) Tj ET EMC /P BMC BT /F1 12 Tf 72 680 "
             "Td (Plain) Tj ET EMC EMC"),
       ""},
      {"text objects out of order",
       plain("ET BT BT /F1 12 Tf 72 700 Td (One) Tj ET ET (Two) Tj BT 72 660 Td (Three) Tj"), ""},
      {"graphics around text",
       plain("q 1 0 0 1 0 -100 cm 0 0 1 rg 0 0 100 100 re f BT /F1 12 Tf 72 700 Td (Moved) Tj ET Q "
             "BT /F1 12 Tf 72 700 Td (Stays) Tj ET"),
       ""},
      {"unknown font", plain("BT /F1 12 Tf 72 700 Td (Known) Tj /F9 12 Tf 72 680 Td (Lost) Tj ET"), ""},
  };
  for (const Case& c : cases) {
    // Both readers must agree on the whole string, line breaks included. A mismatch does not stop
    // the loop, so one run reports every page that differs, by name.
    EXPECT_EQ(PlainText(c.Spec), OldText(c.Spec)) << c.Name;
    std::printf("CASE %s: [%s]\n", c.Name, PlainText(c.Spec).c_str());
  }
}

}  // namespace
