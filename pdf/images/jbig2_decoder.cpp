/*
 * Runs a fresh stream decoder over the image and global bytes and keeps just the finished page,
 * from which scanlines are then served.
 */
#include "pdf/images/jbig2_decoder.h"

#include <utility>

#include "pdf/images/jbig2_stream_decoder.h"

namespace pdf {

bool TPDFJBIG2Decoder::LoadFromByteArray(std::string_view ImageData, std::string_view GlobalData,
                                         std::stop_token Stop) {
  // A load that returns false leaves no page or size from an earlier call behind.
  FWidth = 0;
  FHeight = 0;
  FDamaged = false;
  FPage = TJBIG2Bitmap();
  if (ImageData.empty()) return false;
  TJBIG2StreamDecoder decoder;
  decoder.setGlobalData(GlobalData);
  decoder.setStop(std::move(Stop));
  decoder.decodeJBIG2(ImageData);
  // Taken before the checks below, so damage shows even when no page comes out.
  FDamaged = decoder.damaged();
  if (decoder.isNumberOfPagesKnown() && decoder.getNumberOfPages() <= 0) return false;
  TJBIG2Bitmap* page = decoder.getPageAsJBIG2Bitmap();
  if (page == nullptr || page->getWidth() <= 0 || page->getHeight() <= 0) return false;
  FPage = std::move(*page);
  FWidth = FPage.getWidth();
  FHeight = FPage.getHeight();
  return true;
}

bool TPDFJBIG2Decoder::GetScanline(int32_t Row, std::vector<uint8_t>& Data) const {
  Data = FPage.getRow(Row);
  return FPage.Row(Row) != nullptr;
}

}  // namespace pdf
