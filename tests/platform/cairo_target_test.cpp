// Graphics objects drawing through a caller's cairo context.
#include "platform/drawing/cairo_target.h"

#include <gtest/gtest.h>

#include "platform/codecs/cairo_pixels.h"
#include "platform/drawing/device_context.h"
#include "platform/drawing/gdiplus.h"

using namespace platform;

namespace {

// A caller's image surface painted black, with its context.
struct Target {
  Target(int32_t Width, int32_t Height)
      : Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height)), Cr(cairo_create(Surface.get())) {
    cairo_set_source_rgb(Cr.get(), 0, 0, 0);
    cairo_paint(Cr.get());
  }
  // The pixel as 0xRRGGBB.
  uint32_t At(int32_t X, int32_t Y) const {
    cairo_surface_flush(Surface.get());
    const uint8_t* row = cairo_image_surface_get_data(Surface.get()) +
                         Y * cairo_image_surface_get_stride(Surface.get());
    return reinterpret_cast<const uint32_t*>(row)[X] & 0xFFFFFF;
  }
  SurfacePtr Surface;
  ContextPtr Cr;
};

void Rect(GdiPlusPath* P, float X0, float Y0, float X1, float Y1) {
  GdipStartPathFigure(P);
  GdipAddPathLine(P, X0, Y0, X1, Y0);
  GdipAddPathLine(P, X1, Y0, X1, Y1);
  GdipAddPathLine(P, X1, Y1, X0, Y1);
  GdipClosePathFigure(P);
}

// Clips Graphics to the rectangle, intersected with its clip.
void ClipTo(GdiPlusGraphics* Graphics, float X0, float Y0, float X1, float Y1) {
  GdiPlusPath* path = nullptr;
  ASSERT_EQ(GdipCreatePath(GdipFillMode::Alternate, &path), GdipStatus::Ok);
  Rect(path, X0, Y0, X1, Y1);
  EXPECT_EQ(GdipSetClipPath(Graphics, path, GdipCombineMode::Intersect), GdipStatus::Ok);
  GdipDeletePath(path);
}

// Fills the whole of a 100 x 100 device with 0xRRGGBB, within the clip.
void FillAll(GdiPlusGraphics* Graphics, uint32_t Color) {
  GdiPlusPath* path = nullptr;
  ASSERT_EQ(GdipCreatePath(GdipFillMode::Alternate, &path), GdipStatus::Ok);
  Rect(path, 0, 0, 100, 100);
  GdiPlusBrush* brush = nullptr;
  ASSERT_EQ(GdipCreateSolidFill(0xFF000000u | Color, &brush), GdipStatus::Ok);
  EXPECT_EQ(GdipFillPath(Graphics, brush, path), GdipStatus::Ok);
  GdipDeleteBrush(brush);
  GdipDeletePath(path);
}

TEST(CairoTarget, DrawsInDeviceSpaceAndHandsTheContextBackAsFound) {
  Target target(40, 40);
  cairo_scale(target.Cr.get(), 2, 2);
  cairo_rectangle(target.Cr.get(), 0, 0, 5, 5);
  cairo_clip(target.Cr.get());
  cairo_set_source_rgb(target.Cr.get(), 0, 0, 1);
  {
    TCairoTarget context(target.Cr.get());
    EXPECT_FALSE(IsVectorContext(context.Handle()));
    GdiPlusGraphics* g = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(context.Handle(), &g), GdipStatus::Ok);
    uint32_t state = 0;
    // Saves left open are closed when the graphics object goes.
    ASSERT_EQ(GdipSaveGraphics(g, &state), GdipStatus::Ok);
    ASSERT_EQ(GdipSaveGraphics(g, &state), GdipStatus::Ok);
    ClipTo(g, 20, 20, 30, 30);
    FillAll(g, 0xFF0000);
    GdipDeleteGraphics(g);
  }
  EXPECT_EQ(target.At(25, 25), 0xFF0000u);
  EXPECT_EQ(target.At(35, 25), 0u);
  // The caller's scale, clip and source are its own again.
  cairo_paint(target.Cr.get());
  EXPECT_EQ(target.At(9, 9), 0x0000FFu);
  EXPECT_EQ(target.At(11, 5), 0u);
  EXPECT_EQ(cairo_status(target.Cr.get()), CAIRO_STATUS_SUCCESS);
}

