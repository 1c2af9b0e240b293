/*
 * Builds JBIG2 data for the decoder tests: an arithmetic coder and a bit writer produce the coded
 * bits, and small helpers wrap them in region and segment headers. The image coders turn a pixel's
 * neighbours into a context number and hand it to MQEncoder::Encode with the pixel. Adaptive state
 * lives in byte vectors owned by the caller, so passing a vector again continues its statistics
 * and an empty one starts afresh. Calls must follow the order in which the decoder reads the
 * values, with Finish last. The state and Huffman tables come from the pdf code itself, so a
 * change there moves both sides together.
 */
#include "tests/pdf/images/jbig2_test_encoder.h"

#include <algorithm>
#include <stdexcept>

#include "pdf/images/jbig2_arithmetic.h"
#include "pdf/images/jbig2_huffman.h"

namespace jbig2_test {

// FOut starts with a dummy zero because ByteOut looks at the last byte before adding one; Finish
// drops it again.
MQEncoder::MQEncoder() : FA(0x8000), FC(0), FCT(12), FOut(1, 0) {}

// Moves the top bits of FC into FOut. Bits 19 to 26 are the next byte and bit 27 is a carry into
// the byte already written. After 0xFF just seven new bits go out, with the carry's place above
// them, so a later carry cannot run through the 0xFF. The reference b must not be used after
// push_back, which may move the buffer.
void MQEncoder::ByteOut() {
  uint8_t& b = FOut.back();
  if (b == 0xFF) {
    FOut.push_back(static_cast<uint8_t>(FC >> 20));
    FC &= 0xFFFFF;
    FCT = 7;
  } else if (FC < 0x8000000) {
    FOut.push_back(static_cast<uint8_t>(FC >> 19));
    FC &= 0x7FFFF;
    FCT = 8;
  } else {
    ++b;
    if (b == 0xFF) {
      // The carry has just been added to b, so it is cleared here; otherwise the shift by 20 would
      // put it out a second time.
      FC &= 0x7FFFFFF;
      FOut.push_back(static_cast<uint8_t>(FC >> 20));
      FC &= 0xFFFFF;
      FCT = 7;
    } else {
      FOut.push_back(static_cast<uint8_t>(FC >> 19));
      FC &= 0x7FFFF;
      FCT = 8;
    }
  }
}

void MQEncoder::Renormalise() {
  do {
    FA <<= 1;
    FC <<= 1;
    if (--FCT == 0) ByteOut();
  } while ((FA & 0x8000) == 0);
}

// A cell holds the state index shifted left by one, with the more probable bit lowest; new cells
// are zero, meaning state 0 and bit 0. The less probable bit takes the lower part of the interval,
// of size qe, and the other bit the rest above it. When the rest is smaller than qe the two parts
// change places, which is why both branches compare FA with qe.
void MQEncoder::Encode(int Bit, uint32_t Context, std::vector<uint8_t>& Stats) {
  if (Stats.size() <= Context) Stats.resize(Context + 1, 0);
  uint8_t& cell = Stats[Context];
  const int index = cell >> 1;
  const int mps = cell & 1;
  const pdf::TQeState& s = pdf::kStates[index];
  const uint32_t qe = s.Qe;
  FA -= qe;
  if (Bit == mps) {
    if ((FA & 0x8000) == 0) {
      if (FA < qe) {
        FA = qe;
      } else {
        FC += qe;
      }
      cell = static_cast<uint8_t>((s.NMPS << 1) | mps);
      Renormalise();
    } else {
      FC += qe;
    }
  } else {
    if (FA < qe) {
      FC += qe;
    } else {
      FA = qe;
    }
    cell = static_cast<uint8_t>((s.NLPS << 1) | (s.Switch ? 1 - mps : mps));
    Renormalise();
  }
}

// Prev is the context: a leading 1 followed by the bits coded so far. From 256 on, the last eight
// bits are kept and bit 8 stays set, so contexts remain below 512: 256 followed by a 1 gives 257.
void MQEncoder::IntBit(int Bit, uint32_t& Prev, std::vector<uint8_t>& Stats) {
  Encode(Bit, Prev, Stats);
  Prev = Prev < 256 ? (Prev << 1) | static_cast<uint32_t>(Bit)
                    : (((Prev << 1) | static_cast<uint32_t>(Bit)) & 511) | 256;
}

// Codes a sign, a unary range number and the offset within that range. For example, 25 lies in
// range 2, from 20 to 83: sign 0, then 1, 1, 0, then 5 in six bits. The last range has no closing
// 0. Out of band is sent as minus zero, and Value is then ignored.
void MQEncoder::EncodeInt(int64_t Value, std::vector<uint8_t>& Stats, bool Oob) {
  uint32_t prev = 1;
  const int sign = Oob || Value < 0 ? 1 : 0;
  const int64_t magnitude = Oob ? 0 : (Value < 0 ? -Value : Value);
  static constexpr int kBits[6] = {2, 4, 6, 8, 12, 32};
  static constexpr int64_t kOffset[6] = {0, 4, 20, 84, 340, 4436};
  int range = 0;
  while (range < 5 && magnitude >= kOffset[range + 1]) ++range;
  IntBit(sign, prev, Stats);
  for (int i = 0; i < range; ++i) IntBit(1, prev, Stats);
  if (range < 5) IntBit(0, prev, Stats);
  const uint64_t v = static_cast<uint64_t>(magnitude - kOffset[range]);
  for (int i = kBits[range] - 1; i >= 0; --i) IntBit(static_cast<int>((v >> i) & 1), prev, Stats);
}

// Unlike IntBit, the context keeps all bits so far, so every prefix of an ID has its own cell: 2
// in two bits codes 1 in context 1, then 0 in context 3. A CodeLen of 0 writes nothing.
void MQEncoder::EncodeIAID(uint32_t Value, int CodeLen, std::vector<uint8_t>& Stats) {
  uint32_t prev = 1;
  for (int i = CodeLen - 1; i >= 0; --i) {
    const int bit = static_cast<int>((Value >> i) & 1);
    Encode(bit, prev, Stats);
    prev = (prev << 1) | static_cast<uint32_t>(bit);
  }
}

std::string MQEncoder::Finish() {
  // Picks a value inside the final interval with as many trailing 1 bits as fit, then pushes it
  // out in two bytes. The second shift uses the FCT that the first ByteOut set.
  const uint32_t temp = FC + FA;
  FC |= 0xFFFF;
  if (FC >= temp) FC -= 0x8000;
  FC <<= FCT;
  ByteOut();
  FC <<= FCT;
  ByteOut();
  // The data ends with the marker 0xFF 0xAC; a final 0xFF already written serves as its first
  // half.
  if (FOut.back() != 0xFF) FOut.push_back(0xFF);
  FOut.push_back(0xAC);
  return std::string(FOut.begin() + 1, FOut.end());
}

// The same arguments give the same picture, since r depends on Seed and the pixel's position in
// the scan alone. The black frame fixes the outer edge, and Seed shifts the diagonal and the
// blocks.
Image Pattern(int32_t Width, int32_t Height, int Seed) {
  Image img(Width, Height);
  uint32_t r = 12345u + static_cast<uint32_t>(Seed) * 7919u;
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      r = r * 1103515245u + 12345u;
      const bool frame = x == 0 || y == 0 || x == Width - 1 || y == Height - 1;
      const bool diagonal = (x + Seed) % Width == y % Width;
      const bool block = ((x / 5) + (y / 3) + Seed) % 4 == 0 && (r >> 16) % 5 != 0;
      img.Set(x, y, frame || diagonal || block ? 1 : 0);
    }
  }
  return img;
}

