// JPEG decoding to raw samples and baseline JFIF encoding of bitmaps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bitmap.h"

namespace platform {

enum class TJPEGColorSpace { jcGray, jcRGB, jcCMYK };

struct JPEGImage {
  int32_t Width = 0;
  int32_t Height = 0;
  // 1 (jcGray), 3 (jcRGB) or 4 (jcCMYK).
  int Components = 0;
  TJPEGColorSpace ColorSpace = TJPEGColorSpace::jcGray;
  // Four-component images written by some producers store every CMYK sample
  // inverted (255 means no ink); the caller turns them round before use.
  bool AdobeInverted = false;
  // Samples interleaved, rows top-down without padding: Width * Components
  // bytes a row. Empty after ReadJPEGHeader.
  std::string Pixels;
};

// Reads the header only: size, components and colour space.
bool ReadJPEGHeader(std::string_view Data, JPEGImage& Out, std::string& Error);
// Decodes every pixel. YCbCr comes out as RGB and YCCK as CMYK. Scan data that
// ends early leaves the missing rows grey rather than failing the image.
bool DecodeJPEG(std::string_view Data, JPEGImage& Out, std::string& Error);
// Encodes a baseline JFIF: grey when Source is 8 bits with the grey ramp
// palette, otherwise RGB (alpha dropped). Quality is clamped to 1..100;
// DotsPerInch (0 for none) goes into the JFIF density.
bool EncodeJPEG(const Bitmap& Source, int Quality, int DotsPerInch, std::string& Out, std::string& Error);

}  // namespace platform
