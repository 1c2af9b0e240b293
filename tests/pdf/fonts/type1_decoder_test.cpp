// The Type 1 side of the decoder on small programs written in code.
#include "pdf/fonts/type1_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "pdf/core/structure.h"
#include "tests/pdf/fonts/font_program_builder.h"
#include "tests/support/glyph_drawing.h"
#include "tests/support/recording_canvas.h"

namespace {

using pdf::TPDFType1Decoder;
using testsupport::CharString;
using testsupport::DrawGlyph;
using testsupport::RecordingCanvas;
using testsupport::Type1Font;

// Type 1 operators.
enum : int32_t { kRlineto = 5, kClosepath = 9, kCallsubr = 10, kReturn = 11, kHsbw = 13, kEndchar = 14, kRmoveto = 21 };
// These are the second bytes of two-byte operators, so they go through Esc and not Op: the same 6
// sent as a one-byte operator would mean another instruction.
enum : int32_t { kSeac = 6, kCallOtherSubr = 16, kPop = 17, kSetCurrentPoint = 33 };

// A square 400 wide and 500 high, its corner 100 right of the side bearing.
std::string Square(int32_t Sbx = 50) {
  // clang-format off
  return CharString()
      .N(Sbx).N(600).Op(kHsbw)
      .N(100).N(0).Op(kRmoveto)
      .N(400).N(0).Op(kRlineto)
      .N(0).N(500).Op(kRlineto)
      .Op(kClosepath).Op(kEndchar)
      .Bytes();
  // clang-format on
}

// The order of the entries matters: .notdef is glyph 0 and A is glyph 1, and tests reach them by
// index as well as by name. Glyphs appended by a test start at index 2.
Type1Font SquareFont() {
  Type1Font font;
  font.CharStrings = {{".notdef", CharString().N(0).N(500).Op(kHsbw).Op(kEndchar).Bytes()}, {"A", Square()}};
  return font;
}

// The three calls run in the order of the program: split it into portions, read the clear-text
// dictionary, then decrypt the private part with its Subrs and CharStrings. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value, so a decoder comes back even
// after a failure.
std::unique_ptr<TPDFType1Decoder> Load(const Type1Font& Font) {
  auto decoder = std::make_unique<TPDFType1Decoder>();
  EXPECT_TRUE(decoder->LoadPFBFromString(Font.Pfb()));
  EXPECT_TRUE(decoder->DecodeFontDict());
  EXPECT_TRUE(decoder->DecodeEncryptedPortion());
  return decoder;
}

// Entry must match a logged operation in full, name and operands, as in "rlineto(100,0)". The
// glyph has to be drawn first, since interpreting it is what fills the log.
bool HasOperation(const TPDFType1Decoder& Decoder, const std::string& Entry) {
  const auto& ops = Decoder.CharStack();
  return std::find(ops.begin(), ops.end(), Entry) != ops.end();
}

TEST(Type1Decoder, LoadsPfbAndDrawsAGlyph) {
  const auto decoder = Load(SquareFont());
  EXPECT_EQ(decoder->FontDict()->StringValue("FontName"), "Test");
  ASSERT_NE(decoder->FontBBox(), nullptr);
  EXPECT_EQ(decoder->FontBBox()->Count(), 4);
  EXPECT_EQ(decoder->GetEncoding()[65], "A");
  EXPECT_EQ(decoder->LenIV(), 4);  // no /lenIV in the Private dictionary
  ASSERT_EQ(decoder->CharStringCount(), 2);
  EXPECT_EQ(decoder->GetCharStringName(1), "A");
  // An index one past the last glyph gives an empty name instead of failing.
  EXPECT_EQ(decoder->GetCharStringName(2), "");

  bool drawn = false;
  const RecordingCanvas canvas = DrawGlyph(*decoder, "A", &drawn);
  EXPECT_TRUE(drawn);
  // One letter per path call: the move, the two lines and the close.
  EXPECT_EQ(canvas.Log(), "MLLZ");
  ASSERT_EQ(canvas.Contours().size(), 1u);
  // Points are absolute and include the side bearing: 50 + 100 = 150 for the start, then 150 + 400
  // = 550 and 0 + 500 = 500 for the third point.
  EXPECT_DOUBLE_EQ(canvas.Contours()[0][0].X, 150);
  EXPECT_DOUBLE_EQ(canvas.Contours()[0][2].X, 550);
  EXPECT_DOUBLE_EQ(canvas.Contours()[0][2].Y, 500);
  const std::vector<std::string> expected = {"hsbw(50,600)",   "rmoveto(100,0)", "rlineto(400,0)",
                                             "rlineto(0,500)", "closepath",      "endchar"};
  // The log keeps the operands as the charstring gives them, relative and not summed up, and the
  // hsbw that paints nothing is in it too.
  EXPECT_EQ(decoder->CharStack(), expected);
  // The shape is drawn again from the cache, 250 units further right.
  const RecordingCanvas moved = DrawGlyph(*decoder, "A", &drawn, 250);
  EXPECT_TRUE(drawn);
  // 150 from the first drawing plus the offset of 250.
  EXPECT_DOUBLE_EQ(moved.Contours()[0][0].X, 400);
}

TEST(Type1Decoder, PfbSegments) {
  const Type1Font font = SquareFont();
  const std::string pfb = font.Pfb();
  {
    TPDFType1Decoder decoder;  // a PFA text program is not a PFB file
    EXPECT_FALSE(decoder.LoadPFBFromString(font.ClearText()));
    EXPECT_TRUE(decoder.ClearTextPortion().empty());
    // The refused load left no portions behind, so there is nothing to decrypt.
    EXPECT_FALSE(decoder.DecodeEncryptedPortion());
    EXPECT_FALSE(decoder.LoadPFBFromString(""));
  }
  {
    TPDFType1Decoder decoder;  // cut inside the binary segment
    EXPECT_FALSE(decoder.LoadPFBFromString(pfb.substr(0, pfb.size() / 2)));
    // The text segment lies whole before the cut, so it is kept although the load reports failure.
    EXPECT_EQ(decoder.ClearTextPortion(), font.ClearText());
  }
  {
    // The binary part in two segments: the second becomes the third portion.
    const std::string binary = font.EncryptedPortion();
    const size_t half = binary.size() / 2;
    // A PFB segment is the byte 128, a type (1 text, 2 binary), the length in four bytes with the
    // lowest first, then the data. A length of 300 is written 2C 01 00 00. The end marker, type 3,
    // has no length and is added by hand below.
    const auto segment = [](int Type, const std::string& Bytes) {
      std::string s = {static_cast<char>(128), static_cast<char>(Type)};
      for (int shift = 0; shift < 32; shift += 8) s += static_cast<char>((Bytes.size() >> shift) & 0xFF);
      return s + Bytes;
    };
    TPDFType1Decoder decoder;
    EXPECT_TRUE(decoder.LoadPFBFromString(segment(1, font.ClearText()) + segment(2, binary.substr(0, half)) +
                                          segment(2, binary.substr(half)) + segment(1, font.FixedPortion()) +
                                          std::string{static_cast<char>(128), 3}));
    EXPECT_EQ(decoder.FixedContentPortion(), binary.substr(half));
    // Only the first half of the cipher text is left as the encrypted portion. How far decoding
    // gets depends on where the cut falls, so its result is not checked, only that fewer than both
    // glyphs are found.
    decoder.DecodeEncryptedPortion();
    EXPECT_LT(decoder.CharStringCount(), 2);
  }
}

TEST(Type1Decoder, FontFileStreamLengths) {
  const Type1Font font = SquareFont();
  const std::string clear = font.ClearText(), binary = font.EncryptedPortion(), fixed = font.FixedPortion();
  // result is what the load must return and glyph whether "A" can be drawn afterwards. They are
  // separate because a load may report failure and still leave a usable font.
  struct Case {
    const char* what;
    int64_t l1, l2, l3;
    bool result;
    bool glyph;
  };
  const auto n1 = static_cast<int64_t>(clear.size()), n2 = static_cast<int64_t>(binary.size()),
             n3 = static_cast<int64_t>(fixed.size());
  // The last case asks for ten bytes more than the stream holds after the clear text: the load
  // returns false, yet the glyph draws from the bytes that are there.
  const Case cases[] = {
      {"exact", n1, n2, n3, true, true},
      {"no Length3", n1, n2, 0, true, true},
      {"Length1 0", 0, n2, n3, false, false},
      {"Length2 0", n1, 0, n3, false, false},
      {"Length2 too long", n1, n2 + n3 + 10, n3, false, true},
  };
  for (const Case& c : cases) {
    pdf::TPDFStructure structure;
    pdf::TPDFStream* stream = structure.NewStream(clear + binary + fixed, true);
    // Length2 is held in an indirect object resolved through OnFindObject.
    pdf::TPDFNumeric* length2 = structure.NewNumeric(static_cast<double>(c.l2));
    stream->Dictionary()->Add("Length1", structure.NewNumeric(static_cast<double>(c.l1)));
    stream->Dictionary()->Add("Length2", structure.NewIndirectRef(7, 0));
    stream->Dictionary()->Add("Length3", structure.NewNumeric(static_cast<double>(c.l3)));
    TPDFType1Decoder decoder;
    // The handler captures the pointer by value, and structure is declared before decoder, so it
    // outlives the decoder that calls back into it.
    decoder.OnFindObject = [length2](pdf::TPDFIndRef* Ref) -> pdf::TPDFObject* {
      return Ref->ObjNum == 7 ? length2 : nullptr;
    };
    EXPECT_EQ(decoder.LoadPFBFromPDFStream(*stream), c.result) << c.what;
    if (c.l1 == 0 || c.l2 == 0) {
      EXPECT_TRUE(decoder.ClearTextPortion().empty()) << c.what;
    }
    if (c.l3 == 0) {
      EXPECT_TRUE(decoder.FixedContentPortion().empty()) << c.what;
    }
    // Results are ignored here because the failing cases take the same path; what counts is
    // whether the glyph draws in the end.
    decoder.DecodeFontDict();
    decoder.DecodeEncryptedPortion();
    bool drawn = false;
    DrawGlyph(decoder, "A", &drawn);
    EXPECT_EQ(drawn, c.glyph) << c.what;
  }
}

TEST(Type1Decoder, ExplicitEncodingArray) {
  Type1Font font = SquareFont();
  font.EncodingText =
      "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n"
      "dup 65 /Aring put\ndup 200 /A put\nreadonly def";
  const auto decoder = Load(font);
  const auto encoding = decoder->GetEncoding();
  EXPECT_EQ(encoding[65], "Aring");
  EXPECT_EQ(encoding[200], "A");
  EXPECT_EQ(encoding[66], "B");  // unlisted codes keep their standard names
  std::string text;
  decoder->FontDict()->FindValueByKeyName("Encoding", false)->Output(text);
  // The dictionary entry lists only the codes set by "dup ... put", each followed by its name. The
  // loop that fills the array with .notdef leaves no trace in it.
  EXPECT_EQ(text, "[ 65 /Aring 200 /A ]");
}

TEST(Type1Decoder, ProcedureNamesAreLearned) {
  Type1Font font = SquareFont();
  // These are the names a font gives its own procedures for reading binary data and for storing a
  // CharStrings or Subrs entry. The decoder has to accept them in place of RD, ND and NP, or it
  // would find neither subroutines nor glyphs.
  font.RD = "-|";
  font.ND = "|-";
  font.NP = "|";
  font.Subrs = {CharString().N(0).N(300).Op(kRlineto).Op(kReturn).Bytes()};
  font.CharStrings.emplace_back(
      "B", CharString().N(0).N(600).Op(kHsbw).N(0).N(0).Op(kRmoveto).N(0).Op(kCallsubr).Op(kEndchar).Bytes());
  const auto decoder = Load(font);
  EXPECT_EQ(decoder->SubrCount(), 1);
  EXPECT_EQ(decoder->CharStringCount(), 3);
  EXPECT_EQ(DrawGlyph(*decoder, "A").Log(), "MLLZ");
  // The line comes from Subrs entry 0. The charstring has no closepath, so the closing Z shows
  // that endchar closes an open contour.
  EXPECT_EQ(DrawGlyph(*decoder, "B").Log(), "MLZ");
}

TEST(Type1Decoder, LenIVAndHexadecimalEexec) {
  {
    // lenIV -1: charstrings are not enciphered.
    Type1Font font = SquareFont();
    // LenIV tells the builder how to write the charstrings and PrivateExtra puts the value where
    // the decoder reads it; the two must agree.
    font.LenIV = -1;
    font.PrivateExtra = "/lenIV -1 def";
    const auto decoder = Load(font);
    EXPECT_EQ(decoder->LenIV(), -1);
    EXPECT_EQ(DrawGlyph(*decoder, "A").Log(), "MLLZ");
  }
  {
    // lenIV 2, and the private portion in the hexadecimal form of eexec.
    Type1Font font = SquareFont();
    font.LenIV = 2;
    font.PrivateExtra = "/lenIV 2 def";
    std::string hex;
    const std::string binary = font.EncryptedPortion();
    for (size_t i = 0; i < binary.size(); ++i) {
      static const char* digits = "0123456789abcdef";
      // The high digit goes first. The cast to uint8_t keeps a byte of 0x80 or more from becoming
      // a negative index where char is signed.
      hex += digits[static_cast<uint8_t>(binary[i]) >> 4];
      hex += digits[static_cast<uint8_t>(binary[i]) & 15];
      // A line break after every 32 bytes, or 64 digits, makes the decoder skip white space inside
      // the hexadecimal data.
      if (i % 32 == 31) hex += '\n';
    }
    pdf::TPDFStructure structure;
    const std::string clear = font.ClearText(), fixed = font.FixedPortion();
    pdf::TPDFStream* stream = structure.NewStream(clear + hex + fixed, false);
    stream->Dictionary()->Add("Length1", structure.NewNumeric(static_cast<double>(clear.size())));
    // Length2 counts the characters in the stream, so the digits and line breaks, not the bytes
    // they stand for.
    stream->Dictionary()->Add("Length2", structure.NewNumeric(static_cast<double>(hex.size())));
    stream->Dictionary()->Add("Length3", structure.NewNumeric(static_cast<double>(fixed.size())));
    TPDFType1Decoder decoder;
    EXPECT_TRUE(decoder.LoadPFBFromPDFStream(*stream));
    // DecodeFontDict is not called here: the private portion decodes without it.
    EXPECT_TRUE(decoder.DecodeEncryptedPortion());
    EXPECT_EQ(DrawGlyph(decoder, "A").Log(), "MLLZ");
  }
}

// Subrs 0-3 as the Type 1 format defines them for flex and hint replacement;
// othersubr 3 answers 3, so hint replacement calls the empty Subrs entry 3.
std::vector<std::string> FlexSubrs() {
  // Entry 0 ends a flex: it hands three operands to othersubr 0, pops the end point back and makes
  // it the current point. Entry 1 starts a flex and entry 2 records the point just moved to.
  return {
      CharString().N(3).N(0).Esc(kCallOtherSubr).Esc(kPop).Esc(kPop).Esc(kSetCurrentPoint).Op(kReturn).Bytes(),
      CharString().N(0).N(1).Esc(kCallOtherSubr).Op(kReturn).Bytes(),
      CharString().N(0).N(2).Esc(kCallOtherSubr).Op(kReturn).Bytes(),
      CharString().Op(kReturn).Bytes(),
  };
}

TEST(Type1Decoder, FlexAndHintReplacement) {
  Type1Font font = SquareFont();
  font.Subrs = FlexSubrs();
  // The glyph starts at (100,100). Its "4 1 3 callothersubr pop callsubr" offers subroutine 4,
  // which this font lacks, and calls the 3 that comes back; then entry 1 opens the flex.
  CharString glyph;
  // clang-format off
  glyph.N(0).N(600).Op(kHsbw).N(100).N(100).Op(kRmoveto).N(4).N(1).N(3).Esc(kCallOtherSubr).Esc(kPop)
      .Op(kCallsubr).N(1).Op(kCallsubr);
  // clang-format on
  // Reference point, then the six points of the two curves.
  const int32_t moves[7][2] = {{50, 0}, {-30, 10}, {30, 10}, {50, 0}, {50, 0}, {30, -10}, {-30, -10}};
  // Each move is followed by a call of entry 2. From (100,100) they reach (150,100), (120,110),
  // (150,120), (200,120), (250,120), (280,110) and (250,100).
  for (const auto& m : moves) glyph.N(m[0]).N(m[1]).Op(kRmoveto).N(2).Op(kCallsubr);
  // Flex height 50 and the absolute end point (250,100), then the call of entry 0 that turns the
  // recorded points into curves.
  glyph.N(50).N(250).N(100).N(0).Op(kCallsubr).Op(kEndchar);
  font.CharStrings.emplace_back("flex", glyph.Bytes());
  const auto decoder = Load(font);

  const RecordingCanvas canvas = DrawGlyph(*decoder, "flex");
  EXPECT_EQ(canvas.Log(), "MCCZ");
  ASSERT_EQ(canvas.Contours().size(), 1u);
  const testsupport::Contour c = canvas.Contours()[0];
  // The starting point and three points for each of the two curves; the moves inside the flex open
  // no contours.
  ASSERT_EQ(c.size(), 7u);
  // The first control point skips the reference point (150,100).
  EXPECT_DOUBLE_EQ(c[1].X, 120);
  EXPECT_DOUBLE_EQ(c[1].Y, 110);
  EXPECT_DOUBLE_EQ(c[6].X, 250);
  EXPECT_DOUBLE_EQ(c[6].Y, 100);
  EXPECT_TRUE(HasOperation(*decoder, "setcurrentpoint(250,100)"));
  EXPECT_EQ(std::count_if(decoder->CharStack().begin(), decoder->CharStack().end(),
                          [](const std::string& e) { return e.rfind("flex(", 0) == 0; }),
            1);
}

TEST(Type1Decoder, SubroutineNestingLimit) {
  // Subrs 0-16 each call the next; 17 runs at level 19, where its call of 18
  // is ignored while the rest of it still draws.
  Type1Font font = SquareFont();
  // The charstring itself is level 1, so entry k runs at level k + 2.
  for (int32_t k = 0; k < 17; ++k) font.Subrs.push_back(CharString().N(k + 1).Op(kCallsubr).Op(kReturn).Bytes());
  font.Subrs.push_back(CharString().N(18).Op(kCallsubr).N(100).N(0).Op(kRlineto).Op(kReturn).Bytes());
  font.Subrs.push_back(CharString().N(0).N(100).Op(kRlineto).Op(kReturn).Bytes());
  // clang-format off
  font.CharStrings.emplace_back(
      "deep", CharString().N(0).N(600).Op(kHsbw).N(0).N(0).Op(kRmoveto).N(0).Op(kCallsubr).N(99).Op(kCallsubr)
                  .N(0).N(50).Op(kRlineto).Op(kEndchar).Bytes());
  // clang-format on
  const auto decoder = Load(font);
  // The two lines are (100,0) from entry 17 and (0,50) from the glyph itself. The call of 99,
  // which is no entry, is ignored and does not stop what follows.
  const RecordingCanvas canvas = DrawGlyph(*decoder, "deep");
  EXPECT_EQ(canvas.Log(), "MLLZ");
  EXPECT_TRUE(HasOperation(*decoder, "rlineto(100,0)"));
  EXPECT_FALSE(HasOperation(*decoder, "rlineto(0,100)"));
}

TEST(Type1Decoder, AccentedCharacters) {
  // The accent's side bearing of 20 is repeated as the first operand of each seac, so the two
  // cancel out: the accent in Aacute starts at 50 + 100 = 150. Codes 65 and 194 are looked up in
  // the standard encoding, so the parts must bear the names A and acute.
  Type1Font font = SquareFont();
  // clang-format off
  font.CharStrings.emplace_back("acute", CharString().N(20).N(300).Op(kHsbw).N(0).N(0).Op(kRmoveto).N(50).N(50)
                                             .Op(kRlineto).Op(kClosepath).Op(kEndchar).Bytes());
  // clang-format on
  // Aacute: base A (65), accent acute (194) moved by (100, 600).
  font.CharStrings.emplace_back(
      "Aacute", CharString().N(50).N(600).Op(kHsbw).N(20).N(100).N(600).N(65).N(194).Esc(kSeac).Bytes());
  // Outer's base, breve (standard code 0xC6), is an accented character itself.
  font.CharStrings.emplace_back("breve",
                                CharString().N(0).N(600).Op(kHsbw).N(20).N(0).N(0).N(65).N(194).Esc(kSeac).Bytes());
  // A base is named by a standard code, which is why the nested composite had to be stored as
  // breve.
  font.CharStrings.emplace_back("Outer",
                                CharString().N(0).N(600).Op(kHsbw).N(20).N(0).N(0).N(0xC6).N(194).Esc(kSeac).Bytes());
  const auto decoder = Load(font);

  bool drawn = false;
  const RecordingCanvas canvas = DrawGlyph(*decoder, "Aacute", &drawn);
  EXPECT_TRUE(drawn);
  EXPECT_EQ(canvas.Log(), "MLLZMLZ");
  ASSERT_EQ(canvas.Contours().size(), 2u);
  // The accent starts at the base's side bearing moved by (adx, ady).
  EXPECT_DOUBLE_EQ(canvas.Contours()[1][0].X, 150);
  EXPECT_DOUBLE_EQ(canvas.Contours()[1][0].Y, 600);
  // Outer's base (breve) is an accented character itself: only the accent is drawn.
  EXPECT_EQ(DrawGlyph(*decoder, "Outer").Log(), "MLZ");
}

TEST(Type1Decoder, MissingGlyphsAndCache) {
  const auto decoder = Load(SquareFont());
  // The first pass interprets the name and the second meets the cached answer. drawn starts as
  // true so that a call that never sets it would show.
  for (int pass = 0; pass < 2; ++pass) {
    bool drawn = true;
    EXPECT_EQ(DrawGlyph(*decoder, "nosuchglyph", &drawn).Log(), "") << pass;
    EXPECT_FALSE(drawn) << pass;  // the cached shape keeps the first answer
    EXPECT_TRUE(decoder->CharStack().empty());
  }
  // "GID:" names reach a glyph by index; other forms find nothing here.
  EXPECT_EQ(DrawGlyph(*decoder, "GID:1").Log(), "MLLZ");
  // Glyphs are counted from 0, so 2 is one past the last.
  EXPECT_EQ(DrawGlyph(*decoder, "GID:2").Log(), "");
  EXPECT_EQ(DrawGlyph(*decoder, "U+0041").Log(), "");
  EXPECT_EQ(DrawGlyph(*decoder, "GID:x").Log(), "");
}

TEST(Type1Decoder, HostileCharStringsStayBounded) {
  Type1Font font = SquareFont();
  // Subr 0 calls itself twice: exponential work without a budget.
  font.Subrs = {CharString().N(0).Op(kCallsubr).N(0).Op(kCallsubr).N(1).N(1).Op(kRlineto).Op(kReturn).Bytes()};
  CharString numbers;
  // The last two numbers are 1998 % 100 = 98 and 1999 % 100 = 99, the pair rlineto must take from
  // the top of the overlong list.
  for (int i = 0; i < 2000; ++i) numbers.N(i % 100);
  font.CharStrings.emplace_back(
      "bomb", CharString().N(0).N(600).Op(kHsbw).N(0).N(0).Op(kRmoveto).N(0).Op(kCallsubr).Op(kEndchar).Bytes());
  font.CharStrings.emplace_back("numbers", numbers.Op(kRlineto).Op(kEndchar).Bytes());
  // A number cut off at the end, and an escape without its second byte.
  font.CharStrings.emplace_back("cut", CharString().N(0).N(600).Op(kHsbw).Raw("\xFF\x01").Bytes());
  font.CharStrings.emplace_back("escape", CharString().N(0).N(600).Op(kHsbw).Raw("\x0C").Bytes());
  // Two operands where seac takes five, and neither 5000 nor -3 is a character code.
  font.CharStrings.emplace_back("seac", CharString().N(5000).N(-3).Esc(kSeac).Bytes());
  const auto decoder = Load(font);
  const auto start = std::chrono::steady_clock::now();
  DrawGlyph(*decoder, "bomb");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The log has to stay bounded as well as the time. With the nesting limit alone, entry 0 would
  // run at levels 2 to 19, doubling each time: 262143 runs with a line each.
  EXPECT_LE(decoder->CharStack().size(), 9000u);
  // There is no moveto, so the line itself opens the contour.
  EXPECT_EQ(DrawGlyph(*decoder, "numbers").Log(), "MLZ");
  EXPECT_TRUE(HasOperation(*decoder, "rlineto(98,99)"));
  for (const char* name : {"cut", "escape", "seac"}) EXPECT_EQ(DrawGlyph(*decoder, name).Log(), "") << name;

  // Short and empty private portions.
  for (const std::string& binary : {std::string(), std::string("\x01\x02\x03"), std::string("eexec")}) {
    pdf::TPDFStructure structure;
    pdf::TPDFStream* stream = structure.NewStream(font.ClearText() + binary, false);
    stream->Dictionary()->Add("Length1", structure.NewNumeric(static_cast<double>(font.ClearText().size())));
    // Length2 is one more than the bytes present, so the load fails for each of the three, the
    // empty one included.
    stream->Dictionary()->Add("Length2", structure.NewNumeric(static_cast<double>(binary.size() + 1)));
    TPDFType1Decoder decoder2;
    EXPECT_FALSE(decoder2.LoadPFBFromPDFStream(*stream));
    // Three bytes are fewer than the four random bytes that open an eexec portion, so nothing is
    // left to decrypt.
    EXPECT_FALSE(decoder2.DecodeEncryptedPortion());
    EXPECT_TRUE(decoder2.DecryptedEncryptionPortion().empty());
  }
}

}  // namespace
