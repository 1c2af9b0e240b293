/*
 * Turns drawing calls given in pixels into GDI records and passes them to FWriter, which also
 * gathers the picture's bounds. A drawing call usually selects the pen, brush or font it needs,
 * adds a path or shape record and then widens the bounds through PathBounds. The selected objects,
 * fill mode, miter limit and text colour are remembered in fields, so a record is written only
 * when one of them changes. These fields must match what a reader playing the records would have
 * selected at that point. The first failure in the writer sets FFailed, after which Add writes
 * nothing and the drawing calls return false.
 */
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
// Both fill modes differ from 0, so 0 in FFillMode can mean that no mode has been recorded yet.
constexpr uint32_t kAlternate = 1;
constexpr uint32_t kWinding = 2;

// Pen styles of a geometric pen.
constexpr uint32_t kGeometric = 0x00010000;
// The dash lengths come from the list at the end of the pen record instead of a predefined
// pattern.
constexpr uint32_t kUserStyle = 0x7;
// Round caps, like round joins below, are zero bits: combining them into a style changes nothing
// and only states the choice.
constexpr uint32_t kEndCapRound = 0x0000, kEndCapSquare = 0x0100, kEndCapFlat = 0x0200;
constexpr uint32_t kJoinRound = 0x0000, kJoinBevel = 0x1000, kJoinMiter = 0x2000;

// Clip combination of a clip path.
uint32_t RegionMode(GdipCombineMode Mode) {
  // The numbers are the format's own and do not follow the order of the enumeration, so a cast
  // would not do. Replace, and any mode not listed, becomes a copy, which discards the previous
  // clip.
  switch (Mode) {
    case GdipCombineMode::Intersect: return 1;  // RGN_AND
    case GdipCombineMode::Union: return 2;      // RGN_OR
    case GdipCombineMode::Xor: return 3;        // RGN_XOR
    case GdipCombineMode::Exclude: return 4;    // RGN_DIFF
    default: return 5;                          // RGN_COPY
  }
}

// Swaps red and blue, since the records hold red in the lowest byte, and drops alpha: 0xFF112233
// becomes 0x00332211.
uint32_t ColorRef(GdipARGB C) { return ((C >> 16) & 0xFF) | (C & 0xFF00) | ((C & 0xFF) << 16); }

// The raster operation that copies source pixels over the destination unchanged.
constexpr uint32_t kSrcCopy = 0x00CC0020;

}  // namespace

// The window extent is 16 times the viewport extent, which makes 16 logical units one pixel: a
// width of 100 gives a window of 1600 over a viewport of 100. The map mode has to come first,
// because the fixed map modes ignore extents. Extents are at least 1, as a zero extent gives no
// usable scale.
TEmfRecorder::TEmfRecorder(int32_t Width, int32_t Height) : TMetafileRecorder(Width, Height), FWriter(Width, Height) {
  Add(EMR_SETMAPMODE, TRecordBytes().U32(MM_ANISOTROPIC));
  Add(EMR_SETWINDOWEXTEX, TRecordBytes().I32(Logical(std::max(Width, 1))).I32(Logical(std::max(Height, 1))));
  Add(EMR_SETVIEWPORTEXTEX, TRecordBytes().I32(std::max(Width, 1)).I32(std::max(Height, 1)));
  // Without this, text and hatched brushes would paint a background colour behind them.
  Add(EMR_SETBKMODE, TRecordBytes().U32(kTransparent));
}

// The one way records reach the writer. A failure sticks, so callers can add a whole sequence and
// ask Ok once at the end.
void TEmfRecorder::Add(uint32_t Type, const TRecordBytes& Payload) {
  if (Ok() && !FWriter.Add(Type, Payload)) FFailed = true;
}

// Rounds to the nearest sixteenth of a pixel: 10.3 becomes 164.8 and then 165. The clamp comes
// before the scaling and the cast, since casting a double outside the 32-bit range is undefined.
int32_t TEmfRecorder::Logical(double Pixels) const {
  return static_cast<int32_t>(std::nearbyint(ClampCoordinate(Pixels) * kScale));
}

