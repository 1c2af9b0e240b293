// Decodes arbitrary images: the input is an image dictionary, a line
// "stream", then the image's data. Both the drawing and the native forms are
// made, as the page image list and the canvas ask for them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "pdf/images/image_decoder.h"
#include "platform/runtime/byte_order.h"

namespace {

bool Small(int64_t Width, int64_t Height) { return Width * Height <= (1 << 20); }

// Whether the picture the decoder holds, its bitmap or the PNG made of it,
// is small: a JBIG2 page decides its own size, whatever the dictionary
// declares, and decoding a PNG of hundreds of millions of pixels back is
// slow under the fuzzer's instrumentation.
bool HoldsSmall(const pdf::TPDFImageDecoder& Decoder) {
  if (const platform::Bitmap* held = Decoder.Bitmap(); held != nullptr) return Small(held->Width(), held->Height());
  const std::optional<std::string>& encoded = Decoder.ImageStream();
  if (!encoded || encoded->size() < 24 || encoded->compare(0, 4, "\x89PNG") != 0) return true;
  return Small(platform::ReadBE32(*encoded, 16), platform::ReadBE32(*encoded, 20));
}

}  // namespace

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
    // drawing of small ones, so that each run stays short.
    platform::Bitmap bitmap, scratch;
    const platform::Bitmap* source = nullptr;
    if (mode == pdf::TPDFImageDecodeMode::dmToBitmap && Small(decoder.Width(), decoder.Height()) &&
        HoldsSmall(decoder) && (source = decoder.SourceBitmap(scratch)) != nullptr &&
        Small(source->Width(), source->Height())) {
      decoder.DrawableBitmap(0x0000FF, bitmap);
    } else if (mode == pdf::TPDFImageDecodeMode::dmToNative) {
      decoder.NativeImageData();
    }
  }
  return 0;
}
