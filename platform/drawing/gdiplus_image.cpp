// Images of the drawing layer: decoding and encoding through the codecs,
// bitmaps from memory, frames, properties and image attributes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/codecs/color_transform_cache.h"
#include "platform/codecs/gif_codec.h"
#include "platform/codecs/gif_writer.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/codecs/packed_picture.h"
#include "platform/codecs/palette_widening.h"
#include "platform/codecs/png_codec.h"
#include "platform/codecs/tiff_codec.h"
#include "platform/codecs/tiff_writer.h"
#include "platform/drawing/gdiplus_objects.h"
#include "platform/drawing/graphic.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/file_stream.h"

namespace platform {

namespace {

using St = GdipStatus;

// Encoded images above this size are refused.
constexpr int64_t kMaxEncodedBytes = int64_t{256} << 20;
constexpr int kDefaultJPEGQuality = 75;
constexpr double kMetresPerInch = 0.0254;

// The ids differ only in their first field, so N alone tells the encoders apart. The different
// bases here and in FormatId keep an encoder's id from matching a format's id for the small
// numbers used in the table.
constexpr GdipGuid EncoderId(uint32_t N) {
  return {0x6A4F0B00 + N, 0x2C1D, 0x4E8B, {0x9B, 0x57, 0x31, 0xD2, 0x0E, 0x44, 0x7A, 0x10}};
}
constexpr GdipGuid FormatId(uint32_t N) {
  return {0x6A4F0C00 + N, 0x2C1D, 0x4E8B, {0x9B, 0x57, 0x31, 0xD2, 0x0E, 0x44, 0x7A, 0x10}};
}

// The order matters: SaveBitmapAsJPEG picks the JPEG entry by its index 1. EncodeTo chooses its
// branch by the MIME type and handles whatever it does not name as TIFF, so a new entry here also
// needs a branch there.
const GdipImageCodecInfo kEncoders[] = {
    {EncoderId(1), FormatId(1), u"BMP encoder", u"BMP", u"*.BMP;*.DIB", u"image/bmp", 1, 1},
    {EncoderId(2), FormatId(2), u"JPEG encoder", u"JPEG", u"*.JPG;*.JPEG", u"image/jpeg", 1, 1},
    {EncoderId(3), FormatId(3), u"GIF encoder", u"GIF", u"*.GIF", u"image/gif", 1, 1},
    {EncoderId(4), FormatId(4), u"TIFF encoder", u"TIFF", u"*.TIF;*.TIFF", u"image/tiff", 1, 1},
    {EncoderId(5), FormatId(5), u"PNG encoder", u"PNG", u"*.PNG", u"image/png", 1, 1},
};
constexpr uint32_t kEncoderCount = sizeof(kEncoders) / sizeof(kEncoders[0]);

// 0 while the layer is not loaded, 3 after LoadGDIPlus.
int GStatus = 0;

// GdiplusStartup hands this out together with Unhook through its output record. It gives the same
// fixed token 1 as the startup itself, and Unhook has nothing to undo.
GdipStatus Hook(uintptr_t* Token) {
  if (Token == nullptr) return St::InvalidParameter;
  *Token = 1;
  return St::Ok;
}
void Unhook(uintptr_t) {}

// A density of zero or less means the bitmap states none, and 96 dpi is assumed. Otherwise 3780
// pixels per metre give 3780 * 0.0254 = 96.012 dpi.
float DpiOf(int32_t PelsPerMeter) {
  return PelsPerMeter > 0 ? static_cast<float>(PelsPerMeter * kMetresPerInch) : 96.0f;
}
// Rounding makes the way there and back inexact: 96 dpi becomes 3779.53, stored as 3780, which
// DpiOf reads as 96.012.
int32_t PelsOf(float Dpi) { return static_cast<int32_t>(std::lround(Dpi / kMetresPerInch)); }

// Depths without a case of their own are reported as 32-bit ARGB.
GdipPixelFormat FormatOfBitmap(const Bitmap& B) {
  switch (B.PixelFormat()) {
    case TPixelFormat::pf1bit: return GdipPixelFormat::Format1bppIndexed;
    case TPixelFormat::pf8bit: return GdipPixelFormat::Format8bppIndexed;
    case TPixelFormat::pf24bit: return GdipPixelFormat::Format24bppRGB;
    default: return GdipPixelFormat::Format32bppARGB;
  }
}

// The image is touched only once the surface exists, so when this fails an already loaded image
// keeps its old pixels, format and resolution.
bool TakeBitmap(GdiPlusImage& Image, const Bitmap& B) {
  SurfacePtr pixels = SurfaceFromBitmap(B);
  if (!pixels) return false;
  Image.Pixels = std::move(pixels);
  Image.PixelFormat = FormatOfBitmap(B);
  Image.XDpi = DpiOf(B.XPelsPerMeter);
  Image.YDpi = DpiOf(B.YPelsPerMeter);
  return true;
}

// Turns decoded JPEG samples into an opaque surface. One component is spread over red, green and
// blue, three are taken as RGB, and four are converted from CMYK. The resolution is left to
// TakeJFIFDensity, which DecodeFrame calls afterwards.
bool TakeJPEG(GdiPlusImage& Image, const JPEGImage& J) {
  SurfacePtr pixels = NewSurfaceToOverwrite(J.Width, J.Height);
  if (!pixels) return false;
  // Cairo requires a flush before its pixel memory is written directly and a mark_dirty
  // afterwards; without the pair it may work from stale contents.
  cairo_surface_flush(pixels.get());
  const auto* in = reinterpret_cast<const uint8_t*>(J.Pixels.data());
  const int stride = cairo_image_surface_get_stride(pixels.get());
  const size_t n = static_cast<size_t>(J.Components);
  for (int32_t y = 0; y < J.Height; ++y) {
    // The stride counts bytes and may exceed four times the width, so the row address is worked
    // out in bytes before the cast to 32-bit pixels.
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(pixels.get()) +
                                            static_cast<size_t>(y) * static_cast<size_t>(stride));
    for (int32_t x = 0; x < J.Width; ++x) {
      // The decoded samples are packed without padding between rows, unlike the surface, so the
      // offset comes from the width and the component count alone.
      const uint8_t* s = in + (static_cast<size_t>(y) * static_cast<size_t>(J.Width) + static_cast<size_t>(x)) * n;
      StraightPixel p{s[0], s[0], s[0], 255};
      if (n == 3) p = {s[0], s[1], s[2], 255};
      if (n == 4) {
        int c = s[0], m = s[1], ye = s[2], k = s[3];
        // Inverted files store 255 for no ink. Flipping all four values first lets the one ink
        // formula serve both kinds: a stored 155 becomes 100.
        if (J.AdobeInverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
        // Black is added to each ink and the sum taken from full light, with a floor at 0. Cyan
        // 100 with black 50 gives red 105; cyan 200 with black 100 would give -45 and becomes 0.
        auto ink = [k](int V) { return static_cast<uint8_t>(std::max(0, 255 - V - k)); };
        p = {ink(c), ink(m), ink(ye), 255};
      }
      row[x] = WritePremultiplied(p);
    }
  }
  cairo_surface_mark_dirty(pixels.get());
  Image.Pixels = std::move(pixels);
  // Only the reported format tells a CMYK source from the others. Greyscale files are reported as
  // 24-bit too, since the surface holds full colours in each case.
  Image.PixelFormat = n == 4 ? GdipPixelFormat::Format32bppRGB : GdipPixelFormat::Format24bppRGB;
  return true;
}

// The density of a JFIF header right after the start marker, when it gives
// one in dots per inch or per centimetre.
void TakeJFIFDensity(GdiPlusImage& Image) {
  // The offsets count from the start of the file: the APP0 marker at 2, the identifier at 6, the
  // units byte at 13 and the two big-endian densities at 14 and 16. The last one ends at byte 17,
  // hence the minimum of 18.
  const std::string& d = *Image.Encoded;
  // The identifier includes its closing zero byte, so the string is built with an explicit length;
  // a plain literal would stop at the zero and compare four characters only.
  if (d.size() < 18 || d.compare(2, 2, "\xFF\xE0") != 0 || d.compare(6, 5, std::string("JFIF\0", 5)) != 0) return;
  const uint8_t units = static_cast<uint8_t>(d[13]);
  const int x = ReadBE16(d, 14), y = ReadBE16(d, 16);
  // Other units give merely an aspect ratio, and a zero density is meaningless. In both cases the
  // image keeps the resolution it had.
  if ((units != 1 && units != 2) || x == 0 || y == 0) return;
  // Dots per centimetre are scaled to dots per inch: 118 per centimetre become 299.72 dpi.
  const float scale = units == 2 ? 2.54f : 1.0f;
  Image.XDpi = static_cast<float>(x) * scale;
  Image.YDpi = static_cast<float>(y) * scale;
}

// Decodes frame Frame of the image's file into its pixels.
// A PNG's own profile applied to its decoded colours; one that cannot be used
// leaves them as they are.
void ApplyPNGProfile(std::string_view Data, Bitmap& Image) {
  // The profile is read from the encoded file because the decoded bitmap is all that DecodePNG
  // hands on. A file without a profile ends here with its colours unchanged.
  const std::string profile = PNGColorProfile(Data);
  if (profile.empty()) return;
  std::string error;
  if (std::shared_ptr<const ColorProfile> transform = SharedColorTransforms().Get(profile, error))
    transform->Apply(Image);
}

// Serves both the first load and a later change of frame. It needs the encoded bytes, so images
// made from memory, which have none, are refused. Only TIFF uses Frame. Pixels are replaced only
// after decoding has succeeded, so a failure leaves the previous frame in place.
bool DecodeFrame(GdiPlusImage& Image, uint32_t Frame) {
  if (!Image.Encoded) return false;
  std::string error;
  const std::string& data = *Image.Encoded;
  Bitmap b;
  bool ok = false;
  switch (Image.Format) {
    case TGraphicFormat::gfBMP: {
      // A page's picture comes as a 24-bit file of tens of megabytes: its
      // rows go straight to the surface.
      BMPLayout l;
      // A file whose layout cannot be read here also goes to the general reader, which then
      // decides whether it is valid and supplies the error.
      if (!ReadBMPLayout(data, l, error) || l.Bits != 24) {
        ok = b.LoadFromBMP(data, error);
        break;
      }
      // This path bypasses TakeBitmap, so it has to set the format and both resolutions itself.
      SurfacePtr pixels = SurfaceFromBMP24(data, l);
      if (!pixels) return false;
      Image.Pixels = std::move(pixels);
      Image.PixelFormat = GdipPixelFormat::Format24bppRGB;
      Image.XDpi = DpiOf(l.XPelsPerMeter);
      Image.YDpi = DpiOf(l.YPelsPerMeter);
      return true;
    }
    case TGraphicFormat::gfPNG:
      ok = DecodePNG(data, b, error);
      // No other format looks at UseICM, so for those the ICM load gives the same pixels as the
      // plain one. The profile must be applied before TakeBitmap moves the colours to the surface.
      if (ok && Image.UseICM) ApplyPNGProfile(data, b);
      break;
    case TGraphicFormat::gfGIF: ok = DecodeGIF(data, b, error); break;
    case TGraphicFormat::gfTIFF: ok = DecodeTIFF(data, static_cast<int>(Frame), b, error); break;
    case TGraphicFormat::gfJPEG: {
      JPEGImage j;
      if (!DecodeJPEG(data, j, error) || !TakeJPEG(Image, j)) return false;
      // Must follow TakeJPEG, which leaves the resolution alone; a file without a usable JFIF
      // density is still a successful load.
      TakeJFIFDensity(Image);
      return true;
    }
    default: return false;
  }
  // The formats decoded into a bitmap meet here; those that write the surface themselves have
  // returned already.
  return ok && TakeBitmap(Image, b);
}

// Builds an image from encoded bytes and decodes its first frame. The image keeps the bytes for
// its whole life, because selecting another frame decodes from them again. The caller's pointer is
// set only on success, and ownership passes to the caller then.
St LoadEncoded(std::shared_ptr<const std::string> Data, GdiPlusImage** Image, bool UseICM = false) {
  auto i = std::make_unique<GdiPlusImage>();
  i->UseICM = UseICM;
  i->Format = SniffGraphicFormat(*Data);
  i->Encoded = std::move(Data);
  // The count is raised to at least 1, so a file whose pages cannot be counted still gets an
  // attempt at frame 0, and the decoder reports the failure.
  if (i->Format == TGraphicFormat::gfTIFF)
    i->FrameCount = static_cast<uint32_t>(std::max(1, TIFFPageCount(*i->Encoded)));
  // Whatever goes wrong in decoding, a damaged file or a surface that cannot be made, comes back
  // as the one status UnknownImageFormat.
  if (!DecodeFrame(*i, 0)) return St::UnknownImageFormat;
  *Image = i.release();
  return St::Ok;
}

// Reads from the stream's current position, not its start, so an image embedded in a longer stream
// needs the position set first. A stream already at its end counts as an unknown format.
St ReadRest(TStream& Stream, std::string& Data) {
  const int64_t size = Stream.GetSize() - Stream.GetPosition();
  if (size <= 0) return St::UnknownImageFormat;
  // Checked before the buffer is sized, so an oversized stream costs no allocation.
  if (size > kMaxEncodedBytes) return St::OutOfMemory;
  Data.resize(static_cast<size_t>(size));
  // A short read trims the buffer to the bytes that arrived, so no zero filler reaches the
  // decoders.
  Data.resize(static_cast<size_t>(Stream.Read(Data.data(), size)));
  return St::Ok;
}

// The result points into the static table, so it stays valid and must not be freed.
const GdipImageCodecInfo* FindEncoder(const GdipGuid& Clsid) {
  for (const GdipImageCodecInfo& e : kEncoders)
    if (e.Clsid == Clsid) return &e;
  return nullptr;
}

// The first Long value of the parameter Id, or Default.
int64_t LongParameter(const GdipEncoderParameters* Parameters, const GdipGuid& Id, int64_t Default) {
  // Entries with the wrong type or no value are skipped and the search goes on, so a later entry
  // with the same id can still count. The value is read as 32 unsigned bits and then widened, so a
  // value found this way is never negative.
  if (Parameters == nullptr || Parameters->Parameter == nullptr) return Default;
  for (uint32_t i = 0; i < Parameters->Count; ++i) {
    const GdipEncoderParameter& p = Parameters->Parameter[i];
    if (p.Guid == Id && p.NumberOfValues >= 1 && p.Value != nullptr && p.Type == GdipEncoderParameterValueType::Long)
      return *static_cast<const uint32_t*>(p.Value);
  }
  return Default;
}

// The image's pixels as a bitmap of Format; one bit means dark pixels black.
Bitmap ToBitmap(const GdiPlusImage& Image, TPixelFormat Format) {
  Bitmap b;
  std::string error;
  cairo_surface_t* s = Image.Pixels.get();
  const int32_t w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  // One bit per pixel needs true colours to judge brightness from, so the surface is first copied
  // to a 24-bit bitmap and reduced below.
  const TPixelFormat work = Format == TPixelFormat::pf1bit ? TPixelFormat::pf24bit : Format;
  if (!b.SetSize(w, h, work, error)) return b;
  SurfaceToBitmap(s, b);
  // The resolution travels with the bitmap, so encoders that read it from there write what
  // GdipBitmapSetResolution last set.
  b.XPelsPerMeter = PelsOf(Image.XDpi);
  b.YPelsPerMeter = PelsOf(Image.YDpi);
  if (Format != TPixelFormat::pf1bit) return b;
  Bitmap bilevel;
  if (!bilevel.SetSize(w, h, TPixelFormat::pf1bit, error)) return bilevel;
  bilevel.XPelsPerMeter = b.XPelsPerMeter;
  bilevel.YPelsPerMeter = b.YPelsPerMeter;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const TColor c = b.Pixel(x, y);
      // The weights add up to 1000, so the limit corresponds to a grey of 128. Pure green gives
      // 587 * 255 = 149685 and is light; pure red gives 76245 and is dark.
      const bool light = GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114 >= 128000;
      bilevel.SetIndex(x, y, light ? 1 : 0);
    }
  return bilevel;
}

// Maps a requested depth to a bitmap format. Any depth but 1, 24 and 32, including the 0 that
// callers pass for no request, lets the image decide: one-bit sources stay one-bit, and others
// become 32-bit only if their surface has alpha.
TPixelFormat DepthFormat(int64_t Depth, const GdiPlusImage& Image) {
  switch (Depth) {
    case 1: return TPixelFormat::pf1bit;
    case 24: return TPixelFormat::pf24bit;
    case 32: return TPixelFormat::pf32bit;
    default:
      if (Image.PixelFormat == GdipPixelFormat::Format1bppIndexed) return TPixelFormat::pf1bit;
      return SurfaceHasAlpha(Image.Pixels.get()) ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
  }
}

// Encodes the current pixels by the encoder's MIME type. Each branch first draws a bitmap of the
// depth its format needs from the surface, then passes it to the codec. A codec's failure is
// reduced to GenericError and its message dropped.
St EncodeTo(const GdiPlusImage& Image, const GdipImageCodecInfo& Encoder, const GdipEncoderParameters* Parameters,
            std::string& Out) {
  std::string error;
  const std::u16string_view mime = Encoder.MimeType;
  bool ok = false;
  if (mime == u"image/bmp" || mime == u"image/png") {
    // DepthFormat may answer one bit here; that is widened to 24, so a bilevel image is written to
    // BMP or PNG as 24-bit colour. Only 32-bit survives as such, to keep the alpha.
    const Bitmap b = ToBitmap(
        Image, DepthFormat(0, Image) == TPixelFormat::pf32bit ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    if (mime == u"image/bmp") {
      Out = b.SaveToBMP();
      ok = !Out.empty();
    } else {
      ok = EncodePNG(b, Out, error);
    }
  } else if (mime == u"image/jpeg") {
    // Values out of range are pulled to the nearest limit rather than refused: 150 encodes as 100.
    const int quality = static_cast<int>(
        std::clamp<int64_t>(LongParameter(Parameters, EncoderQuality, kDefaultJPEGQuality), 0, 100));
    // Only the horizontal resolution is passed on, rounded to whole dots per inch.
    ok = EncodeJPEG(ToBitmap(Image, TPixelFormat::pf24bit), quality, static_cast<int>(std::lround(Image.XDpi)), Out,
                    error);
  } else if (mime == u"image/gif") {
    ok = EncodeGIF(ToBitmap(Image, TPixelFormat::pf24bit), Out, error);
  } else {
    // The remaining table entry is TIFF. A compression value that none of the tests below
    // recognises leaves LZW in place, the same as when no parameter is given.
    const auto compression = static_cast<GdipEncoderValue>(
        LongParameter(Parameters, EncoderCompression, static_cast<int64_t>(GdipEncoderValue::CompressionLZW)));
    TIFFWriteCompression c = TIFFWriteCompression::LZW;
    if (compression == GdipEncoderValue::CompressionNone) c = TIFFWriteCompression::None;
    if (compression == GdipEncoderValue::CompressionCCITT3) c = TIFFWriteCompression::CCITT3;
    if (compression == GdipEncoderValue::CompressionCCITT4) c = TIFFWriteCompression::CCITT4;
    if (compression == GdipEncoderValue::CompressionRle) c = TIFFWriteCompression::PackBits;
    // Fax compressions are bilevel whatever depth was asked for.
    const bool fax = c == TIFFWriteCompression::CCITT3 || c == TIFFWriteCompression::CCITT4;
    // The requested colour depth is looked at only when the compression is not a fax one: CCITT4
    // with a depth of 24 still gives a one-bit file.
    const TPixelFormat format = fax ? TPixelFormat::pf1bit
                                    : DepthFormat(LongParameter(Parameters, EncoderColorDepth, 0), Image);
    ok = EncodeTIFF(ToBitmap(Image, format), c, Out, error);
  }
  return ok ? St::Ok : St::GenericError;
}

// The common front of both save functions. It encodes from the pixels, never from the kept file
// bytes, so a loaded image is compressed anew and only its active frame is written. An unknown
// encoder id gives FileNotFound.
St Encode(GdiPlusImage* Image, const GdipGuid* Clsid, const GdipEncoderParameters* Parameters, std::string& Out) {
  if (Image == nullptr || Clsid == nullptr || !Image->Pixels) return St::InvalidParameter;
  const GdipImageCodecInfo* encoder = FindEncoder(*Clsid);
  if (encoder == nullptr) return St::FileNotFound;
  return EncodeTo(*Image, *encoder, Parameters, Out);
}

// The image gets no encoded bytes, so DecodeFrame would refuse to decode it again; its pixels are
// all it has.
St NewBitmapImage(const Bitmap& B, GdiPlusImage** Image) {
  auto i = std::make_unique<GdiPlusImage>();
  if (!TakeBitmap(*i, B)) return St::OutOfMemory;
  *Image = i.release();
  return St::Ok;
}

// Pages are the only frame dimension known here. Asking for any other is an error rather than a
// count of zero.
St DimensionOk(GdiPlusImage* Image, const GdipGuid* Dimension) {
  if (Image == nullptr || Dimension == nullptr) return St::InvalidParameter;
  return *Dimension == FrameDimensionPage ? St::Ok : St::InvalidParameter;
}

// The pointer refers to an element of the image's own list, and adding a property may invalidate
// it.
const GdiPlusImage::Property* FindProperty(const GdiPlusImage& Image, uint32_t Id) {
  for (const auto& p : Image.Properties)
    if (p.Id == Id) return &p;
  return nullptr;
}

// Writes Items (records first, then their values) into Buffer.
void PlaceProperties(const std::vector<const GdiPlusImage::Property*>& Items, GdipPropertyItem* Buffer) {
  // Two properties of 4 and 6 bytes give two records, the first value right behind them and the
  // second 4 bytes later. The records point into this same buffer, so it cannot be moved by a
  // plain copy. Callers must have checked its size already.
  auto* values = reinterpret_cast<uint8_t*>(Buffer + Items.size());
  for (size_t i = 0; i < Items.size(); ++i) {
    const auto& p = *Items[i];
    std::memcpy(values, p.Value.data(), p.Value.size());
    Buffer[i] = {p.Id, static_cast<uint32_t>(p.Value.size()), p.Type, values};
    values += p.Value.size();
  }
}

// Describes one parameter an encoder accepts. Values is a flat list; for a LongRange, two
// neighbouring values form one range.
struct ParameterSpec {
  GdipGuid Id;
  GdipEncoderParameterValueType Type;
  std::vector<uint32_t> Values;
};

// The list offered to callers. The colour depths must stay in step with the cases of DepthFormat,
// and encoders not named here report an empty list.
std::vector<ParameterSpec> ParametersOf(std::u16string_view Mime) {
  if (Mime == u"image/jpeg") return {{EncoderQuality, GdipEncoderParameterValueType::LongRange, {0, 100}}};
  if (Mime == u"image/tiff")
    return {{EncoderCompression, GdipEncoderParameterValueType::Long, {2, 3, 4, 5, 6}},
            {EncoderColorDepth, GdipEncoderParameterValueType::Long, {1, 24, 32}}};
  return {};
}

// Must match the layout GdipGetEncoderParameterList writes: the header, one record per parameter,
// then all values at 4 bytes each. For TIFF that is two records and 8 values, or 32 bytes of
// values.
uint32_t ParameterListSize(const std::vector<ParameterSpec>& Specs) {
  size_t size = sizeof(GdipEncoderParameters) + Specs.size() * sizeof(GdipEncoderParameter);
  for (const auto& s : Specs) size += s.Values.size() * sizeof(uint32_t);
  return static_cast<uint32_t>(size);
}

}  // namespace

// ---- The layer as a whole ----

int GDIPlusStatus() { return GStatus; }

// No library is opened: the path is ignored and the status goes to 3 on every call.
int LoadGDIPlus(const char16_t*) {
  UnloadGDIPlus();
  GStatus = 3;
  return GStatus;
}

void UnloadGDIPlus() { GStatus = 0; }

// Uses the public pair of calls, first the sizes and then the entries. The comparison is exact, so
// the type must be given in lower case as in the table. Clsid is left alone when nothing matches.
bool GetGDIPlusEncoderClsid(std::u16string_view MimeType, GdipGuid& Clsid) {
  uint32_t count = 0, size = 0;
  if (GdipGetImageEncodersSize(&count, &size) != St::Ok || size == 0) return false;
  std::vector<GdipImageCodecInfo> buffer(count);
  if (GdipGetImageEncoders(count, size, buffer.data()) != St::Ok) return false;
  for (const GdipImageCodecInfo& e : buffer) {
    if (e.MimeType != nullptr && MimeType == e.MimeType) {
      Clsid = e.Clsid;
      return true;
    }
  }
  return false;
}

// Pages count from 1 here and from 0 in the call below. Page 0 is refused before the subtraction,
// which would otherwise wrap to a huge index. A null image is caught by the frame count call.
GdipStatus SelectImageFrame(GdiPlusImage* Image, uint32_t Page) {
  uint32_t count = 0;
  if (GdipImageGetFrameCount(Image, &FrameDimensionPage, &count) != St::Ok || Page < 1 || Page > count)
    return St::GenericError;
  return GdipImageSelectActiveFrame(Image, &FrameDimensionPage, Page - 1);
}

St GdiplusStartup(uintptr_t* Token, const GdiplusStartupInput* Input, GdiplusStartupOutput* Output) {
  if (Token == nullptr || Input == nullptr) return St::InvalidParameter;
  // Only interface version 1 is accepted.
  if (Input->GdiplusVersion != 1) return St::UnsupportedGdiplusVersion;
  *Token = 1;
  // The output record is optional; the startup succeeds without it.
  if (Output != nullptr) *Output = {Hook, Unhook};
  return St::Ok;
}

// Startup allocates nothing, so there is nothing to release.
void GdiplusShutdown(uintptr_t) {}

// ---- Loading and saving ----

St GdipLoadImageFromStream(TStream* Stream, GdiPlusImage** Image) {
  // Copies the rest of the stream into a buffer the image then shares, so the stream may be closed
  // as soon as this returns.
  if (Stream == nullptr || Image == nullptr) return St::InvalidParameter;
  std::string data;
  const St read = ReadRest(*Stream, data);
  return read == St::Ok ? LoadEncoded(std::make_shared<const std::string>(std::move(data)), Image) : read;
}

namespace {

// A packed 24-bit picture gives the very image its bitmap would, its rows
// unpacked straight into the image's surface.
St LoadPacked(const PackedPicture& Source, GdiPlusImage** Image) {
  // No encoded bytes are attached. The format is given as BMP so that the image reports what the
  // equivalent file would.
  auto i = std::make_unique<GdiPlusImage>();
  i->Format = TGraphicFormat::gfBMP;
  i->Pixels = SurfaceFromPacked(Source);
  if (!i->Pixels) return St::UnknownImageFormat;
  i->PixelFormat = GdipPixelFormat::Format24bppRGB;
  i->XDpi = DpiOf(Source.XPelsPerMeter());
  i->YDpi = DpiOf(Source.YPelsPerMeter());
  *Image = i.release();
  return St::Ok;
}

}  // namespace

St GdipLoadImageFromGraphic(const Graphic& Source, GdiPlusImage** Image) {
  if (Image == nullptr) return St::InvalidParameter;
  // The bytes are held already and not copied: only the decoded size is
  // bounded, as for every image.
  if (Source.Empty()) return St::UnknownImageFormat;
  // Tried before the other forms, so a packed source is neither expanded to a bitmap nor encoded
  // as a file first.
  if (Source.Packed() != nullptr) return LoadPacked(*Source.Packed(), Image);
  // A 24-bit picture held as pixels gives the very surface its BMP file
  // would: its rows go straight to the surface. One held as palette indexes
  // stands for its colours, and its surface is made from the indexes.
  const std::shared_ptr<const Bitmap>& picture = Source.Picture();
  if (picture != nullptr && (picture->BitsPerPixel() == 24 || HoldsPaletteIndexes(*picture))) {
    auto i = std::make_unique<GdiPlusImage>();
    i->Format = TGraphicFormat::gfBMP;
    if (!TakeBitmap(*i, *picture)) return St::UnknownImageFormat;
    // TakeBitmap has set the format of the bitmap as held, which for palette indexes is not
    // 24-bit. It is overwritten, since the image must look like one loaded from the 24-bit file.
    i->PixelFormat = GdipPixelFormat::Format24bppRGB;
    *Image = i.release();
    return St::Ok;
  }
  // Every other graphic is decoded from its encoded bytes, which the image then shares with it.
  return LoadEncoded(Source.SharedBytes(), Image);
}

// Copies an image's pixels out as a 24-bit bitmap, but only if nothing in it is transparent.
// Target is assigned last, so it is unchanged whenever this returns false.
bool OpaqueImagePixels(GdiPlusImage* Image, Bitmap& Target) {
  if (Image == nullptr || !Image->Pixels || SurfaceHasAlpha(Image->Pixels.get())) return false;
  Bitmap pixels = ToBitmap(*Image, TPixelFormat::pf24bit);
  if (pixels.Empty()) return false;
  // ToBitmap has filled in the image's resolution; it is cleared so that the result carries pixels
  // only.
  pixels.XPelsPerMeter = pixels.YPelsPerMeter = 0;
  Target = std::move(pixels);
  return true;
}

// Tells without decoding whether a graphic's pixels are at hand and opaque. The side limits refuse
// pictures that a surface could not hold, so that taking this shortcut agrees with going through
// an image.
bool HoldsOpaquePicture(const Graphic& Source) {
  const std::shared_ptr<const PackedPicture>& packed = Source.Packed();
  if (packed != nullptr) return packed->Width() <= kMaxSurfaceSide && packed->Height() <= kMaxSurfaceSide;
  const std::shared_ptr<const Bitmap>& picture = Source.Picture();
  return picture != nullptr && (picture->BitsPerPixel() == 24 || HoldsPaletteIndexes(*picture)) &&
         picture->Width() <= kMaxSurfaceSide && picture->Height() <= kMaxSurfaceSide;
}

// Gives a graphic's pixels as a 24-bit bitmap without making a surface. Graphics that
// HoldsOpaquePicture turns down have to go through an image instead.
bool OpaqueGraphicPixels(const Graphic& Source, Bitmap& Target) {
  if (!HoldsOpaquePicture(Source)) return false;
  // Opaque pixels come back from a surface exactly as they went in.
  Bitmap pixels;
  // A packed picture is unpacked, one of palette indexes is widened to its colours, and where no
  // widening is done the picture is copied as it stands.
  if (Source.Packed() != nullptr) {
    if (!Source.Packed()->Unpack(pixels)) return false;
  } else if (!WidenTo24(*Source.Picture(), pixels)) {
    pixels = *Source.Picture();
  }
  // Resets everything but the pixels. These are the very values SharedOpaquePixels demands before
  // it shares a picture, so the two functions give equal bitmaps.
  pixels.Palette.clear();
  pixels.XPelsPerMeter = pixels.YPelsPerMeter = 0;
  pixels.Transparent = false;
  pixels.TransparentColor = clWhite;
  Target = std::move(pixels);
  return true;
}

std::shared_ptr<const Bitmap> SharedOpaquePixels(const Graphic& Source) {
  // A packed picture has no pixels to share.
  if (!HoldsOpaquePicture(Source) || Source.Packed() != nullptr) return nullptr;
  // Sharing avoids a copy, but the picture cannot be altered, so it must already be in the form
  // OpaqueGraphicPixels produces. One stray field, such as a resolution, gives null, and the
  // caller has to take a copy.
  const std::shared_ptr<const Bitmap>& picture = Source.Picture();
  if (picture->BitsPerPixel() != 24 || !picture->Palette.empty() || picture->XPelsPerMeter != 0 ||
      picture->YPelsPerMeter != 0 || picture->Transparent || picture->TransparentColor != clWhite)
    return nullptr;
  return picture;
}

// Takes two routes: 24-bit bitmaps go straight to the encoder, while others pass through a
// temporary image, whose surface resolves their pixels to colours.
bool SaveBitmapAsJPEG(const Bitmap& Source, uint32_t Quality, std::string& Out) {
  if (Source.Empty()) return false;
  // Used on the direct route only; on the other one EncodeTo clamps the quality itself.
  const int clamped = static_cast<int>(std::min<uint32_t>(Quality, 100));
  if (Source.BitsPerPixel() == 24) {
    // An opaque bitmap comes back from the image's surface exactly as it was;
    // only a bitmap the surface could hold is taken, as through the image.
    if (Source.Width() > kMaxSurfaceSide || Source.Height() > kMaxSurfaceSide) return false;
    std::string error;
    // A source without a resolution is written as 96 dpi, just as the route through the image
    // would do.
    return EncodeJPEG(Source, clamped, static_cast<int>(std::lround(DpiOf(Source.XPelsPerMeter))), Out, error);
  }
  GdiPlusImage image;
  if (!TakeBitmap(image, Source)) return false;
  // The parameter holds the address of this function's own argument, which is enough because
  // EncodeTo reads it before returning.
  const GdipEncoderParameter parameter{EncoderQuality, 1, GdipEncoderParameterValueType::Long, &Quality};
  const GdipEncoderParameters parameters{1, &parameter};
  return EncodeTo(image, kEncoders[1], &parameters, Out) == St::Ok;
}

// Same as GdipLoadImageFromStream, except that the image is marked to have an embedded PNG profile
// applied whenever it is decoded.
St GdipLoadImageFromStreamICM(TStream* Stream, GdiPlusImage** Image) {
  if (Stream == nullptr || Image == nullptr) return St::InvalidParameter;
  std::string data;
  const St read = ReadRest(*Stream, data);
  return read == St::Ok ? LoadEncoded(std::make_shared<const std::string>(std::move(data)), Image, true) : read;
}

St GdipLoadImageFromFile(const char16_t* FileName, GdiPlusImage** Image) {
  if (FileName == nullptr || Image == nullptr) return St::InvalidParameter;
  try {
    // The file is closed on return, which does no harm because its bytes have been read into the
    // image. A stream error while reading is caught like one while opening, and both come back as
    // FileNotFound.
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    return GdipLoadImageFromStream(&file, Image);
  } catch (const EStreamError&) {
    return St::FileNotFound;
  }
}

St GdipSaveImageToStream(GdiPlusImage* Image, TStream* Stream, const GdipGuid* Clsid,
                         const GdipEncoderParameters* Parameters) {
  if (Stream == nullptr) return St::InvalidParameter;
  std::string out;
  // The whole file is encoded in memory first, so a failed encoding leaves the stream untouched.
  const St result = Encode(Image, Clsid, Parameters, out);
  if (result != St::Ok) return result;
  try {
    Stream->WriteString(out);
  } catch (const EStreamError&) {
    return St::Win32Error;
  }
  return St::Ok;
}

St GdipSaveImageToFile(GdiPlusImage* Image, const char16_t* FileName, const GdipGuid* Clsid,
                       const GdipEncoderParameters* Parameters) {
  if (FileName == nullptr) return St::InvalidParameter;
  std::string out;
  // Encoding comes before the file is created. The other way round, a bad encoder id or a codec
  // failure would already have emptied an existing file.
  const St result = Encode(Image, Clsid, Parameters, out);
  if (result != St::Ok) return result;
  try {
    TFileStream file(FileName, fmCreate);
    file.WriteString(out);
  } catch (const EStreamError&) {
    return St::Win32Error;
  }
  return St::Ok;
}

St GdipDisposeImage(GdiPlusImage* Image) {
  if (Image == nullptr) return St::InvalidParameter;
  // Disposing a metafile being recorded completes its file.
  const St result = Image->Recorder ? FinishMetafileImage(*Image) : St::Ok;
  // The image is freed even when completing the metafile failed, so the caller must not use the
  // pointer again, whatever status comes back.
  delete Image;
  return result;
  return St::Ok;
}

// ---- Bitmaps from memory ----

St GdipCreateBitmapFromScan0(int32_t Width, int32_t Height, int32_t Stride, GdipPixelFormat Format,
                             const uint8_t* Scan0, GdiPlusImage** Image) {
  // Builds an image from raw rows. With a null Scan0 it makes just a surface of the given size and
  // ignores the stride. The pixels are converted and copied, so the caller's memory is not needed
  // afterwards.
  if (Image == nullptr) return St::InvalidParameter;
  int bits = 0;
  switch (Format) {
    case GdipPixelFormat::Format1bppIndexed: bits = 1; break;
    case GdipPixelFormat::Format8bppIndexed: bits = 8; break;
    case GdipPixelFormat::Format24bppRGB: bits = 24; break;
    case GdipPixelFormat::Format32bppRGB:
    case GdipPixelFormat::Format32bppARGB:
    case GdipPixelFormat::Format32bppPARGB: bits = 32; break;
    default: return St::InvalidParameter;
  }
  // Rounded up to whole bytes: 10 pixels need 2 bytes at one bit and 30 at 24 bits. The 64-bit
  // product cannot overflow for a large width.
  const int64_t rowBytes = (static_cast<int64_t>(Width) * bits + 7) / 8;
  // The stride may be negative for rows stored bottom up, so its magnitude is compared. It must
  // also be a multiple of 4: 30 bytes of pixels need at least 32.
  if (Scan0 != nullptr && (std::abs(static_cast<int64_t>(Stride)) < rowBytes || Stride % 4 != 0))
    return St::InvalidParameter;
  SurfacePtr pixels = NewSurface(Width, Height);
  if (!pixels) return St::InvalidParameter;
  auto i = std::make_unique<GdiPlusImage>();
  i->PixelFormat = Format;
  if (Scan0 != nullptr) {
    cairo_surface_flush(pixels.get());
    const int outStride = cairo_image_surface_get_stride(pixels.get());
    for (int32_t y = 0; y < Height; ++y) {
      // With a negative stride Scan0 points at the top row and each further row lies at a lower
      // address, so the offset has to be signed.
      const uint8_t* in = Scan0 + static_cast<int64_t>(y) * Stride;
      auto* out = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(pixels.get()) +
                                              static_cast<size_t>(y) * static_cast<size_t>(outStride));
      for (int32_t x = 0; x < Width; ++x) {
        const uint8_t* p = in + static_cast<size_t>(x) * static_cast<size_t>(bits / 8);
        uint8_t grey = 0;
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 7 - 2 = 5.
        if (bits == 1) grey = ((in[x / 8] >> (7 - x % 8)) & 1) ? 255 : 0;
        if (bits == 8) grey = in[x];
        // No palette comes with the call, so an index is taken directly as a grey level, and a set
        // bit as white.
        if (bits <= 8) out[x] = WritePremultiplied({grey, grey, grey, 255});
        // The bytes in memory run blue, green, red, hence the reversed indexes.
        if (bits == 24) out[x] = WritePremultiplied({p[2], p[1], p[0], 255});
        if (Format == GdipPixelFormat::Format32bppRGB) out[x] = WritePremultiplied({p[2], p[1], p[0], 255});
        if (Format == GdipPixelFormat::Format32bppARGB) out[x] = WritePremultiplied({p[2], p[1], p[0], p[3]});
        // These pixels are premultiplied already and are packed directly. Cairo expects no colour
        // above its alpha, so each is capped: red 120 with alpha 100 becomes 100.
        if (Format == GdipPixelFormat::Format32bppPARGB)
          out[x] = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(std::min(p[2], p[3])) << 16 |
                   static_cast<uint32_t>(std::min(p[1], p[3])) << 8 | std::min(p[0], p[3]);
      }
    }
    cairo_surface_mark_dirty(pixels.get());
  }
  i->Pixels = std::move(pixels);
  *Image = i.release();
  return St::Ok;
}

