/*
 * Plays an enhanced metafile record by record and turns what it draws into items of the document
 * engine; a Windows metafile is converted first. A record's type decides its handler, which
 * changes the drawing state, fills or selects from the object table, or creates items. Order
 * matters, because a drawing record is mapped and painted with the state left by the records
 * before it. Coordinates pass the world transform, the window origin, the map factors if the mode
 * has them, the resolution and then the viewport origin. Pictures gathered over several records
 * are held back and must be flushed before a record that does not continue them.
 */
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
// Set in an object index, this bit means a predefined object and the other bits are its number:
// 0x80000005 selects stock object 5, not table entry 5.
constexpr uint32_t kStockObjectBit = 0x80000000u;

// Ties go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
double RoundEven(double V) { return std::nearbyint(V); }

// Reads six consecutive floats from offset At. Callers check with Fits that all six are in the
// record before they replace a transform with the result.
TdeXForm ReadXForm(const TEmfRecord& R, size_t At) {
  TdeXForm x;
  float v[6] = {1, 0, 0, 1, 0, 0};
  for (size_t i = 0; i < 6; ++i) R.F32(At + 4 * i, v[i]);
  x.eM11 = v[0];
  x.eM12 = v[1];
  x.eM21 = v[2];
  x.eM22 = v[3];
  x.eDx = v[4];
  x.eDy = v[5];
  return x;
}

// A followed by B: points go through A first.
TdeXForm Combine(const TdeXForm& A, const TdeXForm& B) {
  // Points are row vectors, so the order of the arguments matters. With A scaling by 2 and B
  // shifting by 10, x = 3 becomes 6 and then 16; with the two swapped it becomes 13 and then 26.
  TdeXForm c;
  c.eM11 = A.eM11 * B.eM11 + A.eM12 * B.eM21;
  c.eM12 = A.eM11 * B.eM12 + A.eM12 * B.eM22;
  c.eM21 = A.eM21 * B.eM11 + A.eM22 * B.eM21;
  c.eM22 = A.eM21 * B.eM12 + A.eM22 * B.eM22;
  c.eDx = A.eDx * B.eM11 + A.eDy * B.eM21 + B.eDx;
  c.eDy = A.eDx * B.eM12 + A.eDy * B.eM22 + B.eDy;
  return c;
}

platform::TPenStyle PenStyleOf(uint32_t Style) {
  using S = platform::TPenStyle;
  static constexpr S kStyles[] = {S::psSolid,      S::psDash,  S::psDot,        S::psDashDot,
                                  S::psDashDotDot, S::psClear, S::psInsideFrame};
  // The table is indexed by the record's style number, so its order must stay; a number of 7 or
  // more falls back to a solid line.
  return Style < 7 ? kStyles[Style] : S::psSolid;
}

}  // namespace

// Starts from left, top and no update of the current position, then swaps one member of each group
// according to the bits, so exactly one vertical, one horizontal and one update member remain.
// Mode 30 (24 + 6) gives baseline and centre.
TdeEMFAlignment ConvertTextAlign(uint32_t Mode) {
  using K = TdeEMFAlignmentKind;
  TdeEMFAlignment a{K::TA_NOUPDATECP, K::TA_LEFT, K::TA_TOP};
  // The two-bit value is tested first: 24 contains bit 8, so the other order would take a baseline
  // for a bottom alignment.
  if ((Mode & 24) == 24) {
    a.Exclude(K::TA_TOP);
    a.Include(K::TA_BASELINE);
  } else if (Mode & 8) {
    a.Exclude(K::TA_TOP);
    a.Include(K::TA_BOTTOM);
  }
  // Here too the full value comes first, since 6 contains bit 2 and a centred text would otherwise
  // count as right-aligned.
  if ((Mode & 6) == 6) {
    a.Exclude(K::TA_LEFT);
    a.Include(K::TA_CENTER);
  } else if (Mode & 2) {
    a.Exclude(K::TA_LEFT);
    a.Include(K::TA_RIGHT);
  }
  if (Mode & 1) {
    a.Exclude(K::TA_NOUPDATECP);
    a.Include(K::TA_UPDATECP);
  }
  if (Mode & 256) a.Include(K::TA_RTLREADING);
  return a;
}

