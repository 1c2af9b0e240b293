// The document items: what the engine records for every accepted drawing call,
// in page pixels, until the page is rendered through the encoder of the item's
// class. Each item owns copies of the attributes current at recording time.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "docengine/base_component.h"
#include "docengine/document_item.h"
#include "docengine/settings.h"
#include "docengine/utilities.h"
#include "platform/runtime/graphics_types.h"
#include "platform/runtime/stream.h"

namespace de {

enum class TdeShapeType {
  stLine,
  stRectangle,
  stRoundRect,
  stEllipse,
  stPolygon,
  stPolyLine,
  stArc,
  stChord,
  stPie,
  stPolyBezier
};

enum class TdePathOperation {
  poBeginPath,
  poEndPath,
  poCloseFigure,
  poAbortPath,
  poFillPath,
  poStrokeAndFillPath,
  poStrokePath,
  poSelectClipPath
};

TdePoint dePoint(double X, double Y);

// The integer rectangle of metafile clipping regions.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TRect&) const = default;
};

// One run of text at its top-left corner (for a table cell: column and row).
class TdeTextItem : public TdeDocumentItem {
 public:
  TdeTextItem() = default;

  double X() const { return FX; }
  void SetX(double Value) { FX = Value; }
  double Y() const { return FY; }
  void SetY(double Value) { FY = Value; }
  TWideStrings& Lines() { return FLines; }
  const TWideStrings& Lines() const { return FLines; }
  // Degrees, counter-clockwise.
  int32_t RotationAngle() const { return FRotationAngle; }
  void SetRotationAngle(int32_t Value) { FRotationAngle = Value; }
  const platform::TFont& Font() const { return FFont; }
  void SetFont(const platform::TFont& Value) { FFont = Value; }
  const platform::TBrush& Brush() const { return FBrush; }
  void SetBrush(const platform::TBrush& Value) { FBrush = Value; }
  // The fill of the run's whole box (beyond its characters' shading); clNone for none.
  platform::TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(platform::TColor Value) { FFrameColor = Value; }
  const TdeTextEffects& TextEffects() const { return FTextEffects; }
  void SetTextEffects(const TdeTextEffects& Value) { FTextEffects = Value; }
  bool IsClipRect() const { return FIsClipRect; }
  // Turning clipping off forgets the clipping rectangle.
  void SetIsClipRect(bool Value);
  const TdeRect& ClipRect() const { return FClipRect; }
  void SetClipRect(const TdeRect& Value) { FClipRect = Value; }
  TdeHAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TdeHAlignment Value) { FAlignment = Value; }
  bool IsFromMetafile() const { return FIsFromMetafile; }
  void SetIsFromMetafile(bool Value) { FIsFromMetafile = Value; }
  bool IsWideString() const { return FIsWideString; }
  void SetIsWideString(bool Value) { FIsWideString = Value; }
  platform::TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(platform::TBiDiMode Value) { FBiDiMode = Value; }
  // The width in pixels the run takes where it was drawn; 0 when the text takes
  // its own width in the item's font.
  double FitWidth() const { return FFitWidth; }
  void SetFitWidth(double Value) { FFitWidth = Value; }
  // Per-character advances in pixels from a metafile text record; empty otherwise.
  std::vector<double>& CharSpaceArray() { return FCharSpaceArray; }
  const std::vector<double>& CharSpaceArray() const { return FCharSpaceArray; }

 private:
  double FX = 0.0;
  double FY = 0.0;
  TWideStrings FLines;
  int32_t FRotationAngle = 0;
  platform::TFont FFont;
  platform::TBrush FBrush;
  platform::TColor FFrameColor = platform::clNone;
  TdeTextEffects FTextEffects;
  bool FIsClipRect = false;
  TdeRect FClipRect;
  TdeHAlignment FAlignment = TdeHAlignment::haLeft;
  bool FIsFromMetafile = false;
  bool FIsWideString = false;
  platform::TBiDiMode FBiDiMode = platform::TBiDiMode::bdLeftToRight;
  double FFitWidth = 0.0;
  std::vector<double> FCharSpaceArray;
};

// Text laid out in a box of its own, with a frame.
class TdeTextBoxItem : public TdeTextItem {
 public:
  TdeTextBoxItem() = default;

