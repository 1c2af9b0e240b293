// The image list's sink: every image XObject and inline image shown, decoded
// to its native data, with the corners it takes on the page. Text moves only
// the text position, apart from the procedures of Type 3 glyphs, which may
// show image XObjects themselves; paths are passed over.
#pragma once

#include "pdf/render/content_sink.h"
#include "pdf/render/image_list.h"

namespace pdf {

class TPDFImageListSink : public TPDFContentSink {
 public:
  // List may be null: the images are then decoded and dropped. The page box
  // (in default user space) bounds the pictures listed as shown, and they
  // are listed upright on the page turned by Turn (the page's quarter turn).
  TPDFImageListSink(TPDFImageList* List, double Left, double Bottom, double Right, double Top, int32_t Turn)
      : FList(List), FLeft(Left), FBottom(Bottom), FRight(Right), FTop(Top), FTurn(Turn) {}

  TPDFSinkNeeds Needs() const override;
  double ShowGlyphRun(const TPDFGlyphRun& Run) override;
  void DrawImage(const TPDFImageDecoder& Decoder, const TPDFXForm& Matrix, uint32_t Fill) override;

 private:
  TPDFImageList* FList;
  double FLeft, FBottom, FRight, FTop;
  int32_t FTurn;
};

}  // namespace pdf