TdeMetafileProcessor::TdeMetafileProcessor(TdeCustomDocumentEngine& Engine) : FEngine(Engine) {
  // A kind of item is produced only if the caller asked for it and the engine is able to render
  // it; both are read once, at construction.
  const auto can = [&](TdeItemsToRenderKind I, TdeCapabilityKind C) {
    return Engine.ItemsToRender().Contains(I) && Engine.Capabilities().Contains(C);
  };
  FProcessText = can(TdeItemsToRenderKind::irText, TdeCapabilityKind::ckText);
  FProcessImage = can(TdeItemsToRenderKind::irImage, TdeCapabilityKind::ckImage);
  FProcessShape = can(TdeItemsToRenderKind::irShape, TdeCapabilityKind::ckShape);
  // Keeps the address of the engine's list pointer, not the list itself, so a list the engine
  // switches to later is seen through it. The engine must outlive the processor.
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
  platform::TEmfReader reader(Data);
  platform::TEmfRecord record;
  while (reader.Next(record)) {
    const uint32_t type = record.Type();
    // Scan bands join only while SETDIBITSTODEVICE records follow each other. The flush comes
    // before the record is played, so that the record finds the finished picture in the resources.
    if (type != platform::EMR_SETDIBITSTODEVICE) FlushScanBands();
    // These four types can draw onto the picture held in FMerged, so it stays decoded between
    // them. Any other record, even a selection of an object, writes it back; a later transfer onto
    // the same place then decodes it again from its resource.
    if (type != platform::EMR_STRETCHBLT && type != platform::EMR_MASKBLT && type != platform::EMR_STRETCHDIBITS &&
        type != platform::EMR_ALPHABLEND)
      FlushMergedPicture();
    PlayRecord(record);
  }
  // No record follows the last one to trigger a flush, so a picture that ends the metafile would
  // otherwise never reach its resource entry.
  FlushScanBands();
  FlushMergedPicture();
}

void TdeMetafileProcessor::ExecuteStretched(const platform::TMetafile& AMetafile, const TdeRect& DestRect) {
  if (AMetafile.Enhanced()) return ExecuteStretched(AMetafile.Data(), DestRect);
  ExecuteStretched(platform::WmfToEmf(AMetafile.Data(), AMetafile.Width(), AMetafile.Height()), DestRect);
}

