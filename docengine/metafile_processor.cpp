#include "docengine/metafile_processor.h"

#include <cmath>
#include <limits>

#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "platform/drawing/emf_format.h"
#include "platform/drawing/wmf_converter.h"
#include "platform/runtime/checked_number.h"

namespace de {

namespace {

using platform::TEmfRecord;

// A state saved this many times over without a restore is a hostile file:
// later saves are dropped rather than kept without bound.
constexpr size_t kMaxSavedStates = 4096;
constexpr uint32_t kStockObjectBit = 0x80000000u;

double RoundEven(double V) { return std::nearbyint(V); }

TdeXForm ReadXForm(const TEmfRecord& R, size_t At) {
  TdeXForm X;
  float V[6] = {1, 0, 0, 1, 0, 0};
  for (size_t I = 0; I < 6; ++I) R.F32(At + 4 * I, V[I]);
  X.eM11 = V[0];
  X.eM12 = V[1];
  X.eM21 = V[2];
  X.eM22 = V[3];
  X.eDx = V[4];
  X.eDy = V[5];
  return X;
}

// A followed by B: points go through A first.
TdeXForm Combine(const TdeXForm& A, const TdeXForm& B) {
  TdeXForm C;
  C.eM11 = A.eM11 * B.eM11 + A.eM12 * B.eM21;
  C.eM12 = A.eM11 * B.eM12 + A.eM12 * B.eM22;
  C.eM21 = A.eM21 * B.eM11 + A.eM22 * B.eM21;
  C.eM22 = A.eM21 * B.eM12 + A.eM22 * B.eM22;
  C.eDx = A.eDx * B.eM11 + A.eDy * B.eM21 + B.eDx;
  C.eDy = A.eDx * B.eM12 + A.eDy * B.eM22 + B.eDy;
  return C;
}

platform::TPenStyle PenStyleOf(uint32_t Style) {
  using S = platform::TPenStyle;
  static constexpr S kStyles[] = {S::psSolid,      S::psDash,  S::psDot,        S::psDashDot,
                                  S::psDashDotDot, S::psClear, S::psInsideFrame};
  return Style < 7 ? kStyles[Style] : S::psSolid;
}

}  // namespace

TdeEMFAlignment ConvertTextAlign(uint32_t Mode) {
  using K = TdeEMFAlignmentKind;
  TdeEMFAlignment A{K::TA_NOUPDATECP, K::TA_LEFT, K::TA_TOP};
  if ((Mode & 24) == 24) {
    A.Exclude(K::TA_TOP);
    A.Include(K::TA_BASELINE);
  } else if (Mode & 8) {
    A.Exclude(K::TA_TOP);
    A.Include(K::TA_BOTTOM);
  }
  if ((Mode & 6) == 6) {
    A.Exclude(K::TA_LEFT);
    A.Include(K::TA_CENTER);
  } else if (Mode & 2) {
    A.Exclude(K::TA_LEFT);
    A.Include(K::TA_RIGHT);
  }
  if (Mode & 1) {
    A.Exclude(K::TA_NOUPDATECP);
    A.Include(K::TA_UPDATECP);
  }
  if (Mode & 256) A.Include(K::TA_RTLREADING);
  return A;
}

TdeMetafileProcessor::TdeMetafileProcessor(TdeCustomDocumentEngine& Engine) : FEngine(Engine) {
  const auto Can = [&](TdeItemsToRenderKind I, TdeCapabilityKind C) {
    return Engine.ItemsToRender().Contains(I) && Engine.Capabilities().Contains(C);
  };
  FProcessText = Can(TdeItemsToRenderKind::irText, TdeCapabilityKind::ckText);
  FProcessImage = Can(TdeItemsToRenderKind::irImage, TdeCapabilityKind::ckImage);
  FProcessShape = Can(TdeItemsToRenderKind::irShape, TdeCapabilityKind::ckShape);
  FPTextList = Engine.SortsTextItems() ? &Engine.CurrentTextItemList() : &Engine.CurrentDocumentItemList();
  UpdateMapFactors();
}

void TdeMetafileProcessor::Execute(const platform::TMetafile& AMetafile, double AStartX, double AStartY) {
  if (AMetafile.Enhanced()) return Execute(AMetafile.Data(), AStartX, AStartY);
  Execute(platform::WmfToEmf(AMetafile.Data(), AMetafile.Width(), AMetafile.Height()), AStartX, AStartY);
}

void TdeMetafileProcessor::Execute(std::string_view Data, double AStartX, double AStartY) {
  FStartX = AStartX;
  FStartY = AStartY;
  platform::TEmfReader Reader(Data);
  platform::TEmfRecord Record;
  while (Reader.Next(Record)) {
    const uint32_t Type = Record.Type();
    if (Type != platform::EMR_SETDIBITSTODEVICE) FlushScanBands();
    if (Type != platform::EMR_STRETCHBLT && Type != platform::EMR_MASKBLT && Type != platform::EMR_STRETCHDIBITS &&
        Type != platform::EMR_ALPHABLEND)
      FlushMergedPicture();
    PlayRecord(Record);
  }
  FlushScanBands();
  FlushMergedPicture();
}

void TdeMetafileProcessor::ExecuteStretched(const platform::TMetafile& AMetafile, const TdeRect& DestRect) {
  if (AMetafile.Enhanced()) return ExecuteStretched(AMetafile.Data(), DestRect);
  ExecuteStretched(platform::WmfToEmf(AMetafile.Data(), AMetafile.Width(), AMetafile.Height()), DestRect);
}

void TdeMetafileProcessor::ExecuteStretched(std::string_view Data, const TdeRect& DestRect) {
  const platform::TEmfReader Reader(Data);
  if (!Reader.Valid()) return;
  // The frame, in hundredths of a millimetre, measured in pixels of the
  // reference device; without a frame, the bounds (device pixels) are the
  // picture's place.
  const platform::TEmfHeader& H = Reader.Header();
  const platform::TEmfRect& F = H.Frame;
  const platform::TEmfRect& B = H.Bounds;
  const auto PixelsPerInch = [](int32_t Pixels, int32_t Millimetres) {
    return Pixels > 0 && Millimetres > 0 ? Pixels * 25.4 / Millimetres : 96.0;
  };
  const double ScaleX = PixelsPerInch(H.DeviceWidth, H.DeviceMillimetresX) / 2540.0;
  const double ScaleY = PixelsPerInch(H.DeviceHeight, H.DeviceMillimetresY) / 2540.0;
  const bool HasFrame = F.Right > F.Left && F.Bottom > F.Top;
  const double Left = HasFrame ? F.Left * ScaleX : B.Left;
  const double Top = HasFrame ? F.Top * ScaleY : B.Top;
  // Both hold their right and bottom edges.
  const double Width = HasFrame ? (double(F.Right) - F.Left + 1) * ScaleX : double(B.Right) - B.Left + 1;
  const double Height = HasFrame ? (double(F.Bottom) - F.Top + 1) * ScaleY : double(B.Bottom) - B.Top + 1;
  const double DestWidth = DestRect.Right - DestRect.Left;
  const double DestHeight = DestRect.Bottom - DestRect.Top;
  if (!(Width > 0 && Height > 0 && DestWidth > 0 && DestHeight > 0)) return;
  FStretchX = DestWidth / Width;
  FStretchY = DestHeight / Height;
  Execute(Data, DestRect.Left - Left * FStretchX, DestRect.Top - Top * FStretchY);
}

void TdeMetafileProcessor::PlayRecord(const TEmfRecord& R) {
  if (R.Type() == platform::EMR_EXTTEXTOUTA || R.Type() == platform::EMR_EXTTEXTOUTW)
    return ExtTextOut(R, R.Type() == platform::EMR_EXTTEXTOUTW);
  // Each handler takes the record types it knows; the others are ignored.
  if (PlayStateRecord(R) || PlayObjectRecord(R) || PlayShapeRecord(R) || PlayPathOrClipRecord(R)) return;
  PlayBitmapRecord(R);
}

// ---- Mapping ----

TdePoint TdeMetafileProcessor::ApplyWorldTransform(double X, double Y) const {
  return {X * FXForm.eM11 + Y * FXForm.eM21 + FXForm.eDx, X * FXForm.eM12 + Y * FXForm.eM22 + FXForm.eDy};
}

TdePoint TdeMetafileProcessor::MapExtent(double X, double Y) const {
  const TdePoint T = ApplyWorldTransform(X, Y);
  double dx = T.X - FWindowOrigin.X;
  double dy = T.Y - FWindowOrigin.Y;
  if (FMapMode == platform::MM_ISOTROPIC || FMapMode == platform::MM_ANISOTROPIC) {
    dx *= FMapMXmul;
    dy *= FMapMYmul;
  }
  return {dx * ResolutionX(), dy * ResolutionY()};
}

TdePoint TdeMetafileProcessor::MapPoint(double X, double Y) const {
  const TdePoint P = MapExtent(X, Y);
  return {P.X + FViewPortOrigin.X * DeviceX(), P.Y + FViewPortOrigin.Y * DeviceY()};
}

double TdeMetafileProcessor::ResolutionX() const {
  return FStretchX > 0 ? FStretchX : static_cast<double>(ScreenPixelsPerInch) / FEngine.InputXRes();
}

double TdeMetafileProcessor::ResolutionY() const {
  return FStretchY > 0 ? FStretchY : static_cast<double>(ScreenPixelsPerInch) / FEngine.InputYRes();
}

TdeRect TdeMetafileProcessor::MapRect(const platform::TEmfRect& R) const {
  const TdePoint A = MapPoint(R.Left, R.Top);
  const TdePoint B = MapPoint(R.Right, R.Bottom);
  return {A.X, A.Y, B.X, B.Y};
}

// A zero window extent has no ratio: the factor stays as it was rather than
// becoming infinite.
void TdeMetafileProcessor::UpdateMapFactors() {
  if (FMapMode != platform::MM_ISOTROPIC && FMapMode != platform::MM_ANISOTROPIC) return;
  if (FWindowExtent.cx != 0) FMapMXmul = static_cast<double>(FViewPortExtent.cx) / FWindowExtent.cx;
  if (FWindowExtent.cy != 0) FMapMYmul = static_cast<double>(FViewPortExtent.cy) / FWindowExtent.cy;
}

double TdeMetafileProcessor::ScalePenWidth(double L) const {
  // A stretched width is the page's width of the line the mapping draws.
  if (FStretchX > 0) return std::fabs(MapExtent(L, 0).X - MapExtent(0, 0).X);
  if (FMapMode == platform::MM_ISOTROPIC || FMapMode == platform::MM_ANISOTROPIC) {
    const double e = static_cast<double>(ScreenPixelsPerInch) / FEngine.InputXRes();
    const double t = RoundEven(FViewPortExtent.cx / e);
    // Without extents to relate, the width stays in metafile units.
    if (t != 0 && FWindowExtent.cx != 0) L = RoundEven(L / (FWindowExtent.cx / t) * e);
  }
  return L * FXForm.eM11;
}

platform::TColor TdeMetafileProcessor::FilterColor(platform::TColor C) { return C < 0x01000000u ? C : 0; }

// ---- State records ----

bool TdeMetafileProcessor::PlayStateRecord(const TEmfRecord& R) {
  using namespace platform;
  uint32_t U = 0;
  int32_t A = 0, B = 0;
  switch (R.Type()) {
    case EMR_SETWINDOWEXTEX:
      if (R.I32(8, A) && R.I32(12, B)) FWindowExtent = {A, B};
      UpdateMapFactors();
      return true;
    case EMR_SETWINDOWORGEX:
      if (R.I32(8, A) && R.I32(12, B)) FWindowOrigin = {A, B};
      return true;
    case EMR_SETVIEWPORTEXTEX:
      if (R.I32(8, A) && R.I32(12, B)) FViewPortExtent = {A, B};
      UpdateMapFactors();
      return true;
    case EMR_SETVIEWPORTORGEX:
      if (R.I32(8, A) && R.I32(12, B)) FViewPortOrigin = {A, B};
      return true;
    case EMR_SETMAPMODE:
      if (!R.U32(8, U)) return true;
      FMapMode = U;
      if (U == MM_TEXT) {
        FWindowOrigin = FViewPortOrigin = {};
        FWindowExtent = FViewPortExtent = {};
        FMapMXmul = FMapMYmul = 1.0;
      }
      return true;
    case EMR_SETBKMODE:
      if (R.U32(8, U)) FBKMode = static_cast<uint8_t>(U & 0xFF);
      return true;
    case EMR_SETPOLYFILLMODE: R.U32(8, FPolyFillMode); return true;
    case EMR_SETROP2: R.U32(8, FROP2); return true;
    case EMR_SETSTRETCHBLTMODE: R.U32(8, FStretchMode); return true;
    case EMR_SETTEXTALIGN:
      if (R.U32(8, U)) FTextAlignment = ConvertTextAlign(U);
      return true;
    case EMR_SETTEXTCOLOR:
      if (R.U32(8, U)) FTextColor = FilterColor(U);
      return true;
    case EMR_SETBKCOLOR:
      if (R.U32(8, U)) FBKColor = FilterColor(U);
      return true;
    case EMR_MOVETOEX:
      if (R.I32(8, A) && R.I32(12, B)) FCurrentPathPoint = {A, B};
      FUpdatePathX = 0;
      return true;
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX: {
      int32_t XNum = 0, XDen = 0, YNum = 0, YDen = 0;
      if (!R.I32(8, XNum) || !R.I32(12, XDen) || !R.I32(16, YNum) || !R.I32(20, YDen)) return true;
      TdeMetaSize& E = R.Type() == EMR_SCALEVIEWPORTEXTEX ? FViewPortExtent : FWindowExtent;
      // A zero denominator leaves that direction as it was.
      const auto Scale = [](int32_t V, int32_t Num, int32_t Den) {
        if (Den == 0) return V;
        const int64_t S = int64_t{V} * Num / Den;
        return S > INT32_MAX || S < INT32_MIN ? V : static_cast<int32_t>(S);
      };
      E.cx = Scale(E.cx, XNum, XDen);
      E.cy = Scale(E.cy, YNum, YDen);
      UpdateMapFactors();
      return true;
    }
    case EMR_SAVEDC: SaveMetaState(); return true;
    case EMR_RESTOREDC:
      if (R.I32(8, A)) RestoreMetaState(A);
      FClipRect = {};
      AddRestoreClip();
      return true;
    case EMR_SETWORLDTRANSFORM:
      if (R.Fits(8, 6, 4)) FXForm = ReadXForm(R, 8);
      return true;
    case EMR_MODIFYWORLDTRANSFORM: ModifyWorldTransform(R); return true;
    case EMR_SETMITERLIMIT:
    case EMR_SETICMMODE: return true;
    default: return false;
  }
}

void TdeMetafileProcessor::ModifyWorldTransform(const TEmfRecord& R) {
  uint32_t Mode = 0;
  if (!R.Fits(8, 6, 4) || !R.U32(32, Mode)) return;
  const TdeXForm X = ReadXForm(R, 8);
  switch (Mode) {
    case 1: FXForm = TdeXForm(); break;
    case 2: FXForm = Combine(X, FXForm); break;
    case 3: FXForm = Combine(FXForm, X); break;
    default: FXForm = X; break;
  }
}

void TdeMetafileProcessor::SaveMetaState() {
  if (FMetaState.size() >= kMaxSavedStates) return;
  TdeMetaState S;
  S.FFont = FCurrentFont;
  S.FBrush = FCurrentBrush;
  S.FPen = FCurrentPen;
  S.FBKMode = FBKMode;
  S.FMapMode = FMapMode;
  S.FXForm = FXForm;
  S.FCurrentTextColor = FTextColor;
  S.FWinOrg = FWindowOrigin;
  S.FWinExtent = FWindowExtent;
  S.FViewOrg = FViewPortOrigin;
  S.FViewExtent = FViewPortExtent;
  S.FTextAlign = FTextAlignment;
  FMetaState.emplace_back(std::to_string(FMetaState.size()), std::move(S));
}

void TdeMetafileProcessor::RestoreMetaState(int32_t N) {
  if (FMetaState.empty() || N == 0) return;
  int64_t Key = N;
  if (Key < 0) Key += static_cast<int64_t>(FMetaState.size());
  const std::string Name = std::to_string(Key);
  for (auto It = FMetaState.begin(); It != FMetaState.end(); ++It) {
    if (It->first != Name) continue;
    const TdeMetaState& S = It->second;
    FCurrentFont = S.FFont;
    FCurrentBrush = S.FBrush;
    FCurrentPen = S.FPen;
    FBKMode = static_cast<uint8_t>(S.FBKMode);
    FMapMode = S.FMapMode;
    FXForm = S.FXForm;
    FTextColor = S.FCurrentTextColor;
    FWindowOrigin = S.FWinOrg;
    FWindowExtent = S.FWinExtent;
    FViewPortOrigin = S.FViewOrg;
    FViewPortExtent = S.FViewExtent;
    FTextAlignment = S.FTextAlign;
    UpdateMapFactors();
    FMetaState.erase(It);
    return;
  }
}

// ---- Object table ----

bool TdeMetafileProcessor::PlayObjectRecord(const TEmfRecord& R) {
  using namespace platform;
  uint32_t U = 0;
  switch (R.Type()) {
    case EMR_SELECTOBJECT:
      if (R.U32(8, U)) SelectObject(U);
      return true;
    case EMR_DELETEOBJECT:
      if (R.U32(8, U)) DeleteObject(U);
      return true;
    case EMR_CREATEPEN: CreatePen(R); return true;
    case EMR_EXTCREATEPEN: ExtCreatePen(R); return true;
    case EMR_CREATEBRUSHINDIRECT: CreateBrushIndirect(R); return true;
    case EMR_CREATEPALETTE: CreatePalette(R); return true;
    case EMR_SELECTPALETTE:
      if (!R.U32(8, U)) return true;
      if (U & kStockObjectBit) {
        SelectStockObject(U & ~kStockObjectBit);
      } else if (const TdeGDIOBJ* O = ObjectAt(U)) {
        FCurrentPalette = O->FPalette;
      }
      return true;
    case EMR_EXTCREATEFONTINDIRECTW: ExtCreateFontIndirectW(R); return true;
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: CreatePatternBrush(R); return true;
    default: return false;
  }
}

// Index 0 names no table entry; it is kept at the first position like index 1
// so that no create record is lost.
TdeGDIOBJ& TdeMetafileProcessor::PlaceObject(uint32_t Index, TdeGDIOBJType Type) {
  auto Entry = std::make_unique<TdeGDIOBJ>(Type);
  TdeGDIOBJ& Result = *Entry;
  const size_t Position = Index == 0 ? 0 : Index - 1;
  if (Position >= FGDIOBJList.size())
    FGDIOBJList.push_back(std::move(Entry));
  else
    FGDIOBJList[Position] = std::move(Entry);
  FGDIOBJ = &Result;
  return Result;
}

TdeGDIOBJ* TdeMetafileProcessor::ObjectAt(uint32_t Index) {
  if (Index == 0 || Index > FGDIOBJList.size()) return nullptr;
  return FGDIOBJList[Index - 1].get();
}

void TdeMetafileProcessor::DeleteObject(uint32_t Index) {
  if (Index == 0 || Index > FGDIOBJList.size()) return;
  if (FGDIOBJ == FGDIOBJList[Index - 1].get()) FGDIOBJ = nullptr;
  FGDIOBJList[Index - 1] = std::make_unique<TdeGDIOBJ>(TdeGDIOBJType::goNone);
}

void TdeMetafileProcessor::SelectObject(uint32_t Index) {
  if (Index == 0 || (Index & kStockObjectBit)) return SelectStockObject(Index & ~kStockObjectBit);
  const TdeGDIOBJ* O = ObjectAt(Index);
  if (O == nullptr) return;
  switch (O->FGDIOBJType) {
    case TdeGDIOBJType::goPen: FCurrentPen = O->FPen; break;
    case TdeGDIOBJType::goBrush: FCurrentBrush = O->FBrush; break;
    case TdeGDIOBJType::goFont:
      FCurrentFont = O->FFont;
      FSymbolCharsetFontIdx = IsSymbolOnlyFace(FCurrentFont.Name) ? -1 : 1;
      break;
    case TdeGDIOBJType::goPalette:
    case TdeGDIOBJType::goNone: break;
  }
}

void TdeMetafileProcessor::SelectStockObject(uint32_t N) {
  const auto Brush = [this](platform::TColor Color, platform::TBrushStyle Style) {
    FCurrentBrush = TdeMetaBrush();
    FCurrentBrush.Brush.Color = Color;
    FCurrentBrush.Brush.Style = Style;
  };
  const auto Pen = [this](platform::TColor Color, platform::TPenStyle Style) {
    FCurrentPen = platform::TPen();
    FCurrentPen.Color = Color;
    FCurrentPen.Style = Style;
  };
  using BS = platform::TBrushStyle;
  using PS = platform::TPenStyle;
  switch (N) {
    case 0:
    case 18: Brush(platform::clWhite, BS::bsSolid); break;
    case 1: Brush(0xC0C0C0, BS::bsSolid); break;
    case 2:
    case 3: Brush(0x808080, BS::bsSolid); break;
    case 4: Brush(0, BS::bsSolid); break;
    case 5: Brush(platform::clWhite, BS::bsClear); break;
    case 6: Pen(0xFFFFFF, PS::psSolid); break;
    case 7:
    case 19: Pen(0, PS::psSolid); break;
    case 8: Pen(0, PS::psClear); break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16: FCurrentFont = TdeFont(); break;
    case 15: FCurrentPalette = TdePalette(); break;
    default: break;
  }
}

void TdeMetafileProcessor::CreatePen(const TEmfRecord& R) {
  uint32_t Index = 0, Style = 0, Color = 0;
  int32_t Width = 0;
  if (!R.U32(8, Index) || !R.U32(12, Style) || !R.I32(16, Width) || !R.U32(24, Color)) return;
  TdeGDIOBJ& O = PlaceObject(Index, TdeGDIOBJType::goPen);
  int32_t W = Width == 0 ? 1 : platform::RoundOrZero(ScalePenWidth(Width));
  O.FPen.Width = W == 0 ? 1 : W;
  O.FPen.Style = PenStyleOf(Style);
  O.FPen.Color = FilterColor(Color);
}

void TdeMetafileProcessor::ExtCreatePen(const TEmfRecord& R) {
  uint32_t Index = 0, Style = 0, Width = 0, Color = 0;
  if (!R.U32(8, Index) || !R.U32(28, Style) || !R.U32(32, Width) || !R.U32(40, Color)) return;
  TdeGDIOBJ& O = PlaceObject(Index, TdeGDIOBJType::goPen);
  const int32_t W = platform::RoundOrZero(ScalePenWidth(Width == 0 ? 1 : static_cast<double>(Width)));
  O.FPen.Width = W < 1 ? 1 : W;
  O.FPen.Style = PenStyleOf(Style & 0xF);
  O.FPen.Color = FilterColor(Color);
  if ((Style & 0xF0000) != 0x10000) return;
  switch (Style & 0xF000) {
    case 0: O.FPenJoinStyle = TdePenJoinStyle::pjsRound; break;
    case 0x1000: O.FPenJoinStyle = TdePenJoinStyle::pjsBevel; break;
    case 0x2000: O.FPenJoinStyle = TdePenJoinStyle::pjsMiter; break;
    default: break;
  }
  switch (Style & 0xF00) {
    case 0: O.FPenCapStyle = TdePenCapStyle::pcsRound; break;
    case 0x100: O.FPenCapStyle = TdePenCapStyle::pcsSquare; break;
    case 0x200: O.FPenCapStyle = TdePenCapStyle::pcsFlat; break;
    default: break;
  }
}

void TdeMetafileProcessor::CreateBrushIndirect(const TEmfRecord& R) {
  uint32_t Index = 0, Style = 0, Color = 0, Hatch = 0;
  if (!R.U32(8, Index) || !R.U32(12, Style) || !R.U32(16, Color) || !R.U32(20, Hatch)) return;
  TdeGDIOBJ& O = PlaceObject(Index, TdeGDIOBJType::goBrush);
  using BS = platform::TBrushStyle;
  static constexpr BS kHatches[] = {BS::bsHorizontal, BS::bsVertical, BS::bsFDiagonal,
                                    BS::bsBDiagonal,  BS::bsCross,    BS::bsDiagCross};
  O.FBrush.Brush.Color = Color;
  if (Style == 1) O.FBrush.Brush.Style = BS::bsClear;
  if (Style == 2 && Hatch < 6) O.FBrush.Brush.Style = kHatches[Hatch];
}

void TdeMetafileProcessor::CreatePalette(const TEmfRecord& R) {
  uint32_t Index = 0;
  if (!R.U32(8, Index)) return;
  TdeGDIOBJ& O = PlaceObject(Index, TdeGDIOBJType::goPalette);
  R.U16(12, O.FPalette.Version);
  R.U16(14, O.FPalette.NumEntries);
  R.U32(16, O.FPalette.FirstEntry);
}

}  // namespace de
