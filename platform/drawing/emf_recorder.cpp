#include "platform/drawing/emf_recorder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/drawing/emf_format.h"
#include "platform/drawing/metafile_dib.h"
#include "platform/runtime/unicode_transcoders.h"

namespace platform {

namespace {

// Logical units per device pixel.
constexpr double kScale = 16.0;

constexpr uint32_t kTransparent = 1;
constexpr uint32_t kAlternate = 1;
constexpr uint32_t kWinding = 2;

// Pen styles of a geometric pen.
constexpr uint32_t kGeometric = 0x00010000;
constexpr uint32_t kUserStyle = 0x7;
constexpr uint32_t kEndCapRound = 0x0000, kEndCapSquare = 0x0100, kEndCapFlat = 0x0200;
constexpr uint32_t kJoinRound = 0x0000, kJoinBevel = 0x1000, kJoinMiter = 0x2000;

// Clip combination of a clip path.
uint32_t RegionMode(GdipCombineMode Mode) {
  switch (Mode) {
    case GdipCombineMode::Intersect: return 1;  // RGN_AND
    case GdipCombineMode::Union: return 2;      // RGN_OR
    case GdipCombineMode::Xor: return 3;        // RGN_XOR
    case GdipCombineMode::Exclude: return 4;    // RGN_DIFF
    default: return 5;                          // RGN_COPY
  }
}

uint32_t ColorRef(GdipARGB C) { return ((C >> 16) & 0xFF) | (C & 0xFF00) | ((C & 0xFF) << 16); }

constexpr uint32_t kSrcCopy = 0x00CC0020;

}  // namespace

TEmfRecorder::TEmfRecorder(int32_t Width, int32_t Height) : TMetafileRecorder(Width, Height), FWriter(Width, Height) {
  Add(EMR_SETMAPMODE, TRecordBytes().U32(MM_ANISOTROPIC));
  Add(EMR_SETWINDOWEXTEX, TRecordBytes().I32(Logical(std::max(Width, 1))).I32(Logical(std::max(Height, 1))));
  Add(EMR_SETVIEWPORTEXTEX, TRecordBytes().I32(std::max(Width, 1)).I32(std::max(Height, 1)));
  Add(EMR_SETBKMODE, TRecordBytes().U32(kTransparent));
}

void TEmfRecorder::Add(uint32_t Type, const TRecordBytes& Payload) {
  if (Ok() && !FWriter.Add(Type, Payload)) FFailed = true;
}

int32_t TEmfRecorder::Logical(double Pixels) const {
  return static_cast<int32_t>(std::nearbyint(ClampCoordinate(Pixels) * kScale));
}

void TEmfRecorder::AddPoints(uint32_t Type, uint32_t Type16, const std::vector<double>& XY) {
  if (XY.empty()) return;
  std::vector<int32_t> L;
  L.reserve(XY.size());
  int32_t Lo = 0, Hi = 0;
  for (double V : XY) {
    L.push_back(Logical(V));
    Lo = std::min(Lo, L.back());
    Hi = std::max(Hi, L.back());
  }
  const bool Short = Lo >= std::numeric_limits<int16_t>::min() && Hi <= std::numeric_limits<int16_t>::max();
  TRecordBytes R;
  R.I32(0).I32(0).I32(-1).I32(-1);  // bounds are optional for path records
  R.U32(static_cast<uint32_t>(L.size() / 2));
  for (int32_t V : L) {
    if (Short)
      R.I16(static_cast<int16_t>(V));
    else
      R.I32(V);
  }
  Add(Short ? Type16 : Type, R);
}

void TEmfRecorder::AddPath(const PathData& Path) {
  Add(EMR_BEGINPATH, TRecordBytes());
  std::vector<double> Run;
  PathData::Kind RunKind = PathData::Kind::Line;
  auto FlushRun = [&] {
    if (RunKind == PathData::Kind::Line)
      AddPoints(EMR_POLYLINETO, EMR_POLYLINETO16, Run);
    else
      AddPoints(EMR_POLYBEZIERTO, EMR_POLYBEZIERTO16, Run);
    Run.clear();
  };
  for (const PathData::Step& S : Path.Steps) {
    if (S.K != RunKind || S.K == PathData::Kind::Start || S.K == PathData::Kind::Close) FlushRun();
    switch (S.K) {
      case PathData::Kind::Start: Add(EMR_MOVETOEX, TRecordBytes().I32(Logical(S.X[0])).I32(Logical(S.Y[0]))); break;
      case PathData::Kind::Line:
      case PathData::Kind::Curve:
        RunKind = S.K;
        for (int I = 0; I < (S.K == PathData::Kind::Line ? 1 : 3); ++I) {
          Run.push_back(S.X[I]);
          Run.push_back(S.Y[I]);
        }
        break;
      case PathData::Kind::Close: Add(EMR_CLOSEFIGURE, TRecordBytes()); break;
    }
  }
  FlushRun();
  Add(EMR_ENDPATH, TRecordBytes());
}

void TEmfRecorder::PathBounds(const PathData& Path, double Margin) {
  const TPictureRect Box = PathBox(Path);
  if (Box.Empty()) return;
  // The picture's bounds never reach past its own rectangle.
  const double X0 = std::max(std::floor(Box.Left - Margin), 0.0);
  const double Y0 = std::max(std::floor(Box.Top - Margin), 0.0);
  const double X1 = std::min(std::ceil(Box.Right + Margin), Width() - 1.0);
  const double Y1 = std::min(std::ceil(Box.Bottom + Margin), Height() - 1.0);
  if (X1 >= X0 && Y1 >= Y0)
    FWriter.AddBounds(static_cast<int32_t>(X0), static_cast<int32_t>(Y0), static_cast<int32_t>(X1),
                      static_cast<int32_t>(Y1));
}

void TEmfRecorder::SelectBrush(uint32_t Color, uint32_t Style, uint32_t Hatch) {
  if (FBrush != 0 && FBrushColor == Color && FBrushStyle == Style && FBrushHatch == Hatch) return;
  const uint32_t Slot = FWriter.NewObject();
  if (Slot == 0) {
    FFailed = true;
    return;
  }
  Add(EMR_CREATEBRUSHINDIRECT, TRecordBytes().U32(Slot).U32(Style).U32(Color).U32(Hatch));
  Add(EMR_SELECTOBJECT, TRecordBytes().U32(Slot));
  if (FBrush != 0) {
    Add(EMR_DELETEOBJECT, TRecordBytes().U32(FBrush));
    FWriter.FreeObject(FBrush);
  }
  FBrush = Slot;
  FBrushColor = Color;
  FBrushStyle = Style;
  FBrushHatch = Hatch;
}

// A pen of the canvas: its style, round ends and joins, at least a pixel wide.
void TEmfRecorder::SelectShapePen(const TPen& Pen) {
  TPenKey Key;
  // The pen styles run as the record's styles do, solid to inside frame.
  Key.Style = kGeometric | kEndCapRound | kJoinRound | static_cast<uint32_t>(Pen.Style);
  Key.Width = static_cast<uint32_t>(Logical(std::max(Pen.Width, 1)));
  Key.Color = Pen.Color & 0xFFFFFF;
  SelectPen(Key);
}

void TEmfRecorder::SelectShapeBrush(const TBrush& Brush) {
  using BS = TBrushStyle;
  switch (Brush.Style) {
    case BS::bsSolid: return SelectBrush(Brush.Color & 0xFFFFFF);
    case BS::bsClear: return SelectBrush(0, 1);
    default: {
      static constexpr BS kHatches[] = {BS::bsHorizontal, BS::bsVertical, BS::bsFDiagonal,
                                        BS::bsBDiagonal,  BS::bsCross,    BS::bsDiagCross};
      const auto Hatch = std::find(std::begin(kHatches), std::end(kHatches), Brush.Style) - std::begin(kHatches);
      return SelectBrush(Brush.Color & 0xFFFFFF, 2, static_cast<uint32_t>(Hatch));
    }
  }
}

void TEmfRecorder::SelectPen(const TPenKey& Key) {
  if (FPen != 0 && FPenKey == Key) return;
  const uint32_t Slot = FWriter.NewObject();
  if (Slot == 0) {
    FFailed = true;
    return;
  }
  TRecordBytes R;
  R.U32(Slot);
  R.U32(0).U32(0).U32(0).U32(0);  // no brush bitmap
  R.U32(Key.Style).U32(Key.Width).U32(0).U32(Key.Color).U32(0);
  R.U32(static_cast<uint32_t>(Key.Dash.size()));
  for (uint32_t D : Key.Dash) R.U32(D);
  Add(EMR_EXTCREATEPEN, R);
  Add(EMR_SELECTOBJECT, TRecordBytes().U32(Slot));
  if (FPen != 0) {
    Add(EMR_DELETEOBJECT, TRecordBytes().U32(FPen));
    FWriter.FreeObject(FPen);
  }
  FPen = Slot;
  FPenKey = Key;
}

void TEmfRecorder::SetFillMode(GdipFillMode Fill) {
  const int32_t Mode = Fill == GdipFillMode::Winding ? kWinding : kAlternate;
  if (Mode == FFillMode) return;
  Add(EMR_SETPOLYFILLMODE, TRecordBytes().U32(static_cast<uint32_t>(Mode)));
  FFillMode = Mode;
}

// Readers agree on a constant alpha over opaque pixels, where they differ on
// pixels with alpha of their own; the path clips the blend to the shape.
void TEmfRecorder::FillTranslucent(const PathData& Path, GdipARGB Color) {
  Add(EMR_SAVEDC, TRecordBytes());
  AddPath(Path);
  Add(EMR_SELECTCLIPPATH, TRecordBytes().U32(RegionMode(GdipCombineMode::Intersect)));
  const TPictureRect Box = PathBox(Path);
  const int32_t L = Logical(Box.Left), T = Logical(Box.Top);
  const int32_t W = std::max(Logical(Box.Right) - L, 1), H = std::max(Logical(Box.Bottom) - T, 1);
  TRecordBytes Info;
  Info.U32(40).I32(1).I32(1).U16(1).U16(32).U32(0).U32(4).I32(3780).I32(3780).U32(0).U32(0);
  constexpr uint32_t kFixed = 108;
  TRecordBytes R;
  R.I32(0).I32(0).I32(-1).I32(-1);
  R.I32(L).I32(T).I32(W).I32(H);
  R.U8(0).U8(0).U8(static_cast<uint8_t>(Color >> 24)).U8(0);  // source over, constant alpha only
  R.I32(0).I32(0);
  R.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0);
  R.U32(0).U32(0);
  R.U32(kFixed).U32(40).U32(kFixed + 40).U32(4);
  R.I32(1).I32(1);
  R.Bytes(Info.Data()).U8(Color & 0xFF).U8((Color >> 8) & 0xFF).U8((Color >> 16) & 0xFF).U8(0xFF);
  Add(EMR_ALPHABLEND, R);
  Add(EMR_RESTOREDC, TRecordBytes().I32(-1));
}