// Takes a bitmap header with its palette and, separately, the pixel bits. It puts a BMP file
// header in front and lets the bitmap's own reader do the decoding, so row order and palette are
// handled in one place.
St GdipCreateBitmapFromGdiDib(const void* BitmapInfo, const void* Bits, GdiPlusImage** Image) {
  if (BitmapInfo == nullptr || Bits == nullptr || Image == nullptr) return St::InvalidParameter;
  const auto* info = static_cast<const uint8_t*>(BitmapInfo);
  // Assembles little-endian numbers byte by byte, so the header needs no alignment and the host's
  // byte order does not matter.
  auto le = [info](size_t At, size_t N) {
    uint32_t v = 0;
    for (size_t i = 0; i < N; ++i) v |= static_cast<uint32_t>(info[At + i]) << (8 * i);
    return v;
  };
  const uint32_t headerSize = le(0, 4);
  const auto width = static_cast<int32_t>(le(4, 4));
  const auto height = static_cast<int32_t>(le(8, 4));
  const uint32_t bitCount = le(14, 2), coloursUsed = le(32, 4);
  std::string error;
  // Only uncompressed bitmaps of the four depths are taken. INT32_MIN is ruled out before
  // std::abs, which cannot represent its positive value. A negative height is otherwise allowed.
  if (headerSize < 40 || headerSize > 256 || le(16, 4) != 0 || height == INT32_MIN ||
      (bitCount != 1 && bitCount != 8 && bitCount != 24 && bitCount != 32) ||
      !CheckBitmapSize(width, std::abs(height), error))
    return St::InvalidParameter;
  // A colour count of zero, or one beyond what the depth can index, means a full palette: at 8
  // bits, 16 stays 16, while 0 and 300 both give 256. Deeper bitmaps have none.
  const uint32_t colours = bitCount <= 8
                               ? (coloursUsed != 0 && coloursUsed < (1u << bitCount) ? coloursUsed : 1u << bitCount)
                               : 0;
  const size_t infoBytes = headerSize + colours * 4;
  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32 = 4 words
  // give 16 bytes.
  const size_t rowBytes = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
  // The call passes no length, so Bits must point to at least this many bytes.
  const size_t pixelBytes = rowBytes * static_cast<size_t>(std::abs(height));
  // The same bytes as a BMP file, for the bitmap's own reader.
  std::string file = "BM";
  // After the two letters come the file size, a reserved zero and the offset of the pixels. For a
  // 40-byte header without a palette that offset is 14 + 40 = 54.
  const uint32_t fields[3] = {static_cast<uint32_t>(14 + infoBytes + pixelBytes), 0,
                              static_cast<uint32_t>(14 + infoBytes)};
  for (uint32_t f : fields) AppendLE32(file, f);
  file.append(static_cast<const char*>(BitmapInfo), infoBytes);
  file.append(static_cast<const char*>(Bits), pixelBytes);
  Bitmap b;
  if (!b.LoadFromBMP(file, error)) return St::InvalidParameter;
  return NewBitmapImage(b, Image);
}

