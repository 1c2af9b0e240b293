#include "platform/drawing/wmf_recorder.h"

#include <algorithm>
#include <cmath>

#include "platform/drawing/emf_writer.h"
#include "platform/drawing/metafile_dib.h"
#include "platform/drawing/wmf_format.h"
#include "platform/runtime/codepage1252.h"

namespace platform {

namespace {

constexpr int32_t kMaxLogical = 32000;
// Points of one polygon record at most: its counts are 16-bit.
constexpr size_t kMaxRecordPoints = 0x7FF0;

uint32_t ColorRef(GdipARGB C) { return ((C >> 16) & 0xFF) | (C & 0xFF00) | ((C & 0xFF) << 16); }

// The bounding box of a clip, as near as rectangles come: intersections
// narrow it, unions widen it, and an excluded part leaves it as it is.
TPictureRect ClipBox(const RegionData& Clip, TPictureRect Box) {
  for (const RegionStep& S : Clip.Steps) {
    const TPictureRect Step = S.Region ? ClipBox(*S.Region, Box) : S.Path ? PathBox(*S.Path) : TPictureRect{};
    switch (S.Mode) {
      case GdipCombineMode::Replace: Box = Step; break;
      case GdipCombineMode::Intersect:
        Box = {std::max(Box.Left, Step.Left), std::max(Box.Top, Step.Top), std::min(Box.Right, Step.Right),
               std::min(Box.Bottom, Step.Bottom)};
        break;
      case GdipCombineMode::Union:
      case GdipCombineMode::Xor:
        if (Box.Empty())
          Box = Step;
        else if (!Step.Empty())
          Box = {std::min(Box.Left, Step.Left), std::min(Box.Top, Step.Top), std::max(Box.Right, Step.Right),
                 std::max(Box.Bottom, Step.Bottom)};
        break;
      default: break;
    }
  }
  return Box;
}

}  // namespace

TWmfRecorder::TWmfRecorder(int32_t Width, int32_t Height) : TMetafileRecorder(Width, Height) {
  const int32_t Longest = std::max({Width, Height, 1});
  for (int32_t S = 16; S >= 1; S /= 2) {
    if (static_cast<int64_t>(Longest) * S <= kMaxLogical || S == 1) {
      FScale = S;
      break;
    }
  }
  Add(META_SETMAPMODE, TRecordBytes().U16(8));  // anisotropic
  Add(META_SETWINDOWORG, TRecordBytes().I16(0).I16(0));
  Add(META_SETWINDOWEXT, TRecordBytes().I16(Logical(std::max(Height, 1))).I16(Logical(std::max(Width, 1))));
  Add(META_SETBKMODE, TRecordBytes().U16(1));  // transparent
  // The state every clip starts from again.
  Add(META_SAVEDC, TRecordBytes());
}

void TWmfRecorder::Add(uint16_t Function, const TRecordBytes& Params) {
  if (!Ok()) return;
  const uint64_t Words = 3 + (Params.Size() + 1) / 2;
  if (Words * 2 > UINT32_MAX || FRecords.size() + Words * 2 + 64 > kMaxMetafileBytes) {
    FFailed = true;
    return;
  }
  TRecordBytes Head;
  Head.U32(static_cast<uint32_t>(Words)).U16(Function);
  FRecords += Head.Data();
  FRecords += Params.Data();
  if (Params.Size() % 2 != 0) FRecords.push_back('\0');
  FMaxRecordWords = std::max(FMaxRecordWords, static_cast<uint32_t>(Words));
}

int16_t TWmfRecorder::Logical(double Pixels) const {
  const double V = std::nearbyint(ClampCoordinate(Pixels) * FScale);
  return static_cast<int16_t>(std::clamp(V, -32767.0, 32767.0));
}

std::vector<TWmfRecorder::TFigure> TWmfRecorder::Flatten(const PathData& Path) const {
  std::vector<TFigure> Figures;
  double LX = 0, LY = 0;
  auto Point = [&](double X, double Y) {
    Figures.back().XY.push_back(Logical(X));
    Figures.back().XY.push_back(Logical(Y));
    LX = X;
    LY = Y;
  };
  for (const PathData::Step& S : Path.Steps) {
    if (S.K == PathData::Kind::Start) Figures.emplace_back();
    if (Figures.empty()) continue;
    switch (S.K) {
      case PathData::Kind::Start:
      case PathData::Kind::Line: Point(S.X[0], S.Y[0]); break;
      case PathData::Kind::Curve: {
        const double X0 = LX, Y0 = LY;
        const double Length = std::hypot(S.X[0] - X0, S.Y[0] - Y0) + std::hypot(S.X[1] - S.X[0], S.Y[1] - S.Y[0]) +
                              std::hypot(S.X[2] - S.X[1], S.Y[2] - S.Y[1]);
        const int N = std::isfinite(Length) ? std::clamp(static_cast<int>(Length / 2), 2, 64) : 2;
        for (int I = 1; I <= N; ++I) {
          const double T = static_cast<double>(I) / N, U = 1 - T;
          const double A = U * U * U, B = 3 * U * U * T, C = 3 * U * T * T, D = T * T * T;
          Point(A * X0 + B * S.X[0] + C * S.X[1] + D * S.X[2], A * Y0 + B * S.Y[0] + C * S.Y[1] + D * S.Y[2]);
        }
        break;
      }
      case PathData::Kind::Close: Figures.back().Closed = true; break;
    }
  }
  return Figures;
}

uint16_t TWmfRecorder::NewObject() {
  const auto Free = std::find(FSlots.begin(), FSlots.end(), false);
  if (Free != FSlots.end()) {
    *Free = true;
    return static_cast<uint16_t>(Free - FSlots.begin());
  }
  FSlots.push_back(true);
  return static_cast<uint16_t>(FSlots.size() - 1);
}

void TWmfRecorder::Select(uint16_t Function, const TRecordBytes& Params, TSelection& In) {
  if (In.Slot >= 0 && In.Key == Params.Data()) {
    if (!In.Selected) Add(META_SELECTOBJECT, TRecordBytes().U16(static_cast<uint16_t>(In.Slot)));
    In.Selected = true;
    return;
  }
  const uint16_t New = NewObject();
  Add(Function, Params);
  Add(META_SELECTOBJECT, TRecordBytes().U16(New));
  if (In.Slot >= 0) {
    Add(META_DELETEOBJECT, TRecordBytes().U16(static_cast<uint16_t>(In.Slot)));
    FSlots[static_cast<size_t>(In.Slot)] = false;
  }
  In = {New, Params.Data(), true};
}

bool TWmfRecorder::FillPath(const PathData& Path, GdipFillMode Fill, GdipARGB Color) {
  if (!Ok()) return false;
  std::vector<TFigure> Figures = Flatten(Path);
  std::erase_if(Figures, [](const TFigure& F) { return F.XY.size() < 6; });
  if (Figures.empty()) return true;
  Select(META_CREATEBRUSHINDIRECT, TRecordBytes().U16(0).U32(ColorRef(Color)).U16(0), FBrush);
  Select(META_CREATEPENINDIRECT, TRecordBytes().U16(5).I16(0).I16(0).U32(0), FPen);  // no outline
  const int32_t Mode = Fill == GdipFillMode::Winding ? 2 : 1;
  if (Mode != FFillMode) {
    Add(META_SETPOLYFILLMODE, TRecordBytes().U16(static_cast<uint16_t>(Mode)));
    FFillMode = Mode;
  }
  TRecordBytes Counts, Points;
  size_t Total = 0, Count = 0;
  for (const TFigure& F : Figures) {
    // A shape too large for one record keeps its first polygons.
    if (Total + F.XY.size() / 2 > kMaxRecordPoints) break;
    Counts.U16(static_cast<uint16_t>(F.XY.size() / 2));
    for (int16_t V : F.XY) Points.I16(V);
    Total += F.XY.size() / 2;
    ++Count;
  }
  if (Count == 0) return true;
  TRecordBytes R;
  R.U16(static_cast<uint16_t>(Count)).Bytes(Counts.Data()).Bytes(Points.Data());
  Add(META_POLYPOLYGON, R);
  return Ok();
}

bool TWmfRecorder::StrokePath(const PathData& Path, const TRecordedPen& Pen) {
  if (!Ok()) return false;
  const std::vector<TFigure> Figures = Flatten(Path);
  const double Width = std::isfinite(Pen.Width) && Pen.Width > 0 ? Pen.Width : 1.0;
  uint16_t Style = Pen.Dash.empty() ? 0 : 1;
  Style |= Pen.Cap == GdipLineCap::Round ? 0x0000 : Pen.Cap == GdipLineCap::Square ? 0x0100 : 0x0200;
  Style |= Pen.Join == GdipLineJoin::Round ? 0x0000 : Pen.Join == GdipLineJoin::Bevel ? 0x1000 : 0x2000;
  Select(META_CREATEPENINDIRECT,
         TRecordBytes().U16(Style).I16(std::max<int16_t>(Logical(Width), 1)).I16(0).U32(ColorRef(Pen.Color)), FPen);
  Select(META_CREATEBRUSHINDIRECT, TRecordBytes().U16(1).U32(0).U16(0), FBrush);  // hollow
  for (const TFigure& F : Figures) {
    const size_t N = std::min(F.XY.size() / 2, kMaxRecordPoints);
    if (N < 2) continue;
    TRecordBytes R;
    R.U16(static_cast<uint16_t>(N));
    for (size_t I = 0; I < N * 2; ++I) R.I16(F.XY[I]);
    Add(F.Closed ? META_POLYGON : META_POLYLINE, R);
  }
  return Ok();
}

bool TWmfRecorder::SetClip(const RegionData& Clip) {
  if (!Ok()) return false;
  Add(META_RESTOREDC, TRecordBytes().I16(-1));
  Add(META_SAVEDC, TRecordBytes());
  FPen.Selected = FBrush.Selected = FFont.Selected = false;
  FFillMode = 0;
  FTextColor = 0;
  if (Clip.Steps.empty()) return Ok();
  const TPictureRect B = ClipBox(Clip, {0, 0, static_cast<double>(Width()), static_cast<double>(Height())});
  const TPictureRect Box = B.Empty() ? TPictureRect{0, 0, 0, 0} : B;
  Add(META_INTERSECTCLIPRECT,
      TRecordBytes().I16(Logical(Box.Bottom)).I16(Logical(Box.Right)).I16(Logical(Box.Top)).I16(Logical(Box.Left)));
  return Ok();
}

bool TWmfRecorder::DrawImage(cairo_surface_t* Pixels, const TPictureRect& Rect) {
  if (!Ok()) return false;
  TDibPixels Dib;
  if (!MakeDib(Pixels, Dib) || Dib.Width > kMaxLogical || Dib.Height > kMaxLogical) return false;
  LayOnWhite(Dib);
  const int16_t X = Logical(Rect.Left), Y = Logical(Rect.Top);
  const int16_t W = static_cast<int16_t>(Logical(Rect.Right) - X), H = static_cast<int16_t>(Logical(Rect.Bottom) - Y);
  TRecordBytes R;
  R.Reserve(Dib.Info.size() + Dib.Bits.size() + 32);
  R.U32(0x00CC0020).U16(0);  // source copy, RGB colours
  R.I16(static_cast<int16_t>(Dib.Height)).I16(static_cast<int16_t>(Dib.Width)).I16(0).I16(0);
  R.I16(H).I16(W).I16(Y).I16(X);
  R.Bytes(Dib.Info).Bytes(Dib.Bits);
  Add(META_STRETCHDIB, R);
  return Ok();
}

bool TWmfRecorder::TextOut(double X, double Y, const std::u16string& Text, const TFont& Font) {
  if (!Ok()) return false;
  if (Text.empty()) return true;
  if (Text.size() > kMaxRecordedText) return false;
  TRecordBytes F;
  F.I16(Logical(Font.Height())).I16(0).I16(0).I16(0);
  F.I16(Font.Style.Contains(TFontStyle::fsBold) ? 700 : 400);
  F.U8(Font.Style.Contains(TFontStyle::fsItalic)).U8(Font.Style.Contains(TFontStyle::fsUnderline));
  F.U8(Font.Style.Contains(TFontStyle::fsStrikeOut)).U8(Font.Charset).U8(0).U8(0).U8(0).U8(0);
  const std::string Face = Font.Name.substr(0, 31);
  F.Bytes(Face).Bytes(std::string(32 - Face.size(), '\0'));
  Select(META_CREATEFONTINDIRECT, F, FFont);
  // The default text colour is black; after a clip's restore it is again.
  const uint32_t Color = Font.Color & 0xFFFFFF;
  if (Color != FTextColor) {
    Add(META_SETTEXTCOLOR, TRecordBytes().U32(Color));
    FTextColor = Color;
  }
  const std::string Bytes = UnicodeToCodePage1252(Text);
  const std::vector<int32_t> Advances = CharacterAdvances(Font, Text);
  TRecordBytes R;
  R.I16(Logical(Y)).I16(Logical(X)).I16(static_cast<int16_t>(Bytes.size())).U16(0);
  R.Bytes(Bytes);
  if (Bytes.size() % 2 != 0) R.U8(0);
  // One advance per byte: the code page has a byte per character.
  for (size_t I = 0; I < Bytes.size(); ++I) R.I16(Logical(I < Advances.size() ? Advances[I] : 0));
  Add(META_EXTTEXTOUT, R);
  return Ok();
}

std::string TWmfRecorder::Finish() {
  if (FFinished) return {};
  Add(META_RESTOREDC, TRecordBytes().I16(-1));
  FFailed = false;  // the end of the file is written even after a refused record
  Add(META_EOF, TRecordBytes());
  FFinished = true;
  const uint32_t Words = static_cast<uint32_t>(9 + FRecords.size() / 2);
  TRecordBytes P;
  P.U32(kPlaceableKey).U16(0);
  const int16_t Right = Logical(std::max(Width(), 1)), Bottom = Logical(std::max(Height(), 1));
  P.I16(0).I16(0).I16(Right).I16(Bottom);
  P.U16(static_cast<uint16_t>(kMetafilePixelsPerInch * FScale)).U32(0);
  uint16_t Sum = 0;
  for (size_t I = 0; I < P.Size(); I += 2)
    Sum ^= static_cast<uint16_t>(static_cast<uint8_t>(P.Data()[I]) | static_cast<uint8_t>(P.Data()[I + 1]) << 8);
  P.U16(Sum);
  P.U16(1).U16(9).U16(0x0300).U32(Words).U16(static_cast<uint16_t>(FSlots.size())).U32(FMaxRecordWords).U16(0);
  std::string File = P.Take();
  File += FRecords;
  FRecords.clear();
  return File;
}

}  // namespace platform
