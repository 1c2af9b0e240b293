// Plain text read through the interpreter: what each kind of content gives,
// in reading order, from small pages built here.
#include "pdf/render/plain_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pdf/render/render_fixture.h"

namespace {

using rendertest::PageSpec;

// A Type 3 font of two square glyphs read as A and B, 500 glyph units wide.
PageSpec WithType3(std::string Content) {
  PageSpec spec;
  spec.Content = std::move(Content);
  // The later /Font entry stands beside the one BuildPage puts in the same dictionary, so /F1 is
  // listed again to keep both fonts available from this one.
  spec.Resources = "/Font << /F1 5 0 R /T3 10 0 R >>";
  spec.Objects[10] =
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 500] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /A 11 0 R /B 11 0 R >> /Encoding << /Differences [65 /A /B] >> /FirstChar 65 /LastChar 66 "
      "/Widths [500 500] >>";
  // The glyph procedure sets the advance with d0 and fills a square. It has no text operators, so
  // ABBA has to be read from the character codes.
  spec.Streams[11] = {"", "500 0 d0 0 0 500 500 re f"};
  return spec;
}

// A form showing Inner, and another form (/Fm1) that runs it inside itself.
PageSpec WithForms(std::string Content) {
  PageSpec spec;
  spec.Content = std::move(Content);
  // Both forms are named on the page, while /Fm1 also names /Fm2 in its own /Resources, which is
  // where its Do looks the name up.
  spec.Resources = "/XObject << /Fm1 10 0 R /Fm2 11 0 R >>";
  spec.Streams[10] = {
      "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /XObject << /Fm2 11 0 R >> "
      "/Font << /F1 5 0 R >> >>",
      "BT /F1 12 Tf 72 600 Td (Outer) Tj ET 1 0 0 1 0 -20 cm /Fm2 Do"};
  spec.Streams[11] = {
      "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Matrix [1 0 0 1 100 0] "
      "/Resources << /Font << /F1 5 0 R >> >>",
      "BT /F1 12 Tf 72 600 Td (Inner) Tj ET"};
  return spec;
}

// The text is compared as UTF-8, so that the expected strings can be ordinary literals. Option 0
// is passed explicitly because Extract would otherwise use 3.
std::string PlainText(const PageSpec& Spec) {
  pdf::TPDFTextFunnel unused;
  return rendertest::Utf8(rendertest::Extract(Spec, unused, 0));
}

TEST(PlainText, EachKindOfContent) {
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
  // Marked content whose membership hides it when drawn: plain text reads every layer.
  PageSpec hiddenLayer = plain("/OC /MC0 BDC BT /F1 12 Tf 72 700 Td (Layered) Tj ET EMC");
  // /MC0 in the content leads through /Properties to the membership dictionary in object 12, which
  // refers to the group in object 13.
  hiddenLayer.Resources = "/Properties << /MC0 12 0 R >>";
  // /AllOff makes the content visible only while every listed group is off. The group is on by
  // default, so drawing would leave Layered out, yet the text must still hold it.
  hiddenLayer.Objects[12] = "<< /Type /OCMD /OCGs 13 0 R /P /AllOff >>";
  hiddenLayer.Objects[13] = "<< /Type /OCG /Name (L) >>";
  // Expected text follows position, not the order of showing: Moved is shown first but lands at
  // 700 - 100 = 600, so it comes after Stays at 700. In the TJ array, -200 at size 12 opens a gap
  // of 2.4 points, which reads as a space in "Wor ld", while Hello and Wor touch and stay joined.
  // The image data looks like a show operator but must give no text, and Two, shown outside a text
  // object, still continues the line of One.
  const std::vector<Case> cases = {
      {"show operators",
       plain("BT /F1 12 Tf 14 TL 72 700 Td (Hello) Tj [(Wor) -200 (ld)] TJ (Next) ' 3 1 (Spaced) \" ET"),
       "HelloWor ld\r\nNext\r\nSpaced\r\n"},
      {"Type 3 text", WithType3("BT /T3 12 Tf 72 700 Td (ABBA) Tj ET"), "ABBA\r\n"},
      {"forms within forms", WithForms("BT /F1 12 Tf 72 700 Td (Page) Tj ET /Fm1 Do"), "Page\r\nOuter\r\nInner\r\n"},
      {"inline image read over",
       plain("BT /F1 12 Tf 72 700 Td (Before) Tj ET BI /W 4 /H 1 /BPC 8 /CS /G ID (No)Tj EI "
             "BT /F1 12 Tf 72 680 Td (After) Tj ET"),
       "Before\r\nAfter\r\n"},
      {"marked content",
       plain("/Span << /ActualText (x) >> BDC BT /F1 12 Tf 72 700 Td (Tagged) Tj ET EMC /P BMC BT /F1 12 Tf 72 680 "
             "Td (Plain) Tj ET EMC EMC"),
       "Tagged\r\nPlain\r\n"},
      {"text objects out of order",
       plain("ET BT BT /F1 12 Tf 72 700 Td (One) Tj ET ET (Two) Tj BT 72 660 Td (Three) Tj"), "OneTwo\r\nThree\r\n"},
      {"graphics around text",
       plain("q 1 0 0 1 0 -100 cm 0 0 1 rg 0 0 100 100 re f BT /F1 12 Tf 72 700 Td (Moved) Tj ET Q "
             "BT /F1 12 Tf 72 700 Td (Stays) Tj ET"),
       "Stays\r\nMoved\r\n"},
      {"unknown font", plain("BT /F1 12 Tf 72 700 Td (Known) Tj /F9 12 Tf 72 680 Td (Lost) Tj ET"), "Known\r\n"},
      {"optional content hidden when drawn", hiddenLayer, "Layered\r\n"},
  };
  // The comparison is of whole strings, so the \r\n that ends each line, the last one included, is
  // part of what is checked.
  for (const Case& c : cases) EXPECT_EQ(PlainText(c.Spec), c.Expected) << c.Name;
}

}  // namespace
