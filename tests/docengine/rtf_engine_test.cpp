/*
 * Checks the RTF writer by drawing small documents into memory and searching the result for exact
 * control words. Most tests go through one helper that clears the output, begins a document, lets
 * a callback draw and ends it, so one engine can write several documents while its settings carry
 * over. Positions are given in pixels and come out in twips, 15 to the pixel, and font sizes come
 * out in half points. Some tests call the text routines directly, outside a document, where the
 * colour table starts without the black entry a document has. The last test writes a real file
 * and, where soffice is installed, has it converted as a cross-check.
 */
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
  // The expected strings below rely on this font: Tahoma is entry \f0 and 10 points are written as
  // \fs20.
  RTFEngine() {
    UseBareLetterPage();
    Font().Name = "Tahoma";
    Font().SetSize(10);
  }

  // Writes one document of one page holding the runs Draw makes.
  template <typename F>
  std::string Document(F Draw) {
    // Without clearing, a second document from the same engine would be appended to the first and
    // the counts would cover both.
    Out.Clear();
    BeginDoc();
    Draw(*this);
    EndDoc();
    return Out.Data();
  }
};

// The run at pixel (96, 48) in Tahoma 10: 96 * 15 = 1440 and 48 * 15 = 720. Colour 1 is black, the
// first entry after the table's empty automatic one.
const std::string kHello = "{\\pard\\pvpg\\phpg\\posy720\\posx1440\\overlay\\f0\\cf1\\fs20 Hello\\par}";

// Every group closes and none closes before it opened; escaped braces and
// backslashes are text.
bool BracesBalance(const std::string& S) {
  int depth = 0;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\\') {
      ++i;
      continue;
    }
    if (S[i] == '{') ++depth;
    // The depth drops only when the character is a closing brace, and going below zero fails at
    // once: "}{" is rejected although its braces are equal in number.
    if (S[i] == '}' && --depth < 0) return false;
  }
  return depth == 0;
}

TEST(RTFEngine, TextItemBecomesAPositionedFrame) {
  RTFEngine engine;
  const std::string rtf = engine.Document([](RTFEngine& E) { E.TextOut(96, 48, u"Hello"); });
  // A search backwards from position 0 can match only at the start, so this tests how the document
  // begins.
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0 Tahoma;}}"
                      "{\\colortbl;\\red0\\green0\\blue0;}",
                      0),
            0u)
      << rtf;
  EXPECT_NE(rtf.find("\r\n{" + kHello + "}\\sect}"), std::string::npos) << rtf;
  EXPECT_TRUE(BracesBalance(rtf));
}

TEST(RTFEngine, EmptyPageDocumentStructure) {
  RTFEngine engine;
  engine.DocInfo().SetTitle(u"");
  engine.DocInfo().SetSubject(u"S\u0101");
  engine.Page().SetBinNumber(3);
  engine.PageBorder().DrawLeft = true;
  engine.PageBorder().Style = platform::TPenStyle::psClear;
  const std::string rtf = engine.Document([](RTFEngine&) {});
  // The pattern must match the whole document, so no stray group or run can slip in. Dates,
  // version and header distances are left open; the paper size is fixed at 8.5 by 11 inches, 12240
  // by 15840 twips. Of the page borders only the left one switched on above appears, and the page
  // without items leaves an empty group.
  const std::regex shape(
      R"(\{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720\{\\fonttbl\}\{\\colortbl;\\red0\\green0\\blue0;\})"
      R"(\{\\info\{\\subject S\\u257\?\}\{\\author \}\{\\keywords \}\{\\doccomm Docovia [0-9.]+\})"
      R"(\{\\creatim\\yr[1-9][0-9]*\\mo[1-9][0-9]?\\dy[1-9][0-9]?\\hr[0-9]+\\min[0-9]+\}\}\\viewkind1)"
      R"(\\paperw12240\\paperh15840\\margl0\\margr0\\margt0\\margb0\\headery[0-9]+\\footery[0-9]+)"
      R"( \\sectd\\pgwsxn12240\\pghsxn15840\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0\\binfsxn3\\binsxn3)"
      R"(\\headery[0-9]+\\footery[0-9]+\\sectdefaultcl\\pgbrdrhead\\pgbrdrfoot\\pgbrdrl\\brdrw15\\brdrcf1)"
      "\r\n"
      R"(\{\}\\sect\})");
  EXPECT_TRUE(std::regex_match(rtf, shape)) << rtf;
  // The comment names the program's one version, the one --version shows.
  EXPECT_NE(rtf.find(std::string("{\\doccomm Docovia ") + platform::kVersion + "}"), std::string::npos) << rtf;
}

