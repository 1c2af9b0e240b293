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

constexpr size_t kRegionHeaderAt = 16;
constexpr size_t kRegionHeaderSize = 32;

}  // namespace

std::unique_ptr<TdeShapeItem> TdeMetafileProcessor::NewShape(TdeShapeType Type) const {
  auto Item = std::make_unique<TdeShapeItem>(true, Type);
  Item->SetPen(FCurrentPen);
  Item->SetBrush(FCurrentBrush.Brush);
  return Item;
}

void TdeMetafileProcessor::AddDocumentItem(std::unique_ptr<TdeDocumentItem> Item) {
  if (FEngine.CurrentDocumentItemList() != nullptr) FEngine.CurrentDocumentItemList()->push_back(std::move(Item));
}

TdePoint TdeMetafileProcessor::MappedStart(int32_t X, int32_t Y) const {
  const TdePoint P = MapPoint(X, Y);
  return {P.X + FStartX, P.Y + FStartY};
}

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

void TdeMetafileProcessor::PointRecord(const TEmfRecord& R, TdeShapeType Type, bool Short, bool FromCurrent) {
  uint32_t Count = 0;
  std::vector<TEmfPoint> Points;
  if (!R.U32(24, Count) || !ReadEmfPoints(R, 28, Count, Short, Points)) return;
  TdePoints Mapped;
  Mapped.reserve(Points.size() + 1);
  if (FromCurrent) Mapped.push_back(MappedStart(FCurrentPathPoint.X, FCurrentPathPoint.Y));
  for (const TEmfPoint& P : Points) Mapped.push_back(MappedStart(P.X, P.Y));
  auto Item = NewShape(Type);
  Item->SetPoints(Mapped);
  AddDocumentItem(std::move(Item));
  if (!FromCurrent || Points.empty()) return;
  FCurrentPathPoint = {Points.back().X, Points.back().Y};
  FUpdatePathX = 0;
}

namespace {

// The counts and points of a poly-polyline or poly-polygon record; false when
// they do not fit in the record or the counts name more points than it holds.
bool ReadPolyCounts(const TEmfRecord& R, bool Short, std::vector<uint32_t>& Counts, std::vector<TEmfPoint>& Points) {
  uint32_t Polys = 0, Total = 0;
  if (!R.U32(24, Polys) || !R.U32(28, Total) || !R.Fits(32, Polys, 4)) return false;
  Counts.resize(Polys);
  uint64_t Sum = 0;
  for (uint32_t I = 0; I < Polys; ++I) {
    R.U32(32 + 4 * size_t{I}, Counts[I]);
    Sum += Counts[I];
  }
  return Sum <= Total && ReadEmfPoints(R, 32 + 4 * size_t{Polys}, Total, Short, Points);
}

}  // namespace

void TdeMetafileProcessor::PolyPolyline(const TEmfRecord& R, bool Short) {
  std::vector<uint32_t> Counts;
  std::vector<TEmfPoint> Points;
  if (!ReadPolyCounts(R, Short, Counts, Points)) return;
  auto Item = std::make_unique<TdePolyShapeItem>();
  size_t Next = 0;
  for (const uint32_t C : Counts) {
    TdePoints Line;
    Line.reserve(C);
    for (uint32_t I = 0; I < C; ++I, ++Next) Line.push_back(MappedStart(Points[Next].X, Points[Next].Y));
    auto Shape = NewShape(TdeShapeType::stPolyLine);
    Shape->SetPoints(Line);
    Item->Shapes().push_back(std::move(Shape));
  }
  AddDocumentItem(std::move(Item));
}

void TdeMetafileProcessor::PolyPolygon(const TEmfRecord& R, bool Short) {
  std::vector<uint32_t> Counts;
  std::vector<TEmfPoint> Points;
  if (!ReadPolyCounts(R, Short, Counts, Points)) return;
  auto Item = std::make_unique<TdePolyPolygonItem>();
  Item->SetNoPoly(static_cast<int32_t>(Counts.size()));
  Item->SetNoPoints();
  Item->NoPoints()[0] = static_cast<int32_t>(Points.size());
  for (size_t I = 0; I < Counts.size(); ++I) Item->NoPoints()[I + 1] = static_cast<int32_t>(Counts[I]);
  Item->SetPoints();
  for (size_t I = 0; I < Points.size(); ++I) Item->Points()[I] = MappedStart(Points[I].X, Points[I].Y);
  Item->SetPen(FCurrentPen);
  Item->SetBrush(FCurrentBrush.Brush);
  Item->SetFillAlternate(FPolyFillMode == 1);
  AddDocumentItem(std::move(Item));
}

