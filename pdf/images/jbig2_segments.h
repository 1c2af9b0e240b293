// JBIG2 segments: the segment header, the segment base, and the page-level
// and region segments that carry a bitmap directly (page information, end of
// stripe, generic and generic refinement regions).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/images/jbig2_bitmap.h"

namespace pdf {

class TJBIG2StreamDecoder;

struct TSegmentHeader {
  int32_t segmentNumber = 0;
  int segmentType = 0;
  bool pageAssociationSizeSet = false;
  uint32_t referredToSegmentCount = 0;
  std::vector<uint8_t> rententionFlags;
  std::vector<int32_t> referredToSegments;
  uint32_t pageAssociation = 0;
  // -1 for the "unknown" length of an immediate generic region.
  int64_t dataLength = 0;
};

class TSegment {
 public:
  TSegment(TJBIG2StreamDecoder& StreamDecoder, const TSegmentHeader& Header)
      : decoder(StreamDecoder), segmentHeader(Header) {}
  virtual ~TSegment() = default;
  TSegment(const TSegment&) = delete;
  TSegment& operator=(const TSegment&) = delete;

  // Decodes the segment's data from the stream decoder's reader.
  virtual void readSegment() = 0;
  const TSegmentHeader& getSegmentHeader() const { return segmentHeader; }

 protected:
  TJBIG2StreamDecoder& decoder;
  TSegmentHeader segmentHeader;
};

class TPageInformationSegment : public TSegment {
 public:
  using TSegment::TSegment;
  void readSegment() override;
  TJBIG2Bitmap& getPageBitmap() { return pageBitmap; }
  // Striped pages of unknown height grow as regions and stripes reach below them.
  bool heightUnknown() const { return pageBitmapHeight == -1; }
  int defaultPixel() const { return defaultPixelValue; }
  // Grows a page of unknown height down to Bottom.
  void growTo(int64_t Bottom);

 private:
  int32_t pageBitmapWidth = 0;
  int32_t pageBitmapHeight = 0;
  int defaultPixelValue = 0;
  int pageStriping = 0;
  TJBIG2Bitmap pageBitmap;
};

class TEndOfStripeSegment : public TSegment {
 public:
  using TSegment::TSegment;
  void readSegment() override;
};

// Region segment information: size, location and external combination operator.
class TRegionSegment : public TSegment {
 public:
  using TSegment::TSegment;

 protected:
  void readRegionInfo();
  // Immediate types put their bitmap on their page, intermediate ones keep
  // it under their segment number.
  bool immediate() const;
  void placeRegion(TJBIG2Bitmap&& Bitmap);
  TPageInformationSegment* page() const;

  int32_t regionBitmapWidth = 0;
  int32_t regionBitmapHeight = 0;
  int32_t regionBitmapXLocation = 0;
  int32_t regionBitmapYLocation = 0;
  TJBIG2CombOp externalCombinationOperator = TJBIG2CombOp::OR;
};

class TGenericRegionSegment : public TRegionSegment {
 public:
  using TRegionSegment::TRegionSegment;
  void readSegment() override;

 private:
  // For data of unknown length: the bytes up to and with the end marker,
  // counted from the reader's position, and the row count after it.
  void findEndOfData(bool MMR, int64_t& Length, uint32_t& RowCount) const;
};

class TRefinementRegionSegment : public TRegionSegment {
 public:
  using TRegionSegment::TRegionSegment;
  void readSegment() override;
};

}  // namespace pdf
