/*
 * Turns lists of value ranges with prefix lengths into prefix codes and decodes integers with
 * them. buildTable assigns the codes, for the standard tables here as well as for lines handed in
 * by a caller. THuffmanCode keeps the lines that have a code and sorts them for searching, and
 * decodeInt reads bits until they match a line, then reads the offset within its range. Lines have
 * to go through buildTable before they reach THuffmanCode, since the matching relies on the
 * prefixes set there.
 */
#include "pdf/images/jbig2_huffman.h"

#include <algorithm>
#include <limits>

namespace pdf {

namespace {

// The open upper range reads a full 32-bit offset like an ordinary range, so decodeInt needs no
// separate case for it.
constexpr uint32_t kUpper = 32;

// A line before prefix assignment: value, prefix length, range length.
struct TLine {
  int32_t Val;
  uint32_t PrefixLen;
  uint32_t RangeLen;
};

THuffmanTableArray MakeTable(std::initializer_list<TLine> Lines) {
  THuffmanTableArray table;
  for (const TLine& line : Lines) table.push_back({line.Val, line.PrefixLen, line.RangeLen, 0});
  table.push_back({0, 0, kHuffmanEndOfTable, 0});
  // The length leaves out the marker just added, because buildTable appends its own.
  return buildTable(table, table.size() - 1);
}

constexpr uint32_t L = kHuffmanLowerRange;
// The value of such a line is a mere filler: decodeInt returns before using it.
constexpr uint32_t O = kHuffmanOOB;

}  // namespace

// Codes are handed out in order of length, and the result ends with a marker line. The lines
// themselves stay in table order, as the sorting is done on their indexes. A Length past the end
// of Table is cut to its size.
THuffmanTableArray buildTable(const THuffmanTableArray& Table, size_t Length) {
  THuffmanTableArray result(Table.begin(), Table.begin() + static_cast<std::ptrdiff_t>(std::min(Length, Table.size())));
  std::vector<size_t> order;
  for (size_t i = 0; i < result.size(); ++i) {
    // Length 0 means the line has no code, and a code longer than 32 bits would not fit the
    // prefix.
    if (result[i].prefixLen > 0 && result[i].prefixLen <= 32) order.push_back(i);
  }
  // The sort has to be stable: among lines of equal length the earlier one gets the smaller code,
  // and another order would give codes that the encoder did not use.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t X, size_t Y) { return result[X].prefixLen < result[Y].prefixLen; });
  uint64_t code = 0;
  uint32_t length = 0;
  bool first = true;
  for (const size_t i : order) {
    if (first) {
      code = 0;
      first = false;
    } else {
      // The next code is the previous one plus 1, padded with zero bits to the new length. Lengths
      // 1, 2, 3, 3 of standard table 1 give 0, 10, 110 and 111 in binary.
      code = (code + 1) << (result[i].prefixLen - length);
    }
    length = result[i].prefixLen;
    result[i].prefix = static_cast<uint32_t>(code);
  }
  for (THuffmanTable& line : result) {
    // With its length at 0 the line is left out by THuffmanCode, just like one that never had a
    // code.
    if (line.prefixLen > 32) line.prefixLen = 0;
  }
  result.push_back({0, 0, kHuffmanEndOfTable, 0});
  return result;
}

THuffmanTableArray StandardHuffmanTable(int Number) {
  // clang-format off
  switch (Number) {
    case 1: return MakeTable({{0, 1, 4}, {16, 2, 8}, {272, 3, 16}, {65808, 3, kUpper}});
    case 2: return MakeTable({{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 3}, {11, 5, 6}, {75, 6, kUpper}, {0, 6, O}});
    case 3:
      return MakeTable({{-256, 8, 8}, {0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 3}, {11, 5, 6}, {-257, 8, L},
                        {75, 7, kUpper}, {0, 6, O}});
    case 4: return MakeTable({{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 3}, {12, 5, 6}, {76, 5, kUpper}});
    case 5:
      return MakeTable({{-255, 7, 8}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 3}, {12, 5, 6}, {-256, 7, L},
                        {76, 6, kUpper}});
    case 6:
      return MakeTable({{-2048, 5, 10}, {-1024, 4, 9}, {-512, 4, 8}, {-256, 4, 7}, {-128, 5, 6}, {-64, 5, 5},
                        {-32, 4, 5}, {0, 2, 7}, {128, 3, 7}, {256, 3, 8}, {512, 4, 9}, {1024, 4, 10},
                        {-2049, 6, L}, {2048, 6, kUpper}});
    case 7:
      return MakeTable({{-1024, 4, 9}, {-512, 3, 8}, {-256, 4, 7}, {-128, 5, 6}, {-64, 5, 5}, {-32, 4, 5},
                        {0, 4, 5}, {32, 5, 5}, {64, 5, 6}, {128, 4, 7}, {256, 3, 8}, {512, 3, 9}, {1024, 3, 10},
                        {-1025, 5, L}, {2048, 5, kUpper}});
    case 8:
      return MakeTable({{-15, 8, 3}, {-7, 9, 1}, {-5, 8, 1}, {-3, 9, 0}, {-2, 7, 0}, {-1, 4, 0}, {0, 2, 1},
                        {2, 5, 0}, {3, 6, 0}, {4, 3, 4}, {20, 6, 1}, {22, 4, 4}, {38, 4, 5}, {70, 5, 6},
                        {134, 5, 7}, {262, 6, 7}, {390, 7, 8}, {646, 6, 10}, {-16, 9, L}, {1670, 9, kUpper},
                        {0, 2, O}});
    case 9:
      return MakeTable({{-31, 8, 4}, {-15, 9, 2}, {-11, 8, 2}, {-7, 9, 1}, {-5, 7, 1}, {-3, 4, 1}, {-1, 3, 1},
                        {1, 3, 1}, {3, 5, 1}, {5, 6, 1}, {7, 3, 5}, {39, 6, 2}, {43, 4, 5}, {75, 4, 6},
                        {139, 5, 7}, {267, 5, 8}, {523, 6, 8}, {779, 7, 9}, {1291, 6, 11}, {-32, 9, L},
                        {3339, 9, kUpper}, {0, 2, O}});
    case 10:
      return MakeTable({{-21, 7, 4}, {-5, 8, 0}, {-4, 7, 0}, {-3, 5, 0}, {-2, 2, 2}, {2, 5, 0}, {3, 6, 0},
                        {4, 7, 0}, {5, 8, 0}, {6, 2, 6}, {70, 5, 5}, {102, 6, 5}, {134, 6, 6}, {198, 6, 7},
                        {326, 6, 8}, {582, 6, 9}, {1094, 6, 10}, {2118, 7, 11}, {-22, 8, L}, {4166, 8, kUpper},
                        {0, 2, O}});
    case 11:
      return MakeTable({{1, 1, 0}, {2, 2, 1}, {4, 4, 0}, {5, 4, 1}, {7, 5, 1}, {9, 5, 2}, {13, 6, 2}, {17, 7, 2},
                        {21, 7, 3}, {29, 7, 4}, {45, 7, 5}, {77, 7, 6}, {141, 7, kUpper}});
    case 12:
      return MakeTable({{1, 1, 0}, {2, 2, 0}, {3, 3, 1}, {5, 5, 0}, {6, 5, 1}, {8, 6, 1}, {10, 7, 0}, {11, 7, 1},
                        {13, 7, 2}, {17, 7, 3}, {25, 7, 4}, {41, 8, 5}, {73, 8, kUpper}});
    case 13:
      return MakeTable({{1, 1, 0}, {2, 3, 0}, {3, 4, 0}, {4, 5, 0}, {5, 4, 1}, {7, 3, 3}, {15, 6, 1}, {17, 6, 2},
                        {21, 6, 3}, {29, 6, 4}, {45, 6, 5}, {77, 7, 6}, {141, 7, kUpper}});
    case 14: return MakeTable({{-2, 3, 0}, {-1, 3, 0}, {0, 1, 0}, {1, 3, 0}, {2, 3, 0}});
    case 15:
      return MakeTable({{-24, 7, 4}, {-8, 6, 2}, {-4, 5, 1}, {-2, 4, 0}, {-1, 3, 0}, {0, 1, 0}, {1, 3, 0},
                        {2, 4, 0}, {3, 5, 1}, {5, 6, 2}, {9, 7, 4}, {-25, 7, L}, {25, 7, kUpper}});
    // An unknown number gives a table without lines, for which decodeInt returns false without
    // reading a bit.
    default: return {};
  }
  // clang-format on
}

