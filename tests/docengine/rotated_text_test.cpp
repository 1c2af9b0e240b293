/*
 * Checks text turned by an angle at three levels: the layout arithmetic, the bitmap drawn from it,
 * and the picture the RTF writer places on the page. Expected sizes come from measuring the same
 * string in the same font, so the checks hold for whatever font stands in for Tahoma. A measured
 * width of 1 or less is taken as a missing font and skips the test. Bitmaps are judged by their
 * dark pixels, through the bounding box of the ink or the rows it fills.
 */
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
  platform::TFont font;
  font.Name = "Tahoma";
  font.SetSize(20);
  return font;
}

// The box of the pixels darker than mid-grey: left, top, right, bottom.
TdeRect Ink(const platform::Bitmap& B) {
  // The box starts inside out, so a bitmap without a dark pixel comes back with Right (-1) below
  // Left (1e9); callers test for that before using the box.
  TdeRect box{1e9, 1e9, -1, -1};
  for (int32_t y = 0; y < B.Height(); ++y)
    for (int32_t x = 0; x < B.Width(); ++x)
      if (platform::GetGValue(B.Pixel(x, y)) < 128) {
        // The edges are inclusive pixel indexes: a single dark pixel at (3, 5) gives 3, 5, 3, 5.
        box.Left = std::min<double>(box.Left, x), box.Top = std::min<double>(box.Top, y);
        box.Right = std::max<double>(box.Right, x), box.Bottom = std::max<double>(box.Bottom, y);
      }
  return box;
}

TEST(RotatedText, LayoutBoxAndOriginPerQuarter) {
  const platform::TFont font = Tahoma();
  const platform::TSize e = ScreenTextExtent(u"Hello", font);
  if (e.cx <= 1) GTEST_SKIP() << "no font installed";
  struct Case {
    int32_t Angle;
    // The origin is the point of the box where the flat text's top left corner lands. At 90
    // degrees the text climbs from the bottom left, so it is (0, e.cx).
    int32_t Width, Height, OriginX, OriginY;
  };
  // Negative angles and whole turns fold into one turn.
  const Case cases[] = {{0, e.cx, e.cy, 0, 0},      {90, e.cy, e.cx, 0, e.cx},  {180, e.cx, e.cy, e.cx, e.cy},
                        {270, e.cy, e.cx, e.cy, 0}, {-90, e.cy, e.cx, e.cy, 0}, {450, e.cy, e.cx, 0, e.cx}};
  for (const Case& c : cases) {
    const TdeRotatedTextLayout l = GetRotatedTextLayout(font, c.Angle, u"Hello");
    EXPECT_EQ(l.BoundsWidth, c.Width) << c.Angle;
    EXPECT_EQ(l.BoundsHeight, c.Height) << c.Angle;
    EXPECT_EQ(l.OriginX, c.OriginX) << c.Angle;
    EXPECT_EQ(l.OriginY, c.OriginY) << c.Angle;
  }
  // Half way between: the box holds the turned cell's four corners.
  const TdeRotatedTextLayout l = GetRotatedTextLayout(font, 45, u"Hello");
  // Each side is cx * cos 45 + cy * sin 45: a cell of 60 by 30 needs 63.6 pixels. The tolerance
  // takes up rounding to whole pixels.
  EXPECT_NEAR(l.BoundsWidth, (e.cx + e.cy) * 0.7071, 1.5);
  EXPECT_EQ(l.BoundsWidth, l.BoundsHeight);
  EXPECT_EQ(l.OriginY, l.TextWidthY);
}

TEST(RotatedText, BitmapHoldsTheTurnedGlyphsAndTheItemMoves) {
  TdeRTFEngine engine;
  TdeTextItem item;
  item.Lines().Add(u"Hello");
  item.SetFont(Tahoma());
  item.SetX(100);
  item.SetY(200);
  const platform::TSize e = engine.GetTextExtent(u"Hello", item.Font());
  if (e.cx <= 1) GTEST_SKIP() << "no font installed";

  item.SetRotationAngle(0);
  const auto flat = engine.RotatedTextToBitmap(item);
  EXPECT_EQ(flat->Width(), e.cx);
  EXPECT_EQ(flat->Height(), e.cy);
  EXPECT_EQ(item.X(), 100);
  EXPECT_EQ(item.Y(), 200);
  const TdeRect a = Ink(*flat);
  ASSERT_GE(a.Right, a.Left) << "no glyph drawn";
  EXPECT_GT(a.Right - a.Left, a.Bottom - a.Top);

  item.SetRotationAngle(90);
  const auto up = engine.RotatedTextToBitmap(item);
  EXPECT_EQ(up->Width(), e.cy);
  EXPECT_EQ(up->Height(), e.cx);
  EXPECT_EQ(item.X(), 100);
  // Drawing moves the item so that the start of the text stays at (100, 200): a run 60 pixels wide
  // gets its picture's top at 140 and its bottom at 200. The flat run before left the position
  // alone, so 200 is still the starting value here.
  EXPECT_EQ(item.Y(), 200 - e.cx);
  // Turned a quarter counterclockwise: (x, y) of the flat text lands at (y, width - x).
  const TdeRect b = Ink(*up);
  EXPECT_NEAR(b.Left, a.Top, 1.5);
  EXPECT_NEAR(b.Right, a.Bottom, 1.5);
  // Columns count from 0, hence the - 1: with a width of 60, ink ending in column 57 starts in row
  // 2 once turned.
  EXPECT_NEAR(b.Top, e.cx - 1 - a.Right, 1.5);
  EXPECT_NEAR(b.Bottom, e.cx - 1 - a.Left, 1.5);
}