namespace {

struct Offset {
  int X, Y;
};

// The template pixels in the decoder's context order, most significant first,
// the adaptive pixels marked by a Y of 100 + their number.
std::vector<Offset> TemplatePixels(int Template) {
  // The lists give contexts of 16, 13, 10 and 10 bits. Their order decides which pixel context
  // shares a cell with the row flag's kTypical number in EncodeGeneric.
  switch (Template) {
    case 0:
      return {{-1, -2}, {0, -2}, {1, -2}, {-2, -1}, {-1, -1}, {0, -1},  {1, -1},  {2, -1},
              {-4, 0},  {-3, 0}, {-2, 0}, {-1, 0},  {0, 100}, {0, 101}, {0, 102}, {0, 103}};
    case 1:
      return {{-1, -2}, {0, -2}, {1, -2}, {2, -2}, {-2, -1}, {-1, -1}, {0, -1},
              {1, -1},  {2, -1}, {-3, 0}, {-2, 0}, {-1, 0},  {0, 100}};
    case 2: return {{-1, -2}, {0, -2}, {1, -2}, {-2, -1}, {-1, -1}, {0, -1}, {1, -1}, {-2, 0}, {-1, 0}, {0, 100}};
    default: return {{-3, -1}, {-2, -1}, {-1, -1}, {0, -1}, {1, -1}, {-4, 0}, {-3, 0}, {-2, 0}, {-1, 0}, {0, 100}};
  }
}

}  // namespace

