// TPDFCCITTDecoder: turns CCITT fax data (Group 3 one- and two-dimensional,
// Group 4) into a packed one-bit raster, rows top-down, each (width + 7) / 8
// bytes, first pixel in the highest bit, set bits black.
//
// One decoder serves one image: create, call one decode. Damaged data is
// handled as the callers expect it: the one-dimensional Group 3 decode keeps
// the rows decoded before the damage, the Group 4 decode leaves an all-white
// raster, and the two-dimensional Group 3 decode raises EInvalidOperation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/images/fax_codes.h"

namespace pdf {

class EInvalidOperation : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using TCCITTByteArray = std::vector<uint8_t>;
using TCCITTIntegerArray = std::vector<int32_t>;

class TPDFCCITTDecoder {
 public:
  // AFillOrder 1 reads each byte from its highest bit, 2 from its lowest.
  // AAlign: every row begins on a byte boundary. AFillBits: in
  // two-dimensional Group 3 data each end-of-line code is padded with zero
  // bits so that it ends on a byte boundary; the first one tells either way.
  TPDFCCITTDecoder(int32_t AWidth, int32_t AHeight, int32_t AFillOrder, bool AAlign, bool AFillBits = false);

  // Where each row goes as soon as it is decoded, top row first: its Y and
  // its Stride() bytes. A picture held in a form of its own (smaller, say)
  // never needs the whole raster. Rows not handed over are white.
  using TRowSink = std::function<void(int32_t Y, const uint8_t* Row)>;

  // Each decode sizes Buffer to Stride() x height bytes, all white, and fills
  // it from the top; or hands its rows to a sink, the row that fails
  // included as far as it was decoded.
  // One-dimensional Group 3 data, with or without an end-of-line code before
  // each row. False when a row could not be decoded; the rows above it stay.
  bool DecodeT41D(TCCITTByteArray& Buffer, std::string_view CompData);
  bool DecodeT41D(std::string_view CompData, const TRowSink& Rows);
  // Two-dimensional Group 3 data: every row follows an end-of-line code and
  // its tag bit. Without fill bits, bits before an end-of-line code are
  // skipped; with them, only zero fill bits may come before it. Raises
  // EInvalidOperation on data it cannot decode.
  void DecodeT42D(TCCITTByteArray& Buffer, std::string_view CompData);
  void DecodeT42D(std::string_view CompData, const TRowSink& Rows);
  // Group 4 data. The end-of-block code leaves the rows below it white. False,
  // with the whole raster white, when the data cannot be decoded: a sink
  // drops the rows it was handed.
  bool DecodeT6(TCCITTByteArray& Buffer, std::string_view CompData);
  bool DecodeT6(std::string_view CompData, const TRowSink& Rows);

  size_t Stride() const { return (static_cast<size_t>(FWidth) + 7) / 8; }
  // A stop request seen between two rows ends the decode as damaged data
  // would: a fax page of a few bytes can declare millions of rows.
  void SetStop(std::stop_token Stop) { FStop = std::move(Stop); }

 private:
  enum class TRowEnd { reDone, reEndOfLine, reEndOfBlock };

  void Start(std::string_view CompData);
  // Buffer all white, with rows to copy into it.
  TRowSink IntoBuffer(TCCITTByteArray& Buffer) const;
  void CheckStop() const;
  // The row being decoded, cleared to white.
  uint8_t* NewRow();
  bool TryReadEOL();
  void StartLine1D(int32_t Y, bool& WithEOLs, bool AlignPending);
  bool SeekEOL();
  int ReadLineStartEOL(bool FirstLine);
  // From Start, where the row before ended, to the tag bit after the code:
  // codes as they come, or codes padded to end on a byte boundary.
  int ReadEOL(size_t Start, bool FirstLine);
  int ReadPaddedEOL(size_t Start, bool FirstLine);
  // AlignPending: the row ended at the width in aligned data.
  TRowEnd DecodeLine1D(uint8_t* Line, bool& AlignPending);
  TRowEnd DecodeLine2D(uint8_t* Line, bool Group4);
  void DecodeUncompressed(uint8_t* Line, int32_t& Pos, bool& Black);
  int32_t DecodeRun(bool Black);
  void FindReferenceChange(int32_t A0, bool Black, int32_t& B1, int32_t& B2);
  void Record(int32_t Pos);
  void EndRow();
  void FillBlackBits(uint8_t* Line, int32_t From, int32_t To) const;

  std::stop_token FStop;
  int32_t FWidth;
  int32_t FHeight;
  int32_t FFillOrder;
  bool FEncodedByteAlign;
  bool FFillBits;
  TFaxBitReader FReader{std::string_view()};
  // The pixels of the row being decoded.
  TCCITTByteArray FLine;
  // Changing elements (positions where a run of the other colour starts) of
  // the reference row, ended by two entries at the width, and of the row
  // being decoded.
  TCCITTIntegerArray PrevChangingElems;
  TCCITTIntegerArray CurrChangingElems;
  size_t PrevCount = 0;
  size_t ChangingElemSize = 0;
  // Where the last search for b1 matched; the next search starts near it.
  size_t LastChangingElement = 0;
};

}  // namespace pdf
