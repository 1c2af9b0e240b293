#include "platform/codecs/area_average.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace platform {
namespace {

Bitmap Filled(int32_t Width, int32_t Height, TColor Color) {
  Bitmap b;
  std::string error;
  EXPECT_TRUE(b.SetSize(Width, Height, TPixelFormat::pf24bit, error)) << error;
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) b.SetPixel(x, y, Color);
  return b;
}

uint8_t Red(TColor C) { return static_cast<uint8_t>(C & 0xFF); }

TEST(AreaAverage, WeighsEachSourcePixelByTheShareItCovers) {
  // Three columns into two: the middle one is split between both targets.
  Bitmap source = Filled(3, 1, RGB(0, 0, 0));
  source.SetPixel(0, 0, RGB(90, 0, 255));
  source.SetPixel(1, 0, RGB(30, 0, 255));
  source.SetPixel(2, 0, RGB(0, 0, 255));
  Bitmap out;
  ASSERT_TRUE(ShrinkByAreaAverage(source, 2, 1, out));
  ASSERT_EQ(out.Width(), 2);
  ASSERT_EQ(out.Height(), 1);
  EXPECT_EQ(out.Pixel(0, 0), RGB(70, 0, 255));  // (2 * 90 + 30) / 3
  EXPECT_EQ(out.Pixel(1, 0), RGB(10, 0, 255));  // (30 + 2 * 0) / 3
}

TEST(AreaAverage, KeepsAFlatColourAndAHairlineAtAFractionalScale) {
  // A page drawn at 3.5 times its picture's size: a one-pixel black line on
  // white becomes a grey line in the column that covers it, never lost.
  Bitmap source = Filled(35, 14, RGB(255, 255, 255));
  for (int32_t y = 0; y < 14; ++y) source.SetPixel(8, y, RGB(0, 0, 0));
  Bitmap out;
  ASSERT_TRUE(ShrinkByAreaAverage(source, 10, 4, out));
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 10; ++x) {
      // Column 2 covers source columns 7 to 10.5: the line takes 1 / 3.5 of it.
      const int expected = x == 2 ? 255 - (255 * 2 + 3) / 7 : 255;
      EXPECT_EQ(Red(out.Pixel(x, y)), expected) << x << "," << y;
      EXPECT_EQ(out.Pixel(x, y) & 0xFFFF00u, (out.Pixel(x, y) & 0xFF) * 0x010100u) << "grey stays grey";
    }
  }
}

// The mean of the source pixels under target pixel (X, Y), each weighted by
// the share of it inside, rounded to the nearest level: the definition, one
// pixel at a time.
uint8_t ExpectedLevel(const Bitmap& Source, int32_t Width, int32_t Height, int32_t X, int32_t Y, int Channel) {
  const int64_t w = Source.Width(), h = Source.Height();
  uint64_t sum = 0;
  for (int64_t sy = 0; sy < h; ++sy) {
    const int64_t down = std::max<int64_t>(0, std::min((sy + 1) * Height, (Y + 1) * h) - std::max(sy * Height, Y * h));
    for (int64_t sx = 0; down > 0 && sx < w; ++sx) {
      const int64_t across = std::max<int64_t>(0,
                                               std::min((sx + 1) * Width, (X + 1) * w) - std::max(sx * Width, X * w));
      sum += static_cast<uint64_t>(down * across) * Source.ScanLine(static_cast<int32_t>(sy))[sx * 3 + Channel];
    }
  }
  const auto area = static_cast<uint64_t>(w * h);
  return static_cast<uint8_t>((sum + area / 2) / area);
}

