// The code words of the two-dimensional fax coding shared by the fax decoder
// and by MMR-coded bitmaps: run-length codes of both colours (terminating,
// make-up and extended make-up codes) and the mode codes of two-dimensional
// rows. Only code words are decoded here; what a row or an image does with a
// bad code, an end-of-line or the end of the data is the caller's policy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pdf {

// Reads coded data bit by bit, first bit of a byte highest (or lowest when
// Reversed). Bits past the end of the data read as 0; Exhausted tells the
// caller that a code would start there.
class TFaxBitReader {
 public:
  explicit TFaxBitReader(std::string_view Data, bool Reversed = false);

  // The next N bits (0 to 24) without moving, first bit highest.
  uint32_t Peek(int N) const;
  void Skip(int N) { FBitPos += static_cast<size_t>(N); }
  uint32_t Read(int N) {
    const uint32_t v = Peek(N);
    Skip(N);
    return v;
  }
  // Moves to the start of the next byte unless already at one.
  void AlignToByte() { FBitPos = (FBitPos + 7) & ~size_t{7}; }

  size_t BitPosition() const { return FBitPos; }
  void SetBitPosition(size_t Pos) { FBitPos = Pos; }
  size_t BitCount() const { return FSize * 8; }
  bool Exhausted() const { return FBitPos >= BitCount(); }
  // Bits from the position to the end of the data.
  size_t BitsLeft() const { return Exhausted() ? 0 : BitCount() - FBitPos; }

 private:
  uint8_t ByteAt(size_t I) const;

  const uint8_t* FData;
  size_t FSize;
  size_t FBitPos = 0;
  bool FReversed;
};

// The end-of-line code word 000000000001.
inline constexpr uint32_t kFaxEOLCode = 1;
inline constexpr int kFaxEOLLength = 12;

// What a run-length code word is.
enum class TFaxCodeKind : uint8_t {
  fckTerminating,  // ends the run
  fckMakeUp,       // the run goes on with a further code word
  fckEOL,          // eleven zero bits: an end-of-line code word begins, maybe after fill bits
  fckInvalid       // no code word of this colour starts here
};

struct TFaxRunCode {
  TFaxCodeKind Kind = TFaxCodeKind::fckInvalid;
  int32_t Run = 0;     // pixels the code word stands for
  int32_t Length = 0;  // bits of the code word; 0 for fckInvalid
};

// Looks up the run-length code word of the colour at the reader's position
// without moving. Make-up codes include the extended ones (1792 to 2560)
// that both colours share.
TFaxRunCode PeekFaxRunCode(const TFaxBitReader& Reader, bool Black);

// Results of DecodeFaxRun below 0.
inline constexpr int32_t kFaxRunInvalid = -1;  // a bad code word
inline constexpr int32_t kFaxRunEOL = -2;      // an end-of-line code word, left unread
inline constexpr int32_t kFaxRunEnd = -3;      // the data ended before the run did
// No run is longer than this; a longer sum of make-up codes is a bad code.
inline constexpr int32_t kFaxMaxRun = int32_t{1} << 28;

// Decodes one whole run of the colour: its make-up code words and the
// terminating one, consuming them. The run's length, or one of the negative
// results above; code words before a failing one stay consumed.
int32_t DecodeFaxRun(TFaxBitReader& Reader, bool Black);

// Two-dimensional coding modes.
enum class TFaxMode : uint8_t {
  fmPass,        // 0001
  fmHorizontal,  // 001: two runs follow
  fmVertical,    // a1 lies Offset pixels from b1 (-3 to 3)
  fmExtension,   // 0000001: the three bits that name the extension follow
  fmZeros,       // seven zero bits: an end-of-line or end-of-block code begins; nothing is consumed
  fmEnd          // the data has ended; nothing is consumed
};

struct TFaxModeCode {
  TFaxMode Mode = TFaxMode::fmEnd;
  int32_t Offset = 0;
};

// Decodes the mode code word at the reader's position, consuming it (but
// see fmZeros and fmEnd).
TFaxModeCode DecodeFaxMode(TFaxBitReader& Reader);

}  // namespace pdf
