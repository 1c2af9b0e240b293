/*
 * Turns a JBIG2 stream, either a stand-alone file or page data with optional global data, into
 * segments and bitmaps. decodeJBIG2 resets the state and runs decodeStream once for each piece of
 * data; readSegments then parses headers, creates the matching segment objects and lets
 * decodeSegment bound what each may read. Finished segments and intermediate bitmaps collect in
 * members that later segments search by number or page. An EJBIG2Error or failed allocation ends
 * only the current piece and marks the result as damaged, keeping what was finished.
 */
#include "pdf/images/jbig2_stream_decoder.h"

#include <new>

#include "pdf/images/jbig2_code_table.h"
#include "pdf/images/jbig2_halftone.h"
#include "pdf/images/jbig2_symbols.h"

namespace pdf {

namespace {

constexpr char kFileHeaderId[] = "\x97JB2\r\n\x1A\n";

}  // namespace

TJBIG2StreamDecoder::TJBIG2StreamDecoder() = default;
TJBIG2StreamDecoder::~TJBIG2StreamDecoder() = default;

void TJBIG2StreamDecoder::useReader(std::string_view Data) {
  // The decoders hold the reader: they go first.
  arithmeticDecoder.reset();
  huffmanDecoder.reset();
  mmrDecoder.reset();
  reader = std::make_unique<TStreamReader>(Data);
  arithmeticDecoder = std::make_unique<TArithmeticDecoder>(*reader);
  huffmanDecoder = std::make_unique<THuffmanDecoder>(*reader);
  mmrDecoder = std::make_unique<TMMRDecoder>(*reader);
}

bool TJBIG2StreamDecoder::checkHeader() {
  const std::string_view bytes = reader->bytes();
  // The explicit length of 8 leaves out the terminating zero of the literal.
  return bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view(kFileHeaderId, 8);
}

void TJBIG2StreamDecoder::decodeJBIG2(std::string_view Data) {
  noOfPagesKnown = false;
  randomAccessOrganisation = false;
  noOfPages = -1;
  segments.clear();
  bitmaps.clear();
  FDamaged = false;
  // One budget serves global and page data together. With 1000 and 3000 bytes the work allowance
  // is 8388608 + 4000 * 1024 = 12484608.
  FBudget = TJBIG2WorkBudget(Data.size() + globalData.size(), FStop);
  // checkHeader looks at the reader's bytes, so a reader must exist before the kind of stream is
  // known; decodeStream then makes a fresh one.
  useReader(Data);
  if (checkHeader()) {
    // A stand-alone file: its own header, no global data.
    decodeStream(Data, true);
    return;
  }
  noOfPagesKnown = true;
  noOfPages = 1;
  // Global data goes first, so that the page's segments can find its segments and bitmaps. If it
  // is damaged, the page data is still decoded.
  if (!globalData.empty()) decodeStream(globalData, false);
  decodeStream(Data, false);
}

void TJBIG2StreamDecoder::decodeStream(std::string_view Data, bool FileHeaderAllowed) {
  useReader(Data);
  try {
    if (FileHeaderAllowed && checkHeader()) {
      reader->movePointer(8);
      const uint8_t flags = reader->readByte();
      // Both flags are inverted: a clear bit 0 means random access, and a clear bit 1 means that a
      // page count follows.
      randomAccessOrganisation = (flags & 1) == 0;
      noOfPagesKnown = (flags & 2) == 0;
      if (noOfPagesKnown) noOfPages = reader->readInt32();
    }
    readSegments();
  } catch (const EJBIG2Error&) {
    FDamaged = true;
  } catch (const std::bad_alloc&) {
    FDamaged = true;
  }
}

TSegmentHeader TJBIG2StreamDecoder::readSegmentHeader() {
  TSegmentHeader header;
  header.segmentNumber = static_cast<int32_t>(reader->readInt32());
  const uint8_t flags = reader->readByte();
  header.segmentType = flags & 0x3F;
  header.pageAssociationSizeSet = (flags & 0x40) != 0;
  const uint8_t countByte = reader->readByte();
  // The top three bits hold a short count: 0x40 gives 2. The value 7 announces the long form,
  // whose count takes the low 29 bits of four bytes, so E0 00 00 05 gives 5.
  uint32_t count = countByte >> 5;
  if (count == 7) {
    count = (uint32_t{countByte} & 0x1F) << 24;
    count |= uint32_t{reader->readByte()} << 16;
    count |= uint32_t{reader->readByte()} << 8;
    count |= reader->readByte();
    // Each referred-to segment takes at least one byte of its own.
    if (count > reader->remaining()) throw EJBIG2Error("JBIG2 referred-to segment count beyond the data");
    // One bit for each referred-to segment and one for this segment, rounded up to bytes: a count
    // of 7 takes one byte, a count of 8 takes two.
    header.rententionFlags.resize((size_t{count} + 8) / 8);
    reader->readBytes(header.rententionFlags.data(), header.rententionFlags.size());
  } else if (count <= 4) {
    header.rententionFlags.push_back(countByte & 0x1F);
  }
  header.referredToSegmentCount = count;
  const uint32_t number = static_cast<uint32_t>(header.segmentNumber);
  // The width of each reference follows from this segment's own number: segment 256 uses one byte
  // for each, segment 257 two.
  const int size = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
  // Checked before the reserve, so that a count the data cannot hold allocates nothing.
  if (uint64_t{count} * static_cast<uint64_t>(size) > reader->remaining()) {
    throw EJBIG2Error("JBIG2 referred-to segments beyond the data");
  }
  header.referredToSegments.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    header.referredToSegments.push_back(static_cast<int32_t>(size == 1   ? reader->readByte()
                                                             : size == 2 ? reader->readInt16()
                                                                         : reader->readInt32()));
  }
  header.pageAssociation = header.pageAssociationSizeSet ? reader->readInt32() : reader->readByte();
  const uint32_t length = reader->readInt32();
  header.dataLength = length == 0xFFFFFFFF ? -1 : int64_t{length};
  return header;
}

