// Decodes arbitrary JPEG 2000 data as an image XObject: the first byte picks
// the image's colour space (and whether its opacity is its soft mask), the
// rest is the JPXDecode data. Both the drawing and the native forms are made.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "pdf/images/image_decoder.h"

namespace {

constexpr const char* kEntries[] = {
    "",
    "/ColorSpace /DeviceRGB",
    "/ColorSpace /DeviceGray /SMaskInData 1",
    "/ColorSpace /DeviceCMYK",
    "/ColorSpace [/Indexed /DeviceRGB 2 <FF000000FF000000FF>] /BitsPerComponent 8",
    "/ColorSpace [/Indexed /DeviceCMYK 1 <00FF00330000FF00>]",
    "/ColorSpace [/Separation /S /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 1] /N 1 >>]",
    "/SMaskInData 2",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const std::string entries = kEntries[Data[0] % std::size(kEntries)];
  const std::string_view data(reinterpret_cast<const char*>(Data + 1), Size - 1);
  pdf::TPDFStructure structure;
  pdf::TPDFDictionary* dict = pdf::DictionaryOf(
      structure.Decode("<< /Width 16 /Height 16 /Filter /JPXDecode " + entries + " >>"));
  pdf::TPDFStream* stream = structure.NewStreamWithDict(std::string(data), dict);
  for (const auto mode : {pdf::TPDFImageDecodeMode::dmToBitmap, pdf::TPDFImageDecodeMode::dmToNative}) {
    pdf::TPDFImageDecodeOptions options;
    options.DecodeMode = mode;
    pdf::TPDFImageDecoder decoder;
    decoder.LoadFromPDFStream(stream, options);
    platform::Bitmap bitmap;
    if (mode == pdf::TPDFImageDecodeMode::dmToBitmap) {
      // Drawn no larger than a page shows it, as the renderer asks.
      decoder.DrawableBitmap(0x0000FF, bitmap, 256, 256);
    } else {
      decoder.NativeImageData();
    }
  }
  return 0;
}
