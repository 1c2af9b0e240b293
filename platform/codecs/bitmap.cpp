/*
 * Keeps a picture as one block of rows, each padded to four bytes with blue first in colour
 * pixels, and converts it to and from uncompressed BMP. Loading runs in two stages: the header is
 * checked against the length of the data first, and only then is memory taken and are rows copied,
 * so the copying needs no bounds checks of its own. The same stride rule serves memory and file,
 * which lets whole rows move between them unchanged. The size setters empty the bitmap before
 * anything else, so a refused size leaves it empty.
 */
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

// Zero marks a format that cannot be stored here; Allocate refuses on it.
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

// Bits are rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes, one of them padding.
size_t StrideOf(int32_t Width, int Bits) {
  return ((static_cast<size_t>(Width) * static_cast<size_t>(Bits) + 31) / 32) * 4;
}

// Most writers of uncompressed 32-bit files leave the fourth byte zero as
// padding; read as alpha it would make the whole picture invisible.
void MakeOpaqueWhenAlphaUnused(Bitmap& B) {
  // A single nonzero fourth byte anywhere means the alpha is real, and the picture is left as it
  // is, its transparent pixels included.
  for (int32_t y = 0; y < B.Height(); ++y)
    for (int32_t x = 0; x < B.Width(); ++x)
      if (B.ScanLine(y)[x * 4 + 3] != 0) return;
  for (int32_t y = 0; y < B.Height(); ++y)
    for (int32_t x = 0; x < B.Width(); ++x) B.ScanLine(y)[x * 4 + 3] = 255;
}

}  // namespace

bool CheckBitmapSize(int64_t Width, int64_t Height, std::string& Error) {
  if (Width <= 0 || Height <= 0) {
    Error = "Image has no pixels";
    return false;
  }
  // Each side is held to the limit before the two are multiplied, so the product is only formed
  // from numbers already known to be bounded.
  if (static_cast<uint64_t>(Width) > kMaxBitmapPixels || static_cast<uint64_t>(Height) > kMaxBitmapPixels ||
      static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height) > kMaxBitmapPixels) {
    Error = "Image is too large";
    return false;
  }
  return true;
}

// Leaves the pixel bytes unspecified: SetSize and SetSizeToOverwrite differ in what they clear
// afterwards.
bool Bitmap::Allocate(int32_t Width, int32_t Height, TPixelFormat Format, std::string& Error) {
  *this = Bitmap();
  const int bits = BitsOf(Format);
  if (bits == 0) {
    Error = "Unsupported pixel format";
    return false;
  }
  if (!CheckBitmapSize(Width, Height, Error)) return false;
  FWidth = Width;
  FHeight = Height;
  FFormat = Format;
  FStride = StrideOf(Width, bits);
  const size_t bytes = FStride * static_cast<size_t>(Height);
  FPixels.resize(bytes);
  if (bits <= 8) {
    const int count = 1 << bits;
    for (int i = 0; i < count; ++i) {
      // An even grey ramp: 0 and 255 for one bit, and the index itself for eight.
      const auto level = static_cast<uint8_t>(i * 255 / (count - 1));
      Palette.push_back(RGB(level, level, level));
    }
  }
  return true;
}

bool Bitmap::SetSize(int32_t Width, int32_t Height, TPixelFormat Format, std::string& Error) {
  if (!Allocate(Width, Height, Format, Error)) return false;
  // Clearing is skipped for sizes the allocator reports as freshly mapped, which relies on such
  // memory reading as zero.
  if (!TUnclearedAllocator<uint8_t>::MapsFresh(FPixels.size())) std::fill(FPixels.begin(), FPixels.end(), uint8_t{0});
  return true;
}

bool Bitmap::SetSizeToOverwrite(int32_t Width, int32_t Height, TPixelFormat Format, std::string& Error) {
  if (!Allocate(Width, Height, Format, Error)) return false;
  // A last byte holding fewer pixels than it could is zeroed too.
  const size_t used = static_cast<size_t>(Width) * static_cast<size_t>(BitsPerPixel()) / 8;
  // The caller promises to write the pixels but not the padding, which SaveToBMP writes out with
  // each row. Ten pixels of one bit give used = 10 / 8 = 1, so bytes 1 to 3 of the 4-byte row are
  // zeroed, the partly filled one among them.
  if (used < FStride)
    for (int32_t y = 0; y < Height; ++y) std::memset(ScanLine(y) + used, 0, FStride - used);
  return true;
}

// Last is exclusive. Both ends are clamped to the bitmap, and an empty range returns before a row
// address is formed.
void Bitmap::ReleaseRows(int32_t First, int32_t Last) {
  First = std::max(First, 0);
  Last = std::min(Last, FHeight);
  if (Last <= First) return;
  ReleasePages(ScanLine(First), FStride * static_cast<size_t>(Last - First), FPixels.size());
}

