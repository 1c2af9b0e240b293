#include "platform/codecs/bitmap.h"

#include <gtest/gtest.h>

#include <string>

#include "image_samples.h"

using platform::Bitmap;
using platform::TPixelFormat;

namespace {

void ExpectSamePixels(const Bitmap& A, const Bitmap& B) {
  ASSERT_EQ(A.Width(), B.Width());
  ASSERT_EQ(A.Height(), B.Height());
  for (int32_t Y = 0; Y < A.Height(); ++Y)
    for (int32_t X = 0; X < A.Width(); ++X) {
      ASSERT_EQ(A.Pixel(X, Y), B.Pixel(X, Y)) << X << "," << Y;
      ASSERT_EQ(A.Alpha(X, Y), B.Alpha(X, Y)) << X << "," << Y;
    }
}

void PutLE32(std::string& Data, size_t At, uint32_t Value) {
  for (int I = 0; I < 4; ++I) Data[At + I] = static_cast<char>((Value >> (8 * I)) & 0xFF);
}

}  // namespace

TEST(Bitmap, BMPRoundTripKeepsEveryDepth) {
  for (TPixelFormat Format :
       {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    SCOPED_TRACE(static_cast<int>(Format));
    const Bitmap Source = image_samples::Pattern(13, 7, Format);
    Bitmap Copy;
    std::string Error;
    ASSERT_TRUE(Copy.LoadFromBMP(Source.SaveToBMP(), Error)) << Error;
    EXPECT_EQ(Copy.PixelFormat(), Format);
    EXPECT_EQ(Copy.Palette, Source.Palette);
    EXPECT_EQ(Copy.XPelsPerMeter, 3780);
    EXPECT_EQ(Copy.YPelsPerMeter, 2835);
    ExpectSamePixels(Source, Copy);
  }
}

TEST(Bitmap, ReadsTopDownRows) {
  const Bitmap Source = image_samples::Pattern(5, 4, TPixelFormat::pf24bit);
  std::string Data = Source.SaveToBMP();
  const size_t Stride = Source.Stride();
  const size_t Pixels = Data.size() - 4 * Stride;
  std::string Flipped = Data.substr(0, Pixels);
  for (int Row = 3; Row >= 0; --Row) Flipped += Data.substr(Pixels + Row * Stride, Stride);
  PutLE32(Flipped, 22, static_cast<uint32_t>(-4));
  Bitmap Copy;
  std::string Error;
  ASSERT_TRUE(Copy.LoadFromBMP(Flipped, Error)) << Error;
  ExpectSamePixels(Source, Copy);
}

TEST(Bitmap, ThirtyTwoBitsWithoutAlphaReadOpaque) {
  Bitmap Source = image_samples::Pattern(3, 2, TPixelFormat::pf32bit);
  for (int32_t Y = 0; Y < 2; ++Y)
    for (int32_t X = 0; X < 3; ++X) Source.SetPixel(X, Y, Source.Pixel(X, Y), 0);
  Bitmap Copy;
  std::string Error;
  ASSERT_TRUE(Copy.LoadFromBMP(Source.SaveToBMP(), Error)) << Error;
  EXPECT_EQ(Copy.Alpha(2, 1), 255);
  EXPECT_EQ(Copy.Pixel(2, 1), Source.Pixel(2, 1));
}

TEST(Bitmap, OneBitRowsStartAtTheHighBit) {
  Bitmap B;
  std::string Error;
  ASSERT_TRUE(B.SetSize(10, 1, TPixelFormat::pf1bit, Error));
  B.SetIndex(0, 0, 1);
  B.SetIndex(9, 0, 1);
  EXPECT_EQ(B.ScanLine(0)[0], 0x80);
  EXPECT_EQ(B.ScanLine(0)[1], 0x40);
  EXPECT_EQ(B.Stride(), 4u);
  EXPECT_EQ(B.Pixel(9, 0), platform::clWhite);
  EXPECT_EQ(B.Pixel(10, 0), platform::clBlack);  // outside
}

TEST(Bitmap, PixelCapIsCheckedBeforeAllocation) {
  std::string Error;
  EXPECT_TRUE(platform::CheckBitmapSize(1 << 14, 1 << 14, Error));
  EXPECT_FALSE(platform::CheckBitmapSize((1 << 14) + 1, 1 << 14, Error));
  EXPECT_EQ(Error, "Image is too large");
  EXPECT_FALSE(platform::CheckBitmapSize(int64_t{1} << 40, 1, Error));
  Bitmap B;
  EXPECT_FALSE(B.SetSize(1 << 15, 1 << 14, TPixelFormat::pf32bit, Error));
  EXPECT_TRUE(B.Empty());
  EXPECT_FALSE(B.SetSize(4, 4, TPixelFormat::pf16bit, Error));
}

TEST(Bitmap, DamagedBMPFailsCleanly) {
  const std::string Good = image_samples::Pattern(9, 5, TPixelFormat::pf8bit).SaveToBMP();
  Bitmap B;
  std::string Error;
  for (size_t Length = 0; Length < Good.size(); ++Length) {
    ASSERT_FALSE(B.LoadFromBMP(Good.substr(0, Length), Error)) << Length;
    ASSERT_FALSE(Error.empty());
    ASSERT_TRUE(B.Empty());
  }
  struct Patch {
    size_t At;
    uint32_t Value;
    const char* Error;
  };
  const Patch Patches[] = {
      {18, 0, "Image has no pixels"},
      {22, 0x80000000u, "Image is too large"},
      {18, 100000, "BMP pixel data ends early"},  // within the cap, beyond the data
      {28, 4, "Unsupported BMP pixel format or compression"},
      {30, 1, "Unsupported BMP pixel format or compression"},
      {10, 0xFFFFFFF0u, "BMP pixel data ends early"},
      {14, 0x10000, "Unsupported BMP header"},
  };
  for (const Patch& P : Patches) {
    std::string Bad = Good;
    PutLE32(Bad, P.At, P.Value);
    EXPECT_FALSE(B.LoadFromBMP(Bad, Error)) << P.At;
    EXPECT_EQ(Error, P.Error) << P.At;
  }
}