// Source is only read here; the two functions below avoid the copy by taking or sharing the
// bitmap.
St GdipCreateBitmapFromHBITMAP(const Bitmap* Source, GdiPlusImage** Image) {
  if (Source == nullptr || Image == nullptr || Source->Empty()) return St::InvalidParameter;
  return NewBitmapImage(*Source, Image);
}

St GdipCreateBitmapTakingBitmap(Bitmap&& Source, GdiPlusImage** Image) {
  if (Image == nullptr || Source.Empty()) return St::InvalidParameter;
  auto i = std::make_unique<GdiPlusImage>();
  // The format and resolutions must be read before the bitmap is moved away in the surface call.
  i->PixelFormat = FormatOfBitmap(Source);
  i->XDpi = DpiOf(Source.XPelsPerMeter);
  i->YDpi = DpiOf(Source.YPelsPerMeter);
  // The surface call also reports through Opaque whether the pixels have no transparency.
  i->Pixels = SurfaceTakingBitmap(std::move(Source), &i->Opaque);
  if (!i->Pixels) return St::InvalidParameter;
  *Image = i.release();
  return St::Ok;
}

St GdipCreateBitmapSharingOpaque(std::shared_ptr<const Bitmap> Source, GdiPlusImage** Image) {
  if (Image == nullptr || Source == nullptr || Source->Empty()) return St::InvalidParameter;
  auto i = std::make_unique<GdiPlusImage>();
  i->PixelFormat = FormatOfBitmap(*Source);
  i->XDpi = DpiOf(Source->XPelsPerMeter);
  i->YDpi = DpiOf(Source->YPelsPerMeter);
  // The shared pointer is given up here, so everything needed from the bitmap has been read above.
  i->Pixels = SurfaceSharingOpaqueBitmap(std::move(Source));
  if (!i->Pixels) return St::InvalidParameter;
  i->Opaque = true;
  *Image = i.release();
  return St::Ok;
}

