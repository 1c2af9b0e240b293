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

  // The default encoders hand over their finished bitmap here, with its place on the page, so the
  // tests can look at single pixels.
  void EncodeBitmap(platform::Bitmap& Bitmap, double X, double Y) override { Pictures.push_back({X, Y, Bitmap}); }
  void DropCapability(TdeCapabilityKind Kind) { FCapabilities.Exclude(Kind); }
  using TdeCustomDocumentEngine::LeaveOut;
};

// Looks on the first page. A wrong index or an item of another kind throws, from at() or from the
// cast to a reference, so the test fails instead of reading something else.
const TdeShapeItem& ShapeAt(BitmapEngine& E, size_t Index) {
  return dynamic_cast<const TdeShapeItem&>(*E.GetPageItem(0)->DocumentItems().at(Index));
}

TEST(Shapes, RecordedInPagePixelsFromTheBandOrigin) {
  BitmapEngine e;
  // The margins move the band's origin to 0.5 * 96 = 48 and 0.25 * 96 = 24 pixels, which the
  // expected points below add to each position.
  e.Page().SetLeftMargin(0.5);
  e.Page().SetTopMargin(0.25);
  e.BeginDoc();
  e.SetPen({platform::clRed, 3, TPenStyle::psDot});
  e.SetBrush({platform::clBlue, TBrushStyle::bsCross});
  IdeDocumentEngine& interface = e;  // callers that know no format reach the same operations
  interface.Line(1, 1, 3, 1);
  // A rounded rectangle is recorded as three points: two corners of its box, then the corner size.
  e.RoundRect(0, 0, 1, 1, 0.1, 0.1, true);
  e.Ellipse(-2, -2, -1, -1, false);  // wholly outside the band, recorded all the same
  const TdeShapeItem& line = ShapeAt(e, 0);
  EXPECT_EQ(line.ShapeType(), TdeShapeType::stLine);
  // One inch is 96 pixels, so x 1 becomes 96 + 48 and x 3 becomes 288 + 48.
  EXPECT_EQ(line.GetPoints(), (TdePoints{{96 + 48, 96 + 24}, {288 + 48, 96 + 24}}));
  EXPECT_EQ(line.Pen(), (platform::TPen{platform::clRed, 3, TPenStyle::psDot}));
  // A line has no inside, so the brush set above is not recorded with it.
  EXPECT_EQ(line.Brush(), nullptr);
  const TdeShapeItem& round = ShapeAt(e, 1);
  ASSERT_EQ(round.GetPoints().size(), 3u);
  EXPECT_NEAR(round.GetPoints()[2].X, 9.6, 1e-9) << "the corner size has no band origin";
  EXPECT_NEAR(round.GetPoints()[2].Y, 9.6, 1e-9);
  ASSERT_NE(round.Brush(), nullptr);
  EXPECT_EQ(*round.Brush(), (platform::TBrush{platform::clBlue, TBrushStyle::bsCross}));
  EXPECT_EQ(ShapeAt(e, 2).GetPoints().front(), (TdePoint{-192 + 48, -192 + 24}));
  e.EndDoc();
}

