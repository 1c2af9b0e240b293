#include "docengine/rtf_engine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "docengine/items.h"
#include "platform/drawing/text_extent.h"
#include "platform/runtime/version.h"
#include "rtf_test_engine.h"

namespace de {
namespace {

// The test writer on a US letter page without margins.
class RTFEngine : public RTFTestEngine {
 public:
  RTFEngine() {
    UseBareLetterPage();
    Font().Name = "Tahoma";
    Font().SetSize(10);
  }

  // Writes one document of one page holding the runs Draw makes.
  template <typename F>
  std::string Document(F Draw) {
    Out.Clear();
    BeginDoc();
    Draw(*this);
    EndDoc();
    return Out.Data();
  }
};

const std::string kHello = "{\\pard\\pvpg\\phpg\\posy720\\posx1440\\overlay\\f0\\cf1\\fs20 Hello\\par}";

// Every group closes and none closes before it opened; escaped braces and
// backslashes are text.
bool BracesBalance(const std::string& S) {
  int Depth = 0;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\\') {
      ++i;
      continue;
    }
    if (S[i] == '{') ++Depth;
    if (S[i] == '}' && --Depth < 0) return false;
  }
  return Depth == 0;
}

TEST(RTFEngine, TextItemBecomesAPositionedFrame) {
  RTFEngine Engine;
  const std::string Rtf = Engine.Document([](RTFEngine& E) { E.TextOut(96, 48, u"Hello"); });
  EXPECT_EQ(Rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0 Tahoma;}}"
                      "{\\colortbl;\\red0\\green0\\blue0;}",
                      0),
            0u)
      << Rtf;
  EXPECT_NE(Rtf.find("\r\n{" + kHello + "}\\sect}"), std::string::npos) << Rtf;
  EXPECT_TRUE(BracesBalance(Rtf));
}

TEST(RTFEngine, EmptyPageDocumentStructure) {
  RTFEngine Engine;
  Engine.DocInfo().SetTitle(u"");
  Engine.DocInfo().SetSubject(u"S\u0101");
  Engine.Page().SetBinNumber(3);
  Engine.PageBorder().DrawLeft = true;
  Engine.PageBorder().Style = platform::TPenStyle::psClear;
  const std::string Rtf = Engine.Document([](RTFEngine&) {});
  const std::regex Shape(
      R"(\{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720\{\\fonttbl\}\{\\colortbl;\\red0\\green0\\blue0;\})"
      R"(\{\\info\{\\subject S\\u257\?\}\{\\author \}\{\\keywords \}\{\\doccomm Docovia [0-9.]+\})"
      R"(\{\\creatim\\yr[1-9][0-9]*\\mo[1-9][0-9]?\\dy[1-9][0-9]?\\hr[0-9]+\\min[0-9]+\}\}\\viewkind1)"
      R"(\\paperw12240\\paperh15840\\margl0\\margr0\\margt0\\margb0\\headery[0-9]+\\footery[0-9]+)"
      R"( \\sectd\\pgwsxn12240\\pghsxn15840\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0\\binfsxn3\\binsxn3)"
      R"(\\headery[0-9]+\\footery[0-9]+\\sectdefaultcl\\pgbrdrhead\\pgbrdrfoot\\pgbrdrl\\brdrw15\\brdrcf1)"
      "\r\n"
      R"(\{\}\\sect\})");
  EXPECT_TRUE(std::regex_match(Rtf, Shape)) << Rtf;
  // The comment names the program's one version, the one --version shows.
  EXPECT_NE(Rtf.find(std::string("{\\doccomm Docovia ") + platform::kVersion + "}"), std::string::npos) << Rtf;
}

TEST(RTFEngine, LandscapeFollowsSectd) {
  RTFEngine Engine;
  Engine.Page().SetOrientation(TPrinterOrientation::poLandscape);
  const std::string Rtf = Engine.Document([](RTFEngine&) {});
  EXPECT_NE(Rtf.find(" \\sectd\\lndscpsxn\\pgwsxn"), std::string::npos) << Rtf;
}