  double BoxWidth() const { return FBoxWidth; }
  void SetBoxWidth(double Value) { FBoxWidth = Value; }
  double BoxHeight() const { return FBoxHeight; }
  void SetBoxHeight(double Value) { FBoxHeight = Value; }
  TdeFrame& Frame() { return FFrame; }
  const TdeFrame& Frame() const { return FFrame; }
  void SetFrame(const TdeFrame& Value) { FFrame.Assign(Value); }
  TdeHAlignment HAlign() const { return FHAlign; }
  void SetHAlign(TdeHAlignment Value) { FHAlign = Value; }
  TdeVAlignment VAlign() const { return FVAlign; }
  void SetVAlign(TdeVAlignment Value) { FVAlign = Value; }
  // The box's encoder restyles its own pen, so it is reachable for writing.
  platform::TPen& Pen() { return FPen; }
  const platform::TPen& Pen() const { return FPen; }
  void SetPen(const platform::TPen& Value) { FPen = Value; }

 private:
  double FBoxWidth = 0.0;
  double FBoxHeight = 0.0;
  TdeFrame FFrame;
  TdeHAlignment FHAlign = TdeHAlignment::haLeft;
  TdeVAlignment FVAlign = TdeVAlignment::vaTop;
  platform::TPen FPen;
};

// One placed picture; IndexNo names its entry in the engine's image resources.
// What an output format made of an item's picture when the item was
// recorded, in the format's own form; the format reads it back when the page
// is encoded.
class TdePreparedPicture {
 public:
  virtual ~TdePreparedPicture() = default;
};

class TdeImageItem : public TdeDocumentItem {
 public:
  TdeImageItem() = default;
  // Normalises the rectangle: the corner is the smaller of each pair of edges
  // and the size their distance.
  explicit TdeImageItem(const TdeRect& AImageRect);

  double X() const { return FX; }
  void SetX(double Value) { FX = Value; }
  double Y() const { return FY; }
  void SetY(double Value) { FY = Value; }
  double Width() const { return FWidth; }
  void SetWidth(double Value) { FWidth = Value; }
  double Height() const { return FHeight; }
  void SetHeight(double Value) { FHeight = Value; }
  int32_t IndexNo() const { return FIndexNo; }
  void SetIndexNo(int32_t Value) { FIndexNo = Value; }
  TdeFrame& Frame() { return FFrame; }
  const TdeFrame& Frame() const { return FFrame; }
  void SetFrame(const TdeFrame& Value) { FFrame.Assign(Value); }
  const platform::TPen& Pen() const { return FPen; }
  void SetPen(const platform::TPen& Value) { FPen = Value; }
  const platform::TBrush& Brush() const { return FBrush; }
  void SetBrush(const platform::TBrush& Value) { FBrush = Value; }
  // Owned by the item, never by an engine, so changing its output image format
  // asks no output format.
  TdeImageSettings& Settings() { return FSettings; }
  const TdeImageSettings& Settings() const { return FSettings; }
  void SetSettings(const TdeImageSettings& Value) { FSettings.Assign(Value); }
  // The box the caller asked for, in pixels.
  const TdeRect& DisplayRect() const { return FDisplayRect; }
  void SetDisplayRect(const TdeRect& Value) { FDisplayRect = Value; }
  // Null until an output format prepares the picture.
  const TdePreparedPicture* Prepared() const { return FPrepared.get(); }
  void SetPrepared(std::shared_ptr<const TdePreparedPicture> Value) { FPrepared = std::move(Value); }

 private:
  double FX = 0.0;
  double FY = 0.0;
  double FWidth = 0.0;
  double FHeight = 0.0;
  int32_t FIndexNo = 0;
  TdeFrame FFrame;
  platform::TPen FPen;
  platform::TBrush FBrush;
  TdeImageSettings FSettings;
  TdeRect FDisplayRect;
  std::shared_ptr<const TdePreparedPicture> FPrepared;
};

// A picture given as encoded bytes. The engine's image resources refer to the
// same stream without owning it, so it stays in place for the item's life.
class TdeImageStream : public TdeImageItem {
 public:
  TdeImageStream() = default;
  explicit TdeImageStream(const TdeRect& AImageRect) : TdeImageItem(AImageRect) {}

