// The arithmetic (MQ) decoder of JBIG2 with its context statistics, the
// integer procedure and the symbol-ID procedure.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdf/images/jbig2_reader.h"

namespace pdf {

struct TQeState {
  uint16_t Qe;
  uint8_t NMPS, NLPS, Switch;
};

// The probability estimation states of the MQ coder; the tests' encoder
// walks the same table.
inline constexpr TQeState kStates[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0}};

struct TDecodeIntResult {
  int32_t intResult = 0;
  // False for the out-of-band value.
  bool booleanResult = false;
};

// One cell per context: (state index << 1) | more probable symbol.
class TArithmeticDecoderStats {
 public:
  explicit TArithmeticDecoderStats(size_t ContextSize = 2) : codingContextTable(ContextSize, 0) {}
  void reset() { std::fill(codingContextTable.begin(), codingContextTable.end(), uint8_t{0}); }
  size_t getContextSize() const { return codingContextTable.size(); }
  // Copies the first entries of Stats that fit into this table.
  void overwrite(const TArithmeticDecoderStats& Stats);

  std::vector<uint8_t> codingContextTable;
};

class TArithmeticDecoder {
 public:
  explicit TArithmeticDecoder(TStreamReader& Reader) : reader(Reader) {}

  // Starts decoding at the reader's position.
  void start();
  // Inlined: region decoding calls it for every pixel.
  [[gnu::always_inline]] int decodeBit(uint32_t Context, TArithmeticDecoderStats& Stats) {
    if (Context >= Stats.codingContextTable.size()) throw EJBIG2Error("JBIG2 context outside its statistics");
    uint8_t& cell = Stats.codingContextTable[Context];
    const int mps = cell & 1;
    const TQeState& state = kStates[cell >> 1];
    const uint32_t qe = state.Qe;
    a -= qe;
    int result;
    if ((c >> 16) < a) {
      if (a & 0x8000) return mps;
      result = a < qe ? 1 - mps : mps;
    } else {
      c -= a << 16;
      result = a < qe ? mps : 1 - mps;
      a = qe;
    }
    cell = static_cast<uint8_t>(result == mps ? (state.NMPS << 1) | mps
                                              : (state.NLPS << 1) | (state.Switch ? 1 - mps : mps));
    renormalise();
    return result;
  }
  TDecodeIntResult decodeInt(TArithmeticDecoderStats& Stats);
  // A symbol ID of CodeLen bits.
  int64_t decodeIAID(int CodeLen, TArithmeticDecoderStats& Stats);

  // Sizes the statistics for a template and zeroes them, or takes the states
  // of Previous when it has that size.
  void resetGenericStats(int Template, const TArithmeticDecoderStats* Previous);
  void resetRefinementStats(int Template, const TArithmeticDecoderStats* Previous);
  void resetIntStats(int SymbolCodeLength);

  TArithmeticDecoderStats genericRegionStats, refinementRegionStats;
  TArithmeticDecoderStats iadhStats{512}, iadwStats{512}, iaexStats{512}, iaaiStats{512}, iadtStats{512},
      iaitStats{512}, iafsStats{512}, iadsStats{512}, iardxStats{512}, iardyStats{512}, iardwStats{512},
      iardhStats{512}, iariStats{512};
  TArithmeticDecoderStats iaidStats;

 private:
  void byteIn();
  // Shifts A up until its bit 15 is set (it is not on entry), taking in a
  // byte whenever C has shifted out the last one: at once when C holds
  // enough bits.
  void renormalise() {
    const int shift = std::countl_zero(static_cast<uint16_t>(a));
    if (shift <= counter) {
      a <<= shift;
      c <<= shift;
      counter -= shift;
      return;
    }
    do {
      if (counter == 0) byteIn();
      a <<= 1;
      c <<= 1;
      --counter;
    } while ((a & 0x8000) == 0);
  }
  int decodeIntBit(uint32_t& Previous, TArithmeticDecoderStats& Stats);
  uint32_t decodeIntBits(int Count, uint32_t& Previous, TArithmeticDecoderStats& Stats);

  TStreamReader& reader;
  // Position of B, the byte being taken in; B1 follows it.
  size_t bytePosition = 0;
  uint32_t c = 0;
  uint32_t a = 0;
  int counter = 0;
};

// Context bits of the generic templates 0 to 3 and the refinement templates 0 and 1.
int GenericContextBits(int Template);
int RefinementContextBits(int Template);

}  // namespace pdf