// Changes only the stated resolution; no pixel is resampled. Zero, negative, infinite and NaN
// values are refused, which keeps the division in PelsOf meaningful.
St GdipBitmapSetResolution(GdiPlusImage* Image, float XDpi, float YDpi) {
  if (Image == nullptr || !std::isfinite(XDpi) || !std::isfinite(YDpi) || XDpi <= 0 || YDpi <= 0)
    return St::InvalidParameter;
  Image->XDpi = XDpi;
  Image->YDpi = YDpi;
  return St::Ok;
}

// ---- Image facts ----

St GdipGetImageWidth(GdiPlusImage* Image, uint32_t* Width) {
  // The size comes from the surface, so it follows the active frame, and pages of one TIFF may
  // differ.
  if (Image == nullptr || Width == nullptr || !Image->Pixels) return St::InvalidParameter;
  *Width = static_cast<uint32_t>(cairo_image_surface_get_width(Image->Pixels.get()));
  return St::Ok;
}

St GdipGetImageHeight(GdiPlusImage* Image, uint32_t* Height) {
  if (Image == nullptr || Height == nullptr || !Image->Pixels) return St::InvalidParameter;
  *Height = static_cast<uint32_t>(cairo_image_surface_get_height(Image->Pixels.get()));
  return St::Ok;
}

