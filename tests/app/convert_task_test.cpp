#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <stdlib.h>
#include <sys/mount.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <stdexcept>
#include <thread>

#include "app/convert_control.h"
#include "app/convert_failures.h"
#include "app/convert_task.h"
#include "app_fixtures.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/codecs/zip_archive.h"
#include "platform/runtime/file.h"
#include "platform/runtime/task.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/sample_images.h"

namespace app {
namespace {

class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Dir.Path() / "in");
    std::filesystem::create_directories(Dir.Path() / "tmp");
    std::filesystem::create_directories(Out());
    // The task's temporary files land here, where the test can see them.
    const char* old = getenv("TMPDIR");
    FOldTmp = old ? old : "";
    setenv("TMPDIR", (Dir.Path() / "tmp").c_str(), 1);
    SetupRTFEngine(Engine);
  }
  void TearDown() override {
    if (FOldTmp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", FOldTmp.c_str(), 1);
  }

  std::filesystem::path Input(const std::string& Name, const std::string& Bytes) {
    return Dir.Write("in/" + Name, Bytes);
  }
  TPDFDocument& Add(const std::filesystem::path& File, int32_t First = 1, int32_t Last = 1) {
    auto doc = std::make_unique<TPDFDocument>(&Library);
    doc->LoadPDFFromFile(apptest::U16(File), u"");
    doc->SetStartPageIndex(First);
    doc->SetStopPageIndex(Last);
    Docs.push_back(std::move(doc));
    return *Docs.back();
  }
  std::vector<TConvertReport> Convert(const std::u16string& Ext, IConvertMonitor* Monitor = nullptr,
                                      platform::WordProcessor* Words = nullptr) {
    TConvertToWord task(Engine, Words, apptest::U16(Out()), Ext, Monitor);
    task.Execute(Docs, std::stop_token());
    return task.Reports();
  }
  std::filesystem::path Out() const { return Dir.Path() / "out"; }
  std::string Rtf(const std::string& Name) const { return apptest::ReadFile(Out() / Name); }

  apptest::ScratchFolder Dir;
  TPDFLibrary Library;
  de::TdeRTFEngine Engine;
  TPDFDocumentList Docs;

 private:
  std::string FOldTmp;
};

size_t Count(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

TEST_F(ConvertTest, SameFileTwiceGetsASuffixAndLeavesNoTemporaryFiles) {
  const auto a = Input("a.pdf", apptest::OneLinePdf("Hello"));
  Add(a);
  Add(a);
  const std::vector<TConvertReport> reports = Convert(u".rtf");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports[0].Converted() && reports[1].Converted());
  EXPECT_EQ(Dir.Files("out"), (std::vector<std::string>{"a.rtf", "a_1.rtf"}));
  EXPECT_NE(Rtf("a_1.rtf").find("Hello"), std::string::npos);
  EXPECT_TRUE(Dir.Files("tmp").empty());
  ASSERT_TRUE(Convert(u".rtf")[1].Converted());
  EXPECT_EQ(Dir.Files("out"), (std::vector<std::string>{"a.rtf", "a_1.rtf", "a_2.rtf", "a_3.rtf"}));
}

TEST_F(ConvertTest, WordDocumentsInOneHandOver) {
  const auto a = Input("a.pdf", apptest::OneLinePdf("Hello"));
  Add(a);
  Add(a);
  {
    platform::WordProcessor words;
    if (!words.Available()) GTEST_SKIP() << "no office program";
    const std::vector<TConvertReport> reports = Convert(u".docx", nullptr, &words);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].Converted()) << reports[0].Error;
    EXPECT_TRUE(reports[1].Converted()) << reports[1].Error;
  }
  EXPECT_EQ(Dir.Files("out"), (std::vector<std::string>{"a.docx", "a_1.docx"}));
  const std::string docx = Rtf("a_1.docx");
  EXPECT_EQ(docx.substr(0, 2), "PK");
  EXPECT_NE(docx.find("word/document.xml"), std::string::npos);
  EXPECT_TRUE(Dir.Files("tmp").empty());
}

TEST_F(ConvertTest, MissingOfficeFailsEachWordDocumentClearly) {
  Add(Input("a.pdf", apptest::OneLinePdf("Hello")));
  platform::WordProcessor words("/nonexistent/soffice");
  const std::vector<TConvertReport> reports = Convert(u".doc", nullptr, &words);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].Error.find("not found"), std::string::npos);
  EXPECT_TRUE(Dir.Files("out").empty());
  EXPECT_TRUE(Dir.Files("tmp").empty());
}

TEST_F(ConvertTest, RunsAreTahomaAtWholePointsWithStyleFromTheFontName) {
  Add(Input("s.pdf", apptest::BuildPdf({{612, 792, "BT /F2 11.9 Tf 72 700 Td (Styled) Tj ET"}})));
  ASSERT_TRUE(Convert(u".rtf")[0].Converted());
  const std::string rtf = Rtf("s.rtf");
  EXPECT_NE(rtf.find("\\fs22 \\b \\i Styled"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\fonttbl{\\f0 Tahoma;}}"), std::string::npos);
}

TEST_F(ConvertTest, EachRunTakesItsWidthOnThePdfPage) {
  // Helvetica's advances of "Hello world" add up to 4945 per 1000: at 12 points
  // and horizontal scaling of 50 % the run is 29.67 points, 593 twips wide,
  // narrower than the writer's font sets it. Its frame takes that width and
  // the text, narrowed, stays whole.
  Add(Input("w.pdf", apptest::BuildPdf({{612, 792, "BT /F1 12 Tf 50 Tz 72 700 Td (Hello world) Tj ET"}})));
  ASSERT_TRUE(Convert(u".rtf")[0].Converted());
  const std::string rtf = Rtf("w.rtf");
  EXPECT_NE(rtf.find("\\posx1440\\absw593\\charscalex"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find(" Hello world\\par}"), std::string::npos) << rtf;
}

// Code 1 of the font /F1 reads as U+2555B through its ToUnicode map, code 2
// as "A"; the page shows "A", U+2555B, "A".
std::string BeyondTheBmpPdf() {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
                "/Contents 4 0 R >>");
  pdf.SetStream(4, "", "BT /F1 12 Tf 72 700 Td <000200010002> Tj ET");
  pdf.SetObject(5,
                "<< /Type /Font /Subtype /Type0 /BaseFont /Ext /Encoding /Identity-H /ToUnicode 6 0 R "
                "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Ext /CIDSystemInfo "
                "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>] >>");
  pdf.SetStream(6, "",
                "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Ext def "
                "1 begincodespacerange <0000> <FFFF> endcodespacerange 2 beginbfchar <0001> <D855DD5B> "
                "<0002> <0041> endbfchar endcmap CMapName currentdict /CMap defineresource pop end end");
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

// A character beyond the BMP stays one character, a surrogate pair, from the
// font's map through the run to the RTF, which names each unit of the pair.
TEST_F(ConvertTest, CharacterBeyondTheBmpReachesTheRtfAsItsSurrogatePair) {
  TPDFDocument& doc = Add(Input("x.pdf", BeyondTheBmpPdf()));
  const TPDFObjectQueue objects = doc.GetPageObjects(1);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->Text, u"A\U0002555BA");
  ASSERT_TRUE(Convert(u".rtf")[0].Converted());
  const std::string rtf = Rtf("x.rtf");
  EXPECT_NE(rtf.find("A\\u-10155?\\u-8869?A"), std::string::npos) << rtf;
}

// Two columns of Japanese in a font under the predefined vertical CMap
// UniJIS-UCS2-V, shown right column first: three characters at x 300 from
// y 700 down, then four at x 270, 20 points each.
std::string VerticalColumnsPdf() {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
                "/Contents 4 0 R >>");
  pdf.SetStream(4, "",
                "BT /F1 20 Tf 300 700 Td <7E26 66F8 304D> Tj -30 0 Td <65E5 672C> Tj [<8A9E> -100 <3067>] TJ ET");
  pdf.SetObject(5,
                "<< /Type /Font /Subtype /Type0 /BaseFont /HeiseiMin-W3 /Encoding /UniJIS-UCS2-V "
                "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /HeiseiMin-W3 /DW 1000 "
                "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> /FontDescriptor "
                "<< /Type /FontDescriptor /FontName /HeiseiMin-W3 /Flags 6 /Ascent 880 /Descent -120 >> >>] >>");
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

// Each character of vertical text is a frame of its own where it stands: x
// on its column, y one em further down for each, columns from the right; a
// TJ number moves the next one up. None is lost or written twice.
TEST_F(ConvertTest, VerticalTextIsAFramePerCharacterDownItsColumn) {
  Add(Input("v.pdf", VerticalColumnsPdf()));
  ASSERT_TRUE(Convert(u".rtf")[0].Converted());
  const std::string rtf = Rtf("v.rtf");
  struct Frame {
    int Y, X, Code;
  };
  std::vector<Frame> frames;
  for (size_t at = rtf.find("\\posy"); at != std::string::npos; at = rtf.find("\\posy", at + 1)) {
    Frame f{};
    ASSERT_EQ(std::sscanf(rtf.c_str() + at, "\\posy%d\\posx%d", &f.Y, &f.X), 2);
    const size_t code = rtf.find("\\u", at);
    ASSERT_NE(code, std::string::npos);
    f.Code = std::atoi(rtf.c_str() + code + 2);
    frames.push_back(f);
  }
  // Each glyph's box is one em (20 points) wide, centred on its column, and
  // its top lies at the pen (the ascent is DW2's 880/1000 em above the
  // origin): the first 92 points from the page's top, 290 from its left
  // edge (in twips, 20 a point).
  const Frame expected[] = {
      {1840, 5800, 0x7E26}, {2240, 5800, 0x66F8}, {2640, 5800, 0x304D}, {1840, 5200, 0x65E5},
      {2240, 5200, 0x672C}, {2640, 5200, 0x8A9E}, {3000, 5200, 0x3067},
  };
  ASSERT_EQ(frames.size(), std::size(expected)) << rtf;
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_NEAR(frames[i].Y, expected[i].Y, 1) << i;
    EXPECT_NEAR(frames[i].X, expected[i].X, 1) << i;
    // The RTF names a UTF-16 unit as a signed 16-bit number.
    EXPECT_EQ(frames[i].Code, static_cast<int16_t>(expected[i].Code)) << i;
  }
}