// XY holds x and y in turn, in pixels. An empty list writes no record, which AddPath relies on
// when it flushes a run that has no points.
void TEmfRecorder::AddPoints(uint32_t Type, uint32_t Type16, const std::vector<double>& XY) {
  if (XY.empty()) return;
  std::vector<int32_t> l;
  l.reserve(XY.size());
  // Starting both limits at 0 does not affect the choice below, as 0 fits in 16 bits.
  int32_t lo = 0, hi = 0;
  for (double v : XY) {
    l.push_back(Logical(v));
    lo = std::min(lo, l.back());
    hi = std::max(hi, l.back());
  }
  // The 16-bit record halves the point data, but one coordinate out of range forces the wide form
  // for all: 2047 pixels is 32752 units and fits, 2048 pixels is 32768 and does not.
  const bool isShort = lo >= std::numeric_limits<int16_t>::min() && hi <= std::numeric_limits<int16_t>::max();
  TRecordBytes r;
  r.I32(0).I32(0).I32(-1).I32(-1);  // bounds are optional for path records
  r.U32(static_cast<uint32_t>(l.size() / 2));
  for (int32_t v : l) {
    if (isShort)
      r.I16(static_cast<int16_t>(v));
    else
      r.I32(v);
  }
  Add(isShort ? Type16 : Type, r);
}

// Writes the steps between a begin and an end record, leaving a finished path for the fill, stroke
// or clip record that must follow. Neighbouring lines, and neighbouring curves, are gathered into
// one record each. Those records continue from the current position, so a run leaves out the point
// it starts from.
void TEmfRecorder::AddPath(const PathData& Path) {
  Add(EMR_BEGINPATH, TRecordBytes());
  std::vector<double> run;
  PathData::Kind runKind = PathData::Kind::Line;
  auto flushRun = [&] {
    if (runKind == PathData::Kind::Line)
      AddPoints(EMR_POLYLINETO, EMR_POLYLINETO16, run);
    else
      AddPoints(EMR_POLYBEZIERTO, EMR_POLYBEZIERTO16, run);
    run.clear();
  };
  for (const PathData::Step& s : Path.Steps) {
    // The flush has to happen before runKind changes, because flushRun picks the record type by
    // it. Starts and closes also flush, so that the points before them are written in order.
    if (s.K != runKind || s.K == PathData::Kind::Start || s.K == PathData::Kind::Close) flushRun();
    switch (s.K) {
      case PathData::Kind::Start: Add(EMR_MOVETOEX, TRecordBytes().I32(Logical(s.X[0])).I32(Logical(s.Y[0]))); break;
      case PathData::Kind::Line:
      case PathData::Kind::Curve:
        runKind = s.K;
        // A line step has one point; a curve step has three, two control points and the end.
        for (int i = 0; i < (s.K == PathData::Kind::Line ? 1 : 3); ++i) {
          run.push_back(s.X[i]);
          run.push_back(s.Y[i]);
        }
        break;
      case PathData::Kind::Close: Add(EMR_CLOSEFIGURE, TRecordBytes()); break;
    }
  }
  // A path that does not end in a close still has its last run waiting here.
  flushRun();
  Add(EMR_ENDPATH, TRecordBytes());
}

// Widens the picture's bounds by the path's box plus Margin, in device pixels rather than logical
// units. Edges are rounded outwards, and the last column and row count as inside: in a picture 100
// wide, a box from 90.5 to 120 gives 90 to 99.
void TEmfRecorder::PathBounds(const PathData& Path, double Margin) {
  const TPictureRect box = PathBox(Path);
  if (box.Empty()) return;
  // The picture's bounds never reach past its own rectangle.
  const double x0 = std::max(std::floor(box.Left - Margin), 0.0);
  const double y0 = std::max(std::floor(box.Top - Margin), 0.0);
  const double x1 = std::min(std::ceil(box.Right + Margin), Width() - 1.0);
  const double y1 = std::min(std::ceil(box.Bottom + Margin), Height() - 1.0);
  // A box wholly outside the picture ends up with its edges crossed and adds nothing.
  if (x1 >= x0 && y1 >= y0)
    FWriter.AddBounds(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                      static_cast<int32_t>(y1));
}

