#include "pdf/images/ccitt_decoder.h"

#include <algorithm>
#include <bit>

#include "pdf/core/flate.h"

namespace pdf {

namespace {

constexpr const char* kInvalidCode = "Invalid code encountered.";
constexpr const char* kDataEnded = "Fax data ended before the image.";
constexpr const char* kTooManyChanges = "Too many colour changes in one fax row.";

// Room for the two entries that end a reference row.
constexpr size_t kRowEndEntries = 2;
// A row with more colour changes than this is damage, not a picture.
constexpr size_t kMaxChangesPerRow = size_t{1} << 24;
// A padded end-of-line code takes the last bits of one byte and all of the
// next: this many.
constexpr int kPaddedEOLHead = kFaxEOLLength - 8;

}  // namespace

TPDFCCITTDecoder::TPDFCCITTDecoder(int32_t AWidth, int32_t AHeight, int32_t AFillOrder, bool AAlign, bool AFillBits)
    : FWidth(std::max(AWidth, 0)),
      FHeight(std::max(AHeight, 0)),
      FFillOrder(AFillOrder),
      FEncodedByteAlign(AAlign),
      FFillBits(AFillBits) {}

void TPDFCCITTDecoder::Start(std::string_view CompData) {
  if (FFillOrder != 1 && FFillOrder != 2) throw EInvalidOperation("tag must be either 1 or 2.");
  const uint64_t bytes = uint64_t{Stride()} * static_cast<uint64_t>(FHeight);
  if (bytes > kMaxDecodedStreamSize) throw EInvalidOperation("Fax image too large.");
  FLine.assign(Stride(), 0);
  FReader = TFaxBitReader(CompData, FFillOrder == 2);
  // A row has at most one change per pixel, and every change costs at least
  // one bit of data: the arrays never need to be larger than either, nor
  // larger than any real row needs.
  const size_t changes = std::min({static_cast<size_t>(FWidth), CompData.size() * 8, kMaxChangesPerRow}) + 1;
  PrevChangingElems.assign(changes + kRowEndEntries, FWidth);
  CurrChangingElems.assign(changes + kRowEndEntries, FWidth);
  // The row above the first is white.
  PrevCount = kRowEndEntries;
  ChangingElemSize = 0;
  LastChangingElement = 0;
}

TPDFCCITTDecoder::TRowSink TPDFCCITTDecoder::IntoBuffer(TCCITTByteArray& Buffer) const {
  const uint64_t bytes = uint64_t{Stride()} * static_cast<uint64_t>(FHeight);
  Buffer.assign(bytes <= kMaxDecodedStreamSize ? static_cast<size_t>(bytes) : 0, 0);
  return [&Buffer, stride = Stride()](int32_t Y, const uint8_t* Row) {
    std::copy_n(Row, stride, Buffer.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(Y) * stride));
  };
}

uint8_t* TPDFCCITTDecoder::NewRow() {
  std::fill(FLine.begin(), FLine.end(), uint8_t{0});
  return FLine.data();
}

void TPDFCCITTDecoder::Record(int32_t Pos) {
  if (ChangingElemSize + kRowEndEntries >= CurrChangingElems.size()) throw EInvalidOperation(kTooManyChanges);
  CurrChangingElems[ChangingElemSize++] = Pos;
}

// The decoded row becomes the reference of the next one.
void TPDFCCITTDecoder::EndRow() {
  CurrChangingElems[ChangingElemSize] = FWidth;
  CurrChangingElems[ChangingElemSize + 1] = FWidth;
  PrevCount = ChangingElemSize + kRowEndEntries;
  std::swap(PrevChangingElems, CurrChangingElems);
  ChangingElemSize = 0;
  LastChangingElement = 0;
}

void TPDFCCITTDecoder::FillBlackBits(uint8_t* Line, int32_t From, int32_t To) const {
  To = std::min(To, FWidth);
  if (From >= To) return;
  const size_t first = static_cast<size_t>(From) / 8;
  const size_t last = static_cast<size_t>(To - 1) / 8;
  const auto head = static_cast<uint8_t>(0xFF >> (From % 8));
  const auto tail = static_cast<uint8_t>(0xFF << (7 - (To - 1) % 8));
  if (first == last) {
    Line[first] |= head & tail;
    return;
  }
  Line[first] |= head;
  std::fill(Line + first + 1, Line + last, uint8_t{0xFF});
  Line[last] |= tail;
}

