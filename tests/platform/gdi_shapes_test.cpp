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

struct ShapeCase {
  const char* Name;
  TPen Pen;
  TBrush Brush;
  std::function<void(DeviceContext*)> Draw;
  // Pixels and the colour each must have afterwards.
  std::vector<std::pair<TPoint, TColor>> Expected;
};

Bitmap Drawn(const ShapeCase& Case) {
  Bitmap B;
  std::string Error;
  EXPECT_TRUE(B.SetSize(kSide, kSide, TPixelFormat::pf24bit, Error));
  for (int32_t Y = 0; Y < kSide; ++Y) std::memset(B.ScanLine(Y), 0xFF, B.Stride());
  TCanvas Canvas(B);
  Canvas.Pen = Case.Pen;
  Canvas.Brush = Case.Brush;
  Case.Draw(Canvas.Handle());
  return B;
}

const TPen kBlack{clBlack, 1, TPenStyle::psSolid};
const TPen kNoPen{clBlack, 1, TPenStyle::psClear};
const TBrush kRed{clRed, TBrushStyle::bsSolid};
const TBrush kNoBrush{clRed, TBrushStyle::bsClear};

// Two squares, the second inside the first, both running the same way round.
const std::vector<TPoint> kNested{{0, 0}, {30, 0}, {30, 30}, {0, 30}, {10, 10}, {20, 10}, {20, 20}, {10, 20}};
const int32_t kNestedCounts[] = {4, 4};

TEST(GdiShapes, PensBrushesAndFillModes) {
  const ShapeCase Cases[] = {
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
         const TPoint P[] = {{0, 0}, {30, 0}, {30, 30}};
         Polyline(DC, P, 3);
       },
       {{{20, 0}, clBlack}, {{25, 5}, clWhite}, {{10, 10}, clWhite}}},
  };
  for (const ShapeCase& Case : Cases) {
    const Bitmap B = Drawn(Case);
    for (const auto& [At, Colour] : Case.Expected)
      EXPECT_EQ(B.Pixel(At.X, At.Y), Colour) << Case.Name << " at " << At.X << "," << At.Y;
  }
}

TEST(GdiShapes, DegenerateFiguresDrawNothing) {
  const TPoint P[] = {{5, 5}, {20, 20}, {30, 5}};
  const int32_t TooMany[] = {2, 40};
  const int32_t Negative[] = {-1};
  const std::vector<std::function<void(DeviceContext*)>> Draws = {
      [](DeviceContext* DC) { Ellipse(DC, 10, 10, 10, 30); },
      [](DeviceContext* DC) { Rectangle(DC, 10, 10, 30, 10); },
      [](DeviceContext* DC) { Chord(DC, 5, 5, 5, 5, 1, 1, 2, 2); },
      [&](DeviceContext* DC) { Polygon(DC, P, 1); },
      [&](DeviceContext* DC) { Polygon(DC, nullptr, 3); },
      [&](DeviceContext* DC) { PolyBezier(DC, P, 3); },
      [&](DeviceContext* DC) { PolyPolygon(DC, P, 3, TooMany + 1, 1); },
      [&](DeviceContext* DC) { PolyPolygon(DC, P, 3, Negative, 1); },
  };
  for (size_t I = 0; I < Draws.size(); ++I) {
    const Bitmap B = Drawn({"", kBlack, kRed, Draws[I], {}});
    for (int32_t Y = 0; Y < kSide; ++Y)
      for (int32_t X = 0; X < kSide; ++X) ASSERT_EQ(B.Pixel(X, Y), clWhite) << "case " << I << " at " << X << "," << Y;
  }
}

// Shapes need pixels: a memory context has none.
TEST(GdiShapes, AContextWithoutPixelsRefusesThem) {
  DeviceContext* DC = CreateCompatibleDC(nullptr);
  const TPoint P[] = {{0, 0}, {5, 5}, {9, 0}};
  EXPECT_FALSE(Rectangle(DC, 0, 0, 5, 5));
  EXPECT_FALSE(Pie(DC, 0, 0, 5, 5, 5, 2, 2, 0));
  EXPECT_FALSE(Polygon(DC, P, 3));
  EXPECT_FALSE(DrawLine(nullptr, 0, 0, 5, 5));
  EXPECT_TRUE(DeleteDC(DC));
}

}  // namespace
