// The interpreter core: tokens, operand and state stacks, marked and optional
// content, forms, inline images, errors and hostile content.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "pdf/core/content_tokenizer.h"
#include "pdf/core/object_cast.h"
#include "pdf/images/inline_image.h"
#include "pdf/render/page_text.h"
#include "pdf/render/renderer.h"
#include "tests/pdf/render/render_fixture.h"

namespace {

using rendertest::PageSpec;
using rendertest::Utf8;

// NextToken answers an empty view at the end of the content, which ends the loop. The views are
// copied into strings, so the result does not depend on the tokenizer.
std::vector<std::string> Tokens(const std::string& Text) {
  pdf::TPDFContentTokenizer tokenizer(Text);
  std::vector<std::string> tokens;
  for (std::string_view t = tokenizer.NextToken(); !t.empty(); t = tokenizer.NextToken()) tokens.emplace_back(t);
  return tokens;
}

TEST(ContentTokenizer, Tokens) {
  using V = std::vector<std::string>;
  // Nested parentheses and an escaped one stay inside a single string token, which keeps its
  // brackets and the backslash undecoded.
  EXPECT_EQ(Tokens("(a(b)\\)c) Tj"), (V{"(a(b)\\)c)", "Tj"}));
  EXPECT_EQ(Tokens("x"), V{});
  EXPECT_EQ(Tokens("  x"), V{"x"});
  EXPECT_EQ(Tokens("/F1 12 Tf"), (V{"/F1", "12", "Tf"}));
  // A dictionary token ends at the first >, and the second > comes as a token of its own, so
  // whoever reads operands has to expect both.
  EXPECT_EQ(Tokens("<< /A 1 >> BDC"), (V{"<< /A 1 >", ">", "BDC"}));
  EXPECT_EQ(Tokens("[(a)-20(b)]TJ"), (V{"[", "(a)", "-20", "(b)", "]", "TJ"}));
  // The tokenizer does not drop comments: the sign and each word arrive as tokens, and skipping
  // them is left to the interpreter.
  EXPECT_EQ(Tokens("% note\nq"), (V{"%", "note", "q"}));
  EXPECT_EQ(Tokens("a'b\x0b"), (V{"a'b\x0b"}));
  EXPECT_EQ(Tokens("T* "), V{"T*"});
}

// Interprets page 1 of Spec with a renderer the test configures.
struct PageRun {
  explicit PageRun(const PageSpec& Spec) : Doc(rendertest::LoadPage(Spec)), Renderer(&Fonts) {
    // Only the page is set here and nothing is interpreted yet, so a test can still set group
    // states or hooks before it calls Texts.
    Renderer.SetPageDict(Doc->PageTree()->ThisPage());
    Funnel.SetIgnoreDescenders(true);
  }
  // Interprets the page and joins the text blocks, each closed by a bar: "a|b|" means two blocks,
  // an empty string none. ErrorDesc and the funnel's blocks are to be read after this call.
  std::string Texts() {
    pdf::ReadPageText(Renderer, Funnel);
    std::string all;
    for (int i = 0; i < Funnel.BlockCount(); ++i) all += Utf8(Funnel.GetBlock(i).Text) + "|";
    return all;
  }
  // Members are built in this order and destroyed in reverse. Renderer is given the address of
  // Fonts, so Fonts must be declared before it.
  std::unique_ptr<pdf::TPDFDocument> Doc;
  pdf::TPDFFontCollection Fonts;
  pdf::TPDFTextFunnel Funnel;
  pdf::TPDFRenderer Renderer;
};

TEST(Interpreter, SaveAndRestoreState) {
  PageSpec spec;
  // cm inside q/Q is undone; an unmatched Q keeps the state; unknown words and
  // comments leave operands that later operators never see.
  spec.Content =
      "q 1 0 0 1 10 20 cm Q Q BX % comment\n"
      "BT /F1 10 Tf 5 5 Td (a) Tj ET q 3 Tr 2 0 0 2 0 0 cm Q BT 7 8 Td (b) Tj ET";
  PageRun run(spec);
  EXPECT_EQ(run.Texts(), "a|b|");
  const auto a = run.Funnel.GetBlock(0);
  EXPECT_DOUBLE_EQ(a.P1.X, 5);
  EXPECT_DOUBLE_EQ(a.P1.Y, 5);
  // Were the doubling matrix still in force after Q, this would be 14.
  EXPECT_DOUBLE_EQ(run.Funnel.GetBlock(1).P1.X, 7);
  EXPECT_DOUBLE_EQ(run.Renderer.CanvasMat.eDx, 0);
}

// A page whose optional-content groups 10 and 11 hide or show three forms.
PageSpec OptionalContentPage(const std::string& Content) {
  PageSpec spec;
  spec.Content = Content;
  spec.Resources =
      "/XObject << /A 20 0 R /B 21 0 R /C 22 0 R >> "
      "/Properties << /off 10 0 R /on 11 0 R /none 12 0 R /anyoff 13 0 R >>";
  spec.Objects[10] = "<< /Type /OCG /Name (off) >>";
  spec.Objects[11] = "<< /Type /OCG /Name (on) >>";
  // The tests hide group 10 and leave 11 shown. /AllOff then fails, as one group is on, and hides
  // its content, while /AnyOff in the next object is met by group 10 and shows it.
  spec.Objects[12] = "<< /Type /OCMD /OCGs [10 0 R 11 0 R] /P /AllOff >>";
  spec.Objects[13] = "<< /Type /OCMD /OCGs [10 0 R 11 0 R] /P /AnyOff >>";
  spec.Streams[20] = {"/Subtype /Form /BBox [0 0 9 9]", "BT /F1 9 Tf (A) Tj ET"};
  spec.Streams[21] = {"/Subtype /Form /BBox [0 0 9 9] /OC 10 0 R", "BT /F1 9 Tf (B) Tj ET"};
  spec.Streams[22] = {"/Subtype /Form /BBox [0 0 9 9] /OC 13 0 R", "BT /F1 9 Tf (C) Tj ET"};
  return spec;
}

TEST(Interpreter, OptionalContentHidesForms) {
  struct Case {
    const char* Content;
    const char* Texts;
  };
  // An EMC closes just the innermost level, so /A after the hidden part but still inside /Span is
  // drawn. The move by 99 sets the second A apart as a block of its own, and an EMC without a
  // beginning changes nothing.
  const Case cases[] = {
      {"/OC /off BDC /A Do EMC /A Do", "A|"},
      {"/OC /on BDC /A Do EMC", "A|"},
      {"/OC /none BDC /A Do EMC", ""},
      {"/OC /anyoff BDC /A Do EMC", "A|"},
      {"/Span BMC /OC /off BDC EMC /A Do EMC 1 0 0 1 0 99 cm /A Do", "A|A|"},
      {"/B Do /C Do", "C|"},
      {"EMC EMC /A Do", "A|"},
  };
  for (const Case& c : cases) {
    PageRun run(OptionalContentPage(c.Content));
    pdf::TPDFStructure& s = *run.Doc->Structure();
    auto* off = pdf::IndRefOf(s.Decode("10 0 R"));
    // States are keyed by the group's reference, taken from this document. Group 11 is not in the
    // list and counts as shown.
    run.Renderer.SetOCGStateList({{off, false}});
    EXPECT_EQ(run.Texts(), c.Texts) << c.Content;
  }
}

// Hidden optional content gives no text; what follows it in the same text
// object still does.
TEST(Interpreter, TextInHiddenMarkedContentIsLeftOut) {
  PageSpec spec = OptionalContentPage("BT /F1 9 Tf /OC /off BDC (t) Tj EMC (u) Tj ET");
  PageRun run(spec);
  auto* off = pdf::IndRefOf(run.Doc->Structure()->Decode("10 0 R"));
  run.Renderer.SetOCGStateList({{off, false}});
  EXPECT_EQ(run.Texts(), "u|");
}

TEST(Interpreter, ErrorEndsTheInterpretationWithItsPosition) {
  PageSpec spec;
  spec.Content = "BT /F1 9 Tf (a) Tj ET /X Do BT (b) Tj ET";
  spec.Resources = "/XObject << /X 10 0 R >>";
  spec.Streams[10] = {"/Subtype /Form", "BT /F1 9 Tf (inner) Tj ET"};
  PageRun run(spec);
  // Lookup fails for object 10 alone. The exception must not leave the renderer: text read before
  // it is kept, the rest of the page is not read, and the message goes into ErrorDesc.
  run.Renderer.OnFindObject = [](pdf::TPDFIndRef* Ref) -> pdf::TPDFObject* {
    if (Ref->ObjNum == 10) throw std::runtime_error("cannot read object 10");
    return Ref->Obj();
  };
  EXPECT_EQ(run.Texts(), "a|");
  // Position 28 is where reading stands after /X Do: 27 characters up to the end of the operator
  // and the space behind it.
  EXPECT_EQ(run.Renderer.ErrorDesc(), "Rendering exception: cannot read object 10\r\nToken position 28");
}

TEST(Interpreter, InlineImageIsSkipped) {
  // Image data that spells a text operator must give no text, while the text behind EI must still
  // be read, whether the data are raw or filtered. The last image has no EI and runs into the end
  // of the content.
  const std::string cases[] = {
      "BI /W 4 /H 1 /BPC 8 /CS /G ID (x)Tj EI (after) Tj",
      "BI /W 2 /H 1 /BPC 8 /CS /RGB /F /AHx ID 0a0b0c0d0e0f> EI (after) Tj",
      "BI /W 1 /H 1 /BPC 8 /F /A85 ID (x)Tj~> EI (after) Tj",
      "BI /W 1 /H 1 ID",
  };
  for (const std::string& image : cases) {
    PageSpec spec;
    spec.Content = "BT /F1 9 Tf " + image + " ET";
    PageRun run(spec);
    EXPECT_EQ(run.Texts(), image.find("after") != std::string::npos ? "after|" : "") << image;
  }
}

TEST(InlineImage, ReadsKeysAndFindsTheEnd) {
  const std::string data = "BI /W 2 /H 2 /BPC 8 /CS /RGB /F [/Fl /RL] /DP << /K -1 >> /D [1 0] ID abcdefghijkl EI Q";
  // Parsing starts behind "BI " and leaves pos on the closing EI, as the last check shows.
  size_t pos = 3;
  pdf::TPDFInlineImage img;
  EXPECT_TRUE(pdf::ParseInlineImage(data, pos, img, nullptr, nullptr));
  EXPECT_EQ(img.Width, 2);
  EXPECT_EQ(img.ColorSpace, "DeviceRGB");
  // Short names are written out in full and arrays rebuilt with blanks between their items. The
  // data are returned undecoded, including the blank before EI.
  EXPECT_EQ(img.Filter, "[ /FlateDecode /RunLengthDecode ]");
  EXPECT_EQ(img.Decode, "[ 1 0 ]");
  EXPECT_EQ(img.ImageData, "abcdefghijkl ");
  EXPECT_EQ(data.substr(pos, 2), "EI");
}

TEST(Interpreter, HostileContentFinishes) {
  // A number of 100000 digits lies far beyond the range of a double, which ends near 1.8e308.
  const std::string huge(100000, '9');
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "q ";
  std::string array = "[";
  for (int i = 0; i < 200000; ++i) array += "(a)-1 ";
  const std::string cases[] = {
      "Tf Tj TJ Td TD Tm T* ' \" cm d gs cs sc scn k rg g Do BDC EMC",
      "BT /F1 " + huge + " Tf " + huge + " 0 Td 1e999 Tr " + huge + " Tz (x) Tj ET",
      "BT /F1 9 Tf 0 0 0 0 0 0 Tm (x) Tj 0 Tz [(x) -5] TJ ET",
      "BT /F1 9 Tf " + array + "] TJ ET",
      deep + "BT /F1 9 Tf (deep) Tj ET " + deep + " Q Q Q",
      "/Loop Do",
      "BT /F1 9 Tf " + huge + " 1 " + huge + " " + huge + " k " + huge + " Tr (c) Tj ET",
  };
  for (const std::string& content : cases) {
    PageSpec spec;
    spec.Content = content;
    spec.Resources = "/XObject << /Loop 10 0 R >>";
    // The form invokes itself and form 11, which names both again, so the loop is closed directly
    // as well as through a second form.
    spec.Streams[10] = {"/Subtype /Form /Resources << /XObject << /Loop 10 0 R /Other 11 0 R >> >>",
                        "/Loop Do /Other Do"};
    spec.Streams[11] = {"/Subtype /Form", "/Loop Do /Other Do"};
    PageRun run(spec);
    // The text does not matter here; the run has to come to an end, and without an error.
    run.Texts();
    EXPECT_EQ(run.Renderer.ErrorDesc(), "") << content.substr(0, 40);
  }
}

}  // namespace