TEST(RTFEngine, FontAndColourTables) {
  RTFEngine Engine;
  const std::string Rtf = Engine.Document([](RTFEngine& E) {
    E.Font().Color = platform::clRed;
    E.TextOut(0, 0, u"a");
    E.Font().Name = "tahoma";
    E.TextOut(0, 10, u"b");
    E.Font().Name = "Tahoma";
    E.Font().Charset = platform::ANSI_CHARSET;
    E.Font().Color = platform::clBlue;
    E.TextOut(0, 20, u"c");
    E.Font().Name = "Odd{;}\\";
    E.Font().Color = platform::clRed;
    E.TextOut(0, 30, u"d");
  });
  EXPECT_NE(Rtf.find("{\\fonttbl{\\f0 Tahoma;}{\\f1 tahoma;}{\\f2\\fcharset0 Tahoma;}"
                     "{\\f3\\fcharset0 Odd\\{\\'3b\\}\\\\;}}"),
            std::string::npos)
      << Rtf;
  EXPECT_NE(Rtf.find("{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"),
            std::string::npos)
      << Rtf;
  EXPECT_NE(Rtf.find("\\f3\\cf2\\fs20 d\\par}"), std::string::npos) << Rtf;
  EXPECT_TRUE(BracesBalance(Rtf));
}

TEST(RTFEngine, TextRoutines) {
  RTFEngine Engine;
  platform::TFont Font;
  Font.Name = "Tahoma";
  Font.SetSize(10);
  Font.Color = platform::clRed;
  Font.Style = platform::TFontStyles{platform::TFontStyle::fsBold, platform::TFontStyle::fsUnderline};
  EXPECT_EQ(Engine.FontToRTF(Font), u"\\f0\\cf1\\fs20 \\b \\ul");
  EXPECT_EQ(Engine.CharShadingToRTF(platform::TBrush{platform::clWhite, platform::TBrushStyle::bsSolid}), u"");
  EXPECT_EQ(Engine.CharShadingToRTF(platform::TBrush{platform::clYellow, platform::TBrushStyle::bsClear}), u"");
  EXPECT_EQ(Engine.CharShadingToRTF(platform::TBrush{platform::clYellow, platform::TBrushStyle::bsSolid}),
            u"\\chshdng10000\\chcfpat2");
  EXPECT_EQ(Engine.CharShadingToRTF(platform::TBrush{platform::clRed, platform::TBrushStyle::bsDiagCross}),
            u"\\chbgdkdcross\\chcfpat1");
}

TEST(RTFEngine, FrameColourFillsTheRunsBoxUntilItIsTakenAway) {
  RTFEngine Engine;
  const std::string Rtf = Engine.Document([](RTFEngine& E) {
    E.SetTextFrameColor(platform::RGB(51, 102, 153));
    E.TextOutFitted(0, 0, 100, u"on the band");
    E.SetTextFrameColor(platform::clNone);
    E.TextOut(0, 20, u"on the page");
  });
  EXPECT_NE(Rtf.find("{\\colortbl;\\red0\\green0\\blue0;\\red51\\green102\\blue153;"), std::string::npos) << Rtf;
  EXPECT_NE(Rtf.find("\\cf1\\fs20\\cbpat2 on the band\\par}"), std::string::npos) << Rtf;
  EXPECT_NE(Rtf.find("\\overlay\\f0\\cf1\\fs20 on the page\\par}"), std::string::npos) << Rtf;
}

TEST(RTFEngine, EscapesTextInFrames) {
  RTFEngine Engine;
  const std::string Rtf = Engine.Document([](RTFEngine& E) {
    E.TextOut(0, 0, u"a\\{b}");
    E.TextOut(0, 10, u"\u00E9\u0101\u8000");
  });
  EXPECT_NE(Rtf.find(" a\\\\\\{b\\}\\par}"), std::string::npos) << Rtf;
  EXPECT_NE(Rtf.find(" \xE9\\u257?\\u-32768?\\par}"), std::string::npos) << Rtf;
}

