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

// Offsets count from the start of the record, its 8-byte type and size header included. The
// LOGFONT begins at 12 and its face name lies 28 bytes further in, hence 40.
constexpr size_t kFaceNameAt = 40;
constexpr size_t kFaceNameUnits = 32;
constexpr uint32_t kOpaque = 2;
constexpr uint32_t kClipped = 4;
constexpr uint8_t kSymbolCharset = 2;

// Points of a logical font height in screen pixels.
int32_t LogHeightToPoints(double H) { return platform::RoundOrZero(-H * 72 / ScreenPixelsPerInch); }

// These two modes alone take their scale from the window and viewport extents; callers use the
// test to choose between extent arithmetic and the transform.
bool IsModeWithExtents(uint32_t MapMode) {
  return MapMode == platform::MM_ISOTROPIC || MapMode == platform::MM_ANISOTROPIC;
}

}  // namespace

// Asking for a face's charsets is done once per name, the answer being kept in FSymbolFaces. A
// face that reports no charset, or the symbol charset beside others, counts as not symbol-only.
bool TdeMetafileProcessor::IsSymbolOnlyFace(const std::string& FaceName) {
  const auto known = FSymbolFaces.find(FaceName);
  if (known != FSymbolFaces.end()) return known->second;
  std::vector<int32_t> charsets;
  GetFontCharsets(platform::Utf8ToUtf16(FaceName), charsets);
  const bool result = charsets.size() == 1 && charsets[0] == kSymbolCharset;
  FSymbolFaces.emplace(FaceName, result);
  return result;
}

// Every fixed field is read before PlaceObject is called, so a record too short for them leaves
// the object table as it was.
void TdeMetafileProcessor::ExtCreateFontIndirectW(const TEmfRecord& R) {
  if (!FProcessText) return;
  uint32_t index = 0;
  int32_t height = 0, escapement = 0, weight = 0;
  uint8_t italic = 0, underline = 0, strikeOut = 0, charset = 0;
  if (!R.U32(8, index) || !R.I32(12, height) || !R.I32(20, escapement) || !R.I32(28, weight) || !R.U8(32, italic) ||
      !R.U8(33, underline) || !R.U8(34, strikeOut) || !R.U8(35, charset))
    return;
  TdeFont& f = PlaceObject(index, TdeGDIOBJType::goFont).FFont;
  std::u16string face;
  // A name that fills all 32 units has no terminator, so the count ends the loop as well. If the
  // record runs out first, the units read so far are the name.
  for (size_t i = 0; i < kFaceNameUnits; ++i) {
    uint16_t unit = 0;
    if (!R.U16(kFaceNameAt + 2 * i, unit) || unit == 0) break;
    face += static_cast<char16_t>(unit);
  }
  f.Name = platform::Utf16ToUtf8(face);
  f.Charset = charset;
  using FS = platform::TFontStyle;
  if (italic != 0) f.Style.Include(FS::fsItalic);
  if (weight == 700) f.Style.Include(FS::fsBold);
  if (underline != 0) f.Style.Include(FS::fsUnderline);
  if (strikeOut != 0) f.Style.Include(FS::fsStrikeOut);
  // A provisional height, which the block below replaces in every case but one: a mode with
  // extents whose extents are zero. At 96 pixels per inch a height of -16 then gives 16 * 72 / 96
  // = 12 points.
  if (FMapMode != 0 && !IsModeWithExtents(FMapMode))
    f.SetHeight(height);
  else
    f.SetSize(LogHeightToPoints(height));
  if (IsModeWithExtents(FMapMode)) {
    const double e = static_cast<double>(ScreenPixelsPerInch) / FEngine.InputXRes();
    // The factor e cancels out except for the rounding of t. With e = 0.5, a viewport of 100 gives
    // t = 200; a window of 400 then makes 2 units per step, and a height of -40 becomes -40 / 2 *
    // 0.5 = -10, the same as -40 * 100 / 400.
    const double t = std::nearbyint(FViewPortExtent.cx / e);
    // Zero extents relate nothing: the height stays as the record gives it.
    if (t != 0 && FWindowExtent.cx != 0) f.SetHeight(platform::RoundOrZero(height / (FWindowExtent.cx / t) * e));
  } else if (FMapMode != 0) {
    f.SetHeight(platform::RoundOrZero(height * static_cast<double>(FXForm.eM22)));
  } else {
    f.SetSize(LogHeightToPoints(static_cast<double>(FXForm.eM22) * height));
  }
  // Kept in tenths of a degree as the record has it; ExtTextOut divides by ten when it sets the
  // item's angle.
  f.FRotateFont = escapement;
  // A stretched font is the page's height of the letters the mapping draws.
  if (FStretchY > 0)
    return f.SetSize(
        platform::RoundOrZero(std::fabs(MapExtent(0, height).Y - MapExtent(0, 0).Y) * 72 / ScreenPixelsPerInch));
  // 1200 becomes 12, while 100 stays 100. Stretched fonts have returned above and are not divided.
  if (f.Size() > 100) f.SetSize(platform::RoundOrZero(f.Size() / 100.0));
}

