// Symbol and halftone coding made in the test: symbol dictionaries (both
// codings), text regions with every reference corner and transposition,
// refinement of instances, pattern dictionaries and halftone grids.
#include <gtest/gtest.h>

#include "pdf/images/jbig2_decoder.h"
#include "tests/pdf/images/jbig2_test_encoder.h"

namespace {

using namespace jbig2_test;

const std::vector<int> kATX = {3, -3, 2, -2}, kATY = {-1, -1, -2, -2};

Image Decode(const std::string& Stream, bool* Damaged = nullptr) {
  pdf::TPDFJBIG2Decoder decoder;
  if (!decoder.LoadFromByteArray(Stream)) return {};
  if (Damaged != nullptr) *Damaged = decoder.FDamaged;
  Image img(decoder.FWidth, decoder.FHeight);
  std::vector<uint8_t> row;
  for (int32_t y = 0; y < img.Height; ++y) {
    decoder.GetScanline(y, row);
    for (int32_t x = 0; x < img.Width; ++x) img.Set(x, y, row[static_cast<size_t>(x)]);
  }
  return img;
}

void Draw(Image& Page, const Image& Symbol, int32_t X, int32_t Y) {
  for (int32_t y = 0; y < Symbol.Height; ++y) {
    for (int32_t x = 0; x < Symbol.Width; ++x) {
      if (Symbol.At(x, y) != 0 && X + x >= 0 && Y + y >= 0 && X + x < Page.Width && Y + y < Page.Height) {
        Page.Set(X + x, Y + y, 1);
      }
    }
  }
}

// An arithmetically coded dictionary of height classes (symbols of one
// height, by increasing width), exporting every new symbol; Generic holds
// the generic statistics it starts from and ends with, Flags its flags word,
// Inputs the number of symbols it takes in (and does not export).
std::string ArithDictionary(const std::vector<std::vector<Image>>& Classes, std::vector<uint8_t>* Generic = nullptr,
                            uint16_t Flags = 0, uint32_t Inputs = 0) {
  MQEncoder encoder;
  std::vector<uint8_t> dh, dw, ex, own;
  std::vector<uint8_t>& gb = Generic != nullptr ? *Generic : own;
  int32_t height = 0;
  uint32_t count = 0;
  for (const std::vector<Image>& cls : Classes) {
    encoder.EncodeInt(cls[0].Height - height, dh);
    height = cls[0].Height;
    int32_t width = 0;
    for (const Image& symbol : cls) {
      encoder.EncodeInt(symbol.Width - width, dw);
      width = symbol.Width;
      EncodeGeneric(encoder, gb, symbol, 0, false, kATX, kATY);
      ++count;
    }
    encoder.EncodeInt(0, dw, true);
  }
  encoder.EncodeInt(Inputs, ex);
  encoder.EncodeInt(count, ex);
  std::string data = U16(Flags);
  for (size_t i = 0; i < 4; ++i) data += {static_cast<char>(kATX[i]), static_cast<char>(kATY[i])};
  return data + U32(count) + U32(count) + encoder.Finish();
}

struct Instance {
  uint32_t Id;
  int Gap;                         // the S difference before it (not used for the first)
  const Image* Refined = nullptr;  // refinement (template 1, no offsets) of the symbol
  const Image* Symbol = nullptr;
};

// An arithmetically coded text region of one strip at T, first S FirstS.
std::string ArithTextRegion(int32_t Width, int32_t Height, int Flags, int CodeLen, int32_t T, int32_t FirstS,
                            const std::vector<Instance>& Instances) {
  MQEncoder encoder;
  std::vector<uint8_t> dt, fs, ds, id, ri, rdw, rdh, rdx, rdy, gr;
  encoder.EncodeInt(0, dt);
  encoder.EncodeInt(T, dt);
  encoder.EncodeInt(FirstS, fs);
  for (size_t i = 0; i < Instances.size(); ++i) {
    if (i > 0) encoder.EncodeInt(Instances[i].Gap, ds);
    encoder.EncodeIAID(Instances[i].Id, CodeLen, id);
    if (Flags & 2) {
      encoder.EncodeInt(Instances[i].Refined != nullptr ? 1 : 0, ri);
      if (Instances[i].Refined != nullptr) {
        for (auto* stats : {&rdw, &rdh, &rdx, &rdy}) encoder.EncodeInt(0, *stats);
        EncodeRefinement(encoder, gr, *Instances[i].Refined, *Instances[i].Symbol, 0, 0, 1, {});
      }
    }
  }
  encoder.EncodeInt(0, ds, true);
  return RegionInfo(Width, Height, 0, 0, 0) + U16(static_cast<uint16_t>(Flags)) + U32(Instances.size()) +
         encoder.Finish();
}

const Image kA = Pattern(5, 7, 1), kB = Pattern(3, 7, 2), kC = Pattern(6, 4, 3);

TEST(JBIG2SymbolTest, TextRegionsPlaceByEveryCornerAndTransposition) {
  // Decoding order gives the IDs: C 0, B 1, A 2.
  const std::string dictionary = Segment(1, 0, {}, 1, ArithDictionary({{kC}, {kB, kA}}));
  struct Case {
    int Corner;
    bool Transposed;
    int32_t AX, AY, BX, BY;
  } cases[] = {
      {1, false, 3, 15, 8, 15}, {0, false, 3, 9, 8, 9},   {3, false, 3, 15, 8, 15}, {2, false, 3, 9, 8, 9},
      {1, true, 15, 3, 15, 10}, {0, true, 15, 3, 15, 10}, {3, true, 11, 3, 13, 10}, {2, true, 11, 3, 13, 10},
  };
  for (const Case& c : cases) {
    const int flags = (c.Corner << 4) | (c.Transposed ? 0x40 : 0);
    const std::string stream = Segment(0, 48, {}, 1, PageInfo(30, 30)) + dictionary +
                               Segment(2, 6, {1}, 1, ArithTextRegion(30, 30, flags, 2, 15, 3, {{2, 0}, {1, 1}}));
    bool damaged = true;
    const Image page = Decode(stream, &damaged);
    EXPECT_FALSE(damaged);
    Image expected(30, 30);
    Draw(expected, kA, c.AX, c.AY);
    Draw(expected, kB, c.BX, c.BY);
    EXPECT_EQ(page.Pixels, expected.Pixels) << "corner " << c.Corner << " transposed " << c.Transposed;
  }
}

TEST(JBIG2SymbolTest, SymbolsOfSeveralDictionariesAndRefinedInstances) {
  Image refinedA = kA;
  refinedA.Set(2, 3, 1 - refinedA.At(2, 3));
  refinedA.Set(0, 6, 1 - refinedA.At(0, 6));
  // The first dictionary's symbols come first: A is 0, B is 1.
  const std::string stream = Segment(0, 48, {}, 1, PageInfo(20, 12)) + Segment(1, 0, {}, 1, ArithDictionary({{kA}})) +
                             Segment(2, 0, {}, 1, ArithDictionary({{kB}})) +
                             Segment(
                                 3, 6, {1, 2}, 1,
                                 ArithTextRegion(20, 12, 0x10 | 2 | 0x8000, 1, 2, 1, {{1, 0}, {0, 2, &refinedA, &kA}}));
  bool damaged = true;
  const Image page = Decode(stream, &damaged);
  EXPECT_FALSE(damaged);
  Image expected(20, 12);
  Draw(expected, kB, 1, 2);
  Draw(expected, refinedA, 1 + 2 + 2, 2);
  EXPECT_EQ(page.Pixels, expected.Pixels);
}

TEST(JBIG2SymbolTest, RetainedStatisticsCarryOverToTheNextDictionary) {
  // The second dictionary is coded with the statistics the first one ended
  // with; its symbols decode only when the decoder takes them over too.
  std::vector<uint8_t> generic;
  const std::string first = ArithDictionary({{kA}}, &generic, 0x0200);
  const std::string second = ArithDictionary({{kB}}, &generic, 0x0100, 1);
  const std::string stream = Segment(0, 48, {}, 1, PageInfo(12, 9)) + Segment(1, 0, {}, 1, first) +
                             Segment(2, 0, {1}, 1, second) +
                             Segment(3, 6, {2}, 1, ArithTextRegion(12, 9, 0x10, 0, 1, 2, {{0, 0}}));
  bool damaged = true;
  const Image page = Decode(stream, &damaged);
  EXPECT_FALSE(damaged);
  Image expected(12, 9);
  Draw(expected, kB, 2, 1);
  EXPECT_EQ(page.Pixels, expected.Pixels);
}

// The 20 x 16 page of the Huffman-coded text regions below: the two symbols
// cut from Wide (the second 7, the first 6 pixels wide), placed side by side
// at x = 2 on the strip at y = 10.
Image PlacedPair(const Image& Wide) {
  Image page(20, 16);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 7; ++x) {
      if (Wide.At(6 + x, y)) page.Set(2 + x, 10 + y, 1);
      if (x < 6 && Wide.At(x, y)) page.Set(9 + x, 10 + y, 1);
    }
  }
  return page;
}

