// Symbol-based coding: symbol dictionary segments and text region segments.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "pdf/images/jbig2_arithmetic.h"
#include "pdf/images/jbig2_segments.h"
#include "pdf/images/jbig2_text_region.h"

namespace pdf {

class TSymbolDictionarySegment : public TSegment {
 public:
  using TSegment::TSegment;
  void readSegment() override;

  const std::vector<const TJBIG2Bitmap*>& getBitmaps() const { return bitmaps; }
  // Statistics kept for a later dictionary; null unless retained.
  const TArithmeticDecoderStats* getGenericRegionStats() const { return genericRegionStats.get(); }
  const TArithmeticDecoderStats* getRefinementRegionStats() const { return refinementRegionStats.get(); }

 private:
  struct TFlags;
  void decodeHeightClasses(const TFlags& Flags, std::vector<const TJBIG2Bitmap*>& Symbols, uint32_t NewSymbols);
  void decodeCollectiveBitmap(const TFlags& Flags, int64_t TotalWidth, int32_t Height,
                              const std::vector<int64_t>& Widths, std::vector<const TJBIG2Bitmap*>& Symbols);
  const TJBIG2Bitmap* decodeRefinedSymbol(const TFlags& Flags, int64_t Width, int32_t Height,
                                          const std::vector<const TJBIG2Bitmap*>& Symbols);
  void exportSymbols(const TFlags& Flags, const std::vector<const TJBIG2Bitmap*>& Symbols);

  std::deque<TJBIG2Bitmap> newSymbols;
  std::vector<const TJBIG2Bitmap*> bitmaps;
  std::unique_ptr<TArithmeticDecoderStats> genericRegionStats;
  std::unique_ptr<TArithmeticDecoderStats> refinementRegionStats;
};

class TTextRegionSegment : public TRegionSegment {
 public:
  using TRegionSegment::TRegionSegment;
  void readSegment() override;

 private:
  // Reads the run-code table and the code lengths of the symbol ID code.
  THuffmanCode readSymbolIDCode(uint32_t Symbols);
};

// The exported symbols of the referred-to symbol dictionaries, in reference order.
std::vector<const TJBIG2Bitmap*> ReferredSymbols(const TSegmentHeader& Header, TJBIG2StreamDecoder& Decoder,
                                                 TSymbolDictionarySegment** Last = nullptr);
}  // namespace pdf
