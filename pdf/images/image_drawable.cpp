// The decoded image as the drawing code paints it: one 32-bit bitmap with the
// mask, colour key or stencil turned into alpha.
#include <algorithm>
#include <cmath>

#include "pdf/images/dct_decode.h"
#include "pdf/images/image_decoder.h"
#include "platform/png_codec.h"
#include "platform/tiff_codec.h"

namespace pdf {

namespace {

bool StartsWith(const std::string& S, std::string_view Prefix) { return S.compare(0, Prefix.size(), Prefix) == 0; }

uint8_t KeyByte(double V) {
  const double unit = std::clamp(std::isnan(V) ? 0.0 : V / 255, 0.0, 1.0);
  return static_cast<uint8_t>(std::nearbyint(unit * 255));
}

// The pixel of Source that covers (X, Y) of a Width x Height stretch of it.
platform::TColor Stretched(const platform::Bitmap& Source, int32_t X, int32_t Y, int32_t Width, int32_t Height) {
  return Source.Pixel(static_cast<int32_t>(int64_t(X) * Source.Width() / Width),
                      static_cast<int32_t>(int64_t(Y) * Source.Height() / Height));
}

}  // namespace

bool TPDFImageDecoder::SourceBitmap(platform::Bitmap& Out) const {
  std::string error;
  if (FBitmap != nullptr && !FBitmap->Empty()) {
    Out = *FBitmap;
    return true;
  }
  if (!FImageStream) return false;
  const std::string& data = *FImageStream;
  if (StartsWith(data, "\x89PNG")) return platform::DecodePNG(data, Out, error);
  if (StartsWith(data, "BM")) return Out.LoadFromBMP(data, error);
  if (StartsWith(data, "II*")) return platform::DecodeTIFF(data, 0, Out, error);
  if (StartsWith(data, "\xFF\xD8")) {
    return pdf::DecodeDCT(data, FWidth, FHeight, FColorSpace, FDecode, *FColorManager, Out, error);
  }
  return false;
}

void TPDFImageDecoder::ColorKeyRange(platform::TColor& Low, platform::TColor& High) const {
  const std::vector<double>& k = FMaskColor;
  if (FColorSpace == "DeviceRGB" && k.size() == 6) {
    Low = platform::RGB(KeyByte(k[0]), KeyByte(k[2]), KeyByte(k[4]));
    High = platform::RGB(KeyByte(k[1]), KeyByte(k[3]), KeyByte(k[5]));
  } else if (FColorSpace == "DeviceGray" && k.size() == 2) {
    Low = platform::RGB(KeyByte(k[0]), KeyByte(k[0]), KeyByte(k[0]));
    High = platform::RGB(KeyByte(k[1]), KeyByte(k[1]), KeyByte(k[1]));
  } else if (FColorSpace == "DeviceCMYK" && k.size() == 8) {
    const bool inverted = DecodeInverted(FDecode);
    const auto ink = [&](size_t I) { return inverted ? 1 - k[I] / 255 : k[I] / 255; };
    TPDFRGBColor low = FColorManager->CMYK2RGB({ink(0), ink(2), ink(4), ink(6)});
    TPDFRGBColor high = FColorManager->CMYK2RGB({ink(1), ink(3), ink(5), ink(7)});
    Low = FColorManager->RGB2Color(low);
    High = FColorManager->RGB2Color(high);
  } else {
    // No usable key: an empty range hides nothing.
    Low = platform::RGB(255, 255, 255);
    High = platform::clBlack;
  }
}

bool TPDFImageDecoder::DrawableBitmap(platform::TColor FillColor, platform::Bitmap& Out) const {
  if (!FValidImage) return false;
  platform::Bitmap image;
  if (!SourceBitmap(image) || image.Empty()) return false;
  std::string error;
  const bool stencil = FMaskType == TPDFMaskType::mtStencil;
  const platform::Bitmap* mask = !stencil && FMaskBitmap != nullptr && !FMaskBitmap->Empty() ? FMaskBitmap.get() : nullptr;
  const int32_t width = mask != nullptr ? std::max(image.Width(), mask->Width()) : image.Width();
  const int32_t height = mask != nullptr ? std::max(image.Height(), mask->Height()) : image.Height();
  if (!Out.SetSize(width, height, platform::TPixelFormat::pf32bit, error)) return false;
  const bool reverse = DecodeInverted(FMaskDecode);
  platform::TColor low = 0, high = 0;
  if (FMaskType == TPDFMaskType::mtColorKey) ColorKeyRange(low, high);
  const auto within = [&](platform::TColor C) {
    return platform::GetRValue(low) <= platform::GetRValue(C) && platform::GetRValue(C) <= platform::GetRValue(high) &&
           platform::GetGValue(low) <= platform::GetGValue(C) && platform::GetGValue(C) <= platform::GetGValue(high) &&
           platform::GetBValue(low) <= platform::GetBValue(C) && platform::GetBValue(C) <= platform::GetBValue(high);
  };
  // Rows are written in place: a page image can hold millions of pixels.
  const auto put = [](uint8_t* P, platform::TColor C, uint8_t Alpha) {
    P[0] = platform::GetBValue(C);
    P[1] = platform::GetGValue(C);
    P[2] = platform::GetRValue(C);
    P[3] = Alpha;
  };
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = Out.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* pixel = row + static_cast<size_t>(x) * 4;
      const platform::TColor c = Stretched(image, x, y, width, height);
      if (stencil) {
        // The paint pixels of a stencil are its white ones. The others are
        // white as well as transparent, so that a reader that drops the
        // alpha shows them as the blank page.
        const bool paint = platform::GetRValue(c) >= 128;
        put(pixel, paint ? FillColor : platform::RGB(255, 255, 255), paint ? 255 : 0);
        continue;
      }
      uint8_t alpha = 255;
      if (mask != nullptr) {
        alpha = platform::GetRValue(Stretched(*mask, x, y, width, height));
        if (reverse) alpha = static_cast<uint8_t>(255 - alpha);
      } else if (FMaskType == TPDFMaskType::mtColorKey && within(c)) {
        alpha = 0;
      }
      put(pixel, c, alpha);
    }
  }
  return true;
}

}  // namespace pdf