TEST(JBIG2SymbolTest, HuffmanDictionaryAndTextRegion) {
  // Two symbols of height 3, widths 6 and 7, in an uncompressed collective
  // bitmap of 13 pixels (two bytes) a row.
  const Image wide = Pattern(13, 3, 4);
  BitWriter d;
  d.PutHuffman(4, 3);
  d.PutHuffman(2, 6);
  d.PutHuffman(2, 1);
  d.PutHuffman(2, 0, true);
  d.PutHuffman(1, 0);
  d.Align();
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t b = 0; b < 2; ++b) {
      int byte = 0;
      for (int32_t i = 0; i < 8; ++i) byte = (byte << 1) | wide.At(b * 8 + i, y);
      d.Put(static_cast<uint64_t>(byte) | (b == 1 ? 0x07 : 0), 8);  // bits past the width are ignored
    }
  }
  d.PutHuffman(1, 0);
  d.PutHuffman(1, 2);
  const std::string dictionary = U16(1) + U32(2) + U32(2) + d.Bytes();

  BitWriter t;
  // Run codes: line 1 (a length of 1) is "0", line 32 (repeat) "1".
  for (int line = 0; line < 35; ++line) t.Put(line == 1 || line == 32 ? 1 : 0, 4);
  t.Put(0, 1);  // symbol 0: length 1
  t.Put(1, 1);  // repeat the previous length 3 + 3 times, cut at the last symbol
  t.Put(3, 2);
  t.Align();
  t.PutHuffman(11, 1);   // STRIPT = -1
  t.PutHuffman(11, 11);  // this strip at T = 10
  t.PutHuffman(6, 2);    // first S
  t.Put(1, 1);           // symbol 1 (width 7)
  t.PutHuffman(8, 1);
  t.Put(0, 1);  // symbol 0 (width 6)
  t.PutHuffman(8, 0, true);
  const std::string text = RegionInfo(20, 16, 0, 0, 0) + U16(1 | 0x10) + U16(0) + U32(2) + t.Bytes();
  const std::string stream = Segment(0, 48, {}, 1, PageInfo(20, 16)) + Segment(1, 0, {}, 1, dictionary) +
                             Segment(2, 6, {1}, 1, text);
  bool damaged = true;
  const Image page = Decode(stream, &damaged);
  EXPECT_FALSE(damaged);
  EXPECT_EQ(page.Pixels, PlacedPair(wide).Pixels);

  // A supplied table (FS selection 3) the region does not refer to: the
  // region is lost, the page is kept and the image counts as damaged.
  std::string custom = text;
  custom[20] = 3;
  const Image kept = Decode(
      Segment(0, 48, {}, 1, PageInfo(20, 16)) + Segment(1, 0, {}, 1, dictionary) + Segment(2, 6, {1}, 1, custom),
      &damaged);
  EXPECT_TRUE(damaged);
  EXPECT_EQ(kept.Pixels, std::vector<uint8_t>(20 * 16, 0));
}