bool Bitmap::DropAlpha() {
  if (FFormat != TPixelFormat::pf32bit) return false;
  const size_t stride = StrideOf(FWidth, 24);
  const size_t used = static_cast<size_t>(FWidth) * 3;
  // Each row moves towards the start of the memory, and each pixel within
  // it, so every byte is read before it is written over.
  for (int32_t y = 0; y < FHeight; ++y) {
    // Source rows are found by the old stride, so FStride must not change until the loop is over.
    const uint8_t* from = FPixels.data() + static_cast<size_t>(y) * FStride;
    uint8_t* to = FPixels.data() + static_cast<size_t>(y) * stride;
    for (int32_t x = 0; x < FWidth; ++x, from += 4, to += 3) {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
    // The padding may lie over this row's own source bytes, already read, but never reaches the
    // next source row: the new stride is no longer than the old.
    std::memset(to, 0, stride - used);
  }
  FPixels.resize(stride * static_cast<size_t>(FHeight));
  FStride = stride;
  FFormat = TPixelFormat::pf24bit;
  return true;
}

int Bitmap::BitsPerPixel() const { return BitsOf(FFormat); }

uint8_t Bitmap::Index(int32_t X, int32_t Y) const {
  if (!Contains(X, Y)) return 0;
  const uint8_t* row = ScanLine(Y);
  // The leftmost pixel is the highest bit: X = 10 is in byte 1, shifted right by 7 - 2 = 5.
  if (FFormat == TPixelFormat::pf1bit) return (row[X >> 3] >> (7 - (X & 7))) & 1;
  if (FFormat == TPixelFormat::pf8bit) return row[X];
  return 0;
}

void Bitmap::SetIndex(int32_t X, int32_t Y, uint8_t Value) {
  if (!Contains(X, Y)) return;
  uint8_t* row = ScanLine(Y);
  if (FFormat == TPixelFormat::pf1bit) {
    const auto mask = static_cast<uint8_t>(0x80 >> (X & 7));
    row[X >> 3] = static_cast<uint8_t>((Value & 1) ? (row[X >> 3] | mask) : (row[X >> 3] & ~mask));
  } else if (FFormat == TPixelFormat::pf8bit) {
    row[X] = Value;
  }
}

TColor Bitmap::Pixel(int32_t X, int32_t Y) const {
  if (!Contains(X, Y)) return clBlack;
  const int bits = BitsPerPixel();
  if (bits <= 8) {
    const uint8_t i = Index(X, Y);
    // A loaded palette may have fewer entries than the indexes can name; those beyond it read as
    // black.
    return i < Palette.size() ? Palette[i] : clBlack;
  }
  const uint8_t* p = ScanLine(Y) + static_cast<size_t>(X) * static_cast<size_t>(bits / 8);
  return RGB(p[2], p[1], p[0]);
}

void Bitmap::SetPixel(int32_t X, int32_t Y, TColor Color, uint8_t AlphaValue) {
  const int bits = BitsPerPixel();
  if (!Contains(X, Y) || bits < 24) return;
  uint8_t* p = ScanLine(Y) + static_cast<size_t>(X) * static_cast<size_t>(bits / 8);
  p[0] = GetBValue(Color);
  p[1] = GetGValue(Color);
  p[2] = GetRValue(Color);
  if (bits == 32) p[3] = AlphaValue;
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
  const uint32_t offBits = ReadLE32(Data, 10);
  const uint32_t infoSize = ReadLE32(Data, 14);
  // This bound also keeps the subtraction of the palette's position in LoadFromBMP from wrapping
  // below zero.
  if (infoSize < kInfoHeaderSize || infoSize > Data.size() - kFileHeaderSize) {
    Error = "Unsupported BMP header";
    return false;
  }
  const auto width = static_cast<int32_t>(ReadLE32(Data, 18));
  const auto rawHeight = static_cast<int32_t>(ReadLE32(Data, 22));
  const uint16_t bits = ReadLE16(Data, 28);
  const uint32_t compression = ReadLE32(Data, 30);
  if (FormatOf(bits) == TPixelFormat::pfCustom || compression != kBiRgb) {
    Error = "Unsupported BMP pixel format or compression";
    return false;
  }
  const bool topDown = rawHeight < 0;
  // Widened before negating, since the lowest 32-bit value has no positive counterpart in 32 bits.
  const int64_t height = topDown ? -static_cast<int64_t>(rawHeight) : rawHeight;
  if (!CheckBitmapSize(width, height, Error)) return false;
  const size_t stride = StrideOf(width, bits);
  // Dividing avoids a product that could overflow. With a stride of 16 and 3 rows, 47 bytes hold
  // only 2 whole rows and are refused. Testing offBits first keeps the subtraction from wrapping.
  if (offBits > Data.size() || (Data.size() - offBits) / stride < static_cast<uint64_t>(height)) {
    Error = "BMP pixel data ends early";
    return false;
  }
  Out = BMPLayout{width,
                  static_cast<int32_t>(height),
                  bits,
                  topDown,
                  offBits,
                  stride,
                  infoSize,
                  ReadLE32(Data, 46),
                  static_cast<int32_t>(ReadLE32(Data, 38)),
                  static_cast<int32_t>(ReadLE32(Data, 42))};
  return true;
}

// Y counts from the top of the picture. In a bottom-up file of 3 rows, Y = 0 is stored row 2. Y is
// not checked, and Data must be the bytes the layout was read from.
const uint8_t* BMPLayout::Row(std::string_view Data, int32_t Y) const {
  const size_t source = TopDown ? static_cast<size_t>(Y) : static_cast<size_t>(Height - 1 - Y);
  return reinterpret_cast<const uint8_t*>(Data.data()) + OffBits + source * Stride;
}

bool Bitmap::LoadFromBMP(std::string_view Data, std::string& Error) {
  *this = Bitmap();
  BMPLayout l;
  if (!ReadBMPLayout(Data, l, Error)) return false;
  std::vector<TColor> colors;
  if (l.Bits <= 8) {
    const uint32_t maxColors = 1u << l.Bits;
    // Zero, or more colours than the depth can index, means a full table: 256 entries, 1024 bytes,
    // for 8 bits.
    const uint32_t count = (l.ColorsUsed == 0 || l.ColorsUsed > maxColors) ? maxColors : l.ColorsUsed;
    const size_t paletteAt = kFileHeaderSize + l.InfoSize;
    if (Data.size() - paletteAt < count * 4u) {
      Error = "BMP palette ends early";
      return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
      const size_t at = paletteAt + i * 4u;
      colors.push_back(
          RGB(static_cast<uint8_t>(Data[at + 2]), static_cast<uint8_t>(Data[at + 1]), static_cast<uint8_t>(Data[at])));
    }
  }
  // SetSize resets the palette to greys, so the file's colours wait in a local and are moved in
  // after it.
  if (!SetSize(l.Width, l.Height, FormatOf(l.Bits), Error)) return false;
  Palette = std::move(colors);
  // Both strides come from StrideOf with the same width and depth, so a file row fits a bitmap row
  // exactly.
  for (int32_t y = 0; y < FHeight; ++y) std::memcpy(ScanLine(y), l.Row(Data, y), l.Stride);
  if (FFormat == TPixelFormat::pf32bit) MakeOpaqueWhenAlphaUnused(*this);
  XPelsPerMeter = l.XPelsPerMeter;
  YPelsPerMeter = l.YPelsPerMeter;
  return true;
}

size_t BMPStride(int32_t Width, int Bits) { return StrideOf(Width, Bits); }

// Writes the headers only: the caller appends PaletteCount four-byte entries, then the rows. The
// height goes out positive, so the rows must follow bottom first.
void AppendBMPHeaders(std::string& Out, int32_t Width, int32_t Height, int Bits, size_t PaletteCount,
                      int32_t XPelsPerMeter, int32_t YPelsPerMeter) {
  // With 256 colours the pixels start at 14 + 40 + 1024 = 1078; without a palette, at 54.
  const size_t offBits = kFileHeaderSize + kInfoHeaderSize + PaletteCount * 4;
  const size_t imageSize = StrideOf(Width, Bits) * static_cast<size_t>(Height);
  Out += "BM";
  AppendLE32(Out, static_cast<uint32_t>(offBits + imageSize));
  AppendLE32(Out, 0);
  AppendLE32(Out, static_cast<uint32_t>(offBits));
  AppendLE32(Out, kInfoHeaderSize);
  AppendLE32(Out, static_cast<uint32_t>(Width));
  AppendLE32(Out, static_cast<uint32_t>(Height));
  AppendLE16(Out, 1);
  AppendLE16(Out, static_cast<uint16_t>(Bits));
  AppendLE32(Out, kBiRgb);
  AppendLE32(Out, static_cast<uint32_t>(imageSize));
  AppendLE32(Out, static_cast<uint32_t>(XPelsPerMeter));
  AppendLE32(Out, static_cast<uint32_t>(YPelsPerMeter));
  AppendLE32(Out, static_cast<uint32_t>(PaletteCount));
  AppendLE32(Out, 0);
}

std::string Bitmap::SaveToBMP() const {
  if (Empty()) return {};
  const int bits = BitsPerPixel();
  const size_t paletteCount = bits <= 8 ? std::min(Palette.size(), size_t{1} << bits) : 0;
  std::string out;
  out.reserve(kFileHeaderSize + kInfoHeaderSize + paletteCount * 4 + FStride * static_cast<size_t>(FHeight));
  AppendBMPHeaders(out, FWidth, FHeight, bits, paletteCount, XPelsPerMeter, YPelsPerMeter);
  for (size_t i = 0; i < paletteCount; ++i) {
    out.push_back(static_cast<char>(GetBValue(Palette[i])));
    out.push_back(static_cast<char>(GetGValue(Palette[i])));
    out.push_back(static_cast<char>(GetRValue(Palette[i])));
    out.push_back(0);
  }
  for (int32_t y = FHeight - 1; y >= 0; --y) out.append(reinterpret_cast<const char*>(ScanLine(y)), FStride);
  return out;
}

}  // namespace platform