TEST(Shapes, NothingIsRecordedWhenShapesAreNotWanted) {
  const std::vector<std::pair<const char*, std::function<void(BitmapEngine&)>>> cases = {
      {"not among the items to render",
       [](BitmapEngine& E) {
         // Shapes are not in this set, so they are left out although the engine is able to write
         // them.
         E.SetItemsToRender({TdeItemsToRenderKind::irText, TdeItemsToRenderKind::irImage});
       }},
      {"not among the format's capabilities", [](BitmapEngine& E) { E.DropCapability(TdeCapabilityKind::ckShape); }},
  };
  for (const auto& [name, setup] : cases) {
    BitmapEngine e;
    e.Rectangle(0, 0, 1, 1, true);  // no document yet: nothing to record into
    // The setup runs before BeginDoc, so it already holds when the first shape is drawn.
    setup(e);
    e.BeginDoc();
    e.Rectangle(0, 0, 1, 1, true);
    // A curve goes in through a list of points, so it is tried beside the rectangle.
    e.PolyBezier({{0, 0}, {1, 1}, {2, 0}, {3, 1}});
    EXPECT_TRUE(e.GetPageItem(0)->DocumentItems().empty()) << name;
    e.EndDoc();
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
  const platform::TPen pen{platform::clBlack, 1, TPenStyle::psSolid};
  // With this pen a shape has no outline, so the pixel tested shows the fill or the white ground.
  const platform::TPen noPen{platform::clBlack, 0, TPenStyle::psClear};
  const platform::TBrush red{platform::clRed, TBrushStyle::bsSolid};
  const platform::TBrush stripes{platform::clBlue, TBrushStyle::bsHorizontal};
  // The right angle is at (10, 0), so the inside is where x is greater than y. Pixel (8, 3) lies
  // there and tells a filled polygon from a polyline.
  const TdePoints triangle{{0, 0}, {10, 0}, {10, 10}};
  const auto white = platform::clWhite;
  // A polygon's bitmap is two pixels larger than its box each way: 10 becomes 12, and a single
  // point still gets 2 by 2. The count says how many points to use: 0 draws nothing, and 9 is held
  // to the three there are. Rectangles may be given from any corner: 30.4 to 10 becomes a box at
  // 10, 20 wide. A box without width or height, or one too large, gives no bitmap.
  const EncoderCase cases[] = {
      {"filled polygon", [&](BitmapEngine& E) { E.EncodePolygon(triangle, 3, true, pen, &red); }, true, 0, 0, 12, 12, 8,
       3, platform::clRed},
      {"polyline of the same points", [&](BitmapEngine& E) { E.EncodePolygon(triangle, 3, false, pen, &red); }, true, 0,
       0, 12, 12, 8, 3, white},
      {"one-point polygon",
       [&](BitmapEngine& E) {
         E.EncodePolygon({{5, 5}}, 1, true, pen, &red);
       },
       true, 5, 5, 2, 2, 0, 0, white},
      {"polygon of no points", [&](BitmapEngine& E) { E.EncodePolygon(triangle, 0, true, pen, &red); }, false},
      {"a count beyond the points", [&](BitmapEngine& E) { E.EncodePolygon(triangle, 9, true, pen, &red); }, true, 0, 0,
       12, 12, 8, 3, platform::clRed},
      {"horizontal line has no height", [&](BitmapEngine& E) { E.EncodeLine(144, 120, 336, 120, pen); }, false},
      {"rectangle given right to left", [&](BitmapEngine& E) { E.EncodeRectangle(30.4, 40, 10, 20, noPen, &red); },
       true, 10, 20, 20, 20, 10, 10, platform::clRed},
      {"hatched rectangle keeps white between its lines",
       [&](BitmapEngine& E) { E.EncodeRectangle(0, 0, 16, 16, noPen, &stripes); }, true, 0, 0, 16, 16, 5, 5, white},
      {"hatched rectangle's line", [&](BitmapEngine& E) { E.EncodeRectangle(0, 0, 16, 16, noPen, &stripes); }, true, 0,
       0, 16, 16, 5, 4, platform::clBlue},
      {"unfilled ellipse", [&](BitmapEngine& E) { E.EncodeEllipse(0, 0, 20, 20, pen, nullptr); }, true, 0, 0, 20, 20,
       10, 10, white},
      {"too large for a bitmap", [&](BitmapEngine& E) { E.EncodeRectangle(0, 0, 1e6, 10, pen, &red); }, false},
      {"zero-size ellipse", [&](BitmapEngine& E) { E.EncodeEllipse(5, 5, 5, 5, pen, &red); }, false},
      {"rounded rectangle", [&](BitmapEngine& E) { E.EncodeRoundRect(0, 0, 40, 40, 20, 20, noPen, &red); }, true, 0, 0,
       40, 40, 1, 1, white},
      {"pie over the top right quarter",
       [&](BitmapEngine& E) {
         // The pie runs counter-clockwise from the right, (40, 20), to the top, (20, 0), around
         // the centre (20, 20). Pixel (30, 10) lies in that quarter.
         E.EncodePie({0, 0}, {40, 40}, {40, 20}, {20, 0}, noPen, &red);
       },
       true, 0, 0, 40, 40, 30, 10, platform::clRed},
      {"pie leaves the other quarters",
       [&](BitmapEngine& E) {
         E.EncodePie({0, 0}, {40, 40}, {40, 20}, {20, 0}, noPen, &red);
       },
       true, 0, 0, 40, 40, 10, 30, white},
      {"chord fills beyond its chord",
       [&](BitmapEngine& E) {
         // The chord joins (40, 20) and (20, 0), the line where x - y = 20. Pixel (31, 7) has 24,
         // so it is between chord and curve and gets filled; (25, 15) in the next case has 10 and
         // stays white.
         E.EncodeChord({0, 0}, {40, 40}, {40, 20}, {20, 0}, noPen, &red);
       },
       true, 0, 0, 40, 40, 31, 7, platform::clRed},
      {"chord leaves the centre's side",
       [&](BitmapEngine& E) {
         E.EncodeChord({0, 0}, {40, 40}, {40, 20}, {20, 0}, noPen, &red);
       },
       true, 0, 0, 40, 40, 25, 15, white},
      {"zero-size arc",
       [&](BitmapEngine& E) {
         // Both corners of the box are the same point, so there is nothing to draw whatever the
         // two end points are.
         E.EncodeArc({5, 5}, {5, 5}, {9, 9}, {0, 0}, pen);
       },
       false},
      {"Bezier curve",
       [&](BitmapEngine& E) {
         // The bitmap covers the box of all four points, control points included: x from 2 to 30
         // and y from 0 to 20. The curve starts at (2, 4), which is pixel (0, 4) of the bitmap.
         E.EncodePolyBezier({{2, 4}, {10, 0}, {20, 20}, {30, 10}}, 4, pen);
       },
       true, 2, 0, 28, 20, 0, 4, platform::clBlack},
  };
  for (const EncoderCase& testCase : cases) {
    BitmapEngine e;
    // Encoders are called straight on the engine, without BeginDoc, so no page takes part in the
    // result.
    testCase.Encode(e);
    // This has to stop the test, because Pictures[0] is read below and must exist.
    ASSERT_EQ(e.Pictures.size(), testCase.Drawn ? 1u : 0u) << testCase.Name;
    if (!testCase.Drawn) continue;
    const BitmapEngine::Picture& p = e.Pictures[0];
    EXPECT_EQ(p.X, testCase.X) << testCase.Name;
    EXPECT_EQ(p.Y, testCase.Y) << testCase.Name;
    EXPECT_EQ(p.Bitmap.Width(), testCase.Width) << testCase.Name;
    EXPECT_EQ(p.Bitmap.Height(), testCase.Height) << testCase.Name;
    EXPECT_EQ(p.Bitmap.Pixel(testCase.PX, testCase.PY), testCase.Colour) << testCase.Name;
  }
}

std::unique_ptr<TdeShapeItem> Figure(const TdePoints& Points, const platform::TPen& Pen,
                                     const platform::TBrush& Brush) {
  // The item is put together by hand, so the encoders can be tried without recording it in a
  // document.
  auto shape = std::make_unique<TdeShapeItem>(true, TdeShapeType::stPolygon);
  shape->SetPoints(Points);
  shape->SetPen(Pen);
  shape->SetBrush(Brush);
  return shape;
}

// Two squares, one inside the other, both running the same way round.
std::unique_ptr<TdePolyShapeItem> NestedSquares(const platform::TPen& Pen, const platform::TBrush& Brush,
                                                bool Alternate) {
  auto item = std::make_unique<TdePolyShapeItem>();
  item->Shapes().push_back(Figure({{0, 0}, {30, 0}, {30, 30}, {0, 30}}, Pen, Brush));
  item->Shapes().push_back(Figure({{10, 10}, {20, 10}, {20, 20}, {10, 20}}, Pen, Brush));
  // Inside the inner square the winding number is 2, which is not zero, so a winding fill paints
  // it. An alternate fill counts two crossings, an even number, and leaves a hole. Squares running
  // opposite ways would show a hole under both rules.
  item->SetFillAlternate(Alternate);
  return item;
}

TEST(Shapes, PolyShapesAndPolyPolygons) {
  const platform::TPen noPen{platform::clBlack, 0, TPenStyle::psClear};
  const platform::TPen pen{platform::clBlack, 1, TPenStyle::psSolid};
  const platform::TBrush clear{platform::clRed, TBrushStyle::bsClear};
  const platform::TBrush red{platform::clRed, TBrushStyle::bsSolid};
  struct Case {
    const char* Name;
    std::unique_ptr<TdePolyShapeItem> Item;
    bool Closed;
    size_t Pictures;
    platform::TColor Centre;
  };
  // A picture is expected when an outline or a fill can be seen. Open figures take no fill, so an
  // invisible pen leaves them with nothing to show, even with a solid brush.
  Case cases[] = {
      {"invisible pen, clear brush", NestedSquares(noPen, clear, false), true, 0, 0},
      {"visible pen, clear brush", NestedSquares(pen, clear, false), true, 1, platform::clWhite},
      {"winding fill", NestedSquares(noPen, red, false), true, 1, platform::clRed},
      {"alternate fill", NestedSquares(noPen, red, true), true, 1, platform::clWhite},
      {"open figures stay unfilled", NestedSquares(pen, red, false), false, 1, platform::clWhite},
      {"open figures with an invisible pen", NestedSquares(noPen, red, false), false, 0, 0},
  };
  for (Case& c : cases) {
    BitmapEngine e;
    // Whether the figures are closed is said here by the caller; the same squares serve for both.
    e.EncodePolyShape(*c.Item, c.Closed);
    ASSERT_EQ(e.Pictures.size(), c.Pictures) << c.Name;
    if (c.Pictures == 0) continue;
    EXPECT_EQ(e.Pictures[0].Bitmap.Width(), 32) << c.Name;
    // (15, 15) is the middle of the inner square, the one place where the two fill rules differ.
    EXPECT_EQ(e.Pictures[0].Bitmap.Pixel(15, 15), c.Centre) << c.Name;
  }

  TdePolyPolygonItem poly;
  poly.SetNoPoly(2);
  poly.SetNoPoints();
  // The first entry is the total number of points, 8, and the others are the points of each figure
  // in turn, 4 and 4. The points themselves follow one another in a single list.
  poly.NoPoints() = {8, 4, 4};
  poly.SetPoints();
  poly.Points() = {{40, 40}, {70, 40}, {70, 70}, {40, 70}, {50, 50}, {60, 50}, {60, 60}, {50, 60}};
  poly.SetPen(noPen);
  poly.SetBrush(red);
  poly.SetFillAlternate(true);
  BitmapEngine e;
  e.EncodePolyPolygon(poly);
  ASSERT_EQ(e.Pictures.size(), 1u);
  EXPECT_EQ(e.Pictures[0].X, 40);
  EXPECT_EQ(e.Pictures[0].Bitmap.Width(), 32);
  // The bitmap starts at 40, so pixel 15 is page position 55, inside the inner square from 50 to
  // 60. Pixel 5 is position 45, between the two squares.
  EXPECT_EQ(e.Pictures[0].Bitmap.Pixel(15, 15), platform::clWhite);
  EXPECT_EQ(e.Pictures[0].Bitmap.Pixel(5, 5), platform::clRed);
  // A count that asks for more points than there are ends the figures there.
  poly.NoPoints() = {8, 4, 400};
  // The engine is used again, so the first picture must go or the count below would be 2.
  e.Pictures.clear();
  e.EncodePolyPolygon(poly);
  ASSERT_EQ(e.Pictures.size(), 1u);
  // Four points are left for a figure that asks for 400, so the second square is not drawn.
  // Without it the middle is covered once, and even the alternate fill paints it.
  EXPECT_EQ(e.Pictures[0].Bitmap.Pixel(15, 15), platform::clRed);
}

// A shape reaching far beyond the page costs a bitmap of the page, not of its reach.
TEST(Shapes, RenderedShapesAreCutToThePage) {
  BitmapEngine e;
  e.SetMeasurementUnit(TdeUnitType::muPixels);
  e.SetReferencePoint(TdeReferencePoint::rpPage);
  e.BeginDoc();
  e.SetBrush({platform::clRed, TBrushStyle::bsSolid});
  // Its top edge is at y 10 and it covers the page from the left edge, so the bitmap should start
  // at (0, 10) and not at -1e9.
  e.Polygon({{-1e9, 10}, {1e9, 10}, {1e9, 1e9}}, true);
  e.Rectangle(100, 100, 120, 130, true);
  e.EndDoc();
  ASSERT_EQ(e.Pictures.size(), 2u);
  EXPECT_EQ(e.Pictures[0].X, 0);
  EXPECT_EQ(e.Pictures[0].Y, 10);
  // The default page is 8.2677 * 96 = 793.7 pixels wide, at most 794 whole ones. Below y 10 there
  // remain 11.6929 * 96 - 10 = 1112.5, at most 1113.
  EXPECT_LE(e.Pictures[0].Bitmap.Width(), 794);
  EXPECT_LE(e.Pictures[0].Bitmap.Height(), 1113);
  EXPECT_EQ(e.Pictures[1].X, 100);
  // A shape that lies wholly on the page keeps its own size: 130 - 100 = 30.
  EXPECT_EQ(e.Pictures[1].Bitmap.Height(), 30);
  // Cutting a shape to the page is ordinary work and leaves no warning behind.
  EXPECT_TRUE(e.Warnings().empty());
}

}  // namespace
}  // namespace de