THuffmanCode::THuffmanCode(const THuffmanTableArray& Table) {
  for (const THuffmanTable& line : Table) {
    if (line.rangeLen == kHuffmanEndOfTable) break;
    if (line.prefixLen > 0) FLines.push_back(line);
  }
  // decodeInt searches by length and then by prefix within that length, and both binary searches
  // rely on this order.
  std::stable_sort(FLines.begin(), FLines.end(), [](const THuffmanTable& X, const THuffmanTable& Y) {
    return X.prefixLen != Y.prefixLen ? X.prefixLen < Y.prefixLen : X.prefix < Y.prefix;
  });
}

// The code grows bit by bit and is compared with the lines of exactly its length. With standard
// table 1, bit 1 does not match the one-bit code 0; the next bit, 0, makes 10, the line from 16
// on. Its 8 offset bits 00000101 then give 16 + 5 = 21.
TDecodeIntResult THuffmanDecoder::decodeInt(const THuffmanCode& Code) {
  const auto& lines = Code.FLines;
  if (lines.empty()) return {-1, false};
  uint32_t prefix = 0;
  uint32_t length = 0;
  auto from = lines.begin();
  while (from != lines.end()) {
    prefix = (prefix << 1) | static_cast<uint32_t>(reader.readBit());
    ++length;
    from = std::lower_bound(from, lines.end(), length,
                            [](const THuffmanTable& Line, uint32_t Len) { return Line.prefixLen < Len; });
    auto to = std::upper_bound(from, lines.end(), length,
                               [](uint32_t Len, const THuffmanTable& Line) { return Len < Line.prefixLen; });
    const auto hit = std::lower_bound(from, to, prefix,
                                      [](const THuffmanTable& Line, uint32_t P) { return Line.prefix < P; });
    if (hit == to || hit->prefix != prefix) {
      // Lines of this length are ruled out, so the search goes on behind them. Once no longer line
      // is left, the loop ends and the bits count as unmatched.
      from = to;
      continue;
    }
    if (hit->rangeLen == kHuffmanOOB) return {-1, false};
    int64_t value = hit->val;
    if (hit->rangeLen == kHuffmanLowerRange) {
      // The offset counts downwards from the line's value: in standard table 3 the line at -257
      // with offset 3 gives -260.
      value -= reader.readBits(32);
    } else if (hit->rangeLen > 0) {
      // A supplied table can state a range length above 32; 32 bits are then read.
      value += reader.readBits(static_cast<int>(std::min<uint32_t>(hit->rangeLen, 32)));
    }
    // The sum is kept in 64 bits because a 32-bit offset can pass either end of int32_t: 75 +
    // 4294967295 becomes 2147483647 here.
    value = std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return {static_cast<int32_t>(value), true};
  }
  return {-1, false};
}

}  // namespace pdf
