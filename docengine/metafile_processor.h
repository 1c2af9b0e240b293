// The metafile processor: walks an enhanced metafile's records in file order
// and turns them into items of the document engine's current lists, keeping
// its own copy of the drawing state (mapping, transform, selected objects,
// colours, modes) as the records change it.
//
// The state records, the object table, the mapping and the saved states are
// in metafile_processor.cpp; shapes, paths, clipping and the end of the file
// in metafile_shapes.cpp; fonts and text in metafile_text.cpp; bitmaps and
// pattern brushes in metafile_bitmaps.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docengine/document_item.h"
#include "docengine/utilities.h"
#include "platform/codecs/bitmap.h"
#include "platform/drawing/emf_reader.h"
#include "platform/drawing/metafile.h"
#include "platform/runtime/enum_set.h"
#include "platform/runtime/graphics_types.h"

namespace de {

class TdeCustomDocumentEngine;
class TdeImageItem;
class TdeShapeItem;
class TdeTextItem;
enum class TdeShapeType;

// A font with the escapement of the logical font it came from.
class TdeFont : public platform::TFont {
 public:
  // Tenths of a degree.
  int32_t FRotateFont = 0;
};

// Only the palette's header and first entry are kept.
struct TdePalette {
  uint16_t Version = 0;
  uint16_t NumEntries = 0;
  uint32_t FirstEntry = 0;
};

// A brush with the bitmap of a pattern brush (shared: copies of the brush
// hold the same picture).
struct TdeMetaBrush {
  platform::TBrush Brush;
  std::shared_ptr<const platform::Bitmap> Pattern;
};

enum class TdeGDIOBJType { goPen, goBrush, goFont, goPalette, goNone };

// One entry of the processor's object table.
class TdeGDIOBJ {
 public:
  explicit TdeGDIOBJ(TdeGDIOBJType Type) : FGDIOBJType(Type) {}

  TdeGDIOBJType FGDIOBJType;
  platform::TPen FPen;
  TdeMetaBrush FBrush;
  TdeFont FFont;
  TdePalette FPalette;
  TdePenJoinStyle FPenJoinStyle = TdePenJoinStyle::pjsNone;
  TdePenCapStyle FPenCapStyle = TdePenCapStyle::pcsNone;
};

enum class TdeEMFAlignmentKind {
  TA_NOUPDATECP,
  TA_UPDATECP,
  TA_LEFT,
  TA_RIGHT,
  TA_CENTER,
  TA_TOP,
  TA_BOTTOM,
  TA_BASELINE,
  TA_RTLREADING
};
using TdeEMFAlignment = platform::EnumSet<TdeEMFAlignmentKind>;

// The six values of a world transform.
struct TdeXForm {
  float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
};

struct TdeMetaPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

struct TdeMetaSize {
  int32_t cx = 1;
  int32_t cy = 1;
};

// One saved drawing state.
struct TdeMetaState {
  TdeFont FFont;
  TdeMetaBrush FBrush;
  platform::TPen FPen;
  platform::TColor FCurrentTextColor = 0;
  int32_t FBKMode = 0;
  uint32_t FMapMode = 0;
  TdeXForm FXForm;
  TdeMetaSize FWinExtent;
  TdeMetaSize FViewExtent;
  TdeMetaPoint FWinOrg;
  TdeMetaPoint FViewOrg;
  TdeEMFAlignment FTextAlign;
};

// The picture of scan bands being joined: its resource index and pixels.
struct TdeScanBands {
  int32_t Index = -1;
  int32_t Width = 0;
  int32_t Rows = 0;
  std::vector<platform::TColor> Pixels;
};

// The picture transfers onto one place are being combined on: its resource
// index and its pixels.
struct TdeMergedPicture {
  int32_t Index = -1;
  platform::Bitmap Picture;
};

// The fields of a block transfer record that the processor uses.
struct TdeBlockTransfer {
  int32_t X = 0, Y = 0, Cx = 0, Cy = 0;
  uint32_t Rop = 0;
  uint32_t OffBmi = 0, CbBmi = 0, OffBits = 0, CbBits = 0;
  int32_t SrcCx = 0, SrcCy = 0;
  platform::TEmfRect Bounds;
};

// The set of text alignment of a metafile's alignment bits.
TdeEMFAlignment ConvertTextAlign(uint32_t Mode);

class TdeMetafileProcessor {
 public:
  explicit TdeMetafileProcessor(TdeCustomDocumentEngine& Engine);
  TdeMetafileProcessor(const TdeMetafileProcessor&) = delete;
  TdeMetafileProcessor& operator=(const TdeMetafileProcessor&) = delete;