void TdeMetafileProcessor::PolyDraw(const TEmfRecord& R, bool Short) {
  uint32_t Count = 0;
  std::vector<TEmfPoint> Points;
  if (!R.U32(24, Count) || Count == 0 || !ReadEmfPoints(R, 28, Count, Short, Points)) return;
  const std::string_view Types = R.Slice(28 + size_t{Count} * (Short ? 4 : 8), Count);
  if (Types.size() != Count) return;
  auto Item = std::make_unique<TdePolyDrawItem>();
  Item->SetNoPoints(static_cast<int32_t>(Count));
  Item->SetPoints();
  for (uint32_t I = 0; I < Count; ++I) {
    Item->Points()[I] = MapPoint(Points[I].X, Points[I].Y);
    Item->Operations()[I] = static_cast<uint8_t>(Types[I]);
  }
  AddDocumentItem(std::move(Item));
}

void TdeMetafileProcessor::BoxRecord(const TEmfRecord& R) {
  using namespace platform;
  TEmfRect Box;
  if (!ReadEmfRect(R, 8, Box)) return;
  TdePoints Points{MappedStart(Box.Left, Box.Top), MappedStart(Box.Right, Box.Bottom)};
  TdeShapeType Type = TdeShapeType::stEllipse;
  if (R.Type() == EMR_ROUNDRECT) {
    int32_t cx = 0, cy = 0;
    if (!R.I32(24, cx) || !R.I32(28, cy)) return;
    Type = TdeShapeType::stRoundRect;
    Points.push_back({cx * FMapMXmul * DeviceX(), cy * FMapMYmul * DeviceY()});
  } else if (R.Type() == EMR_ARC || R.Type() == EMR_CHORD || R.Type() == EMR_PIE) {
    std::vector<TEmfPoint> Radials;
    if (!ReadEmfPoints(R, 24, 2, false, Radials)) return;
    Type = R.Type() == EMR_ARC     ? TdeShapeType::stArc
           : R.Type() == EMR_CHORD ? TdeShapeType::stChord
                                   : TdeShapeType::stPie;
    for (const TEmfPoint& P : Radials) Points.push_back(MappedStart(P.X, P.Y));
  } else if (R.Type() == EMR_RECTANGLE) {
    Type = TdeShapeType::stRectangle;
  }
  auto Item = NewShape(Type);
  Item->SetPoints(Points);
  // In the raster mode that leaves the destination alone the outline takes
  // the background colour.
  if (Type == TdeShapeType::stRectangle && FROP2 == 11) {
    platform::TPen Pen = Item->Pen();
    Pen.Color = FBKColor;
    Item->SetPen(Pen);
  }
  AddDocumentItem(std::move(Item));
}

void TdeMetafileProcessor::LineTo(const TEmfRecord& R) {
  int32_t X = 0, Y = 0;
  if (!R.I32(8, X) || !R.I32(12, Y)) return;
  auto Item = NewShape(TdeShapeType::stLine);
  Item->SetPoints({MappedStart(FCurrentPathPoint.X, FCurrentPathPoint.Y), MappedStart(X, Y)});
  // Without any object created yet the line keeps the default join and cap.
  if (FGDIOBJ != nullptr) {
    Item->SetPenJoinStyle(FGDIOBJ->FPenJoinStyle);
    Item->SetPenCapStyle(FGDIOBJ->FPenCapStyle);
  }
  AddDocumentItem(std::move(Item));
  FCurrentPathPoint = {X, Y};
  FUpdatePathX = 0;
}

