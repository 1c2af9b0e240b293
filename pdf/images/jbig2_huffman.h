// Prefix-code (Huffman) decoding of JBIG2 integers: the standard tables,
// tables assigned at run time, and the decoder over the shared reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdf/images/jbig2_arithmetic.h"
#include "pdf/images/jbig2_reader.h"

namespace pdf {

// rangeLen markers.
constexpr uint32_t kHuffmanLowerRange = 0xFFFFFFFD;
constexpr uint32_t kHuffmanOOB = 0xFFFFFFFE;
constexpr uint32_t kHuffmanEndOfTable = 0xFFFFFFFF;

// One line of a table: values from val on, a prefix of prefixLen bits (0:
// the line is not used) and rangeLen further bits; the lower-range line
// counts down from val with 32 further bits.
struct THuffmanTable {
  int32_t val = 0;
  uint32_t prefixLen = 0;
  uint32_t rangeLen = 0;
  uint32_t prefix = 0;
};
using THuffmanTableArray = std::vector<THuffmanTable>;

// Orders the first Length lines by prefix length (unused lines left out,
// ties in their given order), puts the end line after them and assigns the
// canonical prefixes. The result keeps its lines in their given order.
THuffmanTableArray buildTable(const THuffmanTableArray& Table, size_t Length);

// Tables B.1 to B.15 of the standard with their end line.
THuffmanTableArray StandardHuffmanTable(int Number);

// A table prepared for decoding: its used lines sorted by prefix.
class THuffmanCode {
 public:
  THuffmanCode() = default;
  explicit THuffmanCode(const THuffmanTableArray& Table);
  bool Empty() const { return FLines.empty(); }

 private:
  friend class THuffmanDecoder;
  std::vector<THuffmanTable> FLines;
};

class THuffmanDecoder {
 public:
  explicit THuffmanDecoder(TStreamReader& Reader) : reader(Reader) {}
  // The next integer coded with Code: (-1, False) for the out-of-band value
  // and for bits that match no line.
  TDecodeIntResult decodeInt(const THuffmanCode& Code);

 private:
  TStreamReader& reader;
};

}  // namespace pdf
