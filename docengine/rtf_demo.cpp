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
constexpr double kPageHeight = 792.0 / 72.0;

// A colour ramp, so that the pictures have content a reader can check.
platform::Bitmap RampBitmap(int32_t Width, int32_t Height, bool Warm) {
  platform::Bitmap Result;
  std::string Error;
  Result.SetSize(Width, Height, platform::TPixelFormat::pf24bit, Error);
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X) {
      const auto A = static_cast<uint8_t>(X * 255 / Width);
      const auto B = static_cast<uint8_t>(Y * 255 / Height);
      Result.SetPixel(X, Y, Warm ? platform::RGB(255, A, B) : platform::RGB(B, A, 255));
    }
  return Result;
}

platform::Graphic MakeGraphic(const std::string& Bytes) {
  platform::Graphic Result;
  std::string Error;
  Result.LoadFromBytes(Bytes, Error);
  return Result;
}

platform::Graphic DemoJPEG() {
  std::string Bytes;
  std::string Error;
  platform::EncodeJPEG(RampBitmap(32, 24, true), 90, 0, Bytes, Error);
  return MakeGraphic(Bytes);
}

platform::Graphic DemoPNG() {
  std::string Bytes;
  std::string Error;
  platform::EncodePNG(RampBitmap(16, 16, false), Bytes, Error);
  return MakeGraphic(Bytes);
}

void Run(TdeRTFEngine& Engine, double X, double Y, int32_t Size, platform::TColor Color, platform::TFontStyles Style,
         const std::u16string& Text) {
  platform::TFont& Font = Engine.Font();
  Font.Name = "Tahoma";
  Font.SetSize(Size);
  Font.Color = Color;
  Font.Style = Style;
  Engine.TextOut(X, Y, Text);
}

void SetUp(TdeRTFEngine& Engine) {
  Engine.Preferences().SetShowSetupDialog(false);
  Engine.Preferences().SetOpenAfterCreate(false);
  Engine.Preferences().SetActiveHyperLinks(true);
  Engine.SetMeasurementUnit(TdeUnitType::muInches);
  TdePageSettings& Page = Engine.Page();
  Page.SetPaperSize(TdePaperSize::Custom);
  Page.SetWidth(kPageWidth);
  Page.SetHeight(kPageHeight);
  Page.SetLeftMargin(0.1);
  Page.SetRightMargin(0.1);
  Page.SetTopMargin(0);
  Page.SetBottomMargin(0);
  Page.SetFooterHeight(0.25);
  TdeImageSettings& Images = Engine.ImageSettings();
  Images.Center = true;
  Images.Stretch = true;
  Images.JPEGQuality = 95;
}

void SetFont(TdeRTFEngine& Engine, int32_t Size, platform::TColor Color, platform::TFontStyles Style) {
  platform::TFont& Font = Engine.Font();
  Font.Name = "Tahoma";
  Font.SetSize(Size);
  Font.Color = Color;
  Font.Style = Style;
}

void Paragraph(TdeRTFEngine& Engine, const std::u16string& Text) {
  Engine.BeginPara();
  Engine.TextOut(Text);
  Engine.EndPara();
}

// A footer with the page number and count on every page.
void PageFooter(TdeRTFEngine& Engine) {
  Engine.BeginFooter();
  SetFont(Engine, 8, platform::clGray, {});
  Engine.TextOut(3.8, 0.05, u"Page <%Pg#%> of <%PgCnt%>");
  Engine.EndFooter();
}

void FormattedParagraphs(TdeRTFEngine& Engine) {
  using platform::TFontStyle;
  TdeTextFormatting& Format = Engine.TextFormatting();
  SetFont(Engine, 16, platform::clNavy, {TFontStyle::fsBold});
  Format.SetAlignment(TdeHAlignment::haCenter);
  Format.SetBeforeSpace(0.4);
  Paragraph(Engine, u"Paragraphs, a text box and a table");
  SetFont(Engine, 11, platform::clBlack, {});
  Format.SetAlignment(TdeHAlignment::haJustify);
  Format.SetBeforeSpace(0.15);
  Format.SetLeftIndent(0.5);
  Format.SetRightIndent(0.5);
  Format.SetFirstLineIndent(0.3);
  Format.SetLineSpacing(1.2);
  TdeParaBorder& Border = Format.Border();
  Border.DrawTop = Border.DrawBottom = true;
  Border.Color = platform::clTeal;
  Border.SpaceFromText = 4;
  Paragraph(Engine,
            u"This justified paragraph flows from the top of the band with indents on both sides, a first-line "
            u"indent, a line spacing of 1.2 lines and a teal border above and below. Its lines are laid out by "
            u"the document engine and written as one paragraph.");
  Border.DrawTop = Border.DrawBottom = false;
  Format.SetFirstLineIndent(0);
  Format.SetLineSpacing(1.0);
  Format.SetAlignment(TdeHAlignment::haRight);
  SetFont(Engine, 10, platform::clMaroon, {TFontStyle::fsItalic});
  Paragraph(Engine, u"A right-aligned paragraph on page <%Pg#%> of <%PgCnt%>.");
  Format.SetLeftIndent(0);
  Format.SetRightIndent(0);
  Format.SetAlignment(TdeHAlignment::haLeft);
}