int32_t TPDFCCITTDecoder::DecodeRun(bool Black) {
  const int32_t run = DecodeFaxRun(FReader, Black);
  switch (run) {
    case kFaxRunEOL:
      throw EInvalidOperation(Black ? "EOL code word encountered in Black run."
                                    : "EOL code word encountered in White run.");
    case kFaxRunInvalid: throw EInvalidOperation(kInvalidCode);
    case kFaxRunEnd: throw EInvalidOperation(kDataEnded);
    default: return run;
  }
}

// An end-of-line code word before a row, with any fill bits before it, is
// taken in; anything else is left for the row. Run codes never start with
// more than seven zero bits, so eleven mark an end-of-line code.
bool TPDFCCITTDecoder::TryReadEOL() {
  const size_t start = FReader.BitPosition();
  while (!FReader.Exhausted() && FReader.Peek(16) == 0) FReader.Skip(16);
  if (!FReader.Exhausted()) {
    const int zeros = std::countl_zero(FReader.Peek(16)) - 16;
    FReader.Skip(zeros);
    if (FReader.BitPosition() - start >= 11 && !FReader.Exhausted()) {
      FReader.Skip(1);
      return true;
    }
  }
  FReader.SetBitPosition(start);
  return false;
}

// Finds where one-dimensional row Y begins. Data whose first row follows an
// end-of-line code is taken to have one before every row, padded so that the
// row after it begins on a byte boundary when rows are aligned. In data
// without them the fill bits of an aligned row go first: a row may begin
// with seven zero bits, and after fill bits that would look like an
// end-of-line code.
void TPDFCCITTDecoder::StartLine1D(int32_t Y, bool& WithEOLs, bool AlignPending) {
  bool eol = false;
  if (Y == 0) {
    eol = WithEOLs = TryReadEOL();
  } else if (WithEOLs) {
    eol = TryReadEOL();
    if (!eol && AlignPending) FReader.AlignToByte();
  } else {
    if (AlignPending) FReader.AlignToByte();
    eol = TryReadEOL();
  }
  if (eol && FEncodedByteAlign) FReader.AlignToByte();
}

// Moves to the next end-of-line code word with room for its tag bit after it;
// the bits passed over are damage or fill.
bool TPDFCCITTDecoder::SeekEOL() {
  while (FReader.BitsLeft() >= kFaxEOLLength + 1) {
    const uint32_t window = FReader.Peek(kFaxEOLLength);
    if (window == kFaxEOLCode) return true;
    // No end-of-line code starts at or before the window's first 1 bit.
    FReader.Skip(window == 0 ? 1 : std::countl_zero(window) - (32 - kFaxEOLLength) + 1);
  }
  return false;
}

// The tag bit after the end-of-line code that begins a row.
int TPDFCCITTDecoder::ReadLineStartEOL(bool FirstLine) {
  const size_t start = FReader.BitPosition();
  if (!SeekEOL()) throw EInvalidOperation("EOL not found");
  const int tag = FFillBits ? ReadPaddedEOL(start, FirstLine) : ReadEOL(start, FirstLine);
  if (FirstLine && tag != 1) throw EInvalidOperation("First scanline must be 1D encoded.");
  return tag;
}

// The search stands on the code; the bits it passed over are damage.
int TPDFCCITTDecoder::ReadEOL(size_t Start, bool FirstLine) {
  const size_t eol = FReader.BitPosition();
  FReader.SetBitPosition(Start);
  // Fill bits before the first code, ending it on a byte boundary: the coder
  // pads every code.
  if (FirstLine && FReader.Peek(kPaddedEOLHead + kFaxEOLLength) == kFaxEOLCode) {
    FFillBits = true;
    FReader.Skip(kPaddedEOLHead);
  } else {
    FReader.SetBitPosition(eol);
  }
  if (FReader.Read(kFaxEOLLength) != kFaxEOLCode) throw EInvalidOperation("Scanline must begin with EOL code word.");
  return static_cast<int>(FReader.Read(1));
}

// Padded codes leave nothing to skip. From the end of the row: the rest of
// its byte is fill (a whole byte more when that leaves no room for the code's
// first four zero bits), then zero bytes up to the code's last byte, 00000001.
int TPDFCCITTDecoder::ReadPaddedEOL(size_t Start, bool FirstLine) {
  FReader.SetBitPosition(Start);
  const int rest = 8 - static_cast<int>(Start % 8);
  uint32_t fill = FReader.Read(rest);
  if (rest < kPaddedEOLHead) fill |= FReader.Read(8);
  if (fill != 0) throw EInvalidOperation("All fill bits preceding EOL code must be 0.");
  uint32_t byte = FReader.Read(8);
  if (FirstLine && (byte >> 4) == 1) {
    // The first code was not padded after all: neither is any other.
    FFillBits = false;
    FReader.SetBitPosition(FReader.BitPosition() - 4);
    return static_cast<int>(FReader.Read(1));
  }
  // The search found a code ahead, so a non-zero byte comes before the data ends.
  while (byte == 0 && !FReader.Exhausted()) byte = FReader.Read(8);
  if (byte != 1) throw EInvalidOperation("0 bits expected before EOL");
  return static_cast<int>(FReader.Read(1));
}