TEST_F(ConvertTest, RangeWithFirstAfterLastGivesOneEmptyPage) {
  const auto f = Input("r.pdf", apptest::BuildPdf({{612, 792, "BT /F1 12 Tf 72 700 Td (One) Tj ET"},
                                                   {612, 792, "BT /F1 12 Tf 72 700 Td (Two) Tj ET"}}));
  Add(f, 2, 1);
  ASSERT_TRUE(Convert(u".rtf")[0].Converted());
  const std::string rtf = Rtf("r.rtf");
  EXPECT_EQ(Count(rtf, "\\pgwsxn"), 1u);
  EXPECT_EQ(rtf.find("One"), std::string::npos);
  EXPECT_EQ(rtf.find("Two"), std::string::npos);
}

// The progress the task reports: page, first and last of the range.
class PageRecorder : public IConvertMonitor {
 public:
  std::vector<std::array<int32_t, 3>> Pages;
  void PageConverted(const TPDFDocument&, int32_t Page, int32_t First, int32_t Last) override {
    Pages.push_back({Page, First, Last});
  }
};

// The command line names its files without loading them: the task's own load
// then settles a range that runs to the last page, and a file that cannot be
// loaded fails in the task as before.
TEST_F(ConvertTest, FileNamedWithoutLoadingConvertsToItsLastPage) {
  const auto f = Input("n.pdf", apptest::BuildPdf({{612, 792, "BT /F1 12 Tf 72 700 Td (One) Tj ET"},
                                                   {612, 792, "BT /F1 12 Tf 72 700 Td (Two) Tj ET"},
                                                   {612, 792, "BT /F1 12 Tf 72 700 Td (Three) Tj ET"}}));
  for (const std::filesystem::path& file : {Dir.Path() / "in" / "missing.pdf", f}) {
    auto doc = std::make_unique<TPDFDocument>(&Library);
    doc->SetFile(apptest::U16(file), u"");
    doc->SetStartPageIndex(2);
    doc->SetStopPageIndex(TPDFDocument::kToLastPage);
    Docs.push_back(std::move(doc));
  }
  PageRecorder monitor;
  const std::vector<TConvertReport> reports = Convert(u".rtf", &monitor);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_FALSE(reports[0].Converted());
  ASSERT_TRUE(reports[1].Converted());
  EXPECT_EQ(Docs[1]->StopPageIndex(), 3);
  EXPECT_EQ(monitor.Pages, (std::vector<std::array<int32_t, 3>>{{2, 2, 3}, {3, 2, 3}}));
  const std::string rtf = Rtf("n.rtf");
  EXPECT_EQ(rtf.find("One"), std::string::npos);
  EXPECT_NE(rtf.find("Three"), std::string::npos);
}

TEST_F(ConvertTest, EachPageTakesItsOwnSize) {
  const auto f = Input("g.pdf", apptest::BuildPdf({{612, 792, "BT /F1 12 Tf 72 700 Td (Small) Tj ET"},
                                                   {612, 1584, "BT /F1 12 Tf 72 100 Td (Deep) Tj ET"}}));
  Add(f, 1, 2);
  ASSERT_TRUE(Convert(u".rtf")[0].Converted());
  const std::string rtf = Rtf("g.rtf");
  EXPECT_NE(rtf.find("\\pghsxn15840"), std::string::npos);
  EXPECT_NE(rtf.find("\\pghsxn31680"), std::string::npos);
  EXPECT_NE(rtf.find("Deep"), std::string::npos);
}

// One page of MediaBox Box with a word at (72, 700).
std::string BoxPdf(const std::string& Box, const std::string& Word) {
  testsupport::PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [" + Box +
                     "] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>");
  b.SetStream(4, "", "BT /F1 14 Tf 72 700 Td (" + Word + ") Tj ET");
  b.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.SetTrailer("/Root 1 0 R");
  return b.Build();
}

TEST_F(ConvertTest, APageLargerThanADocumentKeepsIsScaledDownWithItsTextAndSaidSo) {
  struct Case {
    std::string Box;
    std::string Size;      // the output page's, in twips
    std::string FontSize;  // of the word; empty where it lies off the page
    std::string Warning;
  };
  const std::string huge = "1000000000000000000000000000000";
  const Case cases[] = {
      // 70 million points tall: scaled to 22 inches, the largest side a word
      // processor's page has, at least an inch wide.
      {"0 0 612 70000000", "\\pgwsxn1440\\pghsxn31680", "\\fs0",
       "page 1: 8.5 x 972222.22 inches, larger than a document page can be, was scaled down to 1 x 22 inches"},
      // The word stands above this page, one point high: it has none.
      {"0 0 99999999999 1", "\\pgwsxn31680\\pghsxn1440", "",
       "page 1: 1388888888.88 x 0.01 inches, larger than a document page can be, was scaled down to 22 x 1 "
       "inches"},
      // A poster keeps its proportions, and its text with it.
      {"0 0 2160 2880", "\\pgwsxn23760\\pghsxn31680", "\\fs14",
       "page 1: 30 x 40 inches, larger than a document page can be, was scaled down to 16.5 x 22 inches"},
      // One of that size stays as it is.
      {"0 0 1584 1584", "\\pgwsxn31680\\pghsxn31680", "\\fs28", ""},
      // Sides too large for the reader's numbers leave a box of no area: a page of the default size.
      {"0 0 " + huge + " " + huge, "\\pgwsxn12240\\pghsxn15840", "\\fs28", ""},
  };
  for (const Case& c : cases) {
    Docs.clear();
    std::filesystem::remove_all(Out());
    std::filesystem::create_directories(Out());
    Add(Input("box.pdf", BoxPdf(c.Box, "Boxed")));
    const std::vector<TConvertReport> reports = Convert(u".rtf");
    ASSERT_TRUE(reports[0].Converted()) << c.Box;
    const std::string rtf = Rtf("box.rtf");
    EXPECT_NE(rtf.find(c.Size), std::string::npos) << c.Box;
    if (c.FontSize.empty()) {
      EXPECT_EQ(rtf.find("Boxed"), std::string::npos) << c.Box;
    } else {
      EXPECT_NE(rtf.find(c.FontSize + " Boxed"), std::string::npos) << c.Box;
    }
    EXPECT_EQ(reports[0].Warnings, c.Warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Warning})
        << c.Box;
  }
}

