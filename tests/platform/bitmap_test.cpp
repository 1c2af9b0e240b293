/*
 * Checks the bitmap class through its pixels, its raw rows and its BMP bytes. Sample patterns are
 * saved and loaded again, and saved files are altered byte by byte to reach top-down rows, missing
 * alpha and damaged headers. The rest covers the size cap, the bit order of one-bit rows and the
 * release of row memory back to the system.
 */
#include "platform/codecs/bitmap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "image_samples.h"

using platform::Bitmap;
using platform::TPixelFormat;

namespace {

// Sizes are compared first because a pixel outside a bitmap reads as black instead of failing. A
// failed assertion returns from this helper only; the calling test goes on.
void ExpectSamePixels(const Bitmap& A, const Bitmap& B) {
  ASSERT_EQ(A.Width(), B.Width());
  ASSERT_EQ(A.Height(), B.Height());
  for (int32_t y = 0; y < A.Height(); ++y)
    for (int32_t x = 0; x < A.Width(); ++x) {
      ASSERT_EQ(A.Pixel(x, y), B.Pixel(x, y)) << x << "," << y;
      ASSERT_EQ(A.Alpha(x, y), B.Alpha(x, y)) << x << "," << y;
    }
}

// Overwrites four bytes in place, lowest first, so -4 becomes FC FF FF FF. Data must already reach
// At + 4.
void PutLE32(std::string& Data, size_t At, uint32_t Value) {
  for (int i = 0; i < 4; ++i) Data[At + i] = static_cast<char>((Value >> (8 * i)) & 0xFF);
}

}  // namespace

TEST(Bitmap, BMPRoundTripKeepsEveryDepth) {
  for (TPixelFormat format :
       {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    SCOPED_TRACE(static_cast<int>(format));
    // Thirteen pixels fill no whole number of bytes at one bit, and at 24 bits their 39 bytes need
    // one byte of padding.
    const Bitmap source = image_samples::Pattern(13, 7, format);
    Bitmap copy;
    std::string error;
    ASSERT_TRUE(copy.LoadFromBMP(source.SaveToBMP(), error)) << error;
    EXPECT_EQ(copy.PixelFormat(), format);
    EXPECT_EQ(copy.Palette, source.Palette);
    EXPECT_EQ(copy.XPelsPerMeter, 3780);
    EXPECT_EQ(copy.YPelsPerMeter, 2835);
    ExpectSamePixels(source, copy);
  }
}

TEST(Bitmap, ReadsTopDownRows) {
  const Bitmap source = image_samples::Pattern(5, 4, TPixelFormat::pf24bit);
  std::string data = source.SaveToBMP();
  const size_t stride = source.Stride();
  // The pixel rows are the last part of the file: four rows of 15 bytes, each padded to 16, so
  // everything before the final 64 bytes is header.
  const size_t pixels = data.size() - 4 * stride;
  std::string flipped = data.substr(0, pixels);
  // BMP rows normally run from the bottom up. Reversing them and negating the height at offset 22
  // cancel out, so the picture must read back unchanged.
  for (int row = 3; row >= 0; --row) flipped += data.substr(pixels + row * stride, stride);
  PutLE32(flipped, 22, static_cast<uint32_t>(-4));
  Bitmap copy;
  std::string error;
  ASSERT_TRUE(copy.LoadFromBMP(flipped, error)) << error;
  ExpectSamePixels(source, copy);
}

TEST(Bitmap, ThirtyTwoBitsWithoutAlphaReadOpaque) {
  Bitmap source = image_samples::Pattern(3, 2, TPixelFormat::pf32bit);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) source.SetPixel(x, y, source.Pixel(x, y), 0);
  Bitmap copy;
  std::string error;
  ASSERT_TRUE(copy.LoadFromBMP(source.SaveToBMP(), error)) << error;
  // With every alpha byte zero the fourth byte is taken as unused; otherwise the whole picture
  // would load as invisible.
  EXPECT_EQ(copy.Alpha(2, 1), 255);
  EXPECT_EQ(copy.Pixel(2, 1), source.Pixel(2, 1));
}

TEST(Bitmap, OneBitRowsStartAtTheHighBit) {
  Bitmap b;
  std::string error;
  ASSERT_TRUE(b.SetSize(10, 1, TPixelFormat::pf1bit, error));
  b.SetIndex(0, 0, 1);
  b.SetIndex(9, 0, 1);
  EXPECT_EQ(b.ScanLine(0)[0], 0x80);
  // Pixel 9 is the second pixel of the second byte, so its bit is 0x80 >> 1 = 0x40. Ten bits need
  // two bytes, which the stride rounds up to four.
  EXPECT_EQ(b.ScanLine(0)[1], 0x40);
  EXPECT_EQ(b.Stride(), 4u);
  EXPECT_EQ(b.Pixel(9, 0), platform::clWhite);
  EXPECT_EQ(b.Pixel(10, 0), platform::clBlack);  // outside
}

