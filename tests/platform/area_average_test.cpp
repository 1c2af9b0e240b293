#include "platform/codecs/area_average.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace platform {
namespace {

Bitmap Filled(int32_t Width, int32_t Height, TColor Color) {
  Bitmap B;
  std::string Error;
  EXPECT_TRUE(B.SetSize(Width, Height, TPixelFormat::pf24bit, Error)) << Error;
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X) B.SetPixel(X, Y, Color);
  return B;
}

uint8_t Red(TColor C) { return static_cast<uint8_t>(C & 0xFF); }

TEST(AreaAverage, WeighsEachSourcePixelByTheShareItCovers) {
  // Three columns into two: the middle one is split between both targets.
  Bitmap Source = Filled(3, 1, RGB(0, 0, 0));
  Source.SetPixel(0, 0, RGB(90, 0, 255));
  Source.SetPixel(1, 0, RGB(30, 0, 255));
  Source.SetPixel(2, 0, RGB(0, 0, 255));
  Bitmap Out;
  ASSERT_TRUE(ShrinkByAreaAverage(Source, 2, 1, Out));
  ASSERT_EQ(Out.Width(), 2);
  ASSERT_EQ(Out.Height(), 1);
  EXPECT_EQ(Out.Pixel(0, 0), RGB(70, 0, 255));  // (2 * 90 + 30) / 3
  EXPECT_EQ(Out.Pixel(1, 0), RGB(10, 0, 255));  // (30 + 2 * 0) / 3
}

TEST(AreaAverage, KeepsAFlatColourAndAHairlineAtAFractionalScale) {
  // A page drawn at 3.5 times its picture's size: a one-pixel black line on
  // white becomes a grey line in the column that covers it, never lost.
  Bitmap Source = Filled(35, 14, RGB(255, 255, 255));
  for (int32_t Y = 0; Y < 14; ++Y) Source.SetPixel(8, Y, RGB(0, 0, 0));
  Bitmap Out;
  ASSERT_TRUE(ShrinkByAreaAverage(Source, 10, 4, Out));
  for (int32_t Y = 0; Y < 4; ++Y) {
    for (int32_t X = 0; X < 10; ++X) {
      // Column 2 covers source columns 7 to 10.5: the line takes 1 / 3.5 of it.
      const int Expected = X == 2 ? 255 - (255 * 2 + 3) / 7 : 255;
      EXPECT_EQ(Red(Out.Pixel(X, Y)), Expected) << X << "," << Y;
      EXPECT_EQ(Out.Pixel(X, Y) & 0xFFFF00u, (Out.Pixel(X, Y) & 0xFF) * 0x010100u) << "grey stays grey";
    }
  }
}

// The mean of the source pixels under target pixel (X, Y), each weighted by
// the share of it inside, rounded to the nearest level: the definition, one
// pixel at a time.
uint8_t ExpectedLevel(const Bitmap& Source, int32_t Width, int32_t Height, int32_t X, int32_t Y, int Channel) {
  const int64_t W = Source.Width(), H = Source.Height();
  uint64_t Sum = 0;
  for (int64_t SY = 0; SY < H; ++SY) {
    const int64_t Down = std::max<int64_t>(0, std::min((SY + 1) * Height, (Y + 1) * H) - std::max(SY * Height, Y * H));
    for (int64_t SX = 0; Down > 0 && SX < W; ++SX) {
      const int64_t Across =
          std::max<int64_t>(0, std::min((SX + 1) * Width, (X + 1) * W) - std::max(SX * Width, X * W));
      Sum += static_cast<uint64_t>(Down * Across) * Source.ScanLine(static_cast<int32_t>(SY))[SX * 3 + Channel];
    }
  }
  const auto Area = static_cast<uint64_t>(W * H);
  return static_cast<uint8_t>((Sum + Area / 2) / Area);
}

