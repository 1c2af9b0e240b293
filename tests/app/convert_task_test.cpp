#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/mount.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "app/convert_control.h"
#include "app/convert_failures.h"
#include "app/convert_task.h"
#include "app_fixtures.h"
#include "platform/file.h"
#include "platform/jpeg_codec.h"
#include "platform/task.h"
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
    if (FOldTmp.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", FOldTmp.c_str(), 1);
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
  EXPECT_NE(rtf.find("\\posx1584\\absw593\\charscalex"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find(" Hello world\\par}"), std::string::npos) << rtf;
}

// Code 1 of the font /F1 reads as U+2555B through its ToUnicode map, code 2
// as "A"; the page shows "A", U+2555B, "A".
std::string BeyondTheBmpPdf() {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
                   "/Contents 4 0 R >>");
  pdf.SetStream(4, "", "BT /F1 12 Tf 72 700 Td <000200010002> Tj ET");
  pdf.SetObject(5, "<< /Type /Font /Subtype /Type0 /BaseFont /Ext /Encoding /Identity-H /ToUnicode 6 0 R "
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

TEST_F(ConvertTest, PictureBelowEveryRunComesAfterThem) {
  const auto f = Input("i.pdf", apptest::BuildPdf({{612, 792,
      "BT /F1 12 Tf 72 700 Td (Top) Tj ET q 144 0 0 72 72 100 cm /Im1 Do Q"}}));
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

TEST_F(ConvertTest, MirroredPictureKeepsTheOrientationThePageShows) {
  // Im1 is red, green over blue, white; drawn mirrored the page shows green,
  // red over white, blue.
  const auto f = Input("m.pdf", apptest::BuildPdf({{612, 792,
      "BT /F1 12 Tf 72 700 Td (Top) Tj ET q -144 0 0 144 216 300 cm /Im1 Do Q"}}));
  Add(f);
  ASSERT_TRUE(Convert(u".rtf")[0].Converted());
  platform::JPEGImage picture;
  std::string error;
  ASSERT_TRUE(platform::DecodeJPEG(FirstPicture(Rtf("m.rtf")), picture, error)) << error;
  ASSERT_EQ(picture.Components, 3);
  const auto at = [&](int32_t X, int32_t Y) {
    const size_t o = (static_cast<size_t>(Y) * picture.Width + X) * 3;
    return platform::RGB(uint8_t(picture.Pixels[o]), uint8_t(picture.Pixels[o + 1]), uint8_t(picture.Pixels[o + 2]));
  };
  const int32_t left = picture.Width / 4, right = picture.Width * 3 / 4;
  const int32_t top = picture.Height / 4, bottom = picture.Height * 3 / 4;
  const std::pair<platform::TColor, platform::TColor> probes[] = {
      {at(left, top), platform::RGB(0, 255, 0)}, {at(right, top), platform::RGB(255, 0, 0)},
      {at(left, bottom), platform::RGB(255, 255, 255)}, {at(right, bottom), platform::RGB(0, 0, 255)}};
  for (const auto& [actual, expected] : probes) {
    for (const int shift : {0, 8, 16})
      EXPECT_NEAR(int(actual >> shift & 0xFF), int(expected >> shift & 0xFF), 40) << std::hex << actual;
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
  b.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> "
                 "/Pattern << /P0 6 0 R >> >> /Contents 4 0 R >>");
  b.SetStream(4, "", std::string("BT /F1 12 Tf 72 700 Td (Chart) Tj ET /Pattern cs /P0 scn 100 100 60 300 re f ") +
                         "200 100 60 200 re f" + (Triangle ? " 300 100 m 400 100 l 350 300 l f" : ""));
  b.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.SetStream(6, "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 "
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
    const size_t one = rtf.find("\\absw1200\\absh6000\\posx2144\\posy7840");
    const size_t two = rtf.find("\\absw1200\\absh4000\\posx4144\\posy9840");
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
  // The band's width (the page less the 0.1 inch side margins) from its
  // corner, in the page's proportions: 8.3 x 10.74 inches.
  EXPECT_NE(rtf.find("\\absw11952\\absh15467\\posx144\\posy0"), std::string::npos) << rtf.substr(0, 2000);
}

TEST_F(ConvertTest, TurnedPageWithoutTextKeepsTheRenderingsProportions) {
  Add(Input("r.pdf", apptest::BuildPdf({{612, 792, "0 0 1 rg 100 100 200 300 re f", 90}})));
  ASSERT_TRUE(Convert(u".rtf")[0].Converted());
  const std::string rtf = Rtf("r.rtf");
  // Shown turned, the page is 11 x 8.5 inches: across the band's 8.3 inches
  // it is 6.41 inches high, not stretched to the unturned page's 10.74.
  EXPECT_NE(rtf.find("\\absw11952\\absh9236\\posx144\\posy0"), std::string::npos) << rtf.substr(0, 2000);
}

// One page of Side x Side points showing Content, with the image XObject
// /Im1 of the given dictionary entries and data.
std::string PicturePage(double Side, const std::string& Content, const std::string& Image = {},
                        const std::string& Data = {}) {
  testsupport::PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  const std::string side = std::to_string(Side);
  b.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + side + " " + side +
                     "] /Resources << /Font << /F1 6 0 R >> /XObject << /Im1 5 0 R >> >> /Contents 4 0 R >>");
  b.SetStream(4, "", Content);
  b.SetStream(5, "/Type /XObject /Subtype /Image " + Image, Data);
  b.SetObject(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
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
    // The picture's frame; the page is at least an inch square, the band
    // 0.1 inch in from its left and right edges.
    const char* Frame;
    const char* PaperSize;
  };
  const Case cases[] = {
      {"only an inline image",
       PicturePage(4.32, "q 4.32 0 0 4.32 0 0 cm BI /W 2 /H 2 /BPC 8 /CS /G ID \x10\x10\x10\x10 EI Q"),
       "\\absw1152\\absh1152\\posx144\\posy0", "\\paperw1440\\paperh1440"},
      {"LZW picture", PicturePage(4.32, fill, gray + "/Filter /LZWDecode", lzw), "\\absw1152\\absh1152\\posx144\\posy0",
       "\\paperw1440\\paperh1440"},
      {"CCITT picture",
       PicturePage(4.32, fill,
                   "/Width 16 /Height 16 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode "
                   "/DecodeParms << /K -1 /Columns 16 /Rows 16 >>",
                   fax),
       "\\absw1152\\absh1152\\posx144\\posy0", "\\paperw1440\\paperh1440"},
      // Beside text, a picture inline, and a page-sized scan placed a hair
      // above the page's top: its frame starts at the band's corner.
      {"inline image beside text",
       PicturePage(144,
                   "BT /F1 12 Tf 10 20 Td (Caption) Tj ET q 72 0 0 72 36 50 cm BI /W 2 /H 2 /BPC 8 /CS /G ID "
                   "\x10\x10\x10\x10 EI Q"),
       "\\absw1440\\absh1440\\posx864\\posy440", "\\paperw2880\\paperh2880"},
      {"scan above the top",
       PicturePage(144, "BT /F1 12 Tf 10 20 Td (Caption) Tj ET q 144 0 0 144 0 0.0001 cm /Im1 Do Q",
                   gray + "/Filter /LZWDecode", lzw),
       "\\absw2880\\absh2880\\posx144\\posy0", "\\paperw2880\\paperh2880"},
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
  const std::filesystem::path office = Dir.Write(
      "office", "#!/bin/sh\nout=''; prev=''; for a; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; done\n"
                "for a; do case \"$a\" in *.rtf) echo PK > \"$out/$(basename \"$a\" .rtf).docx\";; esac; done\n"
                "touch '" + ready.string() + "'\n[ -n \"$HOLD\" ] && { sleep 30 & wait; }\nexit 0\n");
  std::filesystem::permissions(office, std::filesystem::perms::owner_all);
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) Add(Input(name, apptest::OneLinePdf(name)));
  enum class When { None, Drawing, Office };
  const struct {
    When First, Again;
    std::vector<std::string> Out;
    std::vector<std::string> Errors;
  } cases[] = {
      // During the first document: it is finished and made, the others are not begun.
      {When::Drawing, When::None, {"a.docx"}, {""}},
      // During the office step: it stops, keeping what it had finished.
      {When::Office, When::None, {"a.docx", "b.docx"}, {"", "", kInterrupted}},
      // A second cancel stops the office step the first one let run.
      {When::Drawing, When::Office, {}, {kInterrupted}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(Out());
    std::filesystem::remove(ready);
    if (c.First == When::Office || c.Again == When::Office) setenv("HOLD", "1", 1);
    else unsetenv("HOLD");
    std::stop_source cancel, again;
    std::stop_source& atOffice = c.Again == When::Office ? again : cancel;
    CancelOnFirstPage monitor(c.First == When::Drawing ? &cancel : nullptr);
    std::thread canceller([&] {
      if (c.First != When::Office && c.Again != When::Office) return;
      while (!std::filesystem::exists(ready)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      atOffice.request_stop();
    });
    platform::WordProcessor words(office.string());
    TConvertToWord task(Engine, &words, apptest::U16(Out()), u".docx", &monitor);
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
  ASSERT_TRUE(control.Start(Docs, apptest::U16(Out()), u".docx", &words, Engine));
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
// picture the writer can read back when it writes the document.
std::string TallPicturePdf() {
  testsupport::PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> "
                 "/XObject << /Im1 6 0 R >> >> /Contents 4 0 R >>");
  b.SetStream(4, "", "BT /F1 12 Tf 72 700 Td (Above) Tj ET q 20 0 0 500 100 150 cm /Im1 Do Q "
                     "BT /F1 12 Tf 72 60 Td (Below) Tj ET");
  b.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  std::string rows(40000, '\0');
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<char>(i % 251);
  b.SetStream(6, "/Type /XObject /Subtype /Image /Width 1 /Height 40000 /ColorSpace /DeviceGray /BitsPerComponent 8",
              rows);
  b.SetTrailer("/Root 1 0 R");
  return b.Build();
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
              static_cast<size_t>(rows[i].Pages)) << rows[i].File;
  }
  EXPECT_TRUE(Dir.Files("tmp").empty());
}

}  // namespace
}  // namespace app