// Code table segments: Small covers 0 and 1 with "0" and one range bit, then
// "10" below and "11" above (32 range bits each); Wide covers 0 to 15 with
// "0" and four range bits, "110" below, "111" above, and "10" out of band.
const std::string kSmallTable = std::string(1, '\x02') + U32(0) + U32(2) + [] {
  BitWriter w;
  w.Put(1, 2);  // range line: prefix 1, range 1
  w.Put(1, 1);
  w.Put(2, 2);  // lower and upper lines: prefix 2
  w.Put(2, 2);
  return w.Bytes();
}();
const std::string kWideTable = std::string(1, '\x23') + U32(0) + U32(16) + [] {
  BitWriter w;
  w.Put(1, 2);  // range line: prefix 1, range 4
  w.Put(4, 3);
  w.Put(3, 2);  // lower and upper lines: prefix 3
  w.Put(3, 2);
  w.Put(2, 2);  // out of band: prefix 2
  return w.Bytes();
}();

void PutSmall(BitWriter& W, uint32_t Value) {
  if (Value < 2) {
    W.Put(0, 1);
    W.Put(Value, 1);
  } else {
    W.Put(3, 2);
    W.Put(Value - 2, 32);
  }
}
void PutWide(BitWriter& W, uint32_t Value) {
  W.Put(0, 1);
  W.Put(Value, 4);
}
void PutWideOob(BitWriter& W) { W.Put(2, 2); }

