#include "docengine/metafile_picture.h"

#include <cstdint>
#include <string_view>

#include "platform/drawing/emf_format.h"
#include "platform/drawing/emf_writer.h"
#include "platform/drawing/record_bytes.h"
#include "platform/runtime/byte_order.h"

namespace de {

namespace {

constexpr size_t kBmpFileHeaderSize = 14;
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint32_t kDibRgbColors = 0;
// The record's fixed part, after which its bitmap info and bits follow.
constexpr uint32_t kStretchDIBitsSize = 80;

}  // namespace

std::string BitmapToEMF(const platform::Bitmap& Bitmap) {
  const std::string file = Bitmap.SaveToBMP();
  // An empty bitmap has no file: the slice raises for it before an offset is read.
  const std::string_view headers = std::string_view(file).substr(kBmpFileHeaderSize);
  const size_t infoSize = platform::ReadLE32(file, 10) - kBmpFileHeaderSize;
  const std::string_view info = headers.substr(0, infoSize), bits = headers.substr(infoSize);
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  platform::TEmfWriter writer(w, h, platform::TEmfHeaderForm::Plain);
  writer.AddBounds(0, 0, w - 1, h - 1);
  // The bitmap drawn at its size.
  platform::TRecordBytes draw;
  draw.I32(0).I32(0).I32(w - 1).I32(h - 1);        // bounds
  draw.I32(0).I32(0).I32(0).I32(0).I32(w).I32(h);  // destination, source and its size
  draw.U32(kStretchDIBitsSize).U32(static_cast<uint32_t>(info.size()));
  draw.U32(static_cast<uint32_t>(kStretchDIBitsSize + info.size())).U32(static_cast<uint32_t>(bits.size()));
  draw.U32(kDibRgbColors).U32(kSrcCopy).I32(w).I32(h);
  draw.Bytes(info).Bytes(bits);
  writer.Add(platform::EMR_STRETCHDIBITS, draw);
  return writer.Finish();
}

}  // namespace de