bool TEmfRecorder::FillPath(const PathData& Path, GdipFillMode Fill, GdipARGB Color) {
  if (!Ok()) return false;
  if (Path.Steps.empty()) return true;
  SetFillMode(Fill);
  if ((Color >> 24) != 0xFF) {
    FillTranslucent(Path, Color);
    PathBounds(Path, 0);
    return Ok();
  }
  SelectBrush(ColorRef(Color));
  AddPath(Path);
  Add(EMR_FILLPATH, TRecordBytes().I32(0).I32(0).I32(-1).I32(-1));
  PathBounds(Path, 0);
  return Ok();
}

bool TEmfRecorder::StrokePath(const PathData& Path, const TRecordedPen& Pen) {
  if (!Ok()) return false;
  if (Path.Steps.empty()) return true;
  TPenKey Key;
  const double Width = std::isfinite(Pen.Width) && Pen.Width > 0 ? Pen.Width : 1.0;
  Key.Width = static_cast<uint32_t>(std::max(Logical(std::min(Width, kMaxCoordinate)), 1));
  Key.Color = ColorRef(Pen.Color);
  Key.Style = kGeometric;
  const bool Dashed = !Pen.Dash.empty();
  const GdipLineCap Cap = Dashed ? (Pen.DashCap == GdipDashCap::Round ? GdipLineCap::Round : GdipLineCap::Flat)
                                 : Pen.Cap;
  Key.Style |= Cap == GdipLineCap::Round ? kEndCapRound : Cap == GdipLineCap::Square ? kEndCapSquare : kEndCapFlat;
  Key.Style |= Pen.Join == GdipLineJoin::Round ? kJoinRound : Pen.Join == GdipLineJoin::Bevel ? kJoinBevel : kJoinMiter;
  if (Dashed) {
    Key.Style |= kUserStyle;
    for (double D : Pen.Dash) Key.Dash.push_back(static_cast<uint32_t>(std::max(Logical(D * Width), 1)));
  }
  SelectPen(Key);
  const int32_t Limit = std::isfinite(Pen.MiterLimit) ? static_cast<int32_t>(std::clamp(Pen.MiterLimit, 1.0, 1000.0))
                                                      : 10;
  if (Limit != FMiterLimit) {
    Add(EMR_SETMITERLIMIT, TRecordBytes().U32(static_cast<uint32_t>(Limit)));
    FMiterLimit = Limit;
  }
  AddPath(Path);
  Add(EMR_STROKEPATH, TRecordBytes().I32(0).I32(0).I32(-1).I32(-1));
  PathBounds(Path, Width / 2 + 1);
  return Ok();
}