// Adds up to two items: a shape for the opaque background, then the text over it. Wide tells
// whether the string holds two-byte units or single bytes of code page 1252.
void TdeMetafileProcessor::ExtTextOut(const TEmfRecord& R, bool Wide) {
  if (!FProcessText) return;
  int32_t refX = 0, refY = 0;
  uint32_t count = 0, offString = 0, options = 0, offDx = 0;
  platform::TEmfRect box;
  if (!R.I32(36, refX) || !R.I32(40, refY) || !R.U32(44, count) || !R.U32(48, offString) || !R.U32(52, options) ||
      !ReadEmfRect(R, 56, box) || !R.U32(72, offDx))
    return;
  // A right and bottom of -1 with a zero origin mark an empty rectangle, so there is no background
  // to paint.
  const bool noBox = box.Left == 0 && box.Top == 0 && box.Right == -1 && box.Bottom == -1;
  if ((options & kOpaque) && !noBox && FProcessShape) {
    const TdePoint p1 = MapPoint(box.Left, box.Top);
    const TdePoint p2 = MapPoint(box.Right, box.Bottom);
    std::unique_ptr<TdeShapeItem> back;
    // Mapped corners that share an X or a Y enclose no area to fill, so a line stands in for the
    // rectangle.
    if (p1.X != p2.X && p1.Y != p2.Y) {
      back = NewShape(TdeShapeType::stRectangle);
      platform::TBrush b = FCurrentBrush.Brush;
      if (b.Style != platform::TBrushStyle::bsClear) b.Color = FBKColor;
      back->SetBrush(b);
      platform::TPen p = back->Pen();
      p.Style = platform::TPenStyle::psClear;
      back->SetPen(p);
    } else {
      back = NewShape(TdeShapeType::stLine);
      platform::TPen p = back->Pen();
      p.Color = FCurrentBrush.Brush.Color;
      back->SetPen(p);
    }
    // The start offset is added after mapping, so it moves the result on the page without being
    // scaled. The anchor and the clip rectangle below follow the same rule.
    back->SetPoints({{p1.X + FStartX, p1.Y + FStartY}, {p2.X + FStartX, p2.Y + FStartY}});
    AddDocumentItem(std::move(back));
  }
  // This test must stay below the background: a record without characters can still paint its box.
  if (count == 0) return;
  // The count is widened before it is doubled, so that it cannot wrap at 32 bits where size_t is
  // larger.
  const std::string_view chars = R.Slice(offString, size_t{count} * (Wide ? 2 : 1));
  if (chars.empty()) return;
  std::u16string text;
  bool isWide = false;
  if (!Wide) {
    std::string bytes;
    for (const char c : chars)
      if (c != 0) bytes += c;
    text = platform::CodePage1252ToUnicode(bytes);
  } else {
    for (size_t i = 0; i < count; ++i) {
      uint16_t unit = 0;
      R.U16(offString + 2 * i, unit);
      // Full 16-bit units survive only in this branch. The curly apostrophe is replaced first so
      // that it does not mark the text as wide. Otherwise just the low byte is kept: 0xF041
      // becomes 0x41.
      if (FSymbolCharsetFontIdx == 1) {
        if (unit == 0x2019) unit = 0x27;
        if (unit > 255) isWide = true;
      } else {
        unit &= 0xFF;
      }
      if (unit != 0) text += static_cast<char16_t>(unit);
    }
  }
  auto item = std::make_unique<TdeTextItem>();
  item->SetIsFromMetafile(true);
  item->SetIsWideString(isWide);
  double advance = 0;
  // Rounds the offset of the spacing array down to a multiple of four, so 78 reads from 76. An
  // offset of zero means no array, and the advances are then zero.
  const size_t dxAt = offDx / 4 * 4;
  for (size_t i = 0; i < text.size(); ++i) {
    int32_t dx = 0;
    if (offDx != 0) R.I32(dxAt + 4 * i, dx);
    // Spacing gets the same horizontal factors as the drawing: a dx of 10 with eM11 = 2, FMapMXmul
    // = 0.5 and FStretchX = 3 gives 30. The sum serves as the text width for alignment.
    double v = dx * static_cast<double>(FXForm.eM11);
    if (IsModeWithExtents(FMapMode)) v *= FMapMXmul;
    if (FStretchX > 0) v *= FStretchX;
    item->CharSpaceArray().push_back(v);
    advance += v;
  }
  const bool updateCp = FTextAlignment.Contains(K::TA_UPDATECP) && FCombineCharsToSentence;
  TdePoint anchor = MapPoint(refX, refY);
  if (updateCp) {
    // In this mode the record's own reference point is ignored: text starts at the current point,
    // moved by the widths that earlier texts added to FUpdatePathX.
    anchor = MapPoint(FCurrentPathPoint.X, FCurrentPathPoint.Y);
    anchor.X += FUpdatePathX;
  }
  anchor.X += FStartX;
  anchor.Y += FStartY;
  if (options & kClipped) {
    TdeRect clip = MapRect(box);
    clip.Left += FStartX;
    clip.Right += FStartX;
    clip.Top += FStartY;
    clip.Bottom += FStartY;
    item->SetIsClipRect(true);
    item->SetClipRect(clip);
  }
  platform::TFont font = FCurrentFont;
  item->SetRotationAngle(platform::RoundOrZero(FCurrentFont.FRotateFont / 10.0));
  // Must follow the anchor's calculation: this text uses the old position and the next one starts
  // past it, or before it when right-aligned.
  if (updateCp) {
    const double w = ScreenTextExtent(text, font).cx;
    FUpdatePathX += FTextAlignment.Contains(K::TA_RIGHT) ? -w : w;
  }
  if (FTextAlignment.Contains(K::TA_RTLREADING)) item->SetBiDiMode(platform::TBiDiMode::bdRightToLeft);
  // Changes the anchor in place, from the point the alignment names to the corner where the item
  // is put.
  AlignTextPosition(text, font, item->RotationAngle(), advance, anchor.X, anchor.Y);
  item->SetX(anchor.X);
  item->SetY(anchor.Y);
  font.Color = FTextColor;
  item->SetFont(font);
  platform::TBrush brush;
  brush.Color = FBKColor;
  // Mode 1 is GDI's TRANSPARENT: the background colour is set but not painted.
  if (FBKMode == 1) brush.Style = platform::TBrushStyle::bsClear;
  item->SetBrush(brush);
  item->Lines().Add(text);
  // The list is looked up through a second pointer at the time of the call. With no list set, the
  // item is freed on return.
  if (*FPTextList != nullptr) (*FPTextList)->push_back(std::move(item));
  FJustProcessedTextItem = 3;
}