// ATX and ATY need four entries for template 0 and one for the others. Neighbours beyond the edges
// are asked of At, which must return 0 or 1 for the context to hold one bit per pixel.
void EncodeGeneric(MQEncoder& Encoder, std::vector<uint8_t>& Stats, const Image& Img, int Template, bool TPGDON,
                   const std::vector<int>& ATX, const std::vector<int>& ATY, const Image* Skip) {
  static constexpr uint32_t kTypical[4] = {0x3953, 0x079A, 0x0E3, 0x18B};
  const std::vector<Offset> pixels = TemplatePixels(Template);
  bool ltp = false;
  for (int32_t y = 0; y < Img.Height; ++y) {
    if (TPGDON) {
      bool same = true;
      for (int32_t x = 0; x < Img.Width; ++x) same = same && Img.At(x, y) == Img.At(x, y - 1);
      // The bit tells whether the "same as the row above" state changes, not the state itself:
      // rows that are new, same, same, new code 0, 1, 0, 1.
      Encoder.Encode(same != ltp ? 1 : 0, kTypical[Template], Stats);
      ltp = same;
      if (ltp) continue;
    }
    for (int32_t x = 0; x < Img.Width; ++x) {
      // A skipped pixel puts out no bit and leaves Stats untouched, so the decoder has to skip the
      // same cells.
      if (Skip != nullptr && Skip->At(x, y) != 0) continue;
      uint32_t context = 0;
      for (const Offset& o : pixels) {
        const int p = o.Y >= 100
                          ? Img.At(x + ATX[static_cast<size_t>(o.Y - 100)], y + ATY[static_cast<size_t>(o.Y - 100)])
                          : Img.At(x + o.X, y + o.Y);
        context = (context << 1) | static_cast<uint32_t>(p);
      }
      Encoder.Encode(Img.At(x, y), context, Stats);
    }
  }
}

namespace {

// The colour of the reference's 3 x 3 neighbourhood around (X, Y), or -1 when it has both.
int Uniform(const Image& Ref, int X, int Y) {
  int sum = 0;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) sum += Ref.At(X + i, Y + j);
  }
  return sum == 0 ? 0 : sum == 9 ? 1 : -1;
}

}  // namespace

// Ref lies with its top left corner at (DX, DY) of Img: with DX 2, column 5 of Img is compared
// with column 3 of Ref. AT is read for template 0 alone, as an offset in Img and then one in Ref,
// so template 1 may pass it empty.
void EncodeRefinement(MQEncoder& Encoder, std::vector<uint8_t>& Stats, const Image& Img, const Image& Ref, int DX,
                      int DY, int Template, const std::vector<int>& AT, bool TPGRON) {
  bool ltp = false;
  for (int32_t y = 0; y < Img.Height; ++y) {
    if (TPGRON) {
      bool typical = true;
      for (int32_t x = 0; x < Img.Width; ++x) {
        const int u = Uniform(Ref, x - DX, y - DY);
        typical = typical && (u < 0 || u == Img.At(x, y));
      }
      // Both numbers are contexts in which Ref.At(rx, ry) is the one pixel set, shared with
      // ordinary pixels of that neighbourhood.
      Encoder.Encode(typical != ltp ? 1 : 0, Template == 0 ? 0x0040 : 0x0008, Stats);
      ltp = typical;
    }
    for (int32_t x = 0; x < Img.Width; ++x) {
      const int rx = x - DX, ry = y - DY;
      // Even in a typical row, pixels whose reference neighbourhood is mixed are still coded.
      if (ltp && Uniform(Ref, rx, ry) >= 0) continue;
      std::vector<int> bits;
      // clang-format off
      if (Template == 0) {
        bits = {Img.At(x, y - 1),      Img.At(x + 1, y - 1), Img.At(x - 1, y),     Ref.At(rx, ry - 1),
                Ref.At(rx + 1, ry - 1), Ref.At(rx - 1, ry),   Ref.At(rx, ry),       Ref.At(rx + 1, ry),
                Ref.At(rx - 1, ry + 1), Ref.At(rx, ry + 1),   Ref.At(rx + 1, ry + 1), Img.At(x + AT[0], y + AT[1]),
                Ref.At(rx + AT[2], ry + AT[3])};
      } else {
        bits = {Img.At(x - 1, y - 1), Img.At(x, y - 1),  Img.At(x + 1, y - 1), Img.At(x - 1, y), Ref.At(rx, ry - 1),
                Ref.At(rx - 1, ry),   Ref.At(rx, ry),    Ref.At(rx + 1, ry),   Ref.At(rx, ry + 1), Ref.At(rx + 1, ry + 1)};
      }
      // clang-format on
      uint32_t context = 0;
      for (const int b : bits) context = (context << 1) | static_cast<uint32_t>(b);
      Encoder.Encode(Img.At(x, y), context, Stats);
    }
  }
}

// Writes the low Count bits, highest first; bits of Value above them are dropped.
void BitWriter::Put(uint64_t Value, int Count) {
  for (int i = Count - 1; i >= 0; --i) {
    FBits.push_back(((Value >> i) & 1) != 0);
    ++FCount;
  }
}

