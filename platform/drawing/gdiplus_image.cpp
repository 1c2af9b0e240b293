// Images of the drawing layer: decoding and encoding through the codecs,
// bitmaps from memory, frames, properties and image attributes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/codecs/color_profile.h"
#include "platform/codecs/gif_codec.h"
#include "platform/codecs/gif_writer.h"
#include "platform/codecs/jpeg_codec.h"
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

constexpr GdipGuid EncoderId(uint32_t N) {
  return {0x6A4F0B00 + N, 0x2C1D, 0x4E8B, {0x9B, 0x57, 0x31, 0xD2, 0x0E, 0x44, 0x7A, 0x10}};
}
constexpr GdipGuid FormatId(uint32_t N) {
  return {0x6A4F0C00 + N, 0x2C1D, 0x4E8B, {0x9B, 0x57, 0x31, 0xD2, 0x0E, 0x44, 0x7A, 0x10}};
}

const GdipImageCodecInfo kEncoders[] = {
    {EncoderId(1), FormatId(1), u"BMP encoder", u"BMP", u"*.BMP;*.DIB", u"image/bmp", 1, 1},
    {EncoderId(2), FormatId(2), u"JPEG encoder", u"JPEG", u"*.JPG;*.JPEG", u"image/jpeg", 1, 1},
    {EncoderId(3), FormatId(3), u"GIF encoder", u"GIF", u"*.GIF", u"image/gif", 1, 1},
    {EncoderId(4), FormatId(4), u"TIFF encoder", u"TIFF", u"*.TIF;*.TIFF", u"image/tiff", 1, 1},
    {EncoderId(5), FormatId(5), u"PNG encoder", u"PNG", u"*.PNG", u"image/png", 1, 1},
};
constexpr uint32_t kEncoderCount = sizeof(kEncoders) / sizeof(kEncoders[0]);

int GStatus = 0;

GdipStatus Hook(uintptr_t* Token) {
  if (Token == nullptr) return St::InvalidParameter;
  *Token = 1;
  return St::Ok;
}
void Unhook(uintptr_t) {}

float DpiOf(int32_t PelsPerMeter) {
  return PelsPerMeter > 0 ? static_cast<float>(PelsPerMeter * kMetresPerInch) : 96.0f;
}
int32_t PelsOf(float Dpi) { return static_cast<int32_t>(std::lround(Dpi / kMetresPerInch)); }

GdipPixelFormat FormatOfBitmap(const Bitmap& B) {
  switch (B.PixelFormat()) {
    case TPixelFormat::pf1bit: return GdipPixelFormat::Format1bppIndexed;
    case TPixelFormat::pf8bit: return GdipPixelFormat::Format8bppIndexed;
    case TPixelFormat::pf24bit: return GdipPixelFormat::Format24bppRGB;
    default: return GdipPixelFormat::Format32bppARGB;
  }
}

bool TakeBitmap(GdiPlusImage& Image, const Bitmap& B) {
  SurfacePtr Pixels = SurfaceFromBitmap(B);
  if (!Pixels) return false;
  Image.Pixels = std::move(Pixels);
  Image.PixelFormat = FormatOfBitmap(B);
  Image.XDpi = DpiOf(B.XPelsPerMeter);
  Image.YDpi = DpiOf(B.YPelsPerMeter);
  return true;
}

bool TakeJPEG(GdiPlusImage& Image, const JPEGImage& J) {
  SurfacePtr Pixels = NewSurfaceToOverwrite(J.Width, J.Height);
  if (!Pixels) return false;
  cairo_surface_flush(Pixels.get());
  const auto* In = reinterpret_cast<const uint8_t*>(J.Pixels.data());
  const int Stride = cairo_image_surface_get_stride(Pixels.get());
  const size_t N = static_cast<size_t>(J.Components);
  for (int32_t Y = 0; Y < J.Height; ++Y) {
    auto* Row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(Pixels.get()) +
                                            static_cast<size_t>(Y) * static_cast<size_t>(Stride));
    for (int32_t X = 0; X < J.Width; ++X) {
      const uint8_t* S = In + (static_cast<size_t>(Y) * static_cast<size_t>(J.Width) + static_cast<size_t>(X)) * N;
      StraightPixel P{S[0], S[0], S[0], 255};
      if (N == 3) P = {S[0], S[1], S[2], 255};
      if (N == 4) {
        int C = S[0], M = S[1], Ye = S[2], K = S[3];
        if (J.AdobeInverted) C = 255 - C, M = 255 - M, Ye = 255 - Ye, K = 255 - K;
        auto Ink = [K](int V) { return static_cast<uint8_t>(std::max(0, 255 - V - K)); };
        P = {Ink(C), Ink(M), Ink(Ye), 255};
      }
      Row[X] = WritePremultiplied(P);
    }
  }
  cairo_surface_mark_dirty(Pixels.get());
  Image.Pixels = std::move(Pixels);
  Image.PixelFormat = N == 4 ? GdipPixelFormat::Format32bppRGB : GdipPixelFormat::Format24bppRGB;
  return true;
}

