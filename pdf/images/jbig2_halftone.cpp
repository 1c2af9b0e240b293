/*
 * Decodes a set of equally sized patterns, then paints a region by choosing one of them for each
 * cell of a grid. The patterns are read as one wide bitmap and cut into slices. The region looks
 * them up through the first segment it refers to, so they have to be decoded before it. Its gray
 * values are gathered one bit plane at a time, and each value picks the pattern combined into the
 * region at the cell's place. Both readers take their header fields first and start the arithmetic
 * decoder after them, because the coded data follows the header.
 */
#include "pdf/images/jbig2_halftone.h"

#include "pdf/images/jbig2_stream_decoder.h"
#include "pdf/images/jbig2_text_region.h"

namespace pdf {

namespace {

// Patterns of one dictionary: gray values of up to 16 bits.
constexpr int64_t kMaxPatterns = int64_t{1} << 16;

}  // namespace

void TPatternDictionarySegment::readSegment() {
  TStreamReader& reader = decoder.getReader();
  const uint8_t flags = reader.readByte();
  const bool mmr = flags & 1;
  const int patternTemplate = (flags >> 1) & 3;
  const int32_t width = reader.readByte();
  const int32_t height = reader.readByte();
  const uint32_t grayMax = reader.readInt32();
  // Widened before the addition, so the largest field value gives 4294967296 and fails the check
  // below instead of wrapping to 0.
  const int64_t count = int64_t{grayMax} + 1;
  if (count > kMaxPatterns) throw EJBIG2Error("JBIG2 pattern dictionary of too many patterns");
  decoder.budget().ChargeMemory(count);
  TArithmeticDecoder& arithmetic = decoder.getArithmeticDecoder();
  if (!mmr) {
    arithmetic.resetGenericStats(patternTemplate, nullptr);
    arithmetic.start();
  }
  // The patterns lie side by side: with a width of 8, pattern 3 covers columns 24 to 31, which the
  // loop below cuts out.
  TJBIG2Bitmap collective = decoder.newBitmap(count * width, height);
  TGenericDecodeParams params;
  params.useMMR = mmr;
  params.gbTemplate = patternTemplate;
  params.adaptiveTemplateX = {static_cast<int8_t>(-width), -3, 2, -2};
  params.adaptiveTemplateY = {0, -1, -2, -2};
  // Measured after the header fields, so it counts just the coded bytes that are left.
  params.mmrDataLength = static_cast<int64_t>(reader.remaining());
  params.budget = &decoder.budget();
  collective.readBitmap(arithmetic, &decoder.getMMRDecoder(), params);
  bitmaps.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    bitmaps.push_back(collective.getSlice(static_cast<int32_t>(i * width), 0, width, height));
  }
}

