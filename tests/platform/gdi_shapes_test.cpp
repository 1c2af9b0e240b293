// The shape calls of a canvas: pen styles, hatches, fill modes, arc
// direction, and degenerate figures that must draw nothing.
#include "platform/drawing/gdi_shapes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int32_t kSide = 40;

// One row of the table tests: the pen and brush to put on the canvas, the call to make, and the
// pixels to look at afterwards.
struct ShapeCase {
  const char* Name;
  TPen Pen;
  TBrush Brush;
  std::function<void(DeviceContext*)> Draw;
  // Pixels and the colour each must have afterwards.
  std::vector<std::pair<TPoint, TColor>> Expected;
};

// Runs one case on a bitmap of its own, so nothing drawn by an earlier case can satisfy or spoil a
// later one. The pen and brush are set before the call, which gets just the context and takes them
// from there.
Bitmap Drawn(const ShapeCase& Case) {
  Bitmap b;
  std::string error;
  EXPECT_TRUE(b.SetSize(kSide, kSide, TPixelFormat::pf24bit, error));
  // Bytes of 0xFF make white, and filling the whole stride covers any padding at the end of a row
  // too.
  for (int32_t y = 0; y < kSide; ++y) std::memset(b.ScanLine(y), 0xFF, b.Stride());
  TCanvas canvas(b);
  canvas.Pen = Case.Pen;
  canvas.Brush = Case.Brush;
  Case.Draw(canvas.Handle());
  return b;
}

const TPen kBlack{clBlack, 1, TPenStyle::psSolid};
const TPen kNoPen{clBlack, 1, TPenStyle::psClear};
const TBrush kRed{clRed, TBrushStyle::bsSolid};
const TBrush kNoBrush{clRed, TBrushStyle::bsClear};

// Two squares, the second inside the first, both running the same way round.
const std::vector<TPoint> kNested{{0, 0}, {30, 0}, {30, 30}, {0, 30}, {10, 10}, {20, 10}, {20, 20}, {10, 20}};
// Splits kNested into points 0 to 3, the outer square, and points 4 to 7, the inner one.
const int32_t kNestedCounts[] = {4, 4};

// The probes sit where a wrong rule would show. The rectangle is given with its corners swapped,
// from 20 to 10, and must still cover pixels 10 to 19. The pie starts at the radial through (40,
// 20), to the right, and ends at the one through (20, 0), at the top; counter-clockwise that is
// just the upper right quarter, while clockwise would be the other three.
TEST(GdiShapes, PensBrushesAndFillModes) {
  // Hatch lines repeat every 8 pixels: the vertical one is found at x = 12, which is 4 + 8. The
  // crossed diagonals pass where x equals y, as at (3, 3), and where x + y is 7, as at (7, 0); (2,
  // 4) lies on neither and stays white.
  const ShapeCase cases[] = {
      {"dashed line",
       {clBlue, 1, TPenStyle::psDash},
       kNoBrush,
       [](DeviceContext* DC) { DrawLine(DC, 0, 5, 39, 5); },
       {{{2, 5}, clBlue}, {{20, 5}, clWhite}, {{26, 5}, clBlue}}},
      {"dotted line",
       {clBlue, 1, TPenStyle::psDot},
       kNoBrush,
       [](DeviceContext* DC) { DrawLine(DC, 0, 5, 39, 5); },
       {{{1, 5}, clBlue}, {{4, 5}, clWhite}}},
      {"rectangle's right and bottom edges are outside it",
       kBlack,
       kRed,
       [](DeviceContext* DC) { Rectangle(DC, 20, 20, 10, 10); },
       {{{10, 10}, clBlack}, {{19, 19}, clBlack}, {{15, 15}, clRed}, {{20, 20}, clWhite}}},
      {"horizontal hatch",
       kNoPen,
       {clBlue, TBrushStyle::bsHorizontal},
       [](DeviceContext* DC) { Rectangle(DC, 0, 0, 16, 16); },
       {{{3, 4}, clBlue}, {{3, 5}, clWhite}}},
      {"vertical hatch",
       kNoPen,
       {clBlue, TBrushStyle::bsVertical},
       [](DeviceContext* DC) { Rectangle(DC, 0, 0, 16, 16); },
       {{{12, 3}, clBlue}, {{13, 3}, clWhite}}},
      {"diagonal hatches",
       kNoPen,
       {clBlue, TBrushStyle::bsDiagCross},
       [](DeviceContext* DC) { Rectangle(DC, 0, 0, 16, 16); },
       {{{3, 3}, clBlue}, {{7, 0}, clBlue}, {{2, 4}, clWhite}}},
      {"winding fill",
       kNoPen,
       kRed,
       [](DeviceContext* DC) {
         // Both squares run the same way, so (15, 15) is wound twice, which is not zero, and is
         // filled. The alternate case sets no mode and relies on the context's default: two
         // crossings are even, which leaves a hole.
         SetPolyFillMode(DC, TPolyFillMode::pfmWinding);
         PolyPolygon(DC, kNested.data(), kNested.size(), kNestedCounts, 2);
       },
       {{{15, 15}, clRed}, {{5, 5}, clRed}}},
      {"alternate fill",
       kNoPen,
       kRed,
       [](DeviceContext* DC) { PolyPolygon(DC, kNested.data(), kNested.size(), kNestedCounts, 2); },
       {{{15, 15}, clWhite}, {{5, 5}, clRed}}},
      {"pie runs counter-clockwise",
       kNoPen,
       kRed,
       [](DeviceContext* DC) { Pie(DC, 0, 0, 40, 40, 40, 20, 20, 0); },
       {{{30, 10}, clRed}, {{10, 10}, clWhite}, {{30, 30}, clWhite}}},
      {"arc of coinciding radials is the whole ellipse",
       kBlack,
       kRed,
       [](DeviceContext* DC) { Arc(DC, 0, 0, 39, 39, 39, 19, 39, 19); },
       {{{0, 19}, clBlack}, {{19, 0}, clBlack}, {{19, 19}, clWhite}}},
      {"open polyline is not filled",
       kBlack,
       kRed,
       [](DeviceContext* DC) {
         // (25, 5) lies within the triangle these points would enclose and (10, 10) on the side
         // that would close it. Both stay white, so there is neither a fill nor a closing line.
         const TPoint p[] = {{0, 0}, {30, 0}, {30, 30}};
         Polyline(DC, p, 3);
       },
       {{{20, 0}, clBlack}, {{25, 5}, clWhite}, {{10, 10}, clWhite}}},
  };
  for (const ShapeCase& testCase : cases) {
    const Bitmap b = Drawn(testCase);
    for (const auto& [at, colour] : testCase.Expected)
      EXPECT_EQ(b.Pixel(at.X, at.Y), colour) << testCase.Name << " at " << at.X << "," << at.Y;
  }
}