// The density of a JFIF header right after the start marker, when it gives
// one in dots per inch or per centimetre.
void TakeJFIFDensity(GdiPlusImage& Image) {
  const std::string& D = *Image.Encoded;
  if (D.size() < 18 || D.compare(2, 2, "\xFF\xE0") != 0 || D.compare(6, 5, std::string("JFIF\0", 5)) != 0) return;
  const uint8_t Units = static_cast<uint8_t>(D[13]);
  const int X = ReadBE16(D, 14), Y = ReadBE16(D, 16);
  if ((Units != 1 && Units != 2) || X == 0 || Y == 0) return;
  const float Scale = Units == 2 ? 2.54f : 1.0f;
  Image.XDpi = static_cast<float>(X) * Scale;
  Image.YDpi = static_cast<float>(Y) * Scale;
}

// Decodes frame Frame of the image's file into its pixels.
// A PNG's own profile applied to its decoded colours; one that cannot be used
// leaves them as they are.
void ApplyPNGProfile(std::string_view Data, Bitmap& Image) {
  const std::string Profile = PNGColorProfile(Data);
  if (Profile.empty()) return;
  std::string Error;
  if (std::unique_ptr<ColorProfile> Transform = ColorProfile::Open(Profile, Error)) Transform->Apply(Image);
}

bool DecodeFrame(GdiPlusImage& Image, uint32_t Frame) {
  if (!Image.Encoded) return false;
  std::string Error;
  const std::string& Data = *Image.Encoded;
  Bitmap B;
  bool Ok = false;
  switch (Image.Format) {
    case TGraphicFormat::gfBMP: {
      // A page's picture comes as a 24-bit file of tens of megabytes: its
      // rows go straight to the surface.
      BMPLayout L;
      if (!ReadBMPLayout(Data, L, Error) || L.Bits != 24) {
        Ok = B.LoadFromBMP(Data, Error);
        break;
      }
      SurfacePtr Pixels = SurfaceFromBMP24(Data, L);
      if (!Pixels) return false;
      Image.Pixels = std::move(Pixels);
      Image.PixelFormat = GdipPixelFormat::Format24bppRGB;
      Image.XDpi = DpiOf(L.XPelsPerMeter);
      Image.YDpi = DpiOf(L.YPelsPerMeter);
      return true;
    }
    case TGraphicFormat::gfPNG:
      Ok = DecodePNG(Data, B, Error);
      if (Ok && Image.UseICM) ApplyPNGProfile(Data, B);
      break;
    case TGraphicFormat::gfGIF: Ok = DecodeGIF(Data, B, Error); break;
    case TGraphicFormat::gfTIFF: Ok = DecodeTIFF(Data, static_cast<int>(Frame), B, Error); break;
    case TGraphicFormat::gfJPEG: {
      JPEGImage J;
      if (!DecodeJPEG(Data, J, Error) || !TakeJPEG(Image, J)) return false;
      TakeJFIFDensity(Image);
      return true;
    }
    default: return false;
  }
  return Ok && TakeBitmap(Image, B);
}

St LoadEncoded(std::shared_ptr<const std::string> Data, GdiPlusImage** Image, bool UseICM = false) {
  auto I = std::make_unique<GdiPlusImage>();
  I->UseICM = UseICM;
  I->Format = SniffGraphicFormat(*Data);
  I->Encoded = std::move(Data);
  if (I->Format == TGraphicFormat::gfTIFF) I->FrameCount = static_cast<uint32_t>(std::max(1, TIFFPageCount(*I->Encoded)));
  if (!DecodeFrame(*I, 0)) return St::UnknownImageFormat;
  *Image = I.release();
  return St::Ok;
}

St ReadRest(TStream& Stream, std::string& Data) {
  const int64_t Size = Stream.GetSize() - Stream.GetPosition();
  if (Size <= 0) return St::UnknownImageFormat;
  if (Size > kMaxEncodedBytes) return St::OutOfMemory;
  Data.resize(static_cast<size_t>(Size));
  Data.resize(static_cast<size_t>(Stream.Read(Data.data(), Size)));
  return St::Ok;
}

const GdipImageCodecInfo* FindEncoder(const GdipGuid& Clsid) {
  for (const GdipImageCodecInfo& E : kEncoders)
    if (E.Clsid == Clsid) return &E;
  return nullptr;
}

// The first Long value of the parameter Id, or Default.
int64_t LongParameter(const GdipEncoderParameters* Parameters, const GdipGuid& Id, int64_t Default) {
  if (Parameters == nullptr || Parameters->Parameter == nullptr) return Default;
  for (uint32_t I = 0; I < Parameters->Count; ++I) {
    const GdipEncoderParameter& P = Parameters->Parameter[I];
    if (P.Guid == Id && P.NumberOfValues >= 1 && P.Value != nullptr &&
        P.Type == GdipEncoderParameterValueType::Long)
      return *static_cast<const uint32_t*>(P.Value);
  }
  return Default;
}