TEST_F(ConvertTest, PictureBelowEveryRunComesAfterThem) {
  const auto f = Input(
      "i.pdf", apptest::BuildPdf({{612, 792, "BT /F1 12 Tf 72 700 Td (Top) Tj ET q 144 0 0 72 72 100 cm /Im1 Do Q"}}));
  Add(f);
  ASSERT_TRUE(Convert(u".rtf")[0].Converted());
  const std::string rtf = Rtf("i.rtf");
  const size_t text = rtf.find("Top"), picture = rtf.find("{\\pict");
  ASSERT_NE(text, std::string::npos);
  ASSERT_NE(picture, std::string::npos);
  EXPECT_LT(text, picture);
  // Two inches wide, one high.
  EXPECT_NE(rtf.find("\\absw2880\\absh1440"), std::string::npos);
  EXPECT_TRUE(Dir.Files("tmp").empty());
}

// The JPEG bytes of the document's first picture.
std::string FirstPicture(const std::string& Rtf) {
  const std::string data = "\\picbpp4 ";
  const size_t pict = Rtf.find("\\jpegblip");
  size_t at = pict == std::string::npos ? pict : Rtf.find(data, pict);
  if (at == std::string::npos) return {};
  at += data.size();
  std::string bytes;
  for (; at + 1 < Rtf.size() && std::isxdigit(static_cast<unsigned char>(Rtf[at])); at += 2)
    bytes += static_cast<char>(std::stoi(Rtf.substr(at, 2), nullptr, 16));
  return bytes;
}

// The colour of the document's first picture at the fractions (X, Y) of its
// width and height, from the top-left corner.
platform::TColor PictureColour(const std::string& Rtf, double X, double Y) {
  platform::JPEGImage picture;
  std::string error;
  if (!platform::DecodeJPEG(FirstPicture(Rtf), picture, error) || picture.Components != 3) return platform::clNone;
  const auto x = static_cast<size_t>(X * picture.Width), y = static_cast<size_t>(Y * picture.Height);
  const size_t o = (y * picture.Width + x) * 3;
  return platform::RGB(uint8_t(picture.Pixels[o]), uint8_t(picture.Pixels[o + 1]), uint8_t(picture.Pixels[o + 2]));
}

::testing::AssertionResult NearColour(platform::TColor Actual, platform::TColor Expected) {
  for (const int shift : {0, 8, 16}) {
    if (std::abs(int(Actual >> shift & 0xFF) - int(Expected >> shift & 0xFF)) > 40)
      return ::testing::AssertionFailure() << std::hex << "colour " << Actual << " instead of " << Expected;
  }
  return ::testing::AssertionSuccess();
}

// The quarters of the first picture, top-left, top-right, bottom-left and
// bottom-right, show the four colours.
void ExpectQuarters(const std::string& Rtf, const std::array<platform::TColor, 4>& Colours) {
  const double xs[] = {0.25, 0.75, 0.25, 0.75}, ys[] = {0.25, 0.25, 0.75, 0.75};
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(NearColour(PictureColour(Rtf, xs[i], ys[i]), Colours[i])) << i;
}

constexpr platform::TColor kRed = platform::RGB(255, 0, 0), kGreen = platform::RGB(0, 255, 0),
                           kBlue = platform::RGB(0, 0, 255), kWhite = platform::RGB(255, 255, 255);

TEST_F(ConvertTest, MirroredPictureKeepsTheOrientationThePageShows) {
  // Im1 is red, green over blue, white; drawn mirrored the page shows green,
  // red over white, blue.
  const auto f = Input(
      "m.pdf",
      apptest::BuildPdf({{612, 792, "BT /F1 12 Tf 72 700 Td (Top) Tj ET q -144 0 0 144 216 300 cm /Im1 Do Q"}}));
  Add(f);
  ASSERT_TRUE(Convert(u".rtf")[0].Converted());
  ExpectQuarters(Rtf("m.rtf"), {kGreen, kRed, kWhite, kBlue});
}

// A page of 612 x 792 points shown turned by Rotate, whose content, drawn
// through the opposite turn, shows upright a table of three columns (A to C,
// two inches apart) and three rows (1 to 3, 1.5 inches apart) and below it
// /Im1 two inches wide and one high, its top 400 points down the shown page.
std::string TurnedTablePdf(int Rotate, const char* Unturn) {
  const int shownHeight = Rotate % 180 == 0 ? 792 : 612;
  std::string content = std::string("q ") + Unturn + " cm ";
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      content += "BT /F1 12 Tf " + std::to_string(72 + 144 * column) + " " +
                 std::to_string(shownHeight - 100 - 108 * row) + " Td (" + char('A' + column) +
                 std::to_string(row + 1) + ") Tj ET ";
    }
  }
  content += "q 144 0 0 72 72 " + std::to_string(shownHeight - 472) + " cm /Im1 Do Q Q";
  return apptest::BuildPdf({{612, 792, content, Rotate}});
}

// Each text frame of the RTF in document order as "text x,y,width" (twips).
std::vector<std::string> TextFrames(const std::string& Rtf) {
  static const std::regex frame(R"(\\posy(-?\d+)\\posx(-?\d+)\\absw(\d+)[^ ]* ([^\\]*)\\par\})");
  std::vector<std::string> frames;
  for (auto it = std::sregex_iterator(Rtf.begin(), Rtf.end(), frame); it != std::sregex_iterator(); ++it)
    frames.push_back((*it)[4].str() + " " + (*it)[2].str() + "," + (*it)[1].str() + "," + (*it)[3].str());
  return frames;
}

// The frames of the RTF in document order: a text frame's text, "[picture]"
// for a picture's frame.
std::vector<std::string> FrameOrder(const std::string& Rtf) {
  static const std::regex frame(R"(\{\\pard[^ {]*(?: ([^\\{}]*)\\par\}|\{\\pict))");
  std::vector<std::string> frames;
  for (auto it = std::sregex_iterator(Rtf.begin(), Rtf.end(), frame); it != std::sregex_iterator(); ++it)
    frames.push_back((*it)[1].matched ? (*it)[1].str() : "[picture]");
  return frames;
}

// Frames are written as a reader reads the page, whatever order its runs
// come in: column by column, the picture between the paragraphs it stands
// between, a single column from the top down. Only their order changes: a
// page whose runs come in reading order gives the very same document, each
// frame where it was.
TEST_F(ConvertTest, FramesComeInReadingOrderEachWhereItStands) {
  Add(Input("mixed.pdf", apptest::TwoColumnsPdf(false)), 1, 2);
  Add(Input("ordered.pdf", apptest::TwoColumnsPdf(true)), 1, 2);
  const std::vector<TConvertReport> reports = Convert(u".rtf");
  ASSERT_TRUE(reports[0].Converted() && reports[1].Converted());
  static const std::regex creation(R"(\{\\creatim[^}]*\})");
  const std::string mixed = std::regex_replace(Rtf("mixed.rtf"), creation, "");
  EXPECT_EQ(FrameOrder(mixed), apptest::TwoColumnsReadingOrder());
  EXPECT_EQ(mixed, std::regex_replace(Rtf("ordered.rtf"), creation, ""));
}