void TabBlock(TdeRTFEngine& Engine, const std::vector<std::u16string>& Texts) {
  Engine.BeginTab();
  Engine.InsertTabStop({2.5, 4.5});
  for (const std::u16string& Text : Texts) Engine.TextOut(Text);
  Engine.EndTab();
}

void TextBoxAndTabs(TdeRTFEngine& Engine) {
  SetFont(Engine, 10, platform::clBlack, {});
  Engine.SetPen(platform::TPen{platform::clNavy, 2, platform::TPenStyle::psSolid});
  Engine.SetBrush(platform::TBrush{platform::RGB(255, 255, 204), platform::TBrushStyle::bsSolid});
  Engine.TextBox(TdeRect{0.5, 3.6, 3.5, 4.6}, u"A text box with a navy frame, its text centred at the bottom.",
                 TdeHAlignment::haCenter, TdeVAlignment::vaBottom);
  Engine.SetBrush(platform::TBrush{});
  Engine.SetPen(platform::TPen{});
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
  TdeTableSettings& Settings = Engine.TableSettings();
  Settings.EnableTitle = true;
  Settings.SetTitleHeight(0.3);
  Settings.SetColumnWidth(1.5);
  Settings.SetRowHeight(0.5);
  Settings.SetInternalMargin(TdeRect{0.05, 0.05, 0.05, 0.05});
  SetFont(Engine, 10, platform::clBlack, {});
  TdeColumns* Columns = Engine.BeginTable(0.5, 7.0, 3);
  if (Columns == nullptr) return;
  const std::u16string Titles[] = {u"Row", u"Description", u"Picture"};
  for (size_t I = 0; I < 3; ++I) Columns->at(I).Title = Titles[I];
  Columns->at(1).SetWidth(Engine.ToPixelsX(3.0));
  Columns->at(0).Alignment = TdeHAlignment::haCenter;
  for (int32_t Row = 1; Row <= 9; ++Row) {
    Engine.NewRow();
    Engine.TextOut(0, u"Row " + std::u16string(1, static_cast<char16_t>(u'0' + Row)));
    Engine.TextOut(1, Row == 9 ? u"The last row, on the second page of the table." : u"A cell of the table's grid.");
    if (Row == 2) Engine.DrawImage(2, 0.6, 0.4, DemoPNG());
  }
  Engine.EndTable();
}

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
  const double Left[] = {0.5, 2.5, 4.5, 6.5};
  const double Top[] = {1.2, 3.0, 4.8};
  const double W = 1.5, H = 1.0;
  auto Caption = [&](int Column, int Row, const std::u16string& Text) {
    SetFont(Engine, 8, platform::clBlack, {});
    Engine.TextOut(Left[Column], Top[Row] + H + 0.1, Text);
  };
  auto Box = [&](int Column, int Row, auto Draw) { Draw(Left[Column], Top[Row], Left[Column] + W, Top[Row] + H); };

  SetPenAndBrush(Engine, platform::clRed, 3, TPenStyle::psSolid, platform::clWhite, TBrushStyle::bsClear);
  Box(0, 0, [&](double X1, double Y1, double X2, double Y2) { Engine.Line(X1, Y1, X2, Y2); });
  Caption(0, 0, u"Line, red pen");
  SetPenAndBrush(Engine, platform::clBlack, 1, TPenStyle::psSolid, platform::clYellow, TBrushStyle::bsSolid);
  Box(1, 0, [&](double X1, double Y1, double X2, double Y2) { Engine.Rectangle(X1, Y1, X2, Y2, true); });
  Caption(1, 0, u"Rectangle, yellow fill");
  SetPenAndBrush(Engine, platform::clGreen, 2, TPenStyle::psDash, platform::clAqua, TBrushStyle::bsHorizontal);
  Box(2, 0, [&](double X1, double Y1, double X2, double Y2) { Engine.RoundRect(X1, Y1, X2, Y2, 0.3, 0.3, true); });
  Caption(2, 0, u"Rounded rectangle, dashed");
  SetPenAndBrush(Engine, platform::clBlue, 2, TPenStyle::psSolid, platform::clRed, TBrushStyle::bsSolid);
  Box(3, 0, [&](double X1, double Y1, double X2, double Y2) { Engine.Ellipse(X1, Y1, X2, Y2, true); });
  Caption(3, 0, u"Ellipse, red fill");

  SetPenAndBrush(Engine, platform::clPurple, 2, TPenStyle::psSolid, platform::clFuchsia, TBrushStyle::bsDiagCross);
  Box(0, 1, [&](double X1, double Y1, double X2, double Y2) {
    Engine.Polygon({{(X1 + X2) / 2, Y1}, {X2, Y2}, {X1, Y2}}, true);
  });
  Caption(0, 1, u"Polygon, crossed hatch");
  SetPenAndBrush(Engine, platform::clTeal, 1, TPenStyle::psDot, platform::clWhite, TBrushStyle::bsClear);
  Box(1, 1, [&](double X1, double Y1, double X2, double Y2) {
    Engine.PolyLine({{X1, Y2}, {X1 + W / 3, Y1}, {X1 + 2 * W / 3, Y2}, {X2, Y1}});
  });
  Caption(1, 1, u"Polyline, dotted");
  SetPenAndBrush(Engine, platform::clMaroon, 3, TPenStyle::psSolid, platform::clWhite, TBrushStyle::bsClear);
  Box(2, 1, [&](double X1, double Y1, double X2, double Y2) {
    Engine.Arc(X1, Y1, X2, Y2, X2, (Y1 + Y2) / 2, X1, (Y1 + Y2) / 2);
  });
  Caption(2, 1, u"Arc, maroon pen");
  SetPenAndBrush(Engine, platform::clBlack, 1, TPenStyle::psSolid, platform::clOlive, TBrushStyle::bsVertical);
  Box(3, 1, [&](double X1, double Y1, double X2, double Y2) {
    Engine.Pie(X1, Y1, X2, Y2, X2, (Y1 + Y2) / 2, (X1 + X2) / 2, Y1, true);
  });
  Caption(3, 1, u"Pie, vertical hatch");

  SetPenAndBrush(Engine, platform::clNavy, 2, TPenStyle::psSolid, platform::clNavy, TBrushStyle::bsFDiagonal);
  Box(0, 2, [&](double X1, double Y1, double X2, double Y2) { Engine.Chord(X1, Y1, X2, Y2, X2, Y2, X1, Y1, true); });
  Caption(0, 2, u"Chord, diagonal hatch");
  SetPenAndBrush(Engine, platform::clRed, 2, TPenStyle::psSolid, platform::clWhite, TBrushStyle::bsClear);
  Box(1, 2, [&](double X1, double Y1, double X2, double Y2) {
    Engine.PolyBezier({{X1, Y2}, {X1 + W / 3, Y1 - 0.5}, {X1 + 2 * W / 3, Y2 + 0.5}, {X2, Y1}});
  });
  Caption(1, 2, u"Bezier curve");
  SetPenAndBrush(Engine, platform::clBlue, 1, TPenStyle::psDashDot, platform::clLime, TBrushStyle::bsBDiagonal);
  Box(2, 2, [&](double X1, double Y1, double X2, double Y2) { Engine.Rectangle(X1, Y1, X2, Y2, true); });
  Caption(2, 2, u"Rectangle, dash-dot");
  SetPenAndBrush(Engine, platform::clGray, 2, TPenStyle::psDashDotDot, platform::clSilver, TBrushStyle::bsCross);
  Box(3, 2, [&](double X1, double Y1, double X2, double Y2) { Engine.Ellipse(X1, Y1, X2, Y2, true); });
  Caption(3, 2, u"Ellipse, cross hatch");
  Engine.SetPen(platform::TPen{});
  Engine.SetBrush(platform::TBrush{});
}

