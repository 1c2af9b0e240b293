/*
 * Writes a sample document that takes an RTF engine through text, pictures, paragraphs, a table,
 * shapes, metafiles and rich text. WriteDemoDocument sets the engine up, begins the document and
 * calls one helper after another, with NewPage between the groups. The helpers share the engine's
 * state: font, pen, brush and text formatting last until changed, so each sets what it needs and
 * several restore defaults at the end. Positions passed to the engine are in inches, those passed
 * to the page canvas in pixels.
 */
#include "docengine/rtf_demo.h"

#include <string>
#include <vector>

#include "docengine/platform_rich_edit.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/codecs/png_codec.h"
#include "platform/drawing/gdi_shapes.h"
#include "platform/drawing/metafile.h"
#include "platform/drawing/record_bytes.h"
#include "platform/drawing/wmf_format.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/temp_file.h"

namespace de {

namespace {

// A PDF page of 612 x 792 points, in inches.
constexpr double kPageWidth = 612.0 / 72.0;
// 11 inches; the width above is 8.5.
constexpr double kPageHeight = 792.0 / 72.0;

// A colour ramp, so that the pictures have content a reader can check.
platform::Bitmap RampBitmap(int32_t Width, int32_t Height, bool Warm) {
  platform::Bitmap result;
  std::string error;
  result.SetSize(Width, Height, platform::TPixelFormat::pf24bit, error);
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) {
      // Integer steps that start at 0 and stay below 255: at a width of 32 the last column gives
      // 31 * 255 / 32 = 247. The warm ramp holds red at 255, the other holds blue, and the
      // remaining two channels follow the column and the row.
      const auto a = static_cast<uint8_t>(x * 255 / Width);
      const auto b = static_cast<uint8_t>(y * 255 / Height);
      result.SetPixel(x, y, Warm ? platform::RGB(255, a, b) : platform::RGB(b, a, 255));
    }
  return result;
}

platform::Graphic MakeGraphic(const std::string& Bytes) {
  platform::Graphic result;
  std::string error;
  result.LoadFromBytes(Bytes, error);
  return result;
}

platform::Graphic DemoJPEG() {
  std::string bytes;
  std::string error;
  // Encoded and then loaded again, so that the engine receives a picture that arrives as JPEG
  // bytes and not as a bitmap.
  platform::EncodeJPEG(RampBitmap(32, 24, true), 90, 0, bytes, error);
  return MakeGraphic(bytes);
}

platform::Graphic DemoPNG() {
  std::string bytes;
  std::string error;
  // The same detour through encoded bytes as in DemoJPEG. TaggedTextAndStreamPicture also relies
  // on it, because it writes the bytes of this picture to a stream.
  platform::EncodePNG(RampBitmap(16, 16, false), bytes, error);
  return MakeGraphic(bytes);
}

// A picture the writer encodes as PNG through the engine's own output format
// setting, from a bitmap file so that no PNG bytes come in. Its box is its
// pixel size at the screen's resolution, so that its rows go out unscaled.
void PNGOutputPicture(TdeRTFEngine& Engine) {
  TdeImageSettings& images = Engine.ImageSettings();
  // Must be set before DrawImage, since it is the setting this picture is meant to show.
  // Afterwards the format is set to JPEG outright, not to whatever was set before the call.
  images.SetOutputImageFormat(TdeOutputImageFormat::ifPNG);
  // The box is 2 by 1 inches, which at 96 pixels per inch is the 192 by 96 pixels of the bitmap.
  // Change both together, or the rows are scaled.
  Engine.DrawImage(TdeRect{3.5, 1.5, 5.5, 2.5}, MakeGraphic(RampBitmap(192, 96, true).SaveToBMP()));
  images.SetOutputImageFormat(TdeOutputImageFormat::ifJPEG);
}

void Run(TdeRTFEngine& Engine, double X, double Y, int32_t Size, platform::TColor Color, platform::TFontStyles Style,
         const std::u16string& Text) {
  // A reference to the engine's own font, so the settings outlast this call and apply to later
  // text until something sets them again.
  platform::TFont& font = Engine.Font();
  font.Name = "Tahoma";
  font.SetSize(Size);
  font.Color = Color;
  font.Style = Style;
  Engine.TextOut(X, Y, Text);
}

void SetUp(TdeRTFEngine& Engine) {
  Engine.Preferences().SetShowSetupDialog(false);
  Engine.Preferences().SetOpenAfterCreate(false);
  Engine.Preferences().SetActiveHyperLinks(true);
  // Set before the page sizes, because the lengths below and in the other helpers are given in
  // inches.
  Engine.SetMeasurementUnit(TdeUnitType::muInches);
  TdePageSettings& page = Engine.Page();
  page.SetPaperSize(TdePaperSize::Custom);
  page.SetWidth(kPageWidth);
  page.SetHeight(kPageHeight);
  page.SetLeftMargin(0.1);
  page.SetRightMargin(0.1);
  page.SetTopMargin(0);
  page.SetBottomMargin(0);
  // Leaves room for the line that PageFooter writes 0.05 inches down.
  page.SetFooterHeight(0.25);
  TdeImageSettings& images = Engine.ImageSettings();
  images.Center = true;
  images.Stretch = true;
  images.JPEGQuality = 95;
}

// The font part of Run without any output, for text that is written later by a paragraph, a tab
// block, a table cell or a caption.
void SetFont(TdeRTFEngine& Engine, int32_t Size, platform::TColor Color, platform::TFontStyles Style) {
  platform::TFont& font = Engine.Font();
  font.Name = "Tahoma";
  font.SetSize(Size);
  font.Color = Color;
  font.Style = Style;
}

void Paragraph(TdeRTFEngine& Engine, const std::u16string& Text) {
  // TextOut is called without a position here: the paragraph places the text by the TextFormatting
  // values in force, so callers set indents, spacing and alignment first.
  Engine.BeginPara();
  Engine.TextOut(Text);
  Engine.EndPara();
}

// A footer with the page number and count on every page.
void PageFooter(TdeRTFEngine& Engine) {
  // Output between BeginFooter and EndFooter belongs to the footer and not to the body of the
  // page. The marks in the text stand for the page number and the page count.
  Engine.BeginFooter();
  SetFont(Engine, 8, platform::clGray, {});
  Engine.TextOut(3.8, 0.05, u"Page <%Pg#%> of <%PgCnt%>");
  Engine.EndFooter();
}

void FormattedParagraphs(TdeRTFEngine& Engine) {
  using platform::TFontStyle;
  // A reference to the engine's formatting. Values carry over from one paragraph to the next, so
  // each block below changes just what differs from the block before.
  TdeTextFormatting& format = Engine.TextFormatting();
  SetFont(Engine, 16, platform::clNavy, {TFontStyle::fsBold});
  format.SetAlignment(TdeHAlignment::haCenter);
  format.SetBeforeSpace(0.4);
  Paragraph(Engine, u"Paragraphs, a text box and a table");
  SetFont(Engine, 11, platform::clBlack, {});
  format.SetAlignment(TdeHAlignment::haJustify);
  format.SetBeforeSpace(0.15);
  format.SetLeftIndent(0.5);
  format.SetRightIndent(0.5);
  format.SetFirstLineIndent(0.3);
  format.SetLineSpacing(1.2);
  TdeParaBorder& border = format.Border();
  // The border is switched on for this one paragraph. Colour and distance stay set afterwards, but
  // have no lines to apply to once both flags are off.
  border.DrawTop = border.DrawBottom = true;
  border.Color = platform::clTeal;
  border.SpaceFromText = 4;
  Paragraph(Engine,
            u"This justified paragraph flows from the top of the band with indents on both sides, a first-line "
            u"indent, a line spacing of 1.2 lines and a teal border above and below. Its lines are laid out by "
            u"the document engine and written as one paragraph.");
  // Without this the right-aligned paragraph would get the teal lines too. Its left and right
  // indents of 0.5 are kept on purpose from the paragraph above, while the first-line indent and
  // line spacing go back to plain values.
  border.DrawTop = border.DrawBottom = false;
  format.SetFirstLineIndent(0);
  format.SetLineSpacing(1.0);
  format.SetAlignment(TdeHAlignment::haRight);
  SetFont(Engine, 10, platform::clMaroon, {TFontStyle::fsItalic});
  Paragraph(Engine, u"A right-aligned paragraph on page <%Pg#%> of <%PgCnt%>.");
  // Puts indents and alignment back for the tab blocks that follow. The space before a paragraph
  // is still 0.15 here, and TextBoxAndTabs sets its own.
  format.SetLeftIndent(0);
  format.SetRightIndent(0);
  format.SetAlignment(TdeHAlignment::haLeft);
}

void TabBlock(TdeRTFEngine& Engine, const std::vector<std::u16string>& Texts) {
  Engine.BeginTab();
  // Two stops serve three texts: the first starts at the left, the second goes to 2.5 inches and
  // the third to 4.5. Each TextOut adds one text to the same paragraph, so a fourth would have no
  // explicit stop.
  Engine.InsertTabStop({2.5, 4.5});
  for (const std::u16string& text : Texts) Engine.TextOut(text);
  Engine.EndTab();
}

void TextBoxAndTabs(TdeRTFEngine& Engine) {
  SetFont(Engine, 10, platform::clBlack, {});
  Engine.SetPen(platform::TPen{platform::clNavy, 2, platform::TPenStyle::psSolid});
  Engine.SetBrush(platform::TBrush{platform::RGB(255, 255, 204), platform::TBrushStyle::bsSolid});
  // Placed at a fixed position, 3 inches wide and 1 high, and outside the flow of the paragraphs.
  // The pen draws its frame and the brush its ground, so both are set before it.
  Engine.TextBox(TdeRect{0.5, 3.6, 3.5, 4.6}, u"A text box with a navy frame, its text centred at the bottom.",
                 TdeHAlignment::haCenter, TdeVAlignment::vaBottom);
  // Back to default pen and brush, so that the navy frame and the yellow ground do not carry over
  // to later output.
  Engine.SetBrush(platform::TBrush{});
  Engine.SetPen(platform::TPen{});
  // The tab block follows the paragraphs in the flow, which knows nothing of the fixed text box.
  // This space moves it down past the box; the rows after it use 0 and so follow closely. If the
  // paragraphs above grow or shrink, check this value.
  Engine.TextFormatting().SetBeforeSpace(2.9);
  SetFont(Engine, 10, platform::clBlack, {platform::TFontStyle::fsBold});
  TabBlock(Engine, {u"Tab block", u"Quantity", u"Price"});
  Engine.TextFormatting().SetBeforeSpace(0);
  SetFont(Engine, 10, platform::clBlack, {});
  TabBlock(Engine, {u"Pencils", u"12", u"3.60"});
  TabBlock(Engine, {u"Erasers", u"4", u"1.20"});
}

// A table that starts low on its page, so that its last rows go on the next.
void Table(TdeRTFEngine& Engine) {
  Engine.InsertBookmark("DemoTable", 0.5, 6.8);
  // The table starts at 7.0 inches. A title of 0.3 and nine rows of 0.5 would reach 7.0 + 0.3 +
  // 4.5 = 11.8 inches, more than the 11 of the page, which forces the break onto the next page.
  TdeTableSettings& settings = Engine.TableSettings();
  settings.EnableTitle = true;
  settings.SetTitleHeight(0.3);
  settings.SetColumnWidth(1.5);
  settings.SetRowHeight(0.5);
  settings.SetInternalMargin(TdeRect{0.05, 0.05, 0.05, 0.05});
  SetFont(Engine, 10, platform::clBlack, {});
  TdeColumns* columns = Engine.BeginTable(0.5, 7.0, 3);
  // Without columns there is no table to fill, so the rows and EndTable are skipped.
  if (columns == nullptr) return;
  const std::u16string titles[] = {u"Row", u"Description", u"Picture"};
  for (size_t i = 0; i < 3; ++i) columns->at(i).Title = titles[i];
  // A column takes its width in pixels, unlike SetColumnWidth above, which is given inches; hence
  // the conversion. The columns are then 1.5, 3.0 and 1.5 inches wide, 6 in all.
  columns->at(1).SetWidth(Engine.ToPixelsX(3.0));
  columns->at(0).Alignment = TdeHAlignment::haCenter;
  for (int32_t row = 1; row <= 9; ++row) {
    Engine.NewRow();
    // Adding the number to the character '0' gives a single digit, so this holds for rows 1 to 9.
    // More rows would need a real number conversion.
    Engine.TextOut(0, u"Row " + std::u16string(1, static_cast<char16_t>(u'0' + row)));
    Engine.TextOut(1, row == 9 ? u"The last row, on the second page of the table." : u"A cell of the table's grid.");
    // The picture is 0.4 inches high; with the margins of 0.05 above and below it fills the row
    // height of 0.5 exactly.
    if (row == 2) Engine.DrawImage(2, 0.6, 0.4, DemoPNG());
  }
  Engine.EndTable();
}

// Sets pen and brush together, so that no shape inherits either of them from the shape drawn
// before it.
void SetPenAndBrush(TdeRTFEngine& Engine, platform::TColor PenColor, int32_t Width, platform::TPenStyle PenStyle,
                    platform::TColor BrushColor, platform::TBrushStyle BrushStyle) {
  Engine.SetPen(platform::TPen{PenColor, Width, PenStyle});
  Engine.SetBrush(platform::TBrush{BrushColor, BrushStyle});
}

// A page of every shape in three rows of four, each with its own pen and
// brush and a caption below it. Lines, rectangles, ellipses and polygons
// become drawing objects; arcs, pies, chords and curves become pictures.
void DrawingPage(TdeRTFEngine& Engine) {
  using platform::TBrushStyle;
  using platform::TPenStyle;
  SetFont(Engine, 16, platform::clNavy, {platform::TFontStyle::fsBold});
  Engine.TextOut(0.5, 0.5, u"Shapes with pens and brushes");
  // Boxes of 1.5 by 1.0 inches on a grid of 2.0 by 1.8. The last column ends at 8.0 inches, inside
  // the page width of 8.5, and each row leaves 0.8 inches for its caption.
  const double left[] = {0.5, 2.5, 4.5, 6.5};
  const double top[] = {1.2, 3.0, 4.8};
  const double w = 1.5, h = 1.0;
  auto caption = [&](int Column, int Row, const std::u16string& Text) {
    // Set for each caption, since the font in force before the first one is still the bold
    // 16-point heading font.
    SetFont(Engine, 8, platform::clBlack, {});
    Engine.TextOut(left[Column], top[Row] + h + 0.1, Text);
  };
  // Turns a grid cell into corner coordinates and passes them to the drawing call: cell 3, 0 gives
  // 6.5, 1.2, 8.0 and 2.2. Pen and brush must be set before this runs, because Draw is called at
  // once.
  auto box = [&](int Column, int Row, auto Draw) { Draw(left[Column], top[Row], left[Column] + w, top[Row] + h); };

  SetPenAndBrush(Engine, platform::clRed, 3, TPenStyle::psSolid, platform::clWhite, TBrushStyle::bsClear);
  box(0, 0, [&](double X1, double Y1, double X2, double Y2) { Engine.Line(X1, Y1, X2, Y2); });
  caption(0, 0, u"Line, red pen");
  SetPenAndBrush(Engine, platform::clBlack, 1, TPenStyle::psSolid, platform::clYellow, TBrushStyle::bsSolid);
  box(1, 0, [&](double X1, double Y1, double X2, double Y2) { Engine.Rectangle(X1, Y1, X2, Y2, true); });
  caption(1, 0, u"Rectangle, yellow fill");
  SetPenAndBrush(Engine, platform::clGreen, 2, TPenStyle::psDash, platform::clAqua, TBrushStyle::bsHorizontal);
  box(2, 0, [&](double X1, double Y1, double X2, double Y2) { Engine.RoundRect(X1, Y1, X2, Y2, 0.3, 0.3, true); });
  caption(2, 0, u"Rounded rectangle, dashed");
  SetPenAndBrush(Engine, platform::clBlue, 2, TPenStyle::psSolid, platform::clRed, TBrushStyle::bsSolid);
  box(3, 0, [&](double X1, double Y1, double X2, double Y2) { Engine.Ellipse(X1, Y1, X2, Y2, true); });
  caption(3, 0, u"Ellipse, red fill");

  SetPenAndBrush(Engine, platform::clPurple, 2, TPenStyle::psSolid, platform::clFuchsia, TBrushStyle::bsDiagCross);
  box(0, 1, [&](double X1, double Y1, double X2, double Y2) {
    // A triangle with its tip in the middle of the top edge. In this cell the points are (1.25,
    // 3.0), (2.0, 4.0) and (0.5, 4.0).
    Engine.Polygon({{(X1 + X2) / 2, Y1}, {X2, Y2}, {X1, Y2}}, true);
  });
  caption(0, 1, u"Polygon, crossed hatch");
  SetPenAndBrush(Engine, platform::clTeal, 1, TPenStyle::psDot, platform::clWhite, TBrushStyle::bsClear);
  box(1, 1, [&](double X1, double Y1, double X2, double Y2) {
    // Four points a third of the width apart, here 0.5 inches, alternating between the bottom and
    // the top edge: three strokes.
    Engine.PolyLine({{X1, Y2}, {X1 + w / 3, Y1}, {X1 + 2 * w / 3, Y2}, {X2, Y1}});
  });
  caption(1, 1, u"Polyline, dotted");
  SetPenAndBrush(Engine, platform::clMaroon, 3, TPenStyle::psSolid, platform::clWhite, TBrushStyle::bsClear);
  box(2, 1, [&](double X1, double Y1, double X2, double Y2) {
    // After the box come the two points that bound the arc. The middles of the right and left
    // edges cut the ellipse into halves, so half of it is drawn.
    Engine.Arc(X1, Y1, X2, Y2, X2, (Y1 + Y2) / 2, X1, (Y1 + Y2) / 2);
  });
  caption(2, 1, u"Arc, maroon pen");
  SetPenAndBrush(Engine, platform::clBlack, 1, TPenStyle::psSolid, platform::clOlive, TBrushStyle::bsVertical);
  box(3, 1, [&](double X1, double Y1, double X2, double Y2) {
    // The bounding points lie to the right of the centre and straight above it, so the two
    // straight edges of the pie meet at a right angle.
    Engine.Pie(X1, Y1, X2, Y2, X2, (Y1 + Y2) / 2, (X1 + X2) / 2, Y1, true);
  });
  caption(3, 1, u"Pie, vertical hatch");

  SetPenAndBrush(Engine, platform::clNavy, 2, TPenStyle::psSolid, platform::clNavy, TBrushStyle::bsFDiagonal);
  // The bounding points are opposite corners of the box, so the straight edge of the chord runs
  // along its diagonal.
  box(0, 2, [&](double X1, double Y1, double X2, double Y2) { Engine.Chord(X1, Y1, X2, Y2, X2, Y2, X1, Y1, true); });
  caption(0, 2, u"Chord, diagonal hatch");
  SetPenAndBrush(Engine, platform::clRed, 2, TPenStyle::psSolid, platform::clWhite, TBrushStyle::bsClear);
  box(1, 2, [&](double X1, double Y1, double X2, double Y2) {
    // The curve passes through the first and last points; the middle two just pull it. They lie
    // half an inch above and below the box to give a clear S shape, yet the curve itself stays
    // inside the box.
    Engine.PolyBezier({{X1, Y2}, {X1 + w / 3, Y1 - 0.5}, {X1 + 2 * w / 3, Y2 + 0.5}, {X2, Y1}});
  });
  caption(1, 2, u"Bezier curve");
  SetPenAndBrush(Engine, platform::clBlue, 1, TPenStyle::psDashDot, platform::clLime, TBrushStyle::bsBDiagonal);
  box(2, 2, [&](double X1, double Y1, double X2, double Y2) { Engine.Rectangle(X1, Y1, X2, Y2, true); });
  caption(2, 2, u"Rectangle, dash-dot");
  SetPenAndBrush(Engine, platform::clGray, 2, TPenStyle::psDashDotDot, platform::clSilver, TBrushStyle::bsCross);
  box(3, 2, [&](double X1, double Y1, double X2, double Y2) { Engine.Ellipse(X1, Y1, X2, Y2, true); });
  caption(3, 2, u"Ellipse, cross hatch");
  // Later pages should not start with the grey pen and crossed brush of the last shape.
  Engine.SetPen(platform::TPen{});
  Engine.SetBrush(platform::TBrush{});
}

// A pale picture behind the text of the document.
void Background(TdeRTFEngine& Engine) {
  platform::Bitmap picture;
  std::string error;
  picture.SetSize(240, 160, platform::TPixelFormat::pf24bit, error);
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) {
      // Squares of 20 pixels, 12 across and 8 down, coloured by whether column plus row is even.
      // Pixel (25, 10) is in square 1, 0 and gets the blue; (25, 30) is in square 1, 1 and gets
      // the cream.
      const bool check = ((x / 20) + (y / 20)) % 2 == 0;
      picture.SetPixel(x, y, check ? platform::RGB(255, 236, 200) : platform::RGB(214, 234, 255));
    }
  std::string bytes;
  // SetBackgroundImage is given a Graphic, and MakeGraphic builds one from encoded bytes, so the
  // bitmap is encoded first.
  platform::EncodePNG(picture, bytes, error);
  Engine.SetBackgroundImage(MakeGraphic(bytes));
  Engine.SetBackgroundImageDisplayType(TdeBackgroundDisplayType::dtCenter);
}