St GdipGetImageDimension(GdiPlusImage* Image, float* Width, float* Height) {
  uint32_t w = 0, h = 0;
  // Both sizes are fetched before either result is written, so a failure leaves the caller's
  // values alone. The null check of Image is left to the calls.
  if (Width == nullptr || Height == nullptr || GdipGetImageWidth(Image, &w) != St::Ok ||
      GdipGetImageHeight(Image, &h) != St::Ok)
    return St::InvalidParameter;
  *Width = static_cast<float>(w);
  *Height = static_cast<float>(h);
  return St::Ok;
}

St GdipGetImageHorizontalResolution(GdiPlusImage* Image, float* Resolution) {
  if (Image == nullptr || Resolution == nullptr) return St::InvalidParameter;
  *Resolution = Image->XDpi;
  return St::Ok;
}

St GdipGetImageVerticalResolution(GdiPlusImage* Image, float* Resolution) {
  if (Image == nullptr || Resolution == nullptr) return St::InvalidParameter;
  *Resolution = Image->YDpi;
  return St::Ok;
}

St GdipGetImagePixelFormat(GdiPlusImage* Image, GdipPixelFormat* Format) {
  // The format describes the source of the pixels; the surface itself does not keep them in that
  // layout.
  if (Image == nullptr || Format == nullptr) return St::InvalidParameter;
  *Format = Image->PixelFormat;
  return St::Ok;
}

