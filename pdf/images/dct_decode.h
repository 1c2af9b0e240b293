// The DCTDecode path of the image decoder: JPEG bytes kept as native data, or
// drawn into the decoder's bitmap.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/graphics/color_manager.h"
#include "platform/codecs/bitmap.h"

namespace platform {
class TJPEGRowReader;
}

namespace pdf {

// The JPEG bytes of DCT data: a single line feed in front of the start-of-image
// marker (0A FF D8) is dropped; anything else is kept as it is.
std::string_view DCTJPEGBytes(std::string_view Data);

// True when a CMYK image's samples are to be read as ink amounts: colour
// space "DeviceCMYK" with no Decode array or the default one (compared as the
// written PDF text). Every other CMYK JPEG is read in the inverted form.
bool DCTUsesInkCMYK(std::string_view ColorSpace, std::string_view Decode);

// Decodes Data into a 24-bit Width x Height bitmap, the JPEG picture stretched
// over it; when Width x Height is more than 16 times the picture's own pixels,
// the bitmap keeps the picture's size. False with Error (and Out empty) when
// the size is beyond the bitmap cap or the JPEG cannot be decoded. With
// OpaqueFourBytes, a colour picture of the declared size comes out as 32 bits
// with every alpha 255, the form the drawing paints without a wider copy.
bool DecodeDCT(std::string_view Data, int32_t Width, int32_t Height, std::string_view ColorSpace,
               std::string_view Decode, TPDFColorManager& ColorManager, platform::Bitmap& Out, std::string& Error,
               bool OpaqueFourBytes = false);

// Whether Data, the JPEG bytes of an image in ColorSpace, may be decoded a
// row at a time (OpenDCTRows): colour data of "DeviceRGB" or grey data of
// "DeviceGray", of exactly the declared Width x Height, so that its rows are
// the pixels DecodeDCT gives.
bool DCTDecodesByRows(std::string_view Data, std::string_view ColorSpace, int32_t Width, int32_t Height);
// Starts Reader on Data's rows, which Data must outlive: colour as 32 bits
// with every alpha 255 (DecodeDCT's pixels with OpaqueFourBytes), grey as 8.
bool OpenDCTRows(std::string_view Data, platform::TJPEGRowReader& Reader, std::string& Error);

}  // namespace pdf
