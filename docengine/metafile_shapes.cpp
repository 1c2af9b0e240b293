// The metafile processor's shapes, paths, clipping and end of file.
#include <cmath>

#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "docengine/metafile_processor.h"
#include "platform/drawing/emf_format.h"
#include "platform/runtime/checked_number.h"

namespace de {

namespace {

using platform::TEmfPoint;
using platform::TEmfRecord;
using platform::TEmfRect;

// In a clip region record the region data starts at byte 16, after the data size at 8 and the mode
// at 12. Its 32-byte header holds the rectangle count 8 bytes in and the bounding rectangle 16
// bytes in, so the rectangles themselves start at byte 48.
constexpr size_t kRegionHeaderAt = 16;
constexpr size_t kRegionHeaderSize = 32;

}  // namespace

// Gives the shape the pen and brush selected at this point of the playback, so the state records
// before it must already have been played. Only the plain brush goes in; the pattern bitmap of
// FCurrentBrush is not passed on.
std::unique_ptr<TdeShapeItem> TdeMetafileProcessor::NewShape(TdeShapeType Type) const {
  auto item = std::make_unique<TdeShapeItem>(true, Type);
  item->SetPen(FCurrentPen);
  item->SetBrush(FCurrentBrush.Brush);
  return item;
}

// Takes ownership. When the engine has no current item list the item is simply destroyed, and
// callers still carry on with their state changes.
void TdeMetafileProcessor::AddDocumentItem(std::unique_ptr<TdeDocumentItem> Item) {
  if (FEngine.CurrentDocumentItemList() != nullptr) FEngine.CurrentDocumentItemList()->push_back(std::move(Item));
}

// Adds the playback's start offset after the mapping, because the offset is already in pixels: a
// point mapped to (10, 20) with a start of (100, 50) ends at (110, 70).
TdePoint TdeMetafileProcessor::MappedStart(int32_t X, int32_t Y) const {
  const TdePoint p = MapPoint(X, Y);
  return {p.X + FStartX, p.Y + FStartY};
}

// The result tells whether the record type belongs here, not whether anything was drawn: a record
// skipped because FProcessShape is off, or dropped by its handler as too short, still returns
// true. The handlers move the current point themselves, so a skipped EMR_LINETO leaves it where it
// was. The 16-bit and 32-bit forms share a handler, and the Short flag tells it how to read the
// points.
bool TdeMetafileProcessor::PlayShapeRecord(const TEmfRecord& R) {
  using namespace platform;
  using ST = TdeShapeType;
  switch (R.Type()) {
    case EMR_POLYBEZIER: PointRecord(R, ST::stPolyBezier, false, false); return true;
    case EMR_POLYBEZIER16: PointRecord(R, ST::stPolyBezier, true, false); return true;
    case EMR_POLYGON:
    case EMR_POLYGON16:
      if (FProcessShape) PointRecord(R, ST::stPolygon, R.Type() == EMR_POLYGON16, false);
      return true;
    case EMR_POLYLINE:
    case EMR_POLYLINE16:
      if (FProcessShape) PointRecord(R, ST::stPolyLine, R.Type() == EMR_POLYLINE16, false);
      return true;
    case EMR_POLYBEZIERTO: PointRecord(R, ST::stPolyBezier, false, true); return true;
    case EMR_POLYBEZIERTO16: PointRecord(R, ST::stPolyBezier, true, true); return true;
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16:
      if (FProcessShape) PointRecord(R, ST::stPolyLine, R.Type() == EMR_POLYLINETO16, true);
      return true;
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYLINE16:
      if (FProcessShape) PolyPolyline(R, R.Type() == EMR_POLYPOLYLINE16);
      return true;
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16:
      if (FProcessShape) PolyPolygon(R, R.Type() == EMR_POLYPOLYGON16);
      return true;
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16: PolyDraw(R, R.Type() == EMR_POLYDRAW16); return true;
    case EMR_ELLIPSE:
    case EMR_RECTANGLE:
    case EMR_ROUNDRECT:
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
      if (FProcessShape) BoxRecord(R);
      return true;
    case EMR_LINETO:
      if (FProcessShape) LineTo(R);
      return true;
    case EMR_FILLRGN:
      if (FProcessShape) FillRgn(R);
      return true;
    default: return false;
  }
}

// Reads the count at byte 24 and the points from byte 28; if they cannot be read, neither the list
// nor the current point changes. With FromCurrent the figure begins at the current point, so a
// Bezier record of 3 points gives a shape of 4.
void TdeMetafileProcessor::PointRecord(const TEmfRecord& R, TdeShapeType Type, bool Short, bool FromCurrent) {
  uint32_t count = 0;
  std::vector<TEmfPoint> points;
  if (!R.U32(24, count) || !ReadEmfPoints(R, 28, count, Short, points)) return;
  TdePoints mapped;
  mapped.reserve(points.size() + 1);
  // The current point is kept in metafile units and mapped only when used, so a mapping change
  // since the last record applies to it too.
  if (FromCurrent) mapped.push_back(MappedStart(FCurrentPathPoint.X, FCurrentPathPoint.Y));
  for (const TEmfPoint& p : points) mapped.push_back(MappedStart(p.X, p.Y));
  auto item = NewShape(Type);
  item->SetPoints(mapped);
  AddDocumentItem(std::move(item));
  // Plain polylines, polygons and Beziers leave the current point alone. The empty test is needed
  // because back() on an empty vector is undefined.
  if (!FromCurrent || points.empty()) return;
  FCurrentPathPoint = {points.back().X, points.back().Y};
  FUpdatePathX = 0;
}

namespace {

// The counts and points of a poly-polyline or poly-polygon record; false when
// they do not fit in the record or the counts name more points than it holds.
bool ReadPolyCounts(const TEmfRecord& R, bool Short, std::vector<uint32_t>& Counts, std::vector<TEmfPoint>& Points) {
  // The counts start at byte 32, 4 bytes each, with the points right behind them: 2 polys put the
  // counts at 32 and 36 and the points at 40. Fits is asked before the resize, so a huge count in
  // a damaged record cannot cause a huge allocation.
  uint32_t polys = 0, total = 0;
  if (!R.U32(24, polys) || !R.U32(28, total) || !R.Fits(32, polys, 4)) return false;
  Counts.resize(polys);
  // Summed in 64 bits, since 32-bit counts could wrap around to a small total and pass the test
  // below.
  uint64_t sum = 0;
  for (uint32_t i = 0; i < polys; ++i) {
    R.U32(32 + 4 * size_t{i}, Counts[i]);
    sum += Counts[i];
  }
  // The callers walk the points by these counts without further bounds checks, so the sum must not
  // exceed the total. A smaller sum is accepted.
  return sum <= total && ReadEmfPoints(R, 32 + 4 * size_t{polys}, total, Short, Points);
}

}  // namespace

void TdeMetafileProcessor::PolyPolyline(const TEmfRecord& R, bool Short) {
  std::vector<uint32_t> counts;
  std::vector<TEmfPoint> points;
  if (!ReadPolyCounts(R, Short, counts, points)) return;
  auto item = std::make_unique<TdePolyShapeItem>();
  // One index runs on through all the lines: counts of 2 and 3 give the first line points 0 and 1,
  // the second points 2 to 4. A count of 0 adds a line without points.
  size_t next = 0;
  for (const uint32_t c : counts) {
    TdePoints line;
    line.reserve(c);
    for (uint32_t i = 0; i < c; ++i, ++next) line.push_back(MappedStart(points[next].X, points[next].Y));
    auto shape = NewShape(TdeShapeType::stPolyLine);
    shape->SetPoints(line);
    item->Shapes().push_back(std::move(shape));
  }
  AddDocumentItem(std::move(item));
}

void TdeMetafileProcessor::PolyPolygon(const TEmfRecord& R, bool Short) {
  std::vector<uint32_t> counts;
  std::vector<TEmfPoint> points;
  if (!ReadPolyCounts(R, Short, counts, points)) return;
  auto item = std::make_unique<TdePolyPolygonItem>();
  // SetNoPoints and SetPoints take no arguments here and can work only from what the item already
  // holds, so the order of these steps must stay. Entry 0 of NoPoints is the total and the polygon
  // counts follow from entry 1: a triangle and a quadrilateral give 7, 3, 4.
  item->SetNoPoly(static_cast<int32_t>(counts.size()));
  item->SetNoPoints();
  item->NoPoints()[0] = static_cast<int32_t>(points.size());
  for (size_t i = 0; i < counts.size(); ++i) item->NoPoints()[i + 1] = static_cast<int32_t>(counts[i]);
  item->SetPoints();
  for (size_t i = 0; i < points.size(); ++i) item->Points()[i] = MappedStart(points[i].X, points[i].Y);
  item->SetPen(FCurrentPen);
  item->SetBrush(FCurrentBrush.Brush);
  // Mode 1 is alternate filling; any other value, the initial 0 included, turns the flag off.
  item->SetFillAlternate(FPolyFillMode == 1);
  AddDocumentItem(std::move(item));
}

void TdeMetafileProcessor::PolyDraw(const TEmfRecord& R, bool Short) {
  uint32_t count = 0;
  std::vector<TEmfPoint> points;
  if (!R.U32(24, count) || count == 0 || !ReadEmfPoints(R, 28, count, Short, points)) return;
  // One type byte per point follows the point array, whose entries take 4 bytes in the short form
  // and 8 in the long: 5 short points put the types at 28 + 20 = 48.
  const std::string_view types = R.Slice(28 + size_t{count} * (Short ? 4 : 8), count);
  // A slice shorter than the count would be read past its end in the loop below.
  if (types.size() != count) return;
  auto item = std::make_unique<TdePolyDrawItem>();
  item->SetNoPoints(static_cast<int32_t>(count));
  item->SetPoints();
  for (uint32_t i = 0; i < count; ++i) {
    item->Points()[i] = MapPoint(points[i].X, points[i].Y);
    item->Operations()[i] = static_cast<uint8_t>(types[i]);
  }
  AddDocumentItem(std::move(item));
}

// The first two points are the corners of the box, and what follows depends on the type: a corner
// size for a rounded rectangle, two radial points for arc, chord and pie, nothing for the others.
// An ellipse is what remains when no branch below matches.
void TdeMetafileProcessor::BoxRecord(const TEmfRecord& R) {
  using namespace platform;
  TEmfRect box;
  if (!ReadEmfRect(R, 8, box)) return;
  TdePoints points{MappedStart(box.Left, box.Top), MappedStart(box.Right, box.Bottom)};
  TdeShapeType type = TdeShapeType::stEllipse;
  if (R.Type() == EMR_ROUNDRECT) {
    int32_t cx = 0, cy = 0;
    if (!R.I32(24, cx) || !R.I32(28, cy)) return;
    type = TdeShapeType::stRoundRect;
    // This third point is a size, not a position, so it is scaled but gets no origin or start
    // offset: a cx of 20 with a map factor of 0.5 and a device scale of 2 gives 20 pixels.
    points.push_back({cx * FMapMXmul * DeviceX(), cy * FMapMYmul * DeviceY()});
  } else if (R.Type() == EMR_ARC || R.Type() == EMR_CHORD || R.Type() == EMR_PIE) {
    std::vector<TEmfPoint> radials;
    if (!ReadEmfPoints(R, 24, 2, false, radials)) return;
    type = R.Type() == EMR_ARC     ? TdeShapeType::stArc
           : R.Type() == EMR_CHORD ? TdeShapeType::stChord
                                   : TdeShapeType::stPie;
    for (const TEmfPoint& p : radials) points.push_back(MappedStart(p.X, p.Y));
  } else if (R.Type() == EMR_RECTANGLE) {
    type = TdeShapeType::stRectangle;
  }
  auto item = NewShape(type);
  item->SetPoints(points);
  // In the raster mode that leaves the destination alone the outline takes
  // the background colour.
  if (type == TdeShapeType::stRectangle && FROP2 == 11) {
    // Changed on a copy and set on this item alone, so FCurrentPen keeps its colour for later
    // shapes.
    platform::TPen pen = item->Pen();
    pen.Color = FBKColor;
    item->SetPen(pen);
  }
  AddDocumentItem(std::move(item));
}

// Draws from the current point to the record's point, then makes that point current, so a run of
// these records forms a connected line out of separate items.
void TdeMetafileProcessor::LineTo(const TEmfRecord& R) {
  int32_t x = 0, y = 0;
  if (!R.I32(8, x) || !R.I32(12, y)) return;
  auto item = NewShape(TdeShapeType::stLine);
  item->SetPoints({MappedStart(FCurrentPathPoint.X, FCurrentPathPoint.Y), MappedStart(x, y)});
  // Without any object created yet the line keeps the default join and cap.
  if (FGDIOBJ != nullptr) {
    item->SetPenJoinStyle(FGDIOBJ->FPenJoinStyle);
    item->SetPenCapStyle(FGDIOBJ->FPenCapStyle);
  }
  AddDocumentItem(std::move(item));
  // Must come after the item is built, which still needs the old point. It is stored unmapped, as
  // MappedStart expects.
  FCurrentPathPoint = {x, y};
  FUpdatePathX = 0;
}

// Draws the bounding rectangle at byte 8 as one filled rectangle. Bounds are in device units, so
// the window and viewport mapping is left out and only the stretch and start apply: a left of 10
// with a stretch of 2 and a start of 100 becomes 120.
void TdeMetafileProcessor::FillRgn(const TEmfRecord& R) {
  TEmfRect b;
  uint32_t brushIndex = 0;
  if (!ReadEmfRect(R, 8, b) || !R.U32(28, brushIndex)) return;
  auto item = NewShape(TdeShapeType::stRectangle);
  const double sx = DeviceX(), sy = DeviceY();
  item->SetPoints({{b.Left * sx + FStartX, b.Top * sy + FStartY}, {b.Right * sx + FStartX, b.Bottom * sy + FStartY}});
  // Replaces the pen NewShape has set, since filling a region draws no outline.
  platform::TPen pen = item->Pen();
  pen.Style = platform::TPenStyle::psClear;
  pen.Width = 0;
  item->SetPen(pen);
  // A brush index outside the table fills with the current brush.
  if (const TdeGDIOBJ* o = ObjectAt(brushIndex)) item->SetBrush(o->FBrush.Brush);
  AddDocumentItem(std::move(item));
}

bool TdeMetafileProcessor::PlayPathOrClipRecord(const TEmfRecord& R) {
  using namespace platform;
  switch (R.Type()) {
    case EMR_BEGINPATH:
    case EMR_ENDPATH:
    case EMR_CLOSEFIGURE:
    case EMR_FILLPATH:
    case EMR_STROKEANDFILLPATH:
    case EMR_STROKEPATH:
    case EMR_SELECTCLIPPATH:
    case EMR_ABORTPATH: PathRecord(R); return true;
    case EMR_INTERSECTCLIPRECT: {
      TEmfRect clip;
      // A record too short for its rectangle still counts as handled and leaves the previous clip
      // as it was.
      if (!ReadEmfRect(R, 8, clip)) return true;
      FIsClipRect = true;
      FClipRect = MapRect(clip);
      return true;
    }
    case EMR_EXTSELECTCLIPRGN: ExtSelectClipRgn(R); return true;
    case EMR_EOF: EndOfFile(); return true;
    default: return false;
  }
}

// No path is assembled here. The path records become items of their own in the same list as the
// shapes, in file order, so whatever reads the list meets the begin, the figures and the closing
// operation in sequence.
void TdeMetafileProcessor::PathRecord(const TEmfRecord& R) {
  using namespace platform;
  using PO = TdePathOperation;
  auto item = std::make_unique<TdePathItem>();
  switch (R.Type()) {
    case EMR_BEGINPATH: item->SetPathOperation(PO::poBeginPath); break;
    case EMR_ENDPATH: item->SetPathOperation(PO::poEndPath); break;
    case EMR_CLOSEFIGURE: item->SetPathOperation(PO::poCloseFigure); break;
    case EMR_ABORTPATH: item->SetPathOperation(PO::poAbortPath); break;
    case EMR_SELECTCLIPPATH: {
      uint32_t mode = 0;
      // If the field is missing the mode stays 0 and the item is still added.
      R.U32(8, mode);
      item->SetPathOperation(PO::poSelectClipPath);
      item->SetMode(mode);
      break;
    }
    default:
      item->SetPathOperation(R.Type() == EMR_FILLPATH            ? PO::poFillPath
                             : R.Type() == EMR_STROKEANDFILLPATH ? PO::poStrokeAndFillPath
                                                                 : PO::poStrokePath);
      // Stroking fills nothing, so the fill rule is left untouched for it.
      if (R.Type() != EMR_STROKEPATH) item->SetFillAlternate(FPolyFillMode == 1);
      item->SetPen(FCurrentPen);
      item->SetBrush(FCurrentBrush.Brush);
      break;
  }
  AddDocumentItem(std::move(item));
}

// A record without region data lifts the clipping; one with data becomes a clip item carrying the
// record's combine mode. A region of no rectangles, or one whose sizes do not agree, is ignored.
void TdeMetafileProcessor::ExtSelectClipRgn(const TEmfRecord& R) {
  uint32_t dataSize = 0, mode = 0, count = 0;
  if (!R.U32(8, dataSize) || !R.U32(12, mode)) return;
  if (dataSize == 0) {
    FClipRect = {};
    AddRestoreClip();
    return;
  }
  TEmfRect bound;
  if (!R.U32(kRegionHeaderAt + 8, count) || !ReadEmfRect(R, kRegionHeaderAt + 16, bound) || count == 0) return;
  const size_t rectsAt = kRegionHeaderAt + kRegionHeaderSize;
  // The rectangles must fit both in the record and in the region's declared size: 2 of them need a
  // data size of at least 2 * 16 + 32 = 64. The product is taken in 64 bits so that a large count
  // cannot wrap.
  if (!R.Fits(rectsAt, count, 16) || uint64_t{count} * 16 + kRegionHeaderSize > dataSize) return;
  auto item = std::make_unique<TdeClipItem>();
  item->SetRects(static_cast<int32_t>(count));
  // Region coordinates are device units, so they take the stretch and the start offset but not the
  // window mapping, and are rounded because clip rectangles are whole pixels.
  const auto offset = [this](const TEmfRect& E) {
    const double sx = DeviceX(), sy = DeviceY();
    return TRect{platform::RoundOrZero(E.Left * sx + FStartX), platform::RoundOrZero(E.Top * sy + FStartY),
                 platform::RoundOrZero(E.Right * sx + FStartX), platform::RoundOrZero(E.Bottom * sy + FStartY)};
  };
  item->ClipRects()[0] = offset(bound);
  for (uint32_t i = 1; i < count; ++i) {
    TEmfRect e;
    ReadEmfRect(R, rectsAt + 16 * size_t{i}, e);
    item->ClipRects()[i] = offset(e);
  }
  if (count == 1) FIsClipRect = true;
  item->SetMode(mode);
  item->SetPen(FCurrentPen);
  item->SetBrush(FCurrentBrush.Brush);
  AddDocumentItem(std::move(item));
}

// The item carries only the restore flag, with no rectangles, pen or brush.
void TdeMetafileProcessor::AddRestoreClip() {
  auto item = std::make_unique<TdeClipItem>();
  item->SetRestore(true);
  AddDocumentItem(std::move(item));
}

// Marks the end of the metafile in the item list and drops the clip flag, so that it does not
// carry over into another playback by the same processor.
void TdeMetafileProcessor::EndOfFile() {
  auto item = std::make_unique<TdeEOFItem>();
  item->SetStatus(true);
  AddDocumentItem(std::move(item));
  FIsClipRect = false;
}

}  // namespace de