// The image's pixels as a bitmap of Format; one bit means dark pixels black.
Bitmap ToBitmap(const GdiPlusImage& Image, TPixelFormat Format) {
  Bitmap B;
  std::string Error;
  cairo_surface_t* S = Image.Pixels.get();
  const int32_t W = cairo_image_surface_get_width(S), H = cairo_image_surface_get_height(S);
  const TPixelFormat Work = Format == TPixelFormat::pf1bit ? TPixelFormat::pf24bit : Format;
  if (!B.SetSize(W, H, Work, Error)) return B;
  SurfaceToBitmap(S, B);
  B.XPelsPerMeter = PelsOf(Image.XDpi);
  B.YPelsPerMeter = PelsOf(Image.YDpi);
  if (Format != TPixelFormat::pf1bit) return B;
  Bitmap Bilevel;
  if (!Bilevel.SetSize(W, H, TPixelFormat::pf1bit, Error)) return Bilevel;
  Bilevel.XPelsPerMeter = B.XPelsPerMeter;
  Bilevel.YPelsPerMeter = B.YPelsPerMeter;
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) {
      const TColor C = B.Pixel(X, Y);
      const bool Light = GetRValue(C) * 299 + GetGValue(C) * 587 + GetBValue(C) * 114 >= 128000;
      Bilevel.SetIndex(X, Y, Light ? 1 : 0);
    }
  return Bilevel;
}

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

St EncodeTo(const GdiPlusImage& Image, const GdipImageCodecInfo& Encoder, const GdipEncoderParameters* Parameters,
            std::string& Out) {
  std::string Error;
  const std::u16string_view Mime = Encoder.MimeType;
  bool Ok = false;
  if (Mime == u"image/bmp" || Mime == u"image/png") {
    const Bitmap B = ToBitmap(Image, DepthFormat(0, Image) == TPixelFormat::pf32bit ? TPixelFormat::pf32bit
                                                                                    : TPixelFormat::pf24bit);
    if (Mime == u"image/bmp") {
      Out = B.SaveToBMP();
      Ok = !Out.empty();
    } else {
      Ok = EncodePNG(B, Out, Error);
    }
  } else if (Mime == u"image/jpeg") {
    const int Quality = static_cast<int>(std::clamp<int64_t>(LongParameter(Parameters, EncoderQuality,
                                                                           kDefaultJPEGQuality), 0, 100));
    Ok = EncodeJPEG(ToBitmap(Image, TPixelFormat::pf24bit), Quality, static_cast<int>(std::lround(Image.XDpi)), Out,
                    Error);
  } else if (Mime == u"image/gif") {
    Ok = EncodeGIF(ToBitmap(Image, TPixelFormat::pf24bit), Out, Error);
  } else {
    const auto Compression = static_cast<GdipEncoderValue>(
        LongParameter(Parameters, EncoderCompression, static_cast<int64_t>(GdipEncoderValue::CompressionLZW)));
    TIFFWriteCompression C = TIFFWriteCompression::LZW;
    if (Compression == GdipEncoderValue::CompressionNone) C = TIFFWriteCompression::None;
    if (Compression == GdipEncoderValue::CompressionCCITT3) C = TIFFWriteCompression::CCITT3;
    if (Compression == GdipEncoderValue::CompressionCCITT4) C = TIFFWriteCompression::CCITT4;
    if (Compression == GdipEncoderValue::CompressionRle) C = TIFFWriteCompression::PackBits;
    // Fax compressions are bilevel whatever depth was asked for.
    const bool Fax = C == TIFFWriteCompression::CCITT3 || C == TIFFWriteCompression::CCITT4;
    const TPixelFormat Format = Fax ? TPixelFormat::pf1bit : DepthFormat(LongParameter(Parameters, EncoderColorDepth, 0), Image);
    Ok = EncodeTIFF(ToBitmap(Image, Format), C, Out, Error);
  }
  return Ok ? St::Ok : St::GenericError;
}

St Encode(GdiPlusImage* Image, const GdipGuid* Clsid, const GdipEncoderParameters* Parameters, std::string& Out) {
  if (Image == nullptr || Clsid == nullptr || !Image->Pixels) return St::InvalidParameter;
  const GdipImageCodecInfo* Encoder = FindEncoder(*Clsid);
  if (Encoder == nullptr) return St::FileNotFound;
  return EncodeTo(*Image, *Encoder, Parameters, Out);
}

St NewBitmapImage(const Bitmap& B, GdiPlusImage** Image) {
  auto I = std::make_unique<GdiPlusImage>();
  if (!TakeBitmap(*I, B)) return St::OutOfMemory;
  *Image = I.release();
  return St::Ok;
}

St DimensionOk(GdiPlusImage* Image, const GdipGuid* Dimension) {
  if (Image == nullptr || Dimension == nullptr) return St::InvalidParameter;
  return *Dimension == FrameDimensionPage ? St::Ok : St::InvalidParameter;
}

