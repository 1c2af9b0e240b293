// Code table segments: prefix-code tables that a stream supplies for the
// symbol dictionaries and text regions referring to them, and the choice
// between those tables and the standard ones.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "pdf/images/jbig2_huffman.h"
#include "pdf/images/jbig2_segments.h"

namespace pdf {

class TCodeTableSegment : public TSegment {
 public:
  using TSegment::TSegment;
  void readSegment() override;
  const THuffmanCode& getCode() const { return code; }

 private:
  THuffmanCode code;
};

// The code tables a segment refers to, handed out in reference order: each
// field that selects a supplied table takes the next one.
class TSuppliedTables {
 public:
  TSuppliedTables(const TSegmentHeader& Header, TJBIG2StreamDecoder& Decoder);
  // The table chosen by a selection field: a standard one by its index in
  // Standard, or the next supplied table when Selection is Supplied. Other
  // values, and a supplied table the segment does not refer to, fail.
  THuffmanCode Select(int Selection, int Supplied, std::initializer_list<int> Standard);

 private:
  const TSegmentHeader& FHeader;
  TJBIG2StreamDecoder& FDecoder;
  size_t FNext = 0;
};

}  // namespace pdf