void TdeMetafileProcessor::ExecuteStretched(std::string_view Data, const TdeRect& DestRect) {
  const platform::TEmfReader reader(Data);
  platform::TEmfPlace place;
  if (!reader.Valid() || !platform::EmfPicturePlace(reader.Header(), place)) return;
  const double destWidth = DestRect.Right - DestRect.Left;
  const double destHeight = DestRect.Bottom - DestRect.Top;
  // Written as a negated test so that a NaN size is rejected along with zero and negative ones.
  if (!(destWidth > 0 && destHeight > 0)) return;
  FStretchX = destWidth / place.Width;
  FStretchY = destHeight / place.Height;
  // The start offset cancels the picture's own origin. With place.Left 10 and Width 100 drawn into
  // a target from 50 to 250, the factor is 2 and the start 50 - 20 = 30, so x = 10 lands on 10 * 2
  // + 30 = 50. The factors must be set before this call, because the mapping reads them for each
  // record.
  Execute(Data, DestRect.Left - place.Left * FStretchX, DestRect.Top - place.Top * FStretchY);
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

// The result includes the world translation and the window origin; only the viewport origin is
// left to MapPoint. ScalePenWidth therefore subtracts the mapping of zero to get a pure length. In
// an anisotropic mode with window origin 50, factor 0.5 and resolution 1, x = 150 gives (150 - 50)
// * 0.5 = 50.
TdePoint TdeMetafileProcessor::MapExtent(double X, double Y) const {
  const TdePoint t = ApplyWorldTransform(X, Y);
  double dx = t.X - FWindowOrigin.X;
  double dy = t.Y - FWindowOrigin.Y;
  if (FMapMode == platform::MM_ISOTROPIC || FMapMode == platform::MM_ANISOTROPIC) {
    dx *= FMapMXmul;
    dy *= FMapMYmul;
  }
  return {dx * ResolutionX(), dy * ResolutionY()};
}

TdePoint TdeMetafileProcessor::MapPoint(double X, double Y) const {
  const TdePoint p = MapExtent(X, Y);
  // The viewport origin is already in device units, so it is added after the map factors and not
  // multiplied by them.
  return {p.X + FViewPortOrigin.X * DeviceX(), p.Y + FViewPortOrigin.Y * DeviceY()};
}

double TdeMetafileProcessor::ResolutionX() const {
  // A stretch factor above 0 replaces the resolution ratio altogether; 0 means plain playback.
  // With 96 screen pixels per inch and an input resolution of 192 the plain ratio is 0.5.
  return FStretchX > 0 ? FStretchX : static_cast<double>(ScreenPixelsPerInch) / FEngine.InputXRes();
}

double TdeMetafileProcessor::ResolutionY() const {
  return FStretchY > 0 ? FStretchY : static_cast<double>(ScreenPixelsPerInch) / FEngine.InputYRes();
}

TdeRect TdeMetafileProcessor::MapRect(const platform::TEmfRect& R) const {
  // Only two opposite corners are mapped and they are not sorted: a mirroring transform gives a
  // Left greater than Right.
  const TdePoint a = MapPoint(R.Left, R.Top);
  const TdePoint b = MapPoint(R.Right, R.Bottom);
  return {a.X, a.Y, b.X, b.Y};
}

// A zero window extent has no ratio: the factor stays as it was rather than
// becoming infinite.
void TdeMetafileProcessor::UpdateMapFactors() {
  if (FMapMode != platform::MM_ISOTROPIC && FMapMode != platform::MM_ANISOTROPIC) return;
  // Each direction is handled by itself, so a zero width does not hold back a new vertical factor.
  // A viewport extent of 500 over a window extent of 1000 gives 0.5.
  if (FWindowExtent.cx != 0) FMapMXmul = static_cast<double>(FViewPortExtent.cx) / FWindowExtent.cx;
  if (FWindowExtent.cy != 0) FMapMYmul = static_cast<double>(FViewPortExtent.cy) / FWindowExtent.cy;
}

double TdeMetafileProcessor::ScalePenWidth(double L) const {
  // A stretched width is the page's width of the line the mapping draws.
  if (FStretchX > 0) return std::fabs(MapExtent(L, 0).X - MapExtent(0, 0).X);
  if (FMapMode == platform::MM_ISOTROPIC || FMapMode == platform::MM_ANISOTROPIC) {
    // The resolution ratio e enters twice and, but for rounding, cancels, which leaves the width
    // times viewport over window. With e = 0.5, viewport 500 and window 1000, t is 1000 and a
    // width of 10 becomes 10 / 1 * 0.5 = 5.
    const double e = static_cast<double>(ScreenPixelsPerInch) / FEngine.InputXRes();
    const double t = RoundEven(FViewPortExtent.cx / e);
    // Without extents to relate, the width stays in metafile units.
    if (t != 0 && FWindowExtent.cx != 0) L = RoundEven(L / (FWindowExtent.cx / t) * e);
  }
  // Only the horizontal scale of the world transform counts. A quarter turn has eM11 = 0 and gives
  // 0, which both pen records raise to 1.
  return L * FXForm.eM11;
}

// A value with anything in its top byte is not a plain RGB colour and becomes black: 0x010000FF
// gives 0.
platform::TColor TdeMetafileProcessor::FilterColor(platform::TColor C) { return C < 0x01000000u ? C : 0; }

// ---- State records ----

bool TdeMetafileProcessor::PlayStateRecord(const TEmfRecord& R) {
  using namespace platform;
  // The return value says that the type belongs here, not that the record was complete: a record
  // too short also returns true, which keeps PlayRecord from offering it to the other handlers.
  uint32_t u = 0;
  int32_t a = 0, b = 0;
  switch (R.Type()) {
    case EMR_SETWINDOWEXTEX:
      // Both numbers are read into locals before the assignment, so a truncated record cannot
      // leave a pair half updated. The origin records below work the same way.
      if (R.I32(8, a) && R.I32(12, b)) FWindowExtent = {a, b};
      UpdateMapFactors();
      return true;
    case EMR_SETWINDOWORGEX:
      if (R.I32(8, a) && R.I32(12, b)) FWindowOrigin = {a, b};
      return true;
    case EMR_SETVIEWPORTEXTEX:
      if (R.I32(8, a) && R.I32(12, b)) FViewPortExtent = {a, b};
      UpdateMapFactors();
      return true;
    case EMR_SETVIEWPORTORGEX:
      if (R.I32(8, a) && R.I32(12, b)) FViewPortOrigin = {a, b};
      return true;
    case EMR_SETMAPMODE:
      if (!R.U32(8, u)) return true;
      FMapMode = u;
      // Going back to text mode drops all origins and extents. Because the window extent is then
      // zero, a later scaled mode keeps the factors of 1 until a nonzero window extent arrives.
      if (u == MM_TEXT) {
        FWindowOrigin = FViewPortOrigin = {};
        FWindowExtent = FViewPortExtent = {};
        FMapMXmul = FMapMYmul = 1.0;
      }
      return true;
    case EMR_SETBKMODE:
      if (R.U32(8, u)) FBKMode = static_cast<uint8_t>(u & 0xFF);
      return true;
    case EMR_SETPOLYFILLMODE: R.U32(8, FPolyFillMode); return true;
    case EMR_SETROP2: R.U32(8, FROP2); return true;
    case EMR_SETSTRETCHBLTMODE: R.U32(8, FStretchMode); return true;
    case EMR_SETTEXTALIGN:
      if (R.U32(8, u)) FTextAlignment = ConvertTextAlign(u);
      return true;
    case EMR_SETTEXTCOLOR:
      if (R.U32(8, u)) FTextColor = FilterColor(u);
      return true;
    case EMR_SETBKCOLOR:
      if (R.U32(8, u)) FBKColor = FilterColor(u);
      return true;
    case EMR_MOVETOEX:
      if (R.I32(8, a) && R.I32(12, b)) FCurrentPathPoint = {a, b};
      FUpdatePathX = 0;
      return true;
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX: {
      int32_t xNum = 0, xDen = 0, yNum = 0, yDen = 0;
      if (!R.I32(8, xNum) || !R.I32(12, xDen) || !R.I32(16, yNum) || !R.I32(20, yDen)) return true;
      TdeMetaSize& e = R.Type() == EMR_SCALEVIEWPORTEXTEX ? FViewPortExtent : FWindowExtent;
      // A zero denominator leaves that direction as it was.
      const auto scale = [](int32_t V, int32_t Num, int32_t Den) {
        if (Den == 0) return V;
        // The product is formed in 64 bits, where two 32-bit values cannot overflow, and the
        // division cuts toward zero: 100 * 1 / 3 gives 33. A result outside the 32-bit range
        // leaves the extent as it was.
        const int64_t s = int64_t{V} * Num / Den;
        return s > INT32_MAX || s < INT32_MIN ? V : static_cast<int32_t>(s);
      };
      e.cx = scale(e.cx, xNum, xDen);
      e.cy = scale(e.cy, yNum, yDen);
      UpdateMapFactors();
      return true;
    }
    case EMR_SAVEDC: SaveMetaState(); return true;
    case EMR_RESTOREDC:
      if (R.I32(8, a)) RestoreMetaState(a);
      // SaveMetaState does not store the clip, so a restore record clears it, even when no saved
      // state matched.
      FClipRect = {};
      AddRestoreClip();
      return true;
    case EMR_SETWORLDTRANSFORM:
      if (R.Fits(8, 6, 4)) FXForm = ReadXForm(R, 8);
      return true;
    case EMR_MODIFYWORLDTRANSFORM: ModifyWorldTransform(R); return true;
    // Recognised but without effect on the items; returning true ends the search for a handler.
    case EMR_SETMITERLIMIT:
    case EMR_SETICMMODE: return true;
    default: return false;
  }
}

void TdeMetafileProcessor::ModifyWorldTransform(const TEmfRecord& R) {
  uint32_t mode = 0;
  // The whole matrix and the mode must be present, even for mode 1, which does not use the matrix.
  if (!R.Fits(8, 6, 4) || !R.U32(32, mode)) return;
  const TdeXForm x = ReadXForm(R, 8);
  switch (mode) {
    case 1: FXForm = TdeXForm(); break;
    // Mode 2 puts the new transform before the current one, mode 3 after it. With a current scale
    // of 2 and a new shift of 10, x = 3 becomes 26 in mode 2 and 16 in mode 3.
    case 2: FXForm = Combine(x, FXForm); break;
    case 3: FXForm = Combine(FXForm, x); break;
    default: FXForm = x; break;
  }
}

// Pushes a copy of the state under a name made from the number of states already saved, which
// RestoreMetaState searches for. FROP2, FPolyFillMode, FStretchMode and FBKColor are not in the
// copy, so their values carry on across a restore.
void TdeMetafileProcessor::SaveMetaState() {
  if (FMetaState.size() >= kMaxSavedStates) return;
  TdeMetaState s;
  s.FFont = FCurrentFont;
  s.FBrush = FCurrentBrush;
  s.FPen = FCurrentPen;
  s.FBKMode = FBKMode;
  s.FMapMode = FMapMode;
  s.FXForm = FXForm;
  s.FCurrentTextColor = FTextColor;
  s.FWinOrg = FWindowOrigin;
  s.FWinExtent = FWindowExtent;
  s.FViewOrg = FViewPortOrigin;
  s.FViewExtent = FViewPortExtent;
  s.FTextAlign = FTextAlignment;
  FMetaState.emplace_back(std::to_string(FMetaState.size()), std::move(s));
}

void TdeMetafileProcessor::RestoreMetaState(int32_t N) {
  if (FMetaState.empty() || N == 0) return;
  int64_t key = N;
  // A negative number counts back from the latest save: with three states saved, -1 gives key 2,
  // the last one. A positive number is used as the name directly, and a key that matches no name
  // changes nothing.
  if (key < 0) key += static_cast<int64_t>(FMetaState.size());
  const std::string name = std::to_string(key);
  for (auto it = FMetaState.begin(); it != FMetaState.end(); ++it) {
    if (it->first != name) continue;
    const TdeMetaState& s = it->second;
    FCurrentFont = s.FFont;
    FCurrentBrush = s.FBrush;
    FCurrentPen = s.FPen;
    FBKMode = static_cast<uint8_t>(s.FBKMode);
    FMapMode = s.FMapMode;
    FXForm = s.FXForm;
    FTextColor = s.FCurrentTextColor;
    FWindowOrigin = s.FWinOrg;
    FWindowExtent = s.FWinExtent;
    FViewPortOrigin = s.FViewOrg;
    FViewPortExtent = s.FViewExtent;
    FTextAlignment = s.FTextAlign;
    // The factors are not saved themselves, so they are derived again once the mode and both
    // extents are back.
    UpdateMapFactors();
    // The reference s points into this entry, so it may go only after the last field is copied;
    // the return follows because the erase invalidates the iterator.
    FMetaState.erase(it);
    return;
  }
}

// ---- Object table ----

bool TdeMetafileProcessor::PlayObjectRecord(const TEmfRecord& R) {
  using namespace platform;
  uint32_t u = 0;
  switch (R.Type()) {
    case EMR_SELECTOBJECT:
      if (R.U32(8, u)) SelectObject(u);
      return true;
    case EMR_DELETEOBJECT:
      if (R.U32(8, u)) DeleteObject(u);
      return true;
    case EMR_CREATEPEN: CreatePen(R); return true;
    case EMR_EXTCREATEPEN: ExtCreatePen(R); return true;
    case EMR_CREATEBRUSHINDIRECT: CreateBrushIndirect(R); return true;
    case EMR_CREATEPALETTE: CreatePalette(R); return true;
    case EMR_SELECTPALETTE:
      if (!R.U32(8, u)) return true;
      if (u & kStockObjectBit) {
        SelectStockObject(u & ~kStockObjectBit);
      } else if (const TdeGDIOBJ* o = ObjectAt(u)) {
        FCurrentPalette = o->FPalette;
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
  // Table indexes count from 1, so with two entries index 3 means position 2 and is appended.
  // Entries are held by pointer, which keeps the returned reference valid when the list grows,
  // until the entry is replaced or deleted.
  auto entry = std::make_unique<TdeGDIOBJ>(Type);
  TdeGDIOBJ& result = *entry;
  const size_t position = Index == 0 ? 0 : Index - 1;
  if (position >= FGDIOBJList.size())
    FGDIOBJList.push_back(std::move(entry));
  else
    FGDIOBJList[position] = std::move(entry);
  FGDIOBJ = &result;
  return result;
}

TdeGDIOBJ* TdeMetafileProcessor::ObjectAt(uint32_t Index) {
  if (Index == 0 || Index > FGDIOBJList.size()) return nullptr;
  return FGDIOBJList[Index - 1].get();
}

void TdeMetafileProcessor::DeleteObject(uint32_t Index) {
  if (Index == 0 || Index > FGDIOBJList.size()) return;
  // FGDIOBJ may point at the object about to be destroyed and must be cleared first.
  if (FGDIOBJ == FGDIOBJList[Index - 1].get()) FGDIOBJ = nullptr;
  // The slot is filled with an empty object instead of being removed, because removing it would
  // shift the indexes of the entries after it.
  FGDIOBJList[Index - 1] = std::make_unique<TdeGDIOBJ>(TdeGDIOBJType::goNone);
}

void TdeMetafileProcessor::SelectObject(uint32_t Index) {
  // Index 0 goes the same way as a stock object and so selects number 0, the white brush.
  if (Index == 0 || (Index & kStockObjectBit)) return SelectStockObject(Index & ~kStockObjectBit);
  const TdeGDIOBJ* o = ObjectAt(Index);
  if (o == nullptr) return;
  // The pen, brush or font is copied into the current state, so deleting or replacing the table
  // entry later does not change what is selected.
  switch (o->FGDIOBJType) {
    case TdeGDIOBJType::goPen: FCurrentPen = o->FPen; break;
    case TdeGDIOBJType::goBrush: FCurrentBrush = o->FBrush; break;
    case TdeGDIOBJType::goFont:
      FCurrentFont = o->FFont;
      FSymbolCharsetFontIdx = IsSymbolOnlyFace(FCurrentFont.Name) ? -1 : 1;
      break;
    // Palettes are selected by their own record type, EMR_SELECTPALETTE, and an entry that was
    // deleted selects nothing.
    case TdeGDIOBJType::goPalette:
    case TdeGDIOBJType::goNone: break;
  }
}

void TdeMetafileProcessor::SelectStockObject(uint32_t N) {
  const auto brush = [this](platform::TColor Color, platform::TBrushStyle Style) {
    // The whole brush is reset before colour and style are set, so the pattern of a previously
    // selected pattern brush does not live on.
    FCurrentBrush = TdeMetaBrush();
    FCurrentBrush.Brush.Color = Color;
    FCurrentBrush.Brush.Style = Style;
  };
  const auto pen = [this](platform::TColor Color, platform::TPenStyle Style) {
    FCurrentPen = platform::TPen();
    FCurrentPen.Color = Color;
    FCurrentPen.Style = Style;
  };
  using BS = platform::TBrushStyle;
  using PS = platform::TPenStyle;
  switch (N) {
    case 0:
    case 18: brush(platform::clWhite, BS::bsSolid); break;
    case 1: brush(0xC0C0C0, BS::bsSolid); break;
    case 2:
    case 3: brush(0x808080, BS::bsSolid); break;
    case 4: brush(0, BS::bsSolid); break;
    case 5: brush(platform::clWhite, BS::bsClear); break;
    case 6: pen(0xFFFFFF, PS::psSolid); break;
    case 7:
    case 19: pen(0, PS::psSolid); break;
    case 8: pen(0, PS::psClear); break;
    // These stock font numbers are not told apart; they all give the default font.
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
  uint32_t index = 0, style = 0, color = 0;
  int32_t width = 0;
  // Everything is read before PlaceObject is called, so a truncated record leaves the table
  // untouched.
  if (!R.U32(8, index) || !R.U32(12, style) || !R.I32(16, width) || !R.U32(24, color)) return;
  TdeGDIOBJ& o = PlaceObject(index, TdeGDIOBJType::goPen);
  // Width 0 means one unit and is not scaled. The scaling uses the mapping in force now, at
  // creation, so later changes of the mapping do not alter this pen.
  int32_t w = width == 0 ? 1 : platform::RoundOrZero(ScalePenWidth(width));
  o.FPen.Width = w == 0 ? 1 : w;
  o.FPen.Style = PenStyleOf(style);
  o.FPen.Color = FilterColor(color);
}

void TdeMetafileProcessor::ExtCreatePen(const TEmfRecord& R) {
  uint32_t index = 0, style = 0, width = 0, color = 0;
  if (!R.U32(8, index) || !R.U32(28, style) || !R.U32(32, width) || !R.U32(40, color)) return;
  TdeGDIOBJ& o = PlaceObject(index, TdeGDIOBJType::goPen);
  // Unlike in CreatePen, a width of 0 becomes 1 before the scaling, so it grows with the mapping;
  // results below 1 are raised to 1.
  const int32_t w = platform::RoundOrZero(ScalePenWidth(width == 0 ? 1 : static_cast<double>(width)));
  o.FPen.Width = w < 1 ? 1 : w;
  o.FPen.Style = PenStyleOf(style & 0xF);
  o.FPen.Color = FilterColor(color);
  // Only a geometric pen carries join and cap bits; others keep the defaults of the new object.
  // Style 0x12201 is split into dash (1), geometric (0x10000), mitred join (0x2000) and flat cap
  // (0x200).
  if ((style & 0xF0000) != 0x10000) return;
  switch (style & 0xF000) {
    case 0: o.FPenJoinStyle = TdePenJoinStyle::pjsRound; break;
    case 0x1000: o.FPenJoinStyle = TdePenJoinStyle::pjsBevel; break;
    case 0x2000: o.FPenJoinStyle = TdePenJoinStyle::pjsMiter; break;
    default: break;
  }
  switch (style & 0xF00) {
    case 0: o.FPenCapStyle = TdePenCapStyle::pcsRound; break;
    case 0x100: o.FPenCapStyle = TdePenCapStyle::pcsSquare; break;
    case 0x200: o.FPenCapStyle = TdePenCapStyle::pcsFlat; break;
    default: break;
  }
}

void TdeMetafileProcessor::CreateBrushIndirect(const TEmfRecord& R) {
  uint32_t index = 0, style = 0, color = 0, hatch = 0;
  if (!R.U32(8, index) || !R.U32(12, style) || !R.U32(16, color) || !R.U32(20, hatch)) return;
  TdeGDIOBJ& o = PlaceObject(index, TdeGDIOBJType::goBrush);
  using BS = platform::TBrushStyle;
  static constexpr BS kHatches[] = {BS::bsHorizontal, BS::bsVertical, BS::bsFDiagonal,
                                    BS::bsBDiagonal,  BS::bsCross,    BS::bsDiagCross};
  // A style other than 1 or 2, or a hatch number above 5, leaves the brush style at the default of
  // a new object.
  o.FBrush.Brush.Color = color;
  if (style == 1) o.FBrush.Brush.Style = BS::bsClear;
  if (style == 2 && hatch < 6) o.FBrush.Brush.Style = kHatches[hatch];
}

void TdeMetafileProcessor::CreatePalette(const TEmfRecord& R) {
  uint32_t index = 0;
  if (!R.U32(8, index)) return;
  // The slot is taken as soon as the index is known. Only the palette's version, count and first
  // entry are kept; further colours in the record are not read.
  TdeGDIOBJ& o = PlaceObject(index, TdeGDIOBJType::goPalette);
  R.U16(12, o.FPalette.Version);
  R.U16(14, o.FPalette.NumEntries);
  R.U32(16, o.FPalette.FirstEntry);
}

}  // namespace de
