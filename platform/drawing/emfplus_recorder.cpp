/*
 * Turns paths, strokes, clips and pictures into EMF+ records and packs them into comment records
 * of an enhanced metafile. Each drawing call first defines the objects it needs through
 * DefineObject and then records the operation that names them by id. Record gathers everything in
 * FComment, and Flush hands it to FWriter once enough has built up or the recording ends. A
 * refused write sets FFailed, after which drawing calls return false. The constructor writes the
 * opening records, and Finish must come last, as it closes the recording for good.
 */
#include "platform/drawing/emfplus_recorder.h"

#include <algorithm>
#include <cmath>

#include "platform/drawing/emf_format.h"
#include "platform/drawing/metafile_dib.h"

namespace platform {

namespace {

// EMF+ record types, written as the first field of each record in a comment.
enum : uint16_t {
  kHeader = 0x4001,
  kEndOfFile = 0x4002,
  kObject = 0x4008,
  kFillPath = 0x4014,
  kDrawPath = 0x4015,
  kDrawImagePoints = 0x401B,
  kSetPageTransform = 0x4030,
  kResetClip = 0x4031,
  kSetClipPath = 0x4033,
};

// Object types, which DefineObject puts in the high byte of the record's flags above the object
// id.
enum : uint16_t { kObjectPen = 2, kObjectPath = 3, kObjectImage = 5 };

constexpr uint32_t kGraphicsVersion = 0xDBC01002;
// The object table of EMF+ playback has this many entries.
constexpr uint8_t kObjectIds = 64;
// Comments are written once they gather this much.
constexpr size_t kCommentChunk = 32768;
// An object larger than this is defined in pieces of this size, each record
// flagged as continued but the last; every piece, the last too, gives the
// object's whole size first, as readers expect.
constexpr size_t kObjectChunk = 32768;

// Each bit announces one optional pen field. The fields carry no tags, so StrokePath must write
// them in the order of these bits and write exactly those it announces.
constexpr uint32_t kPenStartCap = 0x02, kPenEndCap = 0x04, kPenJoin = 0x08, kPenMiterLimit = 0x10, kPenLineStyle = 0x20,
                   kPenDashedLineCap = 0x40, kPenDashOffset = 0x80, kPenDashedLine = 0x100;
constexpr uint32_t kLineStyleCustom = 5;
constexpr uint32_t kPixelFormat32bppARGB = 0x0026200A;
constexpr int32_t kUnitPixel = 2;

// Clamping comes before the narrowing because converting a double beyond a float's range is
// undefined.
float Coord(double V) { return static_cast<float>(ClampCoordinate(V)); }

}  // namespace

TEmfPlusRecorder::TEmfPlusRecorder(int32_t Width, int32_t Height)
    : TMetafileRecorder(Width, Height), FWriter(Width, Height) {
  const uint32_t dpi = static_cast<uint32_t>(kMetafilePixelsPerInch);
  // Recorded for a screen: the reference device is a video display.
  Record(kHeader, 0, TRecordBytes().U32(kGraphicsVersion).U32(1).U32(dpi).U32(dpi));
  // One unit is one pixel at scale 1, so the coordinates recorded later are device pixels.
  Record(kSetPageTransform, static_cast<uint16_t>(kUnitPixel), TRecordBytes().F32(1.0f));
  FWriter.AddBounds(0, 0, Width - 1, Height - 1);
}

// Both sizes count the padding: 5 bytes of data give a data size of 8 and a record size of 20. The
// flush follows a complete record, so no record is split between comments and a comment may run
// past the threshold.
void TEmfPlusRecorder::Record(uint16_t Type, uint16_t Flags, const TRecordBytes& Data) {
  if (!Ok()) return;
  const size_t padded = (Data.Size() + 3) & ~size_t{3};
  FComment.U16(Type).U16(Flags).U32(static_cast<uint32_t>(12 + padded)).U32(static_cast<uint32_t>(padded));
  FComment.Bytes(Data.Data()).Pad4();
  if (FComment.Size() >= kCommentChunk) Flush();
}

void TEmfPlusRecorder::Flush() {
  if (FComment.Size() == 0 || FFailed) return;
  TRecordBytes r;
  r.Reserve(FComment.Size() + 8);
  // The size covers the four-byte EMF+ identifier as well as the records, hence the extra 4.
  r.U32(static_cast<uint32_t>(FComment.Size() + 4)).U32(EMR_COMMENT_EMFPLUS).Bytes(FComment.Data());
  FComment = TRecordBytes();
  // The gathered records are already gone at this point, so a refusal can't be retried and the
  // failure stays set.
  if (!FWriter.Add(EMR_GDICOMMENT, r)) FFailed = true;
}

uint8_t TEmfPlusRecorder::DefineObject(uint16_t ObjectType, const TRecordBytes& Data) {
  const uint8_t id = NextId();
  // A path (type 3) with id 5 gives flags 0x0305.
  const uint16_t flags = static_cast<uint16_t>(ObjectType << 8 | id);
  if (Data.Size() <= kObjectChunk) {
    Record(kObject, flags, Data);
    return id;
  }
  const std::string& bytes = Data.Data();
  // An object of 70000 bytes becomes pieces of 32768, 32768 and 4464 bytes, the first two with
  // 0x8000 set. All pieces share the same type and id.
  for (size_t at = 0; at < bytes.size(); at += kObjectChunk) {
    const size_t n = std::min(kObjectChunk, bytes.size() - at);
    const bool last = at + n == bytes.size();
    TRecordBytes piece;
    piece.U32(static_cast<uint32_t>(bytes.size()));
    piece.Bytes(std::string_view(bytes).substr(at, n));
    Record(kObject, static_cast<uint16_t>(flags | (last ? 0 : 0x8000)), piece);
  }
  return id;
}

// Ids run from 0 to 63 and start over, replacing older objects. This works because an object is
// used only by the operation recorded right after its definition; keeping an id for later use
// would break it.
uint8_t TEmfPlusRecorder::NextId() {
  const uint8_t id = FNextId;
  FNextId = static_cast<uint8_t>((FNextId + 1) % kObjectIds);
  return id;
}

// Builds parallel lists of coordinates and point types: 0 starts a figure, 1 ends a line and 3
// marks each of a curve's three points. A closed triangle with two line steps has the types 0, 1,
// 0x81.
uint8_t TEmfPlusRecorder::DefinePath(const PathData& Path) {
  std::vector<float> points;
  std::string types;
  size_t figureStart = 0;
  for (const PathData::Step& s : Path.Steps) {
    switch (s.K) {
      case PathData::Kind::Start:
        figureStart = types.size();
        points.push_back(Coord(s.X[0]));
        points.push_back(Coord(s.Y[0]));
        types.push_back(0);
        break;
      case PathData::Kind::Line:
        points.push_back(Coord(s.X[0]));
        points.push_back(Coord(s.Y[0]));
        types.push_back(1);
        break;
      case PathData::Kind::Curve:
        for (int i = 0; i < 3; ++i) {
          points.push_back(Coord(s.X[i]));
          points.push_back(Coord(s.Y[i]));
          types.push_back(3);
        }
        break;
      case PathData::Kind::Close:
        // Closing adds no point but sets a bit on the figure's last one. The test keeps back()
        // from being called while there are no points.
        if (types.size() > figureStart) types.back() = static_cast<char>(types.back() | 0x80);
        break;
    }
  }
  // The counts come first, then all coordinates as floats, then one byte per point type, padded to
  // four bytes.
  TRecordBytes d;
  d.Reserve(12 + points.size() * 4 + types.size() + 4);
  d.U32(kGraphicsVersion).U32(static_cast<uint32_t>(types.size())).U32(0);
  for (float v : points) d.F32(v);
  d.Bytes(types).Pad4();
  return DefineObject(kObjectPath, d);
}

bool TEmfPlusRecorder::FillPath(const PathData& Path, GdipFillMode, GdipARGB Color) {
  if (!Ok()) return false;
  if (Path.Steps.empty()) return true;
  // EMF+ paths carry no fill rule: they fill alternately.
  const uint8_t id = DefinePath(Path);
  // The 0x8000 flag says that the data holds the colour itself, so no brush object is defined.
  Record(kFillPath, static_cast<uint16_t>(0x8000 | id), TRecordBytes().U32(Color));
  return Ok();
}

// Defines the path and then the pen, which take neighbouring ids, so neither replaces the other
// before the draw record. The path's id goes into the flags and the pen's into the data.
bool TEmfPlusRecorder::StrokePath(const PathData& Path, const TRecordedPen& Pen) {
  if (!Ok()) return false;
  if (Path.Steps.empty()) return true;
  const uint8_t pathId = DefinePath(Path);
  const bool dashed = !Pen.Dash.empty();
  uint32_t flags = kPenStartCap | kPenEndCap | kPenJoin | kPenMiterLimit;
  if (dashed) flags |= kPenLineStyle | kPenDashedLineCap | kPenDashOffset | kPenDashedLine;
  TRecordBytes d;
  d.U32(kGraphicsVersion).U32(0);
  // A width that is not finite becomes 1, and a miter limit that is not finite becomes 10.
  d.U32(flags).U32(0).F32(static_cast<float>(std::isfinite(Pen.Width) ? std::min(Pen.Width, kMaxCoordinate) : 1.0));
  // The cap is written twice, for the start and for the end of the line.
  d.I32(static_cast<int32_t>(Pen.Cap)).I32(static_cast<int32_t>(Pen.Cap)).I32(static_cast<int32_t>(Pen.Join));
  d.F32(static_cast<float>(std::isfinite(Pen.MiterLimit) ? std::clamp(Pen.MiterLimit, 1.0, 1000.0) : 10.0));
  if (dashed) {
    d.U32(kLineStyleCustom).I32(static_cast<int32_t>(Pen.DashCap)).F32(static_cast<float>(Pen.DashOffset));
    // The number of dash lengths must precede them, as it tells a reader where the pen's fields
    // end.
    d.U32(static_cast<uint32_t>(Pen.Dash.size()));
    for (double v : Pen.Dash) d.F32(static_cast<float>(v));
  }
  d.U32(kGraphicsVersion).U32(0).U32(Pen.Color);  // a solid brush
  const uint8_t penId = DefineObject(kObjectPen, d);
  Record(kDrawPath, pathId, TRecordBytes().U32(penId));
  return Ok();
}

void TEmfPlusRecorder::AddClipSteps(const RegionData& Clip) {
  for (const RegionStep& s : Clip.Steps()) {
    if (s.Region) {
      AddClipSteps(*s.Region);
      continue;
    }
    if (!s.Path) continue;
    const uint8_t id = DefinePath(*s.Path);
    // The combine mode sits above the path's id: mode 1 with id 7 gives 0x0107.
    Record(kSetClipPath, static_cast<uint16_t>(static_cast<uint16_t>(s.Mode) << 8 | id), TRecordBytes());
  }
}

bool TEmfPlusRecorder::SetClip(const RegionData& Clip) {
  if (!Ok()) return false;
  // The reset makes each call replace the previous clip instead of narrowing it further.
  Record(kResetClip, 0, TRecordBytes());
  AddClipSteps(Clip);
  return Ok();
}

bool TEmfPlusRecorder::DrawImage(cairo_surface_t* Pixels, const TPictureRect& Rect) {
  if (!Ok()) return false;
  // Pictures go in compressed (as PNG files), the form readers take best.
  std::string png;
  if (!PngPixels(Pixels, png)) return false;
  const int32_t w = cairo_image_surface_get_width(Pixels), h = cairo_image_surface_get_height(Pixels);
  TRecordBytes d;
  d.Reserve(png.size() + 32);
  d.U32(kGraphicsVersion).U32(1);  // a bitmap
  d.I32(w).I32(h).I32(w * 4).U32(kPixelFormat32bppARGB).U32(1);
  d.Bytes(png);
  const uint8_t id = DefineObject(kObjectImage, d);
  TRecordBytes p;
  // The source rectangle is the whole picture in pixels. Three corners follow, top left, top right
  // and bottom left; the fourth is implied by them.
  p.U32(0).I32(kUnitPixel).F32(0).F32(0).F32(static_cast<float>(w)).F32(static_cast<float>(h)).U32(3);
  p.F32(Coord(Rect.Left)).F32(Coord(Rect.Top)).F32(Coord(Rect.Right)).F32(Coord(Rect.Top));
  p.F32(Coord(Rect.Left)).F32(Coord(Rect.Bottom));
  Record(kDrawImagePoints, id, p);
  return Ok();
}

// Refusing text does not set FFailed, so the caller can go on to draw it as shapes.
bool TEmfPlusRecorder::TextOut(double, double, const std::u16string&, const TFont&) { return false; }

std::string TEmfPlusRecorder::Finish() {
  if (FFinished) return {};
  // The end record has to go in and be flushed before FFinished is set, because Record ignores
  // calls after that. A second Finish returns an empty string.
  Record(kEndOfFile, 0, TRecordBytes());
  Flush();
  FFinished = true;
  return FWriter.Finish();
}

}  // namespace platform
