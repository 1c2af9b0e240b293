#include "pdf/images/dct_decode.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "pdf/images/jpeg_image.h"
#include "platform/codecs/jpeg_codec.h"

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

// Nearest-neighbour stretch of Source (24 or 32 bits, or 8 with a palette) over
// the whole of Out, a row at a time: a photograph is millions of pixels.
void StretchInto(const platform::Bitmap& Source, platform::Bitmap& Out) {
  const int64_t sw = Source.Width();
  const int64_t sh = Source.Height();
  const int64_t dw = Out.Width();
  const int64_t dh = Out.Height();
  std::vector<int32_t> columns(static_cast<size_t>(dw));
  for (int64_t x = 0; x < dw; ++x) columns[static_cast<size_t>(x)] = static_cast<int32_t>(x * sw / dw);
  // An index past the palette's end reads as black.
  std::array<platform::TColor, 256> palette{};
  for (size_t i = 0; i < palette.size() && i < Source.Palette.size(); ++i) palette[i] = Source.Palette[i];
  const bool indexed = Source.BitsPerPixel() == 8;
  // A four-byte picture stretches into the same three colour bytes.
  const auto bytes = static_cast<size_t>(Source.BitsPerPixel() / 8);
  for (int64_t y = 0; y < dh; ++y) {
    const uint8_t* in = Source.ScanLine(static_cast<int32_t>(y * sh / dh));
    uint8_t* row = Out.ScanLine(static_cast<int32_t>(y));
    for (const int32_t column : columns) {
      if (indexed) {
        const platform::TColor c = palette[in[column]];
        row[0] = platform::GetBValue(c);
        row[1] = platform::GetGValue(c);
        row[2] = platform::GetRValue(c);
      } else {
        std::copy_n(in + bytes * static_cast<size_t>(column), 3, row);
      }
      row += 3;
    }
  }
}

}  // namespace

bool DecodeDCT(std::string_view Data, int32_t Width, int32_t Height, std::string_view ColorSpace,
               std::string_view Decode, TPDFColorManager& ColorManager, platform::Bitmap& Out, std::string& Error,
               bool OpaqueFourBytes) {
  Out = platform::Bitmap();
  if (!platform::CheckBitmapSize(Width, Height, Error)) return false;
  TPDFJPEGImage image;
  image.SetColorManager(&ColorManager);
  if (DCTUsesInkCMYK(ColorSpace, Decode)) image.InvertCMYK();
  image.SetOpaqueFourBytes(OpaqueFourBytes);
  std::unique_ptr<platform::Bitmap> picture;
  if (image.LoadFromStream(DCTJPEGBytes(Data), Error)) picture = image.TakeBitmap(Error);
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
  const int32_t width = stretch ? Width : picture->Width();
  const int32_t height = stretch ? Height : picture->Height();
  // A colour picture of the declared size is the result as it is.
  const auto format = picture->PixelFormat();
  if ((format == platform::TPixelFormat::pf24bit || format == platform::TPixelFormat::pf32bit) &&
      picture->Width() == width && picture->Height() == height) {
    Out = std::move(*picture);
    return true;
  }
  if (!Out.SetSizeToOverwrite(width, height, platform::TPixelFormat::pf24bit, Error)) return false;
  StretchInto(*picture, Out);
  return true;
}

bool DCTDecodesByRows(std::string_view Data, std::string_view ColorSpace, int32_t Width, int32_t Height) {
  platform::JPEGImage header;
  std::string error;
  if (!platform::ReadJPEGHeader(DCTJPEGBytes(Data), header, error) || header.Width != Width || header.Height != Height)
    return false;
  return (ColorSpace == "DeviceRGB" && header.ColorSpace == platform::TJPEGColorSpace::jcRGB) ||
         (ColorSpace == "DeviceGray" && header.ColorSpace == platform::TJPEGColorSpace::jcGray);
}

bool OpenDCTRows(std::string_view Data, platform::TJPEGRowReader& Reader, std::string& Error) {
  // The options of a whole picture's decoding (TPDFJPEGImage's defaults).
  platform::JPEGDecodeOptions options;
  options.IntoBitmap = true;
  options.OpaqueFourBytes = true;
  return Reader.Open(DCTJPEGBytes(Data), options, Error);
}

}  // namespace pdf
