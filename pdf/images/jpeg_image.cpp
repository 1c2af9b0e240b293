#include "pdf/images/jpeg_image.h"

#include <algorithm>
#include <cmath>

#include "platform/codecs/jpeg_codec.h"
#include "platform/runtime/byte_order.h"

namespace pdf {

namespace {

uint8_t Luma(uint8_t R, uint8_t G, uint8_t B) {
  return static_cast<uint8_t>(std::nearbyint(0.299 * R + 0.587 * G + 0.114 * B));
}

// CMYK samples to platform colours; Inverted says the samples are ink amounts.
platform::TColor CMYKSample(TPDFColorManager& Manager, const uint8_t* P, bool Inverted) {
  auto Ink = [Inverted](uint8_t V) { return Inverted ? V / 255.0 : 1.0 - V / 255.0; };
  TPDFRGBColor RGB = Manager.CMYK2RGB({Ink(P[0]), Ink(P[1]), Ink(P[2]), Ink(P[3])});
  return Manager.RGB2Color(RGB);
}

// The colour of decoded pixel X of a row of Components samples.
platform::TColor SampleColor(TPDFColorManager& Manager, const platform::JPEGImage& Image, const uint8_t* Row,
                             int32_t X, bool Inverted) {
  const uint8_t* P = Row + static_cast<size_t>(X) * static_cast<size_t>(Image.Components);
  switch (Image.Components) {
    case 1:
      return platform::RGB(P[0], P[0], P[0]);
    case 3:
      return platform::RGB(P[0], P[1], P[2]);
    default:
      return CMYKSample(Manager, P, Inverted);
  }
}

// The codec's own failures read "JPEG error #" and its message code; others
// keep their text.
bool Failed(const platform::JPEGFailure& Failure, std::string& Error) {
  if (Failure.MessageCode != 0) Error = "JPEG error #" + std::to_string(Failure.MessageCode);
  return false;
}

// The size of a side decoded at 1 / Denominator, as the codec rounds it.
int32_t ScaledSide(int32_t Side, int Denominator) { return (Side + Denominator - 1) / Denominator; }

}  // namespace

TPDFJPEGImage::TPDFJPEGImage()
    : FImage(std::make_shared<TJPEGData>()),
      FOwnColorManager(std::make_unique<TPDFSimpleColorManager>()),
      FColorManager(FOwnColorManager.get()) {}

void TPDFJPEGImage::NewData() { FImage = std::make_shared<TJPEGData>(); }

void TPDFJPEGImage::Assign(const TPDFJPEGImage& Source) {
  if (&Source == this) return;
  FImage = Source.FImage;
  FBitmap = Source.FBitmap ? std::make_unique<platform::Bitmap>(*Source.FBitmap) : nullptr;
}

void TPDFJPEGImage::Assign(const platform::Bitmap& Source) {
  NewData();
  FBitmap = std::make_unique<platform::Bitmap>(Source);
}

bool TPDFJPEGImage::AssignTo(platform::Bitmap& Dest, std::string& Error) {
  const platform::Bitmap* Decoded = Bitmap(Error);
  if (!Decoded) return false;
  Dest = *Decoded;
  return true;
}

bool TPDFJPEGImage::Equals(const TPDFJPEGImage& Other) const {
  if (!FImage->FData.empty() && !Other.FImage->FData.empty()) return FImage->FData == Other.FImage->FData;
  return FImage == Other.FImage;
}

bool TPDFJPEGImage::GetEmpty() const { return FImage->FData.empty() && (!FBitmap || FBitmap->Empty()); }

int32_t TPDFJPEGImage::GetWidth() const {
  return FBitmap ? FBitmap->Width() : ScaledSide(FImage->FWidth, 1 << static_cast<int>(FScale));
}

int32_t TPDFJPEGImage::GetHeight() const {
  return FBitmap ? FBitmap->Height() : ScaledSide(FImage->FHeight, 1 << static_cast<int>(FScale));
}

bool TPDFJPEGImage::Draw(platform::TCanvas& Canvas, const platform::TRect& Rect, std::string& Error) {
  const platform::Bitmap* Decoded = Bitmap(Error);
  if (!Decoded) return false;
  Canvas.StretchDraw(Rect, *Decoded);
  return true;
}

bool TPDFJPEGImage::LoadFromStream(std::string_view Bytes, std::string& Error) {
  NewData();
  FBitmap.reset();
  if (Bytes.empty()) return true;
  platform::JPEGImage Header;
  platform::JPEGFailure Failure;
  if (!platform::ReadJPEGHeader(Bytes, Header, Error, &Failure)) return Failed(Failure, Error);
  FImage->FData.assign(Bytes);
  FImage->FWidth = Header.Width;
  FImage->FHeight = Header.Height;
  FImage->FGrayscale = Header.ColorSpace == platform::TJPEGColorSpace::jcGray;
  FImage->FProgressive = Header.Progressive;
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
  const uint32_t Size = platform::ReadLE32(Stream, 0);
  if (Size > Stream.size() - 4) {
    Error = "JPEG data: fewer bytes than the size says";
    return false;
  }
  return LoadFromStream(Stream.substr(4, Size), Error);
}

bool TPDFJPEGImage::WriteData(std::string& Out, std::string& Error) {
  Out.clear();
  if (!GetEmpty() && !JPEGNeeded(Error)) return false;
  platform::AppendLE32(Out, static_cast<uint32_t>(FImage->FData.size()));
  Out += FImage->FData;
  return true;
}

bool TPDFJPEGImage::SaveBitmapToStream(std::string& Out, std::string& Error) {
  const platform::Bitmap* Decoded = Bitmap(Error);
  if (!Decoded) return false;
  Out = Decoded->SaveToBMP();
  return true;
}

bool TPDFJPEGImage::JPEGNeeded(std::string& Error) { return !FImage->FData.empty() || Compress(Error); }

bool TPDFJPEGImage::Compress(std::string& Error) {
  NewData();
  if (!FBitmap || FBitmap->Empty()) {
    Error = "JPEG encoding failed: there is no bitmap";
    return false;
  }
  // A grey ramp 8-bit input makes the codec write one component; any other
  // input goes through a 24-bit copy as RGB.
  const int32_t W = FBitmap->Width();
  const int32_t H = FBitmap->Height();
  // A 24-bit bitmap, a rendered page among them, is what the codec takes as
  // it is: no copy of it is made.
  if (!FGrayScale && FBitmap->PixelFormat() == platform::TPixelFormat::pf24bit) return Encode(*FBitmap, Error);
  platform::Bitmap Input;
  if (!Input.SetSize(W, H, FGrayScale ? platform::TPixelFormat::pf8bit : platform::TPixelFormat::pf24bit, Error))
    return false;
  for (int32_t Y = 0; Y < H; ++Y) {
    uint8_t* Row = Input.ScanLine(Y);
    for (int32_t X = 0; X < W; ++X) {
      const platform::TColor C = FBitmap->Pixel(X, Y);
      if (FGrayScale) {
        Row[X] = Luma(platform::GetRValue(C), platform::GetGValue(C), platform::GetBValue(C));
      } else {
        Row[3 * X] = platform::GetBValue(C);
        Row[3 * X + 1] = platform::GetGValue(C);
        Row[3 * X + 2] = platform::GetRValue(C);
      }
    }
  }
  return Encode(Input, Error);
}

bool TPDFJPEGImage::Encode(const platform::Bitmap& Input, std::string& Error) {
  std::string Bytes;
  platform::JPEGFailure Failure;
  if (!platform::EncodeJPEG(Input, FQuality, FDPI, Bytes, Error, &Failure)) return Failed(Failure, Error);
  FImage->FData = std::move(Bytes);
  FImage->FWidth = Input.Width();
  FImage->FHeight = Input.Height();
  FImage->FGrayscale = FGrayScale;
  return true;
}

const platform::Bitmap* TPDFJPEGImage::Bitmap(std::string& Error) {
  if (!FBitmap && !DecodeToBitmap(Error)) return nullptr;
  return FBitmap.get();
}

bool TPDFJPEGImage::DecodeToBitmap(std::string& Error) {
  platform::JPEGDecodeOptions Options;
  Options.ScaleDenominator = 1 << static_cast<int>(FScale);
  Options.Smoothing = FSmoothing;
  Options.Fast = FPerformance == TJPEGPerformance::jpBestSpeed;
  // 236 colours leave room for the twenty a palette device keeps for itself.
  if (FPixelFormat == TJPEGPixelFormat::jf8Bit && !FGrayScale) Options.QuantizeColors = 236;
  platform::JPEGImage Image;
  platform::JPEGFailure Failure;
  if (!platform::DecodeJPEG(FImage->FData, Image, Error, Options, &Failure)) return Failed(Failure, Error);
  if (!Image.ColorMap.empty()) return TakeQuantized(Image, Error);
  const bool GreyOutput = Image.Components == 1 || FGrayScale;
  auto Made = std::make_unique<platform::Bitmap>();
  // Every pixel is written below: a photograph is megabytes not worth clearing first.
  if (!Made->SetSizeToOverwrite(Image.Width, Image.Height,
                                GreyOutput ? platform::TPixelFormat::pf8bit : platform::TPixelFormat::pf24bit, Error))
    return false;
  if (GreyOutput && FInverted)
    for (size_t I = 0; I < Made->Palette.size(); ++I) {
      const auto Level = static_cast<uint8_t>(255 - I);
      Made->Palette[I] = platform::RGB(Level, Level, Level);
    }
  const size_t RowBytes = static_cast<size_t>(Image.Width) * static_cast<size_t>(Image.Components);
  for (int32_t Y = 0; Y < Image.Height; ++Y) {
    const auto* Source = reinterpret_cast<const uint8_t*>(Image.Pixels.data()) + static_cast<size_t>(Y) * RowBytes;
    uint8_t* Row = Made->ScanLine(Y);
    for (int32_t X = 0; X < Image.Width; ++X) {
      const platform::TColor C = SampleColor(*FColorManager, Image, Source, X, FInverted);
      if (GreyOutput) {
        Row[X] = Image.Components == 1 ? Source[X]
                                       : Luma(platform::GetRValue(C), platform::GetGValue(C), platform::GetBValue(C));
      } else {
        Row[3 * X] = platform::GetBValue(C);
        Row[3 * X + 1] = platform::GetGValue(C);
        Row[3 * X + 2] = platform::GetRValue(C);
      }
    }
  }
  FBitmap = std::move(Made);
  return true;
}

bool TPDFJPEGImage::TakeQuantized(const platform::JPEGImage& Image, std::string& Error) {
  auto Made = std::make_unique<platform::Bitmap>();
  if (!Made->SetSize(Image.Width, Image.Height, platform::TPixelFormat::pf8bit, Error)) return false;
  Made->Palette = Image.ColorMap;
  const auto Width = static_cast<size_t>(Image.Width);
  for (int32_t Y = 0; Y < Image.Height; ++Y)
    std::copy_n(Image.Pixels.data() + static_cast<size_t>(Y) * Width, Width, Made->ScanLine(Y));
  FBitmap = std::move(Made);
  return true;
}

void TPDFJPEGImage::Redecode() {
  if (!FImage->FData.empty()) FBitmap.reset();
}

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

void TPDFJPEGImage::InvertCMYK() {
  if (FInverted) return;
  FInverted = true;
  Redecode();
}

void TPDFJPEGImage::SetColorManager(TPDFColorManager* Value) {
  if (!Value) return;
  FOwnColorManager.reset();
  FColorManager = Value;
}

bool TPDFJPEGImage::Grayscale() const { return FGrayScale || FImage->FGrayscale; }

void TPDFJPEGImage::SetGrayscale(bool Value) {
  if (Value == FGrayScale) return;
  FGrayScale = Value;
  Redecode();
}

void TPDFJPEGImage::SetCompressionQuality(int Value) { FQuality = std::clamp(Value, 1, 100); }

}  // namespace pdf
