// Halftone coding: pattern dictionary segments and halftone region segments.
#pragma once

#include <cstdint>
#include <vector>

#include "pdf/images/jbig2_segments.h"

namespace pdf {

class TPatternDictionarySegment : public TSegment {
 public:
  using TSegment::TSegment;
  void readSegment() override;
  // The patterns; index = gray value.
  const std::vector<TJBIG2Bitmap>& getBitmaps() const { return bitmaps; }

 private:
  std::vector<TJBIG2Bitmap> bitmaps;
};

class THalftoneRegionSegment : public TRegionSegment {
 public:
  using TRegionSegment::TRegionSegment;
  void readSegment() override;
};

}  // namespace pdf