// Color is in the record's order, red lowest. The test for slot 0 is needed because the fields
// start out equal to a solid black brush that was never created.
void TEmfRecorder::SelectBrush(uint32_t Color, uint32_t Style, uint32_t Hatch) {
  if (FBrush != 0 && FBrushColor == Color && FBrushStyle == Style && FBrushHatch == Hatch) return;
  const uint32_t slot = FWriter.NewObject();
  if (slot == 0) {
    FFailed = true;
    return;
  }
  Add(EMR_CREATEBRUSHINDIRECT, TRecordBytes().U32(slot).U32(Style).U32(Color).U32(Hatch));
  Add(EMR_SELECTOBJECT, TRecordBytes().U32(slot));
  // The old brush is deleted only after the new one is selected, as an object still in use must
  // not be deleted, and its slot is freed last. A change therefore needs two slots for a moment.
  if (FBrush != 0) {
    Add(EMR_DELETEOBJECT, TRecordBytes().U32(FBrush));
    FWriter.FreeObject(FBrush);
  }
  FBrush = slot;
  FBrushColor = Color;
  FBrushStyle = Style;
  FBrushHatch = Hatch;
}

// A pen of the canvas: its style, round ends and joins, at least a pixel wide.
void TEmfRecorder::SelectShapePen(const TPen& Pen) {
  TPenKey key;
  // The pen styles run as the record's styles do, solid to inside frame.
  key.Style = kGeometric | kEndCapRound | kJoinRound | static_cast<uint32_t>(Pen.Style);
  // Widths are whole pixels, so the thinnest pen is 16 units wide.
  key.Width = static_cast<uint32_t>(Logical(std::max(Pen.Width, 1)));
  key.Color = Pen.Color & 0xFFFFFF;
  SelectPen(key);
}

void TEmfRecorder::SelectShapeBrush(const TBrush& Brush) {
  using BS = TBrushStyle;
  switch (Brush.Style) {
    case BS::bsSolid: return SelectBrush(Brush.Color & 0xFFFFFF);
    // Style 1 is the hollow brush. Its colour is fixed at 0 so that clear brushes of different
    // colours share one object.
    case BS::bsClear: return SelectBrush(0, 1);
    default: {
      // The position in this array is the hatch number written to the record, so the order
      // matters: bsHorizontal gives 0 and bsCross gives 4.
      static constexpr BS kHatches[] = {BS::bsHorizontal, BS::bsVertical, BS::bsFDiagonal,
                                        BS::bsBDiagonal,  BS::bsCross,    BS::bsDiagCross};
      const auto hatch = std::find(std::begin(kHatches), std::end(kHatches), Brush.Style) - std::begin(kHatches);
      return SelectBrush(Brush.Color & 0xFFFFFF, 2, static_cast<uint32_t>(hatch));
    }
  }
}

// Works as SelectBrush does: an equal key, dash list included, writes nothing, and otherwise the
// new pen is selected before the old one is deleted.
void TEmfRecorder::SelectPen(const TPenKey& Key) {
  if (FPen != 0 && FPenKey == Key) return;
  const uint32_t slot = FWriter.NewObject();
  if (slot == 0) {
    FFailed = true;
    return;
  }
  TRecordBytes r;
  r.U32(slot);
  r.U32(0).U32(0).U32(0).U32(0);  // no brush bitmap
  // The zero after the width makes the pen's brush solid; the one after the colour is the hatch,
  // which a solid brush does not use.
  r.U32(Key.Style).U32(Key.Width).U32(0).U32(Key.Color).U32(0);
  r.U32(static_cast<uint32_t>(Key.Dash.size()));
  for (uint32_t d : Key.Dash) r.U32(d);
  Add(EMR_EXTCREATEPEN, r);
  Add(EMR_SELECTOBJECT, TRecordBytes().U32(slot));
  if (FPen != 0) {
    Add(EMR_DELETEOBJECT, TRecordBytes().U32(FPen));
    FWriter.FreeObject(FPen);
  }
  FPen = slot;
  FPenKey = Key;
}

// The mode applies to later fills and also to paths turned into clips, so it must be set before
// either record.
void TEmfRecorder::SetFillMode(GdipFillMode Fill) {
  const int32_t mode = Fill == GdipFillMode::Winding ? kWinding : kAlternate;
  if (mode == FFillMode) return;
  Add(EMR_SETPOLYFILLMODE, TRecordBytes().U32(static_cast<uint32_t>(mode)));
  FFillMode = mode;
}