void TEmfRecorder::AddClipSteps(const RegionData& Clip) {
  for (const RegionStep& S : Clip.Steps) {
    if (S.Region) {
      AddClipSteps(*S.Region);
      continue;
    }
    if (!S.Path) continue;
    SetFillMode(S.Fill);
    AddPath(*S.Path);
    Add(EMR_SELECTCLIPPATH, TRecordBytes().U32(RegionMode(S.Mode)));
  }
}

bool TEmfRecorder::SetClip(const RegionData& Clip) {
  if (!Ok()) return false;
  // A copy of no region data is the default clip: nothing clipped.
  Add(EMR_EXTSELECTCLIPRGN, TRecordBytes().U32(0).U32(RegionMode(GdipCombineMode::Replace)));
  AddClipSteps(Clip);
  return Ok();
}

bool TEmfRecorder::DrawImage(cairo_surface_t* Pixels, const TPictureRect& Rect) {
  if (!Ok()) return false;
  TDibPixels Dib;
  if (!MakeDib(Pixels, Dib)) return false;
  const int32_t DX = Logical(Rect.Left), DY = Logical(Rect.Top);
  const int32_t DW = std::max(Logical(Rect.Right) - DX, 1), DH = std::max(Logical(Rect.Bottom) - DY, 1);
  const uint32_t InfoSize = static_cast<uint32_t>(Dib.Info.size());
  const uint32_t BitsSize = static_cast<uint32_t>(Dib.Bits.size());
  TRecordBytes R;
  R.Reserve(128 + InfoSize + BitsSize);
  // The picture's rectangle in device pixels: readers place and clip the
  // picture by it.
  const auto Edge = [](double V, bool Up) {
    return static_cast<int32_t>(Up ? std::ceil(ClampCoordinate(V)) : std::floor(ClampCoordinate(V)));
  };
  R.I32(Edge(Rect.Left, false)).I32(Edge(Rect.Top, false)).I32(Edge(Rect.Right, true)).I32(Edge(Rect.Bottom, true));
  if (Dib.Alpha) {
    constexpr uint32_t kFixed = 108;
    R.I32(DX).I32(DY).I32(DW).I32(DH);
    R.U8(0).U8(0).U8(255).U8(1);  // source over, constant alpha 255, alpha per pixel
    R.I32(0).I32(0);
    R.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0);
    R.U32(0).U32(0);  // background colour, RGB usage
    R.U32(kFixed).U32(InfoSize).U32(kFixed + InfoSize).U32(BitsSize);
    R.I32(Dib.Width).I32(Dib.Height);
    R.Bytes(Dib.Info).Bytes(Dib.Bits);
    Add(EMR_ALPHABLEND, R);
  } else {
    constexpr uint32_t kFixed = 80;
    R.I32(DX).I32(DY).I32(0).I32(0).I32(Dib.Width).I32(Dib.Height);
    R.U32(kFixed).U32(InfoSize).U32(kFixed + InfoSize).U32(BitsSize);
    R.U32(0).U32(kSrcCopy).I32(DW).I32(DH);
    R.Bytes(Dib.Info).Bytes(Dib.Bits);
    Add(EMR_STRETCHDIBITS, R);
  }
  PathData Box;
  Box.Steps = {{PathData::Kind::Start, {Rect.Left}, {Rect.Top}}, {PathData::Kind::Line, {Rect.Right}, {Rect.Bottom}}};
  PathBounds(Box, 0);
  return Ok();
}