void THalftoneRegionSegment::readSegment() {
  TStreamReader& reader = decoder.getReader();
  readRegionInfo();
  const uint8_t flags = reader.readByte();
  const bool mmr = flags & 1;
  const int grayTemplate = (flags >> 1) & 3;
  const bool enableSkip = (flags >> 3) & 1;
  const TJBIG2CombOp combOp = CombOpOf((flags >> 4) & 7);
  const int defaultPixel = (flags >> 7) & 1;
  const uint32_t gridWidth = reader.readInt32();
  const uint32_t gridHeight = reader.readInt32();
  const int32_t gridX = static_cast<int32_t>(reader.readInt32());
  const int32_t gridY = static_cast<int32_t>(reader.readInt32());
  const int32_t stepX = reader.readInt16();
  const int32_t stepY = reader.readInt16();
  // Without a pattern dictionary there is nothing to paint: the region
  // keeps its default pixel.
  const auto* dictionary = segmentHeader.referredToSegments.empty()
                               ? nullptr
                               : dynamic_cast<TPatternDictionarySegment*>(
                                     decoder.findSegment(segmentHeader.referredToSegments[0]));
  // Cells that are skipped or have no pattern leave this default pixel showing.
  TJBIG2Bitmap region = decoder.newBitmap(regionBitmapWidth, regionBitmapHeight, defaultPixel);
  if (dictionary == nullptr || dictionary->getBitmaps().empty()) {
    placeRegion(std::move(region));
    return;
  }
  const std::vector<TJBIG2Bitmap>& patterns = dictionary->getBitmaps();
  const int bitsPerPixel = CodeLength(patterns.size());
  // Two 32-bit sides multiply within 64 unsigned bits, never past them.
  const uint64_t cells = uint64_t{gridWidth} * gridHeight;
  if (cells > static_cast<uint64_t>(kJBIG2MaxPixels)) throw EJBIG2Error("JBIG2 halftone grid too large");
  decoder.budget().ChargeWork(static_cast<int64_t>(cells));
  const int64_t patternWidth = patterns[0].getWidth();
  const int64_t patternHeight = patterns[0].getHeight();
  TArithmeticDecoder& arithmetic = decoder.getArithmeticDecoder();
  if (!mmr) {
    // Reset once for all planes, so the statistics learned in one plane carry over to the next. A
    // reset inside the plane loop would lose step with the coded data.
    arithmetic.resetGenericStats(grayTemplate, nullptr);
    arithmetic.start();
  }
  // Cell (column ng, row mg) lies at (x, y) in the region, in 1/256 pixel
  // steps with the fraction rounded down.
  const auto cellX = [&](int64_t mg, int64_t ng) { return (int64_t{gridX} + mg * stepY + ng * stepX) >> 8; };
  // The grid may be tilted: a step along a row moves by (stepX, -stepY), a step to the next row by
  // (stepY, stepX). With the origin at 0, stepX 1024 and stepY 256, column 2 of row 1 lies at x =
  // (256 + 2048) >> 8 = 9 and y = (1024 - 512) >> 8 = 2.
  const auto cellY = [&](int64_t mg, int64_t ng) { return (int64_t{gridY} + mg * stepX - ng * stepY) >> 8; };
  TJBIG2Bitmap skip;
  if (enableSkip) {
    skip = decoder.newBitmap(gridWidth, gridHeight);
    for (int64_t mg = 0; mg < gridHeight; ++mg) {
      for (int64_t ng = 0; ng < gridWidth; ++ng) {
        const int64_t x = cellX(mg, ng), y = cellY(mg, ng);
        // A cell is skipped when its whole pattern lies outside: a pattern 8 wide still shows one
        // column at x = -7 and none at x = -8.
        if (x + patternWidth <= 0 || x >= regionBitmapWidth || y + patternHeight <= 0 || y >= regionBitmapHeight) {
          skip.setPixel(static_cast<int32_t>(ng), static_cast<int32_t>(mg), 1);
        }
      }
    }
  }
  // The gray-scale image, plane by plane from the most significant; the
  // planes are Gray-coded.
  std::vector<uint32_t> gray(static_cast<size_t>(gridWidth) * gridHeight, 0);
  for (int plane = bitsPerPixel - 1; plane >= 0; --plane) {
    TJBIG2Bitmap bits = decoder.newBitmap(gridWidth, gridHeight);
    TGenericDecodeParams params;
    params.useMMR = mmr;
    params.gbTemplate = grayTemplate;
    params.skipBitmap = enableSkip ? &skip : nullptr;
    params.adaptiveTemplateX = {static_cast<int8_t>(grayTemplate <= 1 ? 3 : 2), -3, 2, -2};
    params.adaptiveTemplateY = {-1, -1, -2, -2};
    // The planes follow one another in the same data with no length stated for each, so an MMR
    // plane ends at its end-of-block code.
    params.mmrDataLength = -1;
    params.budget = &decoder.budget();
    bits.readBitmap(arithmetic, &decoder.getMMRDecoder(), params);
    for (uint32_t mg = 0; mg < gridHeight; ++mg) {
      const uint8_t* row = bits.Row(static_cast<int32_t>(mg));
      for (uint32_t ng = 0; ng < gridWidth; ++ng) {
        uint32_t& value = gray[size_t{mg} * gridWidth + ng];
        const auto bit = static_cast<uint32_t>(TJBIG2Bitmap::Bit(row, static_cast<int32_t>(ng)));
        // The first bit is taken as it is; each later bit is flipped when the decoded bit before
        // it is 1. Plane bits 1, 1, 0 give 1, then binary 10, then 100, which is value 4.
        value = (value << 1) | (bit ^ (value & 1));
      }
    }
  }
  for (int64_t mg = 0; mg < gridHeight; ++mg) {
    for (int64_t ng = 0; ng < gridWidth; ++ng) {
      if (enableSkip && skip.getPixel(static_cast<int32_t>(ng), static_cast<int32_t>(mg)) != 0) continue;
      const uint32_t value = gray[static_cast<size_t>(mg) * gridWidth + static_cast<size_t>(ng)];
      // When the number of patterns is not a power of two, the planes can spell a value with no
      // pattern, such as 5 to 7 in three planes for five patterns. Such a cell paints nothing.
      if (value >= patterns.size()) continue;
      // Patterns overlap when the grid steps are smaller than they are, so the painting can cost
      // far more than the region's area; each one is charged by its own size.
      decoder.budget().ChargeWork(patternWidth * patternHeight);
      region.combine(patterns[value], static_cast<int32_t>(cellX(mg, ng)), static_cast<int32_t>(cellY(mg, ng)), combOp);
    }
  }
  placeRegion(std::move(region));
}

}  // namespace pdf