TEST(CairoTarget, ASavedStateOutlivesAFailedContext) {
  Target target(100, 100);
  TCairoTarget context(target.Cr.get());
  GdiPlusGraphics* g = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(context.Handle(), &g), GdipStatus::Ok);
  ClipTo(g, 10, 10, 50, 50);
  uint32_t outer = 0, inner = 0;
  ASSERT_EQ(GdipSaveGraphics(g, &outer), GdipStatus::Ok);
  ClipTo(g, 30, 10, 90, 90);
  ASSERT_EQ(GdipSaveGraphics(g, &inner), GdipStatus::Ok);
  FillAll(g, 0xFF0000);
  // The caller's context fails: the rest is drawn on its target all the same.
  const cairo_matrix_t singular{0, 0, 0, 0, 0, 0};
  cairo_set_matrix(target.Cr.get(), &singular);
  ASSERT_NE(cairo_status(target.Cr.get()), CAIRO_STATUS_SUCCESS);
  FillAll(g, 0x00FF00);
  EXPECT_EQ(target.At(40, 40), 0x00FF00u);
  EXPECT_EQ(target.At(20, 40), 0u);
  EXPECT_EQ(target.At(60, 40), 0u);
  // Back to the outer clip; the inner state is forgotten with it.
  ASSERT_EQ(GdipRestoreGraphics(g, outer), GdipStatus::Ok);
  EXPECT_EQ(GdipRestoreGraphics(g, inner), GdipStatus::InvalidParameter);
  FillAll(g, 0x0000FF);
  EXPECT_EQ(target.At(20, 40), 0x0000FFu);
  EXPECT_EQ(target.At(60, 40), 0u);
  EXPECT_EQ(GdipDeleteGraphics(g), GdipStatus::Ok);
}

TEST(CairoTarget, OtherTargetsAreVectorPagesOfTheirExtent) {
  const cairo_rectangle_t extents{0, 0, 100, 50};
  SurfacePtr recording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
  ContextPtr cr(cairo_create(recording.get()));
  TCairoTarget context(cr.get());
  ASSERT_TRUE(IsVectorContext(context.Handle()));
  EXPECT_EQ(context.Handle()->VectorWidth, 100);
  EXPECT_EQ(context.Handle()->VectorHeight, 50);
  GdiPlusGraphics* g = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(context.Handle(), &g), GdipStatus::Ok);
  ClipTo(g, 10, 10, 20, 20);
  FillAll(g, 0xFF0000);
  GdipDeleteGraphics(g);
  Target replay(100, 50);
  cairo_set_source_surface(replay.Cr.get(), recording.get(), 0, 0);
  cairo_paint(replay.Cr.get());
  EXPECT_EQ(replay.At(15, 15), 0xFF0000u);
  EXPECT_EQ(replay.At(25, 15), 0u);

  // An unbounded target's extent stays within a bitmap's bounds.
  SurfacePtr unbounded(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
  ContextPtr endless(cairo_create(unbounded.get()));
  TCairoTarget wide(endless.get());
  EXPECT_LE(wide.Handle()->VectorWidth, kMaxSurfaceSide);
  EXPECT_LE(static_cast<uint64_t>(wide.Handle()->VectorWidth) * static_cast<uint64_t>(wide.Handle()->VectorHeight),
            kMaxBitmapPixels);

  // No context: nothing to draw on; a context in error draws nothing.
  TCairoTarget none(nullptr);
  EXPECT_EQ(GdipCreateFromHDC(none.Handle(), &g), GdipStatus::GenericError);
  ContextPtr failed(cairo_create(nullptr));
  ASSERT_NE(cairo_status(failed.get()), CAIRO_STATUS_SUCCESS);
  TCairoTarget broken(failed.get());
  ASSERT_EQ(GdipCreateFromHDC(broken.Handle(), &g), GdipStatus::Ok);
  ClipTo(g, 10, 10, 20, 20);
  EXPECT_EQ(GdipGraphicsClear(g, 0xFFFF0000u), GdipStatus::GenericError);
  EXPECT_EQ(GdipDeleteGraphics(g), GdipStatus::Ok);
}

}  // namespace