// ---- Frames ----

St GdipImageGetFrameDimensionsCount(GdiPlusImage* Image, uint32_t* Count) {
  if (Image == nullptr || Count == nullptr) return St::InvalidParameter;
  *Count = 1;
  return St::Ok;
}

St GdipImageGetFrameDimensionsList(GdiPlusImage* Image, GdipGuid* DimensionIDs, uint32_t Count) {
  // The count must equal the single dimension that GdipImageGetFrameDimensionsCount reports.
  if (Image == nullptr || DimensionIDs == nullptr || Count != 1) return St::InvalidParameter;
  DimensionIDs[0] = FrameDimensionPage;
  return St::Ok;
}

St GdipImageGetFrameCount(GdiPlusImage* Image, const GdipGuid* DimensionID, uint32_t* Count) {
  const St check = DimensionOk(Image, DimensionID);
  if (check != St::Ok || Count == nullptr) return St::InvalidParameter;
  *Count = Image->FrameCount;
  return St::Ok;
}

St GdipImageSelectActiveFrame(GdiPlusImage* Image, const GdipGuid* DimensionID, uint32_t Index) {
  if (DimensionOk(Image, DimensionID) != St::Ok || Index >= Image->FrameCount) return St::InvalidParameter;
  // The active frame is already decoded, so selecting it again costs nothing and also works for
  // images without encoded bytes.
  if (Index == Image->ActiveFrame) return St::Ok;
  // The index is recorded only after the decoding has succeeded, so the pixels and ActiveFrame
  // still agree after a failure. A successful change may also alter the image's size, format and
  // resolution.
  if (!DecodeFrame(*Image, Index)) return St::GenericError;
  Image->ActiveFrame = Index;
  return St::Ok;
}

