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
  const int64_t SW = Source.Width();
  const int64_t SH = Source.Height();
  const int64_t DW = Out.Width();
  const int64_t DH = Out.Height();
  for (int64_t Y = 0; Y < DH; ++Y) {
    const auto SY = static_cast<int32_t>(Y * SH / DH);
    uint8_t* Row = Out.ScanLine(static_cast<int32_t>(Y));
    for (int64_t X = 0; X < DW; ++X) {
      const platform::TColor C = Source.Pixel(static_cast<int32_t>(X * SW / DW), SY);
      Row[3 * X] = platform::GetBValue(C);
      Row[3 * X + 1] = platform::GetGValue(C);
      Row[3 * X + 2] = platform::GetRValue(C);
    }
  }
}

}  // namespace

bool DecodeDCT(std::string_view Data, int32_t Width, int32_t Height, std::string_view ColorSpace,
               std::string_view Decode, TPDFColorManager& ColorManager, platform::Bitmap& Out, std::string& Error) {
  Out = platform::Bitmap();
  if (!platform::CheckBitmapSize(Width, Height, Error)) return false;
  TPDFJPEGImage Image;
  Image.SetColorManager(&ColorManager);
  if (DCTUsesInkCMYK(ColorSpace, Decode)) Image.InvertCMYK();
  const platform::Bitmap* Picture = nullptr;
  if (Image.LoadFromStream(DCTJPEGBytes(Data), Error)) Picture = Image.Bitmap(Error);
  if (!Picture) {
    if (Error.empty()) Error = "JPEG decoding failed: no data";
    Out = platform::Bitmap();
    return false;
  }
  // Stretching only repeats the picture's pixels, and a drawing maps the
  // bitmap onto the image's corners whatever its size; a declared size many
  // times the picture's own would only claim memory, so the picture then
  // keeps its own size.
  const bool stretch = uint64_t(Width) * uint64_t(Height) / kMaxStretch <=
                       uint64_t(Picture->Width()) * uint64_t(Picture->Height());
  if (!Out.SetSize(stretch ? Width : Picture->Width(), stretch ? Height : Picture->Height(),
                   platform::TPixelFormat::pf24bit, Error)) {
    return false;
  }
  StretchInto(*Picture, Out);
  return true;
}

}  // namespace pdf
