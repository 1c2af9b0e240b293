#include "platform/drawing/emfplus_recorder.h"

#include <algorithm>
#include <cmath>

#include "platform/drawing/emf_format.h"
#include "platform/drawing/metafile_dib.h"

namespace platform {

namespace {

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

constexpr uint32_t kPenStartCap = 0x02, kPenEndCap = 0x04, kPenJoin = 0x08, kPenMiterLimit = 0x10,
                   kPenLineStyle = 0x20, kPenDashedLineCap = 0x40, kPenDashOffset = 0x80, kPenDashedLine = 0x100;
constexpr uint32_t kLineStyleCustom = 5;
constexpr uint32_t kPixelFormat32bppARGB = 0x0026200A;
constexpr int32_t kUnitPixel = 2;

float Coord(double V) { return static_cast<float>(ClampCoordinate(V)); }

}  // namespace

TEmfPlusRecorder::TEmfPlusRecorder(int32_t Width, int32_t Height)
    : TMetafileRecorder(Width, Height), FWriter(Width, Height) {
  const uint32_t Dpi = static_cast<uint32_t>(kMetafilePixelsPerInch);
  // Recorded for a screen: the reference device is a video display.
  Record(kHeader, 0, TRecordBytes().U32(kGraphicsVersion).U32(1).U32(Dpi).U32(Dpi));
  Record(kSetPageTransform, static_cast<uint16_t>(kUnitPixel), TRecordBytes().F32(1.0f));
  FWriter.AddBounds(0, 0, Width - 1, Height - 1);
}

void TEmfPlusRecorder::Record(uint16_t Type, uint16_t Flags, const TRecordBytes& Data) {
  if (!Ok()) return;
  const size_t Padded = (Data.Size() + 3) & ~size_t{3};
  FComment.U16(Type).U16(Flags).U32(static_cast<uint32_t>(12 + Padded)).U32(static_cast<uint32_t>(Padded));
  FComment.Bytes(Data.Data()).Pad4();
  if (FComment.Size() >= kCommentChunk) Flush();
}

void TEmfPlusRecorder::Flush() {
  if (FComment.Size() == 0 || FFailed) return;
  TRecordBytes R;
  R.Reserve(FComment.Size() + 8);
  R.U32(static_cast<uint32_t>(FComment.Size() + 4)).U32(EMR_COMMENT_EMFPLUS).Bytes(FComment.Data());
  FComment = TRecordBytes();
  if (!FWriter.Add(EMR_GDICOMMENT, R)) FFailed = true;
}

uint8_t TEmfPlusRecorder::DefineObject(uint16_t ObjectType, const TRecordBytes& Data) {
  const uint8_t Id = NextId();
  const uint16_t Flags = static_cast<uint16_t>(ObjectType << 8 | Id);
  if (Data.Size() <= kObjectChunk) {
    Record(kObject, Flags, Data);
    return Id;
  }
  const std::string& Bytes = Data.Data();
  for (size_t At = 0; At < Bytes.size(); At += kObjectChunk) {
    const size_t N = std::min(kObjectChunk, Bytes.size() - At);
    const bool Last = At + N == Bytes.size();
    TRecordBytes Piece;
    Piece.U32(static_cast<uint32_t>(Bytes.size()));
    Piece.Bytes(std::string_view(Bytes).substr(At, N));
    Record(kObject, static_cast<uint16_t>(Flags | (Last ? 0 : 0x8000)), Piece);
  }
  return Id;
}

uint8_t TEmfPlusRecorder::NextId() {
  const uint8_t Id = FNextId;
  FNextId = static_cast<uint8_t>((FNextId + 1) % kObjectIds);
  return Id;
}

uint8_t TEmfPlusRecorder::DefinePath(const PathData& Path) {
  std::vector<float> Points;
  std::string Types;
  size_t FigureStart = 0;
  for (const PathData::Step& S : Path.Steps) {
    switch (S.K) {
      case PathData::Kind::Start:
        FigureStart = Types.size();
        Points.push_back(Coord(S.X[0]));
        Points.push_back(Coord(S.Y[0]));
        Types.push_back(0);
        break;
      case PathData::Kind::Line:
        Points.push_back(Coord(S.X[0]));
        Points.push_back(Coord(S.Y[0]));
        Types.push_back(1);
        break;
      case PathData::Kind::Curve:
        for (int I = 0; I < 3; ++I) {
          Points.push_back(Coord(S.X[I]));
          Points.push_back(Coord(S.Y[I]));
          Types.push_back(3);
        }
        break;
      case PathData::Kind::Close:
        if (Types.size() > FigureStart) Types.back() = static_cast<char>(Types.back() | 0x80);
        break;
    }
  }
  TRecordBytes D;
  D.Reserve(12 + Points.size() * 4 + Types.size() + 4);
  D.U32(kGraphicsVersion).U32(static_cast<uint32_t>(Types.size())).U32(0);
  for (float V : Points) D.F32(V);
  D.Bytes(Types).Pad4();
  return DefineObject(kObjectPath, D);
}

bool TEmfPlusRecorder::FillPath(const PathData& Path, GdipFillMode, GdipARGB Color) {
  if (!Ok()) return false;
  if (Path.Steps.empty()) return true;
  // EMF+ paths carry no fill rule: they fill alternately.
  const uint8_t Id = DefinePath(Path);
  Record(kFillPath, static_cast<uint16_t>(0x8000 | Id), TRecordBytes().U32(Color));
  return Ok();
}

bool TEmfPlusRecorder::StrokePath(const PathData& Path, const TRecordedPen& Pen) {
  if (!Ok()) return false;
  if (Path.Steps.empty()) return true;
  const uint8_t PathId = DefinePath(Path);
  const bool Dashed = !Pen.Dash.empty();
  uint32_t Flags = kPenStartCap | kPenEndCap | kPenJoin | kPenMiterLimit;
  if (Dashed) Flags |= kPenLineStyle | kPenDashedLineCap | kPenDashOffset | kPenDashedLine;
  TRecordBytes D;
  D.U32(kGraphicsVersion).U32(0);
  D.U32(Flags).U32(0).F32(static_cast<float>(std::isfinite(Pen.Width) ? std::min(Pen.Width, kMaxCoordinate) : 1.0));
  D.I32(static_cast<int32_t>(Pen.Cap)).I32(static_cast<int32_t>(Pen.Cap)).I32(static_cast<int32_t>(Pen.Join));
  D.F32(static_cast<float>(std::isfinite(Pen.MiterLimit) ? std::clamp(Pen.MiterLimit, 1.0, 1000.0) : 10.0));
  if (Dashed) {
    D.U32(kLineStyleCustom).I32(static_cast<int32_t>(Pen.DashCap)).F32(static_cast<float>(Pen.DashOffset));
    D.U32(static_cast<uint32_t>(Pen.Dash.size()));
    for (double V : Pen.Dash) D.F32(static_cast<float>(V));
  }
  D.U32(kGraphicsVersion).U32(0).U32(Pen.Color);  // a solid brush
  const uint8_t PenId = DefineObject(kObjectPen, D);
  Record(kDrawPath, PathId, TRecordBytes().U32(PenId));
  return Ok();
}

void TEmfPlusRecorder::AddClipSteps(const RegionData& Clip) {
  for (const RegionStep& S : Clip.Steps) {
    if (S.Region) {
      AddClipSteps(*S.Region);
      continue;
    }
    if (!S.Path) continue;
    const uint8_t Id = DefinePath(*S.Path);
    Record(kSetClipPath, static_cast<uint16_t>(static_cast<uint16_t>(S.Mode) << 8 | Id), TRecordBytes());
  }
}

bool TEmfPlusRecorder::SetClip(const RegionData& Clip) {
  if (!Ok()) return false;
  Record(kResetClip, 0, TRecordBytes());
  AddClipSteps(Clip);
  return Ok();
}

bool TEmfPlusRecorder::DrawImage(cairo_surface_t* Pixels, const TPictureRect& Rect) {
  if (!Ok()) return false;
  // Pictures go in compressed (as PNG files), the form readers take best.
  std::string Png;
  if (!PngPixels(Pixels, Png)) return false;
  const int32_t W = cairo_image_surface_get_width(Pixels), H = cairo_image_surface_get_height(Pixels);
  TRecordBytes D;
  D.Reserve(Png.size() + 32);
  D.U32(kGraphicsVersion).U32(1);  // a bitmap
  D.I32(W).I32(H).I32(W * 4).U32(kPixelFormat32bppARGB).U32(1);
  D.Bytes(Png);
  const uint8_t Id = DefineObject(kObjectImage, D);
  TRecordBytes P;
  P.U32(0).I32(kUnitPixel).F32(0).F32(0).F32(static_cast<float>(W)).F32(static_cast<float>(H)).U32(3);
  P.F32(Coord(Rect.Left)).F32(Coord(Rect.Top)).F32(Coord(Rect.Right)).F32(Coord(Rect.Top));
  P.F32(Coord(Rect.Left)).F32(Coord(Rect.Bottom));
  Record(kDrawImagePoints, Id, P);
  return Ok();
}

bool TEmfPlusRecorder::TextOut(double, double, const std::u16string&, const TFont&) { return false; }

std::string TEmfPlusRecorder::Finish() {
  if (FFinished) return {};
  Record(kEndOfFile, 0, TRecordBytes());
  Flush();
  FFinished = true;
  return FWriter.Finish();
}

}  // namespace platform