TEST(RTFEngine, HyperlinksAreSplicedOnceEach) {
  RTFEngine Engine;
  const std::u16string Text = u"a\\\\b www.x.com, WWW.X.COM and www.x.com.au mail me@x.org C:\\\\d\\\\f.txt";
  const std::u16string Linked = Engine.InsertHyperlinks(Text);
  const std::string Out(Linked.begin(), Linked.end());
  EXPECT_EQ(Count(Out, "{\\field"), 5u) << Out;
  EXPECT_EQ(Count(Out, "HYPERLINK \"http://www.x.com\""), 1u) << Out;
  EXPECT_EQ(Count(Out, "HYPERLINK \"http://WWW.X.COM\""), 1u) << Out;
  EXPECT_EQ(Count(Out, "HYPERLINK \"http://www.x.com.au\""), 1u) << Out;
  EXPECT_NE(Out.find("HYPERLINK \"mailto:me@x.org\"}}{\\fldrslt {\\ul\\cf1 me@x.org}}}"), std::string::npos) << Out;
  EXPECT_NE(Out.find("HYPERLINK \"C:\\\\\\\\d\\\\\\\\f.txt\"}}{\\fldrslt {\\ul\\cf1 C:\\\\d\\\\f.txt}}}"),
            std::string::npos)
      << Out;
  EXPECT_EQ(Out.rfind("a\\\\b ", 0), 0u) << Out;
  EXPECT_TRUE(BracesBalance(Out));
  Engine.Preferences().SetActiveHyperLinks(false);
  EXPECT_EQ(Engine.InsertHyperlinks(Text), Text);
}

TEST(RTFEngine, RepeatAndDuplicateTests) {
  auto Runs = [](RTFEngine& E) {
    E.TextOut(10, 10, u"A");
    E.TextOut(10, 10, u"A");  // same place in a row: once
    E.TextOut(20, 20, u"B");
    E.TextOut(10, 10, u"A");  // again after another item
  };
  RTFEngine Engine;
  EXPECT_EQ(Count(Engine.Document(Runs), " A\\par}"), 2u);
  Engine.SetRemoveDuplicates(true);
  EXPECT_EQ(Count(Engine.Document(Runs), " A\\par}"), 1u);
  // The first item of each page is kept by the duplicate test.
  const std::string TwoPages = Engine.Document([](RTFEngine& E) {
    E.TextOut(10, 10, u"A");
    E.TextOut(20, 20, u"B");
    E.NewPage();
    E.TextOut(10, 10, u"A");
  });
  EXPECT_EQ(Count(TwoPages, " A\\par}"), 2u) << TwoPages;
}

TEST(RTFEngine, EachDocumentStartsWithoutARepeatedText) {
  RTFEngine Engine;
  const auto Draw = [](RTFEngine& E) { E.TextOut(96, 48, u"Hello"); };
  EXPECT_EQ(Count(Engine.Document(Draw), kHello), 1u);
  EXPECT_EQ(Count(Engine.Document(Draw), kHello), 1u);
}

TEST(RTFEngine, ClippedWesternTextIsCutAfterTheWidth) {
  RTFEngine Engine;
  const platform::TFont& Font = Engine.Font();
  const int32_t He = Engine.GetTextExtent(u"He", Font).cx;
  if (He <= 1) GTEST_SKIP() << "no font installed";
  EXPECT_EQ(Engine.FitTextToWidth(u"Hello", He, Font), u"Hel");
  EXPECT_EQ(Engine.FitTextToWidth(u"", He, Font), u"");
}