TEST_F(ConvertTest, TurnedPageComesOutAsTheViewerShowsIt) {
  // Each page's content undoes its turn: every one shows the same upright
  // table and picture, on a landscape page when turned a quarter.
  const struct {
    int Rotate;
    const char* Unturn;
    const char* Size;
  } cases[] = {
      {0, "1 0 0 1 0 0", "\\pgwsxn12240\\pghsxn15840"},         {90, "0 1 -1 0 612 0", "\\pgwsxn15840\\pghsxn12240"},
      {180, "-1 0 0 -1 612 792", "\\pgwsxn12240\\pghsxn15840"}, {270, "0 -1 1 0 0 792", "\\pgwsxn15840\\pghsxn12240"},
      {-90, "0 -1 1 0 0 792", "\\pgwsxn15840\\pghsxn12240"},
  };
  // Columns left to right one inch in and two apart, rows top to bottom 1.5
  // inches apart, read row by row.
  const std::vector<std::string> table = {"A1 1440,1828,293", "B1 4320,1828,293", "C1 7200,1828,307",
                                          "A2 1440,3988,293", "B2 4320,3988,293", "C2 7200,3988,307",
                                          "A3 1440,6148,293", "B3 4320,6148,293", "C3 7200,6148,307"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rotate);
    const std::string name = "t" + std::to_string(c.Rotate + 90);
    Docs.clear();
    Add(Input(name + ".pdf", TurnedTablePdf(c.Rotate, c.Unturn)));
    ASSERT_TRUE(Convert(u".rtf")[0].Converted());
    const std::string rtf = Rtf(name + ".rtf");
    EXPECT_NE(rtf.find(c.Size), std::string::npos);
    EXPECT_EQ(TextFrames(rtf), table);
    // The picture's rectangle, upright: red, green over blue, white.
    EXPECT_NE(rtf.find("\\absw2880\\absh1440\\posx1440\\posy8000"), std::string::npos);
    ExpectQuarters(rtf, {kRed, kGreen, kBlue, kWhite});
  }
}

// A slide turned by Rotate whose content undoes the turn: a white page
// filled white, a blue band (51, 102, 153) 500 x 100 points with its top
// 92 points below the page's top and 50 in from its left edge, white
// 36-point text on it, black text below with an underline drawn as a thin
// bar, and a grey box with no text on it.
std::string BandSlidePdf(int Rotate, const char* Unturn) {
  const int width = Rotate % 180 == 0 ? 612 : 792, height = Rotate % 180 == 0 ? 792 : 612;
  const auto at = [](int X, int Y) { return std::to_string(X) + " " + std::to_string(Y) + " "; };
  const std::string content = std::string("q ") + Unturn + " cm 1 1 1 rg 0 0 " + at(width, height) +
                              "re f 0.2 0.4 0.6 rg " + at(50, height - 192) + "500 100 re f BT /F1 36 Tf 1 1 1 rg " +
                              at(80, height - 157) + "Td (White title) Tj ET BT /F1 14 Tf 0 0 0 rg " +
                              at(80, height - 292) + "Td (Body text) Tj ET " + at(80, height - 296) +
                              "70 1 re f 0.5 g " + at(400, height - 400) + "100 50 re f Q";
  return apptest::BuildPdf({{612, 792, content, Rotate}});
}

// The 1-based index of a colour (as \redR\greenG\blueB) in the RTF's colour table; 0 when absent.
int ColorIndex(const std::string& Rtf, const std::string& Color) {
  const size_t table = Rtf.find("{\\colortbl;");
  const size_t end = Rtf.find('}', table);
  int index = 1;
  for (size_t at = table + 11; at < end; ++index) {
    const size_t next = Rtf.find(';', at);
    if (Rtf.compare(at, next - at, Color) == 0) return index;
    at = next + 1;
  }
  return 0;
}

TEST_F(ConvertTest, LightTextOnAFilledBandComesWithTheBandBehindIt) {
  const struct {
    int Rotate;
    const char* Unturn;
  } cases[] = {{0, "1 0 0 1 0 0"}, {90, "0 1 -1 0 612 0"}, {180, "-1 0 0 -1 612 792"}, {270, "0 -1 1 0 0 792"}};
  // The band, upright where the page shows it, filled in its colour and without an outline.
  const std::string band =
      "{\\lang1024 {\\*\\do\\dobxpage\\dobypage\\dprect\\dpx1000\\dpy1840\\dpxsize10000\\dpysize2000"
      "\\dplinehollow\\dplinecor51\\dplinecog102\\dplinecob153\\dplinew0 \\dpfillfgcr255\\dpfillfgcg255"
      "\\dpfillfgcb255\\dpfillbgcr51\\dpfillbgcg102\\dpfillbgcb153\\dpfillpat1 }}";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rotate);
    const std::string name = "band" + std::to_string(c.Rotate);
    Docs.clear();
    Add(Input(name + ".pdf", BandSlidePdf(c.Rotate, c.Unturn)));
    ASSERT_TRUE(Convert(u".rtf")[0].Converted());
    const std::string rtf = Rtf(name + ".rtf");
    // Only the band: not the white page, the underline or the box without text.
    EXPECT_EQ(Count(rtf, "\\dprect"), 1u);
    const size_t drawn = rtf.find(band);
    ASSERT_NE(drawn, std::string::npos);
    // Written before the frames, so that they lie over it.
    EXPECT_LT(drawn, rtf.find("{\\pard\\pvpg"));
    // The title's frame is filled with the band's colour: a frame with a
    // ground of its own would otherwise hide the band under the title.
    const int blue = ColorIndex(rtf, "\\red51\\green102\\blue153");
    ASSERT_GT(blue, 0);
    EXPECT_NE(rtf.find("\\cbpat" + std::to_string(blue) + " White title\\par}"), std::string::npos);
    EXPECT_EQ(Count(rtf, "\\cbpat"), 1u);
    EXPECT_EQ(TextFrames(rtf).size(), 2u);
  }
}

// Text above two bars filled with a tiling pattern whose 20-point cell draws
// a 2 x 2 image (red, blue over green, yellow) from the bars' lower left
// corner: bar one at (100, 100) 60 x 300 points, bar two at (200, 100) 60 x
// 200; with Triangle a third, triangular area too.
std::string PatternBarsPdf(bool Triangle) {
  testsupport::PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.SetObject(3,
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> "
              "/Pattern << /P0 6 0 R >> >> /Contents 4 0 R >>");
  b.SetStream(4, "",
              std::string("BT /F1 12 Tf 72 700 Td (Chart) Tj ET /Pattern cs /P0 scn 100 100 60 300 re f ") +
                  "200 100 60 200 re f" + (Triangle ? " 300 100 m 400 100 l 350 300 l f" : ""));
  b.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.SetStream(6,
              "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 "
              "/Matrix [1 0 0 1 100 100] /Resources << /XObject << /Im1 7 0 R >> >>",
              "q 20 0 0 20 0 0 cm /Im1 Do Q");
  b.SetStream(7, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
              std::string("\xFF\x00\x00\x00\x00\xFF\x00\xFF\x00\xFF\xFF\x00", 12));
  b.SetTrailer("/Root 1 0 R");
  return b.Build();
}

TEST_F(ConvertTest, PatternBarsBecomePicturesOfTheirRepeatedCell) {
  for (const bool triangle : {false, true}) {
    SCOPED_TRACE(triangle ? "with a triangle" : "bars only");
    const std::string name = triangle ? "t3" : "b2";
    Docs.clear();
    Add(Input(name + ".pdf", PatternBarsPdf(triangle)));
    ASSERT_TRUE(Convert(u".rtf")[0].Converted());
    const std::string rtf = Rtf(name + ".rtf");
    // The triangle shows no picture; each bar one picture in its frame.
    EXPECT_EQ(Count(rtf, "{\\pict"), 2u);
    const size_t one = rtf.find("\\absw1200\\absh6000\\posx2000\\posy7840");
    const size_t two = rtf.find("\\absw1200\\absh4000\\posx4000\\posy9840");
    ASSERT_NE(one, std::string::npos);
    ASSERT_NE(two, std::string::npos);
    // The first bar's picture repeats the cell: the middle of each of the
    // image's pixels in each of the bar's cells.
    platform::JPEGImage picture;
    std::string error;
    ASSERT_TRUE(platform::DecodeJPEG(FirstPicture(rtf.substr(one)), picture, error)) << error;
    ASSERT_EQ(picture.Components, 3);
    ASSERT_GT(picture.Width, 2);
    const platform::TColor colors[2][2] = {{platform::RGB(0, 255, 0), platform::RGB(255, 255, 0)},
                                           {platform::RGB(255, 0, 0), platform::RGB(0, 0, 255)}};
    for (int32_t cellY = 0; cellY < 15; ++cellY) {
      for (int32_t cellX = 0; cellX < 3; ++cellX) {
        for (int32_t up = 0; up < 2; ++up) {
          for (int32_t right = 0; right < 2; ++right) {
            // Points from the bar's lower left corner.
            const double x = cellX * 20 + right * 10 + 5, y = cellY * 20 + up * 10 + 5;
            const int32_t px = static_cast<int32_t>(x / 60 * picture.Width);
            const int32_t py = static_cast<int32_t>((300 - y) / 300 * picture.Height);
            const size_t o = (static_cast<size_t>(py) * picture.Width + px) * 3;
            const platform::TColor actual = platform::RGB(uint8_t(picture.Pixels[o]), uint8_t(picture.Pixels[o + 1]),
                                                          uint8_t(picture.Pixels[o + 2]));
            for (const int shift : {0, 8, 16}) {
              ASSERT_NEAR(int(actual >> shift & 0xFF), int(colors[up][right] >> shift & 0xFF), 40)
                  << x << ", " << y << std::hex << " " << actual;
            }
          }
        }
      }
    }
  }
}

