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
    const double Radians = Angle * std::numbers::pi / 180.0;
    FCos = std::cos(Radians);
    FSin = std::sin(Radians);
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
    GlyphPathWriter& W = Of(User);
    GdipClosePathFigure(W.FPath);
    W.FLast = UnitsOf(To);
    return 0;
  }
  static int LineTo(const FT_Vector* To, void* User) {
    GlyphPathWriter& W = Of(User);
    const GdipPointF A = W.At(W.FLast), B = W.At(UnitsOf(To));
    GdipAddPathLine(W.FPath, A.X, A.Y, B.X, B.Y);
    W.FLast = UnitsOf(To);
    return 0;
  }
  // A quadratic segment is the cubic with its controls two thirds of the way
  // from its ends to the quadratic's control.
  static int ConicTo(const FT_Vector* Control, const FT_Vector* To, void* User) {
    GlyphPathWriter& W = Of(User);
    const Units C = UnitsOf(Control), E = UnitsOf(To);
    const auto Toward = [C](Units From) {
      return Units{From.X + (C.X - From.X) * 2 / 3, From.Y + (C.Y - From.Y) * 2 / 3};
    };
    W.AddCubic(Toward(W.FLast), Toward(E), E);
    return 0;
  }
  static int CubicTo(const FT_Vector* Control1, const FT_Vector* Control2, const FT_Vector* To, void* User) {
    Of(User).AddCubic(UnitsOf(Control1), UnitsOf(Control2), UnitsOf(To));
    return 0;
  }
  void AddCubic(Units C1, Units C2, Units To) {
    const GdipPointF P0 = At(FLast), P1 = At(C1), P2 = At(C2), P3 = At(To);
    GdipAddPathBezier(FPath, P0.X, P0.Y, P1.X, P1.Y, P2.X, P2.Y, P3.X, P3.Y);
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
  const GdipPointF P[4] = {Cell.Place(Left, Top), Cell.Place(Right, Top), Cell.Place(Right, Bottom),
                           Cell.Place(Left, Bottom)};
  for (int I = 0; I < 4; ++I) GdipAddPathLine(Path, P[I].X, P[I].Y, P[(I + 1) % 4].X, P[(I + 1) % 4].Y);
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
  const FT_Face Face = Screen.Face.Get();
  const auto Pixels = [&Screen](double Units) { return RoundOrZero(Units * Screen.Scale); };
  if (Font.Style.Contains(TFontStyle::fsUnderline)) {
    const int32_t Thickness = Pixels(Face->underline_thickness);
    AddLine(Path, Cell, Baseline - Pixels(Face->underline_position) - Thickness / 2, Thickness, Length);
  }
  if (Font.Style.Contains(TFontStyle::fsStrikeOut)) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face, FT_SFNT_OS2));
    const bool Known = os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0;
    const int32_t Position = Known ? Pixels(os2->yStrikeoutPosition) : Pixels(Face->units_per_EM / 4.0);
    const int32_t Thickness = Known ? Pixels(os2->yStrikeoutSize) : Pixels(Face->underline_thickness);
    AddLine(Path, Cell, Baseline - Position - Thickness / 2, Thickness, Length);
  }
}

// The outlines of the text as TextExtent lays it out, glyphs at whole-pixel
// pen positions on the rounded ascent, and its decorations.
bool AddText(GdiPlusPath* Path, const CellPlacement& Cell, const TFont& Font, const std::u16string& Text,
             int32_t CellWidth) {
  std::optional<ScreenFace> Screen = OpenScreenFace(Font);
  if (!Screen) return false;
  const FT_Face Face = Screen->Face.Get();
  const int32_t Baseline = RoundOrZero(Screen->Ascent * Screen->Scale);
  int64_t Pen = 0;
  for (size_t Pos = 0; Pos < Text.size() && Pen < CellWidth;) {
    const FT_UInt Glyph = FT_Get_Char_Index(Face, NextCodePoint(Text, Pos));
    if (FT_Load_Glyph(Face, Glyph, FT_LOAD_NO_SCALE) != 0) continue;
    if (Face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
      GlyphPathWriter(Path, Cell, Screen->Scale, static_cast<double>(Pen), Baseline).Write(Face->glyph->outline);
    Pen += RoundOrZero(static_cast<double>(Face->glyph->metrics.horiAdvance) * Screen->Scale);
  }
  AddDecorations(Path, Cell, Font, *Screen, Baseline, static_cast<double>(Pen));
  return true;
}

GdipARGB OpaqueARGB(TColor Color) {
  return 0xFF000000u | static_cast<GdipARGB>(GetRValue(Color)) << 16 | static_cast<GdipARGB>(GetGValue(Color)) << 8 |
         GetBValue(Color);
}

}  // namespace

void DrawRotatedText(Bitmap& Target, const TFont& Font, const std::u16string& Text, double X, double Y,
                     double Angle) {
  const TSize Extent = TextExtent(Font, Text);
  if (Extent.cx <= 0 || Extent.cy <= 0 || Target.Empty()) return;
  const CellPlacement Cell(X, Y, Angle);
  GdiPlusPath *Glyphs = nullptr, *CellEdge = nullptr;
  if (GdipCreatePath(GdipFillMode::Winding, &Glyphs) != GdipStatus::Ok) return;
  const PathPtr GlyphsOwner(Glyphs);
  if (GdipCreatePath(GdipFillMode::Winding, &CellEdge) != GdipStatus::Ok) return;
  const PathPtr CellEdgeOwner(CellEdge);
  if (!AddText(Glyphs, Cell, Font, Text, Extent.cx)) return;
  AddCellRectangle(CellEdge, Cell, 0, 0, Extent.cx, Extent.cy);
  TCanvas Canvas(Target);
  GdiPlusGraphics* Graphics = nullptr;
  if (GdipCreateFromHDC(Canvas.Handle(), &Graphics) != GdipStatus::Ok) return;
  // Deleting the graphics object writes the drawing into Target.
  const std::unique_ptr<GdiPlusGraphics, GraphicsDeleter> GraphicsOwner(Graphics);
  GdiPlusBrush* Ink = nullptr;
  if (GdipCreateSolidFill(OpaqueARGB(Font.Color), &Ink) != GdipStatus::Ok) return;
  const std::unique_ptr<GdiPlusBrush, BrushDeleter> InkOwner(Ink);
  GdipSetSmoothingMode(Graphics, GdipSmoothingMode::AntiAlias);
  GdipSetPixelOffsetMode(Graphics, GdipPixelOffsetMode::Half);
  // Glyph parts outside the text's cell are cut off, as the cell is all a
  // reader measures of the text.
  GdipSetClipPath(Graphics, CellEdge, GdipCombineMode::Replace);
  GdipFillPath(Graphics, Ink, Glyphs);
}

}  // namespace platform