// Readers agree on a constant alpha over opaque pixels, where they differ on
// pixels with alpha of their own; the path clips the blend to the shape.
void TEmfRecorder::FillTranslucent(const PathData& Path, GdipARGB Color) {
  // The restore at the end brings back the clip that stood before the fill. Nothing remembered in
  // the fields may be changed in between, or they would no longer match the restored state;
  // FillPath sets the fill mode beforehand for this reason.
  Add(EMR_SAVEDC, TRecordBytes());
  AddPath(Path);
  Add(EMR_SELECTCLIPPATH, TRecordBytes().U32(RegionMode(GdipCombineMode::Intersect)));
  const TPictureRect box = PathBox(Path);
  const int32_t l = Logical(box.Left), t = Logical(box.Top);
  // At least one logical unit each way, so that a very thin box still gives the blend an area.
  const int32_t w = std::max(Logical(box.Right) - l, 1), h = std::max(Logical(box.Bottom) - t, 1);
  TRecordBytes info;
  // A 40-byte header for one 32-bit pixel: 1 by 1, one plane, uncompressed, 4 bytes of bits, 3780
  // pixels per metre, which is 96 per inch.
  info.U32(40).I32(1).I32(1).U16(1).U16(32).U32(0).U32(4).I32(3780).I32(3780).U32(0).U32(0);
  // Offsets count from the start of the record, so the 8 bytes of type and size are included: 8
  // plus 100 bytes of fields is 108. The header follows there and the pixel at 148.
  constexpr uint32_t kFixed = 108;
  TRecordBytes r;
  r.I32(0).I32(0).I32(-1).I32(-1);
  r.I32(l).I32(t).I32(w).I32(h);
  r.U8(0).U8(0).U8(static_cast<uint8_t>(Color >> 24)).U8(0);  // source over, constant alpha only
  r.I32(0).I32(0);
  r.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0);
  r.U32(0).U32(0);
  r.U32(kFixed).U32(40).U32(kFixed + 40).U32(4);
  r.I32(1).I32(1);
  // The pixel is stored blue first, and its own alpha is full because the constant alpha above
  // does the blending.
  r.Bytes(info.Data()).U8(Color & 0xFF).U8((Color >> 8) & 0xFF).U8((Color >> 16) & 0xFF).U8(0xFF);
  Add(EMR_ALPHABLEND, r);
  Add(EMR_RESTOREDC, TRecordBytes().I32(-1));
}

// An empty path counts as success and records nothing. Any alpha below 255 takes the blending
// route, since a brush colour has no alpha.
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
  TPenKey key;
  // A width that is not a positive finite number is drawn as one pixel.
  const double width = std::isfinite(Pen.Width) && Pen.Width > 0 ? Pen.Width : 1.0;
  key.Width = static_cast<uint32_t>(std::max(Logical(std::min(width, kMaxCoordinate)), 1));
  key.Color = ColorRef(Pen.Color);
  key.Style = kGeometric;
  const bool dashed = !Pen.Dash.empty();
  // On a dashed line the cap applies to each dash, so the dash cap replaces the pen's own cap;
  // anything but a round one becomes flat.
  const GdipLineCap cap = dashed ? (Pen.DashCap == GdipDashCap::Round ? GdipLineCap::Round : GdipLineCap::Flat)
                                 : Pen.Cap;
  key.Style |= cap == GdipLineCap::Round ? kEndCapRound : cap == GdipLineCap::Square ? kEndCapSquare : kEndCapFlat;
  key.Style |= Pen.Join == GdipLineJoin::Round ? kJoinRound : Pen.Join == GdipLineJoin::Bevel ? kJoinBevel : kJoinMiter;
  if (dashed) {
    key.Style |= kUserStyle;
    // Dash lengths are multiples of the pen width: 3 at a width of 2 is 6 pixels, or 96 units.
    // None may shrink to zero.
    for (double d : Pen.Dash) key.Dash.push_back(static_cast<uint32_t>(std::max(Logical(d * width), 1)));
  }
  SelectPen(key);
  // The fraction is cut off, so 4.7 becomes 4. The remembered limit starts at 10, the device's
  // default, so a first stroke with 10 writes no record.
  const int32_t limit = std::isfinite(Pen.MiterLimit) ? static_cast<int32_t>(std::clamp(Pen.MiterLimit, 1.0, 1000.0))
                                                      : 10;
  if (limit != FMiterLimit) {
    Add(EMR_SETMITERLIMIT, TRecordBytes().U32(static_cast<uint32_t>(limit)));
    FMiterLimit = limit;
  }
  AddPath(Path);
  Add(EMR_STROKEPATH, TRecordBytes().I32(0).I32(0).I32(-1).I32(-1));
  // Half the width lies on either side of the path; the extra pixel leaves room for smoothed
  // edges.
  PathBounds(Path, width / 2 + 1);
  return Ok();
}

