#include "platform/codecs/packed_picture.h"

#include <zlib.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/codecs/whole_deflate.h"

namespace platform {

namespace {

// The fastest level: the rows are inflated again within the page.
constexpr int kPackLevel = 1;

bool Packable(const Bitmap& Source) {
  return Source.PixelFormat() == TPixelFormat::pf24bit && Source.Palette.empty() && !Source.Transparent &&
         Source.TransparentColor == clWhite;
}

class TRowInflater {
 public:
  explicit TRowInflater(const std::string& Packed) {
    FOpen = inflateInit(&FZ) == Z_OK;
    FZ.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Packed.data()));
    FZ.avail_in = static_cast<uInt>(Packed.size());
  }
  ~TRowInflater() {
    if (FOpen) inflateEnd(&FZ);
  }
  TRowInflater(const TRowInflater&) = delete;
  TRowInflater& operator=(const TRowInflater&) = delete;

  // The next Size bytes into To; false when the stream ends first or is damaged.
  bool Next(uint8_t* To, size_t Size) {
    if (!FOpen) return false;
    FZ.next_out = To;
    FZ.avail_out = static_cast<uInt>(Size);
    while (FZ.avail_out != 0) {
      const int status = inflate(&FZ, Z_NO_FLUSH);
      if (status == Z_STREAM_END) return FZ.avail_out == 0;
      if (status != Z_OK) return false;
    }
    return true;
  }

 private:
  z_stream FZ{};
  bool FOpen = false;
};

}  // namespace

std::shared_ptr<const PackedPicture> PackedPicture::Hold(Bitmap Source) {
  if (Source.Empty()) return nullptr;
  auto held = std::make_shared<PackedPicture>();
  held->FWidth = Source.Width();
  held->FHeight = Source.Height();
  held->FXPelsPerMeter = Source.XPelsPerMeter;
  held->FYPelsPerMeter = Source.YPelsPerMeter;
  // zlib counts a stream's bytes in 32 bits; a larger picture is kept.
  const size_t bytes = Source.Stride() * static_cast<size_t>(Source.Height());
  if (Packable(Source) && bytes <= UINT32_MAX) {
    std::optional<std::string> packed = WholeZlibDeflate(
        std::string_view(reinterpret_cast<const char*>(Source.ScanLine(0)), bytes), kPackLevel);
    if (packed) {
      // The deflater's room for the worst case is given back.
      packed->shrink_to_fit();
      held->FPacked = std::move(*packed);
      return held;
    }
  }
  held->FKept = std::make_shared<const Bitmap>(std::move(Source));
  return held;
}

bool PackedPicture::ForEachRow(const std::function<void(int32_t Y, const uint8_t* Row)>& Row) const {
  if (FKept != nullptr) return false;
  const size_t stride = BMPStride(FWidth, 24);
  std::vector<uint8_t> row(stride);
  TRowInflater rows(FPacked);
  for (int32_t y = 0; y < FHeight; ++y) {
    if (!rows.Next(row.data(), stride)) return false;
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
  // Every row, padding included, comes from the stream.
  if (!made.SetSizeToOverwrite(FWidth, FHeight, TPixelFormat::pf24bit, error)) return false;
  TRowInflater rows(FPacked);
  for (int32_t y = 0; y < FHeight; ++y)
    if (!rows.Next(made.ScanLine(y), made.Stride())) return false;
  made.XPelsPerMeter = FXPelsPerMeter;
  made.YPelsPerMeter = FYPelsPerMeter;
  Out = std::move(made);
  return true;
}

}  // namespace platform