TEST(JBIG2SymbolTest, SuppliedCodeTablesInDictionaryAndTextRegion) {
  // The symbols and placing of HuffmanDictionaryAndTextRegion, with the
  // height and width differences, first S and S steps coded by supplied
  // tables, handed out in reference order.
  const Image wide = Pattern(13, 3, 4);
  BitWriter d;
  PutSmall(d, 3);  // height: above the small table's range
  PutWide(d, 6);
  PutWide(d, 1);
  PutWideOob(d);
  d.PutHuffman(1, 0);
  d.Align();
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t b = 0; b < 2; ++b) {
      int byte = 0;
      for (int32_t i = 0; i < 8; ++i) byte = (byte << 1) | wide.At(b * 8 + i, y);
      d.Put(static_cast<uint64_t>(byte), 8);
    }
  }
  d.PutHuffman(1, 0);
  d.PutHuffman(1, 2);
  // Huffman coding; height and width differences from supplied tables.
  const std::string dictionary = U16(1 | 0x0C | 0x30) + U32(2) + U32(2) + d.Bytes();

  BitWriter t;
  for (int line = 0; line < 35; ++line) t.Put(line == 1 || line == 32 ? 1 : 0, 4);
  t.Put(0, 1);
  t.Put(1, 1);
  t.Put(3, 2);
  t.Align();
  t.PutHuffman(11, 1);
  t.PutHuffman(11, 11);
  PutSmall(t, 2);  // first S
  t.Put(1, 1);
  PutWide(t, 1);
  t.Put(0, 1);
  PutWideOob(t);
  // First S and S steps from supplied tables.
  const std::string text = RegionInfo(20, 16, 0, 0, 0) + U16(1 | 0x10) + U16(0x03 | 0x0C) + U32(2) + t.Bytes();
  const std::string stream = Segment(0, 48, {}, 1, PageInfo(20, 16)) + Segment(1, 53, {}, 0, kSmallTable) +
                             Segment(2, 53, {}, 0, kWideTable) + Segment(3, 0, {1, 2}, 1, dictionary) +
                             Segment(4, 6, {3, 1, 2}, 1, text);
  bool damaged = true;
  const Image page = Decode(stream, &damaged);
  EXPECT_FALSE(damaged);
  EXPECT_EQ(page.Pixels, PlacedPair(wide).Pixels);
}

TEST(JBIG2SymbolTest, ACodeTableOfMoreLinesThanAnyRealOneIsRefused) {
  // One-bit prefixes and ranges of one value over 0 .. 2^20: a million
  // lines, where real tables have tens.
  constexpr int32_t kLines = 1 << 20;
  BitWriter lines;
  for (int32_t line = 0; line < kLines; ++line) lines.Put(0, 2);
  lines.Put(0, 3);
  const std::string table = std::string(1, '\0') + U32(0) + U32(kLines) + lines.Bytes();
  bool damaged = false;
  Decode(Segment(0, 48, {}, 1, PageInfo(8, 8)) + Segment(1, 53, {}, 0, table), &damaged);
  EXPECT_TRUE(damaged);
}

// Over the symbols B (0) and A (1) of a first dictionary, a second one whose
// height class of 7 holds Y, a refinement of A, and X, A and B put side by
// side two pixels apart by an aggregate of two instances; it exports both.
const Image kX = [] {
  Image x(9, 7);
  Draw(x, kA, 0, 0);
  Draw(x, kB, 6, 0);
  return x;
}();
const Image kY = [] {
  Image y = kA;
  y.Set(2, 3, 1 - y.At(2, 3));
  y.Set(4, 0, 1 - y.At(4, 0));
  return y;
}();

