// The EPS writer: the bounds of a document it starts, and drawing on its page
// through the graphics layer, read back by ghostscript when it is installed.
#include "platform/drawing/eps_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/drawing/gdiplus.h"
#include "tests/support/ghostscript.h"

using namespace platform;

namespace {

struct SizeCase {
  double Width, Height, UnitsPerPoint;
};

TEST(EPSWriter, RefusesPagesItCannotHold) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // clang-format off
  const SizeCase cases[] = {
      {0, 50, 1},     {50, -1, 1},    {nan, 50, 1}, {50, inf, 1}, {5e6, 50, 1},
      {50, 50, 0},    {50, 50, -1},    {50, 50, nan},
      // Too many device units for the masks that clips may need.
      {14400, 14400, 10},
  };
  // clang-format on
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height) + " at " + std::to_string(c.UnitsPerPoint));
    EPSWriter writer;
    std::string error;
    EXPECT_FALSE(writer.StartDocument(c.Width, c.Height, c.UnitsPerPoint, error));
    EXPECT_EQ(error, "Page size not supported by EPS");
    EXPECT_EQ(writer.Handle(), nullptr);
  }
  EPSWriter writer;
  std::string error;
  EXPECT_FALSE(writer.FinishDocument(error));
  EXPECT_EQ(error, "No EPS document was started");
  EXPECT_TRUE(writer.StartDocument(20000, 1, 0.5, error));
}

// A rectangle path in device units.
GdiPlusPath* Rectangle(float X, float Y, float W, float H) {
  GdiPlusPath* path = nullptr;
  EXPECT_EQ(GdipCreatePath(GdipFillMode::Alternate, &path), GdipStatus::Ok);
  GdipAddPathLine(path, X, Y, X + W, Y);
  GdipAddPathLine(path, X + W, Y, X + W, Y + H);
  GdipAddPathLine(path, X + W, Y + H, X, Y + H);
  GdipClosePathFigure(path);
  return path;
}

TEST(EPSWriter, ClipsKeptAsMasksCoverTheWholePage) {
  // Drawn at 2 units per point: a union of two rectangles is a clip that the
  // page keeps as a mask, which must span the page's device units.
  EPSWriter writer;
  std::string error;
  ASSERT_TRUE(writer.StartDocument(100, 50, 2, error)) << error;
  GdiPlusGraphics* graphics = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(writer.Handle(), &graphics), GdipStatus::Ok);
  GdiPlusPath* left = Rectangle(0, 0, 40, 100);
  GdiPlusPath* right = Rectangle(160, 0, 40, 100);
  GdiPlusPath* page = Rectangle(0, 0, 200, 100);
  GdipSetClipPath(graphics, left, GdipCombineMode::Replace);
  GdipSetClipPath(graphics, right, GdipCombineMode::Union);
  GdiPlusBrush* black = nullptr;
  GdipCreateSolidFill(0xFF000000, &black);
  EXPECT_EQ(GdipFillPath(graphics, black, page), GdipStatus::Ok);
  for (GdiPlusPath* path : {left, right, page}) GdipDeletePath(path);
  GdipDeleteBrush(black);
  GdipDeleteGraphics(graphics);
  ASSERT_TRUE(writer.FinishDocument(error)) << error;
  EXPECT_NE(writer.Document().find("%%BoundingBox: 0 0 100 50"), std::string::npos);
  if (!testsupport::HaveGhostscript()) GTEST_SKIP() << "ghostscript is not installed";
  Bitmap read;
  ASSERT_TRUE(testsupport::RenderEPS(writer.Document(), 72, read));
  ASSERT_EQ(read.Width(), 100);
  ASSERT_EQ(read.Height(), 50);
  EXPECT_EQ(read.Pixel(10, 25), clBlack);
  EXPECT_EQ(read.Pixel(50, 25), clWhite);
  EXPECT_EQ(read.Pixel(90, 25), clBlack);
}

}  // namespace