TPDFCCITTDecoder::TRowEnd TPDFCCITTDecoder::DecodeLine1D(uint8_t* Line, bool& AlignPending) {
  ChangingElemSize = 0;
  AlignPending = false;
  // The unclipped position: a row whose last run reaches past the width is
  // damaged and is not aligned.
  int64_t pos = 0;
  bool black = false;
  while (pos < FWidth) {
    const int32_t run = DecodeFaxRun(FReader, black);
    if (run == kFaxRunEOL) return black ? TRowEnd::reDone : TRowEnd::reEndOfLine;
    if (run < 0) throw EInvalidOperation(run == kFaxRunEnd ? kDataEnded : kInvalidCode);
    const int64_t end = pos + run;
    if (black) FillBlackBits(Line, static_cast<int32_t>(pos), static_cast<int32_t>(std::min<int64_t>(end, FWidth)));
    pos = end;
    Record(static_cast<int32_t>(std::min<int64_t>(pos, FWidth)));
    black = !black;
  }
  // Fill bits follow a row that ends at the width; the next row's start
  // skips them.
  AlignPending = pos == FWidth && FEncodedByteAlign;
  return TRowEnd::reDone;
}

void TPDFCCITTDecoder::FindReferenceChange(int32_t A0, bool Black, int32_t& B1, int32_t& B2) {
  // Even entries start black runs, odd ones white runs: b1 is the first
  // entry past a0 that starts a run of the colour opposite to a0's.
  size_t i = LastChangingElement > 0 ? LastChangingElement - 1 : 0;
  i = Black ? (i | 1) : (i & ~size_t{1});
  while (i >= 2 && PrevChangingElems[i - 2] > A0) i -= 2;
  while (i < PrevCount && PrevChangingElems[i] <= A0) i += 2;
  // The two closing entries lie at the width, past any a0 of the row.
  i = std::min(i, PrevCount - 1);
  LastChangingElement = i;
  B1 = PrevChangingElems[i];
  B2 = i + 1 < PrevCount ? PrevChangingElems[i + 1] : FWidth;
}

TPDFCCITTDecoder::TRowEnd TPDFCCITTDecoder::DecodeLine2D(uint8_t* Line, bool Group4) {
  ChangingElemSize = 0;
  int32_t a0 = -1;
  int32_t pos = 0;
  bool black = false;
  while (pos < FWidth) {
    int32_t b1 = 0, b2 = 0;
    FindReferenceChange(a0, black, b1, b2);
    const TFaxModeCode mode = DecodeFaxMode(FReader);
    switch (mode.Mode) {
      case TFaxMode::fmPass:
        if (black) FillBlackBits(Line, pos, b2);
        pos = a0 = b2;
        break;
      case TFaxMode::fmHorizontal: {
        const int32_t a1 = std::min(pos + DecodeRun(black), FWidth);
        const int32_t a2 = std::min(a1 + DecodeRun(!black), FWidth);
        FillBlackBits(Line, black ? pos : a1, black ? a1 : a2);
        Record(a1);
        Record(a2);
        pos = a0 = a2;
        break;
      }
      case TFaxMode::fmVertical: {
        const int32_t a1 = std::min(b1 + mode.Offset, FWidth);
        if (a1 < pos) throw EInvalidOperation(kInvalidCode);
        if (black) FillBlackBits(Line, pos, a1);
        Record(a1);
        pos = a0 = a1;
        black = !black;
        break;
      }
      case TFaxMode::fmExtension:
        if (!Group4 || FReader.Read(3) != 7)
          throw EInvalidOperation(Group4 ? "Invalid code encountered while decoding 2D group 4 compressed data."
                                         : "Invalid code encountered while decoding 2D group 3 compressed data.");
        DecodeUncompressed(Line, pos, black);
        a0 = pos;
        break;
      case TFaxMode::fmZeros:
        // Group 4 data ends with the end-of-block code; zeros that run past
        // the data are the data's end.
        if (FReader.BitsLeft() < 7) throw EInvalidOperation(kDataEnded);
        if (Group4) return TRowEnd::reEndOfBlock;
        throw EInvalidOperation("Invalid code encountered while decoding 2D group 3 compressed data.");
      case TFaxMode::fmEnd: throw EInvalidOperation(kDataEnded);
    }
  }
  return TRowEnd::reDone;
}