const GdiPlusImage::Property* FindProperty(const GdiPlusImage& Image, uint32_t Id) {
  for (const auto& P : Image.Properties)
    if (P.Id == Id) return &P;
  return nullptr;
}

// Writes Items (records first, then their values) into Buffer.
void PlaceProperties(const std::vector<const GdiPlusImage::Property*>& Items, GdipPropertyItem* Buffer) {
  auto* Values = reinterpret_cast<uint8_t*>(Buffer + Items.size());
  for (size_t I = 0; I < Items.size(); ++I) {
    const auto& P = *Items[I];
    std::memcpy(Values, P.Value.data(), P.Value.size());
    Buffer[I] = {P.Id, static_cast<uint32_t>(P.Value.size()), P.Type, Values};
    Values += P.Value.size();
  }
}

struct ParameterSpec {
  GdipGuid Id;
  GdipEncoderParameterValueType Type;
  std::vector<uint32_t> Values;
};

std::vector<ParameterSpec> ParametersOf(std::u16string_view Mime) {
  if (Mime == u"image/jpeg") return {{EncoderQuality, GdipEncoderParameterValueType::LongRange, {0, 100}}};
  if (Mime == u"image/tiff")
    return {{EncoderCompression, GdipEncoderParameterValueType::Long, {2, 3, 4, 5, 6}},
            {EncoderColorDepth, GdipEncoderParameterValueType::Long, {1, 24, 32}}};
  return {};
}

uint32_t ParameterListSize(const std::vector<ParameterSpec>& Specs) {
  size_t Size = sizeof(GdipEncoderParameters) + Specs.size() * sizeof(GdipEncoderParameter);
  for (const auto& S : Specs) Size += S.Values.size() * sizeof(uint32_t);
  return static_cast<uint32_t>(Size);
}

}  // namespace

// ---- The layer as a whole ----

int GDIPlusStatus() { return GStatus; }

int LoadGDIPlus(const char16_t*) {
  UnloadGDIPlus();
  GStatus = 3;
  return GStatus;
}

void UnloadGDIPlus() { GStatus = 0; }

bool GetGDIPlusEncoderClsid(std::u16string_view MimeType, GdipGuid& Clsid) {
  uint32_t Count = 0, Size = 0;
  if (GdipGetImageEncodersSize(&Count, &Size) != St::Ok || Size == 0) return false;
  std::vector<GdipImageCodecInfo> Buffer(Count);
  if (GdipGetImageEncoders(Count, Size, Buffer.data()) != St::Ok) return false;
  for (const GdipImageCodecInfo& E : Buffer) {
    if (E.MimeType != nullptr && MimeType == E.MimeType) {
      Clsid = E.Clsid;
      return true;
    }
  }
  return false;
}

GdipStatus SelectImageFrame(GdiPlusImage* Image, uint32_t Page) {
  uint32_t Count = 0;
  if (GdipImageGetFrameCount(Image, &FrameDimensionPage, &Count) != St::Ok || Page < 1 || Page > Count)
    return St::GenericError;
  return GdipImageSelectActiveFrame(Image, &FrameDimensionPage, Page - 1);
}

St GdiplusStartup(uintptr_t* Token, const GdiplusStartupInput* Input, GdiplusStartupOutput* Output) {
  if (Token == nullptr || Input == nullptr) return St::InvalidParameter;
  if (Input->GdiplusVersion != 1) return St::UnsupportedGdiplusVersion;
  *Token = 1;
  if (Output != nullptr) *Output = {Hook, Unhook};
  return St::Ok;
}

void GdiplusShutdown(uintptr_t) {}

// ---- Loading and saving ----

St GdipLoadImageFromStream(TStream* Stream, GdiPlusImage** Image) {
  if (Stream == nullptr || Image == nullptr) return St::InvalidParameter;
  std::string Data;
  const St Read = ReadRest(*Stream, Data);
  return Read == St::Ok ? LoadEncoded(std::make_shared<const std::string>(std::move(Data)), Image) : Read;
}

St GdipLoadImageFromGraphic(const Graphic& Source, GdiPlusImage** Image) {
  if (Image == nullptr) return St::InvalidParameter;
  // The bytes are held already and not copied: only the decoded size is
  // bounded, as for every image.
  if (Source.Empty()) return St::UnknownImageFormat;
  // A 24-bit picture held as pixels gives the very surface its BMP file
  // would: its rows go straight to the surface. One held as palette indexes
  // stands for its colours, and its surface is made from the indexes.
  const std::shared_ptr<const Bitmap>& Picture = Source.Picture();
  if (Picture != nullptr && (Picture->BitsPerPixel() == 24 || HoldsPaletteIndexes(*Picture))) {
    auto I = std::make_unique<GdiPlusImage>();
    I->Format = TGraphicFormat::gfBMP;
    if (!TakeBitmap(*I, *Picture)) return St::UnknownImageFormat;
    I->PixelFormat = GdipPixelFormat::Format24bppRGB;
    *Image = I.release();
    return St::Ok;
  }
  return LoadEncoded(Source.SharedBytes(), Image);
}

