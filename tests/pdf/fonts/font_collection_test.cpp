// Font records made from font dictionaries written in small PDF files: glyph
// names, widths, Unicode texts, CID data, rasterizers and the cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/document/document.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/fonts/font_store.h"
#include "pdf/fonts/installed_cff_rasterizer.h"
#include "pdf/fonts/simple_truetype_rasterizer.h"
#include "pdf/fonts/stand_in_rasterizer.h"
#include "pdf/fonts/truetype_rasterizer.h"
#include "pdf/fonts/type1_decoder.h"
#include "pdf/fonts/type3_rasterizer.h"
#include "tests/pdf/fonts/font_program_builder.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/truetype_builder.h"

using namespace pdf;
using testsupport::CharString;
using testsupport::TrueTypeBuilder;
using testsupport::TTCmap;
using testsupport::Type1Font;

namespace {

// Tests that compare with the metrics of an installed font skip themselves without it. This one
// file stands for the whole family.
bool LiberationInstalled() {
  return std::filesystem::exists("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf");
}

// A document of font objects (numbered from 10 by the tests) that a
// collection analyses through references into it.
class FontDocument {
 public:
  // Objects 1 and 2 are a bare catalog and an empty page tree that make the file loadable; the
  // fonts are reached by number and need no page.
  FontDocument() {
    FBuilder.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    FBuilder.SetObject(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    FBuilder.SetTrailer("/Root 1 0 R");
  }
  void Object(int Number, const std::string& Body) { FBuilder.SetObject(Number, Body); }
  void Stream(int Number, const std::string& Dict, const std::string& Data) { FBuilder.SetStream(Number, Dict, Data); }

  // Loads the document and analyses font Number; the record is current.
  TPDFFontCollectionData& Analyse(int Number, bool InstallFonts = true) {
    // The builder is turned into a document on the first call only, so each Object() and Stream()
    // has to come before it; settings and hooks of Collection likewise have to be set before the
    // font is analysed. The tests rely on the returned reference staying good while later fonts
    // are analysed, but GetWideMap and GetCodeList answer for the font found last.
    Load();
    Collection.InstallFonts = InstallFonts;
    Collection.GetFontData(Ref(Number));
    return *Collection.FoundFontData();
  }
  void Load() {
    if (FLoaded) return;
    EXPECT_EQ(FDocument.LoadFromString(FBuilder.Build(), u""), RADOLoadResult::lrOkay);
    FLoaded = true;
  }
  TPDFIndRef* Ref(int Number) { return FDocument.Structure()->NewIndirectRef(Number, 0); }
  TPDFDocument& Document() { return FDocument; }

  TPDFFontCollection Collection;

 private:
  testsupport::PdfBuilder FBuilder;
  TPDFDocument FDocument;
  bool FLoaded = false;
};

// Space is the codespace range, whose number of digits sets the length of a code: the default
// takes two bytes, "<00> <FF>" one. Body goes in as it is between the range and endcmap, so it may
// hold cidrange as well as bfchar and bfrange sections.
std::string ToUnicode(const std::string& Body, const std::string& Space = "<0000> <FFFF>") {
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n1 begincodespacerange\n" + Space +
         "\nendcodespacerange\n" + Body + "\nendcmap CMapName currentdict /CMap defineresource pop end end";
}

// Type 1 operators.
enum : int32_t { kRlineto = 5, kClosepath = 9, kHsbw = 13, kEndchar = 14, kRmoveto = 21 };

// hsbw comes first as Type 1 requires and gives the width 600; the outline runs from (0,0) to
// (400,0) to (400,500).
std::string Triangle() {
  // clang-format off
  return CharString().N(0).N(600).Op(kHsbw).N(0).N(0).Op(kRmoveto).N(400).N(0).Op(kRlineto).N(0).N(500).Op(kRlineto)
      .Op(kClosepath).Op(kEndchar).Bytes();
  // clang-format on
}

// Code 65 is Aring and not A, so a test can tell from one code whether the program's own encoding
// or a named one was used.
Type1Font TriangleFont() {
  Type1Font font;
  font.EncodingText =
      "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 65 /Aring put\ndup 66 /B put\nreadonly def";
  font.CharStrings = {
      {".notdef", CharString().N(0).N(500).Op(kHsbw).Op(kEndchar).Bytes()}, {"Aring", Triangle()}, {"B", Triangle()}};
  return font;
}

// A FontFile stream object of the font's three portions.
void AddFontFile(FontDocument& Doc, int Number, const Type1Font& Font) {
  // The three lengths tell a reader where the clear, encrypted and fixed portions meet, so they
  // are measured from the very strings that are joined.
  const std::string clear = Font.ClearText(), secret = Font.EncryptedPortion(), fixed = Font.FixedPortion();
  Doc.Stream(Number,
             "/Length1 " + std::to_string(clear.size()) + " /Length2 " + std::to_string(secret.size()) + " /Length3 " +
                 std::to_string(fixed.size()),
             clear + secret + fixed);
}

// Glyph g is a triangle (g + 1) * 100 wide. Only glyphs 1 and 2 have codes, and the Symbolic
// switch decides how: 0x41 and 0x42 in a (3,1) Unicode map, or 0xF041 and 0xF042 in a (3,0) symbol
// map, where the code sits in the low byte.
TrueTypeBuilder SmallTrueType(bool Symbolic) {
  TrueTypeBuilder b;
  for (int g = 0; g < 4; ++g) b.Glyphs.push_back(testsupport::Polygon({{0, 0}, {g * 100 + 100, 0}, {0, 700}}));
  b.AdvanceWidths = {500, 600, 700, 800};
  if (Symbolic)
    b.Cmaps.push_back(TTCmap{3, 0, 4, {{0xF041, 1}, {0xF042, 2}}});
  else
    b.Cmaps.push_back(TTCmap{3, 1, 4, {{0x41, 1}, {0x42, 2}}});
  return b;
}

}  // namespace

// The font gives neither widths nor a descriptor, so its name alone has to supply the metrics.
// Object 11 spells the same font in another way and must end up with the same name.
TEST(FontCollection, StandardFontWithoutWidths) {
  FontDocument doc;
  doc.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Arial,Bold >>");
  doc.Object(11, "<< /Type /Font /Subtype /Type1 /BaseFont /Arial-BoldMT /Encoding /WinAnsiEncoding >>");
  const TPDFFontCollectionData& bold = doc.Analyse(10);
  EXPECT_EQ(bold.FontName, "Arial,Bold");
  EXPECT_EQ(bold.Ascent, 718);
  EXPECT_EQ(bold.Descent, -207);
  EXPECT_EQ(bold.Widths[65], 722);  // A
  EXPECT_EQ(bold.Widths[32], 278);  // space
  EXPECT_EQ(bold.Widths[39], 278);  // quoteright in StandardEncoding
  EXPECT_EQ(bold.Encoding[39], "quoteright");
  // GetWideMap reads the record found last, so the checks on object 10 stand before object 11 is
  // analysed. 300 is no single-byte code and has no text.
  EXPECT_EQ(doc.Collection.GetWideMap(65), u"A");
  EXPECT_EQ(doc.Collection.GetWideMap(39), u"\u2019");
  EXPECT_EQ(doc.Collection.GetWideMap(300), u"");
  ASSERT_NE(bold.Rasterizer, nullptr);
  const std::optional<platform::Font> drawing = bold.DrawingFont();
  ASSERT_TRUE(drawing.has_value());
  EXPECT_EQ(drawing->Name, "Arial");
  EXPECT_TRUE(drawing->Bold);
  EXPECT_FALSE(drawing->Italic);

  const TPDFFontCollectionData& mt = doc.Analyse(11);
  EXPECT_EQ(mt.FontName, "Arial,Bold");
  EXPECT_EQ(mt.Widths[128], 556);  // Euro in WinAnsi
  EXPECT_EQ(doc.Collection.GetWideMap(128), u"\u20AC");
}

TEST(FontCollection, StandardFontWithoutInstalledFonts) {
  FontDocument doc;
  doc.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Italic >>");
  // With InstallFonts off no rasterizer is made, yet ascent and widths are filled in: they come
  // from the standard font's metrics and not from an installed file.
  const TPDFFontCollectionData& data = doc.Analyse(10, false);
  // The standard name is given only where a rasterizer is made.
  EXPECT_EQ(data.FontName, "Times-Italic");
  EXPECT_EQ(data.Rasterizer, nullptr);
  EXPECT_FALSE(data.SystemFont.has_value());
  EXPECT_EQ(data.Ascent, 683);
  EXPECT_EQ(data.Widths[65], 611);
}

// The subset prefix keeps the name from counting as a standard font, so the ascent stays 0 and no
// standard widths apply. The style is still read from the rest of the name, and the installed bold
// substitute supplies the widths.
TEST(FontCollection, SubsetStandardNameIsNoStandardFont) {
  if (!LiberationInstalled()) GTEST_SKIP() << "Liberation Sans is not installed";
  FontDocument doc;
  doc.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Arial-BoldMT /Encoding /WinAnsiEncoding >>");
  const TPDFFontCollectionData& data = doc.Analyse(10);
  EXPECT_EQ(data.FontName, "ABCDEF+Arial-BoldMT");
  EXPECT_EQ(data.Ascent, 0);
  ASSERT_TRUE(data.SystemFont.has_value());
  EXPECT_EQ(data.SystemFont->Name, "Arial");
  EXPECT_TRUE(data.SystemFont->Bold);
  // The widths of the installed bold font, by post name.
  EXPECT_EQ(data.Widths[65], 722);
  EXPECT_NEAR(data.Widths[105], 278, 1);  // i
}

TEST(FontCollection, WinAnsiWithDifferences) {
  FontDocument doc;
  doc.Object(10,
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding /WinAnsiEncoding "
             "/Differences [128 /Euro 200 /nosuchglyph /Adieresis] >> >>");
  const TPDFFontCollectionData& data = doc.Analyse(10);
  EXPECT_EQ(data.Encoding[128], "Euro");
  EXPECT_EQ(data.Encoding[65], "A");
  // A number in Differences sets the code and each name after it takes the next one: 200 goes to
  // nosuchglyph and 201 to Adieresis. Codes the list leaves alone keep the WinAnsi names.
  EXPECT_EQ(data.Encoding[201], "Adieresis");
  EXPECT_EQ(doc.Collection.GetWideMap(128), u"\u20AC");
  EXPECT_EQ(doc.Collection.GetWideMap(65), u"A");
  EXPECT_EQ(doc.Collection.GetWideMap(201), u"\u00C4");
  // A name outside the glyph list stands for the code itself.
  EXPECT_EQ(doc.Collection.GetWideMap(200), u"\u00C8");
  EXPECT_EQ(data.Widths[128], 556);
  EXPECT_EQ(data.Widths[200], 750);  // no standard width for the name
}

// Three sources meet here: the embedded program draws, the Widths array measures and the ToUnicode
// map reads. The map disagrees with the encoding, turning A into X, so the texts below show which
// one won.
TEST(FontCollection, TrueTypeWithToUnicode) {
  FontDocument doc;
  doc.Stream(12, "", SmallTrueType(false).Build());
  doc.Stream(13, "",
             ToUnicode("2 beginbfchar\n<41> <0058>\n<42> <D835DC00>\nendbfchar\n1 beginbfrange\n<43> <45> <0061>\n"
                       "endbfrange",
                       "<00> <FF>"));
  doc.Object(11, "<< /Type /FontDescriptor /FontName /Small /Flags 32 /Ascent 0.75 /Descent -200 /FontFile2 12 0 R >>");
  doc.Object(10,
             "<< /Type /Font /Subtype /TrueType /BaseFont /Small /FirstChar 65 /LastChar 67 /Widths [500 600 700] "
             "/Encoding /WinAnsiEncoding /FontDescriptor 11 0 R /ToUnicode 13 0 R >>");
  const TPDFFontCollectionData& data = doc.Analyse(10);
  EXPECT_NE(dynamic_cast<TPDFTrueTypeRasterizer2*>(data.Rasterizer.get()), nullptr);
  EXPECT_FALSE(data.SystemFont.has_value());
  // 0.75 is taken as a fraction of the em and scaled to 750, while -200 is already in thousandths
  // and stays.
  EXPECT_EQ(data.Ascent, 750);
  EXPECT_EQ(data.Descent, -200);
  EXPECT_EQ(data.FirstChar, 65);
  EXPECT_EQ(data.LastChar, 67);
  EXPECT_EQ(data.Widths[65], 500);
  EXPECT_EQ(data.Widths[67], 700);
  EXPECT_EQ(data.Widths[68], 0);
  EXPECT_TRUE(data.SingleByteCMap);
  // Two bfchar entries and one bfrange; the range stays one entry and is not spread over its
  // codes.
  EXPECT_EQ(data.DisplayCS2.size(), 3u);
  EXPECT_EQ(doc.Collection.GetWideMap(65), u"X");
  // D835 DC00 in the map is a surrogate pair and has to come out as one character of two UTF-16
  // units. The range starts at 0x43 with a, so 0x45, which is 69, reads c.
  EXPECT_EQ(doc.Collection.GetWideMap(66), u"\U0001D400");
  EXPECT_EQ(doc.Collection.GetWideMap(69), u"c");
  EXPECT_EQ(doc.Collection.GetWideMap(70), u"F");  // outside the map: the glyph list
  TZadevORECodeList codes;
  doc.Collection.GetCodeList("AB", codes);
  EXPECT_EQ(codes, (TZadevORECodeList{65, 66}));
}

TEST(FontCollection, SymbolicTrueTypeUsesCodes) {
  for (const bool funnel : {false, true}) {
    FontDocument doc;
    doc.Stream(12, "", SmallTrueType(true).Build());
    doc.Object(11, "<< /Type /FontDescriptor /FontName /Sym /Flags 4 /FontFile2 12 0 R >>");
    doc.Object(10,
               "<< /Type /Font /Subtype /TrueType /BaseFont /Sym /FontDescriptor 11 0 R "
               "/Encoding << /Differences [65 /Euro] >> >>");
    // Set before Analyse, because the glyph names are fixed when the record is made.
    doc.Collection.UsingTextFunnel = funnel;
    const TPDFFontCollectionData& data = doc.Analyse(10);
    // A "CID:" name hands the code itself to the rasterizer, which looks it up in the program's
    // cmap instead of going through a glyph name.
    EXPECT_EQ(data.Encoding[66], "CID:66");
    // The Differences name the glyph only for the text funnel; the text
    // always follows them.
    EXPECT_EQ(data.Encoding[65], funnel ? "Euro" : "CID:65");
    EXPECT_EQ(doc.Collection.GetWideMap(65), u"\u20AC");
    EXPECT_EQ(doc.Collection.GetWideMap(66), u"B");
  }
}

// A symbolic TrueType font without ToUnicode draws each code as the glyph its
// cmap gives the code: the code reads as that glyph's character where the
// program tells it (its Unicode map, else its post name), else as itself.
// The glyphs of codes A, B and C are Arabic letters; D has none.
TEST(FontCollection, SymbolicTrueTypeReadsTheGlyphsItDraws) {
  // Three spellings of a character: a plain uni name, an afii name for U+0628, and a uni name with
  // a suffix, which has to be dropped to reach U+064A.
  const std::vector<std::string> arabicNames = {".notdef", "uni062D", "afii57416", "uni064A.medi"};
  const TTCmap symbolMap{3, 0, 4, {{0xF041, 1}, {0xF042, 2}, {0xF043, 3}}};
  const TTCmap macMap{1, 0, 0, {{0x41, 1}, {0x42, 2}, {0x43, 3}}};
  struct TCase {
    const char* Label;
    std::vector<TTCmap> Cmaps;
    std::vector<std::string> Names;
    std::string Encoding;  // the font's Encoding entry
    std::string Codes;
    std::u16string Text;
  };
  // A name in the private use area, such as uniF041, tells no character, and the code then reads
  // as itself. For the Unicode map, '-' is 0x2D, '(' is 0x28 and 'J' is 0x4A, the low bytes of
  // U+062D, U+0628 and U+064A. With symbol and Unicode maps together, B comes from the Unicode
  // map, C from the name of glyph 3, and A, which neither covers, stays A.
  const TCase cases[] = {
      {"symbol map", {symbolMap}, {}, "", "ABCD", u"ABCD"},
      {"symbol map and post names", {symbolMap}, arabicNames, "", "ABCD", u"\u062D\u0628\u064AD"},
      {"private-use post names", {symbolMap}, {".notdef", "uniF041", "uniF042", "uniF043"}, "", "ABCD", u"ABCD"},
      {"Macintosh map", {macMap}, {}, "", "ABCD", u"ABCD"},
      {"Macintosh map and post names", {macMap}, arabicNames, "", "ABCD", u"\u062D\u0628\u064AD"},
      // A Unicode map alone is searched by the codes' low bytes: code 0x2D
      // draws the glyph of U+062D, code A none.
      {"Unicode map",
       {TTCmap{3, 1, 4, {{0x062D, 1}, {0x0628, 2}, {0x064A, 3}}}},
       {},
       "",
       "-(JA",
       u"\u062D\u0628\u064AA"},
      // The Unicode map tells the character of a glyph the symbol map draws,
      // the post names those it does not reach.
      {"symbol and Unicode maps",
       {symbolMap, TTCmap{3, 1, 4, {{0x0628, 2}}}},
       {"", "", "", "uni064A"},
       "",
       "ABCD",
       u"A\u0628\u064AD"},
      {"named encoding", {symbolMap}, arabicNames, "/Encoding /WinAnsiEncoding", "ABCD", u"\u062D\u0628\u064AD"},
      // A name the Differences give reads as its own character.
      {"Differences",
       {symbolMap},
       arabicNames,
       "/Encoding << /Differences [66 /Euro] >>",
       "ABCD",
       u"\u062D\u20AC\u064AD"},
  };
  for (const TCase& c : cases) {
    TrueTypeBuilder font = SmallTrueType(true);
    font.Cmaps = c.Cmaps;
    if (!c.Names.empty()) {
      font.PostVersion = 0x00020000;
      font.Names = c.Names;
    }
    // The text never depends on whether the pass feeds the text funnel.
    for (const bool funnel : {false, true}) {
      SCOPED_TRACE(std::string(c.Label) + (funnel ? ", text funnel" : ""));
      FontDocument doc;
      doc.Stream(12, "", font.Build());
      doc.Object(11, "<< /Type /FontDescriptor /FontName /Sym /Flags 4 /FontFile2 12 0 R >>");
      doc.Object(10, "<< /Type /Font /Subtype /TrueType /BaseFont /Sym /FontDescriptor 11 0 R " + c.Encoding + " >>");
      doc.Collection.UsingTextFunnel = funnel;
      doc.Analyse(10);
      std::u16string text;
      for (const char code : c.Codes) text += doc.Collection.GetWideMap(static_cast<uint8_t>(code));
      EXPECT_EQ(text, c.Text);
    }
  }
}

// The WinAnsi name is present in two cases and only the flags differ, 32 for nonsymbolic and 4 for
// symbolic, so the pair shows that the flag decides.
TEST(FontCollection, EmbeddedType1BuiltInEncoding) {
  struct Case {
    const char* Encoding;
    int Flags;
    const char* Name65;
  };
  // The program's encoding decides without an encoding name, or for a
  // symbolic font; Differences still apply over it.
  const Case cases[] = {
      {"", 32, "Aring"}, {"/Encoding /WinAnsiEncoding", 32, "A"}, {"/Encoding /WinAnsiEncoding", 4, "Aring"}};
  for (const Case& c : cases) {
    FontDocument doc;
    AddFontFile(doc, 12, TriangleFont());
    doc.Object(11,
               "<< /Type /FontDescriptor /FontName /Tri /Flags " + std::to_string(c.Flags) + " /FontFile 12 0 R >>");
    doc.Object(
        10, std::string("<< /Type /Font /Subtype /Type1 /BaseFont /Tri /FontDescriptor 11 0 R ") + c.Encoding + " >>");
    const TPDFFontCollectionData& data = doc.Analyse(10);
    SCOPED_TRACE(c.Encoding);
    EXPECT_EQ(data.Encoding[65], c.Name65);
    EXPECT_NE(dynamic_cast<TPDFType1Decoder*>(data.Rasterizer.get()), nullptr);
    EXPECT_FALSE(data.SystemFont.has_value());
    EXPECT_EQ(doc.Collection.GetWideMap(65), std::string(c.Name65) == "Aring" ? u"\u00C5" : u"A");
    testsupport::RecordingCanvas canvas;
    double x = 0, y = 0;
    EXPECT_TRUE(data.Rasterizer->RenderToCanvas(x, y, canvas, TPDFXForm{1, 0, 0, 1, 0, 0}, "B"));
  }
}

// An installed font that stands in for an unembedded one is chosen at once
// only when it gives widths; otherwise when a glyph is first drawn.
TEST(FontCollection, InstalledFontChosenAtOnceOnlyForItsWidths) {
  if (!LiberationInstalled()) GTEST_SKIP() << "Liberation Sans is not installed";
  const std::string descriptor = "/FontDescriptor 11 0 R";
  const struct {
    const char* Name;
    std::string Font;
    bool Deferred;
    double Width65;
  } cases[] = {
      {"standard font", "/Subtype /Type1 /BaseFont /Helvetica-Bold", true, 722},
      {"widths given",
       "/Subtype /TrueType /BaseFont /Arial " + descriptor + " /FirstChar 65 /LastChar 65 /Widths [500]", true, 500},
      {"no widths", "/Subtype /TrueType /BaseFont /Arial " + descriptor, false, 667},
      {"widths but no FirstChar", "/Subtype /TrueType /BaseFont /Arial " + descriptor + " /LastChar 65 /Widths [500]",
       false, 667},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FontDocument doc;
    doc.Object(11, "<< /Type /FontDescriptor /FontName /Arial /Flags 32 >>");
    doc.Object(10, "<< /Type /Font " + c.Font + " /Encoding /WinAnsiEncoding >>");
    const TPDFFontCollectionData& data = doc.Analyse(10);
    auto* standIn = dynamic_cast<TPDFStandInRasterizer*>(data.Rasterizer.get());
    EXPECT_EQ(standIn != nullptr, c.Deferred);
    EXPECT_FALSE(standIn != nullptr && standIn->Chosen());
    EXPECT_NEAR(data.Widths[65], c.Width65, 1);
    const std::optional<platform::Font> drawing = data.DrawingFont();
    ASSERT_TRUE(drawing.has_value());
    EXPECT_EQ(drawing->Name, "Arial");
  }

  // A CID font takes its widths from W and DW, never from the installed font.
  FontDocument doc;
  doc.Object(11,
             "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /DW 600 "
             "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>");
  doc.Object(10, "<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H /DescendantFonts [11 0 R] >>");
  const TPDFFontCollectionData& cid = doc.Analyse(10);
  auto* standIn = dynamic_cast<TPDFStandInRasterizer*>(cid.Rasterizer.get());
  ASSERT_NE(standIn, nullptr);
  EXPECT_FALSE(standIn->Chosen());
  EXPECT_EQ(cid.CIDWidths->Default(), 600);
}

TEST(FontCollection, DamagedType1ProgramIsReplaced) {
  FontDocument doc;
  Type1Font font = TriangleFont();
  std::string secret = font.EncryptedPortion();
  const std::string clear = font.ClearText();
  // Three bytes of the encrypted portion are left, and /Length2 below agrees with them, so the
  // program fails by its content and not by a wrong length.
  secret.resize(3);
  doc.Stream(12, "/Length1 " + std::to_string(clear.size()) + " /Length2 3 /Length3 0", clear + secret);
  doc.Object(11, "<< /Type /FontDescriptor /FontName /Tri /Flags 4 /FontFile 12 0 R >>");
  doc.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Tri /FontDescriptor 11 0 R /Encoding /WinAnsiEncoding >>");
  const TPDFFontCollectionData& data = doc.Analyse(10);
  // Flags 4 would give the program's encoding precedence, but with no usable program the named
  // encoding applies: code 65 is A and not Aring. Drawing falls to the installed Arial.
  EXPECT_EQ(data.Encoding[65], "A");
  ASSERT_TRUE(data.SystemFont.has_value());
  EXPECT_EQ(data.SystemFont->Name, "Arial");
  EXPECT_EQ(dynamic_cast<TPDFType1Decoder*>(data.Rasterizer.get()), nullptr);
}

// W sets CIDs 1 and 2 one by one and 10 to 12 as a range; CID 3 falls back to DW, 900. The two
// numbers of DW2 arrive in DW2_v and DW2_w1.
TEST(FontCollection, Type0IdentityFont) {
  FontDocument doc;
  doc.Stream(13, "", SmallTrueType(false).Build());
  doc.Object(12, "<< /Type /FontDescriptor /FontName /Small /Flags 4 /FontFile2 13 0 R >>");
  doc.Object(11,
             "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Small /FontDescriptor 12 0 R /DW 900 "
             "/W [1 [500 600] 10 12 700] /DW2 [800 -900] /CIDToGIDMap /Identity "
             "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>");
  doc.Object(10, "<< /Type /Font /Subtype /Type0 /BaseFont /Small /Encoding /Identity-H /DescendantFonts [11 0 R] >>");
  const TPDFFontCollectionData& data = doc.Analyse(10);
  EXPECT_EQ(doc.Collection.Count(), 1);
  // The record carries the number of the Type 0 font, not that of its descendant 11, since the
  // lookup at the end goes by the former.
  EXPECT_EQ(data.ObjNum, 10);
  EXPECT_TRUE(data.IsComposite);
  EXPECT_EQ(data.CIDEncoding, "Identity-H");
  EXPECT_EQ(data.CIDSystemInfo, "Adobe-Identity-0");
  EXPECT_FALSE(data.SingleByteCMap);
  // An Identity map is kept as no map at all: an empty one means that each CID is its own glyph
  // number.
  EXPECT_TRUE(data.CIDToGIDMap.empty());
  EXPECT_EQ(data.DW2_v, 800);
  EXPECT_EQ(data.DW2_w1, -900);
  ASSERT_NE(data.CIDWidths, nullptr);
  EXPECT_EQ(data.CIDWidths->Width(1), 500);
  EXPECT_EQ(data.CIDWidths->Width(2), 600);
  EXPECT_EQ(data.CIDWidths->Width(11), 700);
  EXPECT_EQ(data.CIDWidths->Width(3), 900);
  EXPECT_NE(dynamic_cast<TPDFTrueTypeRasterizer2*>(data.Rasterizer.get()), nullptr);
  TZadevORECodeList codes;
  doc.Collection.GetCodeList(std::string("\x4E\x2D\x00\x41\x07", 5), codes);
  // Codes are two bytes, high byte first; the single 07 left at the end makes no code.
  EXPECT_EQ(codes, (TZadevORECodeList{0x4E2D, 0x0041}));
  // Without a ToUnicode map an Identity code is its own text.
  EXPECT_EQ(doc.Collection.GetWideMap(0x4E2D), u"\u4E2D");
  // Found again by the Type 0 font's number, without a new analysis.
  doc.Collection.GetFontData(doc.Ref(10));
  EXPECT_EQ(doc.Collection.Count(), 1);
}

// A Type 0 font of Identity codes without ToUnicode shows glyph numbers: they
// read as the characters of the glyphs they draw where the TrueType program
// tells them, never as characters of their own; a collection whose CIDs
// have characters still reads through its table.
TEST(FontCollection, IdentityTrueTypeReadsTheGlyphsItDraws) {
  TrueTypeBuilder font = SmallTrueType(false);
  font.Glyphs.push_back(testsupport::Polygon({{0, 0}, {500, 0}, {0, 700}}));
  // Glyph 2 has two characters, U+FE92 and U+0628, and reads as the second, the plain letter
  // instead of its presentation form. Glyph 3 is not in the map and is known by its name; "glyph4"
  // names no character, so code 4 reads as itself.
  font.Cmaps = {TTCmap{3, 1, 4, {{0xFEA3, 1}, {0xFE92, 2}, {0x0628, 2}}}};
  font.PostVersion = 0x00020000;
  font.Names = {".notdef", "", "", "uniFEF4", "glyph4"};
  struct TCase {
    const char* Label;
    std::string Ordering;
    std::string GlyphMap;  // the CIDToGIDMap entry
    std::vector<std::pair<uint16_t, std::u16string>> Texts;
  };
  // In the stream of the glyph map CID 0 goes to glyph 3 and CID 1 to glyph 1, so code 0 reads
  // U+FEF4 there; CID 5 lies past the map's end and reads as itself. With the Japan1 ordering the
  // same code 1 is a space, because the collection's table comes first.
  const TCase cases[] = {
      {"Identity collection",
       "Identity",
       "/Identity",
       {{1, u"\uFEA3"}, {2, u"\u0628"}, {3, u"\uFEF4"}, {4, u"\u0004"}, {0x4E2D, u"\u4E2D"}}},
      {"glyph map", "Identity", "14 0 R", {{0, u"\uFEF4"}, {1, u"\uFEA3"}, {5, u"\u0005"}}},
      {"collection of its own", "Japan1", "/Identity", {{1, u" "}, {34, u"A"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    FontDocument doc;
    doc.Stream(13, "", font.Build());
    doc.Stream(14, "", std::string("\x00\x03\x00\x01", 4));
    doc.Object(12, "<< /Type /FontDescriptor /FontName /Arabic /Flags 4 /FontFile2 13 0 R >>");
    doc.Object(11, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arabic /FontDescriptor 12 0 R /CIDToGIDMap " +
                       c.GlyphMap + " /CIDSystemInfo << /Registry (Adobe) /Ordering (" + c.Ordering +
                       ") /Supplement 0 >> >>");
    doc.Object(10,
               "<< /Type /Font /Subtype /Type0 /BaseFont /Arabic /Encoding /Identity-H /DescendantFonts [11 0 R] >>");
    doc.Analyse(10);
    for (const auto& [code, text] : c.Texts) EXPECT_EQ(doc.Collection.GetWideMap(code), text) << code;
  }
}

// One cidrange section is used under two codespace ranges, so only the codespace can decide
// whether the bytes 00 41 are one code or two.
TEST(FontCollection, EmbeddedEncodingCMap) {
  for (const bool singleByte : {false, true}) {
    FontDocument doc;
    doc.Stream(12, "",
               ToUnicode("1 begincidrange\n<0000> <FFFF> 0\nendcidrange", singleByte ? "<00> <FF>" : "<0000> <FFFF>"));
    doc.Object(11,
               "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /E "
               "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>");
    doc.Object(10, "<< /Type /Font /Subtype /Type0 /BaseFont /E /Encoding 12 0 R /DescendantFonts [11 0 R] >>");
    const TPDFFontCollectionData& data = doc.Analyse(10, false);
    EXPECT_EQ(data.CIDEncoding, "");
    EXPECT_EQ(data.SingleByteCMap, singleByte);
    // A CMap outside the predefined ones still splits the text into codes.
    TZadevORECodeList codes;
    doc.Collection.GetCodeList(std::string("\x00\x41", 2), codes);
    EXPECT_EQ(codes, singleByte ? (TZadevORECodeList{0, 0x41}) : (TZadevORECodeList{0x41}));
    EXPECT_EQ(doc.Collection.GetWideMap(0x41), u"A");
  }
}

TEST(FontCollection, CompositeToUnicodeFirstEntryWins) {
  FontDocument doc;
  doc.Stream(12, "", ToUnicode("2 beginbfrange\n<0005> <0009> <0041>\n<0007> <0008> <0061>\nendbfrange"));
  doc.Object(11, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X /W [1 /X 5] >>");
  doc.Object(10,
             "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [11 0 R] "
             "/ToUnicode 12 0 R >>");
  const TPDFFontCollectionData& data = doc.Analyse(10, false);
  // In the first range 5 is A, 6 is B and 7 is C; the second range claims 7 as a. The composite
  // font keeps C, while the simple font below, with the same map, gives a. Code 9 is in the first
  // range alone and reads E.
  EXPECT_EQ(doc.Collection.GetWideMap(7), u"C");
  EXPECT_EQ(doc.Collection.GetWideMap(10), u"");
  // A malformed W array leaves only the default width.
  EXPECT_EQ(data.CIDWidths->Count(), 1);
  EXPECT_EQ(data.CIDWidths->Width(1), 1000);
  // A simple font with the same entries takes the last one per code.
  FontDocument simple;
  simple.Stream(12, "", ToUnicode("2 beginbfrange\n<0005> <0009> <0041>\n<0007> <0008> <0061>\nendbfrange"));
  simple.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Y /ToUnicode 12 0 R >>");
  simple.Analyse(10, false);
  EXPECT_EQ(simple.Collection.GetWideMap(7), u"a");
  EXPECT_EQ(simple.Collection.GetWideMap(9), u"E");
}

// Each broken font still gets a record under its own number and must not alter another's. The
// Courier record is made first so that its later state can be compared.
TEST(FontCollection, MalformedFontsKeepTheirOwnRecords) {
  FontDocument doc;
  doc.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  doc.Object(11, "42");
  // A descendant that is missing, of the wrong type, or the font itself.
  doc.Object(12, "<< /Type /Font /Subtype /Type0 /BaseFont /NoKids /Encoding /Identity-H >>");
  doc.Object(13,
             "<< /Type /Font /Subtype /Type0 /BaseFont /WrongKid /Encoding /Identity-H /DescendantFonts [10 0 R] >>");
  doc.Object(14, "<< /Type /Font /Subtype /Type0 /BaseFont /Loop /Encoding /Identity-H /DescendantFonts [14 0 R] >>");
  doc.Object(15, "<< /Type /Font /Subtype /Type0 /BaseFont /Gone /DescendantFonts [99 0 R] >>");
  const TPDFFontCollectionData& courier = doc.Analyse(10);
  // Copied as a string, since the reference would show any later change to the record on both
  // sides of the comparison.
  const std::string courierName = courier.FontName;
  // Object 11 is a plain number, so there is no dictionary to read; the record falls back to the
  // name Arial and StandardEncoding, with zero width and no text for code 65.
  EXPECT_EQ(doc.Analyse(11).FontName, "Arial");
  EXPECT_EQ(doc.Collection.FoundFontData()->Encoding[39], "quoteright");
  EXPECT_EQ(doc.Collection.FoundFontData()->Widths[65], 0);
  EXPECT_EQ(doc.Collection.GetWideMap(65), u"");
  for (const int number : {12, 13, 14, 15}) {
    const TPDFFontCollectionData& data = doc.Analyse(number);
    EXPECT_EQ(data.ObjNum, number);
    EXPECT_TRUE(data.IsComposite);
    EXPECT_EQ(data.Rasterizer, nullptr);
  }
  // Six records, one per object 10 to 15; the descendants tried on the way leave none of their
  // own.
  EXPECT_EQ(doc.Collection.Count(), 6);
  EXPECT_FALSE(doc.Collection.Data(0).IsComposite);
  EXPECT_EQ(doc.Collection.Data(0).FontName, courierName);
}

// The Widths array starts at FirstChar even when that is negative: -2 and -1 take 1 and 2 without
// a place in the table, so code 0 gets 3 and code 2 gets 5. LastChar is cut to 255, but FirstChar
// is kept as given.
TEST(FontCollection, NegativeFirstChar) {
  FontDocument doc;
  doc.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /A /FirstChar -2 /LastChar 300 /Widths [1 2 3 4 5] >>");
  doc.Object(11,
             "<< /Type /Font /Subtype /Type1 /BaseFont /B /FirstChar 32 /LastChar 300 /Widths 12 0 R "
             "/FontDescriptor << /MissingWidth 250 >> >>");
  std::string widths = "[";
  for (int i = 0; i < 300; ++i) widths += std::to_string(i + 1) + " ";
  doc.Object(12, widths + "]");
  const TPDFFontCollectionData& negative = doc.Analyse(10, false);
  EXPECT_EQ(negative.Widths[0], 3);
  EXPECT_EQ(negative.Widths[2], 5);
  EXPECT_EQ(negative.Widths[3], 0);
  EXPECT_EQ(negative.FirstChar, -2);
  EXPECT_EQ(negative.LastChar, 255);
  const TPDFFontCollectionData& many = doc.Analyse(11, false);
  EXPECT_EQ(many.Widths[31], 250);
  EXPECT_EQ(many.Widths[32], 1);
  // 255 - 32 = 223 is the index of the last width used, and item 223 holds 224; the 76 items after
  // it are past the table.
  EXPECT_EQ(many.Widths[255], 224);
  // The MissingWidth of the second font must not have reached the first one's record.
  EXPECT_EQ(doc.Collection.Data(0).Widths[3], 0);
}

TEST(FontCollection, DescriptorMetrics) {
  struct Case {
    const char* Subtype;
    const char* Metrics;
    double Ascent, Descent;
  };
  // Small values are taken as fractions of the em: 1.4 still becomes 1400, while 2 and -2 already
  // count as thousandths. Each value is judged by itself, as the second case mixes both kinds. The
  // last case has the signs the wrong way round and must end with a positive ascent and a negative
  // descent.
  const Case cases[] = {
      {"Type1", "/Ascent 0.75 /Descent -0.25", 750, -250},
      {"Type1", "/Ascent 1.4 /Descent -2", 1400, -2},
      {"Type1", "/Ascent 2", 2, 0},
      {"TrueType", "/Ascent -200 /Descent 800 /CapHeight 700", 900, -800},
  };
  for (const Case& c : cases) {
    FontDocument doc;
    doc.Object(11, std::string("<< /Type /FontDescriptor ") + c.Metrics + " >>");
    doc.Object(10, std::string("<< /Type /Font /Subtype /") + c.Subtype + " /BaseFont /F /FontDescriptor 11 0 R >>");
    const TPDFFontCollectionData& data = doc.Analyse(10, false);
    EXPECT_EQ(data.Ascent, c.Ascent) << c.Metrics;
    EXPECT_EQ(data.Descent, c.Descent) << c.Metrics;
  }
}

TEST(FontCollection, ManyFontsAnalysedInAnyOrderAreFoundByNumber) {
  // Numbers met out of order, as a page of many fonts names them.
  constexpr int fonts = 2000;
  // 7919 and 2000 have no common factor, so the product modulo 2000 takes each value from 0 to
  // 1999 once, in a scattered order: 10, then 10 + 1919 = 1929, and so on. Each object number is
  // thus written once.
  const auto number = [](int I) { return 10 + (I * 7919) % fonts; };
  FontDocument doc;
  for (int i = 0; i < fonts; ++i) {
    doc.Object(number(i), std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") +
                              (i % 2 == 0 ? "Helvetica" : "Courier") + " >>");
  }
  std::map<int, TPDFFontCollectionData*> records;
  // Addresses are kept while up to 1999 more records are added, so the collection must not move a
  // record once it is made.
  for (int i = 0; i < fonts; ++i) records[number(i)] = &doc.Analyse(number(i), false);
  for (const auto& [objNum, record] : records) {
    doc.Collection.GetFontData(doc.Ref(objNum));
    ASSERT_EQ(doc.Collection.FoundFontData(), record) << objNum;
    doc.Collection.FastGetFontData(objNum);
    ASSERT_EQ(doc.Collection.FoundFontData(), record) << objNum;
  }
  EXPECT_EQ(doc.Collection.Count(), fonts);
  // Even steps are Helvetica and odd ones Courier, so the ascents of 718 and 629 show that numbers
  // and records were not mixed up.
  EXPECT_EQ(records[number(0)]->Ascent, 718);
  EXPECT_EQ(records[number(1)]->Ascent, 629);
}

// Two numbered fonts and a direct one check the ways of finding a record again: by reference, by
// number and by the dictionary's text. Object 20 is analysed before 10, so the numbers do not
// arrive in order.
TEST(FontCollection, CacheByObjectNumber) {
  FontDocument doc;
  doc.Object(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  doc.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  doc.Analyse(20, false);
  doc.Analyse(10, false);
  TPDFFontCollectionData* courier = doc.Collection.FoundFontData();
  doc.Collection.GetFontData(doc.Ref(20));
  EXPECT_EQ(doc.Collection.FoundFontData()->Ascent, 718);
  doc.Collection.GetFontData(doc.Ref(10));
  EXPECT_EQ(doc.Collection.FoundFontData(), courier);
  EXPECT_EQ(doc.Collection.Count(), 2);
  doc.Collection.FastGetFontData(20);
  EXPECT_EQ(doc.Collection.FoundFontData()->Ascent, 718);
  // An unknown number changes nothing: the record found before stays current.
  doc.Collection.FastGetFontData(30);
  EXPECT_EQ(doc.Collection.FoundFontData()->Ascent, 718);
  // A direct dictionary is analysed once, found again by its text (here a
  // copy of it), and never by number.
  TPDFDictionary* direct = static_cast<TPDFDictionary*>(
      doc.Document().Structure()->Decode("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>"));
  TPDFDictionary* same = static_cast<TPDFDictionary*>(
      doc.Document().Structure()->Decode("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>"));
  doc.Collection.GetFontDataFromDict(direct);
  doc.Collection.GetFontData(doc.Ref(10));
  doc.Collection.GetFontDataFromDict(same);
  EXPECT_EQ(doc.Collection.Count(), 3);
  // A direct dictionary has no object number and its record holds 0. That 0 is no key, so asking
  // for number 0 at the end must leave Courier current.
  EXPECT_EQ(doc.Collection.FoundFontData()->ObjNum, 0);
  EXPECT_EQ(doc.Collection.FoundFontData()->Encoding[97], "U+03B1");
  EXPECT_EQ(doc.Collection.GetWideMap(97), u"\u03B1");
  EXPECT_EQ(doc.Collection.FoundFontData()->Widths[97], 631);  // alpha
  EXPECT_EQ(doc.Collection.FoundFontData()->Widths[32], 250);
  doc.Collection.GetFontData(doc.Ref(10));
  doc.Collection.FastGetFontData(0);
  EXPECT_EQ(doc.Collection.FoundFontData(), courier);
}

TEST(FontCollection, CryptHooksBracketReferencedStreams) {
  FontDocument doc;
  doc.Stream(12, "", ToUnicode("1 beginbfchar\n<41> <0058>\nendbfchar", "<00> <FF>"));
  doc.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 12 0 R >>");
  std::string log;
  // Each hook logs its letter and the object number, so the log shows the order as well as the
  // count: D12E12 means that the ToUnicode stream was decrypted once and then encrypted once.
  doc.Collection.OnDecrypt = [&](TPDFStream*, TPDFIndRef* Ref) { log += "D" + std::to_string(Ref->ObjNum); };
  doc.Collection.OnEncrypt = [&](TPDFStream*, TPDFIndRef* Ref) { log += "E" + std::to_string(Ref->ObjNum); };
  doc.Analyse(10, false);
  EXPECT_EQ(log, "D12E12");
  EXPECT_EQ(doc.Collection.GetWideMap(65), u"X");
}

TEST(FontCollection, DingbatsFromTheInstalledFont) {
  std::string program;
  // Leaves the string empty when there is no such font, and the test is skipped, since the names
  // and outlines below come from that program.
  GetDingbatsFontData(program);
  if (program.empty()) GTEST_SKIP() << "the dingbats font is not installed";
  FontDocument doc;
  doc.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
  const TPDFFontCollectionData& data = doc.Analyse(10);
  EXPECT_EQ(data.FontName, "DBNDingbats");
  EXPECT_EQ(data.Widths[33], 974);  // a1
  auto* dingbats = dynamic_cast<TPDFInstalledCFFRasterizer*>(data.Rasterizer.get());
  ASSERT_NE(dingbats, nullptr);
  // StandardEncoding names reach the dingbats through their codes.
  EXPECT_EQ(dingbats->FontGlyphName(data.Encoding[33]), "a1");
  EXPECT_EQ(dingbats->FontGlyphName(data.Encoding[39]), "a119");
  EXPECT_EQ(dingbats->FontGlyphName(data.Encoding[161]), "a101");
  EXPECT_EQ(dingbats->FontGlyphName("a20"), "a20");
  // Codes beyond the standard encoding's reach take the dingbats' own
  // encoding: 211 is a159, drawn and read as that dingbat.
  EXPECT_EQ(data.Encoding[211], "a159");
  EXPECT_EQ(dingbats->FontGlyphName(data.Encoding[211]), "a159");
  // The text is the dingbat drawn, not the letter of the encoding's name.
  doc.Collection.FastGetFontData(10);
  EXPECT_EQ(doc.Collection.GetWideMap(33), u"\u2701");   // a1
  EXPECT_EQ(doc.Collection.GetWideMap(65), u"\u2721");   // a10
  EXPECT_EQ(doc.Collection.GetWideMap(161), u"\u2761");  // a101
  EXPECT_EQ(doc.Collection.GetWideMap(211), u"\u2793");  // a159
  testsupport::RecordingCanvas canvas;
  double x = 0, y = 0;
  EXPECT_TRUE(data.Rasterizer->RenderToCanvas(x, y, canvas, TPDFXForm{1, 0, 0, 1, 0, 0}, data.Encoding[33]));
  EXPECT_GT(canvas.Calls.size(), 4u);
  testsupport::RecordingCanvas high;
  EXPECT_TRUE(data.Rasterizer->RenderToCanvas(x, y, high, TPDFXForm{1, 0, 0, 1, 0, 0}, data.Encoding[211]));
  EXPECT_GT(high.Calls.size(), 4u);
}

// Whatever Latin encoding a dingbats font names, its codes keep the dingbats'
// own names and texts (Differences still apply), installed font or not.
TEST(FontCollection, DingbatsTakeTheirOwnEncoding) {
  FontDocument doc;
  doc.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
  doc.Object(11, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats /Encoding /WinAnsiEncoding >>");
  doc.Object(12,
             "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats /Encoding "
             "<< /Differences [211 /a1] >> >>");
  // InstallFonts is off, so the names and texts cannot come from an installed program.
  for (int font : {10, 11}) {
    const TPDFFontCollectionData& data = doc.Analyse(font, false);
    EXPECT_EQ(data.Encoding[211], "a159") << font;
    EXPECT_EQ(data.Encoding[172], "a120") << font;
    EXPECT_EQ(doc.Collection.GetWideMap(211), u"\u2793") << font;
    EXPECT_EQ(doc.Collection.GetWideMap(172), u"\u2460") << font;
    EXPECT_EQ(doc.Collection.GetWideMap(33), u"\u2701") << font;
  }
  // a1 replaces a159 at code 211, and the text follows the new name to U+2701, the same as code
  // 33.
  const TPDFFontCollectionData& different = doc.Analyse(12, false);
  EXPECT_EQ(different.Encoding[211], "a1");
  EXPECT_EQ(doc.Collection.GetWideMap(211), u"\u2701");
}

// g1 is a name without a character and eacute is one with it, which covers both ways to a text:
// the code itself, A, and U+00E9. Both names run the same stream.
TEST(FontCollection, Type3Font) {
  FontDocument doc;
  doc.Stream(12, "", "0 0 m 750 0 l 750 750 l h f");
  doc.Object(10,
             "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] /FontMatrix [0.001 0 0 0.001 0 0] "
             "/CharProcs << /g1 12 0 R /eacute 12 0 R >> /Encoding << /Type /Encoding /Differences [65 /g1 /eacute] >> "
             "/FirstChar 65 /LastChar 66 /Widths [750 500] /Resources << >> >>");
  const TPDFFontCollectionData& data = doc.Analyse(10);
  auto* type3 = dynamic_cast<TPDFType3Rasterizer*>(data.Rasterizer.get());
  ASSERT_NE(type3, nullptr);
  EXPECT_EQ(type3->FontMatrix.eM11, 0.001);
  EXPECT_FALSE(type3->GetCharProc("g1").empty());
  EXPECT_FALSE(data.SystemFont.has_value());
  EXPECT_EQ(data.Encoding[65], "g1");
  EXPECT_EQ(data.Widths[65], 750);
  EXPECT_EQ(data.Widths[66], 500);
  EXPECT_EQ(data.Bound.Top, 750);
  EXPECT_EQ(doc.Collection.GetWideMap(65), u"A");  // a name outside the glyph list
  EXPECT_EQ(doc.Collection.GetWideMap(66), u"\u00E9");
  // The encoding's name finds the procedure the page interpreter runs, and
  // the font record's rasterizer draws it on its own.
  EXPECT_EQ(type3->GetCharProc(data.Encoding[65]), "0 0 m 750 0 l 750 750 l h f");
  testsupport::RecordingCanvas canvas;
  double x = 0, y = 0;
  EXPECT_TRUE(data.Rasterizer->RenderToCanvas(x, y, canvas, TPDFXForm{1, 0, 0, 1, 0, 0}, data.Encoding[65]));
  // The coordinates stay in glyph units: under the identity matrix 750 arrives as 750, without the
  // 0.001 of FontMatrix.
  EXPECT_EQ(canvas.Text(), "B M 0 0 L 750 0 L 750 750 Z F");
}

TEST(FontCollection, JapaneseFontsWithoutProgram) {
  FontDocument doc;
  doc.Object(12, "<< /Type /FontDescriptor /FontName /HeiseiKakuGo-W5 /Flags 4 >>");
  doc.Object(11,
             "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /HeiseiKakuGo-W5 /FontDescriptor 12 0 R /DW 800 "
             "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> >>");
  doc.Object(10,
             "<< /Type /Font /Subtype /Type0 /BaseFont /HeiseiKakuGo-W5 /Encoding /Identity-H "
             "/DescendantFonts [11 0 R] >>");
  doc.Object(21,
             "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /MSGothic "
             "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 4 >> >>");
  doc.Object(20,
             "<< /Type /Font /Subtype /Type0 /BaseFont /MSGothic /Encoding /90ms-RKSJ-H /DescendantFonts [21 0 R] >>");

  // The installed font is chosen when first drawn; it draws the codes as characters.
  const auto installed = [](const TPDFFontCollectionData& Data) {
    auto* standIn = dynamic_cast<TPDFStandInRasterizer*>(Data.Rasterizer.get());
    return standIn != nullptr ? dynamic_cast<TPDFSimpleTrueTypeRasterizer*>(&standIn->Installed()) : nullptr;
  };
  const TPDFFontCollectionData& heisei = doc.Analyse(10);
  EXPECT_NE(installed(heisei), nullptr);
  const std::optional<platform::Font> heiseiFont = heisei.DrawingFont();
  ASSERT_TRUE(heiseiFont.has_value());
  EXPECT_EQ(heiseiFont->Charset, platform::SHIFTJIS_CHARSET);
  EXPECT_TRUE(heisei.CIDToGIDMap.empty());  // the name trigger keeps the codes
  EXPECT_EQ(heisei.CIDWidths->Default(), 800);
  EXPECT_GT(heisei.CIDWidths->CIDCount(), 200);
  EXPECT_EQ(doc.Collection.GetWideMap(34), u"A");  // Adobe-Japan1 CID 34

  const TPDFFontCollectionData& rksj = doc.Analyse(20);
  // This font gets a full map, 65536 entries of two bytes each, where the font above kept its
  // codes and has none.
  EXPECT_EQ(rksj.CIDToGIDMap.size(), 131072u);  // Japan1 CIDs to Unicode
  EXPECT_NE(installed(rksj), nullptr);
  // 90ms-RKSJ-H mixes lengths: 82 A0 is one two-byte code and A a single byte. The literal below
  // is written in two pieces because a hex escape takes all the hex digits that follow it, and
  // would swallow the letter A if they were joined.
  TZadevORECodeList codes;
  // clang-format off
  doc.Collection.GetCodeList("\x82\xA0" "A", codes);
  // clang-format on
  EXPECT_EQ(codes, (TZadevORECodeList{0x82A0, 0x41}));
}

// Each page's pass makes its own collection; with the document's store they
// analyse a font once and take the same record, in the place an analysis
// would give it.
TEST(FontCollection, PassesSharingAStoreAnalyseEachFontOnce) {
  FontDocument doc;
  doc.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  doc.Object(11, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  doc.Load();
  TPDFFontStore store;
  // Makes the collection of one page's pass; the collections differ in their settings and share
  // just the store. AnalysedCount is per collection, so it tells an analysis from a record taken
  // over.
  auto pass = [&](bool InstallFonts, bool Funnel) {
    auto fonts = std::make_unique<TPDFFontCollection>();
    fonts->Store = &store;
    fonts->InstallFonts = InstallFonts;
    fonts->UsingTextFunnel = Funnel;
    return fonts;
  };
  auto first = pass(true, true);
  first->GetFontData(doc.Ref(10));
  const TPDFFontCollectionData* helvetica = first->FoundFontData();
  EXPECT_EQ(first->AnalysedCount(), 1);

  // A drawing pass shares the record of a font whose names do not depend on it.
  auto second = pass(true, false);
  // Courier comes first here, so Helvetica has to land in place 1 of this collection although it
  // was the first record in the store. Only Courier is analysed.
  second->GetFontData(doc.Ref(11));
  second->GetFontData(doc.Ref(10));
  EXPECT_EQ(second->AnalysedCount(), 1);
  EXPECT_EQ(second->FoundFontData(), helvetica);
  ASSERT_EQ(second->Count(), 2);
  EXPECT_EQ(&second->Data(1), helvetica);
  EXPECT_NE(&second->Data(0), helvetica);
  second->FastGetFontData(10);
  EXPECT_EQ(second->FoundFontData(), helvetica);
  EXPECT_EQ(store.Count(), 2u);

  // Other settings give another record; a pass without the store analyses.
  auto bare = pass(false, true);
  bare->GetFontData(doc.Ref(10));
  EXPECT_EQ(bare->AnalysedCount(), 1);
  EXPECT_NE(bare->FoundFontData(), helvetica);
  TPDFFontCollection alone;
  alone.InstallFonts = true;
  alone.GetFontData(doc.Ref(10));
  EXPECT_EQ(alone.AnalysedCount(), 1);
  // Helvetica and Courier from the first two passes and the record made without installed fonts;
  // the collection without a store adds none.
  EXPECT_EQ(store.Count(), 3u);
}

// A symbolic TrueType font names its glyphs by the pass: the text funnel's
// record and the drawing's record are kept apart.
TEST(FontCollection, StoreKeepsPassSpecificRecordsApart) {
  FontDocument doc;
  doc.Stream(12, "", SmallTrueType(true).Build());
  doc.Object(11, "<< /Type /FontDescriptor /FontName /Sym /Flags 4 /FontFile2 12 0 R >>");
  doc.Object(10,
             "<< /Type /Font /Subtype /TrueType /BaseFont /Sym /FontDescriptor 11 0 R "
             "/Encoding << /Differences [65 /Euro] >> >>");
  doc.Load();
  TPDFFontStore store;
  // The first round fills the store and the second has to take both records from it, each with a
  // fresh collection. AnalysedCount goes from 1 to 0 while the name of code 65 still follows the
  // pass.
  for (int round = 0; round < 2; ++round) {
    for (const bool funnel : {true, false}) {
      SCOPED_TRACE(std::to_string(round) + (funnel ? " funnel" : " drawing"));
      TPDFFontCollection fonts;
      fonts.Store = &store;
      fonts.InstallFonts = true;
      fonts.UsingTextFunnel = funnel;
      fonts.GetFontData(doc.Ref(10));
      EXPECT_EQ(fonts.AnalysedCount(), round == 0 ? 1 : 0);
      EXPECT_EQ(fonts.FoundFontData()->Encoding[65], funnel ? "Euro" : "CID:65");
    }
  }
  EXPECT_EQ(store.Count(), 2u);
}

TEST(FontStore, KeepsRecordsWithinItsBoundLettingTheLeastRecentlyUsedGo) {
  // Room for three records of 100 bytes; the sizes are those passed to Add and not measured.
  TPDFFontStore store(300);
  auto key = [](int32_t Number) { return TPDFFontStoreKey{Number, nullptr, true, TPDFFontPass::fpAny}; };
  std::map<int32_t, std::shared_ptr<TPDFFontCollectionData>> records;
  for (int32_t n = 1; n <= 5; ++n) records[n] = std::make_shared<TPDFFontCollectionData>();
  for (int32_t n = 1; n <= 3; ++n) store.Add(key(n), records[n], 100);
  EXPECT_EQ(store.Bytes(), 300u);
  EXPECT_EQ(store.Find(key(1)), records[1]);  // now the most recently used
  store.Add(key(4), records[4], 100);
  EXPECT_EQ(store.Find(key(2)), nullptr);
  // These lookups also renew each record's use, so their order, 1, 3, 4, leaves 1 and 3 as the
  // oldest and decides what the record of 200 bytes evicts at the end: 300 - 200 leaves room for
  // one of 100, which is 4.
  EXPECT_EQ(store.Find(key(1)), records[1]);
  EXPECT_EQ(store.Find(key(3)), records[3]);
  EXPECT_EQ(store.Find(key(4)), records[4]);
  EXPECT_EQ(store.Count(), 3u);
  // Keys differing in the pass are different records.
  EXPECT_EQ(store.Find(TPDFFontStoreKey{1, nullptr, true, TPDFFontPass::fpDrawing}), nullptr);
  // A record larger than the whole bound is not kept and evicts nothing.
  store.Add(key(5), records[5], 301);
  EXPECT_EQ(store.Find(key(5)), nullptr);
  EXPECT_EQ(store.Count(), 3u);
  EXPECT_EQ(store.Bytes(), 300u);
  // One that needs the room of two evicts both of the least recently used.
  store.Add(key(5), records[5], 200);
  EXPECT_EQ(store.Find(key(5)), records[5]);
  EXPECT_EQ(store.Find(key(4)), records[4]);
  EXPECT_EQ(store.Find(key(1)), nullptr);
  EXPECT_EQ(store.Find(key(3)), nullptr);
  EXPECT_EQ(store.Bytes(), 300u);
}

TEST(FontStore, KeepsAtMostItsCountOfRecordsHoweverSmall) {
  // Records whose counted bytes are nothing still hold rasterizers.
  TPDFFontStore store(1000, 2);
  auto key = [](int32_t Number) { return TPDFFontStoreKey{Number, nullptr, true, TPDFFontPass::fpAny}; };
  std::map<int32_t, std::shared_ptr<TPDFFontCollectionData>> records;
  for (int32_t n = 1; n <= 3; ++n) {
    records[n] = std::make_shared<TPDFFontCollectionData>();
    store.Add(key(n), records[n], 0);
  }
  // The third record pushes out the first by count alone, as the byte total is still 0 of 1000.
  EXPECT_EQ(store.Count(), 2u);
  EXPECT_EQ(store.Find(key(1)), nullptr);
  EXPECT_EQ(store.Find(key(3)), records[3]);
}