// Tagged runs, a right-to-left line and a picture handed over as a stream.
void TaggedTextAndStreamPicture(TdeRTFEngine& Engine) {
  using platform::TFontStyle;
  Run(Engine, 0.5, 0.5, 16, platform::clNavy, {TFontStyle::fsBold}, u"Tagged and right-to-left text");
  SetFont(Engine, 12, platform::clBlack, {});
  Engine.HTMLTextOut(0.5, 1.1,
                     u"Tagged runs: <B>bold</B>, <I>italic</I>, <U>underlined</U>, <S>struck out</S> and "
                     u"<B><I>both</I></B>.");
  // Shows the escape: the slash before the bracket makes the tag plain text instead of switching
  // bold on.
  Engine.HTMLTextOut(0.5, 1.4, u"A slash keeps a bracket: /<B/> stays text.");
  SetFont(Engine, 14, platform::clMaroon, {});
  // Hebrew words followed by digits, so the line mixes right-to-left text with a left-to-right
  // number. The escapes keep the literal independent of the encoding of the source file.
  Engine.TextOut(0.5, 1.9, u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD 2026");
  const platform::Graphic picture = DemoPNG();
  platform::TMemoryStream stream;
  // The stream receives the encoded bytes of the picture, not its pixels. Width and height are
  // therefore passed beside it in the call below.
  stream.WriteString(picture.Bytes());
  Engine.DrawImageStream(TdeRect{0.5, 2.5, 2.5, 4.0}, picture.Width(), picture.Height(), stream);
}

// A round picture on a transparent ground, so that what lies below shows
// round it.
platform::Bitmap RoundPicture(int32_t Side) {
  platform::Bitmap result;
  std::string error;
  // 32 bits per pixel, because the fourth channel holds the transparency that the corners need.
  result.SetSize(Side, Side, platform::TPixelFormat::pf32bit, error);
  const double r = Side / 2.0;
  for (int32_t y = 0; y < Side; ++y)
    for (int32_t x = 0; x < Side; ++x) {
      // Measured from the centre of each pixel, which keeps the circle symmetric. For a side of 48
      // the radius is 24: pixel (0, 0) gives 23.5² + 23.5² = 1104.5, more than 576, and becomes
      // transparent, while (24, 0) gives 552.5 and stays opaque.
      const double dx = x + 0.5 - r, dy = y + 0.5 - r;
      const bool inside = dx * dx + dy * dy <= r * r;
      result.SetPixel(x, y, platform::RGB(static_cast<uint8_t>(x * 255 / Side), 160, 60), inside ? 255 : 0);
    }
  return result;
}

// A Windows metafile of two inches by one in hundredths of an inch: a
// framed box, an ellipse, a diagonal line and a caption.
platform::TMetafile DemoWindowsMetafile() {
  using platform::TRecordBytes;
  std::string records;
  const auto add = [&](uint16_t Function, const TRecordBytes& Params) {
    // A record begins with its length in 16-bit words, counting the 3 words of length and function
    // number. A move has two 16-bit parameters, 4 bytes, so its length is 5. Parameters must fill
    // whole words, or the length would be too small and the next record would be read from the
    // wrong place.
    records += TRecordBytes().U32(static_cast<uint32_t>(3 + Params.Size() / 2)).U16(Function).Data() + Params.Data();
  };
  std::string face = "Tahoma";
  // The face name is a fixed field of 32 bytes in the font record, so the rest is filled with
  // zeros.
  face.resize(32, '\0');
  add(platform::META_SETBKMODE, TRecordBytes().U16(1));
  // Created objects take the lowest free slot in the table of the metafile: this pen 0, the two
  // brushes 1 and 2, the font 3. META_SELECTOBJECT names them by that slot, so moving or adding a
  // creation changes the numbers. Colours are stored with blue in the highest of the three bytes.
  add(platform::META_CREATEPENINDIRECT, TRecordBytes().U16(0).I16(3).I16(0).U32(0x00800000));
  add(platform::META_SELECTOBJECT, TRecordBytes().U16(0));
  add(platform::META_CREATEBRUSHINDIRECT, TRecordBytes().U16(0).U32(0x00CCFFFF).U16(0));
  add(platform::META_SELECTOBJECT, TRecordBytes().U16(1));
  // Metafile records hold their parameters in reverse: bottom, right, top, left. This box runs
  // from (5, 5) to (195, 95).
  add(platform::META_RECTANGLE, TRecordBytes().I16(95).I16(195).I16(5).I16(5));
  add(platform::META_CREATEBRUSHINDIRECT, TRecordBytes().U16(0).U32(0x0000C0FF).U16(0));
  add(platform::META_SELECTOBJECT, TRecordBytes().U16(2));
  add(platform::META_ELLIPSE, TRecordBytes().I16(85).I16(185).I16(45).I16(125));
  // Here too y comes before x: the line goes from (15, 85) to (115, 45).
  add(platform::META_MOVETO, TRecordBytes().I16(85).I16(15));
  add(platform::META_LINETO, TRecordBytes().I16(45).I16(115));
  add(platform::META_CREATEFONTINDIRECT,
      TRecordBytes().I16(-14).I16(0).I16(0).I16(0).I16(700).U32(0).U32(0).Bytes(face));
  add(platform::META_SELECTOBJECT, TRecordBytes().U16(3));
  const std::string caption = "A Windows metafile";
  // Length, characters, then y and x. The caption has 18 characters, an even number; a text of odd
  // length would need a padding byte before the position to keep the record in whole words.
  add(platform::META_TEXTOUT, TRecordBytes().I16(static_cast<int16_t>(caption.size())).Bytes(caption).I16(15).I16(15));
  add(platform::META_EOF, TRecordBytes());
  TRecordBytes head;
  // The placeable header: bounds of 200 by 100 units at 100 units per inch, which gives the two
  // inches by one.
  head.U32(platform::kPlaceableKey).U16(0).I16(0).I16(0).I16(200).I16(100).U16(100).U32(0);
  uint16_t sum = 0;
  // The checksum is the exclusive or of the ten words written so far, low byte first, so it must
  // be computed before it is appended. The casts to uint8_t stop a byte above 127 from being
  // sign-extended.
  for (size_t i = 0; i < head.Size(); i += 2)
    sum ^= static_cast<uint16_t>(static_cast<uint8_t>(head.Data()[i]) | static_cast<uint8_t>(head.Data()[i + 1]) << 8);
  head.U16(sum);
  // The standard header of 9 words. Its total size is counted in words and covers this header and
  // the records, but not the placeable header before it. The 4 is the number of object slots used
  // above, and must grow with them. The longest record, the font, has 28 words and stays below the
  // stated 64.
  head.U16(1).U16(9).U16(0x0300).U32(static_cast<uint32_t>(9 + records.size() / 2)).U16(4).U32(64).U16(0);
  platform::TMetafile result;
  // Marks the data as the older Windows format before it is handed over.
  result.SetEnhanced(false);
  result.SetData(head.Data() + records);
  return result;
}

// Sets the whole canvas font each time, since the canvas keeps its own font apart from the
// engine's and CanvasPage leaves it italic and larger.
void CanvasCaption(platform::TMetafileCanvas& Canvas, int32_t X, int32_t Y, const std::u16string& Text) {
  Canvas.Font.Name = "Tahoma";
  Canvas.Font.SetSize(8);
  Canvas.Font.Color = platform::clBlack;
  Canvas.Font.Style = {};
  Canvas.TextOut(X, Y, Text);
}

// The shape calls of the page canvas in two rows of six boxes, 96 x 64
// pixels each, every one with its caption below.
void CanvasShapes(platform::TMetafileCanvas& Canvas) {
  using platform::TBrushStyle;
  using platform::TPenStyle;
  platform::DeviceContext* dc = Canvas.Handle();
  const auto box = [&](int32_t Column, int32_t Row, platform::TColor Pen, platform::TColor Brush, TBrushStyle Style,
                       const std::u16string& Caption) {
    // Does three things for a cell: sets pen and brush for the shape that follows, writes the
    // caption 6 pixels below the box and returns the box. Cell 4, 1 starts at 40 + 4 * 124 = 536
    // and 330 + 110 = 440, and ends at 632 and 504.
    Canvas.Pen = {Pen, 2, TPenStyle::psSolid};
    Canvas.Brush = {Brush, Style};
    const int32_t x = 40 + Column * 124, y = 330 + Row * 110;
    CanvasCaption(Canvas, x, y + 70, Caption);
    return platform::TRect{x, y, x + 96, y + 64};
  };
  platform::TRect b = box(0, 0, platform::clNavy, platform::clYellow, TBrushStyle::bsSolid, u"Rectangle");
  platform::Rectangle(dc, b.Left, b.Top, b.Right, b.Bottom);
  b = box(1, 0, platform::clMaroon, platform::clAqua, TBrushStyle::bsSolid, u"Ellipse");
  platform::Ellipse(dc, b.Left, b.Top, b.Right, b.Bottom);
  b = box(2, 0, platform::clGreen, platform::clLime, TBrushStyle::bsSolid, u"Rounded rectangle");
  platform::RoundRect(dc, b.Left, b.Top, b.Right, b.Bottom, 24, 24);
  b = box(3, 0, platform::clRed, platform::clWhite, TBrushStyle::bsClear, u"Line");
  platform::DrawLine(dc, b.Left, b.Bottom, b.Right, b.Top);
  b = box(4, 0, platform::clPurple, platform::clFuchsia, TBrushStyle::bsSolid, u"Polygon");
  const platform::TPoint triangle[] = {{(b.Left + b.Right) / 2, b.Top}, {b.Right, b.Bottom}, {b.Left, b.Bottom}};
  platform::Polygon(dc, triangle, 3);
  b = box(5, 0, platform::clTeal, platform::clWhite, TBrushStyle::bsClear, u"Polyline");
  // Steps of 32 pixels, a third of the 96-pixel box, so a change of the box width must be made
  // here as well.
  const platform::TPoint zigzag[] = {
      {b.Left, b.Bottom}, {b.Left + 32, b.Top}, {b.Left + 64, b.Bottom}, {b.Right, b.Top}};
  platform::Polyline(dc, zigzag, 4);
  b = box(0, 1, platform::clMaroon, platform::clWhite, TBrushStyle::bsClear, u"Arc");
  // 32 is half the height of the box: as on the shapes page, the bounding points are the middles
  // of the two sides.
  platform::Arc(dc, b.Left, b.Top, b.Right, b.Bottom, b.Right, b.Top + 32, b.Left, b.Top + 32);
  b = box(1, 1, platform::clNavy, platform::clSilver, TBrushStyle::bsSolid, u"Chord");
  platform::Chord(dc, b.Left, b.Top, b.Right, b.Bottom, b.Right, b.Bottom, b.Left, b.Top);
  b = box(2, 1, platform::clBlack, platform::clOlive, TBrushStyle::bsSolid, u"Pie");
  platform::Pie(dc, b.Left, b.Top, b.Right, b.Bottom, b.Right, b.Top + 32, b.Left + 48, b.Top);
  b = box(3, 1, platform::clBlue, platform::clWhite, TBrushStyle::bsClear, u"Bezier curve");
  const platform::TPoint curve[] = {
      {b.Left, b.Bottom}, {b.Left + 48, b.Top}, {b.Left + 48, b.Bottom}, {b.Right, b.Top}};
  platform::PolyBezier(dc, curve, 4);
  b = box(4, 1, platform::clGreen, platform::clYellow, TBrushStyle::bsSolid, u"Poly-polygon");
  const platform::TPoint two[] = {{b.Left, b.Bottom},      {b.Left + 40, b.Top}, {b.Left + 40, b.Bottom},
                                  {b.Left + 56, b.Bottom}, {b.Right, b.Top},     {b.Right, b.Bottom}};
  // Splits the six points into two separate triangles. The counts must add up to the number of
  // points passed.
  const int32_t counts[] = {3, 3};
  platform::PolyPolygon(dc, two, 6, counts, 2);
  Canvas.Pen = platform::TPen{};
  Canvas.Brush = platform::TBrush{};
}

// Text, a picture, a picture with transparent corners and every shape call
// drawn on the page canvas, and a Windows metafile played into a rectangle.
void CanvasPage(TdeRTFEngine& Engine) {
  Run(Engine, 0.5, 0.5, 16, platform::clNavy, {platform::TFontStyle::fsBold}, u"The page canvas and a metafile");
  platform::TMetafileCanvas* canvas = Engine.Canvas();
  // Without a canvas the rest of the page is left out, including the metafile, which would not
  // need the canvas variable.
  if (canvas == nullptr) return;
  canvas->Font.Name = "Tahoma";
  canvas->Font.SetSize(12);
  canvas->Font.Color = platform::clMaroon;
  canvas->Font.Style = {platform::TFontStyle::fsItalic};
  canvas->TextOut(48, 96, u"Text drawn on the page canvas");
  // The canvas works in pixels. The 32 by 24 ramp is stretched six times to 192 by 144, which
  // keeps its proportions.
  canvas->StretchDraw({48, 140, 240, 284}, RampBitmap(32, 24, true));
  CanvasCaption(*canvas, 48, 290, u"A picture");
  // Three times its size, 144 by 144 pixels, so that the circle stays round.
  canvas->StretchDraw({288, 140, 432, 284}, RoundPicture(48));
  CanvasCaption(*canvas, 288, 290, u"A picture with transparent corners");
  CanvasShapes(*canvas);
  platform::TMetafile windows = DemoWindowsMetafile();
  // Positioned in inches again. The picture of 2 by 1 inches is played into 4 by 2, doubled with
  // its proportions kept.
  Engine.PlayMetafile(TdeRect{0.5, 6.0, 4.5, 8.0}, windows);
}

// Rich text handed over as a stream: a centred heading and one line of
// every character format the control reads.
constexpr const char* kStreamRichText =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}{\\f1 Times New Roman;}{\\f2 Courier New;}}"
    "{\\colortbl;\\red0\\green0\\blue128;\\red128\\green0\\blue0;\\red0\\green128\\blue0;}"
    "\\pard\\qc\\f1\\fs32\\cf1\\b Rich text handed over as a stream\\b0\\par"
    "\\pard\\qc\\f0\\fs22\\cf0 Read from the stream's beginning and laid out by the rich-edit control: {\\b bold}, "
    "{\\i italic}, {\\ul underlined}, {\\strike struck out}, {\\cf2 maroon} and {\\cf3 green} words, "
    "{\\f2 Courier New} and {\\fs28 larger} text.\\par}";