bool OpaqueImagePixels(GdiPlusImage* Image, Bitmap& Target) {
  if (Image == nullptr || !Image->Pixels || SurfaceHasAlpha(Image->Pixels.get())) return false;
  Bitmap Pixels = ToBitmap(*Image, TPixelFormat::pf24bit);
  if (Pixels.Empty()) return false;
  Pixels.XPelsPerMeter = Pixels.YPelsPerMeter = 0;
  Target = std::move(Pixels);
  return true;
}

bool HoldsOpaquePicture(const Graphic& Source) {
  const std::shared_ptr<const Bitmap>& Picture = Source.Picture();
  return Picture != nullptr && (Picture->BitsPerPixel() == 24 || HoldsPaletteIndexes(*Picture)) &&
         Picture->Width() <= kMaxSurfaceSide &&
         Picture->Height() <= kMaxSurfaceSide;
}

bool OpaqueGraphicPixels(const Graphic& Source, Bitmap& Target) {
  if (!HoldsOpaquePicture(Source)) return false;
  // Opaque pixels come back from a surface exactly as they went in.
  Bitmap Pixels;
  if (!WidenTo24(*Source.Picture(), Pixels)) Pixels = *Source.Picture();
  Pixels.Palette.clear();
  Pixels.XPelsPerMeter = Pixels.YPelsPerMeter = 0;
  Pixels.Transparent = false;
  Pixels.TransparentColor = clWhite;
  Target = std::move(Pixels);
  return true;
}

std::shared_ptr<const Bitmap> SharedOpaquePixels(const Graphic& Source) {
  if (!HoldsOpaquePicture(Source)) return nullptr;
  const std::shared_ptr<const Bitmap>& Picture = Source.Picture();
  if (Picture->BitsPerPixel() != 24 || !Picture->Palette.empty() || Picture->XPelsPerMeter != 0 ||
      Picture->YPelsPerMeter != 0 || Picture->Transparent || Picture->TransparentColor != clWhite)
    return nullptr;
  return Picture;
}

bool SaveBitmapAsJPEG(const Bitmap& Source, uint32_t Quality, std::string& Out) {
  if (Source.Empty()) return false;
  const int Clamped = static_cast<int>(std::min<uint32_t>(Quality, 100));
  if (Source.BitsPerPixel() == 24) {
    // An opaque bitmap comes back from the image's surface exactly as it was;
    // only a bitmap the surface could hold is taken, as through the image.
    if (Source.Width() > kMaxSurfaceSide || Source.Height() > kMaxSurfaceSide) return false;
    std::string Error;
    return EncodeJPEG(Source, Clamped, static_cast<int>(std::lround(DpiOf(Source.XPelsPerMeter))), Out, Error);
  }
  GdiPlusImage Image;
  if (!TakeBitmap(Image, Source)) return false;
  const GdipEncoderParameter Parameter{EncoderQuality, 1, GdipEncoderParameterValueType::Long, &Quality};
  const GdipEncoderParameters Parameters{1, &Parameter};
  return EncodeTo(Image, kEncoders[1], &Parameters, Out) == St::Ok;
}

St GdipLoadImageFromStreamICM(TStream* Stream, GdiPlusImage** Image) {
  if (Stream == nullptr || Image == nullptr) return St::InvalidParameter;
  std::string Data;
  const St Read = ReadRest(*Stream, Data);
  return Read == St::Ok ? LoadEncoded(std::make_shared<const std::string>(std::move(Data)), Image, true) : Read;
}

St GdipLoadImageFromFile(const char16_t* FileName, GdiPlusImage** Image) {
  if (FileName == nullptr || Image == nullptr) return St::InvalidParameter;
  try {
    TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
    return GdipLoadImageFromStream(&File, Image);
  } catch (const EStreamError&) {
    return St::FileNotFound;
  }
}

St GdipSaveImageToStream(GdiPlusImage* Image, TStream* Stream, const GdipGuid* Clsid,
                         const GdipEncoderParameters* Parameters) {
  if (Stream == nullptr) return St::InvalidParameter;
  std::string Out;
  const St Result = Encode(Image, Clsid, Parameters, Out);
  if (Result != St::Ok) return Result;
  try {
    Stream->WriteString(Out);
  } catch (const EStreamError&) {
    return St::Win32Error;
  }
  return St::Ok;
}

St GdipSaveImageToFile(GdiPlusImage* Image, const char16_t* FileName, const GdipGuid* Clsid,
                       const GdipEncoderParameters* Parameters) {
  if (FileName == nullptr) return St::InvalidParameter;
  std::string Out;
  const St Result = Encode(Image, Clsid, Parameters, Out);
  if (Result != St::Ok) return Result;
  try {
    TFileStream File(FileName, fmCreate);
    File.WriteString(Out);
  } catch (const EStreamError&) {
    return St::Win32Error;
  }
  return St::Ok;
}