void TEmfRecorder::AddPolyPolygon(const TRecordedShape& S) {
  uint64_t Total = 0;
  for (int32_t C : S.Counts) Total += static_cast<uint64_t>(std::max(C, 0));
  if (S.Counts.empty() || Total > S.Points.size()) return;
  int32_t Lo = 0, Hi = 0;
  for (size_t I = 0; I < Total; ++I)
    for (int32_t V : {Logical(S.Points[I].X), Logical(S.Points[I].Y)}) {
      Lo = std::min(Lo, V);
      Hi = std::max(Hi, V);
    }
  const bool Short = Lo >= std::numeric_limits<int16_t>::min() && Hi <= std::numeric_limits<int16_t>::max();
  TRecordBytes R;
  R.I32(0).I32(0).I32(-1).I32(-1).U32(static_cast<uint32_t>(S.Counts.size())).U32(static_cast<uint32_t>(Total));
  for (int32_t C : S.Counts) R.U32(static_cast<uint32_t>(std::max(C, 0)));
  for (size_t I = 0; I < Total; ++I)
    for (int32_t V : {Logical(S.Points[I].X), Logical(S.Points[I].Y)}) {
      if (Short)
        R.I16(static_cast<int16_t>(V));
      else
        R.I32(V);
    }
  Add(Short ? EMR_POLYPOLYGON16 : EMR_POLYPOLYGON, R);
}

