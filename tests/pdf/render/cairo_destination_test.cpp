// The cairo destinations: the page bitmap drawn by the cairo model, and a
// page drawn through a caller's cairo context, whose canvas keeps its whole
// drawing state from q to Q.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/render/page_drawing.h"
#include "platform/codecs/cairo_pixels.h"
#include "platform/drawing/cairo_target.h"
#include "tests/pdf/render/render_fixture.h"

namespace {

using pdf::TPDFRenderDest;

// Text, nested clips, an image, transparency and a form that leaves a q
// open inside its box; the page ends on a Q without its q.
rendertest::PageSpec RichPage() {
  rendertest::PageSpec spec;
  spec.Content =
      "q 1 0 0 rg 50 600 200 100 re f "
      "q 60 610 80 80 re W n 0 0 1 rg 0 0 612 792 re f "
      "q 0.5 0 0 0.5 0 0 cm 0 1 0 rg 100 1200 400 400 re f Q 1 1 0 rg 120 600 100 200 re f Q "
      "0 g BT /F1 24 Tf 60 500 Td (Cairo pages) Tj ET "
      "q 100 0 0 100 300 300 cm /Im1 Do Q "
      "q /GS1 gs 0 0 1 rg 320 320 100 100 re f Q "
      "/Fm1 Do 0 1 0 rg 400 100 100 100 re f "
      "0 0 1 RG 4 w 50 50 m 500 400 l S Q Q";
  spec.Resources = "/XObject << /Im1 10 0 R /Fm1 11 0 R >> /ExtGState << /GS1 << /ca 0.5 >> >>";
  spec.Streams[10] = {"/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                      std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12)};
  spec.Streams[11] = {"/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Matrix [1 0 0 1 400 100]",
                      "q 10 10 20 20 re W n 1 0 0 rg 0 0 50 50 re f"};
  return spec;
}

// A clip set deeper than the state stack goes, which the first Q past the
// stack's top takes away: the blue fill after it is whole.
rendertest::PageSpec DeepStates() {
  std::string saves, restores;
  for (int i = 0; i < 1100; ++i) {
    saves += "q ";
    restores += "Q ";
  }
  rendertest::PageSpec spec;
  spec.Content = saves + "0 0 300 300 re W n 1 0 0 rg 0 0 612 792 re f Q 0 0 1 rg 250 250 200 200 re f " + restores;
  return spec;
}

// Nested clips: red inside both (x 20 to 30), green after the inner Q
// within the outer clip (x 0 to 50), blue after the outer Q (x 60 to 80).
rendertest::PageSpec NestedClips() {
  rendertest::PageSpec spec;
  spec.Content =
      "q 0 692 50 100 re W n "
      "q 20 692 10 100 re W n 1 0 0 rg 0 692 100 100 re f Q "
      "0 1 0 rg 40 692 60 100 re f Q "
      "0 0 1 rg 60 692 20 100 re f";
  return spec;
}

// A page of Spec drawn for Destination at 72 dpi, through Target (a cairo
// context) when one is given.
struct Drawn {
  Drawn(const rendertest::PageSpec& Spec, TPDFRenderDest Destination, cairo_t* Target = nullptr, bool ErasePage = false,
        int32_t OffsetX = 0, int32_t OffsetY = 0)
      : Doc(rendertest::LoadPage(Spec)), Renderer(&Fonts), Drawing(Renderer, Destination) {
    Fonts.InstallFonts = true;
    Renderer.SetDPI(72);
    Renderer.SetPageDict(Doc->PageTree()->ThisPage());
    if (Target != nullptr) {
      Context = std::make_unique<platform::TCairoTarget>(Target);
      Drawing.SetCairoTarget(u"", Context->Handle(), ErasePage, OffsetX, OffsetY);
    }
    Drawing.Render();
  }
  std::unique_ptr<pdf::TPDFDocument> Doc;
  pdf::TPDFFontCollection Fonts;
  pdf::TPDFRenderer Renderer;
  pdf::TPDFPageDrawing Drawing;
  std::unique_ptr<platform::TCairoTarget> Context;
};

// A caller's image surface painted black, with its context.
struct Target {
  Target(int32_t Width, int32_t Height)
      : Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height)), Cr(cairo_create(Surface.get())) {
    cairo_set_source_rgb(Cr.get(), 0, 0, 0);
    cairo_paint(Cr.get());
  }
  platform::TColor At(int32_t X, int32_t Y) const {
    cairo_surface_flush(Surface.get());
    const uint8_t* row = cairo_image_surface_get_data(Surface.get()) +
                         Y * cairo_image_surface_get_stride(Surface.get());
    const platform::StraightPixel p = platform::ReadStraight(reinterpret_cast<const uint32_t*>(row)[X]);
    return platform::RGB(p.R, p.G, p.B);
  }
  platform::SurfacePtr Surface;
  platform::ContextPtr Cr;
};

// Pixels of the drawing's bitmap that Actual shows otherwise, Actual's
// (Left, Top) lying on the bitmap's (0, 0).
int32_t Differing(const Drawn& Expected, const Target& Actual, int32_t Left = 0, int32_t Top = 0) {
  const platform::Bitmap& bitmap = Expected.Drawing.Bitmap();
  int32_t differing = 0;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    for (int32_t x = 0; x < bitmap.Width(); ++x) differing += Actual.At(Left + x, Top + y) != bitmap.Pixel(x, y);
  }
  return differing;
}

