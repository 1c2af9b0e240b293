/*
 * Keeps a picture as JPEG bytes, as a decoded bitmap, or as both, and makes the missing one from
 * the other when asked. Bitmap() decodes on first use and JPEGNeeded() compresses on first use, so
 * loading reads just the header. The bytes and their header facts sit in a TJPEGData that copies
 * share; it is replaced through NewData() before new content is written, so other holders keep
 * theirs. Setters that change how samples are decoded end in Redecode(), which drops the bitmap
 * for the next Bitmap() call to rebuild.
 */
#include "pdf/images/jpeg_image.h"

#include <algorithm>
#include <cmath>

#include "platform/codecs/jpeg_codec.h"
#include "platform/runtime/byte_order.h"

namespace pdf {

namespace {

// The weights add up to 1, so the result stays within 0 to 255 without a clamp and a grey input
// keeps its level. Pure green gives 0.587 * 255 = 149.685, stored as 150.
uint8_t Luma(uint8_t R, uint8_t G, uint8_t B) {
  return static_cast<uint8_t>(std::nearbyint(0.299 * R + 0.587 * G + 0.114 * B));
}

// CMYK samples to platform colours; Inverted says the samples are ink amounts.
platform::TColor CMYKSample(TPDFColorManager& Manager, const uint8_t* P, bool Inverted) {
  // A sample of 51 is 0.2 of full ink when Inverted and 0.8 otherwise.
  auto ink = [Inverted](uint8_t V) { return Inverted ? V / 255.0 : 1.0 - V / 255.0; };
  TPDFRGBColor rgb = Manager.CMYK2RGB({ink(P[0]), ink(P[1]), ink(P[2]), ink(P[3])});
  return Manager.RGB2Color(rgb);
}

// The colour of decoded pixel X of a row of Components samples.
platform::TColor SampleColor(TPDFColorManager& Manager, const platform::JPEGImage& Image, const uint8_t* Row, int32_t X,
                             bool Inverted) {
  // Row is packed, with no gap between pixels: pixel 2 of a three-component row starts at byte 6.
  const uint8_t* p = Row + static_cast<size_t>(X) * static_cast<size_t>(Image.Components);
  switch (Image.Components) {
    case 1: return platform::RGB(p[0], p[0], p[0]);
    case 3: return platform::RGB(p[0], p[1], p[2]);
    default: return CMYKSample(Manager, p, Inverted);
  }
}

// The codec's own failures read "JPEG error #" and its message code; others
// keep their text.
bool Failed(const platform::JPEGFailure& Failure, std::string& Error) {
  // A message code of 0 leaves Error as the codec call set it. The result is false in both cases,
  // so callers can return this call directly.
  if (Failure.MessageCode != 0) Error = "JPEG error #" + std::to_string(Failure.MessageCode);
  return false;
}

// The size of a side decoded at 1 / Denominator, as the codec rounds it.
int32_t ScaledSide(int32_t Side, int Denominator) { return (Side + Denominator - 1) / Denominator; }

}  // namespace

// FColorManager points at the owned manager until SetColorManager replaces it, so it is never
// null.
TPDFJPEGImage::TPDFJPEGImage()
    : FImage(std::make_shared<TJPEGData>()),
      FOwnColorManager(std::make_unique<TPDFSimpleColorManager>()),
      FColorManager(FOwnColorManager.get()) {}

void TPDFJPEGImage::NewData() { FImage = std::make_shared<TJPEGData>(); }

// Shares the JPEG data but copies the bitmap, since the bitmap belongs to one object. Settings
// such as the scale and the quality are not taken over.
void TPDFJPEGImage::Assign(const TPDFJPEGImage& Source) {
  if (&Source == this) return;
  FImage = Source.FImage;
  FBitmap = Source.FBitmap ? std::make_unique<platform::Bitmap>(*Source.FBitmap) : nullptr;
}

// The old bytes must go, or JPEGNeeded would find them and save the previous picture instead of
// this one.
void TPDFJPEGImage::Assign(const platform::Bitmap& Source) {
  NewData();
  FBitmap = std::make_unique<platform::Bitmap>(Source);
}

bool TPDFJPEGImage::AssignTo(platform::Bitmap& Dest, std::string& Error) {
  const platform::Bitmap* decoded = Bitmap(Error);
  if (!decoded) return false;
  Dest = *decoded;
  return true;
}

// Bytes are compared when both sides have them. Otherwise the two are equal only if they share one
// data object, so separate pictures made from identical bitmaps differ until both are compressed.
bool TPDFJPEGImage::Equals(const TPDFJPEGImage& Other) const {
  if (!FImage->FData.empty() && !Other.FImage->FData.empty()) return FImage->FData == Other.FImage->FData;
  return FImage == Other.FImage;
}

bool TPDFJPEGImage::GetEmpty() const { return FImage->FData.empty() && (!FBitmap || FBitmap->Empty()); }

// Without a bitmap the size is predicted from the header, rounding up: a width of 1001 at scale
// value 2 has denominator 4 and gives (1001 + 3) / 4 = 251.
int32_t TPDFJPEGImage::GetWidth() const {
  return FBitmap ? FBitmap->Width() : ScaledSide(FImage->FWidth, 1 << static_cast<int>(FScale));
}

int32_t TPDFJPEGImage::GetHeight() const {
  return FBitmap ? FBitmap->Height() : ScaledSide(FImage->FHeight, 1 << static_cast<int>(FScale));
}

bool TPDFJPEGImage::Draw(platform::TCanvas& Canvas, const platform::TRect& Rect, std::string& Error) {
  const platform::Bitmap* decoded = Bitmap(Error);
  if (!decoded) return false;
  Canvas.StretchDraw(Rect, *decoded);
  return true;
}

// The previous picture is dropped before the header is read, so a failure leaves this object
// empty. Empty input counts as success and gives an empty picture.
bool TPDFJPEGImage::LoadFromStream(std::string_view Bytes, std::string& Error) {
  NewData();
  FBitmap.reset();
  if (Bytes.empty()) return true;
  platform::JPEGImage header;
  platform::JPEGFailure failure;
  if (!platform::ReadJPEGHeader(Bytes, header, Error, &failure)) return Failed(failure, Error);
  FImage->FData.assign(Bytes);
  FImage->FWidth = header.Width;
  FImage->FHeight = header.Height;
  FImage->FGrayscale = header.ColorSpace == platform::TJPEGColorSpace::jcGray;
  FImage->FProgressive = header.Progressive;
  return true;
}

bool TPDFJPEGImage::SaveToStream(std::string& Out, std::string& Error) {
  if (!JPEGNeeded(Error)) return false;
  Out = FImage->FData;
  return true;
}

bool TPDFJPEGImage::ReadData(std::string_view Stream, std::string& Error) {
  if (Stream.size() < 4) {
    Error = "JPEG data: the size is missing";
    return false;
  }
  // The data starts with a little-endian 32-bit size. The check above keeps size() - 4 from
  // wrapping around, and bytes beyond the stated size are ignored.
  const uint32_t size = platform::ReadLE32(Stream, 0);
  if (size > Stream.size() - 4) {
    Error = "JPEG data: fewer bytes than the size says";
    return false;
  }
  return LoadFromStream(Stream.substr(4, size), Error);
}

// An empty picture is written as a size of 0 with nothing after it, which ReadData accepts as an
// empty picture.
bool TPDFJPEGImage::WriteData(std::string& Out, std::string& Error) {
  Out.clear();
  if (!GetEmpty() && !JPEGNeeded(Error)) return false;
  platform::AppendLE32(Out, static_cast<uint32_t>(FImage->FData.size()));
  Out += FImage->FData;
  return true;
}

bool TPDFJPEGImage::SaveBitmapToStream(std::string& Out, std::string& Error) {
  const platform::Bitmap* decoded = Bitmap(Error);
  if (!decoded) return false;
  Out = decoded->SaveToBMP();
  return true;
}

bool TPDFJPEGImage::JPEGNeeded(std::string& Error) { return !FImage->FData.empty() || Compress(Error); }

// Earlier bytes are gone even if encoding then fails, while FBitmap stays.
bool TPDFJPEGImage::Compress(std::string& Error) {
  NewData();
  if (!FBitmap || FBitmap->Empty()) {
    Error = "JPEG encoding failed: there is no bitmap";
    return false;
  }
  // A grey ramp 8-bit input makes the codec write one component; any other
  // input goes through a 24-bit copy as RGB.
  const int32_t w = FBitmap->Width();
  const int32_t h = FBitmap->Height();
  // A 24-bit bitmap, a rendered page among them, is what the codec takes as
  // it is: no copy of it is made.
  if (!FGrayScale && FBitmap->PixelFormat() == platform::TPixelFormat::pf24bit) return Encode(*FBitmap, Error);
  platform::Bitmap input;
  if (!input.SetSize(w, h, FGrayScale ? platform::TPixelFormat::pf8bit : platform::TPixelFormat::pf24bit, Error))
    return false;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = input.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      const platform::TColor c = FBitmap->Pixel(x, y);
      if (FGrayScale) {
        row[x] = Luma(platform::GetRValue(c), platform::GetGValue(c), platform::GetBValue(c));
      } else {
        // Rows hold blue, green, red, so the red of pixel 2 is byte 3 * 2 + 2 = 8.
        row[3 * x] = platform::GetBValue(c);
        row[3 * x + 1] = platform::GetGValue(c);
        row[3 * x + 2] = platform::GetRValue(c);
      }
    }
  }
  return Encode(input, Error);
}