std::string ArithAggregateDictionary() {
  MQEncoder e;
  std::vector<uint8_t> dh, dw, ai, id, rdx, rdy, ri, dt, fs, ds, ex, gr;
  e.EncodeInt(7, dh);
  e.EncodeInt(5, dw);
  e.EncodeInt(1, ai);
  e.EncodeIAID(1, 2, id);
  e.EncodeInt(0, rdx);
  e.EncodeInt(0, rdy);
  EncodeRefinement(e, gr, kY, kA, 0, 0, 1, {});
  e.EncodeInt(4, dw);
  e.EncodeInt(2, ai);
  e.EncodeInt(0, dt);
  e.EncodeInt(0, dt);
  e.EncodeInt(0, fs);
  e.EncodeIAID(1, 2, id);
  e.EncodeInt(0, ri);
  e.EncodeInt(2, ds);
  e.EncodeIAID(0, 2, id);
  e.EncodeInt(0, ri);
  e.EncodeInt(0, ds, true);
  e.EncodeInt(0, dw, true);
  e.EncodeInt(2, ex);
  e.EncodeInt(2, ex);
  std::string data = U16(0x1000 | 2);
  for (size_t i = 0; i < 4; ++i) data += {static_cast<char>(kATX[i]), static_cast<char>(kATY[i])};
  return data + U32(2) + U32(2) + e.Finish();
}

std::string HuffmanAggregateDictionary() {
  MQEncoder r;
  std::vector<uint8_t> gr;
  EncodeRefinement(r, gr, kY, kA, 0, 0, 1, {});
  const std::string refinement = r.Finish();
  BitWriter w;
  w.PutHuffman(4, 7);
  w.PutHuffman(2, 5);
  w.PutHuffman(1, 1);
  w.Put(1, 2);
  w.PutHuffman(15, 0);
  w.PutHuffman(15, 0);
  w.PutHuffman(1, static_cast<int64_t>(refinement.size()));
  w.Align();
  for (const char c : refinement) w.Put(static_cast<uint8_t>(c), 8);
  w.PutHuffman(2, 4);
  w.PutHuffman(1, 2);
  w.PutHuffman(11, 1);  // STRIPT = -1
  w.PutHuffman(11, 1);  // the strip at T = 0
  w.PutHuffman(6, 0);
  w.Put(1 << 1, 2 + 1);  // A, not refined
  w.PutHuffman(8, 2);
  w.Put(0, 2 + 1);  // B, not refined
  w.PutHuffman(8, 0, true);
  w.PutHuffman(2, 0, true);
  w.PutHuffman(1, 2);
  w.PutHuffman(1, 2);
  return U16(0x1000 | 2 | 1) + U32(2) + U32(2) + w.Bytes();
}

TEST(JBIG2SymbolTest, AggregateSymbolsEndTheirStripBeforeTheDictionaryGoesOn) {
  for (const bool huffman : {false, true}) {
    const std::string stream = Segment(0, 48, {}, 1, PageInfo(20, 12)) +
                               Segment(1, 0, {}, 1, ArithDictionary({{kB, kA}})) +
                               Segment(2, 0, {1}, 1,
                                       huffman ? HuffmanAggregateDictionary() : ArithAggregateDictionary()) +
                               Segment(3, 6, {2}, 1, ArithTextRegion(20, 12, 0x10, 1, 2, 1, {{1, 0}, {0, 2}}));
    bool damaged = true;
    const Image page = Decode(stream, &damaged);
    EXPECT_FALSE(damaged) << huffman;
    Image expected(20, 12);
    Draw(expected, kX, 1, 2);
    Draw(expected, kY, 1 + 8 + 2, 2);
    EXPECT_EQ(page.Pixels, expected.Pixels) << huffman;
  }
}

// A pattern dictionary of Patterns side by side, arithmetically coded.
std::string PatternDictionary(const std::vector<Image>& Patterns) {
  const int32_t w = Patterns[0].Width, h = Patterns[0].Height;
  Image collective(w * static_cast<int32_t>(Patterns.size()), h);
  for (size_t i = 0; i < Patterns.size(); ++i) {
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) collective.Set(static_cast<int32_t>(i) * w + x, y, Patterns[i].At(x, y));
    }
  }
  MQEncoder encoder;
  std::vector<uint8_t> gb;
  EncodeGeneric(encoder, gb, collective, 0, false, {-w, -3, 2, -2}, {0, -1, -2, -2});
  return std::string(1, '\0') + static_cast<char>(w) + static_cast<char>(h) + U32(Patterns.size() - 1) +
         encoder.Finish();
}