// A pale picture behind the text of the document.
void Background(TdeRTFEngine& Engine) {
  platform::Bitmap Picture;
  std::string Error;
  Picture.SetSize(240, 160, platform::TPixelFormat::pf24bit, Error);
  for (int32_t Y = 0; Y < Picture.Height(); ++Y)
    for (int32_t X = 0; X < Picture.Width(); ++X) {
      const bool Check = ((X / 20) + (Y / 20)) % 2 == 0;
      Picture.SetPixel(X, Y, Check ? platform::RGB(255, 236, 200) : platform::RGB(214, 234, 255));
    }
  std::string Bytes;
  platform::EncodePNG(Picture, Bytes, Error);
  Engine.SetBackgroundImage(MakeGraphic(Bytes));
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
  Engine.HTMLTextOut(0.5, 1.4, u"A slash keeps a bracket: /<B/> stays text.");
  SetFont(Engine, 14, platform::clMaroon, {});
  Engine.TextOut(0.5, 1.9, u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD 2026");
  const platform::Graphic Picture = DemoPNG();
  platform::TMemoryStream Stream;
  Stream.WriteString(Picture.Bytes());
  Engine.DrawImageStream(TdeRect{0.5, 2.5, 2.5, 4.0}, Picture.Width(), Picture.Height(), Stream);
}

// A round picture on a transparent ground, so that what lies below shows
// round it.
platform::Bitmap RoundPicture(int32_t Side) {
  platform::Bitmap Result;
  std::string Error;
  Result.SetSize(Side, Side, platform::TPixelFormat::pf32bit, Error);
  const double R = Side / 2.0;
  for (int32_t Y = 0; Y < Side; ++Y)
    for (int32_t X = 0; X < Side; ++X) {
      const double DX = X + 0.5 - R, DY = Y + 0.5 - R;
      const bool Inside = DX * DX + DY * DY <= R * R;
      Result.SetPixel(X, Y, platform::RGB(static_cast<uint8_t>(X * 255 / Side), 160, 60), Inside ? 255 : 0);
    }
  return Result;
}

// A Windows metafile of two inches by one in hundredths of an inch: a
// framed box, an ellipse, a diagonal line and a caption.
platform::TMetafile DemoWindowsMetafile() {
  using platform::TRecordBytes;
  std::string Records;
  const auto Add = [&](uint16_t Function, const TRecordBytes& Params) {
    Records += TRecordBytes().U32(static_cast<uint32_t>(3 + Params.Size() / 2)).U16(Function).Data() + Params.Data();
  };
  std::string Face = "Tahoma";
  Face.resize(32, '\0');
  Add(platform::META_SETBKMODE, TRecordBytes().U16(1));
  Add(platform::META_CREATEPENINDIRECT, TRecordBytes().U16(0).I16(3).I16(0).U32(0x00800000));
  Add(platform::META_SELECTOBJECT, TRecordBytes().U16(0));
  Add(platform::META_CREATEBRUSHINDIRECT, TRecordBytes().U16(0).U32(0x00CCFFFF).U16(0));
  Add(platform::META_SELECTOBJECT, TRecordBytes().U16(1));
  Add(platform::META_RECTANGLE, TRecordBytes().I16(95).I16(195).I16(5).I16(5));
  Add(platform::META_CREATEBRUSHINDIRECT, TRecordBytes().U16(0).U32(0x0000C0FF).U16(0));
  Add(platform::META_SELECTOBJECT, TRecordBytes().U16(2));
  Add(platform::META_ELLIPSE, TRecordBytes().I16(85).I16(185).I16(45).I16(125));
  Add(platform::META_MOVETO, TRecordBytes().I16(85).I16(15));
  Add(platform::META_LINETO, TRecordBytes().I16(45).I16(115));
  Add(platform::META_CREATEFONTINDIRECT,
      TRecordBytes().I16(-14).I16(0).I16(0).I16(0).I16(700).U32(0).U32(0).Bytes(Face));
  Add(platform::META_SELECTOBJECT, TRecordBytes().U16(3));
  const std::string Caption = "A Windows metafile";
  Add(platform::META_TEXTOUT, TRecordBytes().I16(static_cast<int16_t>(Caption.size())).Bytes(Caption).I16(15).I16(15));
  Add(platform::META_EOF, TRecordBytes());
  TRecordBytes Head;
  Head.U32(platform::kPlaceableKey).U16(0).I16(0).I16(0).I16(200).I16(100).U16(100).U32(0);
  uint16_t Sum = 0;
  for (size_t I = 0; I < Head.Size(); I += 2)
    Sum ^= static_cast<uint16_t>(static_cast<uint8_t>(Head.Data()[I]) | static_cast<uint8_t>(Head.Data()[I + 1]) << 8);
  Head.U16(Sum);
  Head.U16(1).U16(9).U16(0x0300).U32(static_cast<uint32_t>(9 + Records.size() / 2)).U16(4).U32(64).U16(0);
  platform::TMetafile Result;
  Result.SetEnhanced(false);
  Result.SetData(Head.Data() + Records);
  return Result;
}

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
  platform::DeviceContext* DC = Canvas.Handle();
  const auto Box = [&](int32_t Column, int32_t Row, platform::TColor Pen, platform::TColor Brush, TBrushStyle Style,
                       const std::u16string& Caption) {
    Canvas.Pen = {Pen, 2, TPenStyle::psSolid};
    Canvas.Brush = {Brush, Style};
    const int32_t X = 40 + Column * 124, Y = 330 + Row * 110;
    CanvasCaption(Canvas, X, Y + 70, Caption);
    return platform::TRect{X, Y, X + 96, Y + 64};
  };
  platform::TRect B = Box(0, 0, platform::clNavy, platform::clYellow, TBrushStyle::bsSolid, u"Rectangle");
  platform::Rectangle(DC, B.Left, B.Top, B.Right, B.Bottom);
  B = Box(1, 0, platform::clMaroon, platform::clAqua, TBrushStyle::bsSolid, u"Ellipse");
  platform::Ellipse(DC, B.Left, B.Top, B.Right, B.Bottom);
  B = Box(2, 0, platform::clGreen, platform::clLime, TBrushStyle::bsSolid, u"Rounded rectangle");
  platform::RoundRect(DC, B.Left, B.Top, B.Right, B.Bottom, 24, 24);
  B = Box(3, 0, platform::clRed, platform::clWhite, TBrushStyle::bsClear, u"Line");
  platform::DrawLine(DC, B.Left, B.Bottom, B.Right, B.Top);
  B = Box(4, 0, platform::clPurple, platform::clFuchsia, TBrushStyle::bsSolid, u"Polygon");
  const platform::TPoint Triangle[] = {{(B.Left + B.Right) / 2, B.Top}, {B.Right, B.Bottom}, {B.Left, B.Bottom}};
  platform::Polygon(DC, Triangle, 3);
  B = Box(5, 0, platform::clTeal, platform::clWhite, TBrushStyle::bsClear, u"Polyline");
  const platform::TPoint Zigzag[] = {
      {B.Left, B.Bottom}, {B.Left + 32, B.Top}, {B.Left + 64, B.Bottom}, {B.Right, B.Top}};
  platform::Polyline(DC, Zigzag, 4);
  B = Box(0, 1, platform::clMaroon, platform::clWhite, TBrushStyle::bsClear, u"Arc");
  platform::Arc(DC, B.Left, B.Top, B.Right, B.Bottom, B.Right, B.Top + 32, B.Left, B.Top + 32);
  B = Box(1, 1, platform::clNavy, platform::clSilver, TBrushStyle::bsSolid, u"Chord");
  platform::Chord(DC, B.Left, B.Top, B.Right, B.Bottom, B.Right, B.Bottom, B.Left, B.Top);
  B = Box(2, 1, platform::clBlack, platform::clOlive, TBrushStyle::bsSolid, u"Pie");
  platform::Pie(DC, B.Left, B.Top, B.Right, B.Bottom, B.Right, B.Top + 32, B.Left + 48, B.Top);
  B = Box(3, 1, platform::clBlue, platform::clWhite, TBrushStyle::bsClear, u"Bezier curve");
  const platform::TPoint Curve[] = {
      {B.Left, B.Bottom}, {B.Left + 48, B.Top}, {B.Left + 48, B.Bottom}, {B.Right, B.Top}};
  platform::PolyBezier(DC, Curve, 4);
  B = Box(4, 1, platform::clGreen, platform::clYellow, TBrushStyle::bsSolid, u"Poly-polygon");
  const platform::TPoint Two[] = {{B.Left, B.Bottom},      {B.Left + 40, B.Top}, {B.Left + 40, B.Bottom},
                                  {B.Left + 56, B.Bottom}, {B.Right, B.Top},     {B.Right, B.Bottom}};
  const int32_t Counts[] = {3, 3};
  platform::PolyPolygon(DC, Two, 6, Counts, 2);
  Canvas.Pen = platform::TPen{};
  Canvas.Brush = platform::TBrush{};
}