  // Turns every record of the metafile into items, positions offset by
  // (AStartX, AStartY) pixels. A Windows metafile is converted to an
  // enhanced one first; bytes that are neither yield nothing.
  void Execute(const platform::TMetafile& AMetafile, double AStartX, double AStartY);
  void Execute(std::string_view Data, double AStartX, double AStartY);
  // The metafile stretched from its frame onto DestRect (pixels): positions,
  // sizes, pictures, pen widths and font sizes, measured on the reference
  // device its header names. Nothing for a metafile without a frame or bounds.
  void ExecuteStretched(const platform::TMetafile& AMetafile, const TdeRect& DestRect);
  void ExecuteStretched(std::string_view Data, const TdeRect& DestRect);

  // Text drawn at the current position follows the text drawn before it.
  bool FCombineCharsToSentence = false;

  // ---- Coordinate mapping, metafile units to engine pixels ----
  TdePoint ApplyWorldTransform(double X, double Y) const;
  TdePoint MapPoint(double X, double Y) const;
  TdePoint MapExtent(double X, double Y) const;
  TdeRect MapRect(const platform::TEmfRect& R) const;
  // Page pixels per device unit where the mapping scales by the input
  // resolution, and where it takes device units as they stand.
  double ResolutionX() const;
  double ResolutionY() const;
  double DeviceX() const { return FStretchX > 0 ? FStretchX : 1.0; }
  double DeviceY() const { return FStretchY > 0 ? FStretchY : 1.0; }

 private:
  void PlayRecord(const platform::TEmfRecord& R);
  bool PlayStateRecord(const platform::TEmfRecord& R);
  bool PlayObjectRecord(const platform::TEmfRecord& R);
  bool PlayShapeRecord(const platform::TEmfRecord& R);
  bool PlayPathOrClipRecord(const platform::TEmfRecord& R);
  bool PlayBitmapRecord(const platform::TEmfRecord& R);

  // State.
  void UpdateMapFactors();
  double ScalePenWidth(double L) const;
  static platform::TColor FilterColor(platform::TColor C);
  void SaveMetaState();
  void RestoreMetaState(int32_t N);
  void SelectStockObject(uint32_t N);
  void SelectObject(uint32_t Index);
  void DeleteObject(uint32_t Index);
  // Places a new entry at metafile index Index (1-based); it becomes FGDIOBJ.
  TdeGDIOBJ& PlaceObject(uint32_t Index, TdeGDIOBJType Type);
  TdeGDIOBJ* ObjectAt(uint32_t Index);
  void CreatePen(const platform::TEmfRecord& R);
  void ExtCreatePen(const platform::TEmfRecord& R);
  void CreateBrushIndirect(const platform::TEmfRecord& R);
  void CreatePalette(const platform::TEmfRecord& R);
  void ModifyWorldTransform(const platform::TEmfRecord& R);

  // Shapes, paths and clipping.
  std::unique_ptr<TdeShapeItem> NewShape(TdeShapeType Type) const;
  void AddDocumentItem(std::unique_ptr<TdeDocumentItem> Item);
  TdePoint MappedStart(int32_t X, int32_t Y) const;
  void PointRecord(const platform::TEmfRecord& R, TdeShapeType Type, bool Short, bool FromCurrent);
  void PolyPolyline(const platform::TEmfRecord& R, bool Short);
  void PolyPolygon(const platform::TEmfRecord& R, bool Short);
  void PolyDraw(const platform::TEmfRecord& R, bool Short);
  void BoxRecord(const platform::TEmfRecord& R);
  void LineTo(const platform::TEmfRecord& R);
  void FillRgn(const platform::TEmfRecord& R);
  void PathRecord(const platform::TEmfRecord& R);
  void ExtSelectClipRgn(const platform::TEmfRecord& R);
  void AddRestoreClip();
  void EndOfFile();

