// The item recording part of the document engine: the drawing operations
// that turn into items of the current page or band (text in item_recorder.cpp,
// pictures in item_recorder_images.cpp, shapes in item_recorder_shapes.cpp),
// the document-wide bands and the saved drawing states
// (item_recorder_bands.cpp). It owns the document-wide bands, the saved
// drawing states, the lists new items go to and the image resources; the engine's methods of the same names hand their calls to
// it, and it calls the engine's overridable operations through the engine, so
// that an output format's overrides apply.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "docengine/bands.h"
#include "docengine/document_item.h"
#include "docengine/image_resource.h"
#include "docengine/utilities.h"
#include "platform/drawing/graphic.h"
#include "platform/drawing/metafile.h"
#include "platform/runtime/stream.h"

namespace de {

class TdeCustomDocumentEngine;
class TdeTextItem;
enum class TdeBandType;
enum class TdeShapeType;

class TdeItemRecorder {
 public:
  explicit TdeItemRecorder(TdeCustomDocumentEngine& Engine) : FEngine(Engine) {}

  // Text.
  void TextOut(double X, double Y, const std::u16string& Text);
  void TextOutFitted(double X, double Y, double Width, const std::u16string& Text);
  void TextRect(const TdeRect& Rect, double X, double Y, const std::u16string& Text);
  void TextBox(const TdeRect& TextRect, const std::u16string& Text, TdeHAlignment HAlignment, TdeVAlignment VAlignment);
  void TextOutPerChar(const std::u16string& Text, int32_t Direction, double X, double Y);
  int32_t AddItem(std::unique_ptr<TdeDocumentItem> Item);
  void PlayMetafile(platform::TMetafile& Metafile);
  void PlayMetafile(double X, double Y, platform::TMetafile& Metafile);
  void PlayMetafile(const TdeRect& DestRect, platform::TMetafile& Metafile);

  // Pictures.
  int32_t AddImageResource(const platform::Graphic& AGraphic, bool IsResource);
  void DrawImage(const TdeRect& ImageRect, const platform::Graphic& AGraphic);
  void DrawImage(double X, double Y, const platform::Graphic& AGraphic);
  void DrawImage(const TdeRect& ImageRect, int32_t Index);
  void DrawImageStream(const TdeRect& ImageRect, int32_t ImageWidth, int32_t ImageHeight, platform::TStream& Stream);
  void DrawGraphicStream(const TdeRect& ImageRect, const platform::Graphic& AGraphic);
  // True when an item was recorded and the format prepared its picture.
  bool AddImageItem(TdeRect R, int32_t Index);
  // Frees the resource Index once its one item holds its picture, unless
  // pictures are kept as resources.
  void ReleaseSingleUse(int32_t Index);

  // Shapes: a shape item of Type with the engine's pen and, when IsFill, its
  // brush. Points are in the measurement unit from the band's origin; a
  // CornerSize (a size, not a position) is converted without the origin.
  void RecordShape(TdeShapeType Type, bool IsFill, TdePoints Points, std::optional<TdePoint> CornerSize = std::nullopt);

  // Bands and drawing states.
  void BeginHeader();
  void EndHeader();
  void ClearHeader();
  void BeginFooter();
  void EndFooter();
  void ClearFooter();
  void BeginWaterMark();
  void EndWaterMark();
  void ClearWaterMark();
  void BeginStamp();
  void EndStamp();
  void ClearStamp();
  int32_t SaveEngineState();
  void RestoreEngineState(int32_t Index);
  void ClearEngineStates();

  // The document's bands made empty and its saved states dropped, as a
  // document starts.
  void OpenBands();
  // The document's bands freed, as it ends.
  void CloseBands();
  TdeBandItem* HeaderItem() const { return FHeaderItem.get(); }
  TdeBandItem* FooterItem() const { return FFooterItem.get(); }
  TdeBandItem* WatermarkItem() const { return FWatermarkItem.get(); }
  TdeBandItem* StampItem() const { return FStampItem.get(); }
  int32_t EngineStateCount() const { return static_cast<int32_t>(FEngineStateList.size()); }

  // Where new items go: the lists of the current page or band, and the
  // paragraph flow offset in it.
  void RecordInto(TdeBandItem& Band);
  // No list receives items any more when they are Band's lists, which is
  // about to be freed; null Band: none at all.
  void ForgetLists(TdeBandItem* Band);
  TdeItemList* const& CurrentDocumentItemList() const { return FCurrentDocumentItemList; }
  TdeItemList* const& CurrentTextItemList() const { return FCurrentTextItemList; }
  double CurrentOffsetY() const { return FCurrentOffsetY; }
  void AdvanceOffsetY(double By) { FCurrentOffsetY += By; }
  // The pictures and streams image items address by index.
  std::vector<TdeImageResource>& ImageResources() { return FImageResourceList; }
  const std::vector<TdeImageResource>& ImageResources() const { return FImageResourceList; }

 private:
  // A text item at (X, Y) of the current band, in engine units; null when
  // text is not recorded now or the point lies outside the band.
  std::unique_ptr<TdeTextItem> NewBandTextItem(double X, double Y, const std::u16string& Text);
  void BeginBand(TdeBandType Type, TdeBandItem& Band);
  void EndBand(TdeBandItem& Band);
  void ClearBand(TdeBandItem* Band);

  TdeCustomDocumentEngine& FEngine;
  std::unique_ptr<TdeBandItem> FHeaderItem;
  std::unique_ptr<TdeBandItem> FFooterItem;
  std::unique_ptr<TdeBandItem> FWatermarkItem;
  std::unique_ptr<TdeBandItem> FStampItem;
  std::vector<std::unique_ptr<TdeEngineState>> FEngineStateList;
  TdeItemList* FCurrentDocumentItemList = nullptr;
  TdeItemList* FCurrentTextItemList = nullptr;
  double FCurrentOffsetY = 0.0;
  std::vector<TdeImageResource> FImageResourceList;
};

}  // namespace de
