#include "platform/drawing/text_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

#include "platform/drawing/gdi.h"
#include "platform/drawing/gdiplus.h"
#include "platform/drawing/text_extent.h"
#include "platform/runtime/checked_number.h"
#include "platform/runtime/freetype_face.h"

namespace platform {

namespace {

struct PathDeleter {
  void operator()(GdiPlusPath* Path) const { GdipDeletePath(Path); }
};
using PathPtr = std::unique_ptr<GdiPlusPath, PathDeleter>;

struct GraphicsDeleter {
  void operator()(GdiPlusGraphics* Graphics) const { GdipDeleteGraphics(Graphics); }
};
struct BrushDeleter {
  void operator()(GdiPlusBrush* Brush) const { GdipDeleteBrush(Brush); }
};

// Places points of the unturned text cell (x along the text, y down from the
// cell's top, in pixels) on the target: turned by the angle around the
// cell's top-left corner, which lies at the origin given.
class CellPlacement {
 public:
  CellPlacement(double X, double Y, double Angle) : FX(X), FY(Y) {
    const double radians = Angle * std::numbers::pi / 180.0;
    FCos = std::cos(radians);
    FSin = std::sin(radians);
  }
  GdipPointF Place(double U, double V) const {
    return {static_cast<float>(FX + U * FCos + V * FSin), static_cast<float>(FY - U * FSin + V * FCos)};
  }

 private:
  double FX, FY, FCos, FSin;
};

// Adds one glyph's outline (font units, y upwards) with its origin at Pen on
// the baseline, figure by figure.
class GlyphPathWriter {
 public:
  GlyphPathWriter(GdiPlusPath* Path, const CellPlacement& Cell, double Scale, double Pen, double Baseline)
      : FPath(Path), FCell(Cell), FScale(Scale), FPen(Pen), FBaseline(Baseline) {}

  void Write(FT_Outline& Outline) {
    static const FT_Outline_Funcs kFuncs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    FT_Outline_Decompose(&Outline, &kFuncs, this);
    GdipClosePathFigure(FPath);
  }

 private:
  struct Units {
    double X, Y;
  };
  static Units UnitsOf(const FT_Vector* V) { return {static_cast<double>(V->x), static_cast<double>(V->y)}; }
  GdipPointF At(Units P) const { return FCell.Place(FPen + P.X * FScale, FBaseline - P.Y * FScale); }
  static GlyphPathWriter& Of(void* User) { return *static_cast<GlyphPathWriter*>(User); }

  static int MoveTo(const FT_Vector* To, void* User) {
    GlyphPathWriter& w = Of(User);
    GdipClosePathFigure(w.FPath);
    w.FLast = UnitsOf(To);
    return 0;
  }
  static int LineTo(const FT_Vector* To, void* User) {
    GlyphPathWriter& w = Of(User);
    const GdipPointF a = w.At(w.FLast), b = w.At(UnitsOf(To));
    GdipAddPathLine(w.FPath, a.X, a.Y, b.X, b.Y);
    w.FLast = UnitsOf(To);
    return 0;
  }
  // A quadratic segment is the cubic with its controls two thirds of the way
  // from its ends to the quadratic's control.
  static int ConicTo(const FT_Vector* Control, const FT_Vector* To, void* User) {
    GlyphPathWriter& w = Of(User);
    const Units c = UnitsOf(Control), e = UnitsOf(To);
    const auto toward = [c](Units From) {
      return Units{From.X + (c.X - From.X) * 2 / 3, From.Y + (c.Y - From.Y) * 2 / 3};
    };
    w.AddCubic(toward(w.FLast), toward(e), e);
    return 0;
  }
  static int CubicTo(const FT_Vector* Control1, const FT_Vector* Control2, const FT_Vector* To, void* User) {
    Of(User).AddCubic(UnitsOf(Control1), UnitsOf(Control2), UnitsOf(To));
    return 0;
  }
  void AddCubic(Units C1, Units C2, Units To) {
    const GdipPointF p0 = At(FLast), p1 = At(C1), p2 = At(C2), p3 = At(To);
    GdipAddPathBezier(FPath, p0.X, p0.Y, p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y);
    FLast = To;
  }