void TdeMetafileProcessor::AlignTextPosition(const std::u16string& Text, const platform::TFont& Font, int32_t Angle,
                                             double Advance, double& X, double& Y) const {
  const double g = Angle * std::numbers::pi / 180;
  // A stretched font's size is the page's already.
  const double yScale = FStretchY > 0 ? 1.0 : static_cast<double>(ScreenPixelsPerInch) / FEngine.InputYRes();
  // Points to pixels: 12 points at 96 pixels per inch are 16, before yScale.
  const double h = Font.Size() * static_cast<double>(ScreenPixelsPerInch) / 72 * yScale;
  const bool baseline = FTextAlignment.Contains(K::TA_BASELINE);
  const bool bottom = FTextAlignment.Contains(K::TA_BOTTOM);
  if (!baseline && !bottom && !FTextAlignment.Contains(K::TA_TOP)) return;
  // Baseline wins over bottom. The baseline is taken to lie one font size below the top; top
  // alignment needs no drop.
  const double drop = baseline ? h : bottom ? ScreenTextExtent(Text, Font).cy * yScale : 0;
  const double w = Advance;
  // Turns the anchor round by the diagonal from the top-left corner to the
  // point the alignment names, Across along the text and Drop below it.
  const auto diagonal = [&](double Across) {
    // At angle 0 with a drop of 3 and 4 across, d is 5 and the anchor moves up 3 and left 4.
    const double t = std::atan(drop / Across);
    const double d = std::hypot(drop, Across);
    Y += d * std::sin(g - t);
    X -= d * std::cos(g - t);
  };
  // Left alignment needs no width, so it works without advances. An unrotated baseline at Y = 100
  // with a drop of 16 puts the top at 84.
  if (FTextAlignment.Contains(K::TA_LEFT)) {
    Y -= drop * std::cos(g);
    X -= drop * std::sin(g);
    return;
  }
  const double across = FTextAlignment.Contains(K::TA_CENTER) ? w / 2 : FTextAlignment.Contains(K::TA_RIGHT) ? w : 0;
  // Without an advance there is no diagonal to turn: the anchor stays.
  if (across == 0) return;
  // With no drop the move runs purely along the text: at 90 degrees the text climbs, so its start
  // lies across below the anchor.
  if (drop == 0) {
    Y += across * std::sin(g);
    X -= across * std::cos(g);
    return;
  }
  diagonal(across);
}

}  // namespace de