// Each path step is combined with the clip built so far, so the steps must be replayed in their
// order.
void TEmfRecorder::AddClipSteps(const RegionData& Clip) {
  for (const RegionStep& s : Clip.Steps()) {
    if (s.Region) {
      AddClipSteps(*s.Region);
      continue;
    }
    if (!s.Path) continue;
    // The clip path becomes a region under the current fill mode, so the mode is set before the
    // path is selected.
    SetFillMode(s.Fill);
    AddPath(*s.Path);
    Add(EMR_SELECTCLIPPATH, TRecordBytes().U32(RegionMode(s.Mode)));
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
  TDibPixels dib;
  // A surface that gives no bitmap fails this call alone; the recorder stays usable because
  // FFailed is not set.
  if (!MakeDib(Pixels, dib)) return false;
  const int32_t dx = Logical(Rect.Left), dy = Logical(Rect.Top);
  // The size is the difference of two rounded edges, so pictures that share an edge meet without a
  // gap.
  const int32_t dw = std::max(Logical(Rect.Right) - dx, 1), dh = std::max(Logical(Rect.Bottom) - dy, 1);
  const uint32_t infoSize = static_cast<uint32_t>(dib.Info.size());
  const uint32_t bitsSize = static_cast<uint32_t>(dib.Bits.size());
  TRecordBytes r;
  r.Reserve(128 + infoSize + bitsSize);
  // The picture's rectangle in device pixels: readers place and clip the
  // picture by it.
  const auto edge = [](double V, bool Up) {
    return static_cast<int32_t>(Up ? std::ceil(ClampCoordinate(V)) : std::floor(ClampCoordinate(V)));
  };
  r.I32(edge(Rect.Left, false)).I32(edge(Rect.Top, false)).I32(edge(Rect.Right, true)).I32(edge(Rect.Bottom, true));
  if (dib.Alpha) {
    constexpr uint32_t kFixed = 108;
    r.I32(dx).I32(dy).I32(dw).I32(dh);
    r.U8(0).U8(0).U8(255).U8(1);  // source over, constant alpha 255, alpha per pixel
    r.I32(0).I32(0);
    r.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0);
    r.U32(0).U32(0);  // background colour, RGB usage
    r.U32(kFixed).U32(infoSize).U32(kFixed + infoSize).U32(bitsSize);
    r.I32(dib.Width).I32(dib.Height);
    r.Bytes(dib.Info).Bytes(dib.Bits);
    Add(EMR_ALPHABLEND, r);
  } else {
    // 8 bytes of type and size and 72 of fields come before the bitmap header.
    constexpr uint32_t kFixed = 80;
    r.I32(dx).I32(dy).I32(0).I32(0).I32(dib.Width).I32(dib.Height);
    r.U32(kFixed).U32(infoSize).U32(kFixed + infoSize).U32(bitsSize);
    r.U32(0).U32(kSrcCopy).I32(dw).I32(dh);
    r.Bytes(dib.Info).Bytes(dib.Bits);
    Add(EMR_STRETCHDIBITS, r);
  }
  // Two opposite corners are enough to measure the rectangle; this path is never recorded.
  PathData box;
  box.Steps = {{PathData::Kind::Start, {Rect.Left}, {Rect.Top}}, {PathData::Kind::Line, {Rect.Right}, {Rect.Bottom}}};
  PathBounds(box, 0);
  return Ok();
}