// Text, a picture, a picture with transparent corners and every shape call
// drawn on the page canvas, and a Windows metafile played into a rectangle.
void CanvasPage(TdeRTFEngine& Engine) {
  Run(Engine, 0.5, 0.5, 16, platform::clNavy, {platform::TFontStyle::fsBold}, u"The page canvas and a metafile");
  platform::TMetafileCanvas* Canvas = Engine.Canvas();
  if (Canvas == nullptr) return;
  Canvas->Font.Name = "Tahoma";
  Canvas->Font.SetSize(12);
  Canvas->Font.Color = platform::clMaroon;
  Canvas->Font.Style = {platform::TFontStyle::fsItalic};
  Canvas->TextOut(48, 96, u"Text drawn on the page canvas");
  Canvas->StretchDraw({48, 140, 240, 284}, RampBitmap(32, 24, true));
  CanvasCaption(*Canvas, 48, 290, u"A picture");
  Canvas->StretchDraw({288, 140, 432, 284}, RoundPicture(48));
  CanvasCaption(*Canvas, 288, 290, u"A picture with transparent corners");
  CanvasShapes(*Canvas);
  platform::TMetafile Windows = DemoWindowsMetafile();
  Engine.PlayMetafile(TdeRect{0.5, 6.0, 4.5, 8.0}, Windows);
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
  const char* const Sentences[] = {
      "The control reads the font and colour tables, the character formats and the alignment of each paragraph. ",
      "It lays the text out in the width of the rectangle and draws the lines that fit its height. ",
      "When a line no longer fits, the document engine begins a new page and the control goes on where it "
      "stopped. ",
      "Each stretch of a line reaches the page in its own font, size and colour, and the RTF writer places it "
      "where the control put it. ",
      "Quotes \\ldblquote like these\\rdblquote , an em dash \\emdash{} and the euro sign \\u8364? travel as "
      "characters of their own. ",
  };
  std::string Rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}{\\f1 Times New Roman;}}"
      "{\\colortbl;\\red0\\green0\\blue128;\\red128\\green0\\blue0;}"
      "\\pard\\f0\\fs28\\cf1\\b Rich text read from a file\\b0\\cf0\\par\\fs22 ";
  for (int Section = 1; Section <= 12; ++Section) {
    Rtf += Section % 3 == 0 ? "\\pard\\qj " : "\\pard ";
    Rtf += "{\\b Section " + std::to_string(Section) + ".} ";
    if (Section % 4 == 0) Rtf += "{\\i\\cf2 In italic maroon: }";
    if (Section % 5 == 0) Rtf += "{\\f1 In a serif face: }";
    for (int I = 0; I < 4; ++I) Rtf += Sentences[(Section + I) % 5];
    Rtf += "\\par ";
  }
  Rtf += "\\pard\\tab Item\\tab\\tab Quantity\\par\\tab Pencils\\tab\\tab 12\\par\\tab Rulers\\tab\\tab 4\\par";
  Rtf += "\\pard\\qr\\i The end of the rich text, on the following page.\\i0\\par}";
  return Rtf;
}

