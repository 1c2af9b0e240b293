#include "pdf/images/jbig2_code_table.h"

#include <cstdint>

#include "pdf/images/jbig2_stream_decoder.h"

namespace pdf {

namespace {

// Tables real encoders write have tens of lines. A hostile segment of zero
// range bits would otherwise make millions of lines, two bits each, before
// its data runs out.
constexpr size_t kMaxTableLines = size_t{1} << 16;

}  // namespace

void TCodeTableSegment::readSegment() {
  TStreamReader& reader = decoder.getReader();
  const uint8_t flags = reader.readByte();
  const bool hasOOB = (flags & 1) != 0;
  const int prefixBits = ((flags >> 1) & 7) + 1;
  const int rangeBits = ((flags >> 4) & 7) + 1;
  const int64_t low = static_cast<int32_t>(reader.readInt32());
  const int64_t high = static_cast<int32_t>(reader.readInt32());
  THuffmanTableArray lines;
  // Lines cover [low, high) one after another; each takes at least two bits
  // of the segment, so the reader's end bounds the loop.
  int64_t rangeLow = low;
  do {
    const uint32_t prefixLen = reader.readBits(prefixBits);
    const uint32_t rangeLen = reader.readBits(rangeBits);
    if (lines.size() == kMaxTableLines) throw EJBIG2Error("JBIG2 code table of too many lines");
    lines.push_back({static_cast<int32_t>(rangeLow), prefixLen, rangeLen, 0});
    // A range of 32 bits or more reaches past any 32-bit high end.
    rangeLow = rangeLen >= 32 ? high : rangeLow + (int64_t{1} << rangeLen);
  } while (rangeLow < high);
  lines.push_back({static_cast<int32_t>(low - 1), reader.readBits(prefixBits), kHuffmanLowerRange, 0});
  lines.push_back({static_cast<int32_t>(high), reader.readBits(prefixBits), 32, 0});
  if (hasOOB) lines.push_back({0, reader.readBits(prefixBits), kHuffmanOOB, 0});
  code = THuffmanCode(buildTable(lines, lines.size()));
}

TSuppliedTables::TSuppliedTables(const TSegmentHeader& Header, TJBIG2StreamDecoder& Decoder)
    : FHeader(Header), FDecoder(Decoder) {}

THuffmanCode TSuppliedTables::Select(int Selection, int Supplied, std::initializer_list<int> Standard) {
  if (Selection >= 0 && Selection < static_cast<int>(Standard.size())) {
    return THuffmanCode(StandardHuffmanTable(Standard.begin()[Selection]));
  }
  if (Selection != Supplied) throw EJBIG2Error("JBIG2 Huffman table selection out of range");
  const std::vector<int32_t>& referred = FHeader.referredToSegments;
  while (FNext < referred.size()) {
    const auto* table = dynamic_cast<const TCodeTableSegment*>(FDecoder.findSegment(referred[FNext++]));
    if (table != nullptr) return table->getCode();
  }
  throw EJBIG2Error("JBIG2 Huffman table selected but not supplied");
}

}  // namespace pdf
