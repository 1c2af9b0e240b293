/*
 * Holds a picture as the bytes of an encoded file, as a bitmap or as a packed picture. Loading
 * bytes recognises the format by its first bytes and takes the size from the header. Loading
 * starts from a reset object, and its fields are filled only after the checks have passed, so a
 * failed load leaves it empty. A bitmap or packed picture is encoded as BMP when its bytes are
 * first asked for, and the result is kept for later calls.
 */
#include "platform/drawing/graphic.h"

#include <climits>
#include <cmath>
#include <utility>

#include "platform/codecs/bitmap.h"
#include "platform/codecs/gif_codec.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/codecs/packed_picture.h"
#include "platform/codecs/palette_widening.h"
#include "platform/codecs/tiff_codec.h"
#include "platform/drawing/emf_reader.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/fonts.h"

namespace platform {

namespace {

// Data shorter than Prefix simply compares unequal, as substr cuts at the end.
bool StartsWith(std::string_view Data, std::string_view Prefix) { return Data.substr(0, Prefix.size()) == Prefix; }

// The IHDR chunk must come first, right after the signature.
bool PNGSize(std::string_view Data, int32_t& Width, int32_t& Height, std::string& Error) {
  // The signature takes 8 bytes and the chunk length 4, so the type is at 12, the width at 16 and
  // the height at 20. The size test comes first because substr throws when it starts past the end.
  if (Data.size() < 24 || Data.substr(12, 4) != "IHDR") {
    Error = "PNG header is missing";
    return false;
  }
  if (!CheckBitmapSize(ReadBE32(Data, 16), ReadBE32(Data, 20), Error)) return false;
  Width = static_cast<int32_t>(ReadBE32(Data, 16));
  Height = static_cast<int32_t>(ReadBE32(Data, 20));
  return true;
}

// A negative height marks rows stored top-down.
bool BMPSize(std::string_view Data, int32_t& Width, int32_t& Height, std::string& Error) {
  if (Data.size() < 26) {
    Error = "BMP header is missing";
    return false;
  }
  const auto w = static_cast<int32_t>(ReadLE32(Data, 18));
  const auto h = static_cast<int32_t>(ReadLE32(Data, 22));
  // Widened before the sign is changed, since the lowest int32_t has no positive counterpart. A
  // stored height of -100 gives 100.
  const int64_t absoluteHeight = h < 0 ? -int64_t{h} : h;
  if (!CheckBitmapSize(w, absoluteHeight, Error)) return false;
  Width = w;
  Height = static_cast<int32_t>(absoluteHeight);
  return true;
}

bool JPEGSize(std::string_view Data, int32_t& Width, int32_t& Height, std::string& Error) {
  JPEGImage header;
  if (!ReadJPEGHeader(Data, header, Error)) return false;
  Width = header.Width;
  Height = header.Height;
  return true;
}

// The picture's size at the screen's resolution, from the frame the header
// gives in hundredths of a millimetre; a header without a frame gives its
// bounds in device pixels.
bool EMFSize(std::string_view Data, int32_t& Width, int32_t& Height, std::string& Error) {
  const TEmfReader reader(Data);
  if (!reader.Valid()) {
    Error = "EMF header is missing";
    return false;
  }
  const TEmfRect& f = reader.Header().Frame;
  const TEmfRect& b = reader.Header().Bounds;
  const bool hasFrame = f.Right > f.Left && f.Bottom > f.Top;
  // There are 2540 hundredths of a millimetre to an inch, so a frame 2540 wide gives
  // ScreenPixelsPerInch pixels. Bounds include both edges, hence the + 1: 0 to 99 is 100 pixels.
  // Working in double keeps the subtraction from overflowing.
  const double w = hasFrame ? (double(f.Right) - f.Left) * ScreenPixelsPerInch / 2540 : double(b.Right) - b.Left + 1;
  const double h = hasFrame ? (double(f.Bottom) - f.Top) * ScreenPixelsPerInch / 2540 : double(b.Bottom) - b.Top + 1;
  if (!(w >= 1 && h >= 1 && w <= INT32_MAX && h <= INT32_MAX)) {
    Error = "EMF picture has no size";
    return false;
  }
  Width = static_cast<int32_t>(std::lround(w));
  Height = static_cast<int32_t>(std::lround(h));
  return true;
}

bool ReadSize(TGraphicFormat Format, std::string_view Data, int32_t& Width, int32_t& Height, std::string& Error) {
  switch (Format) {
    case TGraphicFormat::gfBMP: return BMPSize(Data, Width, Height, Error);
    case TGraphicFormat::gfJPEG: return JPEGSize(Data, Width, Height, Error);
    case TGraphicFormat::gfPNG: return PNGSize(Data, Width, Height, Error);
    case TGraphicFormat::gfGIF: return ReadGIFSize(Data, Width, Height, Error);
    // A TIFF file can hold several pages; the first gives the size.
    case TGraphicFormat::gfTIFF: return ReadTIFFSize(Data, 0, Width, Height, Error);
    case TGraphicFormat::gfEMF: return EMFSize(Data, Width, Height, Error);
    case TGraphicFormat::gfUnknown: break;
  }
  Error = "Unknown picture format";
  return false;
}

}  // namespace

TGraphicFormat SniffGraphicFormat(std::string_view Data) {
  using namespace std::string_view_literals;
  if (StartsWith(Data, "\xFF\xD8\xFF"sv)) return TGraphicFormat::gfJPEG;
  if (StartsWith(Data, "\x89PNG"sv)) return TGraphicFormat::gfPNG;
  if (StartsWith(Data, "GIF"sv)) return TGraphicFormat::gfGIF;
  if (StartsWith(Data, "BM"sv)) return TGraphicFormat::gfBMP;
  // The sv literals keep the zero bytes, at which a plain C string would end.
  if (StartsWith(Data, "II*\0"sv) || StartsWith(Data, "MM\0*"sv)) return TGraphicFormat::gfTIFF;
  // The first four bytes alone are too common to tell an EMF file, so the mark at offset 40 is
  // required as well.
  if (StartsWith(Data, "\x01\0\0\0"sv) && Data.size() >= 44 && Data.substr(40, 4) == " EMF"sv)
    return TGraphicFormat::gfEMF;
  return TGraphicFormat::gfUnknown;
}

bool Graphic::LoadFromBytes(std::string Data, std::string& Error) {
  *this = Graphic();
  const TGraphicFormat format = SniffGraphicFormat(Data);
  int32_t width = 0, height = 0;
  if (!ReadSize(format, Data, width, height, Error)) return false;
  FFormat = format;
  FWidth = width;
  FHeight = height;
  // Moved last, because ReadSize looks at Data through a view.
  FBytes = std::make_shared<const std::string>(std::move(Data));
  return true;
}

bool Graphic::LoadFromBitmap(std::shared_ptr<const Bitmap> Picture, std::string& Error) {
  *this = Graphic();
  if (Picture == nullptr || Picture->Empty()) {
    Error = "Image has no pixels";
    return false;
  }
  FFormat = TGraphicFormat::gfBMP;
  FWidth = Picture->Width();
  FHeight = Picture->Height();
  FPicture = std::move(Picture);
  return true;
}

bool Graphic::LoadFromPacked(std::shared_ptr<const PackedPicture> Picture, std::string& Error) {
  // If the packed picture still has its bitmap, that is used and nothing needs unpacking later.
  if (Picture != nullptr && Picture->Kept() != nullptr) return LoadFromBitmap(Picture->Kept(), Error);
  *this = Graphic();
  if (Picture == nullptr || Picture->Width() == 0) {
    Error = "Image has no pixels";
    return false;
  }
  FFormat = TGraphicFormat::gfBMP;
  FWidth = Picture->Width();
  FHeight = Picture->Height();
  FPacked = std::move(Picture);
  return true;
}

// Gives the stored bytes, or makes and caches them from the bitmap or the packed picture. If
// unpacking fails the result is null and nothing is cached, so the next call tries again.
std::shared_ptr<const std::string> Graphic::SharedBytes() const {
  if (!FBytes && FPicture) FBytes = std::make_shared<const std::string>(SaveToColourBMP(*FPicture));
  if (!FBytes && FPacked) {
    Bitmap unpacked;
    if (FPacked->Unpack(unpacked)) FBytes = std::make_shared<const std::string>(SaveToColourBMP(unpacked));
  }
  return FBytes;
}

const std::string& Graphic::Bytes() const {
  static const std::string kNone;
  const std::shared_ptr<const std::string> bytes = SharedBytes();
  // The reference outlives the local pointer because FBytes holds the same string; loading another
  // picture ends that.
  return bytes ? *bytes : kNone;
}

}  // namespace platform