// Writes into FImage in place, so the caller must have called NewData first, or pictures sharing
// the data would change too. Nothing is stored unless the encoding succeeds.
bool TPDFJPEGImage::Encode(const platform::Bitmap& Input, std::string& Error) {
  std::string bytes;
  platform::JPEGFailure failure;
  if (!platform::EncodeJPEG(Input, FQuality, FDPI, bytes, Error, &failure)) return Failed(failure, Error);
  FImage->FData = std::move(bytes);
  FImage->FWidth = Input.Width();
  FImage->FHeight = Input.Height();
  FImage->FGrayscale = FGrayScale;
  return true;
}

// The bitmap stays owned by this object: the pointer ends with the next load, assignment or setter
// that drops it.
const platform::Bitmap* TPDFJPEGImage::Bitmap(std::string& Error) {
  if (!FBitmap && !DecodeToBitmap(Error)) return nullptr;
  return FBitmap.get();
}

// Leaves FBitmap null. With JPEG bytes present a later Bitmap() decodes again; without them the
// picture is now empty.
std::unique_ptr<platform::Bitmap> TPDFJPEGImage::TakeBitmap(std::string& Error) {
  if (!Bitmap(Error)) return nullptr;
  return std::move(FBitmap);
}

bool TPDFJPEGImage::DecodeToBitmap(std::string& Error) {
  platform::JPEGDecodeOptions options;
  // The scale's ordinal is the power of two: 3 decodes at 1/8.
  options.ScaleDenominator = 1 << static_cast<int>(FScale);
  options.Smoothing = FSmoothing;
  options.Fast = FPerformance == TJPEGPerformance::jpBestSpeed;
  // 236 colours leave room for the twenty a palette device keeps for itself.
  if (FPixelFormat == TJPEGPixelFormat::jf8Bit && !FGrayScale) options.QuantizeColors = 236;
  // Colour samples go straight into the bitmap unless they are made grey.
  options.IntoBitmap = !FGrayScale;
  options.OpaqueFourBytes = FOpaqueFourBytes;
  platform::JPEGImage image;
  platform::JPEGFailure failure;
  if (!platform::DecodeJPEG(FImage->FData, image, Error, options, &failure)) return Failed(failure, Error);
  // With a colour map the samples are palette indexes, so this must come before the code below,
  // which reads them as grey levels or colour.
  if (!image.ColorMap.empty()) return TakeQuantized(image, Error);
  const bool greyOutput = image.Components == 1 || FGrayScale;
  // Samples the codec wrote as the bitmap's rows are the picture as they are.
  const bool asRows = !image.Rows.Empty();
  auto made = std::make_unique<platform::Bitmap>(std::move(image.Rows));
  // Every pixel is written below: a photograph is megabytes not worth clearing first.
  if (!asRows &&
      !made->SetSizeToOverwrite(image.Width, image.Height,
                                greyOutput ? platform::TPixelFormat::pf8bit : platform::TPixelFormat::pf24bit, Error))
    return false;
  if (greyOutput && FInverted)
    for (size_t i = 0; i < made->Palette.size(); ++i) {
      // Only the palette is reversed, not the samples: index 200 shows as level 55.
      const auto level = static_cast<uint8_t>(255 - i);
      made->Palette[i] = platform::RGB(level, level, level);
    }
  const size_t rowBytes = static_cast<size_t>(image.Width) * static_cast<size_t>(image.Components);
  for (int32_t y = 0; !asRows && y < image.Height; ++y) {
    const auto* source = reinterpret_cast<const uint8_t*>(image.Pixels.data()) + static_cast<size_t>(y) * rowBytes;
    uint8_t* row = made->ScanLine(y);
    for (int32_t x = 0; x < image.Width; ++x) {
      const platform::TColor c = SampleColor(*FColorManager, image, source, x, FInverted);
      if (greyOutput) {
        row[x] = image.Components == 1 ? source[x]
                                       : Luma(platform::GetRValue(c), platform::GetGValue(c), platform::GetBValue(c));
      } else {
        row[3 * x] = platform::GetBValue(c);
        row[3 * x + 1] = platform::GetGValue(c);
        row[3 * x + 2] = platform::GetRValue(c);
      }
    }
  }
  FBitmap = std::move(made);
  return true;
}