// Rich text exported from a stream and, as long as a file, from a file, so
// that it flows onto a second page.
void RichTextPages(TdeRTFEngine& Engine) {
  Engine.SetRichEditFactory(&CreatePlatformRichEdit);
  Run(Engine, 0.5, 0.5, 16, platform::clNavy, {platform::TFontStyle::fsBold}, u"Rich text from the rich-edit control");
  platform::TMemoryStream Stream;
  Stream.WriteString(kStreamRichText);
  Engine.ExportRichText(Stream, 0.5, 1.0, 7.9, 2.2, 0, -1, platform::clWhite);
  const std::u16string File = platform::CreateTempFile();
  if (File.empty()) return;
  try {
    platform::TFileStream Out(File, platform::fmCreate);
    Out.WriteString(LongRichText());
  } catch (const platform::EStreamError&) {
    platform::RemoveTempFile(File);
    return;
  }
  Engine.ExportRichText(File, 0.5, 2.4, 7.9, 10.2, 0, -1, platform::clWhite);
  platform::RemoveTempFile(File);
}

}  // namespace

void WriteDemoDocument(TdeRTFEngine& Engine) {
  using platform::TFontStyle;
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
  Engine.NewPage();
  Run(Engine, 0.5, 0.5, 11, platform::clBlue, {}, u"Visit www.example.com/docovia for more.");
  Run(Engine, 0.5, 10.5, 8, platform::clBlack, {}, u"Page three ends here {with braces} and a \\ backslash.");
  Engine.NewPage();
  PageFooter(Engine);
  FormattedParagraphs(Engine);
  TextBoxAndTabs(Engine);
  Table(Engine);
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