// Counts gives the number of points in each polygon, and Points holds them end to end. Negative
// counts are taken as 0, the sum is kept in 64 bits so that it cannot wrap, and a sum beyond the
// points at hand writes nothing.
void TEmfRecorder::AddPolyPolygon(const TRecordedShape& S) {
  uint64_t total = 0;
  for (int32_t c : S.Counts) total += static_cast<uint64_t>(std::max(c, 0));
  if (S.Counts.empty() || total > S.Points.size()) return;
  int32_t lo = 0, hi = 0;
  for (size_t i = 0; i < total; ++i)
    for (int32_t v : {Logical(S.Points[i].X), Logical(S.Points[i].Y)}) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  const bool isShort = lo >= std::numeric_limits<int16_t>::min() && hi <= std::numeric_limits<int16_t>::max();
  TRecordBytes r;
  r.I32(0).I32(0).I32(-1).I32(-1).U32(static_cast<uint32_t>(S.Counts.size())).U32(static_cast<uint32_t>(total));
  for (int32_t c : S.Counts) r.U32(static_cast<uint32_t>(std::max(c, 0)));
  for (size_t i = 0; i < total; ++i)
    for (int32_t v : {Logical(S.Points[i].X), Logical(S.Points[i].Y)}) {
      if (isShort)
        r.I16(static_cast<int16_t>(v));
      else
        r.I32(v);
    }
  Add(isShort ? EMR_POLYPOLYGON16 : EMR_POLYPOLYGON, r);
}

bool TEmfRecorder::Shape(const TRecordedShape& S) {
  if (!Ok()) return false;
  using K = TShapeKind;
  // The least number of points for each kind: two corners, a third point for the corner size of a
  // rounded rectangle, and two radial points for arcs, chords and pies. A shape with fewer is
  // skipped and counts as success.
  const size_t needed = S.Kind == K::skLine || S.Kind == K::skRectangle || S.Kind == K::skEllipse ? 2
                        : S.Kind == K::skRoundRect                                                ? 3
                        : S.Kind == K::skArc || S.Kind == K::skChord || S.Kind == K::skPie        ? 4
                                                                                                  : 2;
  if (S.Points.size() < needed) return true;
  SelectShapePen(S.Pen);
  // Open shapes leave the brush and the fill mode alone, as their records do not use them.
  const bool filled = S.Kind != K::skLine && S.Kind != K::skArc && S.Kind != K::skPolyline && S.Kind != K::skPolyBezier;
  if (filled) {
    SelectShapeBrush(S.Brush);
    SetFillMode(S.Winding ? GdipFillMode::Winding : GdipFillMode::Alternate);
  }
  TRecordBytes box;
  // The box records consist of just these points in this order, so one payload serves them all; a
  // rounded rectangle writes three pairs, a pie four.
  for (size_t i = 0; i < std::min(needed, size_t{4}); ++i) box.I32(Logical(S.Points[i].X)).I32(Logical(S.Points[i].Y));
  std::vector<double> xy;
  for (const TPoint& p : S.Points) {
    xy.push_back(p.X);
    xy.push_back(p.Y);
  }
  switch (S.Kind) {
    case K::skLine:
      Add(EMR_MOVETOEX, TRecordBytes().I32(Logical(S.Points[0].X)).I32(Logical(S.Points[0].Y)));
      Add(EMR_LINETO, TRecordBytes().I32(Logical(S.Points[1].X)).I32(Logical(S.Points[1].Y)));
      break;
    case K::skRectangle: Add(EMR_RECTANGLE, box); break;
    case K::skEllipse: Add(EMR_ELLIPSE, box); break;
    case K::skRoundRect: Add(EMR_ROUNDRECT, box); break;
    case K::skArc: Add(EMR_ARC, box); break;
    case K::skChord: Add(EMR_CHORD, box); break;
    case K::skPie: Add(EMR_PIE, box); break;
    case K::skPolygon: AddPoints(EMR_POLYGON, EMR_POLYGON16, xy); break;
    case K::skPolyline: AddPoints(EMR_POLYLINE, EMR_POLYLINE16, xy); break;
    case K::skPolyBezier: AddPoints(EMR_POLYBEZIER, EMR_POLYBEZIER16, xy); break;
    case K::skPolyPolygon: AddPolyPolygon(S); break;
  }
  // A rounded rectangle's third point is a size, and the radials of an arc
  // may lie anywhere: neither widens the picture.
  const size_t spanned = S.Kind == K::skRoundRect || needed == 4 ? 2 : S.Points.size();
  PathData span;
  for (size_t i = 0; i < spanned; ++i)
    span.Steps.push_back(
        {i == 0 ? PathData::Kind::Start : PathData::Kind::Line, {double(S.Points[i].X)}, {double(S.Points[i].Y)}});
  // For curves the control points are measured too, which is enough because a Bezier curve stays
  // within their hull.
  PathBounds(span, std::max(S.Pen.Width, 1) / 2.0 + 1);
  return Ok();
}

