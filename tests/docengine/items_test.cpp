/*
 * Checks the page items of the document engine directly, without an engine: each test builds an
 * item, drives its setters and reads the result back through its getters. Three rules recur. Items
 * store copies, so a test changes its local object after handing it over and expects the item to
 * stay as it was. Optional parts such as brushes and pens are read as pointers that may be null.
 * Items with variable-length data take a count first, then size their arrays from it, and have to
 * cope with negative counts and out-of-range positions.
 */
#include "docengine/items.h"

#include <gtest/gtest.h>

namespace de {
namespace {

TEST(ImageItem, RectangleIsNormalised) {
  struct Case {
    TdeRect Given;
    double X, Y, Width, Height;
  };
  // The corners may come in either order, and the smaller coordinate of each pair becomes the
  // origin. In the first row, x runs from 100 to 20, giving X 20 and Width 80, while y runs from
  // 50 to 10, giving Y 10 and Height 40. The last two rows cover a rectangle of no size and one
  // with negative coordinates.
  const Case cases[] = {
      {deRect(100, 50, 20, 10), 20, 10, 80, 40}, {deRect(20, 10, 100, 50), 20, 10, 80, 40},
      {deRect(10, 50, 30, 20), 10, 20, 20, 30},  {deRect(5, 7, 5, 7), 5, 7, 0, 0},
      {deRect(-4, -2, -10, 6), -10, -2, 6, 8},
  };
  for (const Case& c : cases) {
    TdeImageItem item(c.Given);
    EXPECT_DOUBLE_EQ(item.X(), c.X);
    EXPECT_DOUBLE_EQ(item.Y(), c.Y);
    EXPECT_DOUBLE_EQ(item.Width(), c.Width);
    EXPECT_DOUBLE_EQ(item.Height(), c.Height);
    // DisplayRect returns ordered corners rather than the rectangle as given: the first row yields
    // 20, 10, 100, 50.
    EXPECT_EQ(item.DisplayRect(), deRect(c.X, c.Y, c.X + c.Width, c.Y + c.Height));
  }
}

TEST(ImageItem, DefaultsAndOwnSettings) {
  TdeImageItem item;
  EXPECT_EQ(item.X(), 0.0);
  EXPECT_EQ(item.Width(), 0.0);
  EXPECT_EQ(item.IndexNo(), 0);
  EXPECT_EQ(item.DisplayRect(), TdeRect{});
  // No engine owns the item's settings, so no output format can refuse a format.
  EXPECT_NO_THROW(item.Settings().SetOutputImageFormat(TdeOutputImageFormat::ifCCITT4));
  EXPECT_EQ(item.Settings().OutputImageFormat(), TdeOutputImageFormat::ifCCITT4);

  TdeImageSettings engines;
  engines.Stretch = true;
  engines.JPEGQuality = 42;
  item.SetSettings(engines);
  EXPECT_TRUE(item.Settings().Stretch);
  EXPECT_EQ(item.Settings().JPEGQuality, 42);
  engines.JPEGQuality = 7;
  EXPECT_EQ(item.Settings().JPEGQuality, 42) << "the item keeps its own copy";
}

TEST(ImageStream, BothConstructorsStartWithAnEmptyStream) {
  TdeImageStream plain;
  // Both x and y are swapped here, so X 10 and Height 20 below show that this constructor
  // normalises like the image item's.
  TdeImageStream placed(deRect(30, 40, 10, 20));
  EXPECT_EQ(plain.Stream().GetSize(), 0);
  EXPECT_EQ(placed.Stream().GetSize(), 0);
  EXPECT_DOUBLE_EQ(placed.X(), 10);
  EXPECT_DOUBLE_EQ(placed.Height(), 20);
  EXPECT_EQ(placed.ImageWidth(), 0);
}

TEST(TextItem, Defaults) {
  TdeTextItem item;
  EXPECT_EQ(item.X(), 0.0);
  EXPECT_EQ(item.Y(), 0.0);
  EXPECT_EQ(item.Lines().Count(), 0);
  EXPECT_EQ(item.RotationAngle(), 0);
  EXPECT_FALSE(item.IsClipRect());
  EXPECT_EQ(item.ClipRect(), TdeRect{});
  EXPECT_EQ(item.Alignment(), TdeHAlignment::haLeft);
  EXPECT_FALSE(item.IsFromMetafile());
  EXPECT_FALSE(item.IsWideString());
  EXPECT_EQ(item.BiDiMode(), platform::TBiDiMode::bdLeftToRight);
  EXPECT_TRUE(item.CharSpaceArray().empty());
  EXPECT_EQ(item.TextEffects(), TdeTextEffects{});
}

TEST(TextItem, ClearingIsClipRectForgetsTheRectangle) {
  TdeTextItem item;
  item.SetClipRect(deRect(1, 2, 3, 4));
  item.SetIsClipRect(true);
  EXPECT_EQ(item.ClipRect(), deRect(1, 2, 3, 4)) << "setting the flag keeps the rectangle";
  // Dropping the flag also resets the rectangle, so a caller that wants clipping back must call
  // SetClipRect again as well as set the flag.
  item.SetIsClipRect(false);
  EXPECT_FALSE(item.IsClipRect());
  EXPECT_EQ(item.ClipRect(), TdeRect{});
}

TEST(TextItem, AttributesAreCopies) {
  platform::TFont font;
  font.Name = "Tahoma";
  font.SetSize(12);
  TdeTextEffects effects;
  effects.TextRise = TdeTextRise::trSuperscript;
  TdeTextItem item;
  item.SetFont(font);
  item.SetTextEffects(effects);
  // Both locals change after the setters ran; an item holding references would now report Courier
  // New and subscript.
  font.Name = "Courier New";
  effects.TextRise = TdeTextRise::trSubscript;
  EXPECT_EQ(item.Font().Name, "Tahoma");
  EXPECT_EQ(item.Font().Size(), 12);
  EXPECT_EQ(item.TextEffects().TextRise, TdeTextRise::trSuperscript);
}

TEST(TextBoxItem, DefaultsAndFrameCopy) {
  TdeTextBoxItem box;
  EXPECT_EQ(box.BoxWidth(), 0.0);
  EXPECT_EQ(box.BoxHeight(), 0.0);
  EXPECT_EQ(box.HAlign(), TdeHAlignment::haLeft);
  EXPECT_EQ(box.VAlign(), TdeVAlignment::vaTop);
  EXPECT_TRUE(box.Frame().IsLeft && box.Frame().IsRight && box.Frame().IsTop && box.Frame().IsBottom);
  EXPECT_FALSE(box.IsClipRect()) << "the text item's defaults hold for a box too";

  TdeFrame frame;
  frame.IsTop = false;
  frame.SetInternalMargin(deRect(1, 2, 3, 4));
  box.SetFrame(frame);
  // Changed only after SetFrame, so the box must still report a left side.
  frame.IsLeft = false;
  EXPECT_FALSE(box.Frame().IsTop);
  EXPECT_TRUE(box.Frame().IsLeft);
  EXPECT_EQ(box.Frame().InternalMargin(), deRect(1, 2, 3, 4));
}

TEST(ShapeItem, OnlyAFilledShapeHasABrush) {
  TdeShapeItem outline(false, TdeShapeType::stRectangle);
  TdeShapeItem filled(true, TdeShapeType::stEllipse);
  EXPECT_EQ(outline.Brush(), nullptr);
  // An ASSERT, because the pointer is dereferenced further down.
  ASSERT_NE(filled.Brush(), nullptr);
  EXPECT_EQ(filled.ShapeType(), TdeShapeType::stEllipse);

  platform::TBrush red{platform::clRed, platform::TBrushStyle::bsCross};
  outline.SetBrush(red);
  EXPECT_EQ(outline.Brush(), nullptr) << "an outline shape gains no brush";
  filled.SetBrush(red);
  EXPECT_EQ(*filled.Brush(), red);
}

TEST(ShapeItem, PointsAreCopiedAndCounted) {
  TdeShapeItem item(false, TdeShapeType::stPolyLine);
  EXPECT_EQ(item.NoPoints(), 0);
  EXPECT_TRUE(item.GetPoints().empty());
  EXPECT_EQ(item.PenJoinStyle(), TdePenJoinStyle::pjsNone);
  EXPECT_EQ(item.PenCapStyle(), TdePenCapStyle::pcsNone);

  TdePoints points{dePoint(1, 2), dePoint(3, 4), dePoint(5, 6)};
  item.SetPoints(points);
  // Overwrites the caller's first point to show that the item kept its own (1, 2).
  points[0] = dePoint(9, 9);
  EXPECT_EQ(item.NoPoints(), 3);
  EXPECT_EQ(item.GetPoints()[0], dePoint(1, 2));
  EXPECT_EQ(item.GetPoints()[2], dePoint(5, 6));
}

// Under the leak checker this fails when the list does not own its shapes.
TEST(PolyShapeItem, OwnsItsShapes) {
  auto poly = std::make_unique<TdePolyShapeItem>();
  EXPECT_FALSE(poly->FillAlternate());
  poly->Shapes().push_back(std::make_unique<TdeShapeItem>(true, TdeShapeType::stPolygon));
  poly->Shapes().push_back(std::make_unique<TdeShapeItem>(false, TdeShapeType::stPolyLine));
  EXPECT_EQ(poly->Shapes().size(), 2u);
  poly.reset();
}

TEST(PolyPolygonItem, SizingAndGuardedPointRead) {
  TdePolyPolygonItem item;
  // The calls depend on this order: the polygon count sizes NoPoints, and the numbers written
  // there size Points.
  item.SetNoPoly(2);
  item.SetNoPoints();
  // Two polygons need three entries: the total comes first, then one count per polygon, here 5
  // followed by 3 and 2.
  ASSERT_EQ(item.NoPoints().size(), 3u);
  item.NoPoints() = {5, 3, 2};
  item.SetPoints();
  ASSERT_EQ(item.Points().size(), 5u);
  // Each point encodes its own index, so reading from a wrong position would show up in the
  // comparison.
  for (int i = 0; i < 5; ++i) item.Points()[i] = dePoint(i, 10 * i);

  struct Case {
    int32_t Position;
    bool Read;
  };
  // The bound is the polygon count of 2, not the five stored points, so position 4 is refused
  // although a point exists there.
  const Case cases[] = {{0, true}, {1, true}, {2, false}, {4, false}, {-1, false}};
  for (const Case& c : cases) {
    // No stored point is negative, so finding (-7, -7) afterwards proves that GetPoints left the
    // result untouched.
    TdePoint result = dePoint(-7, -7);
    item.GetPoints(c.Position, result);
    if (c.Read)
      EXPECT_EQ(result, dePoint(c.Position, 10 * c.Position)) << c.Position;
    else
      EXPECT_EQ(result, dePoint(-7, -7)) << c.Position;
  }

  // More polygons than stored points must not read past the points.
  item.SetNoPoly(50);
  TdePoint result = dePoint(-7, -7);
  // Position 20 is below the polygon count of 50 but beyond the five points, so the polygon count
  // alone can't guard the read.
  item.GetPoints(20, result);
  EXPECT_EQ(result, dePoint(-7, -7));

  // Negative counts from a damaged record size the arrays to nothing.
  item.SetNoPoly(-3);
  item.SetNoPoints();
  // The entry for the total remains even when the polygon count is negative.
  EXPECT_EQ(item.NoPoints().size(), 1u);
  item.NoPoints()[0] = -5;
  item.SetPoints();
  EXPECT_TRUE(item.Points().empty());
}

TEST(PolyDrawItem, SetPointsSizesBothArrays) {
  TdePolyDrawItem item;
  item.SetNoPoints(4);
  item.SetPoints();
  EXPECT_EQ(item.Operations().size(), 4u);
  EXPECT_EQ(item.Points().size(), 4u);
  // Starting from four elements, this also shows that SetPoints shrinks both arrays.
  item.SetNoPoints(-1);
  item.SetPoints();
  EXPECT_TRUE(item.Operations().empty());
  EXPECT_TRUE(item.Points().empty());
}

TEST(ClipItem, RectanglesAndDefaults) {
  TdeClipItem item;
  EXPECT_FALSE(item.Restore());
  EXPECT_EQ(item.NoRects(), 0);
  item.SetRects(2);
  EXPECT_EQ(item.NoRects(), 2);
  ASSERT_EQ(item.ClipRects().size(), 2u);
  item.ClipRects()[1] = TRect{1, 2, 3, 4};
  EXPECT_EQ(item.GetRects(1), (TRect{1, 2, 3, 4}));
  // Index 2 is one past the last rectangle; it and a negative index yield an empty rectangle
  // instead of reading outside the array.
  EXPECT_EQ(item.GetRects(2), TRect{});
  EXPECT_EQ(item.GetRects(-1), TRect{});
}

TEST(PathItem, BrushAndPenExistOnlyOnceSet) {
  TdePathItem item;
  EXPECT_EQ(item.Brush(), nullptr);
  EXPECT_EQ(item.Pen(), nullptr);
  EXPECT_EQ(item.Mode(), 0u);
  platform::TPen pen{platform::clBlue, 3, platform::TPenStyle::psDash};
  item.SetPen(pen);
  // The item's pen must keep width 3, and setting a pen must not create a brush.
  pen.Width = 9;
  ASSERT_NE(item.Pen(), nullptr);
  EXPECT_EQ(item.Pen()->Width, 3);
  EXPECT_EQ(item.Brush(), nullptr);
}

TEST(EOFItem, StatusStartsFalse) { EXPECT_FALSE(TdeEOFItem().Status()); }

}  // namespace
}  // namespace de