struct Grid {
  uint32_t W, H;
  int32_t X, Y;
  uint16_t RX, RY;
};

// A halftone region whose cell values are Values (row by row), coded as
// Gray-coded planes of Bits bits; Skip marks the cells left out.
std::string HalftoneRegion(int32_t Width, int32_t Height, const Grid& G, bool SkipOn,
                           const std::vector<uint32_t>& Values, int Bits, const Image* Skip) {
  std::string data = RegionInfo(Width, Height, 0, 0, 0) + static_cast<char>(SkipOn ? 8 : 0) + U32(G.W) + U32(G.H) +
                     U32(static_cast<uint32_t>(G.X)) + U32(static_cast<uint32_t>(G.Y)) + U16(G.RX) + U16(G.RY);
  if (Bits == 0) return data;
  MQEncoder encoder;
  std::vector<uint8_t> gb;
  for (int plane = Bits - 1; plane >= 0; --plane) {
    Image bits(static_cast<int32_t>(G.W), static_cast<int32_t>(G.H));
    for (size_t i = 0; i < Values.size(); ++i) {
      const uint32_t gray = Values[i] ^ (Values[i] >> 1);
      bits.Pixels[i] = static_cast<uint8_t>((gray >> plane) & 1);
    }
    EncodeGeneric(encoder, gb, bits, 0, false, kATX, kATY, Skip);
  }
  return data + encoder.Finish();
}

TEST(JBIG2HalftoneTest, OnePatternPaintsEveryCell) {
  Image black(2, 2);
  black.Pixels.assign(4, 1);
  const std::string stream = Segment(0, 48, {}, 1, PageInfo(6, 4)) + Segment(1, 16, {}, 1, PatternDictionary({black})) +
                             Segment(2, 22, {1}, 1, HalftoneRegion(6, 4, {3, 2, 0, 0, 512, 0}, false, {}, 0, nullptr));
  EXPECT_EQ(Decode(stream).Pixels, std::vector<uint8_t>(24, 1));
}

TEST(JBIG2HalftoneTest, AxisAlignedGridOfGrayCodedValues) {
  // Four 1 x 1 patterns: values 1 and 2 are black. Value 2 is coded as the
  // planes 1, 1 (Gray code), value 3 as 1, 0.
  Image white(1, 1), black(1, 1);
  black.Set(0, 0, 1);
  const std::vector<uint32_t> values = {0, 1, 2, 3, 2, 2};
  const std::string stream = Segment(0, 48, {}, 1, PageInfo(6, 6)) +
                             Segment(1, 16, {}, 1, PatternDictionary({white, black, black, white})) +
                             Segment(2, 22, {1}, 1,
                                     HalftoneRegion(6, 6, {3, 2, 256, 512, 256, 0}, false, values, 2, nullptr));
  Image expected(6, 6);
  for (int mg = 0; mg < 2; ++mg) {
    for (int ng = 0; ng < 3; ++ng) {
      const uint32_t v = values[static_cast<size_t>(mg * 3 + ng)];
      expected.Set(1 + ng, 2 + mg, v == 1 || v == 2 ? 1 : 0);
    }
  }
  EXPECT_EQ(Decode(stream).Pixels, expected.Pixels);
}

TEST(JBIG2HalftoneTest, GridOriginLeftOfTheRegionClipsAndSkips) {
  // Cells at x = -2, 0, 2, 4 of 2 x 2 black patterns (value 1); the first
  // lies wholly outside: with skipping it is not coded at all.
  Image white(2, 2), black(2, 2);
  black.Pixels.assign(4, 1);
  Image skip(4, 1);
  skip.Set(0, 0, 1);
  for (const bool skipping : {false, true}) {
    const std::string stream = Segment(0, 48, {}, 1, PageInfo(6, 2)) +
                               Segment(1, 16, {}, 1, PatternDictionary({white, black})) +
                               Segment(2, 22, {1}, 1,
                                       HalftoneRegion(6, 2, {4, 1, -512, 0, 512, 0}, skipping, {1, 1, 1, 1}, 1,
                                                      skipping ? &skip : nullptr));
    bool damaged = true;
    EXPECT_EQ(Decode(stream, &damaged).Pixels, std::vector<uint8_t>(12, 1)) << skipping;
    EXPECT_FALSE(damaged);
  }
}

}  // namespace