// Builds the whole 92-byte font description first and uses those bytes as the key, so a difference
// in any field creates a new font. The sign of the height is kept, as it tells an em height from a
// cell height.
void TEmfRecorder::SelectFont(const TFont& Font) {
  TRecordBytes l;
  l.I32(Logical(Font.Height())).I32(0).I32(0).I32(0);
  l.I32(Font.Style.Contains(TFontStyle::fsBold) ? 700 : 400);
  l.U8(Font.Style.Contains(TFontStyle::fsItalic)).U8(Font.Style.Contains(TFontStyle::fsUnderline));
  l.U8(Font.Style.Contains(TFontStyle::fsStrikeOut)).U8(Font.Charset).U8(0).U8(0).U8(0).U8(0);
  // The face name: 32 UTF-16 units, the last a terminating zero.
  const std::u16string face = Utf8ToUtf16(Font.Name).substr(0, 31);
  for (size_t i = 0; i < 32; ++i) l.U16(i < face.size() ? face[i] : 0);
  if (FFont != 0 && FFontKey == l.Data()) return;
  const uint32_t slot = FWriter.NewObject();
  if (slot == 0) {
    FFailed = true;
    return;
  }
  Add(EMR_EXTCREATEFONTINDIRECTW, TRecordBytes().U32(slot).Bytes(l.Data()));
  Add(EMR_SELECTOBJECT, TRecordBytes().U32(slot));
  if (FFont != 0) {
    Add(EMR_DELETEOBJECT, TRecordBytes().U32(FFont));
    FWriter.FreeObject(FFont);
  }
  FFont = slot;
  FFontKey = l.Data();
}

bool TEmfRecorder::TextOut(double X, double Y, const std::u16string& Text, const TFont& Font) {
  if (!Ok()) return false;
  if (Text.empty()) return true;
  // Text that is too long is refused without setting FFailed, so later calls still record.
  if (Text.size() > kMaxRecordedText) return false;
  SelectFont(Font);
  const uint32_t color = Font.Color & 0xFFFFFF;
  // The remembered colour starts at 0, the black a device context starts with, so black text needs
  // no record at first.
  if (color != FTextColor) {
    Add(EMR_SETTEXTCOLOR, TRecordBytes().U32(color));
    FTextColor = color;
  }
  const std::vector<int32_t> advances = CharacterAdvances(Font, Text);
  constexpr uint32_t kFixed = 76;
  // Rounds the string up to a multiple of 4, so that the advances after it are aligned: three
  // characters take 6 bytes and are counted as 8, which puts the advances at 76 + 8 = 84. The Pad4
  // below must add the same padding.
  const uint32_t stringBytes = static_cast<uint32_t>((Text.size() * 2 + 3) & ~size_t{3});
  TRecordBytes r;
  r.I32(0).I32(0).I32(-1).I32(-1);
  // Scales from page units (sixteenths of a 96 dpi pixel) to hundredths of a millimetre.
  const float scale = static_cast<float>(2540.0 / (kMetafilePixelsPerInch * kScale));
  r.U32(1).F32(scale).F32(scale);  // compatible graphics mode
  r.I32(Logical(X)).I32(Logical(Y)).U32(static_cast<uint32_t>(Text.size())).U32(kFixed).U32(0);
  r.I32(0).I32(0).I32(-1).I32(-1);
  r.U32(kFixed + stringBytes);
  for (char16_t c : Text) r.U16(c);
  r.Pad4();
  double textWidth = 0;
  for (int32_t a : advances) {
    // The spacing is written in logical units, while the sum for the bounds stays in pixels.
    r.I32(Logical(a));
    textWidth += a;
  }
  Add(EMR_EXTTEXTOUTW, r);
  // Ascent and descent come to about a quarter more than an em height.
  const double cellHeight = std::abs(Font.Height()) * 1.25;
  PathData cell;
  cell.Steps = {{PathData::Kind::Start, {X}, {Y}}, {PathData::Kind::Line, {X + textWidth}, {Y + cellHeight}}};
  PathBounds(cell, 0);
  return Ok();
}

// The data is handed out once: a second call returns an empty string, and drawing calls made after
// the first return false.
std::string TEmfRecorder::Finish() {
  if (FFinished) return {};
  FFinished = true;
  return FWriter.Finish();
}

}  // namespace platform
