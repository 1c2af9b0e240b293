// Small images for the codec tests, made with the codec libraries themselves.
#pragma once

#include <cstdint>
#include <string>

#include "platform/codecs/bitmap.h"
#include "tests/support/sample_images.h"

namespace image_samples {

// A Width x Height bitmap of the format with a pattern that tells rows and
// columns apart; indexed formats get a palette of distinct colours and 32 bits
// a varying alpha.
platform::Bitmap Pattern(int32_t Width, int32_t Height, platform::TPixelFormat Format);

using testsupport::FaxBlack;

// A TIFF of three Width x Height pages: the fax pattern in CCITT G4, the same
// in CCITT G3 (both min-is-white), and an uncompressed RGB page whose pixel
// (X, Y) is RGB(X * 10, Y * 20, 200).
std::string ThreePageTIFF(int32_t Width, int32_t Height);

// A GIF with a 10 x 6 screen, background index 3, a four-colour global table
// (red, green, blue, white) and one 5 x 4 frame at (2, 1) whose pixel (X, Y)
// has index (X + Y) % 3.
std::string SmallGIF(bool Interlaced);

// A four-component JPEG written straight through the library.
std::string CMYKJPEG(int32_t Width, int32_t Height, const std::string& Samples);
// A small grey progressive JPEG, also written straight through the library.
std::string ProgressiveJPEG();

}  // namespace image_samples