St GdipDisposeImage(GdiPlusImage* Image) {
  if (Image == nullptr) return St::InvalidParameter;
  // Disposing a metafile being recorded completes its file.
  const St Result = Image->Recorder ? FinishMetafileImage(*Image) : St::Ok;
  delete Image;
  return Result;
  return St::Ok;
}

// ---- Bitmaps from memory ----

St GdipCreateBitmapFromScan0(int32_t Width, int32_t Height, int32_t Stride, GdipPixelFormat Format,
                             const uint8_t* Scan0, GdiPlusImage** Image) {
  if (Image == nullptr) return St::InvalidParameter;
  int Bits = 0;
  switch (Format) {
    case GdipPixelFormat::Format1bppIndexed: Bits = 1; break;
    case GdipPixelFormat::Format8bppIndexed: Bits = 8; break;
    case GdipPixelFormat::Format24bppRGB: Bits = 24; break;
    case GdipPixelFormat::Format32bppRGB:
    case GdipPixelFormat::Format32bppARGB:
    case GdipPixelFormat::Format32bppPARGB: Bits = 32; break;
    default: return St::InvalidParameter;
  }
  const int64_t RowBytes = (static_cast<int64_t>(Width) * Bits + 7) / 8;
  if (Scan0 != nullptr && (std::abs(static_cast<int64_t>(Stride)) < RowBytes || Stride % 4 != 0))
    return St::InvalidParameter;
  SurfacePtr Pixels = NewSurface(Width, Height);
  if (!Pixels) return St::InvalidParameter;
  auto I = std::make_unique<GdiPlusImage>();
  I->PixelFormat = Format;
  if (Scan0 != nullptr) {
    cairo_surface_flush(Pixels.get());
    const int OutStride = cairo_image_surface_get_stride(Pixels.get());
    for (int32_t Y = 0; Y < Height; ++Y) {
      const uint8_t* In = Scan0 + static_cast<int64_t>(Y) * Stride;
      auto* Out = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(Pixels.get()) +
                                              static_cast<size_t>(Y) * static_cast<size_t>(OutStride));
      for (int32_t X = 0; X < Width; ++X) {
        const uint8_t* P = In + static_cast<size_t>(X) * static_cast<size_t>(Bits / 8);
        uint8_t Grey = 0;
        if (Bits == 1) Grey = ((In[X / 8] >> (7 - X % 8)) & 1) ? 255 : 0;
        if (Bits == 8) Grey = In[X];
        if (Bits <= 8) Out[X] = WritePremultiplied({Grey, Grey, Grey, 255});
        if (Bits == 24) Out[X] = WritePremultiplied({P[2], P[1], P[0], 255});
        if (Format == GdipPixelFormat::Format32bppRGB) Out[X] = WritePremultiplied({P[2], P[1], P[0], 255});
        if (Format == GdipPixelFormat::Format32bppARGB) Out[X] = WritePremultiplied({P[2], P[1], P[0], P[3]});
        if (Format == GdipPixelFormat::Format32bppPARGB)
          Out[X] = static_cast<uint32_t>(P[3]) << 24 | static_cast<uint32_t>(std::min(P[2], P[3])) << 16 |
                   static_cast<uint32_t>(std::min(P[1], P[3])) << 8 | std::min(P[0], P[3]);
      }
    }
    cairo_surface_mark_dirty(Pixels.get());
  }
  I->Pixels = std::move(Pixels);
  *Image = I.release();
  return St::Ok;
}

St GdipCreateBitmapFromGdiDib(const void* BitmapInfo, const void* Bits, GdiPlusImage** Image) {
  if (BitmapInfo == nullptr || Bits == nullptr || Image == nullptr) return St::InvalidParameter;
  const auto* Info = static_cast<const uint8_t*>(BitmapInfo);
  auto LE = [Info](size_t At, size_t N) {
    uint32_t V = 0;
    for (size_t I = 0; I < N; ++I) V |= static_cast<uint32_t>(Info[At + I]) << (8 * I);
    return V;
  };
  const uint32_t HeaderSize = LE(0, 4);
  const auto Width = static_cast<int32_t>(LE(4, 4));
  const auto Height = static_cast<int32_t>(LE(8, 4));
  const uint32_t BitCount = LE(14, 2), ColoursUsed = LE(32, 4);
  std::string Error;
  if (HeaderSize < 40 || HeaderSize > 256 || LE(16, 4) != 0 || Height == INT32_MIN ||
      (BitCount != 1 && BitCount != 8 && BitCount != 24 && BitCount != 32) ||
      !CheckBitmapSize(Width, std::abs(Height), Error))
    return St::InvalidParameter;
  const uint32_t Colours = BitCount <= 8 ? (ColoursUsed != 0 && ColoursUsed < (1u << BitCount) ? ColoursUsed
                                                                                               : 1u << BitCount)
                                         : 0;
  const size_t InfoBytes = HeaderSize + Colours * 4;
  const size_t RowBytes = ((static_cast<size_t>(Width) * BitCount + 31) / 32) * 4;
  const size_t PixelBytes = RowBytes * static_cast<size_t>(std::abs(Height));
  // The same bytes as a BMP file, for the bitmap's own reader.
  std::string File = "BM";
  const uint32_t Fields[3] = {static_cast<uint32_t>(14 + InfoBytes + PixelBytes), 0,
                              static_cast<uint32_t>(14 + InfoBytes)};
  for (uint32_t F : Fields) AppendLE32(File, F);
  File.append(static_cast<const char*>(BitmapInfo), InfoBytes);
  File.append(static_cast<const char*>(Bits), PixelBytes);
  Bitmap B;
  if (!B.LoadFromBMP(File, Error)) return St::InvalidParameter;
  return NewBitmapImage(B, Image);
}