bool TEmfRecorder::Shape(const TRecordedShape& S) {
  if (!Ok()) return false;
  using K = TShapeKind;
  const size_t Needed = S.Kind == K::skLine || S.Kind == K::skRectangle || S.Kind == K::skEllipse ? 2
                        : S.Kind == K::skRoundRect                                                ? 3
                        : S.Kind == K::skArc || S.Kind == K::skChord || S.Kind == K::skPie        ? 4
                                                                                                  : 2;
  if (S.Points.size() < Needed) return true;
  SelectShapePen(S.Pen);
  const bool Filled = S.Kind != K::skLine && S.Kind != K::skArc && S.Kind != K::skPolyline && S.Kind != K::skPolyBezier;
  if (Filled) {
    SelectShapeBrush(S.Brush);
    SetFillMode(S.Winding ? GdipFillMode::Winding : GdipFillMode::Alternate);
  }
  TRecordBytes Box;
  for (size_t I = 0; I < std::min(Needed, size_t{4}); ++I) Box.I32(Logical(S.Points[I].X)).I32(Logical(S.Points[I].Y));
  std::vector<double> XY;
  for (const TPoint& P : S.Points) {
    XY.push_back(P.X);
    XY.push_back(P.Y);
  }
  switch (S.Kind) {
    case K::skLine:
      Add(EMR_MOVETOEX, TRecordBytes().I32(Logical(S.Points[0].X)).I32(Logical(S.Points[0].Y)));
      Add(EMR_LINETO, TRecordBytes().I32(Logical(S.Points[1].X)).I32(Logical(S.Points[1].Y)));
      break;
    case K::skRectangle: Add(EMR_RECTANGLE, Box); break;
    case K::skEllipse: Add(EMR_ELLIPSE, Box); break;
    case K::skRoundRect: Add(EMR_ROUNDRECT, Box); break;
    case K::skArc: Add(EMR_ARC, Box); break;
    case K::skChord: Add(EMR_CHORD, Box); break;
    case K::skPie: Add(EMR_PIE, Box); break;
    case K::skPolygon: AddPoints(EMR_POLYGON, EMR_POLYGON16, XY); break;
    case K::skPolyline: AddPoints(EMR_POLYLINE, EMR_POLYLINE16, XY); break;
    case K::skPolyBezier: AddPoints(EMR_POLYBEZIER, EMR_POLYBEZIER16, XY); break;
    case K::skPolyPolygon: AddPolyPolygon(S); break;
  }
  // A rounded rectangle's third point is a size, and the radials of an arc
  // may lie anywhere: neither widens the picture.
  const size_t Spanned = S.Kind == K::skRoundRect || Needed == 4 ? 2 : S.Points.size();
  PathData Span;
  for (size_t I = 0; I < Spanned; ++I)
    Span.Steps.push_back(
        {I == 0 ? PathData::Kind::Start : PathData::Kind::Line, {double(S.Points[I].X)}, {double(S.Points[I].Y)}});
  PathBounds(Span, std::max(S.Pen.Width, 1) / 2.0 + 1);
  return Ok();
}