// Each pixel is one byte indexing ColorMap, so rows are copied unconverted.
bool TPDFJPEGImage::TakeQuantized(const platform::JPEGImage& Image, std::string& Error) {
  auto made = std::make_unique<platform::Bitmap>();
  if (!made->SetSize(Image.Width, Image.Height, platform::TPixelFormat::pf8bit, Error)) return false;
  made->Palette = Image.ColorMap;
  const auto width = static_cast<size_t>(Image.Width);
  for (int32_t y = 0; y < Image.Height; ++y)
    std::copy_n(Image.Pixels.data() + static_cast<size_t>(y) * width, width, made->ScanLine(y));
  FBitmap = std::move(made);
  return true;
}

// A bitmap without JPEG bytes behind it is the only copy of the picture and must be kept.
void TPDFJPEGImage::Redecode() {
  if (!FImage->FData.empty()) FBitmap.reset();
}

// An unchanged value returns early, which spares the bitmap a needless second decode; the other
// decoding setters do the same.
void TPDFJPEGImage::SetPixelFormat(TJPEGPixelFormat Value) {
  if (Value == FPixelFormat) return;
  FPixelFormat = Value;
  Redecode();
}

void TPDFJPEGImage::SetPerformance(TJPEGPerformance Value) {
  if (Value == FPerformance) return;
  FPerformance = Value;
  Redecode();
}