// A run given the width it takes on its page gets a frame of that width, and
// its whole text is narrowed to fit, with a hundredth to spare, where the
// writer's font is wider.
TEST(RTFEngine, FittedRunTakesItsWidthAndKeepsItsText) {
  // A writer per document: each would drop a first run repeating the last one before.
  const auto Fitted = [](double Width, const std::u16string& Text) {
    RTFEngine Engine;
    return Engine.Document([&](RTFEngine& E) { E.TextOutFitted(96, 48, Width, Text); });
  };
  // The text's width at the 10 points the frame writes, 13 1/3 pixels per em
  // (the font's own height is a whole 13 pixels).
  platform::TFont Probe = RTFEngine().Font();
  Probe.SetHeight(-3000);
  const std::optional<double> Measured = platform::TextAdvanceWidth(Probe, u"Hello");
  if (!Measured) GTEST_SKIP() << "no font installed";
  const double Natural = *Measured * (40.0 / 3) / 3000;
  struct Case {
    double Width;  // pixels
    bool Narrowed;
  };
  for (const Case& C : {Case{Natural * 2, false}, Case{Natural * 1.02, false}, Case{Natural * 1.005, true},
                        Case{Natural * 0.5, true}, Case{Natural * 0.905, true}}) {
    const std::string Rtf = Fitted(C.Width, u"Hello");
    std::smatch M;
    ASSERT_TRUE(std::regex_search(Rtf, M, std::regex(R"(\\posx1440\\absw(\d+)(\\charscalex(\d+))?\\overlay[^ ]* Hello\\par\})")))
        << Rtf;
    EXPECT_EQ(std::stoi(M[1]), static_cast<int>(std::nearbyint(C.Width * 15))) << C.Width;
    ASSERT_EQ(M[2].matched, C.Narrowed) << C.Width / Natural;
    if (!C.Narrowed) continue;
    // The narrowed text fits, and a point more would not.
    const int Percent = std::stoi(M[3]);
    EXPECT_LE(Natural * Percent / 100, C.Width * 0.99);
    EXPECT_GT(Natural * (Percent + 1) / 100, C.Width * 0.99);
  }
  // Without a usable width the run is a plain frame.
  for (double Width : {0.0, -5.0, std::nan("")}) EXPECT_EQ(Count(Fitted(Width, u"Hello"), kHello), 1u) << Width;
  // A character the font lacks comes from another font of unknown width: the
  // frame keeps the text's own width.
  EXPECT_NE(Fitted(Natural, u"Hello\u4E2D").find("\\posx1440\\overlay"), std::string::npos);
}