  // Fonts and text.
  void ExtCreateFontIndirectW(const platform::TEmfRecord& R);
  void ExtTextOut(const platform::TEmfRecord& R, bool Wide);
  bool IsSymbolOnlyFace(const std::string& FaceName);
  void AlignTextPosition(const std::u16string& Text, const platform::TFont& Font, int32_t Angle, double Advance,
                         double& X, double& Y) const;

  // Bitmaps.
  void BlockTransfer(const platform::TEmfRecord& R);
  void AlphaBlend(const platform::TEmfRecord& R);
  void PlacePicture(const platform::TEmfRecord& R, const TdeBlockTransfer& T, const platform::Bitmap& Picture);
  void SetDIBitsToDevice(const platform::TEmfRecord& R);
  void CreatePatternBrush(const platform::TEmfRecord& R);
  void BitBltWithoutBitmap(const platform::TEmfRecord& R, uint32_t Rop);
  void TransferWithoutBitmap(const platform::TEmfRecord& R);
  void FlushPendingRectangle();
  std::unique_ptr<TdeImageItem> NewImageItem();
  void PlaceDirect(std::unique_ptr<TdeImageItem> Item, const platform::Bitmap& Picture);
  void PlaceMerged(std::unique_ptr<TdeImageItem> Item, const platform::Bitmap& Picture, uint32_t Rop);
  int32_t FindMatchingImage(double X, double Y, double Right, double Bottom) const;
  void AppendScanBand(const platform::Bitmap& Band);
  void FlushScanBands();
  void FlushMergedPicture();
  void TileRectangle(const TdePoint& P1, const TdePoint& P2, const std::shared_ptr<const platform::Bitmap>& Pattern);
  bool IsClipRectSet() const;

  TdeCustomDocumentEngine& FEngine;
  double FStartX = 0;
  double FStartY = 0;
  uint32_t FROP2 = 0;
  uint32_t FStretchMode = 0;
  uint32_t FPolyFillMode = 0;
  platform::TColor FBKColor = platform::clWhite;
  uint32_t FMapMode = 0;
  TdeFont FCurrentFont;
  TdeMetaBrush FCurrentBrush;
  platform::TPen FCurrentPen;
  TdePalette FCurrentPalette;
  TdeEMFAlignment FTextAlignment{TdeEMFAlignmentKind::TA_LEFT};
  platform::TColor FTextColor = platform::clBlack;
  TdeMetaPoint FCurrentPathPoint;
  double FUpdatePathX = 0;
  uint8_t FBKMode = 2;
  TdeRect FStretchBltRect;
  int32_t FJustProcessedTextItem = 0;
  TdeRect FClipRect;
  bool FJustProcessedStretchBltShape = false;
  // The default font is an ordinary face: its text keeps whole code units.
  int32_t FSymbolCharsetFontIdx = 1;
  std::vector<std::unique_ptr<TdeGDIOBJ>> FGDIOBJList;
  TdeGDIOBJ* FGDIOBJ = nullptr;
  bool FProcessText = false;
  bool FProcessImage = false;
  bool FProcessShape = false;
  bool FIsClipRect = false;
  TdeItemList* const* FPTextList = nullptr;
  TdeXForm FXForm;
  // Saved states under the decimal text of the list's count when saved; a
  // key may recur after a restore from the middle, and the first one counts.
  std::vector<std::pair<std::string, TdeMetaState>> FMetaState;
  TdeMetaPoint FViewPortOrigin;
  TdeMetaSize FViewPortExtent;
  TdeMetaPoint FWindowOrigin;
  TdeMetaSize FWindowExtent;
  double FMapMXmul = 1.0;
  double FMapMYmul = 1.0;
  TdeScanBands FBands;
  TdeMergedPicture FMerged;
  // The resource entry of each pattern already tiled, so that a pattern
  // tiled again is not copied again (held, so that its address stays its own).
  std::map<std::shared_ptr<const platform::Bitmap>, int32_t> FPatternResources;
  // Tiles left for the whole metafile.
  int32_t FTilesLeft = 16384;
  // Page pixels per device unit of a stretched playback; 0 when the
  // playback is not stretched.
  double FStretchX = 0;
  double FStretchY = 0;
  // Faces already asked whether they are symbol-only.
  std::map<std::string, bool> FSymbolFaces;
};

}  // namespace de