// A text longer than a page, as a file would hold it.
std::string LongRichText() {
  // In the last sentence, the question mark after the euro escape is the substitute for readers
  // that do not know the escape; it is not part of the text.
  const char* const sentences[] = {
      "The control reads the font and colour tables, the character formats and the alignment of each paragraph. ",
      "It lays the text out in the width of the rectangle and draws the lines that fit its height. ",
      "When a line no longer fits, the document engine begins a new page and the control goes on where it "
      "stopped. ",
      "Each stretch of a line reaches the page in its own font, size and colour, and the RTF writer places it "
      "where the control put it. ",
      "Quotes \\ldblquote like these\\rdblquote , an em dash \\emdash{} and the euro sign \\u8364? travel as "
      "characters of their own. ",
  };
  std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}{\\f1 Times New Roman;}}"
      "{\\colortbl;\\red0\\green0\\blue128;\\red128\\green0\\blue0;}"
      "\\pard\\f0\\fs28\\cf1\\b Rich text read from a file\\b0\\cf0\\par\\fs22 ";
  for (int section = 1; section <= 12; ++section) {
    // \pard resets the paragraph settings, so justification from sections 3, 6, 9 and 12 does not
    // run on into the next one.
    rtf += section % 3 == 0 ? "\\pard\\qj " : "\\pard ";
    rtf += "{\\b Section " + std::to_string(section) + ".} ";
    // The braces confine italic, colour and face to the short phrase. Sections 4, 8 and 12 get the
    // italic one, 5 and 10 the serif one.
    if (section % 4 == 0) rtf += "{\\i\\cf2 In italic maroon: }";
    if (section % 5 == 0) rtf += "{\\f1 In a serif face: }";
    // Four of the five sentences, starting one further on in each section: section 1 takes 1, 2,
    // 3, 4 and section 2 takes 2, 3, 4, 0. Neighbouring sections therefore differ.
    for (int i = 0; i < 4; ++i) rtf += sentences[(section + i) % 5];
    rtf += "\\par ";
  }
  rtf += "\\pard\\tab Item\\tab\\tab Quantity\\par\\tab Pencils\\tab\\tab 12\\par\\tab Rulers\\tab\\tab 4\\par";
  // The last brace closes the group opened at the very start of the text.
  rtf += "\\pard\\qr\\i The end of the rich text, on the following page.\\i0\\par}";
  return rtf;
}