TEST_F(ConvertTest, PageWithoutTextBecomesOnePictureFillingIt) {
  const auto f = Input("v.pdf", apptest::BuildPdf({{612, 792, "0 0 1 rg 100 100 200 300 re f"}}));
  Add(f);
  ASSERT_TRUE(Convert(u".rtf")[0].Converted());
  const std::string rtf = Rtf("v.rtf");
  EXPECT_EQ(Count(rtf, "{\\pict"), 1u);
  // The whole page from its corner: 8.5 x 11 inches.
  EXPECT_NE(rtf.find("\\absw12240\\absh15840\\posx0\\posy0"), std::string::npos) << rtf.substr(0, 2000);
}

TEST_F(ConvertTest, TurnedPageWithoutTextIsOneUprightPictureFillingIt) {
  Add(Input("r.pdf", apptest::BuildPdf({{612, 792, "0 0 1 rg 100 100 200 300 re f", 90}})));
  ASSERT_TRUE(Convert(u".rtf")[0].Converted());
  const std::string rtf = Rtf("r.rtf");
  // Shown turned, the page is 11 x 8.5 inches, and so is the output page:
  // the picture fills it.
  EXPECT_NE(rtf.find("\\pgwsxn15840\\pghsxn12240"), std::string::npos);
  EXPECT_NE(rtf.find("\\absw15840\\absh12240\\posx0\\posy0"), std::string::npos) << rtf.substr(0, 2000);
  // The rectangle, 100 to 300 points from the unturned page's left and 100
  // to 400 up from its bottom, shows 100 to 400 points from the left and 100
  // to 300 down from the top.
  EXPECT_TRUE(NearColour(PictureColour(rtf, 300.0 / 792, 200.0 / 612), kBlue));
  EXPECT_TRUE(NearColour(PictureColour(rtf, 300.0 / 792, 450.0 / 612), kWhite));
  EXPECT_TRUE(NearColour(PictureColour(rtf, 600.0 / 792, 200.0 / 612), kWhite));
}

// A letter page with "Abstract" 54 points in and a blue band 50 points in
// under a white title; and a page two inches by three filled by /Im1, its
// page number 8 points from the right edge.
std::string PlacesPdf() {
  return apptest::BuildPdf({{612, 792,
                             "BT /F1 12 Tf 54 700 Td (Abstract) Tj ET 0.2 0.4 0.6 rg 50 600 500 100 re f "
                             "BT /F1 36 Tf 1 1 1 rg 80 635 Td (Title) Tj ET"},
                            {144, 216, "q 144 0 0 216 0 0 cm /Im1 Do Q BT /F1 8 Tf 136 10 Td (9) Tj ET"}});
}

// The main part of a DOCX package, parsed into Xml.
void LoadDocxDocument(const std::string& Package, pugi::xml_document& Xml) {
  std::vector<platform::TZipEntry> parts;
  ASSERT_TRUE(platform::ReadZipArchive(Package, parts));
  for (const platform::TZipEntry& part : parts) {
    if (part.Name != "word/document.xml") continue;
    ASSERT_TRUE(Xml.load_buffer(part.Data.data(), part.Data.size()));
  }
}

// The left edge (w:x) of each framed paragraph, by its text, or by "picture"
// for one that holds a picture.
std::map<std::string, std::string> FrameLefts(const pugi::xml_document& Xml) {
  std::map<std::string, std::string> frames;
  for (pugi::xpath_node p : Xml.select_nodes("//w:p[w:pPr/w:framePr]")) {
    std::string text = p.node().select_node(".//wp:inline") ? "picture" : "";
    for (pugi::xpath_node t : p.node().select_nodes(".//w:t")) text += t.node().text().get();
    // A line that shares a frame stands at the frame's left edge and its own
    // indent.
    const pugi::xml_node properties = p.node().child("w:pPr");
    frames[text] = std::to_string(properties.child("w:framePr").attribute("w:x").as_llong() +
                                  properties.child("w:ind").attribute("w:left").as_llong());
  }
  return frames;
}

// Frames, pictures and drawing objects stand where the PDF page has them, 20
// twips (12700 EMU) a point from the page's corner, in the RTF and in the
// DOCX: a page-sized picture spans the page exactly, a word close to the
// right edge is kept, and the page set-up keeps its 0.1 inch side margins.
TEST_F(ConvertTest, EveryObjectStandsWhereThePdfPageHasIt) {
  Add(Input("places.pdf", PlacesPdf()), 1, 2);
  ASSERT_TRUE(Convert(u".rtf")[0].Converted());
  const std::string rtf = Rtf("places.rtf");
  const std::vector<std::string> frames = TextFrames(rtf);
  ASSERT_EQ(frames.size(), 3u) << rtf.substr(0, 3000);
  EXPECT_EQ(frames[0].substr(0, 14), "Abstract 1080,");
  EXPECT_EQ(frames[1].substr(0, 11), "Title 1600,");
  EXPECT_EQ(frames[2].substr(0, 7), "9 2720,");
  EXPECT_NE(rtf.find("\\dprect\\dpx1000\\dpy1840\\dpxsize10000\\dpysize2000"), std::string::npos);
  EXPECT_NE(rtf.find("\\pgwsxn2880\\pghsxn4320"), std::string::npos);
  EXPECT_NE(rtf.find("\\absw2880\\absh4320\\posx0\\posy0"), std::string::npos);
  EXPECT_EQ(Count(rtf, "\\marglsxn144\\margrsxn144"), 2u);

  platform::WordProcessor words;
  ASSERT_TRUE(Convert(u".docx", nullptr, &words)[0].Converted());
  pugi::xml_document xml;
  LoadDocxDocument(Rtf("places.docx"), xml);
  EXPECT_EQ(FrameLefts(xml), (std::map<std::string, std::string>{{"Abstract", "1080"}, {"Title", "1600"}}));
  const auto value = [&xml](const char* Path, const char* Name) {
    const pugi::xml_node node = xml.select_node(Path).node();
    return std::string(Name ? node.attribute(Name).value() : node.text().get());
  };
  // The page of the picture flows: the word at its indent from the 144-twip
  // margin, the picture anchored to the page's corner.
  EXPECT_EQ(value("//w:p[w:r/w:t='9']/w:pPr/w:ind", "w:left"), "2576");
  EXPECT_EQ(value("//wp:anchor[.//pic:pic]/wp:positionH/wp:posOffset", nullptr), "0");
  EXPECT_EQ(value("//wp:anchor[.//pic:pic]/wp:positionV/wp:posOffset", nullptr), "0");
  EXPECT_EQ(value("//wp:anchor[.//pic:pic]/wp:extent", "cx"), "1828800");
  EXPECT_EQ(value("//wp:anchor[.//pic:pic]/wp:extent", "cy"), "2743200");
  EXPECT_EQ(value("//wp:anchor/wp:positionH/wp:posOffset", nullptr), "635000");
  EXPECT_EQ(value("//w:pgMar", "w:left"), "144");
}

