// The CFF side of the decoder and the Type 2 interpreter on programs written
// in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "pdf/fonts/type1_decoder.h"
#include "tests/pdf/fonts/font_program_builder.h"
#include "tests/support/glyph_drawing.h"
#include "tests/support/recording_canvas.h"

namespace {

using pdf::TPDFType1Decoder;
using testsupport::CFFFont;
using testsupport::CharString;
using testsupport::DrawGlyph;
using testsupport::RecordingCanvas;

// Type 2 operators and escape operators.
enum : int32_t {
  kHstem = 1,
  kRlineto = 5,
  kCallsubr = 10,
  kReturn = 11,
  kEndchar = 14,
  kHstemhm = 18,
  kHintmask = 19,
  kCntrmask = 20,
  kRmoveto = 21,
  kCallgsubr = 29
};
// These codes follow the escape byte, so they go through Esc() and not Op(): as plain operators
// the same numbers 20 and 21 are kCntrmask and kRmoveto above.
enum : int32_t { kPut = 20, kGet = 21 };

// The first stack-clearing operator of a Type 2 program may carry an extra leading operand, the
// width. Opening with a two-operand rmoveto settles that there is none, so an odd operand count
// inside Body keeps its own meaning.
std::string Glyph(const std::string& Body) {
  return CharString().N(0).N(0).Op(kRmoveto).Raw(Body).Op(kEndchar).Bytes();
}

std::unique_ptr<TPDFType1Decoder> Load(const std::string& Program) {
  auto decoder = std::make_unique<TPDFType1Decoder>();
  platform::TMemoryStream stream;
  stream.LoadFromString(Program);
  stream.SetPosition(0);
  EXPECT_TRUE(decoder->LoadCFFFromStream(stream));
  return decoder;
}

// The operations between the leading rmoveto of Glyph() and the closing endchar.
std::vector<std::string> Body(TPDFType1Decoder& Decoder, const std::string& Name) {
  // DecodeCharstring leaves its result in CharStack, and a program made by Glyph() gives hsbw,
  // rmoveto, its body and endchar there. With fewer than three entries there is no body to cut
  // out, so an empty list can mean an empty body as well as a glyph that was not found.
  Decoder.DecodeCharstring(Name);
  const auto& ops = Decoder.CharStack();
  if (ops.size() < 3) return {};
  return {ops.begin() + 2, ops.end() - 1};
}

// One glyph, "space", in a font without charset and encoding.
std::vector<std::string> OneGlyph(const std::string& Program) {
  CFFFont font;
  font.Glyphs = {CharString().Op(kEndchar).Bytes(), Program};
  const auto decoder = Load(font.Build());
  return Body(*decoder, "space");
}

TEST(CFFDecoder, BareFontWithoutCharsetOrEncoding) {
  CFFFont font;
  const std::string square = CharString().N(500).N(100).N(0).Op(kRmoveto).N(50).N(0).Op(kRlineto).Op(kEndchar).Bytes();
  font.Glyphs = {square, square, square, square};
  const auto decoder = Load(font.Build());
  ASSERT_EQ(decoder->CharStringCount(), 4);
  EXPECT_FALSE(decoder->IsCIDFont());
  const char* names[] = {".notdef", "space", "exclam", "quotedbl"};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(decoder->GetCharStringName(i), names[i]);
  EXPECT_EQ(decoder->GetEncoding()[33], "exclam");
  EXPECT_EQ(decoder->GetEncoding()[65], "A");
  EXPECT_DOUBLE_EQ(decoder->FontMatrixScaling(), 1.0);

  bool drawn = false;
  EXPECT_EQ(DrawGlyph(*decoder, "space", &drawn).Log(), "MLZ");
  EXPECT_TRUE(drawn);
  // 500 is the width: the first rmoveto has an odd operand count.
  const std::vector<std::string> expected = {"hsbw(0,0)", "rmoveto(100,0)", "rlineto(50,0)", "endchar"};
  EXPECT_EQ(decoder->CharStack(), expected);
  EXPECT_EQ(DrawGlyph(*decoder, ".notdef", &drawn).Log(), "");  // the predefined charset leaves glyph 0 blank
  EXPECT_FALSE(drawn);
  EXPECT_EQ(DrawGlyph(*decoder, "A", &drawn).Log(), "");
  EXPECT_FALSE(drawn);
  // A name the font lacks leaves just the opening hsbw, without an endchar.
  EXPECT_EQ(decoder->CharStack(), std::vector<std::string>{"hsbw(0,0)"});
}

// Each operand is written as the first item of a FontMatrix entry and read back through the
// scaling. The 32-bit case holds 256, giving 256 * 1000 = 256000; the real 5E-4 gives 0.0005 *
// 1000 = 0.5. A first item of 0 would shrink the glyphs to a point, so it leaves the scaling at 1.
TEST(CFFDecoder, DictNumbers) {
  // The first FontMatrix item, times 1000, becomes the glyph scaling.
  struct Case {
    std::string operand;
    double scaling;
  };
  const Case cases[] = {
      {"\x1C\xFF\x9C", -100000},                         // 28: 16-bit -100
      {std::string("\x1D\x00\x00\x01\x00", 5), 256000},  // 29: 32-bit 256
      {std::string("\xF7\x00", 2), 108000},              // 247 0: 108
      {std::string("\xFB\x00", 2), -108000},             // 251 0: -108
      {"\x1E\xA0\x01\xFF", 1.0},                         // real .001
      {"\x1E\x5C\x4F", 0.5},                             // real 5E-4
      {"\x1E\xE2\xA5\xFF", -2500},                       // real -2.5
      {std::string("\x8B", 1), 1.0},                     // 0 keeps the default
  };
  for (const Case& c : cases) {
    CFFFont font;
    font.Glyphs = {CharString().Op(kEndchar).Bytes(), Glyph(CharString().N(100).N(0).Op(kRlineto).Bytes())};
    font.TopExtra = c.operand + std::string("\x8B\x8B", 2) + "\x0C\x07";
    const auto decoder = Load(font.Build());
    EXPECT_DOUBLE_EQ(decoder->FontMatrixScaling(), c.scaling) << testing::PrintToString(c.operand);
  }
  // The scaling applies when drawing.
  CFFFont font;
  font.Glyphs = {CharString().Op(kEndchar).Bytes(), Glyph(CharString().N(100).N(0).Op(kRlineto).Bytes())};
  font.TopExtra = std::string("\x1E\x5C\x4F\x8B\x8B\x0C\x07");
  const auto decoder = Load(font.Build());
  EXPECT_DOUBLE_EQ(DrawGlyph(*decoder, "space").Contours()[0][1].X, 50);
}

TEST(CFFDecoder, CIDKeyedFont) {
  CFFFont font;
  font.CIDKeyed = true;
  // With fewer than 1240 subroutines the bias is 107, so operand -107 calls subroutine 0. Glyphs 1
  // and 2 share this program and differ only in the font dictionary whose subroutines the call
  // reaches.
  const std::string callLocal = Glyph(CharString().N(-107).Op(kCallsubr).Bytes());
  font.Glyphs = {CharString().Op(kEndchar).Bytes(), callLocal, callLocal, Glyph("")};
  // Glyph 0 is CID 0 by definition and has no entry, so glyphs 1, 2 and 3 are CIDs 5, 7 and 9.
  // FDSelect does count glyph 0 and has four entries.
  font.Charset = {5, 7, 9};
  font.FDSelect = {0, 0, 1, 1};
  font.FontDictSubrs = {{CharString().N(10).N(0).Op(kRlineto).Op(kReturn).Bytes()},
                        {CharString().N(0).N(10).Op(kRlineto).Op(kReturn).Bytes()}};
  const auto decoder = Load(font.Build());
  EXPECT_TRUE(decoder->IsCIDFont());
  ASSERT_EQ(decoder->CharStringCount(), 4);
  EXPECT_EQ(decoder->GetCharStringName(0), "CID:0");
  EXPECT_EQ(decoder->GetCharStringName(3), "CID:9");
  struct Case {
    const char* name;
    std::vector<std::string> body;
  };
  // The number after "GID:" is looked up as a CID first and as a glyph index only when no CID
  // matches. 9 finds glyph 3, whose body is empty; 50 is neither a CID nor a glyph, and gives the
  // same empty result.
  const Case cases[] = {
      {"GID:5", {"rlineto(10,0)"}},  // CID 5, font dictionary 0
      {"CID:7", {"rlineto(0,10)"}},  // font dictionary 1
      {"GID:2", {"rlineto(0,10)"}},  // no CID 2: glyph 2 itself (CID 7)
      {"GID:9", {}},
      {"GID:50", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Body(*decoder, c.name), c.body) << c.name;
}

TEST(CFFDecoder, SubroutineBias) {
  struct Case {
    size_t count;
    int32_t index;
    bool global;
    // True when the call reaches subroutine 0, the one that draws. A false case may still hit a
    // subroutine: with 1240 of them operand -107 means -107 + 1131 = 1024, which only returns.
    bool found;
  };
  // The bias added to the operand is 107 below 1240 subroutines, 1131 below 33900 and 32768 from
  // there on, so the counts sit on both sides of the first step and on the second. The last case
  // asks for 1133 + 107 = 1240, past the final index 1238.
  const Case cases[] = {
      {1239, -107, false, true}, {1240, -1131, false, true}, {33900, -32768, false, true},
      {1239, -107, true, true},  {1240, -107, false, false}, {1239, 1133, false, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> subrs(c.count, CharString().Op(kReturn).Bytes());
    subrs[0] = CharString().N(10).N(20).Op(kRlineto).Op(kReturn).Bytes();
    CFFFont font;
    (c.global ? font.GlobalSubrs : font.LocalSubrs) = subrs;
    const std::string call =
        CharString().Big(c.index, true).Op(c.global ? kCallgsubr : kCallsubr).N(1).N(1).Op(kRlineto).Bytes();
    font.Glyphs = {CharString().Op(kEndchar).Bytes(), Glyph(call)};
    const auto decoder = Load(font.Build());
    std::vector<std::string> expected = {"rlineto(1,1)"};
    if (c.found) expected.insert(expected.begin(), "rlineto(10,20)");
    EXPECT_EQ(Body(*decoder, "space"), expected) << c.count << " " << c.index;
  }
}

// Decoding a mask depends on the number of stems declared so far, since the mask has one bit per
// stem, rounded up to whole bytes. Nine stems need two bytes; if one were read, the second would
// be taken for an operand and disturb the rmoveto that follows.
TEST(CFFDecoder, StemsAndMasks) {
  CharString nineStems;
  for (int i = 0; i < 9; ++i) nineStems.N(i * 20).N(10);
  const std::string mask9 = "\xFF\x80";
  const std::string nine = "hintmask(1,1,1,1,1,1,1,1,1)";
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> ops;  // after hsbw, before endchar
    std::vector<std::string> globals = {};
  };
  // In the third case two numbers are pending when hintmask arrives, so they become a vstem, the
  // count is two, and the top bits of 0x40 read as 0 and 1. In the last case the 0x8B would decode
  // as the operand 0 if hintmask did not consume it.
  const Case cases[] = {
      {"hstemhm with an odd count takes a width",
       CharString().N(50).N(10).N(20).N(30).N(40).Op(kHstemhm).N(0).N(0).Op(kRmoveto).Bytes(),
       {"hstem(10,20,30,40)", "rmoveto(0,0)"}},
      {"hintmask after nine stems reads two bytes",
       CharString(nineStems).Op(kHstem).Op(kHintmask).Raw(mask9).N(5).N(5).Op(kRmoveto).Bytes(),
       {"hstem(0,10,20,10,40,10,60,10,80,10,100,10,120,10,140,10,160,10)", nine, "rmoveto(5,5)"}},
      {"operands before hintmask are vertical stems",
       CharString().N(10).N(20).Op(kHstem).N(30).N(40).Op(kHintmask).Raw("\x40").N(5).N(5).Op(kRmoveto).Bytes(),
       {"hstem(10,20)", "vstem(30,40)", "hintmask(0,1)", "rmoveto(5,5)"}},
      {"hintmask in a global subroutine counts the caller's stems",
       CharString(nineStems).Op(kHstem).N(-107).Op(kCallgsubr).N(5).N(5).Op(kRmoveto).Bytes(),
       {"hstem(0,10,20,10,40,10,60,10,80,10,100,10,120,10,140,10,160,10)", nine, "rmoveto(5,5)"},
       {CharString().Op(kHintmask).Raw(mask9).Op(kReturn).Bytes()}},
      {"cntrmask without stems reads no byte",
       CharString().Op(kCntrmask).N(5).N(5).Op(kRmoveto).Bytes(),
       {"cntrmask()", "rmoveto(5,5)"}},
      {"hintmask without stems reads one byte",
       CharString().Op(kHintmask).Raw("\x8B").N(5).N(5).Op(kRmoveto).Bytes(),
       {"hintmask()", "rmoveto(5,5)"}},
  };
  for (const Case& c : cases) {
    CFFFont font;
    font.GlobalSubrs = c.globals;
    // These programs are not wrapped in Glyph(), because the leading rmoveto would settle the
    // width before the stem operator under test could take it.
    font.Glyphs = {CharString().Op(kEndchar).Bytes(), CharString().Raw(c.program).Op(kEndchar).Bytes()};
    const auto decoder = Load(font.Build());
    decoder->DecodeCharstring("space");
    const auto& ops = decoder->CharStack();
    EXPECT_EQ(std::vector<std::string>(ops.begin() + 1, ops.end() - 1), c.ops) << c.what;
  }
}

// The flex entries list six coordinate pairs and then the flex depth, 50 where the operator has
// none of its own. For escape 36 the last dy undoes the others: -(2 + 4 + 8) = -14. For escape 37
// the eleventh operand belongs to the longer direction: offsets summing to (50,5) take it as dx =
// 7 and get dy = -5, while (5,50) take it as dy.
TEST(CFFDecoder, CurveOperators) {
  struct Case {
    std::vector<int32_t> operands;
    int32_t op;  // escape operators as 1200 + code
    std::vector<std::string> ops;
  };
  // Coordinates an operator leaves out are filled in. For op 30, operands 1 2 3 4 start vertically
  // as (0,1), go on by (2,3) and end horizontally as (4,0); a fifth operand replaces that last 0.
  // Op 8 uses six operands at a time and drops the seventh here.
  const Case cases[] = {
      {{1, 2, 3, 4}, 30, {"rrcurveto(0,1,2,3,4,0) vh1"}},
      {{1, 2, 3, 4, 5}, 30, {"rrcurveto(0,1,2,3,4,5) vh1"}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 31, {"rrcurveto(1,0,2,3,0,4) hv4", "rrcurveto(0,5,6,7,8,9) hv5"}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
       30,
       {"rrcurveto(0,1,2,3,4,0) vh1", "rrcurveto(5,0,6,7,0,8) vh2", "rrcurveto(0,9,10,11,12,13) vh3"}},
      {{1, 2, 3, 4, 5}, 26, {"rrcurveto(1,2,3,4,0,5) vv"}},
      {{1, 2, 3, 4, 5}, 27, {"rrcurveto(2,1,3,4,5,0) hh"}},
      {{1, 2, 3, 4, 5, 6, 7, 8}, 24, {"rrcurveto(1,2,3,4,5,6)", "rlineto(7,8) cl"}},
      {{1, 2, 3, 4, 5, 6, 7, 8}, 25, {"rlineto(1,2)", "rrcurveto(3,4,5,6,7,8) lc"}},
      {{1, 2, 3}, 6, {"rlineto(1,0)", "rlineto(0,2)", "rlineto(3,0)"}},
      {{1, 2}, 7, {"rlineto(0,1)", "rlineto(2,0)"}},
      {{1, 2, 3, 4, 5, 6, 7}, 8, {"rrcurveto(1,2,3,4,5,6) rr"}},
      // hflex with dy2 = 30 ends on the line it started from.
      {{10, 20, 30, 40, 50, 60, 70}, 1234, {"t2flex(10,0,20,30,40,0,50,0,60,-30,70,0,50)"}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 1235, {"t2flex(1,2,3,4,5,6,7,8,9,10,11,12,13)"}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 1236, {"t2flex(1,2,3,4,5,0,6,0,7,8,9,-14,50)"}},
      {{10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 7}, 1237, {"t2flex(10,1,10,1,10,1,10,1,10,1,7,-5,50)"}},
      {{1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 7}, 1237, {"t2flex(1,10,1,10,1,10,1,10,1,10,-5,7,50)"}},
      {{}, 0, {"Unknown: 0"}},
  };
  for (const Case& c : cases) {
    CharString body;
    for (const int32_t v : c.operands) body.N(v);
    if (c.op >= 1200)
      body.Esc(c.op - 1200);
    else
      body.Op(c.op);
    EXPECT_EQ(OneGlyph(Glyph(body.Bytes())), c.ops) << c.op;
  }
  // The flex curves come back to y = 0.
  CFFFont font;
  font.Glyphs = {CharString().Op(kEndchar).Bytes(),
                 Glyph(CharString().N(10).N(20).N(30).N(40).N(50).N(60).N(70).Esc(34).Bytes())};
  const auto decoder = Load(font.Build());
  const RecordingCanvas canvas = DrawGlyph(*decoder, "space");
  EXPECT_EQ(canvas.Log(), "MCCZ");
  EXPECT_DOUBLE_EQ(canvas.Contours()[0].back().Y, 0);
  // The x offsets add up: 10 + 20 + 40 + 50 + 60 + 70 = 250; the third operand, 30, is the dy that
  // is taken back.
  EXPECT_DOUBLE_EQ(canvas.Contours()[0].back().X, 250);
}

TEST(CFFDecoder, ArithmeticAndStorage) {
  struct Case {
    const char* what;
    std::string program;  // its results are written out by hstem
    const char* stems;
  };
  // All numbers are pushed first, then the escape operators run in order, so several operators
  // work on one stack. For "and or not", 1 0 1 0 becomes 1 0 0, then 1 0, then 1 1.
  const auto ops = [](std::initializer_list<int32_t> Numbers, std::initializer_list<int32_t> Escapes) {
    CharString c;
    for (const int32_t n : Numbers) c.N(n);
    for (const int32_t e : Escapes) c.Esc(e);
    return c.Bytes();
  };
  // hstem prints the whole stack, which shows leftovers as well as results. roll reduces its shift
  // by the count, so 100 over three items acts as 100 mod 3 = 1, and a count of 9 is cut to the
  // two items there are. A negative index copies the top item, and one below the stack gives 0.
  // Using place 40 stores nothing and pushes nothing.
  const Case cases[] = {
      {"add", ops({3, 4}, {10}), "hstem(7)"},
      {"sub", ops({10, 4}, {11}), "hstem(6)"},
      {"div", ops({1, 3}, {12}), "hstem(0.333333)"},
      {"div by 0", ops({5, 0}, {12}), "hstem(0)"},
      {"mul", ops({2, 3}, {24}), "hstem(6)"},
      {"abs neg", ops({-5}, {9, 14}), "hstem(-5)"},
      {"sqrt", ops({9}, {26}), "hstem(3)"},
      {"sqrt of a negative", ops({-9}, {26}), "hstem(0)"},
      {"and or not", ops({1, 0, 1, 0}, {3, 4, 5}), "hstem(1,1)"},
      {"eq", ops({4, 4}, {15}), "hstem(1)"},
      {"drop dup exch", ops({1, 2, 7}, {18, 27, 28}), "hstem(1,2,2)"},
      {"index", ops({10, 20, 30, 1}, {29}), "hstem(10,20,30,20)"},
      {"index below the stack", ops({10, 5}, {29}), "hstem(10,0)"},
      {"index negative", ops({10, 20, -1}, {29}), "hstem(10,20,20)"},
      {"roll", ops({1, 2, 3, 3, 1}, {30}), "hstem(3,1,2)"},
      {"roll back", ops({1, 2, 3, 3, -1}, {30}), "hstem(2,3,1)"},
      {"roll far", ops({1, 2, 3, 3, 100}, {30}), "hstem(3,1,2)"},
      {"roll more than the stack", ops({1, 2, 9, 1}, {30}), "hstem(2,1)"},
      {"ifelse true", ops({1, 2, 3, 4}, {22}), "hstem(1)"},
      {"ifelse false", ops({1, 2, 5, 4}, {22}), "hstem(2)"},
      {"put get", ops({42, 3}, {kPut}) + ops({3}, {kGet}), "hstem(42)"},
      {"put get outside the transient array", ops({42, 40}, {kPut}) + ops({40}, {kGet}), "hstem()"},
      {"fixed point", CharString().Fixed(1.5).Fixed(-0.25).Bytes(), "hstem(1.5,-0.25)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OneGlyph(Glyph(c.program + std::string(1, kHstem))), std::vector<std::string>{c.stems}) << c.what;
  }
  const auto random = OneGlyph(Glyph(ops({}, {23}) + std::string(1, kHstem)));
  ASSERT_EQ(random.size(), 1u);
  const double value = std::stod(random[0].substr(6));
  EXPECT_GT(value, 0);
  EXPECT_LE(value, 1);
}

// An endchar with four operands composes two glyphs: the x and y offset of the accent, then the
// base and the accent as StandardEncoding codes, here 65 for A and 194 for acute. A fifth operand
// in front is the width, which is how seac5 differs from seac4, and both must draw the same.
TEST(CFFDecoder, AccentedCharactersThroughEndchar) {
  const auto build = [](const std::string& Acute) {
    CFFFont font;
    font.Strings = {"seac4", "seac5"};
    font.Charset = {34, 125, 391, 392};  // A, acute, seac4, seac5
    font.Glyphs = {CharString().Op(kEndchar).Bytes(),
                   Glyph(CharString().N(100).N(0).Op(kRlineto).N(0).N(100).Op(kRlineto).Bytes()), Acute,
                   CharString().N(100).N(600).N(65).N(194).Op(kEndchar).Bytes(),
                   CharString().N(500).N(100).N(600).N(65).N(194).Op(kEndchar).Bytes()};
    return Load(font.Build());
  };
  const auto decoder = build(Glyph(CharString().N(50).N(50).Op(kRlineto).Bytes()));
  for (const char* name : {"seac4", "seac5"}) {
    bool drawn = false;
    const RecordingCanvas canvas = DrawGlyph(*decoder, name, &drawn);
    EXPECT_TRUE(drawn) << name;
    EXPECT_EQ(canvas.Log(), "MLLZMLZ") << name;
    ASSERT_EQ(canvas.Contours().size(), 2u) << name;
    EXPECT_DOUBLE_EQ(canvas.Contours()[1][0].X, 100) << name;
    EXPECT_DOUBLE_EQ(canvas.Contours()[1][1].Y, 650) << name;
  }
  // An accent that is an accented character itself adds nothing.
  const auto nested = build(CharString().N(0).N(0).N(65).N(194).Op(kEndchar).Bytes());
  EXPECT_EQ(DrawGlyph(*nested, "seac4").Log(), "MLLZ");
}

// An OpenType wrapper with one table directory entry.
std::string OpenType(const std::string& CFF, uint32_t Offset, const char* Tag) {
  std::string out = "OTTO";
  // One table, followed by the three search fields. With the 4-byte tag this makes 12 bytes, and
  // the directory entry adds 16, so Offset must be at least 28 or the resize below would cut into
  // the entry.
  out += std::string("\x00\x01\x00\x10\x00\x00\x00\x00", 8);
  out += Tag;
  out += std::string(4, '\0');
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((Offset >> shift) & 0xFF);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((CFF.size() >> shift) & 0xFF);
  out.resize(Offset, '\0');
  return out + CFF;
}

TEST(CFFDecoder, OpenTypeWrapper) {
  CFFFont font;
  font.Glyphs = {CharString().Op(kEndchar).Bytes(), Glyph(CharString().N(100).N(0).Op(kRlineto).Bytes())};
  const auto decoder = Load(OpenType(font.Build(), 1024, "CFF "));
  EXPECT_EQ(decoder->CharStringCount(), 2);
  EXPECT_EQ(DrawGlyph(*decoder, "space").Log(), "MLZ");

  TPDFType1Decoder without;
  platform::TMemoryStream stream;
  stream.LoadFromString(OpenType(font.Build(), 1024, "glyf"));
  EXPECT_FALSE(without.LoadCFFFromStream(stream));
  EXPECT_EQ(without.CharStringCount(), 0);
}

TEST(CFFDecoder, HostileProgramsStayBounded) {
  CFFFont font;
  font.LocalSubrs = {
      CharString().N(-107).Op(kCallsubr).N(-107).Op(kCallsubr).N(1).N(1).Op(kRlineto).Op(kReturn).Bytes()};
  CharString many;
  for (int i = 0; i < 600; ++i) many.N(1);
  font.Glyphs = {CharString().Op(kEndchar).Bytes(), Glyph(CharString().N(-107).Op(kCallsubr).Bytes()),
                 Glyph(many.Op(kHstem).Bytes()), CharString().Raw("\xFF\x01").Bytes(),
                 CharString().Raw("\x0C").Bytes()};
  const auto decoder = Load(font.Build());
  const auto start = std::chrono::steady_clock::now();
  DrawGlyph(*decoder, "space");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  decoder->DecodeCharstring("exclam");
  ASSERT_GE(decoder->CharStack().size(), 3u);
  // 512 commas separate 513 numbers, so the other 87 pushed were not kept.
  EXPECT_EQ(std::count(decoder->CharStack()[2].begin(), decoder->CharStack()[2].end(), ','), 512);
  for (const char* name : {"quotedbl", "numbersign"}) EXPECT_EQ(DrawGlyph(*decoder, name).Log(), "") << name;

  // Glyphs that run into the limits spend the decoder's work budget: once it
  // is gone, even an ordinary glyph draws nothing.
  CFFFont bombs;
  CharString fanOut;
  for (int i = 0; i < 8; ++i) fanOut.N(-107).Op(kCallsubr).N(1).N(1).Op(kRlineto);
  bombs.LocalSubrs = {fanOut.Op(kReturn).Bytes()};
  const std::string square = Glyph(CharString().N(10).N(0).Op(kRlineto).Bytes());
  // Glyphs 1 and 500 are the same plain outline, one drawn before the others are decoded and one
  // after, so the only difference between them is the budget spent in between.
  bombs.Glyphs.assign(500, Glyph(CharString().N(-107).Op(kCallsubr).Bytes()));
  bombs.Glyphs[1] = square;
  bombs.Glyphs.push_back(square);
  const auto spent = Load(bombs.Build());
  EXPECT_EQ(DrawGlyph(*spent, "GID:1").Log(), "MLZ");
  for (int i = 2; i < 500; ++i) spent->DecodeCharstring("GID:" + std::to_string(i));
  EXPECT_EQ(DrawGlyph(*spent, "GID:500").Log(), "");

  // Every cut of a small CID-keyed font, and a byte changed at every place:
  // loading and drawing every glyph of what is left never fails.
  CFFFont small;
  small.CIDKeyed = true;
  small.GlobalSubrs = {CharString().N(1).N(2).Op(kHstem).Op(kHintmask).Raw("\xC0").Op(kReturn).Bytes()};
  small.Glyphs = {CharString().Op(kEndchar).Bytes(), Glyph(CharString().N(-107).Op(kCallsubr).Bytes()),
                  Glyph(CharString().N(-107).Op(kCallgsubr).N(1).N(2).N(3).N(4).Op(30).Bytes())};
  small.Charset = {5, 7};
  small.FDSelect = {0, 0, 1};
  small.FontDictSubrs = {{CharString().N(10).N(0).Op(kRlineto).Op(kReturn).Bytes()}, {}};
  const std::string program = small.Build();
  // Each position is used twice: once keeping just the bytes before it, once keeping the whole
  // font with that byte inverted. At cut == size nothing is left to invert, and the intact font
  // runs twice.
  for (size_t cut = 0; cut <= program.size(); ++cut) {
    for (const bool flip : {false, true}) {
      std::string bytes = program.substr(0, cut);
      if (flip && cut < program.size()) bytes += static_cast<char>(~program[cut]) + program.substr(cut + 1);
      TPDFType1Decoder damaged;
      platform::TMemoryStream stream;
      stream.LoadFromString(bytes);
      damaged.LoadCFFFromStream(stream);
      for (int32_t i = 0; i < damaged.CharStringCount(); ++i) DrawGlyph(damaged, damaged.GetCharStringName(i));
    }
  }
}

}  // namespace