// Rich text exported from a stream and, as long as a file, from a file, so
// that it flows onto a second page.
void RichTextPages(TdeRTFEngine& Engine) {
  // Must come before the exports, which otherwise have no control to load into and just note a
  // warning.
  Engine.SetRichEditFactory(&CreatePlatformRichEdit);
  Run(Engine, 0.5, 0.5, 16, platform::clNavy, {platform::TFontStyle::fsBold}, u"Rich text from the rich-edit control");
  platform::TMemoryStream stream;
  stream.WriteString(kStreamRichText);
  // From the first character, 0, to the end, -1. White means that no ground is painted, so the
  // background picture can show through.
  Engine.ExportRichText(stream, 0.5, 1.0, 7.9, 2.2, 0, -1, platform::clWhite);
  const std::u16string file = platform::CreateTempFile();
  if (file.empty()) return;
  try {
    // The stream lives inside the try block, so the file is closed before the export below opens
    // it, and also before the handler removes it.
    platform::TFileStream out(file, platform::fmCreate);
    out.WriteString(LongRichText());
  } catch (const platform::EStreamError&) {
    platform::RemoveTempFile(file);
    return;
  }
  // What does not fit between 2.4 and 10.2 inches goes on in the same rectangle of a new page. The
  // file can be removed after the call, since loading and drawing happen within it.
  Engine.ExportRichText(file, 0.5, 2.4, 7.9, 10.2, 0, -1, platform::clWhite);
  platform::RemoveTempFile(file);
}

}  // namespace

