// Coded image data for the image decoder tests, made with the codec libraries.
#pragma once

#include <cstdint>
#include <string>

#include "platform/codecs/bitmap.h"
#include "tests/support/sample_images.h"

namespace image_fixtures {

// A Width x Height four-component JPEG whose every pixel stores the samples
// C, M, Y, K as given (quality 100, no colour transform).
std::string FlatCMYKJPEG(int32_t Width, int32_t Height, const uint8_t (&CMYK)[4]);
// A one-colour 24-bit bitmap.
platform::Bitmap FlatBitmap(int32_t Width, int32_t Height, platform::TColor Color);

using testsupport::FaxBlack;
using testsupport::FaxCoding;

struct FaxSample {
  std::string TIFF;   // the whole file as the library wrote it
  std::string Strip;  // its raw coded strip
};
// The fax pattern coded as a one-strip TIFF; MinIsBlack flips the photometric
// interpretation, not the coded runs.
FaxSample MakeFax(int32_t Width, int32_t Height, FaxCoding Coding, bool MinIsBlack);

}  // namespace image_fixtures