// Finds the line covering Value and writes its prefix and the distance from line.val. A line at 16
// with four range bits takes 16 to 31 and sends 20 as its prefix and 0100. A lower range line
// counts downwards in 32 bits. With Oob set, Value is ignored; if no line fits, it throws.
void BitWriter::PutHuffman(int Table, int64_t Value, bool Oob) {
  // The prefixes come from the decoder's table builder, whose codes the
  // decoder tests check against the published ones.
  for (const pdf::THuffmanTable& line : pdf::StandardHuffmanTable(Table)) {
    if (line.rangeLen == pdf::kHuffmanEndOfTable) break;
    if (Oob != (line.rangeLen == pdf::kHuffmanOOB)) continue;
    if (Oob) {
      Put(line.prefix, static_cast<int>(line.prefixLen));
      return;
    }
    if (line.rangeLen == pdf::kHuffmanLowerRange) {
      if (Value >= line.val) continue;
      Put(line.prefix, static_cast<int>(line.prefixLen));
      Put(static_cast<uint64_t>(line.val - Value), 32);
      return;
    }
    // The cap keeps the shift within 64 bits.
    const int64_t span = int64_t{1} << std::min<uint32_t>(line.rangeLen, 40);
    if (Value < line.val || Value >= line.val + span) continue;
    Put(line.prefix, static_cast<int>(line.prefixLen));
    Put(static_cast<uint64_t>(Value - line.val), static_cast<int>(line.rangeLen));
    return;
  }
  throw std::logic_error("value outside the table");
}

// The first bit lands in the top of the first byte and the last byte is filled with zeros: 1, 0, 1
// gives 0xA0.
std::string BitWriter::Bytes() const {
  std::string bytes((FBits.size() + 7) / 8, '\0');
  for (size_t i = 0; i < FBits.size(); ++i) {
    if (FBits[i]) bytes[i / 8] = static_cast<char>(bytes[i / 8] | (0x80 >> (i % 8)));
  }
  return bytes;
}

std::string U32(uint32_t V) {
  return {static_cast<char>(V >> 24), static_cast<char>(V >> 16), static_cast<char>(V >> 8), static_cast<char>(V)};
}

std::string U16(uint16_t V) { return {static_cast<char>(V >> 8), static_cast<char>(V)}; }

std::string Segment(uint32_t Number, int Type, const std::vector<uint32_t>& ReferredTo, uint32_t Page,
                    const std::string& Data, bool UnknownLength) {
  std::string s = U32(Number);
  s += static_cast<char>(Type);
  // The count sits in the top three bits, so two references give 0x40; the short form of this
  // header holds at most four.
  s += static_cast<char>(ReferredTo.size() << 5);
  for (const uint32_t r : ReferredTo) {
    if (Number <= 256) {
      s += static_cast<char>(r);
    } else {
      s += U16(static_cast<uint16_t>(r));
    }
  }
  s += static_cast<char>(Page);
  // With UnknownLength the data still goes out unchanged, so the caller must supply whatever
  // ending the decoder searches for.
  s += U32(UnknownLength ? 0xFFFFFFFFu : static_cast<uint32_t>(Data.size()));
  return s + Data;
}

std::string PageInfo(uint32_t Width, uint32_t Height, int Flags, uint16_t Striping) {
  return U32(Width) + U32(Height) + U32(0) + U32(0) + static_cast<char>(Flags) + U16(Striping);
}

// These 17 bytes open a region's data; a test that patches a flag byte by its index relies on that
// length.
std::string RegionInfo(uint32_t Width, uint32_t Height, uint32_t X, uint32_t Y, int CombOp) {
  return U32(Width) + U32(Height) + U32(X) + U32(Y) + static_cast<char>(CombOp);
}

std::string GenericRegionData(const Image& Img, uint32_t X, uint32_t Y, int CombOp, int Template, bool TPGDON) {
  std::vector<int> atx, aty;
  if (Template == 0) {
    atx = {3, -3, 2, -2};
    aty = {-1, -1, -2, -2};
  } else {
    atx = {Template == 1 ? 3 : 2};
    aty = {-1};
  }
  std::string data = RegionInfo(static_cast<uint32_t>(Img.Width), static_cast<uint32_t>(Img.Height), X, Y, CombOp);
  // Template 2 with TPGDON gives 4 | 8 = 12. The adaptive offsets written next are the ones passed
  // to EncodeGeneric, and the two must agree for the contexts to match.
  data += static_cast<char>((Template << 1) | (TPGDON ? 8 : 0));
  for (size_t i = 0; i < atx.size(); ++i) {
    data += static_cast<char>(atx[i]);
    data += static_cast<char>(aty[i]);
  }
  MQEncoder encoder;
  std::vector<uint8_t> stats;
  EncodeGeneric(encoder, stats, Img, Template, TPGDON, atx, aty);
  return data + encoder.Finish();
}

}  // namespace jbig2_test