// Rows whose every pixel across the text's width is ink: the decoration lines.
int32_t FullRows(const platform::Bitmap& B) {
  int32_t rows = 0;
  for (int32_t y = 0; y < B.Height(); ++y) {
    int32_t dark = 0;
    for (int32_t x = 0; x < B.Width(); ++x) dark += platform::GetGValue(B.Pixel(x, y)) < 128;
    // Two pixels may be missing, so a line that stops just short of the bitmap's edges still
    // counts.
    rows += dark >= B.Width() - 2;
  }
  return rows;
}

TEST(RotatedText, ARunTooLargeToDrawIsLeftOut) {
  TdeRTFEngine engine;
  TdeTextItem item;
  item.Lines().Add(std::u16string(2000, u'W'));
  platform::TFont font = Tahoma();
  font.SetSize(1000);
  item.SetFont(font);
  item.SetRotationAngle(45);
  // A single letter is measured, since the question is whether a font exists, not how large the
  // run is.
  if (engine.GetTextExtent(u"W", font).cx <= 1) GTEST_SKIP() << "no font installed";
  std::unique_ptr<platform::Bitmap> picture;
  EXPECT_NO_THROW(picture = engine.RotatedTextToBitmap(item));
  ASSERT_NE(picture, nullptr);
  // The caller gets an empty bitmap, neither a null pointer nor an exception.
  EXPECT_TRUE(picture->Empty());
}

TEST(RotatedText, UnderlineAndStrikeOutAreDrawn) {
  platform::TFont font = Tahoma();
  platform::Bitmap b;
  double x = 0, y = 0;
  if (!CreateRotatedTextBitmap(u"Hello", font, 0, b, y, x)) GTEST_SKIP() << "no font installed";
  // Letters leave gaps in each row, so the plain text counts 0 and any full row found later
  // belongs to a decoration line.
  EXPECT_EQ(FullRows(b), 0);
  font.Style = {platform::TFontStyle::fsUnderline};
  ASSERT_TRUE(CreateRotatedTextBitmap(u"Hello", font, 0, b, y, x));
  const int32_t underline = FullRows(b);
  EXPECT_GE(underline, 1);
  font.Style = {platform::TFontStyle::fsUnderline, platform::TFontStyle::fsStrikeOut};
  ASSERT_TRUE(CreateRotatedTextBitmap(u"Hello", font, 0, b, y, x));
  EXPECT_GT(FullRows(b), underline);
}

TEST(RotatedText, RTFWriterPlacesAPictureForTurnedRunsOnly) {
  TdeRTFEngine engine;
  platform::TMemoryStream out;
  engine.Preferences().SetShowSetupDialog(false);
  engine.Preferences().SetOpenAfterCreate(false);
  engine.Preferences().SetOutputToUserStream(true);
  engine.SetUserStream(&out);
  engine.SetMeasurementUnit(TdeUnitType::muPixels);
  engine.SetReferencePoint(TdeReferencePoint::rpPage);
  engine.ImageSettings().SetOutputImageFormat(TdeOutputImageFormat::ifPNG);
  engine.Font() = Tahoma();
  const platform::TSize e = engine.GetTextExtent(u"Turned", engine.Font());
  if (e.cx <= 1) GTEST_SKIP() << "no font installed";
  engine.BeginDoc();
  engine.TextOut(96, 48, u"Flat");
  engine.SetTextRotation(90);
  engine.TextOut(96, 480, u"Turned");
  engine.SetTextRotation(0);
  engine.TextOut(96, 600, u"Flat again");
  engine.EndDoc();
  const std::string rtf = out.Data();

  EXPECT_EQ(rtf.find("Turned"), std::string::npos);
  // A pixel is 15 twips (1440 / 96), so x 96 becomes 1440. The top is raised by the run's width,
  // and the picture's width and height are the text's height and width: a run of 80 by 30 gives
  // posy6000, picw450 and pich1200.
  const std::string head = "{\\pard\\pvpg\\phpg\\posx1440\\posy" + std::to_string((480 - e.cx) * 15) +
                           "\\overlay{\\pict\\pngblip\\picw" + std::to_string(e.cy * 15) + "\\pich" +
                           std::to_string(e.cx * 15);
  const size_t picture = rtf.find(head);
  ASSERT_NE(picture, std::string::npos) << rtf.substr(0, 2000);
  // In drawing order, between the two flat runs, which stay text.
  const size_t first = rtf.find(" Flat\\par}");
  const size_t second = rtf.find(" Flat again\\par}");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, picture);
  EXPECT_LT(picture, second);
  EXPECT_EQ(rtf.find("{\\pict", picture + head.size()), std::string::npos);
}

}  // namespace
}  // namespace de