// One page of Side x Side points showing Content, with the image XObject
// /Im1 of the given dictionary entries and data, and the image object 7 of
// Mask's entries and data when they are given.
std::string PicturePage(double Side, const std::string& Content, const std::string& Image = {},
                        const std::string& Data = {}, const std::string& Mask = {}, const std::string& MaskData = {}) {
  testsupport::PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  const std::string side = std::to_string(Side);
  b.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + side + " " + side +
                     "] /Resources << /Font << /F1 6 0 R >> /XObject << /Im1 5 0 R >> >> /Contents 4 0 R >>");
  b.SetStream(4, "", Content);
  b.SetStream(5, "/Type /XObject /Subtype /Image " + Image, Data);
  b.SetObject(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  if (!Mask.empty()) b.SetStream(7, "/Type /XObject /Subtype /Image " + Mask, MaskData);
  b.SetTrailer("/Root 1 0 R");
  return b.Build();
}

// The mean of the samples of the document's first picture; -1 without one.
double PictureMean(const std::string& Rtf) {
  platform::JPEGImage picture;
  std::string error;
  if (!platform::DecodeJPEG(FirstPicture(Rtf), picture, error) || picture.Pixels.empty()) return -1;
  double sum = 0;
  for (const char c : picture.Pixels) sum += static_cast<uint8_t>(c);
  return sum / static_cast<double>(picture.Pixels.size());
}

