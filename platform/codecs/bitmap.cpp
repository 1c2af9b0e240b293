#include "platform/codecs/bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/byte_order.h"
#include "platform/runtime/huge_pages.h"

namespace platform {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr uint32_t kBiRgb = 0;

int BitsOf(TPixelFormat Format) {
  switch (Format) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pf24bit: return 24;
    case TPixelFormat::pf32bit: return 32;
    default: return 0;
  }
}

TPixelFormat FormatOf(int Bits) {
  switch (Bits) {
    case 1: return TPixelFormat::pf1bit;
    case 8: return TPixelFormat::pf8bit;
    case 24: return TPixelFormat::pf24bit;
    case 32: return TPixelFormat::pf32bit;
    default: return TPixelFormat::pfCustom;
  }
}

size_t StrideOf(int32_t Width, int Bits) {
  return ((static_cast<size_t>(Width) * static_cast<size_t>(Bits) + 31) / 32) * 4;
}

// Most writers of uncompressed 32-bit files leave the fourth byte zero as
// padding; read as alpha it would make the whole picture invisible.
void MakeOpaqueWhenAlphaUnused(Bitmap& B) {
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X)
      if (B.ScanLine(Y)[X * 4 + 3] != 0) return;
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X) B.ScanLine(Y)[X * 4 + 3] = 255;
}

}  // namespace

bool CheckBitmapSize(int64_t Width, int64_t Height, std::string& Error) {
  if (Width <= 0 || Height <= 0) {
    Error = "Image has no pixels";
    return false;
  }
  if (static_cast<uint64_t>(Width) > kMaxBitmapPixels || static_cast<uint64_t>(Height) > kMaxBitmapPixels ||
      static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height) > kMaxBitmapPixels) {
    Error = "Image is too large";
    return false;
  }
  return true;
}

bool Bitmap::Allocate(int32_t Width, int32_t Height, TPixelFormat Format, std::string& Error) {
  *this = Bitmap();
  const int Bits = BitsOf(Format);
  if (Bits == 0) {
    Error = "Unsupported pixel format";
    return false;
  }
  if (!CheckBitmapSize(Width, Height, Error)) return false;
  FWidth = Width;
  FHeight = Height;
  FFormat = Format;
  FStride = StrideOf(Width, Bits);
  const size_t Bytes = FStride * static_cast<size_t>(Height);
  // A page's bitmap is tens of megabytes.
  FPixels.reserve(Bytes);
  AdviseHugePages(FPixels.data(), Bytes);
  FPixels.resize(Bytes);
  if (Bits <= 8) {
    const int Count = 1 << Bits;
    for (int I = 0; I < Count; ++I) {
      const auto Level = static_cast<uint8_t>(I * 255 / (Count - 1));
      Palette.push_back(RGB(Level, Level, Level));
    }
  }
  return true;
}

bool Bitmap::SetSize(int32_t Width, int32_t Height, TPixelFormat Format, std::string& Error) {
  if (!Allocate(Width, Height, Format, Error)) return false;
  std::fill(FPixels.begin(), FPixels.end(), uint8_t{0});
  return true;
}

bool Bitmap::SetSizeToOverwrite(int32_t Width, int32_t Height, TPixelFormat Format, std::string& Error) {
  if (!Allocate(Width, Height, Format, Error)) return false;
  // A last byte holding fewer pixels than it could is zeroed too.
  const size_t Used = static_cast<size_t>(Width) * static_cast<size_t>(BitsPerPixel()) / 8;
  if (Used < FStride)
    for (int32_t Y = 0; Y < Height; ++Y) std::memset(ScanLine(Y) + Used, 0, FStride - Used);
  return true;
}

int Bitmap::BitsPerPixel() const { return BitsOf(FFormat); }

uint8_t Bitmap::Index(int32_t X, int32_t Y) const {
  if (!Contains(X, Y)) return 0;
  const uint8_t* Row = ScanLine(Y);
  if (FFormat == TPixelFormat::pf1bit) return (Row[X >> 3] >> (7 - (X & 7))) & 1;
  if (FFormat == TPixelFormat::pf8bit) return Row[X];
  return 0;
}