void TEmfRecorder::SelectFont(const TFont& Font) {
  TRecordBytes L;
  L.I32(Logical(Font.Height())).I32(0).I32(0).I32(0);
  L.I32(Font.Style.Contains(TFontStyle::fsBold) ? 700 : 400);
  L.U8(Font.Style.Contains(TFontStyle::fsItalic)).U8(Font.Style.Contains(TFontStyle::fsUnderline));
  L.U8(Font.Style.Contains(TFontStyle::fsStrikeOut)).U8(Font.Charset).U8(0).U8(0).U8(0).U8(0);
  // The face name: 32 UTF-16 units, the last a terminating zero.
  const std::u16string Face = Utf8ToUtf16(Font.Name).substr(0, 31);
  for (size_t I = 0; I < 32; ++I) L.U16(I < Face.size() ? Face[I] : 0);
  if (FFont != 0 && FFontKey == L.Data()) return;
  const uint32_t Slot = FWriter.NewObject();
  if (Slot == 0) {
    FFailed = true;
    return;
  }
  Add(EMR_EXTCREATEFONTINDIRECTW, TRecordBytes().U32(Slot).Bytes(L.Data()));
  Add(EMR_SELECTOBJECT, TRecordBytes().U32(Slot));
  if (FFont != 0) {
    Add(EMR_DELETEOBJECT, TRecordBytes().U32(FFont));
    FWriter.FreeObject(FFont);
  }
  FFont = Slot;
  FFontKey = L.Data();
}

bool TEmfRecorder::TextOut(double X, double Y, const std::u16string& Text, const TFont& Font) {
  if (!Ok()) return false;
  if (Text.empty()) return true;
  if (Text.size() > kMaxRecordedText) return false;
  SelectFont(Font);
  const uint32_t Color = Font.Color & 0xFFFFFF;
  if (Color != FTextColor) {
    Add(EMR_SETTEXTCOLOR, TRecordBytes().U32(Color));
    FTextColor = Color;
  }
  const std::vector<int32_t> Advances = CharacterAdvances(Font, Text);
  constexpr uint32_t kFixed = 76;
  const uint32_t StringBytes = static_cast<uint32_t>((Text.size() * 2 + 3) & ~size_t{3});
  TRecordBytes R;
  R.I32(0).I32(0).I32(-1).I32(-1);
  // Scales from page units (sixteenths of a 96 dpi pixel) to hundredths of a millimetre.
  const float Scale = static_cast<float>(2540.0 / (kMetafilePixelsPerInch * kScale));
  R.U32(1).F32(Scale).F32(Scale);  // compatible graphics mode
  R.I32(Logical(X)).I32(Logical(Y)).U32(static_cast<uint32_t>(Text.size())).U32(kFixed).U32(0);
  R.I32(0).I32(0).I32(-1).I32(-1);
  R.U32(kFixed + StringBytes);
  for (char16_t C : Text) R.U16(C);
  R.Pad4();
  double TextWidth = 0;
  for (int32_t A : Advances) {
    R.I32(Logical(A));
    TextWidth += A;
  }
  Add(EMR_EXTTEXTOUTW, R);
  // Ascent and descent come to about a quarter more than an em height.
  const double CellHeight = std::abs(Font.Height()) * 1.25;
  PathData Cell;
  Cell.Steps = {{PathData::Kind::Start, {X}, {Y}}, {PathData::Kind::Line, {X + TextWidth}, {Y + CellHeight}}};
  PathBounds(Cell, 0);
  return Ok();
}

std::string TEmfRecorder::Finish() {
  if (FFinished) return {};
  FFinished = true;
  return FWriter.Finish();
}

}  // namespace platform