TEST(RTFEngine, LandscapeFollowsSectd) {
  RTFEngine engine;
  engine.Page().SetOrientation(TPrinterOrientation::poLandscape);
  const std::string rtf = engine.Document([](RTFEngine&) {});
  // \sectd resets the section to its defaults, so a landscape word written ahead of it would be
  // lost.
  EXPECT_NE(rtf.find(" \\sectd\\lndscpsxn\\pgwsxn"), std::string::npos) << rtf;
}

TEST(RTFEngine, FontAndColourTables) {
  RTFEngine engine;
  const std::string rtf = engine.Document([](RTFEngine& E) {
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
  // Name, including its case, and charset together make a font entry, so Tahoma appears twice and
  // tahoma once. A semicolon ends an entry in the table, so the one inside a name is written as
  // \'3b, and braces and the backslash are escaped.
  EXPECT_NE(rtf.find("{\\fonttbl{\\f0 Tahoma;}{\\f1 tahoma;}{\\f2\\fcharset0 Tahoma;}"
                     "{\\f3\\fcharset0 Odd\\{\\'3b\\}\\\\;}}"),
            std::string::npos)
      << rtf;
  EXPECT_NE(rtf.find("{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"),
            std::string::npos)
      << rtf;
  // The second red run reuses entry 2 and adds no new one. The charset set for the run before
  // still holds, so this font is listed with \fcharset0 as well.
  EXPECT_NE(rtf.find("\\f3\\cf2\\fs20 d\\par}"), std::string::npos) << rtf;
  EXPECT_TRUE(BracesBalance(rtf));
}

TEST(RTFEngine, TextRoutines) {
  RTFEngine engine;
  platform::TFont font;
  font.Name = "Tahoma";
  font.SetSize(10);
  font.Color = platform::clRed;
  font.Style = platform::TFontStyles{platform::TFontStyle::fsBold, platform::TFontStyle::fsUnderline};
  // No document has begun, so red takes the first place in the colour table; inside a document
  // black would hold it.
  EXPECT_EQ(engine.FontToRTF(font), u"\\f0\\cf1\\fs20 \\b \\ul");
  EXPECT_EQ(engine.CharShadingToRTF(platform::TBrush{platform::clWhite, platform::TBrushStyle::bsSolid}), u"");
  EXPECT_EQ(engine.CharShadingToRTF(platform::TBrush{platform::clYellow, platform::TBrushStyle::bsClear}), u"");
  // 10000 hundredths of a percent is full shading. Yellow is entry 2, directly after red, which
  // shows that the white brush above took no entry.
  EXPECT_EQ(engine.CharShadingToRTF(platform::TBrush{platform::clYellow, platform::TBrushStyle::bsSolid}),
            u"\\chshdng10000\\chcfpat2");
  EXPECT_EQ(engine.CharShadingToRTF(platform::TBrush{platform::clRed, platform::TBrushStyle::bsDiagCross}),
            u"\\chbgdkdcross\\chcfpat1");
}

TEST(RTFEngine, FrameColourFillsTheRunsBoxUntilItIsTakenAway) {
  RTFEngine engine;
  const std::string rtf = engine.Document([](RTFEngine& E) {
    E.SetTextFrameColor(platform::RGB(51, 102, 153));
    E.TextOutFitted(0, 0, 100, u"on the band");
    E.SetTextFrameColor(platform::clNone);
    E.TextOut(0, 20, u"on the page");
  });
  EXPECT_NE(rtf.find("{\\colortbl;\\red0\\green0\\blue0;\\red51\\green102\\blue153;"), std::string::npos) << rtf;
  // The frame colour joins the same table as the text colours: black is 1, so the fill is 2.
  EXPECT_NE(rtf.find("\\cf1\\fs20\\cbpat2 on the band\\par}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\overlay\\f0\\cf1\\fs20 on the page\\par}"), std::string::npos) << rtf;
}

TEST(RTFEngine, EscapesTextInFrames) {
  RTFEngine engine;
  const std::string rtf = engine.Document([](RTFEngine& E) {
    E.TextOut(0, 0, u"a\\{b}");
    E.TextOut(0, 10, u"\u00E9\u0101\u8000");
  });
  EXPECT_NE(rtf.find(" a\\\\\\{b\\}\\par}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find(" \xE9\\u257?\\u-32768?\\par}"), std::string::npos) << rtf;
}

TEST(RTFEngine, HyperlinksAreSplicedOnceEach) {
  RTFEngine engine;
  // The routine takes text already escaped for RTF, so each doubled backslash in it stands for a
  // single one on the page.
  const std::u16string text = u"a\\\\b www.x.com, WWW.X.COM and www.x.com.au mail me@x.org C:\\\\d\\\\f.txt";
  const std::u16string linked = engine.InsertHyperlinks(text);
  const std::string out(linked.begin(), linked.end());
  EXPECT_EQ(Count(out, "{\\field"), 5u) << out;
  EXPECT_EQ(Count(out, "HYPERLINK \"http://www.x.com\""), 1u) << out;
  EXPECT_EQ(Count(out, "HYPERLINK \"http://WWW.X.COM\""), 1u) << out;
  EXPECT_EQ(Count(out, "HYPERLINK \"http://www.x.com.au\""), 1u) << out;
  EXPECT_NE(out.find("HYPERLINK \"mailto:me@x.org\"}}{\\fldrslt {\\ul\\cf1 me@x.org}}}"), std::string::npos) << out;
  // Inside the field instruction the backslash is an escape character once more, so the path's
  // backslashes are doubled again there, while the visible text keeps them as they came.
  EXPECT_NE(out.find("HYPERLINK \"C:\\\\\\\\d\\\\\\\\f.txt\"}}{\\fldrslt {\\ul\\cf1 C:\\\\d\\\\f.txt}}}"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.rfind("a\\\\b ", 0), 0u) << out;
  EXPECT_TRUE(BracesBalance(out));
  engine.Preferences().SetActiveHyperLinks(false);
  EXPECT_EQ(engine.InsertHyperlinks(text), text);
}

// A ligature is written as a \u escape, which must not end the link word it stands in.
TEST(RTFEngine, HyperlinksKeepTheirLigatures) {
  RTFEngine engine;
  const std::string rtf = engine.Document([](RTFEngine& E) {
    E.TextOut(0, 0, u"See http://webkit.org/blog/214/introducing-squirrel\uFB01sh-extreme/ and o\uFB03ce@x.org.");
  });
  // The address spells the ligature out as "fi" so that the link works, while the visible text
  // keeps the character: U+FB01 is 64257 - 65536 = -1279.
  EXPECT_NE(
      rtf.find("HYPERLINK \"http://webkit.org/blog/214/introducing-squirrelfish-extreme/\"}}{\\fldrslt {\\ul\\cf2 "
               "http://webkit.org/blog/214/introducing-squirrel\\u-1279?sh-extreme/}}}"),
      std::string::npos)
      << rtf;
  // The full stop that ends the sentence stays outside the link.
  EXPECT_NE(rtf.find("HYPERLINK \"mailto:office@x.org\"}}{\\fldrslt {\\ul\\cf2 o\\u-1277?ce@x.org}}}."),
            std::string::npos)
      << rtf;
  EXPECT_TRUE(BracesBalance(rtf));
}

TEST(RTFEngine, WordsThatAreNoAddressStayPlainText) {
  RTFEngine engine;
  const std::string plain = engine.Document([](RTFEngine& E) {
    E.TextOut(0, 0, u"{first,second}@example.org");
    E.TextOut(0, 10, u"@example.org");
    E.TextOut(0, 20, u"50@x @@@ www. 12@34.56");
  });
  EXPECT_EQ(plain.find("HYPERLINK"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("\\ul"), std::string::npos) << plain;
  // Blue joins the colour table for a link alone.
  EXPECT_EQ(plain.find("\\red0\\green0\\blue255;"), std::string::npos) << plain;
  EXPECT_NE(plain.find("\\fs20 \\{first,second\\}@example.org\\par}"), std::string::npos) << plain;
  EXPECT_NE(plain.find("\\fs20 @example.org\\par}"), std::string::npos) << plain;
  // The same engine does link a proper address, so the plain result above is not due to links
  // being switched off.
  const std::string linked = engine.Document([](RTFEngine& E) { E.TextOut(0, 0, u"Mail me@example.org."); });
  EXPECT_NE(linked.find("\\fs20 Mail {\\field{\\*\\fldinst {HYPERLINK \"mailto:me@example.org\"}}"
                        "{\\fldrslt {\\ul\\cf2 me@example.org}}}.\\par}"),
            std::string::npos)
      << linked;
  EXPECT_NE(linked.find("\\red0\\green0\\blue255;"), std::string::npos) << linked;
}

// Word processors size the characters of complex scripts by \afs, not \fs:
// without it an Arabic or Hebrew word of 10 points is set in 12 (a word of
// 20 points, taken from a page, came out at little more than half its size).
TEST(RTFEngine, ComplexScriptTextCarriesItsSizeForThoseScripts) {
  RTFEngine engine;
  const std::string rtf = engine.Document([](RTFEngine& E) {
    E.TextOut(0, 0, u"\u062D\u0628\u064A\u0628\u064A");  // Arabic
    E.TextOut(0, 10, u"\u05E9\u05DC\u05D5\u05DD 2026");  // Hebrew and digits
    E.TextOut(0, 20, u"\uFEE1\uFEE0");                   // Arabic presentation forms
    E.TextOut(0, 30, u"habibi \u00E9\u0416");            // Latin and Cyrillic
  });
  // One match each for the Arabic, the Hebrew and the presentation-form run. Together with the
  // total of three below, it shows that the Latin and Cyrillic run carries no such size.
  EXPECT_EQ(Count(rtf, "\\fs20\\rtlch\\afs20\\ltrch \\u"), 3u) << rtf;
  EXPECT_NE(rtf.find("\\fs20 habibi"), std::string::npos) << rtf;
  EXPECT_EQ(Count(rtf, "\\afs"), 3u) << rtf;
}

// A line whose first letter is Hebrew or Arabic is a right-to-left
// paragraph, so that its closing punctuation stands at its left end as on
// the page; its trailing spaces, which would stand there too, are dropped.
TEST(RTFEngine, RightToLeftLinesAreRightToLeftParagraphs) {
  RTFEngine engine;
  const std::string rtf = engine.Document([](RTFEngine& E) {
    E.TextOut(0, 0, u"\u05E9\u05DC\u05D5\u05DD?  ");              // Hebrew, a question, two spaces
    E.TextOut(0, 10, u"(15) \u05D1");                             // digits and brackets first
    E.TextOut(0, 20, u"\uFEE1\uFEE0.");                           // Arabic presentation forms
    E.TextOut(0, 30, u"habibi \u062D\u0628\u064A\u0628\u064A ");  // Latin first
  });
  EXPECT_EQ(Count(rtf, "\\rtlpar"), 3u) << rtf;
  EXPECT_NE(rtf.find("\\u1513?\\u1500?\\u1493?\\u1501??\\par}"), std::string::npos) << rtf;
  // Digits, brackets and the space have no say in the direction: the first letter decides, and
  // here it is Hebrew.
  EXPECT_NE(rtf.find("\\ltrch (15) \\u1489?\\par}"), std::string::npos) << rtf;
  // The line that begins with a Latin letter runs left to right and keeps its trailing space.
  EXPECT_NE(rtf.find("\\u1610? \\par}"), std::string::npos) << rtf;
}

TEST(RTFEngine, RepeatAndDuplicateTests) {
  auto runs = [](RTFEngine& E) {
    E.TextOut(10, 10, u"A");
    E.TextOut(10, 10, u"A");  // same place in a row: once
    E.TextOut(20, 20, u"B");
    E.TextOut(10, 10, u"A");  // again after another item
  };
  RTFEngine engine;
  // By default a run is dropped only when it repeats the one directly before it: of the three A's
  // the second goes and two remain.
  EXPECT_EQ(Count(engine.Document(runs), " A\\par}"), 2u);
  engine.SetRemoveDuplicates(true);
  // The duplicate test looks beyond the neighbouring run, so the A after B goes as well.
  EXPECT_EQ(Count(engine.Document(runs), " A\\par}"), 1u);
  // The first item of each page is kept by the duplicate test.
  const std::string twoPages = engine.Document([](RTFEngine& E) {
    E.TextOut(10, 10, u"A");
    E.TextOut(20, 20, u"B");
    E.NewPage();
    E.TextOut(10, 10, u"A");
  });
  EXPECT_EQ(Count(twoPages, " A\\par}"), 2u) << twoPages;
}

TEST(RTFEngine, EachDocumentStartsWithoutARepeatedText) {
  RTFEngine engine;
  const auto draw = [](RTFEngine& E) { E.TextOut(96, 48, u"Hello"); };
  EXPECT_EQ(Count(engine.Document(draw), kHello), 1u);
  // Were the last run of the first document remembered, this one would be taken for its repeat and
  // the count would be 0.
  EXPECT_EQ(Count(engine.Document(draw), kHello), 1u);
}

TEST(RTFEngine, ClippedWesternTextIsCutAfterTheWidth) {
  RTFEngine engine;
  const platform::TFont& font = engine.Font();
  const int32_t he = engine.GetTextExtent(u"He", font).cx;
  if (he <= 1) GTEST_SKIP() << "no font installed";
  // The cut comes after the first character that passes the width, not before it: the width of
  // "He" yields "Hel".
  EXPECT_EQ(engine.FitTextToWidth(u"Hello", he, font), u"Hel");
  EXPECT_EQ(engine.FitTextToWidth(u"", he, font), u"");
}

// A run given the width it takes on its page gets a frame of that width, and
// its whole text is narrowed to fit, with a hundredth to spare, where the
// writer's font is wider.
TEST(RTFEngine, FittedRunTakesItsWidthAndKeepsItsText) {
  // A writer per document: each would drop a first run repeating the last one before.
  const auto fitted = [](double Width, const std::u16string& Text) {
    RTFEngine engine;
    return engine.Document([&](RTFEngine& E) { E.TextOutFitted(96, 48, Width, Text); });
  };
  // The text's width at the 10 points the frame writes, 13 1/3 pixels per em
  // (the font's own height is a whole 13 pixels).
  platform::TFont probe = RTFEngine().Font();
  // Measured at a very large em, where rounding to whole pixels hardly matters, then scaled down
  // below. A negative height gives the em size rather than the line height.
  probe.SetHeight(-3000);
  const std::optional<double> measured = platform::TextAdvanceWidth(probe, u"Hello");
  if (!measured) GTEST_SKIP() << "no font installed";
  // 10 points at 96 pixels per inch are 40 / 3 pixels per em: an advance of 7200 at 3000 scales to
  // 32 pixels.
  const double natural = *measured * (40.0 / 3) / 3000;
  struct Case {
    double Width;  // pixels
    bool Narrowed;
  };
  // The widths lie on both sides of the limit, where the text must fit into 99 percent of the
  // frame: 1.02 * 0.99 = 1.0098 still holds it, 1.005 * 0.99 = 0.995 does not.
  for (const Case& c : {Case{natural * 2, false}, Case{natural * 1.02, false}, Case{natural * 1.005, true},
                        Case{natural * 0.5, true}, Case{natural * 0.905, true}}) {
    const std::string rtf = fitted(c.Width, u"Hello");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        rtf, m, std::regex(R"(\\posx1440\\absw(\d+)(\\charscalex(\d+))?\\overlay[^ ]* Hello\\par\})")))
        << rtf;
    EXPECT_EQ(std::stoi(m[1]), static_cast<int>(std::nearbyint(c.Width * 15))) << c.Width;
    ASSERT_EQ(m[2].matched, c.Narrowed) << c.Width / natural;
    if (!c.Narrowed) continue;
    // The narrowed text fits, and a point more would not.
    const int percent = std::stoi(m[3]);
    // The scale is the largest whole percent that fits: for 0.905 the limit is 89.6 percent, so 89
    // passes and 90 would be too wide.
    EXPECT_LE(natural * percent / 100, c.Width * 0.99);
    EXPECT_GT(natural * (percent + 1) / 100, c.Width * 0.99);
  }
  // Without a usable width the run is a plain frame.
  for (double width : {0.0, -5.0, std::nan("")}) EXPECT_EQ(Count(fitted(width, u"Hello"), kHello), 1u) << width;
  // A character the font lacks comes from another font of unknown width: the
  // frame keeps the text's own width.
  EXPECT_NE(fitted(natural, u"Hello\u4E2D").find("\\posx1440\\overlay"), std::string::npos);
}

TEST(RTFEngine, SettingsAndRefusedBackground) {
  RTFEngine engine;
  engine.SetBackgroundImageDisplayType(TdeBackgroundDisplayType::dtTopLeft);
  EXPECT_THROW(engine.SetBackgroundImageDisplayType(TdeBackgroundDisplayType::dtTile),
               ExUnsupportedBackgroundDisplayType);
  // The refused value must not replace the one set before.
  EXPECT_EQ(engine.BackgroundDisplayType(), TdeBackgroundDisplayType::dtTopLeft);
  TdeRTFPreferences source;
  source.SetGraphicDataInBinary(true);
  source.SetMetafileAsImage(true);
  source.SetActiveHyperLinks(false);
  TdeRTFEngine other;
  other.SetPreferences(source);
  EXPECT_TRUE(other.Preferences().GraphicDataInBinary());
  EXPECT_TRUE(other.Preferences().MetafileAsImage());
  EXPECT_FALSE(other.Preferences().ActiveHyperLinks());
  EXPECT_EQ(engine.FileExtension(), u"rtf");
  EXPECT_EQ(engine.FileDescription(), u"Rich Text Format");
  // Changed during the document, the tab stop reaches \deftab.
  const std::string rtf = engine.Document([](RTFEngine& E) { E.SetDefaultTabStop(96); });
  // The tab stop is set after the document has begun, yet it stands in the file's head: 96 pixels
  // are 1440 twips.
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab1440{", 0), 0u) << rtf;
}

TEST(RTFEngine, HeaderAndFooterGroupsStandInTheFirstSectionOnly) {
  RTFEngine engine;
  engine.Page().SetHeaderHeight(48);
  engine.Page().SetFooterHeight(48);
  const std::string rtf = engine.Document([](RTFEngine& E) {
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
  EXPECT_EQ(Count(rtf, "{\\header {\\pard"), 1u) << rtf;
  EXPECT_EQ(Count(rtf, "{\\footer {\\pard"), 1u) << rtf;
  // The brace in front tells the end of a section from the \sectd that opens one.
  const size_t firstSection = rtf.find("}\\sect");
  // The header group is written after the page's own runs although it was drawn first, and both
  // groups must come before the section ends to belong to it.
  EXPECT_LT(rtf.find(" Body\\par}"), rtf.find("{\\header "));
  EXPECT_LT(rtf.find(" Foot\\par}}"), firstSection);
  EXPECT_GT(rtf.find(" Body 2\\par}"), firstSection);
  EXPECT_TRUE(BracesBalance(rtf));
}

TEST(RTFEngine, UncreatableFileRaisesAndWritesNothing) {
  RTFEngine engine;
  engine.Preferences().SetOutputToUserStream(false);
  engine.SetFileName(u"/nonexistent-docovia-dir/doc");
  EXPECT_THROW(engine.BeginDoc(), EFileCreateError);
  // A failed start must leave the engine outside a document.
  EXPECT_FALSE(engine.IsDocumentStarted());
  EXPECT_FALSE(std::filesystem::exists("/nonexistent-docovia-dir/doc.rtf"));
}

// A file that cannot be opened gives an empty string, so callers see it as a failed content check.
std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RTFEngine, WholeDocumentToAFile) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char dirTemplate[] = "/tmp/docovia-rtf-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::filesystem::path dir(dirTemplate);
  {
    RTFEngine engine;
    engine.Preferences().SetOutputToUserStream(false);
    const std::string base = (dir / "doc").string();
    // Widening byte by byte is right only because the path is plain ASCII.
    engine.SetFileName(std::u16string(base.begin(), base.end()));
    engine.BeginDoc();
    engine.TextOut(96, 96, u"First run");
    engine.Font().Name = "Courier New";
    engine.Font().Color = platform::clRed;
    engine.TextOut(96, 192, u"Second run {x}");
    engine.NewPage();
    engine.TextOut(96, 96, u"Third run \u00E9");
    engine.EndDoc();
  }
  const std::string rtf = ReadFile(dir / "doc.rtf");
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl", 0), 0u);
  EXPECT_TRUE(BracesBalance(rtf)) << rtf;
  // \sect} closes the whole document once, while }\sect ends a page's group and so appears for
  // both pages.
  EXPECT_EQ(Count(rtf, "\\sect}"), 1u);
  EXPECT_EQ(Count(rtf, "}\\sect"), 2u);
  EXPECT_NE(rtf.find("{\\f1 Courier New;}"), std::string::npos);
  if (std::system("command -v soffice >/dev/null 2>&1") == 0) {
    // The private profile inside the temporary directory keeps the conversion apart from the
    // user's own settings or a running instance. The steps are chained, so one failing makes the
    // whole command fail.
    const std::string cmd = "cd '" + dir.string() + "' && soffice -env:UserInstallation=file://" + dir.string() +
                            "/profile --headless --convert-to docx doc.rtf >/dev/null 2>&1 && unzip -p doc.docx "
                            "word/document.xml > document.xml";
    if (std::system(cmd.c_str()) == 0) {
      const std::string xml = ReadFile(dir / "document.xml");
      EXPECT_NE(xml.find("First run"), std::string::npos);
      EXPECT_NE(xml.find("Second run {x}"), std::string::npos);
      EXPECT_NE(xml.find("Third run \xC3\xA9"), std::string::npos);
    } else {
      ADD_FAILURE() << "soffice could not convert the file";
    }
  }
  // The checks after the directory is made do not stop the test when they fail, so this cleanup is
  // still reached.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace de