// Pixels coded one by one: k zero bits and a 1 are k white pixels and a black
// one, up to k = 4; six zeros and a 1 are five white pixels; from six zeros
// on, the code ends the mode after k - 6 white pixels and a bit that gives
// the colour of the run that follows.
void TPDFCCITTDecoder::DecodeUncompressed(uint8_t* Line, int32_t& Pos, bool& Black) {
  const auto put = [&](int32_t Count, bool PixelBlack) {
    if (Count <= 0) return;
    if (PixelBlack != Black) {
      Record(std::min(Pos, FWidth));
      Black = PixelBlack;
    }
    if (PixelBlack) FillBlackBits(Line, Pos, Pos + Count);
    Pos = std::min(Pos + Count, FWidth);
  };
  for (;;) {
    if (FReader.BitsLeft() == 0) throw EInvalidOperation(kDataEnded);
    const uint32_t window = FReader.Peek(12);
    const int zeros = std::countl_zero(window) - 20;
    if (zeros > 10) throw EInvalidOperation("Invalid code encountered while decoding 2D group 4 compressed data.");
    FReader.Skip(zeros + 1);
    if (zeros <= 4) {
      put(zeros, false);
      put(1, true);
    } else if (zeros == 5) {
      put(5, false);
    } else {
      put(zeros - 6, false);
      const bool next = FReader.Read(1) == 1;
      if (next != Black && Pos < FWidth) {
        Record(Pos);
        Black = next;
      }
      return;
    }
  }
}

void TPDFCCITTDecoder::CheckStop() const {
  if (FStop.stop_requested()) throw EInvalidOperation("Fax decoding stopped");
}

bool TPDFCCITTDecoder::DecodeT41D(TCCITTByteArray& Buffer, std::string_view CompData) {
  return DecodeT41D(CompData, IntoBuffer(Buffer));
}

bool TPDFCCITTDecoder::DecodeT41D(std::string_view CompData, const TRowSink& Rows) {
  int32_t y = 0;
  bool started = false;
  try {
    Start(CompData);
    started = true;
    bool withEOLs = false;
    bool alignPending = false;
    for (; y < FHeight; ++y) {
      uint8_t* line = NewRow();
      CheckStop();
      StartLine1D(y, withEOLs, alignPending);
      const TRowEnd end = DecodeLine1D(line, alignPending);
      Rows(y, line);
      if (end == TRowEnd::reEndOfLine) return false;
    }
    return true;
  } catch (const EInvalidOperation&) {
    // The rows above stay, and what was decoded of this one.
    if (started && y < FHeight) Rows(y, FLine.data());
    return false;
  }
}

void TPDFCCITTDecoder::DecodeT42D(TCCITTByteArray& Buffer, std::string_view CompData) {
  DecodeT42D(CompData, IntoBuffer(Buffer));
}

void TPDFCCITTDecoder::DecodeT42D(std::string_view CompData, const TRowSink& Rows) {
  Start(CompData);
  for (int32_t y = 0; y < FHeight; ++y) {
    CheckStop();
    uint8_t* line = NewRow();
    try {
      if (ReadLineStartEOL(y == 0) == 1) {
        // A row cut short by an end-of-line code ends there; the search for
        // the next row's end-of-line code finds it.
        bool alignPending = false;
        DecodeLine1D(line, alignPending);
      } else {
        DecodeLine2D(line, false);
      }
    } catch (const EInvalidOperation&) {
      Rows(y, line);
      throw;
    }
    Rows(y, line);
    EndRow();
  }
}

bool TPDFCCITTDecoder::DecodeT6(TCCITTByteArray& Buffer, std::string_view CompData) {
  if (DecodeT6(CompData, IntoBuffer(Buffer))) return true;
  std::fill(Buffer.begin(), Buffer.end(), uint8_t{0});
  return false;
}

bool TPDFCCITTDecoder::DecodeT6(std::string_view CompData, const TRowSink& Rows) {
  try {
    Start(CompData);
    for (int32_t y = 0; y < FHeight; ++y) {
      CheckStop();
      const TRowEnd end = DecodeLine2D(NewRow(), true);
      // A row the end-of-block code cut keeps what came before the code;
      // the rows below it are white.
      const bool blank = std::all_of(FLine.begin(), FLine.end(), [](uint8_t B) { return B == 0; });
      if (end != TRowEnd::reEndOfBlock || !blank) Rows(y, FLine.data());
      if (end == TRowEnd::reEndOfBlock) break;
      if (FEncodedByteAlign) FReader.AlignToByte();
      EndRow();
    }
    return true;
  } catch (const EInvalidOperation&) {
    return false;
  }
}

}  // namespace pdf
