// Shapes through the drawing interface: what each operation records, and the
// engine's own drawing of every kind into a bitmap of its box.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/items.h"

namespace de {
namespace {

using platform::TBrushStyle;
using platform::TPenStyle;

// An engine without an output format of its own: shapes reach its default
// encoders, whose bitmaps are kept here.
class BitmapEngine : public TdeCustomDocumentEngine {
 public:
  BitmapEngine() {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
  }

  struct Picture {
    double X, Y;
    platform::Bitmap Bitmap;
  };
  std::vector<Picture> Pictures;

  void EncodeBitmap(platform::Bitmap& Bitmap, double X, double Y) override { Pictures.push_back({X, Y, Bitmap}); }
  void DropCapability(TdeCapabilityKind Kind) { FCapabilities.Exclude(Kind); }
  using TdeCustomDocumentEngine::LeaveOut;
};

const TdeShapeItem& ShapeAt(BitmapEngine& E, size_t Index) {
  return dynamic_cast<const TdeShapeItem&>(*E.GetPageItem(0)->DocumentItems().at(Index));
}

TEST(Shapes, RecordedInPagePixelsFromTheBandOrigin) {
  BitmapEngine E;
  E.Page().SetLeftMargin(0.5);
  E.Page().SetTopMargin(0.25);
  E.BeginDoc();
  E.SetPen({platform::clRed, 3, TPenStyle::psDot});
  E.SetBrush({platform::clBlue, TBrushStyle::bsCross});
  IdeDocumentEngine& Interface = E;  // callers that know no format reach the same operations
  Interface.Line(1, 1, 3, 1);
  E.RoundRect(0, 0, 1, 1, 0.1, 0.1, true);
  E.Ellipse(-2, -2, -1, -1, false);  // wholly outside the band, recorded all the same
  const TdeShapeItem& Line = ShapeAt(E, 0);
  EXPECT_EQ(Line.ShapeType(), TdeShapeType::stLine);
  EXPECT_EQ(Line.GetPoints(), (TdePoints{{96 + 48, 96 + 24}, {288 + 48, 96 + 24}}));
  EXPECT_EQ(Line.Pen(), (platform::TPen{platform::clRed, 3, TPenStyle::psDot}));
  EXPECT_EQ(Line.Brush(), nullptr);
  const TdeShapeItem& Round = ShapeAt(E, 1);
  ASSERT_EQ(Round.GetPoints().size(), 3u);
  EXPECT_NEAR(Round.GetPoints()[2].X, 9.6, 1e-9) << "the corner size has no band origin";
  EXPECT_NEAR(Round.GetPoints()[2].Y, 9.6, 1e-9);
  ASSERT_NE(Round.Brush(), nullptr);
  EXPECT_EQ(*Round.Brush(), (platform::TBrush{platform::clBlue, TBrushStyle::bsCross}));
  EXPECT_EQ(ShapeAt(E, 2).GetPoints().front(), (TdePoint{-192 + 48, -192 + 24}));
  E.EndDoc();
}

TEST(Shapes, NothingIsRecordedWhenShapesAreNotWanted) {
  const std::vector<std::pair<const char*, std::function<void(BitmapEngine&)>>> Cases = {
      {"not among the items to render",
       [](BitmapEngine& E) {
         E.SetItemsToRender({TdeItemsToRenderKind::irText, TdeItemsToRenderKind::irImage});
       }},
      {"not among the format's capabilities", [](BitmapEngine& E) { E.DropCapability(TdeCapabilityKind::ckShape); }},
  };
  for (const auto& [Name, Setup] : Cases) {
    BitmapEngine E;
    E.Rectangle(0, 0, 1, 1, true);  // no document yet: nothing to record into
    Setup(E);
    E.BeginDoc();
    E.Rectangle(0, 0, 1, 1, true);
    E.PolyBezier({{0, 0}, {1, 1}, {2, 0}, {3, 1}});
    EXPECT_TRUE(E.GetPageItem(0)->DocumentItems().empty()) << Name;
    E.EndDoc();
  }
}

struct EncoderCase {
  const char* Name;
  std::function<void(BitmapEngine&)> Encode;
  // Expected bitmaps: none, or one at X, Y of Width by Height.
  bool Drawn;
  double X = 0, Y = 0;
  int32_t Width = 0, Height = 0;
  // A pixel of the bitmap and its colour.
  int32_t PX = 0, PY = 0;
  platform::TColor Colour = platform::clWhite;
};

TEST(Shapes, DefaultEncodersDrawABitmapOfTheBox) {
  const platform::TPen Pen{platform::clBlack, 1, TPenStyle::psSolid};
  const platform::TPen NoPen{platform::clBlack, 0, TPenStyle::psClear};
  const platform::TBrush Red{platform::clRed, TBrushStyle::bsSolid};
  const platform::TBrush Stripes{platform::clBlue, TBrushStyle::bsHorizontal};
  const TdePoints Triangle{{0, 0}, {10, 0}, {10, 10}};
  const auto White = platform::clWhite;
  const EncoderCase Cases[] = {
      {"filled polygon", [&](BitmapEngine& E) { E.EncodePolygon(Triangle, 3, true, Pen, &Red); }, true, 0, 0, 12, 12, 8,
       3, platform::clRed},
      {"polyline of the same points", [&](BitmapEngine& E) { E.EncodePolygon(Triangle, 3, false, Pen, &Red); }, true, 0,
       0, 12, 12, 8, 3, White},
      {"one-point polygon",
       [&](BitmapEngine& E) {
         E.EncodePolygon({{5, 5}}, 1, true, Pen, &Red);
       },
       true, 5, 5, 2, 2, 0, 0, White},
      {"polygon of no points", [&](BitmapEngine& E) { E.EncodePolygon(Triangle, 0, true, Pen, &Red); }, false},
      {"a count beyond the points", [&](BitmapEngine& E) { E.EncodePolygon(Triangle, 9, true, Pen, &Red); }, true, 0, 0,
       12, 12, 8, 3, platform::clRed},
      {"horizontal line has no height", [&](BitmapEngine& E) { E.EncodeLine(144, 120, 336, 120, Pen); }, false},
      {"rectangle given right to left", [&](BitmapEngine& E) { E.EncodeRectangle(30.4, 40, 10, 20, NoPen, &Red); },
       true, 10, 20, 20, 20, 10, 10, platform::clRed},
      {"hatched rectangle keeps white between its lines",
       [&](BitmapEngine& E) { E.EncodeRectangle(0, 0, 16, 16, NoPen, &Stripes); }, true, 0, 0, 16, 16, 5, 5, White},
      {"hatched rectangle's line", [&](BitmapEngine& E) { E.EncodeRectangle(0, 0, 16, 16, NoPen, &Stripes); }, true, 0,
       0, 16, 16, 5, 4, platform::clBlue},
      {"unfilled ellipse", [&](BitmapEngine& E) { E.EncodeEllipse(0, 0, 20, 20, Pen, nullptr); }, true, 0, 0, 20, 20,
       10, 10, White},
      {"too large for a bitmap", [&](BitmapEngine& E) { E.EncodeRectangle(0, 0, 1e6, 10, Pen, &Red); }, false},
      {"zero-size ellipse", [&](BitmapEngine& E) { E.EncodeEllipse(5, 5, 5, 5, Pen, &Red); }, false},
      {"rounded rectangle", [&](BitmapEngine& E) { E.EncodeRoundRect(0, 0, 40, 40, 20, 20, NoPen, &Red); }, true, 0, 0,
       40, 40, 1, 1, White},
      {"pie over the top right quarter",
       [&](BitmapEngine& E) {
         E.EncodePie({0, 0}, {40, 40}, {40, 20}, {20, 0}, NoPen, &Red);
       },
       true, 0, 0, 40, 40, 30, 10, platform::clRed},
      {"pie leaves the other quarters",
       [&](BitmapEngine& E) {
         E.EncodePie({0, 0}, {40, 40}, {40, 20}, {20, 0}, NoPen, &Red);
       },
       true, 0, 0, 40, 40, 10, 30, White},
      {"chord fills beyond its chord",
       [&](BitmapEngine& E) {
         E.EncodeChord({0, 0}, {40, 40}, {40, 20}, {20, 0}, NoPen, &Red);
       },
       true, 0, 0, 40, 40, 31, 7, platform::clRed},
      {"chord leaves the centre's side",
       [&](BitmapEngine& E) {
         E.EncodeChord({0, 0}, {40, 40}, {40, 20}, {20, 0}, NoPen, &Red);
       },
       true, 0, 0, 40, 40, 25, 15, White},
      {"zero-size arc",
       [&](BitmapEngine& E) {
         E.EncodeArc({5, 5}, {5, 5}, {9, 9}, {0, 0}, Pen);
       },
       false},
      {"Bezier curve",
       [&](BitmapEngine& E) {
         E.EncodePolyBezier({{2, 4}, {10, 0}, {20, 20}, {30, 10}}, 4, Pen);
       },
       true, 2, 0, 28, 20, 0, 4, platform::clBlack},
  };
  for (const EncoderCase& Case : Cases) {
    BitmapEngine E;
    Case.Encode(E);
    ASSERT_EQ(E.Pictures.size(), Case.Drawn ? 1u : 0u) << Case.Name;
    if (!Case.Drawn) continue;
    const BitmapEngine::Picture& P = E.Pictures[0];
    EXPECT_EQ(P.X, Case.X) << Case.Name;
    EXPECT_EQ(P.Y, Case.Y) << Case.Name;
    EXPECT_EQ(P.Bitmap.Width(), Case.Width) << Case.Name;
    EXPECT_EQ(P.Bitmap.Height(), Case.Height) << Case.Name;
    EXPECT_EQ(P.Bitmap.Pixel(Case.PX, Case.PY), Case.Colour) << Case.Name;
  }
}

std::unique_ptr<TdeShapeItem> Figure(const TdePoints& Points, const platform::TPen& Pen,
                                     const platform::TBrush& Brush) {
  auto Shape = std::make_unique<TdeShapeItem>(true, TdeShapeType::stPolygon);
  Shape->SetPoints(Points);
  Shape->SetPen(Pen);
  Shape->SetBrush(Brush);
  return Shape;
}

// Two squares, one inside the other, both running the same way round.
std::unique_ptr<TdePolyShapeItem> NestedSquares(const platform::TPen& Pen, const platform::TBrush& Brush,
                                                bool Alternate) {
  auto Item = std::make_unique<TdePolyShapeItem>();
  Item->Shapes().push_back(Figure({{0, 0}, {30, 0}, {30, 30}, {0, 30}}, Pen, Brush));
  Item->Shapes().push_back(Figure({{10, 10}, {20, 10}, {20, 20}, {10, 20}}, Pen, Brush));
  Item->SetFillAlternate(Alternate);
  return Item;
}

TEST(Shapes, PolyShapesAndPolyPolygons) {
  const platform::TPen NoPen{platform::clBlack, 0, TPenStyle::psClear};
  const platform::TPen Pen{platform::clBlack, 1, TPenStyle::psSolid};
  const platform::TBrush Clear{platform::clRed, TBrushStyle::bsClear};
  const platform::TBrush Red{platform::clRed, TBrushStyle::bsSolid};
  struct Case {
    const char* Name;
    std::unique_ptr<TdePolyShapeItem> Item;
    bool Closed;
    size_t Pictures;
    platform::TColor Centre;
  };
  Case Cases[] = {
      {"invisible pen, clear brush", NestedSquares(NoPen, Clear, false), true, 0, 0},
      {"visible pen, clear brush", NestedSquares(Pen, Clear, false), true, 1, platform::clWhite},
      {"winding fill", NestedSquares(NoPen, Red, false), true, 1, platform::clRed},
      {"alternate fill", NestedSquares(NoPen, Red, true), true, 1, platform::clWhite},
      {"open figures stay unfilled", NestedSquares(Pen, Red, false), false, 1, platform::clWhite},
      {"open figures with an invisible pen", NestedSquares(NoPen, Red, false), false, 0, 0},
  };
  for (Case& C : Cases) {
    BitmapEngine E;
    E.EncodePolyShape(*C.Item, C.Closed);
    ASSERT_EQ(E.Pictures.size(), C.Pictures) << C.Name;
    if (C.Pictures == 0) continue;
    EXPECT_EQ(E.Pictures[0].Bitmap.Width(), 32) << C.Name;
    EXPECT_EQ(E.Pictures[0].Bitmap.Pixel(15, 15), C.Centre) << C.Name;
  }

  TdePolyPolygonItem Poly;
  Poly.SetNoPoly(2);
  Poly.SetNoPoints();
  Poly.NoPoints() = {8, 4, 4};
  Poly.SetPoints();
  Poly.Points() = {{40, 40}, {70, 40}, {70, 70}, {40, 70}, {50, 50}, {60, 50}, {60, 60}, {50, 60}};
  Poly.SetPen(NoPen);
  Poly.SetBrush(Red);
  Poly.SetFillAlternate(true);
  BitmapEngine E;
  E.EncodePolyPolygon(Poly);
  ASSERT_EQ(E.Pictures.size(), 1u);
  EXPECT_EQ(E.Pictures[0].X, 40);
  EXPECT_EQ(E.Pictures[0].Bitmap.Width(), 32);
  EXPECT_EQ(E.Pictures[0].Bitmap.Pixel(15, 15), platform::clWhite);
  EXPECT_EQ(E.Pictures[0].Bitmap.Pixel(5, 5), platform::clRed);
  // A count that asks for more points than there are ends the figures there.
  Poly.NoPoints() = {8, 4, 400};
  E.Pictures.clear();
  E.EncodePolyPolygon(Poly);
  ASSERT_EQ(E.Pictures.size(), 1u);
  EXPECT_EQ(E.Pictures[0].Bitmap.Pixel(15, 15), platform::clRed);
}

// A shape reaching far beyond the page costs a bitmap of the page, not of its reach.
TEST(Shapes, RenderedShapesAreCutToThePage) {
  BitmapEngine E;
  E.SetMeasurementUnit(TdeUnitType::muPixels);
  E.SetReferencePoint(TdeReferencePoint::rpPage);
  E.BeginDoc();
  E.SetBrush({platform::clRed, TBrushStyle::bsSolid});
  E.Polygon({{-1e9, 10}, {1e9, 10}, {1e9, 1e9}}, true);
  E.Rectangle(100, 100, 120, 130, true);
  E.EndDoc();
  ASSERT_EQ(E.Pictures.size(), 2u);
  EXPECT_EQ(E.Pictures[0].X, 0);
  EXPECT_EQ(E.Pictures[0].Y, 10);
  EXPECT_LE(E.Pictures[0].Bitmap.Width(), 794);
  EXPECT_LE(E.Pictures[0].Bitmap.Height(), 1113);
  EXPECT_EQ(E.Pictures[1].X, 100);
  EXPECT_EQ(E.Pictures[1].Bitmap.Height(), 30);
  EXPECT_TRUE(E.Warnings().empty());
}

}  // namespace
}  // namespace de