St GdipCreateBitmapFromHBITMAP(const Bitmap* Source, GdiPlusImage** Image) {
  if (Source == nullptr || Image == nullptr || Source->Empty()) return St::InvalidParameter;
  return NewBitmapImage(*Source, Image);
}

St GdipCreateBitmapTakingBitmap(Bitmap&& Source, GdiPlusImage** Image) {
  if (Image == nullptr || Source.Empty()) return St::InvalidParameter;
  auto I = std::make_unique<GdiPlusImage>();
  I->PixelFormat = FormatOfBitmap(Source);
  I->XDpi = DpiOf(Source.XPelsPerMeter);
  I->YDpi = DpiOf(Source.YPelsPerMeter);
  I->Pixels = SurfaceTakingBitmap(std::move(Source));
  if (!I->Pixels) return St::InvalidParameter;
  *Image = I.release();
  return St::Ok;
}

St GdipBitmapSetResolution(GdiPlusImage* Image, float XDpi, float YDpi) {
  if (Image == nullptr || !std::isfinite(XDpi) || !std::isfinite(YDpi) || XDpi <= 0 || YDpi <= 0)
    return St::InvalidParameter;
  Image->XDpi = XDpi;
  Image->YDpi = YDpi;
  return St::Ok;
}

// ---- Image facts ----

St GdipGetImageWidth(GdiPlusImage* Image, uint32_t* Width) {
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
  uint32_t W = 0, H = 0;
  if (Width == nullptr || Height == nullptr || GdipGetImageWidth(Image, &W) != St::Ok ||
      GdipGetImageHeight(Image, &H) != St::Ok)
    return St::InvalidParameter;
  *Width = static_cast<float>(W);
  *Height = static_cast<float>(H);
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
  if (Image == nullptr || DimensionIDs == nullptr || Count != 1) return St::InvalidParameter;
  DimensionIDs[0] = FrameDimensionPage;
  return St::Ok;
}

St GdipImageGetFrameCount(GdiPlusImage* Image, const GdipGuid* DimensionID, uint32_t* Count) {
  const St Check = DimensionOk(Image, DimensionID);
  if (Check != St::Ok || Count == nullptr) return St::InvalidParameter;
  *Count = Image->FrameCount;
  return St::Ok;
}