// ---- Properties ----

St GdipGetPropertyCount(GdiPlusImage* Image, uint32_t* Count) {
  if (Image == nullptr || Count == nullptr) return St::InvalidParameter;
  *Count = static_cast<uint32_t>(Image->Properties.size());
  return St::Ok;
}

// The size covers the record and the value behind it, and is what GdipGetPropertyItem requires of
// its buffer.
St GdipGetPropertyItemSize(GdiPlusImage* Image, uint32_t PropertyId, uint32_t* Size) {
  if (Image == nullptr || Size == nullptr) return St::InvalidParameter;
  const auto* p = FindProperty(*Image, PropertyId);
  if (p == nullptr) return St::PropertyNotFound;
  *Size = static_cast<uint32_t>(sizeof(GdipPropertyItem) + p->Value.size());
  return St::Ok;
}

St GdipGetPropertyItem(GdiPlusImage* Image, uint32_t PropertyId, uint32_t Size, GdipPropertyItem* Buffer) {
  uint32_t needed = 0;
  // Does the checks on the image and the id as well, so the property looked up again below is sure
  // to exist.
  const St found = GdipGetPropertyItemSize(Image, PropertyId, &needed);
  if (found != St::Ok) return found;
  if (Buffer == nullptr || Size < needed) return St::InvalidParameter;
  PlaceProperties({FindProperty(*Image, PropertyId)}, Buffer);
  return St::Ok;
}