TEST(RTFEngine, SettingsAndRefusedBackground) {
  RTFEngine Engine;
  Engine.SetBackgroundImageDisplayType(TdeBackgroundDisplayType::dtTopLeft);
  EXPECT_THROW(Engine.SetBackgroundImageDisplayType(TdeBackgroundDisplayType::dtTile),
               ExUnsupportedBackgroundDisplayType);
  EXPECT_EQ(Engine.BackgroundDisplayType(), TdeBackgroundDisplayType::dtTopLeft);
  TdeRTFPreferences Source;
  Source.SetGraphicDataInBinary(true);
  Source.SetMetafileAsImage(true);
  Source.SetActiveHyperLinks(false);
  TdeRTFEngine Other;
  Other.SetPreferences(Source);
  EXPECT_TRUE(Other.Preferences().GraphicDataInBinary());
  EXPECT_TRUE(Other.Preferences().MetafileAsImage());
  EXPECT_FALSE(Other.Preferences().ActiveHyperLinks());
  EXPECT_EQ(Engine.FileExtension(), u"rtf");
  EXPECT_EQ(Engine.FileDescription(), u"Rich Text Format");
  // Changed during the document, the tab stop reaches \deftab.
  const std::string Rtf = Engine.Document([](RTFEngine& E) { E.SetDefaultTabStop(96); });
  EXPECT_EQ(Rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab1440{", 0), 0u) << Rtf;
}

TEST(RTFEngine, HeaderAndFooterGroupsStandInTheFirstSectionOnly) {
  RTFEngine Engine;
  Engine.Page().SetHeaderHeight(48);
  Engine.Page().SetFooterHeight(48);
  const std::string Rtf = Engine.Document([](RTFEngine& E) {
    E.BeginHeader();
    E.TextOut(0, 0, u"Head");
    E.EndHeader();
    E.BeginFooter();
    E.TextOut(0, 0, u"Foot");
    E.EndFooter();
    E.TextOut(0, 0, u"Body");
    E.NewPage();
    E.TextOut(0, 0, u"Body 2");
  });
  EXPECT_EQ(Count(Rtf, "{\\header {\\pard"), 1u) << Rtf;
  EXPECT_EQ(Count(Rtf, "{\\footer {\\pard"), 1u) << Rtf;
  const size_t FirstSection = Rtf.find("}\\sect");
  EXPECT_LT(Rtf.find(" Body\\par}"), Rtf.find("{\\header "));
  EXPECT_LT(Rtf.find(" Foot\\par}}"), FirstSection);
  EXPECT_GT(Rtf.find(" Body 2\\par}"), FirstSection);
  EXPECT_TRUE(BracesBalance(Rtf));
}

TEST(RTFEngine, UncreatableFileRaisesAndWritesNothing) {
  RTFEngine Engine;
  Engine.Preferences().SetOutputToUserStream(false);
  Engine.SetFileName(u"/nonexistent-docovia-dir/doc");
  EXPECT_THROW(Engine.BeginDoc(), EFileCreateError);
  EXPECT_FALSE(Engine.IsDocumentStarted());
  EXPECT_FALSE(std::filesystem::exists("/nonexistent-docovia-dir/doc.rtf"));
}

std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

TEST(RTFEngine, WholeDocumentToAFile) {
  char Template[] = "/tmp/docovia-rtf-XXXXXX";
  ASSERT_NE(mkdtemp(Template), nullptr);
  const std::filesystem::path Dir(Template);
  {
    RTFEngine Engine;
    Engine.Preferences().SetOutputToUserStream(false);
    const std::string Base = (Dir / "doc").string();
    Engine.SetFileName(std::u16string(Base.begin(), Base.end()));
    Engine.BeginDoc();
    Engine.TextOut(96, 96, u"First run");
    Engine.Font().Name = "Courier New";
    Engine.Font().Color = platform::clRed;
    Engine.TextOut(96, 192, u"Second run {x}");
    Engine.NewPage();
    Engine.TextOut(96, 96, u"Third run \u00E9");
    Engine.EndDoc();
  }
  const std::string Rtf = ReadFile(Dir / "doc.rtf");
  EXPECT_EQ(Rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl", 0), 0u);
  EXPECT_TRUE(BracesBalance(Rtf)) << Rtf;
  EXPECT_EQ(Count(Rtf, "\\sect}"), 1u);
  EXPECT_EQ(Count(Rtf, "}\\sect"), 2u);
  EXPECT_NE(Rtf.find("{\\f1 Courier New;}"), std::string::npos);
  if (std::system("command -v soffice >/dev/null 2>&1") == 0) {
    const std::string Cmd = "cd '" + Dir.string() + "' && soffice -env:UserInstallation=file://" + Dir.string() +
                            "/profile --headless --convert-to docx doc.rtf >/dev/null 2>&1 && unzip -p doc.docx "
                            "word/document.xml > document.xml";
    if (std::system(Cmd.c_str()) == 0) {
      const std::string Xml = ReadFile(Dir / "document.xml");
      EXPECT_NE(Xml.find("First run"), std::string::npos);
      EXPECT_NE(Xml.find("Second run {x}"), std::string::npos);
      EXPECT_NE(Xml.find("Third run \xC3\xA9"), std::string::npos);
    } else {
      ADD_FAILURE() << "soffice could not convert the file";
    }
  }
  std::filesystem::remove_all(Dir);
}

}  // namespace
}  // namespace de
