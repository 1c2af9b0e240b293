#include "docengine/items.h"

#include <gtest/gtest.h>

namespace de {
namespace {

TEST(ImageItem, RectangleIsNormalised) {
  struct Case {
    TdeRect Given;
    double X, Y, Width, Height;
  };
  const Case Cases[] = {
      {deRect(100, 50, 20, 10), 20, 10, 80, 40},
      {deRect(20, 10, 100, 50), 20, 10, 80, 40},
      {deRect(10, 50, 30, 20), 10, 20, 20, 30},
      {deRect(5, 7, 5, 7), 5, 7, 0, 0},
      {deRect(-4, -2, -10, 6), -10, -2, 6, 8},
  };
  for (const Case& C : Cases) {
    TdeImageItem Item(C.Given);
    EXPECT_DOUBLE_EQ(Item.X(), C.X);
    EXPECT_DOUBLE_EQ(Item.Y(), C.Y);
    EXPECT_DOUBLE_EQ(Item.Width(), C.Width);
    EXPECT_DOUBLE_EQ(Item.Height(), C.Height);
    EXPECT_EQ(Item.DisplayRect(), deRect(C.X, C.Y, C.X + C.Width, C.Y + C.Height));
  }
}

TEST(ImageItem, DefaultsAndOwnSettings) {
  TdeImageItem Item;
  EXPECT_EQ(Item.X(), 0.0);
  EXPECT_EQ(Item.Width(), 0.0);
  EXPECT_EQ(Item.IndexNo(), 0);
  EXPECT_EQ(Item.DisplayRect(), TdeRect{});
  // No engine owns the item's settings, so no output format can refuse a format.
  EXPECT_NO_THROW(Item.Settings().SetOutputImageFormat(TdeOutputImageFormat::ifCCITT4));
  EXPECT_EQ(Item.Settings().OutputImageFormat(), TdeOutputImageFormat::ifCCITT4);

  TdeImageSettings Engines;
  Engines.Stretch = true;
  Engines.JPEGQuality = 42;
  Item.SetSettings(Engines);
  EXPECT_TRUE(Item.Settings().Stretch);
  EXPECT_EQ(Item.Settings().JPEGQuality, 42);
  Engines.JPEGQuality = 7;
  EXPECT_EQ(Item.Settings().JPEGQuality, 42) << "the item keeps its own copy";
}

TEST(ImageStream, BothConstructorsStartWithAnEmptyStream) {
  TdeImageStream Plain;
  TdeImageStream Placed(deRect(30, 40, 10, 20));
  EXPECT_EQ(Plain.Stream().GetSize(), 0);
  EXPECT_EQ(Placed.Stream().GetSize(), 0);
  EXPECT_DOUBLE_EQ(Placed.X(), 10);
  EXPECT_DOUBLE_EQ(Placed.Height(), 20);
  EXPECT_EQ(Placed.ImageWidth(), 0);
}

TEST(TextItem, Defaults) {
  TdeTextItem Item;
  EXPECT_EQ(Item.X(), 0.0);
  EXPECT_EQ(Item.Y(), 0.0);
  EXPECT_EQ(Item.Lines().Count(), 0);
  EXPECT_EQ(Item.RotationAngle(), 0);
  EXPECT_FALSE(Item.IsClipRect());
  EXPECT_EQ(Item.ClipRect(), TdeRect{});
  EXPECT_EQ(Item.Alignment(), TdeHAlignment::haLeft);
  EXPECT_FALSE(Item.IsFromMetafile());
  EXPECT_FALSE(Item.IsWideString());
  EXPECT_EQ(Item.BiDiMode(), platform::TBiDiMode::bdLeftToRight);
  EXPECT_TRUE(Item.CharSpaceArray().empty());
  EXPECT_EQ(Item.TextEffects(), TdeTextEffects{});
}

TEST(TextItem, ClearingIsClipRectForgetsTheRectangle) {
  TdeTextItem Item;
  Item.SetClipRect(deRect(1, 2, 3, 4));
  Item.SetIsClipRect(true);
  EXPECT_EQ(Item.ClipRect(), deRect(1, 2, 3, 4)) << "setting the flag keeps the rectangle";
  Item.SetIsClipRect(false);
  EXPECT_FALSE(Item.IsClipRect());
  EXPECT_EQ(Item.ClipRect(), TdeRect{});
}

TEST(TextItem, AttributesAreCopies) {
  platform::TFont Font;
  Font.Name = "Tahoma";
  Font.SetSize(12);
  TdeTextEffects Effects;
  Effects.TextRise = TdeTextRise::trSuperscript;
  TdeTextItem Item;
  Item.SetFont(Font);
  Item.SetTextEffects(Effects);
  Font.Name = "Courier New";
  Effects.TextRise = TdeTextRise::trSubscript;
  EXPECT_EQ(Item.Font().Name, "Tahoma");
  EXPECT_EQ(Item.Font().Size(), 12);
  EXPECT_EQ(Item.TextEffects().TextRise, TdeTextRise::trSuperscript);
}

TEST(TextBoxItem, DefaultsAndFrameCopy) {
  TdeTextBoxItem Box;
  EXPECT_EQ(Box.BoxWidth(), 0.0);
  EXPECT_EQ(Box.BoxHeight(), 0.0);
  EXPECT_EQ(Box.HAlign(), TdeHAlignment::haLeft);
  EXPECT_EQ(Box.VAlign(), TdeVAlignment::vaTop);
  EXPECT_TRUE(Box.Frame().IsLeft && Box.Frame().IsRight && Box.Frame().IsTop && Box.Frame().IsBottom);
  EXPECT_FALSE(Box.IsClipRect()) << "the text item's defaults hold for a box too";

  TdeFrame Frame;
  Frame.IsTop = false;
  Frame.SetInternalMargin(deRect(1, 2, 3, 4));
  Box.SetFrame(Frame);
  Frame.IsLeft = false;
  EXPECT_FALSE(Box.Frame().IsTop);
  EXPECT_TRUE(Box.Frame().IsLeft);
  EXPECT_EQ(Box.Frame().InternalMargin(), deRect(1, 2, 3, 4));
}

TEST(ShapeItem, OnlyAFilledShapeHasABrush) {
  TdeShapeItem Outline(false, TdeShapeType::stRectangle);
  TdeShapeItem Filled(true, TdeShapeType::stEllipse);
  EXPECT_EQ(Outline.Brush(), nullptr);
  ASSERT_NE(Filled.Brush(), nullptr);
  EXPECT_EQ(Filled.ShapeType(), TdeShapeType::stEllipse);

  platform::TBrush Red{platform::clRed, platform::TBrushStyle::bsCross};
  Outline.SetBrush(Red);
  EXPECT_EQ(Outline.Brush(), nullptr) << "an outline shape gains no brush";
  Filled.SetBrush(Red);
  EXPECT_EQ(*Filled.Brush(), Red);
}

TEST(ShapeItem, PointsAreCopiedAndCounted) {
  TdeShapeItem Item(false, TdeShapeType::stPolyLine);
  EXPECT_EQ(Item.NoPoints(), 0);
  EXPECT_TRUE(Item.GetPoints().empty());
  EXPECT_EQ(Item.PenJoinStyle(), TdePenJoinStyle::pjsNone);
  EXPECT_EQ(Item.PenCapStyle(), TdePenCapStyle::pcsNone);

  TdePoints Points{dePoint(1, 2), dePoint(3, 4), dePoint(5, 6)};
  Item.SetPoints(Points);
  Points[0] = dePoint(9, 9);
  EXPECT_EQ(Item.NoPoints(), 3);
  EXPECT_EQ(Item.GetPoints()[0], dePoint(1, 2));
  EXPECT_EQ(Item.GetPoints()[2], dePoint(5, 6));
}

// Under the leak checker this fails when the list does not own its shapes.
TEST(PolyShapeItem, OwnsItsShapes) {
  auto Poly = std::make_unique<TdePolyShapeItem>();
  EXPECT_FALSE(Poly->FillAlternate());
  Poly->Shapes().push_back(std::make_unique<TdeShapeItem>(true, TdeShapeType::stPolygon));
  Poly->Shapes().push_back(std::make_unique<TdeShapeItem>(false, TdeShapeType::stPolyLine));
  EXPECT_EQ(Poly->Shapes().size(), 2u);
  Poly.reset();
}

TEST(PolyPolygonItem, SizingAndGuardedPointRead) {
  TdePolyPolygonItem Item;
  Item.SetNoPoly(2);
  Item.SetNoPoints();
  ASSERT_EQ(Item.NoPoints().size(), 3u);
  Item.NoPoints() = {5, 3, 2};
  Item.SetPoints();
  ASSERT_EQ(Item.Points().size(), 5u);
  for (int i = 0; i < 5; ++i) Item.Points()[i] = dePoint(i, 10 * i);

  struct Case {
    int32_t Position;
    bool Read;
  };
  const Case Cases[] = {{0, true}, {1, true}, {2, false}, {4, false}, {-1, false}};
  for (const Case& C : Cases) {
    TdePoint Result = dePoint(-7, -7);
    Item.GetPoints(C.Position, Result);
    if (C.Read)
      EXPECT_EQ(Result, dePoint(C.Position, 10 * C.Position)) << C.Position;
    else
      EXPECT_EQ(Result, dePoint(-7, -7)) << C.Position;
  }

  // More polygons than stored points must not read past the points.
  Item.SetNoPoly(50);
  TdePoint Result = dePoint(-7, -7);
  Item.GetPoints(20, Result);
  EXPECT_EQ(Result, dePoint(-7, -7));

  // Negative counts from a damaged record size the arrays to nothing.
  Item.SetNoPoly(-3);
  Item.SetNoPoints();
  EXPECT_EQ(Item.NoPoints().size(), 1u);
  Item.NoPoints()[0] = -5;
  Item.SetPoints();
  EXPECT_TRUE(Item.Points().empty());
}

TEST(PolyDrawItem, SetPointsSizesBothArrays) {
  TdePolyDrawItem Item;
  Item.SetNoPoints(4);
  Item.SetPoints();
  EXPECT_EQ(Item.Operations().size(), 4u);
  EXPECT_EQ(Item.Points().size(), 4u);
  Item.SetNoPoints(-1);
  Item.SetPoints();
  EXPECT_TRUE(Item.Operations().empty());
  EXPECT_TRUE(Item.Points().empty());
}

TEST(ClipItem, RectanglesAndDefaults) {
  TdeClipItem Item;
  EXPECT_FALSE(Item.Restore());
  EXPECT_EQ(Item.NoRects(), 0);
  Item.SetRects(2);
  EXPECT_EQ(Item.NoRects(), 2);
  ASSERT_EQ(Item.ClipRects().size(), 2u);
  Item.ClipRects()[1] = TRect{1, 2, 3, 4};
  EXPECT_EQ(Item.GetRects(1), (TRect{1, 2, 3, 4}));
  EXPECT_EQ(Item.GetRects(2), TRect{});
  EXPECT_EQ(Item.GetRects(-1), TRect{});
}

TEST(PathItem, BrushAndPenExistOnlyOnceSet) {
  TdePathItem Item;
  EXPECT_EQ(Item.Brush(), nullptr);
  EXPECT_EQ(Item.Pen(), nullptr);
  EXPECT_EQ(Item.Mode(), 0u);
  platform::TPen Pen{platform::clBlue, 3, platform::TPenStyle::psDash};
  Item.SetPen(Pen);
  Pen.Width = 9;
  ASSERT_NE(Item.Pen(), nullptr);
  EXPECT_EQ(Item.Pen()->Width, 3);
  EXPECT_EQ(Item.Brush(), nullptr);
}

TEST(EOFItem, StatusStartsFalse) { EXPECT_FALSE(TdeEOFItem().Status()); }

}  // namespace
}  // namespace de