void TPDFJPEGImage::SetScale(TJPEGScale Value) {
  if (Value == FScale) return;
  FScale = Value;
  Redecode();
}

void TPDFJPEGImage::SetSmoothing(bool Value) {
  if (Value == FSmoothing) return;
  FSmoothing = Value;
  Redecode();
}

// Works one way: a second call changes nothing and does not switch back.
void TPDFJPEGImage::InvertCMYK() {
  if (FInverted) return;
  FInverted = true;
  Redecode();
}

// Null is ignored, keeping FColorManager valid. The caller keeps ownership, so Value must outlive
// its use here.
void TPDFJPEGImage::SetColorManager(TPDFColorManager* Value) {
  if (!Value) return;
  FOwnColorManager.reset();
  FColorManager = Value;
}

// FGrayScale is the caller's request, while FImage->FGrayscale tells what the JPEG data holds.
bool TPDFJPEGImage::Grayscale() const { return FGrayScale || FImage->FGrayscale; }

void TPDFJPEGImage::SetGrayscale(bool Value) {
  if (Value == FGrayScale) return;
  FGrayScale = Value;
  Redecode();
}

// Out-of-range values are pulled in, so 0 becomes 1. The value counts at the next encoding; bytes
// already held stay as they are.
void TPDFJPEGImage::SetCompressionQuality(int Value) { FQuality = std::clamp(Value, 1, 100); }

}  // namespace pdf
