// Decodes arbitrary images: the input is an image dictionary, a line
// "stream", then the image's data. Both the drawing and the native forms are
// made, as the page image list and the canvas ask for them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "pdf/images/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view input(reinterpret_cast<const char*>(Data), Size);
  const size_t split = input.find("\nstream\n");
  if (split == std::string_view::npos) return 0;
  pdf::TPDFStructure structure;
  pdf::TPDFDictionary* dict = pdf::DictionaryOf(structure.Decode(std::string(input.substr(0, split))));
  if (dict == nullptr) return 0;
  pdf::TPDFStream* stream = structure.NewStreamWithDict(std::string(input.substr(split + 8)), dict);
  for (const auto mode : {pdf::TPDFImageDecodeMode::dmToBitmap, pdf::TPDFImageDecodeMode::dmToNative}) {
    pdf::TPDFImageDecodeOptions options;
    options.DecodeMode = mode;
    // Shown at most this large, as the canvas and the picture list ask: a
    // large declared image is decoded smaller, row by row.
    options.DrawnWidth = options.DrawnHeight = 300;
    pdf::TPDFImageDecoder decoder;
    decoder.LoadFromPDFStream(stream, options);
    // Sizes up to the decoder's cap are legal; the run only looks at the
    // drawing of small ones, so that each run stays short. A JBIG2 page
    // decides its own size, whatever the dictionary declares.
    const auto small = [](int64_t Width, int64_t Height) { return Width * Height <= (1 << 20); };
    platform::Bitmap bitmap, scratch;
    const platform::Bitmap* source = nullptr;
    if (mode == pdf::TPDFImageDecodeMode::dmToBitmap && small(decoder.Width(), decoder.Height()) &&
        (source = decoder.SourceBitmap(scratch)) != nullptr && small(source->Width(), source->Height())) {
      decoder.DrawableBitmap(0x0000FF, bitmap);
    } else if (mode == pdf::TPDFImageDecodeMode::dmToNative) {
      decoder.NativeImageData();
    }
  }
  return 0;
}