TEST(GdiShapes, DegenerateFiguresDrawNothing) {
  const TPoint p[] = {{5, 5}, {20, 20}, {30, 5}};
  // The case passes tooMany + 1, hence a single count of 40 for an array of three points. It has
  // to be refused before any point is read.
  const int32_t tooMany[] = {2, 40};
  const int32_t negative[] = {-1};
  // The boxes have no width, no height or neither; a polygon gets one point or none at all; a
  // Bezier curve needs 4 points, its start and three more, and gets 3.
  const std::vector<std::function<void(DeviceContext*)>> draws = {
      [](DeviceContext* DC) { Ellipse(DC, 10, 10, 10, 30); },
      [](DeviceContext* DC) { Rectangle(DC, 10, 10, 30, 10); },
      [](DeviceContext* DC) { Chord(DC, 5, 5, 5, 5, 1, 1, 2, 2); },
      [&](DeviceContext* DC) { Polygon(DC, p, 1); },
      [&](DeviceContext* DC) { Polygon(DC, nullptr, 3); },
      [&](DeviceContext* DC) { PolyBezier(DC, p, 3); },
      [&](DeviceContext* DC) { PolyPolygon(DC, p, 3, tooMany + 1, 1); },
      [&](DeviceContext* DC) { PolyPolygon(DC, p, 3, negative, 1); },
  };
  for (size_t i = 0; i < draws.size(); ++i) {
    // A black pen and a red brush make a stray outline as visible as a stray fill. No probes are
    // listed because each pixel is checked.
    const Bitmap b = Drawn({"", kBlack, kRed, draws[i], {}});
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < kSide; ++x) ASSERT_EQ(b.Pixel(x, y), clWhite) << "case " << i << " at " << x << "," << y;
  }
}

// Shapes need pixels: a memory context has none.
TEST(GdiShapes, AContextWithoutPixelsRefusesThem) {
  DeviceContext* dc = CreateCompatibleDC(nullptr);
  const TPoint p[] = {{0, 0}, {5, 5}, {9, 0}};
  EXPECT_FALSE(Rectangle(dc, 0, 0, 5, 5));
  EXPECT_FALSE(Pie(dc, 0, 0, 5, 5, 5, 2, 2, 0));
  EXPECT_FALSE(Polygon(dc, p, 3));
  // A null context is refused in the same way, by a false result.
  EXPECT_FALSE(DrawLine(nullptr, 0, 0, 5, 5));
  EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