  platform::TMemoryStream& Stream() { return FStream; }
  const platform::TMemoryStream& Stream() const { return FStream; }
  int32_t ImageWidth() const { return FImageWidth; }
  void SetImageWidth(int32_t Value) { FImageWidth = Value; }
  int32_t ImageHeight() const { return FImageHeight; }
  void SetImageHeight(int32_t Value) { FImageHeight = Value; }

 private:
  platform::TMemoryStream FStream;
  int32_t FImageWidth = 0;
  int32_t FImageHeight = 0;
};

// One line or outline shape; only a filled shape has a brush.
class TdeShapeItem : public TdeDocumentItem {
 public:
  TdeShapeItem(bool IsFill, TdeShapeType ShapeType);

  // Null for a shape that is not filled.
  const platform::TBrush* Brush() const { return FBrush.get(); }
  // Ignored by a shape that is not filled: there is no brush to copy into.
  void SetBrush(const platform::TBrush& Value);
  const platform::TPen& Pen() const { return FPen; }
  void SetPen(const platform::TPen& Value) { FPen = Value; }
  TdeShapeType ShapeType() const { return FShapeType; }
  const TdePoints& GetPoints() const { return FPoints; }
  void SetPoints(const TdePoints& Points);
  int32_t NoPoints() const { return FNoPoints; }
  TdePenJoinStyle PenJoinStyle() const { return FPenJoinStyle; }
  void SetPenJoinStyle(TdePenJoinStyle Value) { FPenJoinStyle = Value; }
  TdePenCapStyle PenCapStyle() const { return FPenCapStyle; }
  void SetPenCapStyle(TdePenCapStyle Value) { FPenCapStyle = Value; }

 private:
  std::unique_ptr<platform::TBrush> FBrush;
  platform::TPen FPen;
  TdeShapeType FShapeType;
  TdePoints FPoints;
  int32_t FNoPoints = 0;
  TdePenJoinStyle FPenJoinStyle = TdePenJoinStyle::pjsNone;
  TdePenCapStyle FPenCapStyle = TdePenCapStyle::pcsNone;
};

// Several shapes drawn as one figure under a common fill rule.
class TdePolyShapeItem : public TdeDocumentItem {
 public:
  TdePolyShapeItem() = default;

  std::vector<std::unique_ptr<TdeShapeItem>>& Shapes() { return FShapes; }
  const std::vector<std::unique_ptr<TdeShapeItem>>& Shapes() const { return FShapes; }
  // True: alternate (even-odd) filling; False: winding.
  bool FillAlternate() const { return FFillAlternate; }
  void SetFillAlternate(bool Value) { FFillAlternate = Value; }

 private:
  std::vector<std::unique_ptr<TdeShapeItem>> FShapes;
  bool FFillAlternate = false;
};

// Several polygons filled together. NoPoints()[0] is the total number of
// points, NoPoints()[1..NoPoly] the count of each polygon in turn.
class TdePolyPolygonItem : public TdeDocumentItem {
 public:
  TdePolyPolygonItem() = default;

  const platform::TBrush& Brush() const { return FBrush; }
  void SetBrush(const platform::TBrush& Value) { FBrush = Value; }
  const platform::TPen& Pen() const { return FPen; }
  void SetPen(const platform::TPen& Value) { FPen = Value; }
  int32_t NoPoly() const { return FNoPoly; }
  void SetNoPoly(int32_t Value) { FNoPoly = Value; }
  bool FillAlternate() const { return FFillAlternate; }
  void SetFillAlternate(bool Value) { FFillAlternate = Value; }
  std::vector<int32_t>& NoPoints() { return FNoPoints; }
  const std::vector<int32_t>& NoPoints() const { return FNoPoints; }
  std::vector<TdePoint>& Points() { return FPoints; }
  const std::vector<TdePoint>& Points() const { return FPoints; }

  // Sizes NoPoints() to NoPoly + 1 entries.
  void SetNoPoints();
  // Sizes Points() to NoPoints()[0] entries.
  void SetPoints();
  // Result takes the point at Position only for a Position below NoPoly that
  // names a stored point; otherwise it keeps the caller's value.
  void GetPoints(int32_t Position, TdePoint& Result) const;

