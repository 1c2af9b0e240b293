// The JBIG2 stream decoder: reads the segments of an embedded stream (after
// those of its global stream) or of a stand-alone file, decodes them in turn
// and composes the pages.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/images/jbig2_arithmetic.h"
#include "pdf/images/jbig2_bitmap.h"
#include "pdf/images/jbig2_huffman.h"
#include "pdf/images/jbig2_mmr.h"
#include "pdf/images/jbig2_reader.h"
#include "pdf/images/jbig2_segments.h"

namespace pdf {

class TPageInformationSegment;

class TJBIG2StreamDecoder {
 public:
  TJBIG2StreamDecoder();
  ~TJBIG2StreamDecoder();
  TJBIG2StreamDecoder(const TJBIG2StreamDecoder&) = delete;
  TJBIG2StreamDecoder& operator=(const TJBIG2StreamDecoder&) = delete;

  void setGlobalData(std::string_view Data) { globalData = Data; }
  // Decodes every segment; damaged data stops the decoding where it is
  // found and marks the result damaged, keeping what was composed.
  void decodeJBIG2(std::string_view Data);
  // The page of page association 1, or null.
  TJBIG2Bitmap* getPageAsJBIG2Bitmap();
  int getNumberOfPages() const { return noOfPages; }
  bool isNumberOfPagesKnown() const { return noOfPagesKnown; }
  bool isRandomAccessOrganisationUsed() const { return randomAccessOrganisation; }
  bool damaged() const { return FDamaged; }

  // For the segments.
  TSegment* findSegment(int32_t SegmentNumber) const;
  TPageInformationSegment* findPageSegment(uint32_t Page) const;
  void appendBitmap(int32_t Number, TJBIG2Bitmap&& Bitmap);
  const TJBIG2Bitmap* findBitmap(int32_t BitmapNumber) const;
  TStreamReader& getReader() { return *reader; }
  TArithmeticDecoder& getArithmeticDecoder() { return *arithmeticDecoder; }
  THuffmanDecoder& getHuffmanDecoder() { return *huffmanDecoder; }
  TMMRDecoder& getMMRDecoder() { return *mmrDecoder; }
  // A new bitmap of DefaultPixel (0, white, or 1), counted against the
  // stream's work budget.
  TJBIG2Bitmap newBitmap(int64_t Width, int64_t Height, int DefaultPixel = 0);
  TJBIG2WorkBudget& budget() { return FBudget; }
  // The run's stop request, which ends a long decoding early.
  void setStop(std::stop_token Stop) { FStop = std::move(Stop); }

 private:
  void useReader(std::string_view Data);
  // Reads and decodes the segments of the current reader; errors pass on.
  void readSegments();
  TSegmentHeader readSegmentHeader();
  std::unique_ptr<TSegment> createSegment(const TSegmentHeader& Header);
  // Decodes one segment whose data starts at Start, then stands after it.
  void decodeSegment(TSegment* Segment, const TSegmentHeader& Header, size_t Start);
  // Decodes Data's segments, marking the result damaged when they fail.
  void decodeStream(std::string_view Data, bool FileHeaderAllowed);
  bool checkHeader();

  std::unique_ptr<TStreamReader> reader;
  std::unique_ptr<TArithmeticDecoder> arithmeticDecoder;
  std::unique_ptr<THuffmanDecoder> huffmanDecoder;
  std::unique_ptr<TMMRDecoder> mmrDecoder;
  bool noOfPagesKnown = false;
  bool randomAccessOrganisation = false;
  int64_t noOfPages = -1;
  std::vector<std::unique_ptr<TSegment>> segments;
  std::map<int32_t, TJBIG2Bitmap> bitmaps;
  std::string_view globalData;
  TJBIG2WorkBudget FBudget;
  std::stop_token FStop;
  bool FDamaged = false;
};

}  // namespace pdf