TEST(Bitmap, PixelCapIsCheckedBeforeAllocation) {
  std::string error;
  // 2^28 pixels still pass, while one more column is refused. The width of 2^40 would become 0 if
  // it were cut to 32 bits.
  EXPECT_TRUE(platform::CheckBitmapSize(1 << 14, 1 << 14, error));
  EXPECT_FALSE(platform::CheckBitmapSize((1 << 14) + 1, 1 << 14, error));
  EXPECT_EQ(error, "Image is too large");
  EXPECT_FALSE(platform::CheckBitmapSize(int64_t{1} << 40, 1, error));
  Bitmap b;
  EXPECT_FALSE(b.SetSize(1 << 15, 1 << 14, TPixelFormat::pf32bit, error));
  EXPECT_TRUE(b.Empty());
  EXPECT_FALSE(b.SetSize(4, 4, TPixelFormat::pf16bit, error));
}

TEST(Bitmap, DamagedBMPFailsCleanly) {
  const std::string good = image_samples::Pattern(9, 5, TPixelFormat::pf8bit).SaveToBMP();
  Bitmap b;
  std::string error;
  for (size_t length = 0; length < good.size(); ++length) {
    ASSERT_FALSE(b.LoadFromBMP(good.substr(0, length), error)) << length;
    ASSERT_FALSE(error.empty());
    ASSERT_TRUE(b.Empty());
  }
  struct Patch {
    size_t At;
    uint32_t Value;
    const char* Error;
  };
  // Offsets into the BMP headers: 10 is the start of the pixels, 14 the header size, 18 the width,
  // 22 the height, 28 the bit depth and 30 the compression. Each patch writes four bytes, so the
  // one at 28 also covers the low half of the compression field, which stays 0.
  const Patch patches[] = {
      {18, 0, "Image has no pixels"},
      {22, 0x80000000u, "Image is too large"},
      {18, 100000, "BMP pixel data ends early"},  // within the cap, beyond the data
      {28, 4, "Unsupported BMP pixel format or compression"},
      {30, 1, "Unsupported BMP pixel format or compression"},
      {10, 0xFFFFFFF0u, "BMP pixel data ends early"},
      {14, 0x10000, "Unsupported BMP header"},
  };
  for (const Patch& p : patches) {
    std::string bad = good;
    PutLE32(bad, p.At, p.Value);
    EXPECT_FALSE(b.LoadFromBMP(bad, error)) << p.At;
    EXPECT_EQ(error, p.Error) << p.At;
  }
}

TEST(Bitmap, RowsGivenBackReadAsZeroAndTheOthersKeepTheirPixels) {
  // 1024 pixels of 4 bytes a row: each row is one small page of memory.
  Bitmap b;
  std::string error;
  ASSERT_TRUE(b.SetSizeToOverwrite(1024, 64, TPixelFormat::pf32bit, error)) << error;
  for (int32_t y = 0; y < 64; ++y) std::memset(b.ScanLine(y), 0x5A, b.Stride());
  // The last row is exclusive: rows 8 to 39 go back, 32 in all.
  b.ReleaseRows(8, 40);
  b.ReleaseRows(60, 99);  // clipped to the bitmap
  // Only whole pages go back: bytes of a released row that share a page with
  // a kept row keep their pixels.
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // Rounds the start of the range up and its end down to page borders. With 4096-byte pages, a
  // range starting 16 bytes into a page keeps its first 4080 bytes.
  const auto inPages = [&](const uint8_t* P, int32_t First, int32_t Last) {
    const auto at = reinterpret_cast<uintptr_t>(P);
    const auto start = reinterpret_cast<uintptr_t>(b.ScanLine(First));
    const auto end = reinterpret_cast<uintptr_t>(b.ScanLine(Last - 1)) + b.Stride();
    return at >= ((start + page - 1) & ~(page - 1)) && at < (end & ~(page - 1));
  };
  // Counted so that the test cannot pass with nothing released: of the 131072 bytes in the first
  // range, at most one partial page at either end may remain, which leaves 122880 with 4096-byte
  // pages.
  size_t zeros = 0;
  for (int32_t y = 0; y < 64; ++y)
    for (size_t i = 0; i < b.Stride(); ++i) {
      const uint8_t* p = b.ScanLine(y) + i;
      const bool gone = inPages(p, 8, 40) || inPages(p, 60, 64);
      ASSERT_EQ(*p, gone ? 0 : 0x5A) << y << "," << i;
      zeros += gone;
    }
  // The 32 rows first given back span whole pages.
  EXPECT_GE(zeros, 32 * b.Stride() - 2 * page);
}