TEST(AreaAverage, EveryPixelIsTheRoundedMeanFromABitmapASurfaceAndBandsOfRows) {
  // Rows of many widths, so that the sums run both in bulk and byte by byte.
  const struct {
    int32_t FromW, FromH, ToW, ToH;
  } cases[] = {{7, 5, 3, 2},
               {50, 9, 13, 4},
               {97, 33, 28, 10},
               {64, 64, 64, 1},
               {35, 14, 10, 4},
               // Whole source rows only; up to 255 and from 256 of them under a target row.
               {8, 12, 2, 3},
               {9, 510, 4, 2},
               {3, 600, 2, 2},
               {5, 514, 3, 2}};
  // Either every row random, or a page that is mostly white: its top half
  // and three rows in five white (the unused fourth byte of a surface's
  // pixels left 0), and one row in five white but for its last pixel; or
  // either of them with rows repeated as a picture drawn larger repeats
  // them, in runs of one to six.
  const auto levelAt = [](bool MostlyWhite, const auto& Case, int32_t Y, int32_t Byte, uint32_t Random) {
    const bool white = Y < Case.FromH / 2 || Y % 5 < 3 || (Y % 5 == 3 && Byte / 3 + 1 < Case.FromW);
    return MostlyWhite && white ? uint8_t{255} : static_cast<uint8_t>(Random >> 24);
  };
  const auto repeats = [](int32_t Y) { return Y % 6 != 0 && Y % 6 != 4 && Y % 11 != 7; };
  uint32_t seed = 12345;
  for (const bool repeated : {false, true})
    for (const bool mostlyWhite : {false, true})
      for (const auto& c : cases) {
        SCOPED_TRACE(mostlyWhite ? "mostly white" : "random");
        SCOPED_TRACE(repeated ? "rows repeated" : "rows apart");
        Bitmap source = Filled(c.FromW, c.FromH, 0);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, c.FromW, c.FromH);
        cairo_surface_flush(surface);
        uint8_t* pixels = cairo_image_surface_get_data(surface);
        for (int32_t y = 0; y < c.FromH; ++y) {
          for (int32_t x = 0; x < c.FromW * 3; ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint8_t level = repeated && y > 0 && repeats(y) ? source.ScanLine(y - 1)[x]
                                                                  : levelAt(mostlyWhite, c, y, x, seed);
            source.ScanLine(y)[x] = level;
            pixels[static_cast<size_t>(y) * static_cast<size_t>(cairo_image_surface_get_stride(surface)) + x / 3 * 4 +
                   x % 3] = level;
          }
        }
        cairo_surface_mark_dirty(surface);
        Bitmap fromBitmap, fromSurface;
        ASSERT_TRUE(ShrinkByAreaAverage(source, c.ToW, c.ToH, fromBitmap));
        ASSERT_TRUE(ShrinkByAreaAverage(surface, c.ToW, c.ToH, fromSurface));
        // The surface's rows again in bands of 1, 2 and 5 rows, whose seams cut
        // target rows anywhere. Each band is a copy, spoilt once given, as
        // the next band of a page is drawn over the last.
        TAreaAverager streamed;
        ASSERT_TRUE(streamed.Start(c.FromW, c.FromH, 4, c.ToW, c.ToH));
        const auto stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
        for (int32_t top = 0, band = 0; top < c.FromH; top += 1 + band % 3 * 2, ++band) {
          EXPECT_FALSE(streamed.Done());
          const int32_t rows = std::min(1 + band % 3 * 2, c.FromH - top);
          const uint8_t* first = pixels + static_cast<size_t>(top) * stride;
          std::vector<uint8_t> copy(first, first + static_cast<size_t>(rows) * stride);
          streamed.AddRows(copy.data(), stride, rows);
          std::fill(copy.begin(), copy.end(), uint8_t{0x5A});
        }
        ASSERT_TRUE(streamed.Done());
        const Bitmap fromBands = streamed.TakeResult();
        cairo_surface_destroy(surface);
        for (int32_t y = 0; y < c.ToH; ++y) {
          for (int32_t x = 0; x < c.ToW * 3; ++x) {
            const uint8_t expected = ExpectedLevel(source, c.ToW, c.ToH, x / 3, y, x % 3);
            ASSERT_EQ(fromBitmap.ScanLine(y)[x], expected) << c.FromW << "x" << c.FromH << " at " << x << "," << y;
            ASSERT_EQ(fromSurface.ScanLine(y)[x], expected) << c.FromW << "x" << c.FromH << " at " << x << "," << y;
            ASSERT_EQ(fromBands.ScanLine(y)[x], expected) << c.FromW << "x" << c.FromH << " at " << x << "," << y;
          }
        }
      }
}