St GdipGetPropertySize(GdiPlusImage* Image, uint32_t* TotalSize, uint32_t* Count) {
  if (Image == nullptr || TotalSize == nullptr || Count == nullptr) return St::InvalidParameter;
  size_t size = Image->Properties.size() * sizeof(GdipPropertyItem);
  for (const auto& p : Image->Properties) size += p.Value.size();
  *TotalSize = static_cast<uint32_t>(size);
  *Count = static_cast<uint32_t>(Image->Properties.size());
  return St::Ok;
}

St GdipGetAllPropertyItems(GdiPlusImage* Image, uint32_t TotalSize, uint32_t Count, GdipPropertyItem* Buffer) {
  uint32_t needed = 0, have = 0;
  // The buffer may be larger than needed, but the count must match exactly. A property added since
  // the sizes were asked for therefore makes the call fail.
  if (GdipGetPropertySize(Image, &needed, &have) != St::Ok || Buffer == nullptr || TotalSize < needed || Count != have)
    return St::InvalidParameter;
  std::vector<const GdiPlusImage::Property*> items;
  for (const auto& p : Image->Properties) items.push_back(&p);
  PlaceProperties(items, Buffer);
  return St::Ok;
}

St GdipSetPropertyItem(GdiPlusImage* Image, const GdipPropertyItem* Item) {
  // Values are limited to 16777216 bytes, and a null pointer is accepted only with a length of
  // zero.
  if (Image == nullptr || Item == nullptr || (Item->Length > 0 && Item->Value == nullptr) || Item->Length > (1u << 24))
    return St::InvalidParameter;
  std::string value(static_cast<const char*>(Item->Value), Item->Length);
  // An existing property is replaced in place, so each id occurs once and the order of the list
  // stays stable.
  for (auto& p : Image->Properties) {
    if (p.Id != Item->Id) continue;
    p.Type = Item->Type;
    p.Value = std::move(value);
    return St::Ok;
  }
  Image->Properties.push_back({Item->Id, Item->Type, std::move(value)});
  return St::Ok;
}

// ---- Encoders ----

St GdipGetImageEncodersSize(uint32_t* Count, uint32_t* Size) {
  // Size is in bytes, not entries; both numbers must be handed back to GdipGetImageEncoders.
  if (Count == nullptr || Size == nullptr) return St::InvalidParameter;
  *Count = kEncoderCount;
  *Size = static_cast<uint32_t>(sizeof(kEncoders));
  return St::Ok;
}

St GdipGetImageEncoders(uint32_t Count, uint32_t Size, GdipImageCodecInfo* Encoders) {
  if (Encoders == nullptr || Count != kEncoderCount || Size < sizeof(kEncoders)) return St::InvalidParameter;
  // The copied entries still point to the table's own strings, so callers must not free those.
  std::copy(std::begin(kEncoders), std::end(kEncoders), Encoders);
  return St::Ok;
}

// The list depends on the encoder alone; the image is merely required to be there.
St GdipGetEncoderParameterListSize(GdiPlusImage* Image, const GdipGuid* Clsid, uint32_t* Size) {
  if (Image == nullptr || Clsid == nullptr || Size == nullptr) return St::InvalidParameter;
  const GdipImageCodecInfo* encoder = FindEncoder(*Clsid);
  if (encoder == nullptr) return St::FileNotFound;
  *Size = ParameterListSize(ParametersOf(encoder->MimeType));
  return St::Ok;
}

St GdipGetEncoderParameterList(GdiPlusImage* Image, const GdipGuid* Clsid, uint32_t Size,
                               GdipEncoderParameters* Buffer) {
  uint32_t needed = 0;
  const St found = GdipGetEncoderParameterListSize(Image, Clsid, &needed);
  if (found != St::Ok) return found;
  if (Buffer == nullptr || Size < needed) return St::InvalidParameter;
  // The lookup cannot fail here, because the size call above has already found this encoder.
  const std::vector<ParameterSpec> specs = ParametersOf(FindEncoder(*Clsid)->MimeType);
  // The buffer holds the header, then the records, then all values in one run. The pointers
  // written below lead into the buffer itself, so it must stay where it is while in use.
  auto* parameters = reinterpret_cast<GdipEncoderParameter*>(Buffer + 1);
  auto* values = reinterpret_cast<uint32_t*>(parameters + specs.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    const ParameterSpec& s = specs[i];
    std::copy(s.Values.begin(), s.Values.end(), values);
    // A range counts as one value although it takes two numbers: the JPEG quality 0 to 100 is
    // reported with a count of 1.
    const auto n = static_cast<uint32_t>(s.Type == GdipEncoderParameterValueType::LongRange ? s.Values.size() / 2
                                                                                            : s.Values.size());
    parameters[i] = {s.Id, n, s.Type, values};
    values += s.Values.size();
  }
  *Buffer = {static_cast<uint32_t>(specs.size()), parameters};
  return St::Ok;
}

// ---- Image attributes ----

St GdipCreateImageAttributes(GdiPlusImageAttributes** Attributes) {
  // The caller owns the result and gives it back through GdipDisposeImageAttributes.
  if (Attributes == nullptr) return St::InvalidParameter;
  *Attributes = new GdiPlusImageAttributes();
  return St::Ok;
}

St GdipDisposeImageAttributes(GdiPlusImageAttributes* Attributes) {
  if (Attributes == nullptr) return St::InvalidParameter;
  delete Attributes;
  return St::Ok;
}

St GdipSetImageAttributesColorKeys(GdiPlusImageAttributes* Attributes, GdipColorAdjustType Type, bool Enable,
                                   GdipARGB Low, GdipARGB High) {
  // Only these two adjustment types are supported; asking for a narrower one fails instead of
  // being ignored.
  if (Attributes == nullptr || (Type != GdipColorAdjustType::Default && Type != GdipColorAdjustType::Bitmap))
    return St::InvalidParameter;
  // The range is stored even when the key is being switched off; KeyEnabled says whether it
  // counts.
  Attributes->KeyEnabled = Enable;
  Attributes->KeyLow = Low;
  Attributes->KeyHigh = High;
  return St::Ok;
}

St GdipSetImageAttributesColorMatrix(GdiPlusImageAttributes* Attributes, GdipColorAdjustType Type, bool Enable,
                                     const GdipColorMatrix* Matrix, const GdipColorMatrix*,
                                     GdipColorMatrixFlags Flags) {
  // The second matrix is unnamed because it is not used: flags other than Default are refused. A
  // null matrix is allowed only when switching the adjustment off.
  if (Attributes == nullptr || (Type != GdipColorAdjustType::Default && Type != GdipColorAdjustType::Bitmap) ||
      Flags != GdipColorMatrixFlags::Default || (Enable && Matrix == nullptr))
    return St::InvalidParameter;
  // Every entry is checked before anything is stored, so a NaN or infinite value leaves the
  // attributes as they were. Switching off keeps the old matrix and clears only the flag.
  if (Enable) {
    for (const auto& row : Matrix->M)
      for (float v : row)
        if (!std::isfinite(v)) return St::InvalidParameter;
    Attributes->Matrix = *Matrix;
  }
  Attributes->MatrixEnabled = Enable;
  return St::Ok;
}

}  // namespace platform