void Bitmap::SetIndex(int32_t X, int32_t Y, uint8_t Value) {
  if (!Contains(X, Y)) return;
  uint8_t* Row = ScanLine(Y);
  if (FFormat == TPixelFormat::pf1bit) {
    const auto Mask = static_cast<uint8_t>(0x80 >> (X & 7));
    Row[X >> 3] = static_cast<uint8_t>((Value & 1) ? (Row[X >> 3] | Mask) : (Row[X >> 3] & ~Mask));
  } else if (FFormat == TPixelFormat::pf8bit) {
    Row[X] = Value;
  }
}

TColor Bitmap::Pixel(int32_t X, int32_t Y) const {
  if (!Contains(X, Y)) return clBlack;
  const int Bits = BitsPerPixel();
  if (Bits <= 8) {
    const uint8_t I = Index(X, Y);
    return I < Palette.size() ? Palette[I] : clBlack;
  }
  const uint8_t* P = ScanLine(Y) + static_cast<size_t>(X) * static_cast<size_t>(Bits / 8);
  return RGB(P[2], P[1], P[0]);
}

void Bitmap::SetPixel(int32_t X, int32_t Y, TColor Color, uint8_t AlphaValue) {
  const int Bits = BitsPerPixel();
  if (!Contains(X, Y) || Bits < 24) return;
  uint8_t* P = ScanLine(Y) + static_cast<size_t>(X) * static_cast<size_t>(Bits / 8);
  P[0] = GetBValue(Color);
  P[1] = GetGValue(Color);
  P[2] = GetRValue(Color);
  if (Bits == 32) P[3] = AlphaValue;
}

uint8_t Bitmap::Alpha(int32_t X, int32_t Y) const {
  if (!Contains(X, Y) || FFormat != TPixelFormat::pf32bit) return 255;
  return ScanLine(Y)[static_cast<size_t>(X) * 4 + 3];
}

bool ReadBMPLayout(std::string_view Data, BMPLayout& Out, std::string& Error) {
  if (Data.size() < kFileHeaderSize + kInfoHeaderSize || Data[0] != 'B' || Data[1] != 'M') {
    Error = "Not a BMP file";
    return false;
  }
  const uint32_t OffBits = ReadLE32(Data, 10);
  const uint32_t InfoSize = ReadLE32(Data, 14);
  if (InfoSize < kInfoHeaderSize || InfoSize > Data.size() - kFileHeaderSize) {
    Error = "Unsupported BMP header";
    return false;
  }
  const auto Width = static_cast<int32_t>(ReadLE32(Data, 18));
  const auto RawHeight = static_cast<int32_t>(ReadLE32(Data, 22));
  const uint16_t Bits = ReadLE16(Data, 28);
  const uint32_t Compression = ReadLE32(Data, 30);
  if (FormatOf(Bits) == TPixelFormat::pfCustom || Compression != kBiRgb) {
    Error = "Unsupported BMP pixel format or compression";
    return false;
  }
  const bool TopDown = RawHeight < 0;
  const int64_t Height = TopDown ? -static_cast<int64_t>(RawHeight) : RawHeight;
  if (!CheckBitmapSize(Width, Height, Error)) return false;
  const size_t Stride = StrideOf(Width, Bits);
  if (OffBits > Data.size() || (Data.size() - OffBits) / Stride < static_cast<uint64_t>(Height)) {
    Error = "BMP pixel data ends early";
    return false;
  }
  Out = BMPLayout{Width, static_cast<int32_t>(Height), Bits, TopDown, OffBits, Stride, InfoSize,
                  ReadLE32(Data, 46), static_cast<int32_t>(ReadLE32(Data, 38)),
                  static_cast<int32_t>(ReadLE32(Data, 42))};
  return true;
}

const uint8_t* BMPLayout::Row(std::string_view Data, int32_t Y) const {
  const size_t Source = TopDown ? static_cast<size_t>(Y) : static_cast<size_t>(Height - 1 - Y);
  return reinterpret_cast<const uint8_t*>(Data.data()) + OffBits + Source * Stride;
}

