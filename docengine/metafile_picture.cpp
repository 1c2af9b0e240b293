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
  const std::string File = Bitmap.SaveToBMP();
  // An empty bitmap has no file: the slice raises for it before an offset is read.
  const std::string_view Headers = std::string_view(File).substr(kBmpFileHeaderSize);
  const size_t InfoSize = platform::ReadLE32(File, 10) - kBmpFileHeaderSize;
  const std::string_view Info = Headers.substr(0, InfoSize), Bits = Headers.substr(InfoSize);
  const int32_t W = Bitmap.Width(), H = Bitmap.Height();
  platform::TEmfWriter Writer(W, H, platform::TEmfHeaderForm::Plain);
  Writer.AddBounds(0, 0, W - 1, H - 1);
  // The bitmap drawn at its size.
  platform::TRecordBytes Draw;
  Draw.I32(0).I32(0).I32(W - 1).I32(H - 1);        // bounds
  Draw.I32(0).I32(0).I32(0).I32(0).I32(W).I32(H);  // destination, source and its size
  Draw.U32(kStretchDIBitsSize).U32(static_cast<uint32_t>(Info.size()));
  Draw.U32(static_cast<uint32_t>(kStretchDIBitsSize + Info.size())).U32(static_cast<uint32_t>(Bits.size()));
  Draw.U32(kDibRgbColors).U32(kSrcCopy).I32(W).I32(H);
  Draw.Bytes(Info).Bytes(Bits);
  Writer.Add(platform::EMR_STRETCHDIBITS, Draw);
  return Writer.Finish();
}

}  // namespace de
