#include "pdf/images/dct_decode.h"

#include "pdf/images/jpeg_image.h"

namespace pdf {

std::string_view DCTJPEGBytes(std::string_view Data) {
  if (Data.size() >= 3 && Data[0] == '\x0A' && Data[1] == '\xFF' && Data[2] == '\xD8') Data.remove_prefix(1);
  return Data;
}

bool DCTUsesInkCMYK(std::string_view ColorSpace, std::string_view Decode) {
  return ColorSpace == "DeviceCMYK" && (Decode.empty() || Decode == "[ 0 1 0 1 0 1 0 1 ]");
}

namespace {

// The most pixels a declared size may have for each pixel of the picture.
constexpr uint64_t kMaxStretch = 16;

// Nearest-neighbour stretch of Source over the whole of Out.
void StretchInto(const platform::Bitmap& Source, platform::Bitmap& Out) {
  const int64_t sw = Source.Width();
  const int64_t sh = Source.Height();
  const int64_t dw = Out.Width();
  const int64_t dh = Out.Height();
  for (int64_t y = 0; y < dh; ++y) {
    const auto sy = static_cast<int32_t>(y * sh / dh);
    uint8_t* row = Out.ScanLine(static_cast<int32_t>(y));
    for (int64_t x = 0; x < dw; ++x) {
      const platform::TColor c = Source.Pixel(static_cast<int32_t>(x * sw / dw), sy);
      row[3 * x] = platform::GetBValue(c);
      row[3 * x + 1] = platform::GetGValue(c);
      row[3 * x + 2] = platform::GetRValue(c);
    }
  }
}

}  // namespace

bool DecodeDCT(std::string_view Data, int32_t Width, int32_t Height, std::string_view ColorSpace,
               std::string_view Decode, TPDFColorManager& ColorManager, platform::Bitmap& Out, std::string& Error) {
  Out = platform::Bitmap();
  if (!platform::CheckBitmapSize(Width, Height, Error)) return false;
  TPDFJPEGImage image;
  image.SetColorManager(&ColorManager);
  if (DCTUsesInkCMYK(ColorSpace, Decode)) image.InvertCMYK();
  const platform::Bitmap* picture = nullptr;
  if (image.LoadFromStream(DCTJPEGBytes(Data), Error)) picture = image.Bitmap(Error);
  if (!picture) {
    if (Error.empty()) Error = "JPEG decoding failed: no data";
    Out = platform::Bitmap();
    return false;
  }
  // Stretching only repeats the picture's pixels, and a drawing maps the
  // bitmap onto the image's corners whatever its size; a declared size many
  // times the picture's own would only claim memory, so the picture then
  // keeps its own size.
  const bool stretch = uint64_t(Width) * uint64_t(Height) / kMaxStretch <=
                       uint64_t(picture->Width()) * uint64_t(picture->Height());
  if (!Out.SetSize(stretch ? Width : picture->Width(), stretch ? Height : picture->Height(),
                   platform::TPixelFormat::pf24bit, Error)) {
    return false;
  }
  StretchInto(*picture, Out);
  return true;
}

}  // namespace pdf