bool Bitmap::LoadFromBMP(std::string_view Data, std::string& Error) {
  *this = Bitmap();
  BMPLayout L;
  if (!ReadBMPLayout(Data, L, Error)) return false;
  std::vector<TColor> Colors;
  if (L.Bits <= 8) {
    const uint32_t MaxColors = 1u << L.Bits;
    const uint32_t Count = (L.ColorsUsed == 0 || L.ColorsUsed > MaxColors) ? MaxColors : L.ColorsUsed;
    const size_t PaletteAt = kFileHeaderSize + L.InfoSize;
    if (Data.size() - PaletteAt < Count * 4u) {
      Error = "BMP palette ends early";
      return false;
    }
    for (uint32_t I = 0; I < Count; ++I) {
      const size_t At = PaletteAt + I * 4u;
      Colors.push_back(RGB(static_cast<uint8_t>(Data[At + 2]), static_cast<uint8_t>(Data[At + 1]),
                           static_cast<uint8_t>(Data[At])));
    }
  }
  if (!SetSize(L.Width, L.Height, FormatOf(L.Bits), Error)) return false;
  Palette = std::move(Colors);
  for (int32_t Y = 0; Y < FHeight; ++Y) std::memcpy(ScanLine(Y), L.Row(Data, Y), L.Stride);
  if (FFormat == TPixelFormat::pf32bit) MakeOpaqueWhenAlphaUnused(*this);
  XPelsPerMeter = L.XPelsPerMeter;
  YPelsPerMeter = L.YPelsPerMeter;
  return true;
}

size_t BMPStride(int32_t Width, int Bits) { return StrideOf(Width, Bits); }

void AppendBMPHeaders(std::string& Out, int32_t Width, int32_t Height, int Bits, size_t PaletteCount,
                      int32_t XPelsPerMeter, int32_t YPelsPerMeter) {
  const size_t OffBits = kFileHeaderSize + kInfoHeaderSize + PaletteCount * 4;
  const size_t ImageSize = StrideOf(Width, Bits) * static_cast<size_t>(Height);
  Out += "BM";
  AppendLE32(Out, static_cast<uint32_t>(OffBits + ImageSize));
  AppendLE32(Out, 0);
  AppendLE32(Out, static_cast<uint32_t>(OffBits));
  AppendLE32(Out, kInfoHeaderSize);
  AppendLE32(Out, static_cast<uint32_t>(Width));
  AppendLE32(Out, static_cast<uint32_t>(Height));
  AppendLE16(Out, 1);
  AppendLE16(Out, static_cast<uint16_t>(Bits));
  AppendLE32(Out, kBiRgb);
  AppendLE32(Out, static_cast<uint32_t>(ImageSize));
  AppendLE32(Out, static_cast<uint32_t>(XPelsPerMeter));
  AppendLE32(Out, static_cast<uint32_t>(YPelsPerMeter));
  AppendLE32(Out, static_cast<uint32_t>(PaletteCount));
  AppendLE32(Out, 0);
}

std::string Bitmap::SaveToBMP() const {
  if (Empty()) return {};
  const int Bits = BitsPerPixel();
  const size_t PaletteCount = Bits <= 8 ? std::min(Palette.size(), size_t{1} << Bits) : 0;
  std::string Out;
  Out.reserve(kFileHeaderSize + kInfoHeaderSize + PaletteCount * 4 + FStride * static_cast<size_t>(FHeight));
  AppendBMPHeaders(Out, FWidth, FHeight, Bits, PaletteCount, XPelsPerMeter, YPelsPerMeter);
  for (size_t I = 0; I < PaletteCount; ++I) {
    Out.push_back(static_cast<char>(GetBValue(Palette[I])));
    Out.push_back(static_cast<char>(GetGValue(Palette[I])));
    Out.push_back(static_cast<char>(GetRValue(Palette[I])));
    Out.push_back(0);
  }
  for (int32_t Y = FHeight - 1; Y >= 0; --Y) Out.append(reinterpret_cast<const char*>(ScanLine(Y)), FStride);
  return Out;
}

}  // namespace platform
