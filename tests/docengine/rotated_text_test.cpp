#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "docengine/items.h"
#include "docengine/rtf_engine.h"
#include "docengine/utilities.h"
#include "platform/drawing/text_extent.h"

namespace de {
namespace {

platform::TFont Tahoma() {
  platform::TFont Font;
  Font.Name = "Tahoma";
  Font.SetSize(20);
  return Font;
}

// The box of the pixels darker than mid-grey: left, top, right, bottom.
TdeRect Ink(const platform::Bitmap& B) {
  TdeRect Box{1e9, 1e9, -1, -1};
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X)
      if (platform::GetGValue(B.Pixel(X, Y)) < 128) {
        Box.Left = std::min<double>(Box.Left, X), Box.Top = std::min<double>(Box.Top, Y);
        Box.Right = std::max<double>(Box.Right, X), Box.Bottom = std::max<double>(Box.Bottom, Y);
      }
  return Box;
}

TEST(RotatedText, LayoutBoxAndOriginPerQuarter) {
  const platform::TFont Font = Tahoma();
  const platform::TSize E = ScreenTextExtent(u"Hello", Font);
  if (E.cx <= 1) GTEST_SKIP() << "no font installed";
  struct Case {
    int32_t Angle;
    int32_t Width, Height, OriginX, OriginY;
  };
  // Negative angles and whole turns fold into one turn.
  const Case Cases[] = {{0, E.cx, E.cy, 0, 0},      {90, E.cy, E.cx, 0, E.cx},  {180, E.cx, E.cy, E.cx, E.cy},
                        {270, E.cy, E.cx, E.cy, 0}, {-90, E.cy, E.cx, E.cy, 0}, {450, E.cy, E.cx, 0, E.cx}};
  for (const Case& C : Cases) {
    const TdeRotatedTextLayout L = GetRotatedTextLayout(Font, C.Angle, u"Hello");
    EXPECT_EQ(L.BoundsWidth, C.Width) << C.Angle;
    EXPECT_EQ(L.BoundsHeight, C.Height) << C.Angle;
    EXPECT_EQ(L.OriginX, C.OriginX) << C.Angle;
    EXPECT_EQ(L.OriginY, C.OriginY) << C.Angle;
  }
  // Half way between: the box holds the turned cell's four corners.
  const TdeRotatedTextLayout L = GetRotatedTextLayout(Font, 45, u"Hello");
  EXPECT_NEAR(L.BoundsWidth, (E.cx + E.cy) * 0.7071, 1.5);
  EXPECT_EQ(L.BoundsWidth, L.BoundsHeight);
  EXPECT_EQ(L.OriginY, L.TextWidthY);
}

TEST(RotatedText, BitmapHoldsTheTurnedGlyphsAndTheItemMoves) {
  TdeRTFEngine Engine;
  TdeTextItem Item;
  Item.Lines().Add(u"Hello");
  Item.SetFont(Tahoma());
  Item.SetX(100);
  Item.SetY(200);
  const platform::TSize E = Engine.GetTextExtent(u"Hello", Item.Font());
  if (E.cx <= 1) GTEST_SKIP() << "no font installed";

  Item.SetRotationAngle(0);
  const auto Flat = Engine.RotatedTextToBitmap(Item);
  EXPECT_EQ(Flat->Width(), E.cx);
  EXPECT_EQ(Flat->Height(), E.cy);
  EXPECT_EQ(Item.X(), 100);
  EXPECT_EQ(Item.Y(), 200);
  const TdeRect A = Ink(*Flat);
  ASSERT_GE(A.Right, A.Left) << "no glyph drawn";
  EXPECT_GT(A.Right - A.Left, A.Bottom - A.Top);

  Item.SetRotationAngle(90);
  const auto Up = Engine.RotatedTextToBitmap(Item);
  EXPECT_EQ(Up->Width(), E.cy);
  EXPECT_EQ(Up->Height(), E.cx);
  EXPECT_EQ(Item.X(), 100);
  EXPECT_EQ(Item.Y(), 200 - E.cx);
  // Turned a quarter counterclockwise: (x, y) of the flat text lands at (y, width - x).
  const TdeRect B = Ink(*Up);
  EXPECT_NEAR(B.Left, A.Top, 1.5);
  EXPECT_NEAR(B.Right, A.Bottom, 1.5);
  EXPECT_NEAR(B.Top, E.cx - 1 - A.Right, 1.5);
  EXPECT_NEAR(B.Bottom, E.cx - 1 - A.Left, 1.5);
}

// Rows whose every pixel across the text's width is ink: the decoration lines.
int32_t FullRows(const platform::Bitmap& B) {
  int32_t Rows = 0;
  for (int32_t Y = 0; Y < B.Height(); ++Y) {
    int32_t Dark = 0;
    for (int32_t X = 0; X < B.Width(); ++X) Dark += platform::GetGValue(B.Pixel(X, Y)) < 128;
    Rows += Dark >= B.Width() - 2;
  }
  return Rows;
}

TEST(RotatedText, ARunTooLargeToDrawIsLeftOut) {
  TdeRTFEngine Engine;
  TdeTextItem Item;
  Item.Lines().Add(std::u16string(2000, u'W'));
  platform::TFont Font = Tahoma();
  Font.SetSize(1000);
  Item.SetFont(Font);
  Item.SetRotationAngle(45);
  if (Engine.GetTextExtent(u"W", Font).cx <= 1) GTEST_SKIP() << "no font installed";
  std::unique_ptr<platform::Bitmap> Picture;
  EXPECT_NO_THROW(Picture = Engine.RotatedTextToBitmap(Item));
  ASSERT_NE(Picture, nullptr);
  EXPECT_TRUE(Picture->Empty());
}

TEST(RotatedText, UnderlineAndStrikeOutAreDrawn) {
  platform::TFont Font = Tahoma();
  platform::Bitmap B;
  double X = 0, Y = 0;
  if (!CreateRotatedTextBitmap(u"Hello", Font, 0, B, Y, X)) GTEST_SKIP() << "no font installed";
  EXPECT_EQ(FullRows(B), 0);
  Font.Style = {platform::TFontStyle::fsUnderline};
  ASSERT_TRUE(CreateRotatedTextBitmap(u"Hello", Font, 0, B, Y, X));
  const int32_t Underline = FullRows(B);
  EXPECT_GE(Underline, 1);
  Font.Style = {platform::TFontStyle::fsUnderline, platform::TFontStyle::fsStrikeOut};
  ASSERT_TRUE(CreateRotatedTextBitmap(u"Hello", Font, 0, B, Y, X));
  EXPECT_GT(FullRows(B), Underline);
}

TEST(RotatedText, RTFWriterPlacesAPictureForTurnedRunsOnly) {
  TdeRTFEngine Engine;
  platform::TMemoryStream Out;
  Engine.Preferences().SetShowSetupDialog(false);
  Engine.Preferences().SetOpenAfterCreate(false);
  Engine.Preferences().SetOutputToUserStream(true);
  Engine.SetUserStream(&Out);
  Engine.SetMeasurementUnit(TdeUnitType::muPixels);
  Engine.SetReferencePoint(TdeReferencePoint::rpPage);
  Engine.ImageSettings().SetOutputImageFormat(TdeOutputImageFormat::ifPNG);
  Engine.Font() = Tahoma();
  const platform::TSize E = Engine.GetTextExtent(u"Turned", Engine.Font());
  if (E.cx <= 1) GTEST_SKIP() << "no font installed";
  Engine.BeginDoc();
  Engine.TextOut(96, 48, u"Flat");
  Engine.SetTextRotation(90);
  Engine.TextOut(96, 480, u"Turned");
  Engine.SetTextRotation(0);
  Engine.TextOut(96, 600, u"Flat again");
  Engine.EndDoc();
  const std::string Rtf = Out.Data();

  EXPECT_EQ(Rtf.find("Turned"), std::string::npos);
  const std::string Head = "{\\pard\\pvpg\\phpg\\posx1440\\posy" + std::to_string((480 - E.cx) * 15) +
                           "\\overlay{\\pict\\pngblip\\picw" + std::to_string(E.cy * 15) + "\\pich" +
                           std::to_string(E.cx * 15);
  const size_t Picture = Rtf.find(Head);
  ASSERT_NE(Picture, std::string::npos) << Rtf.substr(0, 2000);
  // In drawing order, between the two flat runs, which stay text.
  const size_t First = Rtf.find(" Flat\\par}");
  const size_t Second = Rtf.find(" Flat again\\par}");
  ASSERT_NE(First, std::string::npos);
  ASSERT_NE(Second, std::string::npos);
  EXPECT_LT(First, Picture);
  EXPECT_LT(Picture, Second);
  EXPECT_EQ(Rtf.find("{\\pict", Picture + Head.size()), std::string::npos);
}

}  // namespace
}  // namespace de