St GdipImageSelectActiveFrame(GdiPlusImage* Image, const GdipGuid* DimensionID, uint32_t Index) {
  if (DimensionOk(Image, DimensionID) != St::Ok || Index >= Image->FrameCount) return St::InvalidParameter;
  if (Index == Image->ActiveFrame) return St::Ok;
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

St GdipGetPropertyItemSize(GdiPlusImage* Image, uint32_t PropertyId, uint32_t* Size) {
  if (Image == nullptr || Size == nullptr) return St::InvalidParameter;
  const auto* P = FindProperty(*Image, PropertyId);
  if (P == nullptr) return St::PropertyNotFound;
  *Size = static_cast<uint32_t>(sizeof(GdipPropertyItem) + P->Value.size());
  return St::Ok;
}

St GdipGetPropertyItem(GdiPlusImage* Image, uint32_t PropertyId, uint32_t Size, GdipPropertyItem* Buffer) {
  uint32_t Needed = 0;
  const St Found = GdipGetPropertyItemSize(Image, PropertyId, &Needed);
  if (Found != St::Ok) return Found;
  if (Buffer == nullptr || Size < Needed) return St::InvalidParameter;
  PlaceProperties({FindProperty(*Image, PropertyId)}, Buffer);
  return St::Ok;
}

St GdipGetPropertySize(GdiPlusImage* Image, uint32_t* TotalSize, uint32_t* Count) {
  if (Image == nullptr || TotalSize == nullptr || Count == nullptr) return St::InvalidParameter;
  size_t Size = Image->Properties.size() * sizeof(GdipPropertyItem);
  for (const auto& P : Image->Properties) Size += P.Value.size();
  *TotalSize = static_cast<uint32_t>(Size);
  *Count = static_cast<uint32_t>(Image->Properties.size());
  return St::Ok;
}

St GdipGetAllPropertyItems(GdiPlusImage* Image, uint32_t TotalSize, uint32_t Count, GdipPropertyItem* Buffer) {
  uint32_t Needed = 0, Have = 0;
  if (GdipGetPropertySize(Image, &Needed, &Have) != St::Ok || Buffer == nullptr || TotalSize < Needed ||
      Count != Have)
    return St::InvalidParameter;
  std::vector<const GdiPlusImage::Property*> Items;
  for (const auto& P : Image->Properties) Items.push_back(&P);
  PlaceProperties(Items, Buffer);
  return St::Ok;
}

St GdipSetPropertyItem(GdiPlusImage* Image, const GdipPropertyItem* Item) {
  if (Image == nullptr || Item == nullptr || (Item->Length > 0 && Item->Value == nullptr) ||
      Item->Length > (1u << 24))
    return St::InvalidParameter;
  std::string Value(static_cast<const char*>(Item->Value), Item->Length);
  for (auto& P : Image->Properties) {
    if (P.Id != Item->Id) continue;
    P.Type = Item->Type;
    P.Value = std::move(Value);
    return St::Ok;
  }
  Image->Properties.push_back({Item->Id, Item->Type, std::move(Value)});
  return St::Ok;
}

// ---- Encoders ----

St GdipGetImageEncodersSize(uint32_t* Count, uint32_t* Size) {
  if (Count == nullptr || Size == nullptr) return St::InvalidParameter;
  *Count = kEncoderCount;
  *Size = static_cast<uint32_t>(sizeof(kEncoders));
  return St::Ok;
}

St GdipGetImageEncoders(uint32_t Count, uint32_t Size, GdipImageCodecInfo* Encoders) {
  if (Encoders == nullptr || Count != kEncoderCount || Size < sizeof(kEncoders)) return St::InvalidParameter;
  std::copy(std::begin(kEncoders), std::end(kEncoders), Encoders);
  return St::Ok;
}

St GdipGetEncoderParameterListSize(GdiPlusImage* Image, const GdipGuid* Clsid, uint32_t* Size) {
  if (Image == nullptr || Clsid == nullptr || Size == nullptr) return St::InvalidParameter;
  const GdipImageCodecInfo* Encoder = FindEncoder(*Clsid);
  if (Encoder == nullptr) return St::FileNotFound;
  *Size = ParameterListSize(ParametersOf(Encoder->MimeType));
  return St::Ok;
}

St GdipGetEncoderParameterList(GdiPlusImage* Image, const GdipGuid* Clsid, uint32_t Size,
                               GdipEncoderParameters* Buffer) {
  uint32_t Needed = 0;
  const St Found = GdipGetEncoderParameterListSize(Image, Clsid, &Needed);
  if (Found != St::Ok) return Found;
  if (Buffer == nullptr || Size < Needed) return St::InvalidParameter;
  const std::vector<ParameterSpec> Specs = ParametersOf(FindEncoder(*Clsid)->MimeType);
  auto* Parameters = reinterpret_cast<GdipEncoderParameter*>(Buffer + 1);
  auto* Values = reinterpret_cast<uint32_t*>(Parameters + Specs.size());
  for (size_t I = 0; I < Specs.size(); ++I) {
    const ParameterSpec& S = Specs[I];
    std::copy(S.Values.begin(), S.Values.end(), Values);
    const auto N = static_cast<uint32_t>(S.Type == GdipEncoderParameterValueType::LongRange ? S.Values.size() / 2
                                                                                           : S.Values.size());
    Parameters[I] = {S.Id, N, S.Type, Values};
    Values += S.Values.size();
  }
  *Buffer = {static_cast<uint32_t>(Specs.size()), Parameters};
  return St::Ok;
}

// ---- Image attributes ----

St GdipCreateImageAttributes(GdiPlusImageAttributes** Attributes) {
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
  if (Attributes == nullptr || (Type != GdipColorAdjustType::Default && Type != GdipColorAdjustType::Bitmap))
    return St::InvalidParameter;
  Attributes->KeyEnabled = Enable;
  Attributes->KeyLow = Low;
  Attributes->KeyHigh = High;
  return St::Ok;
}

St GdipSetImageAttributesColorMatrix(GdiPlusImageAttributes* Attributes, GdipColorAdjustType Type, bool Enable,
                                     const GdipColorMatrix* Matrix, const GdipColorMatrix*, GdipColorMatrixFlags Flags) {
  if (Attributes == nullptr || (Type != GdipColorAdjustType::Default && Type != GdipColorAdjustType::Bitmap) ||
      Flags != GdipColorMatrixFlags::Default || (Enable && Matrix == nullptr))
    return St::InvalidParameter;
  if (Enable) {
    for (const auto& Row : Matrix->M)
      for (float V : Row)
        if (!std::isfinite(V)) return St::InvalidParameter;
    Attributes->Matrix = *Matrix;
  }
  Attributes->MatrixEnabled = Enable;
  return St::Ok;
}

}  // namespace platform
