// The arithmetic (MQ) decoder of JBIG2 with its context statistics, the
// integer procedure and the symbol-ID procedure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdf/images/jbig2_reader.h"

namespace pdf {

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
  int decodeBit(uint32_t Context, TArithmeticDecoderStats& Stats);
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