 private:
  platform::TBrush FBrush;
  platform::TPen FPen;
  int32_t FNoPoly = 0;
  bool FFillAlternate = false;
  std::vector<int32_t> FNoPoints;
  std::vector<TdePoint> FPoints;
};

// A figure given as points with one drawing operation per point, as the
// metafile record gives them (move, line, Bezier, with the close-figure flag).
class TdePolyDrawItem : public TdeDocumentItem {
 public:
  TdePolyDrawItem() = default;

  const platform::TBrush& Brush() const { return FBrush; }
  void SetBrush(const platform::TBrush& Value) { FBrush = Value; }
  const platform::TPen& Pen() const { return FPen; }
  void SetPen(const platform::TPen& Value) { FPen = Value; }
  int32_t NoPoints() const { return FNoPoints; }
  void SetNoPoints(int32_t Value) { FNoPoints = Value; }
  std::vector<uint8_t>& Operations() { return FOperations; }
  const std::vector<uint8_t>& Operations() const { return FOperations; }
  std::vector<TdePoint>& Points() { return FPoints; }
  const std::vector<TdePoint>& Points() const { return FPoints; }

  // Sizes both arrays to NoPoints entries.
  void SetPoints();

 private:
  platform::TBrush FBrush;
  platform::TPen FPen;
  int32_t FNoPoints = 0;
  std::vector<uint8_t> FOperations;
  std::vector<TdePoint> FPoints;
};

// A change of the clipping region, or the restore of an earlier one.
class TdeClipItem : public TdeDocumentItem {
 public:
  TdeClipItem() = default;

  const platform::TBrush& Brush() const { return FBrush; }
  void SetBrush(const platform::TBrush& Value) { FBrush = Value; }
  const platform::TPen& Pen() const { return FPen; }
  void SetPen(const platform::TPen& Value) { FPen = Value; }
  bool Restore() const { return FRestore; }
  void SetRestore(bool Value) { FRestore = Value; }
  int32_t NoRects() const { return FNoRects; }
  // The region combination mode of the metafile record.
  uint32_t Mode() const { return FMode; }
  void SetMode(uint32_t Value) { FMode = Value; }
  std::vector<TRect>& ClipRects() { return FClipRects; }
  const std::vector<TRect>& ClipRects() const { return FClipRects; }

  // NoRects := FRectNo, and the rectangles are sized to it.
  void SetRects(int32_t FRectNo);
  // The rectangle at Position; an empty rectangle outside the list.
  TRect GetRects(int32_t Position) const;

 private:
  platform::TBrush FBrush;
  platform::TPen FPen;
  bool FRestore = false;
  int32_t FNoRects = 0;
  uint32_t FMode = 0;
  std::vector<TRect> FClipRects;
};

// One path operation of a metafile. The brush and the pen exist only once set.
class TdePathItem : public TdeDocumentItem {
 public:
  TdePathItem() = default;

  const platform::TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(const platform::TBrush& Value);
  const platform::TPen* Pen() const { return FPen.get(); }
  void SetPen(const platform::TPen& Value);
  TdePathOperation PathOperation() const { return FPathOperation; }
  void SetPathOperation(TdePathOperation Value) { FPathOperation = Value; }
  // The region mode of a clip-path selection.
  uint32_t Mode() const { return FMode; }
  void SetMode(uint32_t Value) { FMode = Value; }
  bool FillAlternate() const { return FFillAlternate; }
  void SetFillAlternate(bool Value) { FFillAlternate = Value; }

 private:
  std::unique_ptr<platform::TBrush> FBrush;
  std::unique_ptr<platform::TPen> FPen;
  TdePathOperation FPathOperation = TdePathOperation::poBeginPath;
  uint32_t FMode = 0;
  bool FFillAlternate = false;
};

// The end of a translated metafile.
class TdeEOFItem : public TdeDocumentItem {
 public:
  TdeEOFItem() = default;

  bool Status() const { return FStatus; }
  void SetStatus(bool Value) { FStatus = Value; }

 private:
  bool FStatus = false;
};

}  // namespace de
