/*
 * Decodes the page and region segments that produce pixels directly. A page segment creates the
 * page bitmap; each region reads its common information first, then its own flags, decodes into a
 * new bitmap and hands that to placeRegion, which combines it with the page or stores it for later
 * segments. Pages of unknown height grow on the way, through regions and end-of-stripe segments
 * alike. Bitmaps, budget and entropy decoders belong to the stream decoder, whose reader must
 * stand at the start of the segment's data.
 */
#include "pdf/images/jbig2_segments.h"

#include <algorithm>

#include "pdf/images/jbig2_stream_decoder.h"

namespace pdf {

namespace {

// Template pixel offsets are signed: the byte FF gives -1.
int8_t SignedByte(TStreamReader& Reader) { return static_cast<int8_t>(Reader.readByte()); }

}  // namespace

void TPageInformationSegment::readSegment() {
  TStreamReader& reader = decoder.getReader();
  const uint32_t width = reader.readInt32();
  const uint32_t height = reader.readInt32();
  reader.readInt32();  // resolutions: the page is composed in its own pixels
  reader.readInt32();
  const uint8_t flags = reader.readByte();
  pageStriping = reader.readInt16();
  defaultPixelValue = (flags >> 2) & 1;
  if (width > static_cast<uint32_t>(kJBIG2MaxPixels)) throw EJBIG2Error("JBIG2 page too wide");
  pageBitmapWidth = static_cast<int32_t>(width);
  int64_t initialHeight = height;
  if (height == 0xFFFFFFFF) {
    pageBitmapHeight = -1;
    // The low 15 bits of the striping field give the first height: 0x8040 starts the page with 64
    // rows.
    initialHeight = pageStriping & 0x7FFF;
  } else {
    // A height above the cap is cut to it, which keeps the value positive in int32_t and distinct
    // from the -1 that marks an unknown height.
    pageBitmapHeight = static_cast<int32_t>(std::min<uint32_t>(height, static_cast<uint32_t>(kJBIG2MaxPixels)));
  }
  // Filled once: a page may be hundreds of megapixels.
  pageBitmap = decoder.newBitmap(pageBitmapWidth, initialHeight, defaultPixelValue);
}

void TPageInformationSegment::growTo(int64_t Bottom) {
  // Pages only ever grow: a Bottom at or above the present last row, even a negative one, changes
  // nothing.
  if (!heightUnknown() || Bottom <= pageBitmap.getHeight()) return;
  if (Bottom > kJBIG2MaxPixels) throw EJBIG2Error("JBIG2 page grows beyond the size cap");
  // Only the added rows are charged, before they are allocated: a page 1000 pixels wide going from
  // 64 to 100 rows costs 36000.
  decoder.budget().ChargeMemory(int64_t{pageBitmap.getWidth()} * (Bottom - pageBitmap.getHeight()));
  pageBitmap.expand(static_cast<int32_t>(Bottom), defaultPixelValue);
}

void TEndOfStripeSegment::readSegment() {
  // A stripe that ends below a page of unknown height extends it, even when
  // no region reached its last rows.
  TStreamReader& reader = decoder.getReader();
  if (reader.remaining() < 4) return;
  const uint32_t endRow = reader.readInt32();
  TPageInformationSegment* page = decoder.findPageSegment(segmentHeader.pageAssociation);
  // The end row counts from zero, so row 63 asks for 64 rows. The sum is made in 64 bits because
  // endRow may be 0xFFFFFFFF.
  if (page != nullptr && page->heightUnknown()) page->growTo(int64_t{endRow} + 1);
}

void TRegionSegment::readRegionInfo() {
  TStreamReader& reader = decoder.getReader();
  const uint32_t width = reader.readInt32();
  const uint32_t height = reader.readInt32();
  // Locations are taken as signed, so a region may start left of or above the page.
  regionBitmapXLocation = static_cast<int32_t>(reader.readInt32());
  regionBitmapYLocation = static_cast<int32_t>(reader.readInt32());
  externalCombinationOperator = CombOpOf(reader.readByte() & 7);
  // Sizes beyond the cap are refused when the bitmap is made; unknown
  // heights (all ones) stay large until a row count replaces them.
  regionBitmapWidth = static_cast<int32_t>(std::min<uint32_t>(width, 0x7FFFFFFF));
  regionBitmapHeight = static_cast<int32_t>(std::min<uint32_t>(height, 0x7FFFFFFF));
}

// Bit 1 tells the two kinds apart in each region family: 38 and 39 have it set, 36 does not;
// likewise 42 and 43 against 40.
bool TRegionSegment::immediate() const { return (segmentHeader.segmentType & 2) != 0; }

TPageInformationSegment* TRegionSegment::page() const { return decoder.findPageSegment(segmentHeader.pageAssociation); }

void TRegionSegment::placeRegion(TJBIG2Bitmap&& Bitmap) {
  if (!immediate()) {
    decoder.appendBitmap(segmentHeader.segmentNumber, std::move(Bitmap));
    return;
  }
  TPageInformationSegment* target = page();
  // An empty region adds nothing to the page, nor the rows it declares.
  if (target == nullptr || Bitmap.getWidth() == 0 || Bitmap.getHeight() == 0) return;
  // Every region kind extends a page of unknown height, so that none of
  // its rows is lost.
  target->growTo(int64_t{regionBitmapYLocation} + Bitmap.getHeight());
  // Combining costs a fraction of decoding a pixel.
  decoder.budget().ChargeWork(int64_t{Bitmap.getWidth()} * Bitmap.getHeight() / 8);
  // The page must have grown before this, since the region is combined with the rows the page has
  // now.
  target->getPageBitmap().combine(Bitmap, regionBitmapXLocation, regionBitmapYLocation, externalCombinationOperator);
}

void TGenericRegionSegment::findEndOfData(bool MMR, int64_t& Length, uint32_t& RowCount) const {
  const TStreamReader& reader = decoder.getReader();
  const std::string_view bytes = reader.bytes();
  const uint8_t first = MMR ? 0x00 : 0xFF;
  const uint8_t second = MMR ? 0x00 : 0xAC;
  const size_t start = reader.position();
  // Six bytes must fit before the limit: two of the marker and four of the row count.
  for (size_t i = start; i + 6 <= reader.limit(); ++i) {
    if (static_cast<uint8_t>(bytes[i]) != first) continue;
    if (static_cast<uint8_t>(bytes[i + 1]) != second) {
      ++i;  // the byte after a lone first marker byte is passed over with it
      continue;
    }
    // The length takes in the marker but not the row count. With start 100 and the marker at 110,
    // Length is 12 and the row count is read from bytes 112 to 115.
    Length = static_cast<int64_t>(i + 2 - start);
    RowCount = 0;
    for (size_t k = 0; k < 4; ++k) RowCount = (RowCount << 8) | static_cast<uint8_t>(bytes[i + 2 + k]);
    return;
  }
  throw EJBIG2Error("JBIG2 generic region of unknown length without its end marker");
}

void TGenericRegionSegment::readSegment() {
  TStreamReader& reader = decoder.getReader();
  readRegionInfo();
  const uint8_t flags = reader.readByte();
  TGenericDecodeParams params;
  params.useMMR = (flags & 1) != 0;
  params.gbTemplate = (flags >> 1) & 3;
  params.typicalPredictionGenericDecodingOn = ((flags >> 3) & 1) != 0;
  // MMR data carries no template pixels; arithmetic coding has four x and y pairs for template 0
  // and one pair for the others.
  if (!params.useMMR) {
    const int pixels = params.gbTemplate == 0 ? 4 : 1;
    for (int i = 0; i < pixels; ++i) {
      params.adaptiveTemplateX[static_cast<size_t>(i)] = SignedByte(reader);
      params.adaptiveTemplateY[static_cast<size_t>(i)] = SignedByte(reader);
    }
  }
  const bool unknownLength = segmentHeader.dataLength < 0;
  const size_t dataStart = reader.position();
  const size_t oldLimit = reader.limit();
  int64_t length = static_cast<int64_t>(reader.remaining());
  int32_t height = regionBitmapHeight;
  if (unknownLength) {
    uint32_t rowCount = 0;
    // The search starts behind the flags and template pixels, so the length counts coded data
    // only.
    findEndOfData(params.useMMR, length, rowCount);
    // The row count after the end marker is the region's real height.
    height = static_cast<int32_t>(std::min<uint32_t>(rowCount, static_cast<uint32_t>(regionBitmapHeight)));
    // Ends the coded data right behind its marker, so that decoding does not run into the row
    // count.
    reader.setLimit(dataStart + static_cast<size_t>(length));
  }
  TArithmeticDecoder& arithmetic = decoder.getArithmeticDecoder();
  if (!params.useMMR) {
    arithmetic.resetGenericStats(params.gbTemplate, nullptr);
    arithmetic.start();
  }
  // Never negative here, as an unknown length has been replaced by the one found.
  params.mmrDataLength = length;
  params.budget = &decoder.budget();
  TJBIG2Bitmap bitmap = decoder.newBitmap(regionBitmapWidth, height);
  bitmap.readBitmap(arithmetic, &decoder.getMMRDecoder(), params);
  if (unknownLength) {
    reader.setLimit(oldLimit);
    // Steps over the four bytes of the row count. This has to leave the reader at the next segment
    // header, because decodeSegment does not reposition it when the length is unknown.
    reader.setPosition(std::min(dataStart + static_cast<size_t>(length) + 4, reader.limit()));
  }
  placeRegion(std::move(bitmap));
}

void TRefinementRegionSegment::readSegment() {
  TStreamReader& reader = decoder.getReader();
  readRegionInfo();
  const uint8_t flags = reader.readByte();
  TRefinementDecodeParams params;
  params.grTemplate = flags & 1;
  params.typicalPredictionGenericRefinementOn = ((flags >> 1) & 1) != 0;
  if (params.grTemplate == 0) {
    for (size_t i = 0; i < 2; ++i) {
      params.adaptiveTemplateX[i] = SignedByte(reader);
      params.adaptiveTemplateY[i] = SignedByte(reader);
    }
  }
  const std::vector<int32_t>& referred = segmentHeader.referredToSegments;
  // An empty region refines nothing.
  if (referred.size() > 1 || regionBitmapWidth == 0 || regionBitmapHeight == 0) return;
  TPageInformationSegment* target = page();
  // The page grows before its area is copied, so the reference covers the rows this region adds.
  // An intermediate region that refers to another bitmap does not touch the page.
  if ((referred.empty() || immediate()) && target != nullptr) {
    target->growTo(int64_t{regionBitmapYLocation} + regionBitmapHeight);
  }
  TJBIG2Bitmap pageArea;
  if (referred.size() == 1) {
    params.referredToBitmap = decoder.findBitmap(referred[0]);
  } else if (target != nullptr) {
    // The slice does not go through newBitmap, so its pixels are charged here, before it is made.
    decoder.budget().ChargeMemory(int64_t{regionBitmapWidth} * regionBitmapHeight);
    pageArea = target->getPageBitmap().getSlice(regionBitmapXLocation, regionBitmapYLocation, regionBitmapWidth,
                                                regionBitmapHeight);
    // pageArea is declared outside the branch because params keeps only a pointer to it until
    // decoding is done.
    params.referredToBitmap = &pageArea;
  }
  TArithmeticDecoder& arithmetic = decoder.getArithmeticDecoder();
  arithmetic.resetRefinementStats(params.grTemplate, nullptr);
  arithmetic.start();
  TJBIG2Bitmap bitmap = decoder.newBitmap(regionBitmapWidth, regionBitmapHeight);
  // A full unit for each pixel, charged before decoding; placeRegion later adds an eighth of that
  // for an immediate region.
  decoder.budget().ChargeWork(int64_t{regionBitmapWidth} * regionBitmapHeight);
  bitmap.readGenericRefinementRegion(arithmetic, params);
  placeRegion(std::move(bitmap));
}

}  // namespace pdf