  GdiPlusPath* FPath;
  const CellPlacement& FCell;
  double FScale, FPen, FBaseline;
  Units FLast{0, 0};
};

// The rectangle (Left, Top)-(Right, Bottom) of the cell as a closed figure.
void AddCellRectangle(GdiPlusPath* Path, const CellPlacement& Cell, double Left, double Top, double Right,
                      double Bottom) {
  const GdipPointF p[4] = {Cell.Place(Left, Top), Cell.Place(Right, Top), Cell.Place(Right, Bottom),
                           Cell.Place(Left, Bottom)};
  for (int i = 0; i < 4; ++i) GdipAddPathLine(Path, p[i].X, p[i].Y, p[(i + 1) % 4].X, p[(i + 1) % 4].Y);
  GdipClosePathFigure(Path);
}

// A line across the text, Top and Thickness in pixels from the cell's top.
void AddLine(GdiPlusPath* Path, const CellPlacement& Cell, int32_t Top, int32_t Thickness, double Length) {
  AddCellRectangle(Path, Cell, 0, Top, Length, Top + std::max(Thickness, 1));
}

// Underline and strike-out where the font places them; a strike-out at a
// quarter of the em above the baseline when the font does not say.
void AddDecorations(GdiPlusPath* Path, const CellPlacement& Cell, const TFont& Font, const ScreenFace& Screen,
                    int32_t Baseline, double Length) {
  const FT_Face face = Screen.Face.Get();
  const auto pixels = [&Screen](double Units) { return RoundOrZero(Units * Screen.Scale); };
  if (Font.Style.Contains(TFontStyle::fsUnderline)) {
    const int32_t thickness = pixels(face->underline_thickness);
    AddLine(Path, Cell, Baseline - pixels(face->underline_position) - thickness / 2, thickness, Length);
  }
  if (Font.Style.Contains(TFontStyle::fsStrikeOut)) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool known = os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0;
    const int32_t position = known ? pixels(os2->yStrikeoutPosition) : pixels(face->units_per_EM / 4.0);
    const int32_t thickness = known ? pixels(os2->yStrikeoutSize) : pixels(face->underline_thickness);
    AddLine(Path, Cell, Baseline - position - thickness / 2, thickness, Length);
  }
}

// The outlines of the text as TextExtent lays it out, glyphs at whole-pixel
// pen positions on the rounded ascent, and its decorations.
bool AddText(GdiPlusPath* Path, const CellPlacement& Cell, const TFont& Font, const std::u16string& Text,
             int32_t CellWidth) {
  std::optional<ScreenFace> screen = OpenScreenFace(Font);
  if (!screen) return false;
  const FT_Face face = screen->Face.Get();
  const int32_t baseline = RoundOrZero(screen->Ascent * screen->Scale);
  int64_t pen = 0;
  for (size_t pos = 0; pos < Text.size() && pen < CellWidth;) {
    const FT_UInt glyph = FT_Get_Char_Index(face, NextCodePoint(Text, pos));
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0) continue;
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
      GlyphPathWriter(Path, Cell, screen->Scale, static_cast<double>(pen), baseline).Write(face->glyph->outline);
    pen += RoundOrZero(static_cast<double>(face->glyph->metrics.horiAdvance) * screen->Scale);
  }
  AddDecorations(Path, Cell, Font, *screen, baseline, static_cast<double>(pen));
  return true;
}

GdipARGB OpaqueARGB(TColor Color) {
  return 0xFF000000u | static_cast<GdipARGB>(GetRValue(Color)) << 16 | static_cast<GdipARGB>(GetGValue(Color)) << 8 |
         GetBValue(Color);
}

}  // namespace

void DrawRotatedText(Bitmap& Target, const TFont& Font, const std::u16string& Text, double X, double Y, double Angle) {
  const TSize extent = TextExtent(Font, Text);
  if (extent.cx <= 0 || extent.cy <= 0 || Target.Empty()) return;
  const CellPlacement cell(X, Y, Angle);
  GdiPlusPath *glyphs = nullptr, *cellEdge = nullptr;
  if (GdipCreatePath(GdipFillMode::Winding, &glyphs) != GdipStatus::Ok) return;
  const PathPtr glyphsOwner(glyphs);
  if (GdipCreatePath(GdipFillMode::Winding, &cellEdge) != GdipStatus::Ok) return;
  const PathPtr cellEdgeOwner(cellEdge);
  if (!AddText(glyphs, cell, Font, Text, extent.cx)) return;
  AddCellRectangle(cellEdge, cell, 0, 0, extent.cx, extent.cy);
  TCanvas canvas(Target);
  GdiPlusGraphics* graphics = nullptr;
  if (GdipCreateFromHDC(canvas.Handle(), &graphics) != GdipStatus::Ok) return;
  // Deleting the graphics object writes the drawing into Target.
  const std::unique_ptr<GdiPlusGraphics, GraphicsDeleter> graphicsOwner(graphics);
  GdiPlusBrush* ink = nullptr;
  if (GdipCreateSolidFill(OpaqueARGB(Font.Color), &ink) != GdipStatus::Ok) return;
  const std::unique_ptr<GdiPlusBrush, BrushDeleter> inkOwner(ink);
  GdipSetSmoothingMode(graphics, GdipSmoothingMode::AntiAlias);
  GdipSetPixelOffsetMode(graphics, GdipPixelOffsetMode::Half);
  // Glyph parts outside the text's cell are cut off, as the cell is all a
  // reader measures of the text.
  GdipSetClipPath(graphics, cellEdge, GdipCombineMode::Replace);
  GdipFillPath(graphics, ink, glyphs);
}

}  // namespace platform