void TdeMetafileProcessor::FillRgn(const TEmfRecord& R) {
  TEmfRect B;
  uint32_t BrushIndex = 0;
  if (!ReadEmfRect(R, 8, B) || !R.U32(28, BrushIndex)) return;
  auto Item = NewShape(TdeShapeType::stRectangle);
  const double SX = DeviceX(), SY = DeviceY();
  Item->SetPoints({{B.Left * SX + FStartX, B.Top * SY + FStartY}, {B.Right * SX + FStartX, B.Bottom * SY + FStartY}});
  platform::TPen Pen = Item->Pen();
  Pen.Style = platform::TPenStyle::psClear;
  Pen.Width = 0;
  Item->SetPen(Pen);
  // A brush index outside the table fills with the current brush.
  if (const TdeGDIOBJ* O = ObjectAt(BrushIndex)) Item->SetBrush(O->FBrush.Brush);
  AddDocumentItem(std::move(Item));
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
      TEmfRect Clip;
      if (!ReadEmfRect(R, 8, Clip)) return true;
      FIsClipRect = true;
      FClipRect = MapRect(Clip);
      return true;
    }
    case EMR_EXTSELECTCLIPRGN: ExtSelectClipRgn(R); return true;
    case EMR_EOF: EndOfFile(); return true;
    default: return false;
  }
}

void TdeMetafileProcessor::PathRecord(const TEmfRecord& R) {
  using namespace platform;
  using PO = TdePathOperation;
  auto Item = std::make_unique<TdePathItem>();
  switch (R.Type()) {
    case EMR_BEGINPATH: Item->SetPathOperation(PO::poBeginPath); break;
    case EMR_ENDPATH: Item->SetPathOperation(PO::poEndPath); break;
    case EMR_CLOSEFIGURE: Item->SetPathOperation(PO::poCloseFigure); break;
    case EMR_ABORTPATH: Item->SetPathOperation(PO::poAbortPath); break;
    case EMR_SELECTCLIPPATH: {
      uint32_t Mode = 0;
      R.U32(8, Mode);
      Item->SetPathOperation(PO::poSelectClipPath);
      Item->SetMode(Mode);
      break;
    }
    default:
      Item->SetPathOperation(R.Type() == EMR_FILLPATH            ? PO::poFillPath
                             : R.Type() == EMR_STROKEANDFILLPATH ? PO::poStrokeAndFillPath
                                                                 : PO::poStrokePath);
      if (R.Type() != EMR_STROKEPATH) Item->SetFillAlternate(FPolyFillMode == 1);
      Item->SetPen(FCurrentPen);
      Item->SetBrush(FCurrentBrush.Brush);
      break;
  }
  AddDocumentItem(std::move(Item));
}

void TdeMetafileProcessor::ExtSelectClipRgn(const TEmfRecord& R) {
  uint32_t DataSize = 0, Mode = 0, Count = 0;
  if (!R.U32(8, DataSize) || !R.U32(12, Mode)) return;
  if (DataSize == 0) {
    FClipRect = {};
    AddRestoreClip();
    return;
  }
  TEmfRect Bound;
  if (!R.U32(kRegionHeaderAt + 8, Count) || !ReadEmfRect(R, kRegionHeaderAt + 16, Bound) || Count == 0) return;
  const size_t RectsAt = kRegionHeaderAt + kRegionHeaderSize;
  if (!R.Fits(RectsAt, Count, 16) || uint64_t{Count} * 16 + kRegionHeaderSize > DataSize) return;
  auto Item = std::make_unique<TdeClipItem>();
  Item->SetRects(static_cast<int32_t>(Count));
  const auto Offset = [this](const TEmfRect& E) {
    const double SX = DeviceX(), SY = DeviceY();
    return TRect{platform::RoundOrZero(E.Left * SX + FStartX), platform::RoundOrZero(E.Top * SY + FStartY),
                 platform::RoundOrZero(E.Right * SX + FStartX), platform::RoundOrZero(E.Bottom * SY + FStartY)};
  };
  Item->ClipRects()[0] = Offset(Bound);
  for (uint32_t I = 1; I < Count; ++I) {
    TEmfRect E;
    ReadEmfRect(R, RectsAt + 16 * size_t{I}, E);
    Item->ClipRects()[I] = Offset(E);
  }
  if (Count == 1) FIsClipRect = true;
  Item->SetMode(Mode);
  Item->SetPen(FCurrentPen);
  Item->SetBrush(FCurrentBrush.Brush);
  AddDocumentItem(std::move(Item));
}

void TdeMetafileProcessor::AddRestoreClip() {
  auto Item = std::make_unique<TdeClipItem>();
  Item->SetRestore(true);
  AddDocumentItem(std::move(Item));
}

void TdeMetafileProcessor::EndOfFile() {
  auto Item = std::make_unique<TdeEOFItem>();
  Item->SetStatus(true);
  AddDocumentItem(std::move(Item));
  FIsClipRect = false;
}

}  // namespace de