void WriteDemoDocument(TdeRTFEngine& Engine) {
  using platform::TFontStyle;
  // Page size, unit and background are settled before BeginDoc, so that they hold from the first
  // page on.
  SetUp(Engine);
  Background(Engine);
  Engine.BeginDoc();
  Run(Engine, 0.5, 0.5, 24, platform::clNavy, {TFontStyle::fsBold}, u"Docovia demonstration");
  Run(Engine, 0.5, 1.0, 12, platform::clBlack, {}, u"Plain text in Tahoma, 12 points.");
  Run(Engine, 0.5, 1.3, 10, platform::clMaroon, {TFontStyle::fsItalic}, u"Italic maroon text, 10 points.");
  Run(Engine, 0.5, 1.6, 14, platform::clGreen, {TFontStyle::fsUnderline}, u"Underlined green text, 14 points.");
  Engine.DrawImage(TdeRect{0.5, 2.0, 3.5, 4.0}, DemoJPEG());
  Engine.NewPage();
  Run(Engine, 0.5, 0.5, 18, platform::clPurple, {TFontStyle::fsBold, TFontStyle::fsItalic}, u"Second page");
  Run(Engine, 0.5, 1.0, 9, platform::clGray, {TFontStyle::fsStrikeOut}, u"Struck out grey text, 9 points.");
  Engine.DrawImage(TdeRect{1.0, 1.5, 3.0, 3.5}, DemoPNG());
  PNGOutputPicture(Engine);
  Engine.NewPage();
  // The web address in this text becomes a link because SetUp turned on active hyperlinks.
  Run(Engine, 0.5, 0.5, 11, platform::clBlue, {}, u"Visit www.example.com/docovia for more.");
  // Braces and the backslash are control characters in RTF, so this line shows that the writer
  // escapes them.
  Run(Engine, 0.5, 10.5, 8, platform::clBlack, {}, u"Page three ends here {with braces} and a \\ backslash.");
  Engine.NewPage();
  PageFooter(Engine);
  // The order of these calls matters: the tab blocks follow the paragraphs in the flow, and the
  // table is placed below both at a fixed height.
  FormattedParagraphs(Engine);
  TextBoxAndTabs(Engine);
  Table(Engine);
  // The table has already moved on to a page of its own making, so this starts the page after the
  // table's last rows.
  Engine.NewPage();
  DrawingPage(Engine);
  Engine.NewPage();
  TaggedTextAndStreamPicture(Engine);
  Engine.NewPage();
  CanvasPage(Engine);
  Engine.NewPage();
  RichTextPages(Engine);
  Engine.EndDoc();
}

}  // namespace de