TEST(AreaAverage, EveryPixelIsTheRoundedMeanFromABitmapASurfaceAndBandsOfRows) {
  // Rows of many widths, so that the sums run both in bulk and byte by byte.
  const struct {
    int32_t FromW, FromH, ToW, ToH;
  } Cases[] = {{7, 5, 3, 2}, {50, 9, 13, 4}, {97, 33, 28, 10}, {64, 64, 64, 1}, {35, 14, 10, 4}};
  uint32_t Seed = 12345;
  for (const auto& C : Cases) {
    Bitmap Source = Filled(C.FromW, C.FromH, 0);
    cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, C.FromW, C.FromH);
    cairo_surface_flush(Surface);
    uint8_t* Pixels = cairo_image_surface_get_data(Surface);
    for (int32_t Y = 0; Y < C.FromH; ++Y) {
      for (int32_t X = 0; X < C.FromW * 3; ++X) {
        Seed = Seed * 1103515245u + 12345u;
        const auto Level = static_cast<uint8_t>(Seed >> 24);
        Source.ScanLine(Y)[X] = Level;
        Pixels[static_cast<size_t>(Y) * static_cast<size_t>(cairo_image_surface_get_stride(Surface)) + X / 3 * 4 + X % 3] =
            Level;
      }
    }
    cairo_surface_mark_dirty(Surface);
    Bitmap FromBitmap, FromSurface;
    ASSERT_TRUE(ShrinkByAreaAverage(Source, C.ToW, C.ToH, FromBitmap));
    ASSERT_TRUE(ShrinkByAreaAverage(Surface, C.ToW, C.ToH, FromSurface));
    // The surface's rows again in bands of 1, 2 and 5 rows, whose seams cut
    // target rows anywhere.
    TAreaAverager Streamed;
    ASSERT_TRUE(Streamed.Start(C.FromW, C.FromH, 4, C.ToW, C.ToH));
    const auto Stride = static_cast<size_t>(cairo_image_surface_get_stride(Surface));
    for (int32_t Top = 0, Band = 0; Top < C.FromH; Top += 1 + Band % 3 * 2, ++Band) {
      EXPECT_FALSE(Streamed.Done());
      Streamed.AddRows(Pixels + static_cast<size_t>(Top) * Stride, Stride, std::min(1 + Band % 3 * 2, C.FromH - Top));
    }
    ASSERT_TRUE(Streamed.Done());
    const Bitmap FromBands = Streamed.TakeResult();
    cairo_surface_destroy(Surface);
    for (int32_t Y = 0; Y < C.ToH; ++Y) {
      for (int32_t X = 0; X < C.ToW * 3; ++X) {
        const uint8_t Expected = ExpectedLevel(Source, C.ToW, C.ToH, X / 3, Y, X % 3);
        ASSERT_EQ(FromBitmap.ScanLine(Y)[X], Expected) << C.FromW << "x" << C.FromH << " at " << X << "," << Y;
        ASSERT_EQ(FromSurface.ScanLine(Y)[X], Expected) << C.FromW << "x" << C.FromH << " at " << X << "," << Y;
        ASSERT_EQ(FromBands.ScanLine(Y)[X], Expected) << C.FromW << "x" << C.FromH << " at " << X << "," << Y;
      }
    }
  }
}

TEST(AreaAverage, RefusesWhatItCannotShrink) {
  Bitmap Out = Filled(1, 1, RGB(1, 2, 3));
  const Bitmap Source = Filled(4, 4, RGB(9, 9, 9));
  Bitmap Palette;
  std::string Error;
  ASSERT_TRUE(Palette.SetSize(4, 4, TPixelFormat::pf8bit, Error));
  const struct {
    const Bitmap* From;
    int32_t Width, Height;
  } cases[] = {{&Source, 5, 4}, {&Source, 4, 5}, {&Source, 0, 2}, {&Source, 2, -1}, {&Palette, 2, 2}};
  // Taller than its column sums can hold.
  Bitmap Tall;
  ASSERT_TRUE(Tall.SetSize(1, (1 << 24) + 1, TPixelFormat::pf24bit, Error)) << Error;
  for (const auto& c : cases) {
    EXPECT_FALSE(ShrinkByAreaAverage(*c.From, c.Width, c.Height, Out)) << c.Width << "x" << c.Height;
    EXPECT_EQ(Out.Pixel(0, 0), RGB(1, 2, 3)) << "the target is left as it was";
  }
  EXPECT_FALSE(ShrinkByAreaAverage(Tall, 1, 1, Out));
  ASSERT_TRUE(ShrinkByAreaAverage(Source, 4, 4, Out));
  EXPECT_EQ(Out.Pixel(3, 3), RGB(9, 9, 9));
}

}  // namespace
}  // namespace platform