// A null result is not an error: decodeSegment then only steps over the data, and the segment is
// not kept.
std::unique_ptr<TSegment> TJBIG2StreamDecoder::createSegment(const TSegmentHeader& Header) {
  switch (Header.segmentType) {
    case 0: return std::make_unique<TSymbolDictionarySegment>(*this, Header);
    case 4:
    case 6:
    case 7: return std::make_unique<TTextRegionSegment>(*this, Header);
    case 16: return std::make_unique<TPatternDictionarySegment>(*this, Header);
    case 20:
    case 22:
    case 23: return std::make_unique<THalftoneRegionSegment>(*this, Header);
    case 36:
    case 38:
    case 39: return std::make_unique<TGenericRegionSegment>(*this, Header);
    case 40:
    case 42:
    case 43: return std::make_unique<TRefinementRegionSegment>(*this, Header);
    case 48: return std::make_unique<TPageInformationSegment>(*this, Header);
    case 50: return std::make_unique<TEndOfStripeSegment>(*this, Header);
    case 53: return std::make_unique<TCodeTableSegment>(*this, Header);
    default: return nullptr;  // end of page, profiles, extensions: passed over
  }
}

void TJBIG2StreamDecoder::decodeSegment(TSegment* Segment, const TSegmentHeader& Header, size_t Start) {
  reader->setPosition(Start);
  if (Header.dataLength < 0) {
    // Only a generic region finds the end of its data by itself.
    if (dynamic_cast<TGenericRegionSegment*>(Segment) == nullptr) {
      throw EJBIG2Error("JBIG2 segment of unknown length");
    }
    Segment->readSegment();
    return;
  }
  // The limit is cut to the data's size, so the true end has to be compared here to notice a
  // truncated segment.
  const size_t end = Start + static_cast<size_t>(Header.dataLength);
  const bool truncated = end > reader->size();
  reader->setLimit(end);
  // A truncated segment is still decoded from the bytes there are, and the error follows
  // afterwards. What a region has already put on its page stays, though the segment itself does
  // not enter the list.
  if (Segment != nullptr) Segment->readSegment();
  // Lifted again so that the next segment's header can be read.
  reader->setLimit(reader->size());
  if (truncated) throw EJBIG2Error("JBIG2 segment data beyond the end of the stream");
  // The next segment starts where this one's data ends, however far its
  // decoding read.
  reader->setPosition(end);
}

