#include "platform/drawing/level_stretch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/drawing/gdiplus.h"
#include "platform/drawing/gdiplus_objects.h"

using namespace platform;

namespace {

SurfacePtr NewSurface(cairo_format_t Format, int32_t Width, int32_t Height) {
  SurfacePtr surface(cairo_image_surface_create(Format, Width, Height));
  EXPECT_EQ(cairo_surface_status(surface.get()), CAIRO_STATUS_SUCCESS);
  cairo_surface_flush(surface.get());
  return surface;
}

// What the drawing layer leaves on a cleared one-byte surface of Width x
// Height when Picture is drawn stretched over it as pictures are placed.
std::vector<uint8_t> DrawnByTheLayer(cairo_surface_t* Picture, int32_t Width, int32_t Height) {
  SurfacePtr target = NewSurface(CAIRO_FORMAT_A8, Width, Height);
  GdiPlusImage image, on;
  image.Pixels.reset(cairo_surface_reference(Picture));
  on.Pixels.reset(cairo_surface_reference(target.get()));
  GdiPlusGraphics* graphics = nullptr;
  EXPECT_EQ(GdipGetImageGraphicsContext(&on, &graphics), GdipStatus::Ok);
  GdipSetPixelOffsetMode(graphics, GdipPixelOffsetMode::Half);
  GdipSetInterpolationMode(graphics, GdipInterpolationMode::HighQualityBicubic);
  EXPECT_EQ(GdipDrawImageRectI(graphics, &image, 0, 0, Width, Height), GdipStatus::Ok);
  GdipDeleteGraphics(graphics);
  cairo_surface_flush(target.get());
  std::vector<uint8_t> bytes;
  const int stride = cairo_image_surface_get_stride(target.get());
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* row = cairo_image_surface_get_data(target.get()) + static_cast<size_t>(y) * stride;
    bytes.insert(bytes.end(), row, row + Width);
  }
  return bytes;
}

}  // namespace

// Every byte of the levels and of the coverage must be the drawing layer's
// own, on random levels: shrunk (past the widest filter too), one axis
// enlarged, kept or halved, the area nearly kept, odd sizes and scales
// whose fixed point leaves a fractional offset.
TEST(LevelStretch, GivesTheDrawingLayersBytesForEveryScale) {
  struct TCase {
    int32_t SourceWidth, SourceHeight, Width, Height;
  };
  const TCase cases[] = {
      {620, 437, 198, 140}, {2101, 300, 672, 96}, {700, 500, 99, 70},     {300, 300, 17, 9},
      {97, 61, 300, 20},    {64, 48, 40, 33},     {300, 100, 100, 290},   {90, 50, 90, 23},
      {33, 7, 5, 7},        {3, 40, 9, 3},        {1001, 999, 333, 1000}, {200, 100, 100, 30},
  };
  uint32_t state = 12345;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.SourceWidth << "x" << c.SourceHeight << " to " << c.Width << "x" << c.Height);
    SurfacePtr picture = NewSurface(CAIRO_FORMAT_A8, c.SourceWidth, c.SourceHeight);
    SurfacePtr whole = NewSurface(CAIRO_FORMAT_A1, c.SourceWidth, c.SourceHeight);
    const int stride = cairo_image_surface_get_stride(picture.get());
    for (int32_t y = 0; y < c.SourceHeight; ++y) {
      uint8_t* row = cairo_image_surface_get_data(picture.get()) + static_cast<size_t>(y) * stride;
      for (int32_t x = 0; x < c.SourceWidth; ++x) {
        state = state * 1664525u + 1013904223u;
        // Mostly black and white, as scans are, with greys among them.
        const uint8_t r = static_cast<uint8_t>(state >> 24);
        row[x] = r < 100 ? 0 : r < 200 ? 255 : r;
      }
    }
    std::memset(cairo_image_surface_get_data(whole.get()), 0xFF,
                static_cast<size_t>(cairo_image_surface_get_stride(whole.get())) * c.SourceHeight);
    cairo_surface_mark_dirty(picture.get());
    cairo_surface_mark_dirty(whole.get());
    const std::vector<uint8_t> levels = DrawnByTheLayer(picture.get(), c.Width, c.Height);
    const std::vector<uint8_t> coverage = DrawnByTheLayer(whole.get(), c.Width, c.Height);

    std::vector<int32_t> asked;
    std::vector<uint8_t> ourLevels, ourCoverage;
    const auto rows = [&](int32_t Y, uint8_t* To) {
      asked.push_back(Y);
      std::memcpy(To, cairo_image_surface_get_data(picture.get()) + static_cast<size_t>(Y) * stride,
                  static_cast<size_t>(c.SourceWidth));
    };
    int32_t next = 0;
    const auto take = [&](int32_t Y, const uint8_t* Levels, const uint8_t* Coverage) {
      EXPECT_EQ(Y, next++);
      ourLevels.insert(ourLevels.end(), Levels, Levels + c.Width);
      ourCoverage.insert(ourCoverage.end(), Coverage, Coverage + c.Width);
    };
    ASSERT_TRUE(StretchLevels(c.SourceWidth, c.SourceHeight, rows, c.Width, c.Height, take));
    ASSERT_EQ(ourLevels.size(), levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
      ASSERT_EQ(ourLevels[i], levels[i]) << "pixel " << i % c.Width << "," << i / c.Width;
    for (size_t i = 0; i < coverage.size(); ++i)
      ASSERT_EQ(ourCoverage[i], coverage[i]) << "coverage " << i % c.Width << "," << i / c.Width;
    // Each source row is read once, in order, however many target rows use it.
    for (size_t i = 1; i < asked.size(); ++i) ASSERT_LT(asked[i - 1], asked[i]);
  }
}

// A picture kept at its size is copied by the layer, one enlarged, made at
// most a third smaller or halved along both axes is filtered bilinearly,
// and one that keeps its area takes the nearest pixels: those drawings, and
// sizes past the layer's, are left to it.
TEST(LevelStretch, LeavesUnscaledAndOversizedDrawingsToTheLayer) {
  int calls = 0;
  const auto rows = [&](int32_t, uint8_t*) { ++calls; };
  const auto take = [&](int32_t, const uint8_t*, const uint8_t*) { ++calls; };
  EXPECT_FALSE(StretchLevels(50, 40, rows, 50, 40, take));
  EXPECT_FALSE(StretchLevels(97, 61, rows, 300, 187, take));
  EXPECT_FALSE(StretchLevels(120, 80, rows, 119, 81, take));
  EXPECT_FALSE(StretchLevels(100, 100, rows, 50, 50, take));
  EXPECT_FALSE(StretchLevels(300, 100, rows, 100, 300, take));
  EXPECT_FALSE(StretchLevels(40000, 40, rows, 500, 40, take));
  EXPECT_FALSE(StretchLevels(1, 1, rows, 5, 5, take));
  EXPECT_EQ(calls, 0);
}
