/*
 * Decodes arithmetic-coded bits and the integers and symbol IDs built from them. The context
 * states live in tables that the reset methods size and fill; start leaves them alone and only
 * loads the registers from the reader's position. Decoding adapts those states, and byteIn refills
 * the code register when its bits run out. The register holds the coded bytes inverted, a form
 * that start, byteIn and decodeBit must share.
 */
#include "pdf/images/jbig2_arithmetic.h"

#include <algorithm>
#include <limits>

namespace pdf {

namespace {

// A Previous of another size is ignored. A zeroed cell means state 0 with 0 as the more probable
// symbol.
void ResetTo(TArithmeticDecoderStats& Stats, size_t Size, const TArithmeticDecoderStats* Previous) {
  if (Previous != nullptr && Previous->getContextSize() == Size) {
    Stats.codingContextTable = Previous->codingContextTable;
  } else if (Stats.getContextSize() == Size) {
    Stats.reset();
  } else {
    Stats.codingContextTable.assign(Size, 0);
  }
}

}  // namespace

int GenericContextBits(int Template) {
  static constexpr int kBits[4] = {16, 13, 10, 10};
  return kBits[Template & 3];
}

int RefinementContextBits(int Template) { return Template == 0 ? 13 : 10; }

void TArithmeticDecoderStats::overwrite(const TArithmeticDecoderStats& Stats) {
  const size_t n = std::min(getContextSize(), Stats.getContextSize());
  std::copy_n(Stats.codingContextTable.begin(), n, codingContextTable.begin());
}

void TArithmeticDecoder::start() {
  bytePosition = reader.position();
  c = static_cast<uint32_t>(reader.byteOrFF(bytePosition) ^ 0xFF) << 16;
  byteIn();
  c <<= 7;
  counter -= 7;
  a = 0x8000;
}

void TArithmeticDecoder::byteIn() {
  // B is the byte at bytePosition. The reader follows the bytes taken, and
  // stops at an FF that a marker follows, as the coded data ends there.
  const uint8_t b = reader.byteOrFF(bytePosition);
  const uint8_t b1 = reader.byteOrFF(bytePosition + 1);
  if (b == 0xFF) {
    // At a marker the position stays on the FF and nothing is added, which in the inverted
    // register reads as further 1 bits.
    if (b1 > 0x8F) {
      counter = 8;
    } else {
      ++bytePosition;
      // The byte after an FF brings only seven new bits, hence the shift by 9: 0x12 adds 0xFE00 -
      // 0x2400 = 0xDA00.
      c += 0xFE00 - (static_cast<uint32_t>(b1) << 9);
      counter = 7;
    }
  } else {
    ++bytePosition;
    c += 0xFF00 - (static_cast<uint32_t>(b1) << 8);
    counter = 8;
  }
  if (bytePosition <= reader.limit()) reader.setPosition(bytePosition);
}

int TArithmeticDecoder::decodeIntBit(uint32_t& Previous, TArithmeticDecoderStats& Stats) {
  const int bit = decodeBit(Previous, Stats);
  // From 256 on, a leading 1 and the last eight bits are kept, so contexts stay below 512, the
  // size of the integer tables: 257 with bit 1 gives 259.
  Previous = Previous < 256 ? (Previous << 1) | static_cast<uint32_t>(bit)
                            : (((Previous << 1) | static_cast<uint32_t>(bit)) & 511) | 256;
  return bit;
}

uint32_t TArithmeticDecoder::decodeIntBits(int Count, uint32_t& Previous, TArithmeticDecoderStats& Stats) {
  uint32_t value = 0;
  for (int i = 0; i < Count; ++i) value = (value << 1) | static_cast<uint32_t>(decodeIntBit(Previous, Stats));
  return value;
}

TDecodeIntResult TArithmeticDecoder::decodeInt(TArithmeticDecoderStats& Stats) {
  uint32_t previous = 1;
  const int sign = decodeIntBit(previous, Stats);
  // Prefixes 0, 10, 110, 1110, 11110 and 11111 select the range.
  static constexpr int kBits[6] = {2, 4, 6, 8, 12, 32};
  static constexpr int64_t kOffset[6] = {0, 4, 20, 84, 340, 4436};
  int range = 0;
  while (range < 5 && decodeIntBit(previous, Stats) == 1) ++range;
  // Each offset continues where the range before it ends. Sign 0, prefix 10 and bits 0101 give 5 +
  // 4 = 9. The sum needs 64 bits, as 32 value bits plus 4436 can exceed 32.
  const int64_t value = decodeIntBits(kBits[range], previous, Stats) + kOffset[range];
  // Minus zero is the code for the out-of-band value.
  if (sign == 1 && value == 0) return {0, false};
  const int64_t signedValue = sign == 1 ? -value : value;
  // Values beyond 32 bits are no valid data; they are kept in range.
  const int64_t clamped = std::clamp<int64_t>(signedValue, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max());
  return {static_cast<int32_t>(clamped), true};
}

int64_t TArithmeticDecoder::decodeIAID(int CodeLen, TArithmeticDecoderStats& Stats) {
  uint64_t previous = 1;
  for (int i = 0; i < CodeLen; ++i) {
    previous = (previous << 1) | static_cast<uint64_t>(decodeBit(static_cast<uint32_t>(previous), Stats));
  }
  // Takes the leading 1 off again: CodeLen 3 with bits 101 gives 13 - 8 = 5.
  return static_cast<int64_t>(previous - (uint64_t{1} << CodeLen));
}

void TArithmeticDecoder::resetGenericStats(int Template, const TArithmeticDecoderStats* Previous) {
  ResetTo(genericRegionStats, size_t{1} << GenericContextBits(Template), Previous);
}

void TArithmeticDecoder::resetRefinementStats(int Template, const TArithmeticDecoderStats* Previous) {
  ResetTo(refinementRegionStats, size_t{1} << RefinementContextBits(Template), Previous);
}

void TArithmeticDecoder::resetIntStats(int SymbolCodeLength) {
  for (TArithmeticDecoderStats* stats :
       {&iadhStats, &iadwStats, &iaexStats, &iaaiStats, &iadtStats, &iaitStats, &iafsStats, &iadsStats, &iardxStats,
        &iardyStats, &iardwStats, &iardhStats, &iariStats}) {
    stats->reset();
  }
  ResetTo(iaidStats, size_t{1} << (SymbolCodeLength + 1), nullptr);
}

}  // namespace pdf
