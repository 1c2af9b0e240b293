/*
 * Checks the rewriting of page-placed text boxes in WordprocessingML into framed paragraphs, first
 * on XML strings and then on a whole .docx package. TBoxSpec, BoxRun, TextBox and Document build
 * the input from the inside out: box, run, one anchor paragraph, body. TextBoxesToParagraphFrames
 * then changes the string in place and reports how many boxes it replaced. The tests compare the
 * resulting text literally, so attribute order and spacing matter. They cover single boxes, boxes
 * joined on one line by tab stops, lines stacked into one frame, and input that has to stay as it
 * was.
 */
#include "platform/office/paragraph_frames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "platform/codecs/zip_archive.h"
#include "platform/runtime/file.h"
#include "platform/runtime/temp_file.h"

namespace platform {
namespace {

// The search resumes one character after the start of a match, so overlapping matches count: "aa"
// is found twice in "aaa".
size_t Count(const std::string& S, const std::string& Part) {
  size_t n = 0;
  for (size_t at = S.find(Part); at != std::string::npos; at = S.find(Part, at + 1)) ++n;
  return n;
}

// The defaults describe a box that can be converted: placed against the page, not rotated and
// holding one paragraph. Tests change the one property they are about.
struct TBoxSpec {
  const char* From = "page";
  // One twip is 635 EMU, so the factors on the right read as twips: an inch across, half an inch
  // down, 2000 wide and 300 high.
  long long X = 635 * 1440;  // EMU
  long long Y = 635 * 720;
  long long Cx = 635 * 2000;
  long long Cy = 635 * 300;
  bool AutoFit = true;
  // Written straight after the tag name of a:xfrm, so a value has to begin with a space.
  const char* Rotation = "";
  // The leading space and the escaped ampersand show whether text survives the rewriting
  // unchanged. The style and the alignment show where the frame properties are put between them.
  std::string Content =
      "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr><w:w "
      "w:val=\"90\"/></w:rPr><w:t xml:space=\"preserve\"> Hello &amp; bye</w:t></w:r></w:p>";
};

// A run holding a text box the way the office program writes one.
std::string BoxRun(const TBoxSpec& B) {
  // The size appears twice in a drawing, on the anchor and on the shape, and both have to agree.
  const std::string extent = "cx=\"" + std::to_string(B.Cx) + "\" cy=\"" + std::to_string(B.Cy) + "\"";
  // The content is written twice, for readers that know the wps shape and as a VML fallback. A
  // conversion has to take one copy and drop the other, or the text would appear twice.
  return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor behindDoc=\"0\" "
         "allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"" +
         std::string(B.From) + "\"><wp:posOffset>" + std::to_string(B.X) +
         "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>" + std::to_string(B.Y) +
         "</wp:posOffset></wp:positionV><wp:extent " + extent +
         "/><wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr id=\"1\" name=\"Frame1\"/><a:graphic><a:graphicData><wps:wsp>"
         "<wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:xfrm" +
         B.Rotation + "><a:off x=\"0\" y=\"0\"/><a:ext " + extent + "/></a:xfrm></wps:spPr><wps:txbx><w:txbxContent>" +
         B.Content + "</w:txbxContent></wps:txbx><wps:bodyPr>" + (B.AutoFit ? "<a:spAutoFit/>" : "") +
         "</wps:bodyPr></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict>"
         "<v:rect><v:textbox><w:txbxContent>" +
         B.Content + "</w:txbxContent></v:textbox></v:rect></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}

// The anchor paragraph carries section properties, so framed paragraphs have to go before it as a
// whole and leave those properties where they are. Only the w prefix is declared, so the reader
// must accept the other prefixed names without resolving them.
std::string Document(const std::string& AnchorRuns) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document xmlns:w=\"w\"><w:body><w:p><w:pPr>"
         "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:pPr>" +
         AnchorRuns + "</w:p><w:sectPr/></w:body></w:document>";
}

TEST(ParagraphFrames, TextBoxesBecomeFramedParagraphsBeforeTheirAnchor) {
  TBoxSpec fixed;
  // This is 63900 EMU, and 63900 / 635 is about 100.63.
  fixed.X = 635 * 100 + 400;  // rounds to 101 twips
  // Without automatic fitting the height is binding, so the frame gets w:h with an exact rule. The
  // fitting box above gets no height.
  fixed.AutoFit = false;
  fixed.Content =
      "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:t>two</w:t>"
      "</w:r></w:p>";
  // The second box follows the body text in the same paragraph, yet its frame also has to come
  // before that paragraph.
  std::string xml = Document(BoxRun(TBoxSpec{}) + "<w:r><w:t>body text</w:t></w:r>" + BoxRun(fixed));
  size_t replaced = 0;
  ASSERT_TRUE(TextBoxesToParagraphFrames(xml, replaced));
  // Boxes are counted, not paragraphs: the second box alone gives two framed paragraphs.
  EXPECT_EQ(replaced, 2u);
  // Searching backwards from position 0 can only match at the start, so this tests that the XML
  // declaration is kept as the prefix.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u) << xml;
  for (const char* gone : {"mc:AlternateContent", "w:txbxContent", "w:drawing", "v:rect"})
    EXPECT_EQ(xml.find(gone), std::string::npos) << gone;
  // The schema fixes the order of paragraph properties: w:framePr comes after w:pStyle and before
  // w:jc. Both paragraphs of the second box carry identical frame properties, which is what makes
  // a word processor show neighbouring paragraphs in one frame.
  const std::string expected =
      "<w:body>"
      "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:framePr w:w=\"2000\" w:wrap=\"none\" w:vAnchor=\"page\" "
      "w:hAnchor=\"page\" w:x=\"1440\" w:y=\"720\"/><w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr><w:w w:val=\"90\"/>"
      "</w:rPr><w:t xml:space=\"preserve\"> Hello &amp; bye</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:framePr w:w=\"2000\" w:h=\"300\" w:hRule=\"exact\" w:wrap=\"none\" w:vAnchor=\"page\" "
      "w:hAnchor=\"page\" w:x=\"101\" w:y=\"720\"/></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:framePr w:w=\"2000\" w:h=\"300\" w:hRule=\"exact\" w:wrap=\"none\" w:vAnchor=\"page\" "
      "w:hAnchor=\"page\" w:x=\"101\" w:y=\"720\"/><w:jc w:val=\"right\"/></w:pPr><w:r><w:t>two</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:pPr><w:r><w:t>body text</w:t></w:r>"
      "</w:p><w:sectPr/></w:body>";
  EXPECT_NE(xml.find(expected), std::string::npos) << xml;
}

// Positions and width are given in twips, and the height stays at the default. Size is in
// half-points, so "20" means 10 points and an em of 200 twips. Paragraph is extra property XML
// placed after the style.
std::string TextBox(long long XTwips, long long YTwips, long long WidthTwips, const std::string& Size,
                    const std::string& Text, const std::string& Paragraph = "") {
  TBoxSpec box;
  box.X = XTwips * 635;
  box.Y = YTwips * 635;
  box.Cx = WidthTwips * 635;
  box.Content = "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/>" + Paragraph + "</w:pPr><w:r><w:rPr><w:sz w:val=\"" + Size +
                "\"/></w:rPr><w:t>" + Text + "</w:t></w:r></w:p>";
  return BoxRun(box);
}

TEST(ParagraphFrames, BoxesOfOneLineShareAFrameWithTabStops) {
  // Tab stops are measured from the frame's left edge at 1000, so the boxes at 3000 and 5000 get
  // 2000 and 4000. The last box ends at 5800, which makes the width 5800 - 1000 + 400 = 5200.
  std::string xml = Document(TextBox(1000, 720, 1500, "20", "left") + TextBox(3000, 720, 1000, "20", "middle") +
                             TextBox(5000, 720, 800, "20", "right"));
  size_t replaced = 0;
  ASSERT_TRUE(TextBoxesToParagraphFrames(xml, replaced));
  EXPECT_EQ(replaced, 3u);
  // Two ems (400 twips at 10 points) beyond the last box.
  const std::string expected =
      "<w:body><w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:framePr w:w=\"5200\" w:wrap=\"none\" w:vAnchor=\"page\" "
      "w:hAnchor=\"page\" w:x=\"1000\" w:y=\"720\"/><w:tabs><w:tab w:val=\"left\" w:pos=\"2000\"/><w:tab w:val=\"left\" "
      "w:pos=\"4000\"/></w:tabs></w:pPr><w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:t>left</w:t></w:r>"
      "<w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:tab/></w:r><w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:t>middle</w:t>"
      "</w:r><w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:tab/></w:r><w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr>"
      "<w:t>right</w:t></w:r></w:p><w:p><w:pPr><w:sectPr>";
  EXPECT_NE(xml.find(expected), std::string::npos) << xml;

  // Each pair below keeps two frames.
  struct TCase {
    const char* What;
    std::string Second;
  };
  const std::string first = TextBox(1000, 720, 1500, "20", "first");
  // The first box ends at 1000 + 1500 = 2500 and half its em is 100 twips. A box at 2599 leaves a
  // gap of 99 and stays apart, while one at 2600 joins it further down. The height has to be the
  // same to the twip: 721 against 720 is enough to keep two frames.
  const TCase cases[] = {
      {"closer than half an em", TextBox(2599, 720, 500, "20", "b")},
      {"overlapping", TextBox(2000, 720, 500, "20", "b")},
      {"at another height", TextBox(3000, 721, 500, "20", "b")},
      {"in another size", TextBox(3000, 720, 500, "22", "b")},
      {"with other paragraph properties", TextBox(3000, 720, 500, "20", "b", "<w:spacing w:after=\"0\"/>")},
      {"aligned right", TextBox(3000, 720, 500, "20", "b", "<w:jc w:val=\"right\"/>")},
      {"with tab stops of its own",
       TextBox(3000, 720, 500, "20", "b", "<w:tabs><w:tab w:val=\"left\" w:pos=\"9\"/></w:tabs>")},
  };
  for (const TCase& testCase : cases) {
    std::string pair = Document(first + testCase.Second);
    ASSERT_TRUE(TextBoxesToParagraphFrames(pair, replaced)) << testCase.What;
    EXPECT_EQ(Count(pair, "<w:framePr "), 2u) << testCase.What << "\n" << pair;
    // This text matches the tab character put between joined boxes but not a tab stop, which has
    // attributes. The case with tab stops of its own therefore counts zero as well.
    EXPECT_EQ(Count(pair, "<w:tab/>"), 0u) << testCase.What;
  }
  // Boxes the document gives in another order keep frames of their own, so
  // that it reads as it did: a line given from its right end, and the lines
  // of two columns side by side, given one column after the other.
  std::string fromTheRight = Document(TextBox(3000, 720, 500, "20", "b") + first);
  ASSERT_TRUE(TextBoxesToParagraphFrames(fromTheRight, replaced));
  EXPECT_EQ(Count(fromTheRight, "<w:framePr "), 2u) << fromTheRight;
  // Separate frames are written in the order of their boxes, not sorted by position.
  EXPECT_LT(fromTheRight.find(">b<"), fromTheRight.find(">first<"));
  std::string columns = Document(TextBox(1000, 720, 1500, "20", "L1") + TextBox(1000, 960, 1500, "20", "L2") +
                                 TextBox(5000, 720, 1500, "20", "R1") + TextBox(5000, 960, 1500, "20", "R2"));
  ASSERT_TRUE(TextBoxesToParagraphFrames(columns, replaced));
  EXPECT_EQ(Count(columns, "<w:framePr "), 4u) << columns;
  EXPECT_LT(columns.find(">L2<"), columns.find(">R1<"));
  // The gap is 2600 - 2500 = 100 twips, so the limit of half an em is inclusive.
  std::string touching = Document(first + TextBox(2600, 720, 500, "20", "b"));
  ASSERT_TRUE(TextBoxesToParagraphFrames(touching, replaced));
  EXPECT_EQ(Count(touching, "<w:framePr "), 1u) << "half an em apart";
  // A box alone on its line gets the same room: two ems.
  std::string alone = Document(first);
  ASSERT_TRUE(TextBoxesToParagraphFrames(alone, replaced));
  // The box is 1500 wide and two ems are 400, which gives 1900.
  EXPECT_NE(alone.find("<w:framePr w:w=\"1900\" "), std::string::npos) << alone;
}

// The frames of a document's paragraphs, one entry per paragraph.
std::vector<std::string> Frames(const std::string& Xml) {
  std::vector<std::string> out;
  for (size_t at = Xml.find("<w:framePr "); at != std::string::npos; at = Xml.find("<w:framePr ", at + 1))
    out.push_back(Xml.substr(at, Xml.find("/>", at) - at));
  return out;
}

TEST(ParagraphFrames, LinesOneUnderTheOtherShareAFrameOnlyAsOneBlock) {
  size_t replaced = 0;
  const std::string first = TextBox(1000, 720, 1500, "20", "a");
  // An em and a tenth or more below, indented or not, in its own size or
  // not, a blank line or half a page away: one frame, each line an em of its
  // own size high (200 twips at 10 points) and the second's place kept by the
  // space before it.
  for (const auto& [y, x, size, before, firstLine, secondLine, indent] : {
           std::tuple{960, 1000, "20", "40", "200", "200", ""},
           std::tuple{940, 1000, "20", "20", "200", "200", ""},
           std::tuple{1320, 1200, "20", "400", "200", "200", "200"},
           std::tuple{1321, 1000, "20", "401", "200", "200", ""},
           std::tuple{8000, 1000, "20", "7080", "200", "200", ""},
           std::tuple{960, 1000, "22", "40", "200", "220", ""},
           std::tuple{1000, 1100, "16", "80", "200", "160", "100"},
       }) {
    std::string xml = Document(first + TextBox(x, y, 1500, size, "b"));
    ASSERT_TRUE(TextBoxesToParagraphFrames(xml, replaced));
    const std::vector<std::string> frames = Frames(xml);
    ASSERT_EQ(frames.size(), 2u) << xml;
    // One frame over two paragraphs is expressed by repeating the same frame properties on both,
    // so two equal entries are expected and not one.
    EXPECT_EQ(frames[0], frames[1]) << xml;
    EXPECT_NE(frames[0].find("w:x=\"1000\" w:y=\"720\""), std::string::npos) << xml;
    EXPECT_NE(xml.find(std::string("<w:spacing w:line=\"") + firstLine + "\" w:lineRule=\"exact\"/>"),
              std::string::npos)
        << xml;
    // An empty indent string stands for a line starting at the frame's left edge, where no w:ind
    // may follow the spacing.
    EXPECT_NE(xml.find(std::string("<w:spacing w:before=\"") + before + "\" w:line=\"" + secondLine +
                       "\" w:lineRule=\"exact\"/>" +
                       (*indent ? std::string("<w:ind w:left=\"") + indent + "\"/>" : std::string())),
              std::string::npos)
        << xml;
  }
  struct TCase {
    const char* What;
    std::string Second;
  };
  // At 939 the distance is 219 twips, one below the limit of 220 set by the first line, whatever
  // the size of the second. Paragraphs that bring spacing or indents of their own are not joined,
  // since the shared frame needs those properties to place its lines.
  const TCase cases[] = {
      {"closer than an em and a tenth", TextBox(1000, 939, 1500, "20", "b")},
      {"larger, closer than an em and a tenth of the line above", TextBox(1000, 939, 1500, "40", "b")},
      {"above, as the next column's top", TextBox(5000, 600, 1500, "20", "b")},
      {"with spacing of its own", TextBox(1000, 960, 1500, "20", "b", "<w:spacing w:after=\"0\"/>")},
      {"with an indent of its own", TextBox(1000, 960, 1500, "20", "b", "<w:ind w:left=\"5\"/>")},
  };
  for (const TCase& testCase : cases) {
    std::string xml = Document(first + testCase.Second);
    ASSERT_TRUE(TextBoxesToParagraphFrames(xml, replaced)) << testCase.What;
    const std::vector<std::string> frames = Frames(xml);
    ASSERT_EQ(frames.size(), 2u) << testCase.What;
    EXPECT_NE(frames[0], frames[1]) << testCase.What << "\n" << xml;
    // Exact line heights belong to stacked lines, so paragraphs that keep their own frames must
    // not get them.
    EXPECT_EQ(Count(xml, "w:lineRule=\"exact\""), 0u) << testCase.What;
  }
}

TEST(ParagraphFrames, BoxesAFrameCannotStandForAreLeftAlone) {
  struct TCase {
    const char* What;
    TBoxSpec Box;
  };
  // Each case starts from the convertible default and changes one thing, so that property alone
  // explains why the box is left in place.
  std::vector<TCase> cases(4);
  cases[0] = {"placed against the margin", {}};
  cases[0].Box.From = "margin";
  cases[1] = {"rotated", {}};
  cases[1].Box.Rotation = " rot=\"5400000\"";
  cases[2] = {"holding a table", {}};
  cases[2].Box.Content = "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>";
  cases[3] = {"empty", {}};
  cases[3].Box.Content = "";
  for (const TCase& testCase : cases) {
    const std::string original = Document(BoxRun(testCase.Box));
    std::string xml = original;
    // Starting at 1 shows that the function sets the count itself, even when nothing is replaced.
    size_t replaced = 1;
    EXPECT_TRUE(TextBoxesToParagraphFrames(xml, replaced)) << testCase.What;
    EXPECT_EQ(replaced, 0u) << testCase.What;
    // Having nothing to replace is a success, and the text stays identical byte for byte.
    EXPECT_EQ(xml, original) << testCase.What;
  }
  // The paragraph is still open when the body closes, so this is not well-formed XML and the call
  // has to fail with a count of zero.
  std::string broken = "<w:document><w:body><w:p></w:body>";
  size_t replaced = 1;
  EXPECT_FALSE(TextBoxesToParagraphFrames(broken, replaced));
  EXPECT_EQ(replaced, 0u);
}

// Read in binary so that archives compare byte for byte. A file that cannot be opened gives an
// empty string.
std::string ReadAll(const std::u16string& File) {
  std::ifstream in(Utf16ToUtf8(File), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ParagraphFrames, APackageIsRewrittenInPlaceAndOnlyWhenItCan) {
  const std::u16string dir = CreateTempFolder();
  ASSERT_FALSE(dir.empty());
  const std::u16string file = dir + u"/doc.docx";
  // The document part sits between two others, so the test can see that parts before and after it
  // keep their place and bytes. The image data holds a zero byte, hence the explicit length of 6.
  const std::vector<TZipEntry> parts = {{"[Content_Types].xml", "<Types/>"},
                                        {"word/document.xml", Document(BoxRun(TBoxSpec{}))},
                                        {"word/media/image1.png", std::string("\x89PNG\0\1", 6)}};
  // The stream is a temporary that closes at the end of the statement, so the file is complete on
  // disk before the package is opened.
  std::ofstream(Utf16ToUtf8(file), std::ios::binary) << WriteZipArchive(parts);
  std::string error;
  ASSERT_TRUE(TextBoxesToParagraphFramesInPackage(file, error)) << error;
  std::vector<TZipEntry> back;
  ASSERT_TRUE(ReadZipArchive(ReadAll(file), back));
  ASSERT_EQ(back.size(), parts.size());
  EXPECT_EQ(back[0].Data, parts[0].Data);
  EXPECT_EQ(back[2].Data, parts[2].Data);
  EXPECT_EQ(Count(back[1].Data, "<w:framePr "), 1u);
  EXPECT_EQ(Count(back[1].Data, "mc:AlternateContent"), 0u);

  // Not a package, or one whose main part is not XML: refused, left as it was.
  const std::vector<std::string> bad = {"not a zip", WriteZipArchive({{"word/document.xml", "<w:document"}})};
  for (const std::string& bytes : bad) {
    std::ofstream(Utf16ToUtf8(file), std::ios::binary) << bytes;
    error.clear();
    EXPECT_FALSE(TextBoxesToParagraphFramesInPackage(file, error));
    EXPECT_FALSE(error.empty());
    // A refusal must come before the file is written to: its bytes have to be those stored above.
    EXPECT_EQ(ReadAll(file), bytes);
  }
  EXPECT_FALSE(TextBoxesToParagraphFramesInPackage(dir + u"/missing.docx", error));
  RemoveFolderTree(dir);
}

}  // namespace
}  // namespace platform
