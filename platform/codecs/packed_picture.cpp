/*
 * Packs the rows of 24-bit bitmaps into runs and stretches of pixels and unpacks them again. Hold
 * tries Pack and falls back to keeping the bitmap itself, so FKept tells the two forms apart, and
 * Unpack and ForEachRow test it first. Packed rows lie back to back without an index: a reader
 * starts at the top and carries the position UnpackRow returns from row to row.
 */
#include "platform/codecs/packed_picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Pieces of equal pixels take 2 to 129 of them, others 1 to 128.
constexpr int32_t kLongestPiece = 128;
constexpr uint8_t kRunMark = 128;
constexpr int32_t kShortestRun = 2;

// The packed form has no place for a palette or transparency, so a bitmap with either is kept
// whole.
bool Packable(const Bitmap& Source) {
  return Source.PixelFormat() == TPixelFormat::pf24bit && Source.Palette.empty() && !Source.Transparent &&
         Source.TransparentColor == clWhite;
}

bool SamePixel(const uint8_t* A, const uint8_t* B) { return A[0] == B[0] && A[1] == B[1] && A[2] == B[2]; }

// Equal pixels from X on, at most Limit.
int32_t RunAt(const uint8_t* Row, int32_t X, int32_t Limit) {
  const uint8_t* first = Row + 3 * static_cast<size_t>(X);
  int32_t n = 1;
  while (n < Limit && SamePixel(first + 3 * static_cast<size_t>(n), first)) ++n;
  return n;
}

void PackRow(const uint8_t* Row, int32_t Width, std::string& Out) {
  int32_t x = 0;
  while (x < Width) {
    // A run of 129 pixels is the longest a count byte can tell: 128 + 129 - 2 = 255. The pixels A
    // A A B C pack to count 129 with A, then count 1 with B C: 11 bytes for 15.
    const int32_t run = RunAt(Row, x, std::min(Width - x, kLongestPiece + 1));
    if (run >= kShortestRun) {
      Out += static_cast<char>(kRunMark + run - kShortestRun);
      Out.append(reinterpret_cast<const char*>(Row + 3 * static_cast<size_t>(x)), 3);
      x += run;
      continue;
    }
    // Pixels as they are, up to the next run.
    int32_t n = 1;
    while (x + n < Width && n < kLongestPiece && RunAt(Row, x + n, std::min(Width - x - n, kShortestRun)) < 2) ++n;
    // The stretch stopped before the first equal pair, as two equal pixels take 4 bytes as a run
    // and 6 as they are.
    Out += static_cast<char>(n - 1);
    Out.append(reinterpret_cast<const char*>(Row + 3 * static_cast<size_t>(x)), 3 * static_cast<size_t>(n));
    x += n;
  }
}

}  // namespace

std::shared_ptr<const PackedPicture> PackedPicture::Hold(Bitmap Source) {
  if (Source.Empty()) return nullptr;
  auto held = std::make_shared<PackedPicture>();
  held->FWidth = Source.Width();
  held->FHeight = Source.Height();
  held->FXPelsPerMeter = Source.XPelsPerMeter;
  held->FYPelsPerMeter = Source.YPelsPerMeter;
  if (Packable(Source) && held->Pack(Source)) return held;
  // A Pack that gave up leaves the rows it had reached; without them PackedSize is 0.
  held->FPacked = std::string();
  held->FKept = std::make_shared<const Bitmap>(std::move(Source));
  return held;
}

bool PackedPicture::Pack(const Bitmap& Source) {
  const size_t limit = Source.Stride() * static_cast<size_t>(FHeight) / 2;
  for (int32_t y = 0; y < FHeight; ++y) {
    PackRow(Source.ScanLine(y), FWidth, FPacked);
    // Tested after each row, so FPacked overshoots the limit by one row at most before the attempt
    // ends.
    if (FPacked.size() > limit) return false;
  }
  // The string's room for growth is given back: the picture may wait long.
  FPacked.shrink_to_fit();
  return true;
}

// PackRow ends the last piece with its row, so x lands exactly on FWidth and At on the next row's
// first count.
size_t PackedPicture::UnpackRow(size_t At, uint8_t* Out) const {
  const auto* in = reinterpret_cast<const uint8_t*>(FPacked.data());
  for (int32_t x = 0; x < FWidth;) {
    const uint8_t count = in[At++];
    if (count >= kRunMark) {
      const int32_t n = count - kRunMark + kShortestRun;
      for (int32_t i = 0; i < n; ++i, ++x) std::memcpy(Out + 3 * static_cast<size_t>(x), in + At, 3);
      At += 3;
    } else {
      const size_t bytes = 3 * (static_cast<size_t>(count) + 1);
      std::memcpy(Out + 3 * static_cast<size_t>(x), in + At, bytes);
      At += bytes;
      x += count + 1;
    }
  }
  return At;
}

bool PackedPicture::ForEachRow(const std::function<void(int32_t Y, const uint8_t* Row)>& Row) const {
  if (FKept != nullptr) return false;
  // Zero padding, as a BMP row has it.
  std::vector<uint8_t> row(BMPStride(FWidth, 24), 0);
  size_t at = 0;
  for (int32_t y = 0; y < FHeight; ++y) {
    at = UnpackRow(at, row.data());
    // The same buffer serves every row, so the callback must copy whatever it needs later.
    Row(y, row.data());
  }
  return true;
}

bool PackedPicture::Unpack(Bitmap& Out) const {
  if (FKept != nullptr) {
    Out = *FKept;
    return true;
  }
  Bitmap made;
  std::string error;
  // Every pixel is written; the sizing zeroes the padding.
  if (!made.SetSizeToOverwrite(FWidth, FHeight, TPixelFormat::pf24bit, error)) return false;
  size_t at = 0;
  for (int32_t y = 0; y < FHeight; ++y) at = UnpackRow(at, made.ScanLine(y));
  made.XPelsPerMeter = FXPelsPerMeter;
  made.YPelsPerMeter = FYPelsPerMeter;
  Out = std::move(made);
  return true;
}

}  // namespace platform