void TJBIG2StreamDecoder::readSegments() {
  // Used for random access only, where the headers stand together before the data. Entries without
  // a segment object stay in it too, because their lengths are needed to find the data that
  // follows.
  std::vector<std::pair<TSegmentHeader, std::unique_ptr<TSegment>>> pending;
  while (!reader->isFinished()) {
    TSegmentHeader header = readSegmentHeader();
    if (header.segmentType == 51) break;
    std::unique_ptr<TSegment> segment = createSegment(header);
    if (randomAccessOrganisation) {
      pending.emplace_back(std::move(header), std::move(segment));
      continue;
    }
    // In sequential order the data begins right behind its header, where the reader now stands.
    decodeSegment(segment.get(), header, reader->position());
    // Added only after decoding, so a segment cannot find itself by number, and one that throws is
    // dropped.
    if (segment != nullptr) segments.push_back(std::move(segment));
  }
  // Random access: the data parts follow the headers, in the same order.
  size_t start = reader->position();
  for (auto& [header, segment] : pending) {
    // Without a length the start of the next data part could not be computed, so here even a
    // generic region is refused.
    if (header.dataLength < 0) throw EJBIG2Error("JBIG2 segment of unknown length");
    decodeSegment(segment.get(), header, start);
    start += static_cast<size_t>(header.dataLength);
    if (segment != nullptr) segments.push_back(std::move(segment));
  }
}

TJBIG2Bitmap* TJBIG2StreamDecoder::getPageAsJBIG2Bitmap() {
  // Only page 1 is handed out; the result is null when its page information was not decoded.
  TPageInformationSegment* page = findPageSegment(1);
  return page != nullptr ? &page->getPageBitmap() : nullptr;
}

TSegment* TJBIG2StreamDecoder::findSegment(int32_t SegmentNumber) const {
  for (const auto& segment : segments) {
    // The first match wins: should a number occur twice, the segment decoded earlier is found, and
    // global ones come before the page's.
    if (segment->getSegmentHeader().segmentNumber == SegmentNumber) return segment.get();
  }
  return nullptr;
}

TPageInformationSegment* TJBIG2StreamDecoder::findPageSegment(uint32_t Page) const {
  for (const auto& segment : segments) {
    const TSegmentHeader& header = segment->getSegmentHeader();
    if (header.segmentType == 48 && header.pageAssociation == Page) {
      // The cast holds because createSegment makes this class, and no other, for type 48.
      return static_cast<TPageInformationSegment*>(segment.get());
    }
  }
  return nullptr;
}

void TJBIG2StreamDecoder::appendBitmap(int32_t Number, TJBIG2Bitmap&& Bitmap) {
  Bitmap.setBitmapNumber(Number);
  // A later bitmap with the same number replaces the earlier one.
  bitmaps.insert_or_assign(Number, std::move(Bitmap));
}

const TJBIG2Bitmap* TJBIG2StreamDecoder::findBitmap(int32_t BitmapNumber) const {
  const auto it = bitmaps.find(BitmapNumber);
  return it != bitmaps.end() ? &it->second : nullptr;
}

TJBIG2Bitmap TJBIG2StreamDecoder::newBitmap(int64_t Width, int64_t Height, int DefaultPixel) {
  // The size is checked in 64 bits before it is narrowed to int32_t. An empty bitmap passes, and a
  // single bitmap may take the whole cap only if nothing was charged before.
  if (Width < 0 || Height < 0 || Width * Height > kJBIG2MaxPixels) throw EJBIG2Error("JBIG2 bitmap size out of range");
  FBudget.ChargeMemory(Width * Height);
  return TJBIG2Bitmap(static_cast<int32_t>(Width), static_cast<int32_t>(Height), DefaultPixel);
}

}  // namespace pdf