TEST(CairoDestination, BitmapShowsThePixelsOfTheBitmapDestination) {
  // Each page with a pixel that shows it drawn: for the rich page the green
  // fill after the form, whose open q and box clip are gone with it.
  const struct {
    rendertest::PageSpec Spec;
    int32_t X, Y;
    platform::TColor Color;
  } cases[] = {{RichPage(), 480, 620, platform::clLime}, {DeepStates(), 420, 372, platform::clBlue}};
  for (const auto& c : cases) {
    const Drawn bitmap(c.Spec, TPDFRenderDest::rdBitmap);
    const Drawn cairo(c.Spec, TPDFRenderDest::rdCairoBitmap);
    EXPECT_EQ(cairo.Drawing.ErrorDesc(), "");
    const platform::Bitmap& expected = bitmap.Drawing.Bitmap();
    const platform::Bitmap& actual = cairo.Drawing.Bitmap();
    ASSERT_EQ(actual.Width(), 612);
    ASSERT_EQ(actual.Height(), 792);
    int32_t differing = 0;
    for (int32_t y = 0; y < 792; ++y) {
      for (int32_t x = 0; x < 612; ++x) differing += actual.Pixel(x, y) != expected.Pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(actual.Pixel(c.X, c.Y), c.Color);
  }
}

TEST(CairoDestination, CallersContextTakesThePageAtItsOffset) {
  const Drawn bitmap(RichPage(), TPDFRenderDest::rdBitmap);
  for (bool erase : {true, false}) {
    SCOPED_TRACE(erase);
    Target target(700, 850);
    cairo_translate(target.Cr.get(), 3, 4);
    cairo_rectangle(target.Cr.get(), 0, 0, 5, 5);
    cairo_clip(target.Cr.get());
    const Drawn cairo(RichPage(), TPDFRenderDest::rdCairo, target.Cr.get(), erase, 50, 20);
    EXPECT_EQ(cairo.Drawing.ErrorDesc(), "");
    EXPECT_EQ(cairo.Drawing.MaxX(), 612);
    EXPECT_EQ(cairo.Drawing.MaxY(), 792);
    // The page lands in the target's device space, whatever the caller's
    // transformation and clip, which the caller finds as it left them.
    if (erase) {
      EXPECT_EQ(Differing(bitmap, target, 50, 20), 0);
    }
    EXPECT_EQ(target.At(105, 125), platform::clRed);
    EXPECT_EQ(target.At(40, 10), platform::clBlack);
    EXPECT_EQ(target.At(680, 840), platform::clBlack);
    EXPECT_EQ(target.At(60, 30), erase ? platform::clWhite : platform::clBlack);
    cairo_matrix_t m;
    cairo_get_matrix(target.Cr.get(), &m);
    EXPECT_EQ(m.x0, 3);
    EXPECT_EQ(m.y0, 4);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(target.Cr.get(), &x0, &y0, &x1, &y1);
    EXPECT_EQ(x1, 5);
    EXPECT_EQ(y1, 5);
    EXPECT_EQ(cairo_status(target.Cr.get()), CAIRO_STATUS_SUCCESS);
  }
}

TEST(CairoDestination, QTakesTheClipsOfItsLevelAway) {
  Target target(120, 100);
  const Drawn cairo(NestedClips(), TPDFRenderDest::rdCairo, target.Cr.get(), true, 10, 0);
  const struct {
    int32_t X;
    platform::TColor Color;
  } probes[] = {
      {15, platform::clWhite},  // outside the inner clip
      {35, platform::clRed},    // inside both clips
      {55, platform::clLime},   // after the inner Q, inside the outer clip
      {65, platform::clWhite},  // still clipped by the outer one
      {80, platform::clBlue},   // after the outer Q
  };
  for (const auto& p : probes) EXPECT_EQ(target.At(p.X, 50), p.Color) << p.X;
  // The same as the page bitmap.
  const Drawn bitmap(NestedClips(), TPDFRenderDest::rdBitmap);
  for (const auto& p : probes) EXPECT_EQ(bitmap.Drawing.Bitmap().Pixel(p.X - 10, 50), p.Color) << p.X;
}

TEST(CairoDestination, TargetIsHeldAndNeededToDraw) {
  const Drawn none(NestedClips(), TPDFRenderDest::rdCairo);
  EXPECT_EQ(none.Drawing.ErrorDesc(), "This rendering destination is not available");
  EXPECT_EQ(none.Drawing.CanvasCount(), 0);
  EXPECT_EQ(none.Drawing.CairoTarget(), nullptr);

  Target target(10, 10);
  platform::TCairoTarget context(target.Cr.get());
  pdf::TPDFFontCollection fonts;
  pdf::TPDFRenderer renderer(&fonts);
  pdf::TPDFPageDrawing drawing(renderer, TPDFRenderDest::rdCairo);
  drawing.SetCairoTarget(u"page.pdf", context.Handle(), true, -7, 12);
  EXPECT_EQ(drawing.CairoFileName(), u"page.pdf");
  EXPECT_EQ(drawing.CairoTarget(), context.Handle());
  EXPECT_TRUE(drawing.CairoErasePage());
  EXPECT_EQ(drawing.CairoOffsetX(), -7);
  EXPECT_EQ(drawing.CairoOffsetY(), 12);
}

}  // namespace
