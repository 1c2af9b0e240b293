// The metafile processor's fonts and text records.
#include <cmath>
#include <numbers>

#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "docengine/metafile_processor.h"
#include "platform/drawing/emf_format.h"
#include "platform/runtime/checked_number.h"
#include "platform/runtime/codepage1252.h"
#include "platform/runtime/unicode_transcoders.h"

namespace de {

namespace {

using platform::TEmfRecord;
using K = TdeEMFAlignmentKind;

constexpr size_t kFaceNameAt = 40;
constexpr size_t kFaceNameUnits = 32;
constexpr uint32_t kOpaque = 2;
constexpr uint32_t kClipped = 4;
constexpr uint8_t kSymbolCharset = 2;

// Points of a logical font height in screen pixels.
int32_t LogHeightToPoints(double H) { return platform::RoundOrZero(-H * 72 / ScreenPixelsPerInch); }

bool IsModeWithExtents(uint32_t MapMode) {
  return MapMode == platform::MM_ISOTROPIC || MapMode == platform::MM_ANISOTROPIC;
}

}  // namespace

bool TdeMetafileProcessor::IsSymbolOnlyFace(const std::string& FaceName) {
  const auto Known = FSymbolFaces.find(FaceName);
  if (Known != FSymbolFaces.end()) return Known->second;
  std::vector<int32_t> Charsets;
  GetFontCharsets(platform::Utf8ToUtf16(FaceName), Charsets);
  const bool Result = Charsets.size() == 1 && Charsets[0] == kSymbolCharset;
  FSymbolFaces.emplace(FaceName, Result);
  return Result;
}

void TdeMetafileProcessor::ExtCreateFontIndirectW(const TEmfRecord& R) {
  if (!FProcessText) return;
  uint32_t Index = 0;
  int32_t Height = 0, Escapement = 0, Weight = 0;
  uint8_t Italic = 0, Underline = 0, StrikeOut = 0, Charset = 0;
  if (!R.U32(8, Index) || !R.I32(12, Height) || !R.I32(20, Escapement) || !R.I32(28, Weight) || !R.U8(32, Italic) ||
      !R.U8(33, Underline) || !R.U8(34, StrikeOut) || !R.U8(35, Charset))
    return;
  TdeFont& F = PlaceObject(Index, TdeGDIOBJType::goFont).FFont;
  std::u16string Face;
  for (size_t I = 0; I < kFaceNameUnits; ++I) {
    uint16_t Unit = 0;
    if (!R.U16(kFaceNameAt + 2 * I, Unit) || Unit == 0) break;
    Face += static_cast<char16_t>(Unit);
  }
  F.Name = platform::Utf16ToUtf8(Face);
  F.Charset = Charset;
  using FS = platform::TFontStyle;
  if (Italic != 0) F.Style.Include(FS::fsItalic);
  if (Weight == 700) F.Style.Include(FS::fsBold);
  if (Underline != 0) F.Style.Include(FS::fsUnderline);
  if (StrikeOut != 0) F.Style.Include(FS::fsStrikeOut);
  if (FMapMode != 0 && !IsModeWithExtents(FMapMode))
    F.SetHeight(Height);
  else
    F.SetSize(LogHeightToPoints(Height));
  if (IsModeWithExtents(FMapMode)) {
    const double e = static_cast<double>(ScreenPixelsPerInch) / FEngine.InputXRes();
    const double t = std::nearbyint(FViewPortExtent.cx / e);
    // Zero extents relate nothing: the height stays as the record gives it.
    if (t != 0 && FWindowExtent.cx != 0) F.SetHeight(platform::RoundOrZero(Height / (FWindowExtent.cx / t) * e));
  } else if (FMapMode != 0) {
    F.SetHeight(platform::RoundOrZero(Height * static_cast<double>(FXForm.eM22)));
  } else {
    F.SetSize(LogHeightToPoints(static_cast<double>(FXForm.eM22) * Height));
  }
  F.FRotateFont = Escapement;
  // A stretched font is the page's height of the letters the mapping draws.
  if (FStretchY > 0)
    return F.SetSize(
        platform::RoundOrZero(std::fabs(MapExtent(0, Height).Y - MapExtent(0, 0).Y) * 72 / ScreenPixelsPerInch));
  if (F.Size() > 100) F.SetSize(platform::RoundOrZero(F.Size() / 100.0));
}

void TdeMetafileProcessor::ExtTextOut(const TEmfRecord& R, bool Wide) {
  if (!FProcessText) return;
  int32_t RefX = 0, RefY = 0;
  uint32_t Count = 0, OffString = 0, Options = 0, OffDx = 0;
  platform::TEmfRect Box;
  if (!R.I32(36, RefX) || !R.I32(40, RefY) || !R.U32(44, Count) || !R.U32(48, OffString) || !R.U32(52, Options) ||
      !ReadEmfRect(R, 56, Box) || !R.U32(72, OffDx))
    return;
  const bool NoBox = Box.Left == 0 && Box.Top == 0 && Box.Right == -1 && Box.Bottom == -1;
  if ((Options & kOpaque) && !NoBox && FProcessShape) {
    const TdePoint P1 = MapPoint(Box.Left, Box.Top);
    const TdePoint P2 = MapPoint(Box.Right, Box.Bottom);
    std::unique_ptr<TdeShapeItem> Back;
    if (P1.X != P2.X && P1.Y != P2.Y) {
      Back = NewShape(TdeShapeType::stRectangle);
      platform::TBrush B = FCurrentBrush.Brush;
      if (B.Style != platform::TBrushStyle::bsClear) B.Color = FBKColor;
      Back->SetBrush(B);
      platform::TPen P = Back->Pen();
      P.Style = platform::TPenStyle::psClear;
      Back->SetPen(P);
    } else {
      Back = NewShape(TdeShapeType::stLine);
      platform::TPen P = Back->Pen();
      P.Color = FCurrentBrush.Brush.Color;
      Back->SetPen(P);
    }
    Back->SetPoints({{P1.X + FStartX, P1.Y + FStartY}, {P2.X + FStartX, P2.Y + FStartY}});
    AddDocumentItem(std::move(Back));
  }
  if (Count == 0) return;
  const std::string_view Chars = R.Slice(OffString, size_t{Count} * (Wide ? 2 : 1));
  if (Chars.empty()) return;
  std::u16string Text;
  bool IsWide = false;
  if (!Wide) {
    std::string Bytes;
    for (const char C : Chars)
      if (C != 0) Bytes += C;
    Text = platform::CodePage1252ToUnicode(Bytes);
  } else {
    for (size_t I = 0; I < Count; ++I) {
      uint16_t Unit = 0;
      R.U16(OffString + 2 * I, Unit);
      if (FSymbolCharsetFontIdx == 1) {
        if (Unit == 0x2019) Unit = 0x27;
        if (Unit > 255) IsWide = true;
      } else {
        Unit &= 0xFF;
      }
      if (Unit != 0) Text += static_cast<char16_t>(Unit);
    }
  }
  auto Item = std::make_unique<TdeTextItem>();
  Item->SetIsFromMetafile(true);
  Item->SetIsWideString(IsWide);
  double Advance = 0;
  const size_t DxAt = OffDx / 4 * 4;
  for (size_t I = 0; I < Text.size(); ++I) {
    int32_t Dx = 0;
    if (OffDx != 0) R.I32(DxAt + 4 * I, Dx);
    double V = Dx * static_cast<double>(FXForm.eM11);
    if (IsModeWithExtents(FMapMode)) V *= FMapMXmul;
    if (FStretchX > 0) V *= FStretchX;
    Item->CharSpaceArray().push_back(V);
    Advance += V;
  }
  const bool UpdateCP = FTextAlignment.Contains(K::TA_UPDATECP) && FCombineCharsToSentence;
  TdePoint Anchor = MapPoint(RefX, RefY);
  if (UpdateCP) {
    Anchor = MapPoint(FCurrentPathPoint.X, FCurrentPathPoint.Y);
    Anchor.X += FUpdatePathX;
  }
  Anchor.X += FStartX;
  Anchor.Y += FStartY;
  if (Options & kClipped) {
    TdeRect Clip = MapRect(Box);
    Clip.Left += FStartX;
    Clip.Right += FStartX;
    Clip.Top += FStartY;
    Clip.Bottom += FStartY;
    Item->SetIsClipRect(true);
    Item->SetClipRect(Clip);
  }
  platform::TFont Font = FCurrentFont;
  Item->SetRotationAngle(platform::RoundOrZero(FCurrentFont.FRotateFont / 10.0));
  if (UpdateCP) {
    const double W = ScreenTextExtent(Text, Font).cx;
    FUpdatePathX += FTextAlignment.Contains(K::TA_RIGHT) ? -W : W;
  }
  if (FTextAlignment.Contains(K::TA_RTLREADING)) Item->SetBiDiMode(platform::TBiDiMode::bdRightToLeft);
  AlignTextPosition(Text, Font, Item->RotationAngle(), Advance, Anchor.X, Anchor.Y);
  Item->SetX(Anchor.X);
  Item->SetY(Anchor.Y);
  Font.Color = FTextColor;
  Item->SetFont(Font);
  platform::TBrush Brush;
  Brush.Color = FBKColor;
  if (FBKMode == 1) Brush.Style = platform::TBrushStyle::bsClear;
  Item->SetBrush(Brush);
  Item->Lines().Add(Text);
  if (*FPTextList != nullptr) (*FPTextList)->push_back(std::move(Item));
  FJustProcessedTextItem = 3;
}

void TdeMetafileProcessor::AlignTextPosition(const std::u16string& Text, const platform::TFont& Font, int32_t Angle,
                                             double Advance, double& X, double& Y) const {
  const double g = Angle * std::numbers::pi / 180;
  // A stretched font's size is the page's already.
  const double YScale = FStretchY > 0 ? 1.0 : static_cast<double>(ScreenPixelsPerInch) / FEngine.InputYRes();
  const double h = Font.Size() * static_cast<double>(ScreenPixelsPerInch) / 72 * YScale;
  const bool Baseline = FTextAlignment.Contains(K::TA_BASELINE);
  const bool Bottom = FTextAlignment.Contains(K::TA_BOTTOM);
  if (!Baseline && !Bottom && !FTextAlignment.Contains(K::TA_TOP)) return;
  const double Drop = Baseline ? h : Bottom ? ScreenTextExtent(Text, Font).cy * YScale : 0;
  const double w = Advance;
  // Turns the anchor round by the diagonal from the top-left corner to the
  // point the alignment names, Across along the text and Drop below it.
  const auto Diagonal = [&](double Across) {
    const double t = std::atan(Drop / Across);
    const double d = std::hypot(Drop, Across);
    Y += d * std::sin(g - t);
    X -= d * std::cos(g - t);
  };
  if (FTextAlignment.Contains(K::TA_LEFT)) {
    Y -= Drop * std::cos(g);
    X -= Drop * std::sin(g);
    return;
  }
  const double Across = FTextAlignment.Contains(K::TA_CENTER) ? w / 2 : FTextAlignment.Contains(K::TA_RIGHT) ? w : 0;
  // Without an advance there is no diagonal to turn: the anchor stays.
  if (Across == 0) return;
  if (Drop == 0) {
    Y += Across * std::sin(g);
    X -= Across * std::cos(g);
    return;
  }
  Diagonal(Across);
}

}  // namespace de