TEST(AreaAverage, MeansAtTheEdgesOfTheSumsFromABitmapAndASurface) {
  // A mean halfway between two levels rounds up: the rounded sum is then a
  // whole multiple of the area. A white source keeps every sum at its most,
  // 255 whole rows under one target row among them.
  const struct {
    int32_t FromW, FromH, ToW, ToH;
    TColor Left, Right, Expected;
  } cases[] = {{2, 1, 1, 1, RGB(0, 254, 10), RGB(1, 255, 11), RGB(1, 255, 11)},
               {2, 2, 1, 1, RGB(0, 100, 200), RGB(255, 101, 201), RGB(128, 101, 201)},
               {7, 255, 3, 1, clWhite, clWhite, clWhite},
               {5, 1020, 2, 4, clWhite, clWhite, clWhite}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.FromW << "x" << c.FromH);
    Bitmap source = Filled(c.FromW, c.FromH, c.Left);
    for (int32_t y = 0; y < c.FromH; ++y)
      for (int32_t x = c.FromW / 2; x < c.FromW; ++x) source.SetPixel(x, y, c.Right);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, c.FromW, c.FromH);
    cairo_surface_flush(surface);
    for (int32_t y = 0; y < c.FromH; ++y)
      for (int32_t x = 0; x < c.FromW; ++x) {
        uint8_t* at = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + 4 * x;
        std::copy_n(source.ScanLine(y) + 3 * x, 3, at);
      }
    cairo_surface_mark_dirty(surface);
    Bitmap fromBitmap, fromSurface;
    ASSERT_TRUE(ShrinkByAreaAverage(source, c.ToW, c.ToH, fromBitmap));
    ASSERT_TRUE(ShrinkByAreaAverage(surface, c.ToW, c.ToH, fromSurface));
    cairo_surface_destroy(surface);
    for (int32_t y = 0; y < c.ToH; ++y)
      for (int32_t x = 0; x < c.ToW; ++x) {
        EXPECT_EQ(fromBitmap.Pixel(x, y), c.Expected) << x << "," << y;
        EXPECT_EQ(fromSurface.Pixel(x, y), c.Expected) << x << "," << y;
      }
  }
  // Repeated rows are summed with one weight: more of them under one target
  // row than 16 bits can weigh are summed in parts.
  constexpr int32_t kTall = 70000;
  std::vector<uint8_t> rows;
  for (int32_t y = 0; y < kTall; ++y) rows.insert(rows.end(), {100, 150, 201});
  TAreaAverager tall;
  ASSERT_TRUE(tall.Start(1, kTall, 3, 1, 1));
  tall.AddRows(rows.data(), 3, kTall);
  const Bitmap mean = tall.TakeResult();
  ASSERT_FALSE(mean.Empty());
  EXPECT_EQ(mean.Pixel(0, 0), RGB(201, 150, 100));
}

TEST(AreaAverage, RefusesWhatItCannotShrink) {
  Bitmap out = Filled(1, 1, RGB(1, 2, 3));
  const Bitmap source = Filled(4, 4, RGB(9, 9, 9));
  Bitmap palette;
  std::string error;
  ASSERT_TRUE(palette.SetSize(4, 4, TPixelFormat::pf8bit, error));
  const struct {
    const Bitmap* From;
    int32_t Width, Height;
  } cases[] = {{&source, 5, 4}, {&source, 4, 5}, {&source, 0, 2}, {&source, 2, -1}, {&palette, 2, 2}};
  // Taller than its column sums can hold.
  Bitmap tall;
  ASSERT_TRUE(tall.SetSize(1, (1 << 24) + 1, TPixelFormat::pf24bit, error)) << error;
  for (const auto& c : cases) {
    EXPECT_FALSE(ShrinkByAreaAverage(*c.From, c.Width, c.Height, out)) << c.Width << "x" << c.Height;
    EXPECT_EQ(out.Pixel(0, 0), RGB(1, 2, 3)) << "the target is left as it was";
  }
  EXPECT_FALSE(ShrinkByAreaAverage(tall, 1, 1, out));
  ASSERT_TRUE(ShrinkByAreaAverage(source, 4, 4, out));
  EXPECT_EQ(out.Pixel(3, 3), RGB(9, 9, 9));
}

}  // namespace
}  // namespace platform