TEST_F(ConvertTest, EveryPictureThePageShowsIsWrittenWhateverThePagesSize) {
  // Grey samples 45 to 66, as LZW codes 256 45 258 258 65 259 66 257.
  const std::string lzw("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 9);
  const std::string fax = testsupport::EncodeFax(std::string(2 * 16, '\xFF'), 16, 16, {});
  const std::string gray = "/Width 5 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray ";
  const std::string fill = "q 4.32 0 0 4.32 0 0 cm /Im1 Do Q";
  struct Case {
    const char* Name;
    std::string Pdf;
    // The picture's frame, placed from the page's corner; the page is at
    // least an inch square.
    const char* Frame;
    const char* PaperSize;
  };
  const Case cases[] = {
      {"only an inline image",
       PicturePage(4.32, "q 4.32 0 0 4.32 0 0 cm BI /W 2 /H 2 /BPC 8 /CS /G ID \x10\x10\x10\x10 EI Q"),
       "\\absw1440\\absh1440\\posx0\\posy0", "\\paperw1440\\paperh1440"},
      {"LZW picture", PicturePage(4.32, fill, gray + "/Filter /LZWDecode", lzw), "\\absw1440\\absh1440\\posx0\\posy0",
       "\\paperw1440\\paperh1440"},
      {"CCITT picture",
       PicturePage(4.32, fill,
                   "/Width 16 /Height 16 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode "
                   "/DecodeParms << /K -1 /Columns 16 /Rows 16 >>",
                   fax),
       "\\absw1440\\absh1440\\posx0\\posy0", "\\paperw1440\\paperh1440"},
      // Beside text, a picture inline, and a page-sized scan placed a hair
      // above the page's top: its frame starts at the page's corner.
      {"inline image beside text",
       PicturePage(144,
                   "BT /F1 12 Tf 10 20 Td (Caption) Tj ET q 72 0 0 72 36 50 cm BI /W 2 /H 2 /BPC 8 /CS /G ID "
                   "\x10\x10\x10\x10 EI Q"),
       "\\absw1440\\absh1440\\posx720\\posy440", "\\paperw2880\\paperh2880"},
      {"scan above the top",
       PicturePage(144, "BT /F1 12 Tf 10 20 Td (Caption) Tj ET q 144 0 0 144 0 0.0001 cm /Im1 Do Q",
                   gray + "/Filter /LZWDecode", lzw),
       "\\absw2880\\absh2880\\posx0\\posy0", "\\paperw2880\\paperh2880"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Docs.clear();
    std::filesystem::remove_all(Out());
    std::filesystem::create_directories(Out());
    Add(Input("p.pdf", c.Pdf));
    ASSERT_TRUE(Convert(u".rtf")[0].Converted());
    const std::string rtf = Rtf("p.rtf");
    EXPECT_EQ(Count(rtf, "{\\pict"), 1u);
    EXPECT_NE(rtf.find(c.Frame), std::string::npos) << rtf.substr(0, 1500);
    EXPECT_NE(rtf.find(c.PaperSize), std::string::npos);
    // Every picture here is dark grey or black and fills its frame.
    const double mean = PictureMean(rtf);
    EXPECT_GE(mean, 0.0);
    EXPECT_LT(mean, 90.0);
  }
}

TEST_F(ConvertTest, MaskedPicturesAreWrittenOverWhiteAsThePageShowsThem) {
  // Each picture is four pixels across, 144 x 36 points beside a line of text.
  const std::string content = "BT /F1 12 Tf 72 700 Td (Top) Tj ET 1 0 0 rg q 144 0 0 36 72 400 cm /Im1 Do Q";
  const std::string rgb = "/Width 4 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 ";
  const std::string red("\xFF\x00\x00", 3), black("\x00\x00\x00", 3);
  constexpr platform::TColor kRed = platform::RGB(255, 0, 0), kWhite = platform::RGB(255, 255, 255);
  struct Case {
    const char* Name;
    std::string Pdf;
    platform::TColor Columns[4];
  };
  const Case cases[] = {
      {"soft mask",
       PicturePage(612, content, rgb + "/SMask 7 0 R", red + red + black + black,
                   "/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", std::string("\xFF\x00", 2)),
       {kRed, kRed, kWhite, kWhite}},
      {"soft mask half shown",
       PicturePage(612, content, rgb + "/SMask 7 0 R", red + red + red + red,
                   "/Width 4 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "\xFF\x80\x80\xFF"),
       {kRed, platform::RGB(255, 127, 127), platform::RGB(255, 127, 127), kRed}},
      {"colour key",
       PicturePage(612, content, rgb + "/Mask [0 10 0 10 0 10]", red + black + black + red),
       {kRed, kWhite, kWhite, kRed}},
      {"stencil in the fill colour",
       PicturePage(612, content, "/Width 4 /Height 1 /ImageMask true /BitsPerComponent 1", "\x60"),
       {kRed, kWhite, kWhite, kRed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Docs.clear();
    std::filesystem::remove_all(Out());
    std::filesystem::create_directories(Out());
    Add(Input("k.pdf", c.Pdf));
    ASSERT_TRUE(Convert(u".rtf")[0].Converted());
    platform::JPEGImage picture;
    std::string error;
    ASSERT_TRUE(platform::DecodeJPEG(FirstPicture(Rtf("k.rtf")), picture, error)) << error;
    ASSERT_EQ(picture.Components, 3);
    for (int32_t column = 0; column < 4; ++column) {
      // The middle of the column, away from the blending at its edges.
      const size_t o = (static_cast<size_t>(picture.Height / 2) * picture.Width +
                        (2 * column + 1) * picture.Width / 8) *
                       3;
      for (const int channel : {0, 1, 2})
        EXPECT_NEAR(int(uint8_t(picture.Pixels[o + channel])), int(c.Columns[column] >> (8 * channel) & 0xFF), 40)
            << "column " << column << " channel " << channel;
    }
  }
}

// Fails the conversion of the file named Victim at its first page.
class FailingMonitor : public IConvertMonitor {
 public:
  explicit FailingMonitor(std::u16string Victim) : FVictim(std::move(Victim)) {}
  void PageConverted(const TPDFDocument& Document, int32_t, int32_t, int32_t) override {
    if (Document.Filename().ends_with(FVictim)) throw std::runtime_error("drawing failed");
  }

 private:
  std::u16string FVictim;
};

TEST_F(ConvertTest, FailingDocumentIsReportedAndTheNextOneConverted) {
  Add(Dir.Path() / "in" / "missing.pdf");
  Add(Input("a.pdf", apptest::OneLinePdf("FromA")));
  Add(Input("b.pdf", apptest::OneLinePdf("FromB")));
  FailingMonitor monitor(u"a.pdf");
  const std::vector<TConvertReport> reports = Convert(u".rtf", &monitor);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_FALSE(reports[0].Converted());
  EXPECT_EQ(reports[1].Error, "drawing failed");
  ASSERT_TRUE(reports[2].Converted());
  EXPECT_EQ(Dir.Files("out"), (std::vector<std::string>{"b.rtf"}));
  // The writer was brought back to idle: b's document holds nothing of a's.
  const std::string rtf = Rtf("b.rtf");
  EXPECT_EQ(rtf.find("FromA"), std::string::npos);
  EXPECT_NE(rtf.find("FromB"), std::string::npos);
  EXPECT_TRUE(Dir.Files("tmp").empty());
}

// Cancels the run while its first document is drawn.
class CancellingMonitor : public IConvertMonitor {
 public:
  TConvertControl* Control = nullptr;
  void PageConverted(const TPDFDocument&, int32_t, int32_t, int32_t) override {
    if (Control) Control->Cancel();
  }
};

TEST_F(ConvertTest, CancelDuringTheFirstDocumentKeepsOnlyItAndOpensNoFolder) {
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) Add(Input(name, apptest::OneLinePdf(name)));
  platform::TCallQueue queue;
  std::vector<std::u16string> opened;
  int ends = 0;
  TConvertControl control(queue.Poster(), [&](const std::u16string& Folder) { opened.push_back(Folder); });
  // A window closed while it tells of the end (say, with a message open)
  // finds the run over and does not end it a second time.
  control.OnTaskTerminated = [&](const TConvertOutcome&) {
    ++ends;
    EXPECT_FALSE(control.Running());
    control.AbortAndWait();
  };
  CancellingMonitor monitor;
  monitor.Control = &control;
  control.SetMonitor(&monitor);
  ASSERT_TRUE(control.Start(Docs, apptest::U16(Out()), u".rtf", nullptr, Engine));
  EXPECT_FALSE(control.Start(Docs, apptest::U16(Out()), u".rtf", nullptr, Engine));
  queue.RunUntil([&] { return !control.Running(); });
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(control.Outcome().Canceled);
  EXPECT_EQ(Dir.Files("out"), (std::vector<std::string>{"a.rtf"}));
  EXPECT_NE(Rtf("a.rtf").find("a.pdf"), std::string::npos);
  EXPECT_TRUE(opened.empty());

  // A new run after the end starts afresh, and a run that is not cancelled opens the folder.
  monitor.Control = nullptr;
  ASSERT_TRUE(control.Start(Docs, apptest::U16(Out()), u".rtf", nullptr, Engine));
  queue.RunUntil([&] { return !control.Running(); });
  EXPECT_EQ(control.Outcome().Reports.size(), 3u);
  EXPECT_EQ(opened, (std::vector<std::u16string>{apptest::U16(Out())}));
  EXPECT_EQ(Dir.Files("out").size(), 4u);
}

// Signals a cancel when the first document's page has been drawn.
class CancelOnFirstPage : public IConvertMonitor {
 public:
  explicit CancelOnFirstPage(std::stop_source* Source) : FSource(Source) {}
  void PageConverted(const TPDFDocument&, int32_t, int32_t, int32_t) override {
    if (FSource) FSource->request_stop();
  }

 private:
  std::stop_source* FSource;
};

TEST_F(ConvertTest, CancelLetsTheOfficeStepMakeWhatWasFinishedAndStopsItWhenItComesDuringIt) {
  // Writes each source's output in turn, notes that it has, and takes its
  // time when told to hold.
  const std::filesystem::path ready = Dir.Path() / "ready";
  // clang-format off
  const std::filesystem::path office = Dir.Write(
      "office", "#!/bin/sh\nout=''; prev=''; for a; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; done\n"
                "for a; do case \"$a\" in *.docx) echo PK > \"$out/$(basename \"$a\" .docx).doc\";; esac; done\n"
                "touch '" + ready.string() + "'\n[ -n \"$HOLD\" ] && { sleep 30 & wait; }\nexit 0\n");
  // clang-format on
  std::filesystem::permissions(office, std::filesystem::perms::owner_all);
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) Add(Input(name, apptest::OneLinePdf(name)));
  enum class When { None, Drawing, Office };
  const struct {
    When First, Again;
    std::vector<std::string> Out;
    std::vector<std::string> Errors;
  } cases[] = {
      // During the first document: it is finished and made, the others are not begun.
      {When::Drawing, When::None, {"a.doc"}, {""}},
      // During the office step: it stops, keeping what it had finished.
      {When::Office, When::None, {"a.doc", "b.doc"}, {"", "", kInterrupted}},
      // A second cancel stops the office step the first one let run.
      {When::Drawing, When::Office, {}, {kInterrupted}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(Out());
    std::filesystem::remove(ready);
    if (c.First == When::Office || c.Again == When::Office)
      setenv("HOLD", "1", 1);
    else
      unsetenv("HOLD");
    std::stop_source cancel, again;
    std::stop_source& atOffice = c.Again == When::Office ? again : cancel;
    CancelOnFirstPage monitor(c.First == When::Drawing ? &cancel : nullptr);
    std::thread canceller([&] {
      if (c.First != When::Office && c.Again != When::Office) return;
      while (!std::filesystem::exists(ready)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      atOffice.request_stop();
    });
    platform::WordProcessor words(office.string());
    // A DOC: the office program saves it from our own DOCX.
    TConvertToWord task(Engine, &words, apptest::U16(Out()), u".doc", &monitor);
    task.Execute(Docs, cancel.get_token(), {}, again.get_token());
    canceller.join();
    EXPECT_TRUE(task.Canceled());
    EXPECT_EQ(Dir.Files("out"), c.Out);
    std::vector<std::string> errors;
    for (const TConvertReport& report : task.Reports()) errors.push_back(report.Error);
    EXPECT_EQ(errors, c.Errors);
  }
  unsetenv("HOLD");
  EXPECT_TRUE(Dir.Files("tmp").empty());
}

TEST_F(ConvertTest, ASecondCancelOfTheRunStopsTheOfficeStepTheFirstLetGoOn) {
  const std::filesystem::path pids = Dir.Path() / "pids";
  const std::filesystem::path office = Dir.Write("office", apptest::SlowOffice(pids));
  std::filesystem::permissions(office, std::filesystem::perms::owner_all);
  Add(Input("a.pdf", apptest::OneLinePdf("a")));
  Add(Input("b.pdf", apptest::OneLinePdf("b")));
  platform::TCallQueue queue;
  TConvertControl control(queue.Poster(), {});
  CancellingMonitor monitor;
  monitor.Control = &control;
  control.SetMonitor(&monitor);
  platform::WordProcessor words(office.string());
  ASSERT_TRUE(control.Start(Docs, apptest::U16(Out()), u".doc", &words, Engine));
  // The office program runs for the first document only, until cancelled again.
  std::thread again([&] {
    while (!apptest::OfficeStarted(Dir.Path() / "tmp")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    queue.Poster()([&] { control.Cancel(); });
  });
  queue.RunUntil([&] { return !control.Running(); });
  again.join();
  ASSERT_EQ(control.Outcome().Reports.size(), 1u);
  EXPECT_EQ(control.Outcome().Reports[0].Error, kInterrupted);
  EXPECT_TRUE(control.Outcome().Canceled);
  EXPECT_TRUE(Dir.Files("out").empty());
}

// Aborts the run when the given page has been drawn.
class AbortingMonitor : public IConvertMonitor {
 public:
  AbortingMonitor(std::stop_source& Source, int32_t AtPage) : FSource(Source), FAtPage(AtPage) {}
  void PageConverted(const TPDFDocument&, int32_t Page, int32_t, int32_t) override {
    if (Page == FAtPage) FSource.request_stop();
  }

 private:
  std::stop_source& FSource;
  int32_t FAtPage;
};

TEST_F(ConvertTest, AbortStopsBetweenPagesAndLeavesNothingUnfinished) {
  const auto f = Input("t.pdf", apptest::BuildPdf({{612, 792, "BT /F1 12 Tf 72 700 Td (One) Tj ET"},
                                                   {612, 792, "BT /F1 12 Tf 72 700 Td (Two) Tj ET"},
                                                   {612, 792, "BT /F1 12 Tf 72 700 Td (Three) Tj ET"}}));
  Add(f, 1, 3);
  Add(Input("u.pdf", apptest::OneLinePdf("Next")));
  std::stop_source abort;
  AbortingMonitor monitor(abort, 1);
  {
    TConvertToWord task(Engine, nullptr, apptest::U16(Out()), u".rtf", &monitor);
    task.Execute(Docs, abort.get_token(), abort.get_token());
    ASSERT_EQ(task.Reports().size(), 1u);
    EXPECT_EQ(task.Reports()[0].Error, kInterrupted);
    EXPECT_TRUE(task.Canceled());
  }
  EXPECT_TRUE(Dir.Files("out").empty());
  EXPECT_TRUE(Dir.Files("tmp").empty());
  // The writer is idle again: the next run's document holds nothing of the aborted one.
  Docs.erase(Docs.begin());
  ASSERT_TRUE(Convert(u".rtf")[0].Converted());
  EXPECT_EQ(Rtf("u.rtf").find("One"), std::string::npos);
}

TEST_F(ConvertTest, TargetNamesDropOnlyAFinalPdf) {
  TConvertToWord task(Engine, nullptr, apptest::U16(Out()) + u"/", u".docx");
  TPDFDocument doc(&Library);
  doc.LoadPDFFromFile(u"/somewhere/x.pdfa", u"");
  EXPECT_EQ(task.GetTargetFileName(doc), apptest::U16(Out()) + u"/x.pdfa.docx");
  doc.LoadPDFFromFile(u"/somewhere/a.PDF", u"");
  EXPECT_EQ(task.GetTargetFileName(doc), apptest::U16(Out()) + u"/a.docx");
}

// A page whose text surrounds a picture of 1 x 40000 pixels, taller than any
// picture the writer can read back when it writes the document. Its samples
// are of one bit: those are listed at their full size however small the
// picture is shown.
std::string TallPicturePdf() {
  std::string rows(40000, '\0');
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<char>(i % 3 == 0 ? 0x80 : 0);
  return apptest::PicturePdf("/Width 1 /Height 40000 /ColorSpace /DeviceGray /BitsPerComponent 1", rows,
                             "20 0 0 500 100 150");
}

TEST_F(ConvertTest, PictureLeftOutIsNamedInAWarning) {
  struct Case {
    const char* Name;
    std::string Entries, Data, Told;
  };
  const Case cases[] = {
      {"three bytes of two million samples", "/Width 2000 /Height 1000 /ColorSpace /DeviceGray /BitsPerComponent 8",
       "abc", "image object 6: image undecodable; left out"},
      // Handed to the writer as it is, which cannot read it.
      {"JPEG data that is none", "/Width 64 /Height 64 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
       "no JPEG here", "page 1: a picture was left out (its data could not be read)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Add(Input("u.pdf", apptest::PicturePdf(c.Entries, c.Data)));
    const std::vector<TConvertReport> reports = Convert(u".rtf");
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_TRUE(reports[0].Converted()) << reports[0].Error;
    EXPECT_EQ(reports[0].Warnings, (std::vector<std::string>{c.Told}));
    EXPECT_NE(Rtf("u.rtf").find("Below"), std::string::npos);
    std::filesystem::remove(Out() / "u.rtf");
    Docs.clear();
  }
}

TEST_F(ConvertTest, PictureTheWriterCannotReadBackIsLeftOutWithAWarning) {
  Add(Input("t.pdf", TallPicturePdf()));
  Add(Input("b.pdf", apptest::OneLinePdf("Next")));
  const std::vector<TConvertReport> reports = Convert(u".rtf");
  ASSERT_EQ(reports.size(), 2u);
  ASSERT_TRUE(reports[0].Converted()) << reports[0].Error;
  EXPECT_EQ(reports[0].Warnings,
            (std::vector<std::string>{"page 1: a picture was left out (Unknown Graphics format)"}));
  const std::string rtf = Rtf("t.rtf");
  EXPECT_NE(rtf.find("Above"), std::string::npos);
  EXPECT_NE(rtf.find("Below"), std::string::npos);
  EXPECT_EQ(rtf.find("{\\pict"), std::string::npos);
  // The next document owes nothing to the one before.
  EXPECT_TRUE(reports[1].Converted());
  EXPECT_TRUE(reports[1].Warnings.empty());
}

// Writes through the file layer fail as on a full disk once Bytes more were written.
class WriteFault {
 public:
  explicit WriteFault(int64_t Bytes) { platform::SetWriteFaultForTesting(Bytes); }
  ~WriteFault() { platform::SetWriteFaultForTesting(-1); }
  WriteFault(const WriteFault&) = delete;
  WriteFault& operator=(const WriteFault&) = delete;
};

TEST_F(ConvertTest, FullDiskFailsTheDocumentWithItsCauseAndLeavesNothing) {
  Add(Input("a.pdf", apptest::OneLinePdf("Hello")));
  ASSERT_TRUE(Convert(u".rtf")[0].Converted());
  const std::string first = Rtf("a.rtf");
  const std::string cause = ": No space left on device";
  {
    // The temporary RTF file cannot be written.
    WriteFault fault(0);
    const std::string error = Convert(u".rtf")[0].Error;
    EXPECT_NE(error.find(cause), std::string::npos) << error;
    EXPECT_EQ(error.find("Stream write error"), std::string::npos) << error;
  }
  {
    // Written whole in the temporary folder, the output fails in the output folder.
    WriteFault fault(static_cast<int64_t>(first.size()) + 100);
    EXPECT_EQ(Convert(u".rtf")[0].Error, "cannot write " + (Out() / "a.rtf").string() + cause);
  }
  if (platform::WordProcessor words; words.Available()) {
    WriteFault fault(static_cast<int64_t>(first.size()) + 100);
    EXPECT_EQ(Convert(u".docx", nullptr, &words)[0].Error, "cannot write " + (Out() / "a.docx").string() + cause);
  }
  // The earlier output is untouched, and nothing was added beside it.
  EXPECT_EQ(Dir.Files("out"), (std::vector<std::string>{"a.rtf"}));
  EXPECT_EQ(Rtf("a.rtf"), first);
  EXPECT_TRUE(Dir.Files("tmp").empty());
}

// The output folder on a small file system of its own, full to its last
// block; skipped where the test may not mount one.
TEST_F(ConvertTest, OutputFolderOnAFullDiskGetsNoTruncatedFile) {
  if (mount("docovia-test", Out().c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs could be mounted: " << std::strerror(errno);
  struct Unmount {
    std::filesystem::path Folder;
    ~Unmount() { umount2(Folder.c_str(), MNT_DETACH); }
  } unmount{Out()};
  {
    std::ofstream filler(Out() / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  Add(Input("a.pdf", apptest::OneLinePdf("Hello")));
  const std::string error = Convert(u".rtf")[0].Error;
  EXPECT_EQ(error, "cannot write " + (Out() / "a.rtf").string() + ": No space left on device");
  EXPECT_EQ(Dir.Files("out"), (std::vector<std::string>{"filler"}));
  // With room again the output takes its own name, not a "_1" beside a broken file.
  std::filesystem::remove(Out() / "filler");
  ASSERT_TRUE(Convert(u".rtf")[0].Converted());
  EXPECT_EQ(Dir.Files("out"), (std::vector<std::string>{"a.rtf"}));
  EXPECT_NE(Rtf("a.rtf").find("Hello"), std::string::npos);
}

}  // namespace
}  // namespace app

#include "tests/support/corpus.h"

namespace app {
namespace {

TEST_F(ConvertTest, EveryCorpusFileConvertsToRtfWithAPagePerPage) {
  DOCOVIA_CORPUS_OR_SKIP();
  const std::vector<testsupport::ManifestEntry> rows = testsupport::CorpusManifest();
  for (const testsupport::ManifestEntry& row : rows) {
    auto doc = std::make_unique<TPDFDocument>(&Library);
    doc->LoadPDFFromFile(apptest::U16(testsupport::CorpusDir() / row.File), platform::Utf8ToUtf16(row.Password()));
    doc->SetStartPageIndex(1);
    doc->SetStopPageIndex(row.Pages);
    Docs.push_back(std::move(doc));
  }
  const std::vector<TConvertReport> reports = Convert(u".rtf");
  ASSERT_EQ(reports.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_TRUE(reports[i].Converted()) << rows[i].File << ": " << reports[i].Error;
    EXPECT_EQ(Count(apptest::ReadFile(platform::Utf16ToUtf8(reports[i].TargetFileName)), "\\pgwsxn"),
              static_cast<size_t>(rows[i].Pages))
        << rows[i].File;
  }
  EXPECT_TRUE(Dir.Files("tmp").empty());
}

}  // namespace
}  // namespace app
