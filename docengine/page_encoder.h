// The page encoding part of the document engine: a recorded page rendered
// through the encoder operations, the bands and the page's lists in their
// fixed order, each item handed to the encoder operation of its class; and
// the page selection of PagesToRender. It reads the bands from the item
// recorder and calls the encoder operations through the engine, so that an
// output format's overrides apply; the engine's methods of the same names
// hand their calls to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "docengine/document_item.h"

namespace de {

class TdeBandItem;
class TdeCustomDocumentEngine;
class TdeItemRecorder;
class TdePageItem;
class TdePolyShapeItem;
class TdeShapeItem;
enum class TdeBandType;
enum class TdeCapabilityKind;

class TdePageEncoder {
 public:
  TdePageEncoder(TdeCustomDocumentEngine& Engine, const TdeItemRecorder& Recorder)
      : FEngine(Engine), FRecorder(Recorder) {}

  // True when the selection PagesToRender selects PageNo.
  static bool IsPageToRender(const std::string& PagesToRender, int32_t PageNo);
  // Page through the encoder operations, BandType naming the band being
  // encoded as it goes.
  void EncodePage(TdePageItem& Page, TdeBandType& BandType);
  void EncodeItems(TdeItemList& List);
  void EncodeShapeItem(TdeShapeItem& Item);
  void EncodePolyShapeItem(TdePolyShapeItem& Item);
  // The join and cap style of the shape item being encoded.
  TdePenJoinStyle PenJoin() const { return FPenJoin; }
  TdePenCapStyle PenCap() const { return FPenCap; }

 private:
  // Encodes a band's lists as band Type, unless the format places the band
  // natively (Capability) and this is not page 1.
  void EncodeBand(TdeBandType Type, TdeBandItem* Band, std::optional<TdeCapabilityKind> Capability, bool SortText,
                  TdeBandType& BandType);
  void EncodeItem(TdeDocumentItem& Item);

  TdeCustomDocumentEngine& FEngine;
  const TdeItemRecorder& FRecorder;
  TdePenJoinStyle FPenJoin = TdePenJoinStyle::pjsNone;
  TdePenCapStyle FPenCap = TdePenCapStyle::pcsNone;
};

}  // namespace de
