#include "pdf/images/jbig2_mmr.h"

#include <algorithm>
#include <vector>

#include "pdf/images/fax_codes.h"
#include "pdf/images/jbig2_bitmap.h"

namespace pdf {

namespace {

// The end-of-block code: two end-of-line code words.
constexpr uint32_t kEOFB = 0x001001;

// Decodes the rows of one MMR bitmap. A run code that is no code word
// counts as a run of 1 after dropping one bit; a bad mode code, or data
// that ends, leaves the rest of the bitmap white.
class TMMRRows {
 public:
  TMMRRows(TJBIG2Bitmap& Bitmap, TFaxBitReader& Reader) : FBitmap(Bitmap), FReader(Reader), FWidth(Bitmap.getWidth()) {}

  void Run() {
    for (int32_t y = 0; y < FBitmap.getHeight(); ++y) {
      FReference.swap(FCoding);
      FCoding.clear();
      if (!Row(y)) return;
    }
  }

 private:
  // A run of one colour; false when the data gives none.
  bool ReadRun(bool Black, int32_t& Run) {
    const int32_t run = DecodeFaxRun(FReader, Black);
    if (run >= 0) {
      Run = run;
      return true;
    }
    if (run != kFaxRunInvalid) return false;
    FReader.Skip(1);
    Run = 1;
    return true;
  }

  void Fill(int32_t Y, int32_t From, int32_t To, int Colour) {
    if (Colour != 0) FBitmap.fillRun(Y, From, To);
  }

  // Changing positions alternate colours: even entries turn black, odd white.
  bool AddChange(int32_t Position) {
    if (FCoding.size() > static_cast<size_t>(FWidth) + 2) return false;
    FCoding.push_back(std::clamp(Position, 0, FWidth));
    return true;
  }

  bool Row(int32_t Y) {
    int32_t a0 = -1;
    int colour = 0;
    size_t b = 0;
    while (a0 < FWidth) {
      // b1: the first change right of a0 to the colour opposite a0's. The
      // step to the opposite colour may have gone one past the last change.
      b = std::min(b, FReference.size());
      while (b > 0 && FReference[b - 1] > a0) --b;
      while (b < FReference.size() && FReference[b] <= a0) ++b;
      if ((b & 1) != static_cast<size_t>(colour)) ++b;
      const int32_t b1 = b < FReference.size() ? FReference[b] : FWidth;
      const int32_t b2 = b + 1 < FReference.size() ? FReference[b + 1] : FWidth;
      const int32_t start = std::max(a0, 0);
      const TFaxModeCode code = DecodeFaxMode(FReader);
      switch (code.Mode) {
        case TFaxMode::fmPass:
          Fill(Y, start, b2, colour);
          a0 = b2;
          break;
        case TFaxMode::fmHorizontal: {
          int32_t run1 = 0, run2 = 0;
          if (!ReadRun(colour != 0, run1) || !ReadRun(colour == 0, run2)) return false;
          const int32_t a1 = std::min<int64_t>(int64_t{start} + run1, FWidth);
          const int32_t a2 = std::min<int64_t>(int64_t{a1} + run2, FWidth);
          Fill(Y, start, a1, colour);
          Fill(Y, a1, a2, 1 - colour);
          if (!AddChange(a1) || !AddChange(a2)) return false;
          a0 = a2;
          break;
        }
        case TFaxMode::fmVertical: {
          const int32_t a1 = std::clamp(b1 + code.Offset, start, FWidth);
          Fill(Y, start, a1, colour);
          if (!AddChange(a1)) return false;
          a0 = a1;
          colour = 1 - colour;
          break;
        }
        default: return false;
      }
    }
    return true;
  }

  TJBIG2Bitmap& FBitmap;
  TFaxBitReader& FReader;
  const int32_t FWidth;
  std::vector<int32_t> FReference, FCoding;
};

}  // namespace

void ReadMMRBitmap(TJBIG2Bitmap& Bitmap, TMMRDecoder& Decoder, int64_t DataLength) {
  TStreamReader& reader = Decoder.Reader();
  const size_t start = reader.position();
  const size_t available = reader.remaining();
  const size_t length = DataLength >= 0 ? std::min<size_t>(static_cast<size_t>(DataLength), available) : available;
  TFaxBitReader bits(reader.bytes().substr(start, length));
  TMMRRows(Bitmap, bits).Run();
  if (DataLength >= 0) {
    reader.setPosition(start + length);
    return;
  }
  // Without a length the data ends with its end-of-block code.
  if (bits.BitsLeft() >= 24 && bits.Peek(24) == kEOFB) bits.Skip(24);
  reader.setPosition(start + std::min(length, (bits.BitPosition() + 7) / 8));
}

}  // namespace pdf
