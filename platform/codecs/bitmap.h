// An in-memory raster image of 1, 8, 24 or 32 bits per pixel, and its BMP
// file form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/graphics_types.h"
#include "platform/runtime/huge_pages.h"

namespace platform {

// Decoded images larger than this are treated as malformed input.
inline constexpr uint64_t kMaxBitmapPixels = uint64_t{1} << 28;

// True when Width x Height is positive and within kMaxBitmapPixels; otherwise
// false with Error set. Codecs call it before they allocate anything.
bool CheckBitmapSize(int64_t Width, int64_t Height, std::string& Error);

// Where the pixels of an uncompressed BMP file (1, 8, 24 or 32 bits) lie,
// read from its headers and checked against its length.
struct BMPLayout {
  int32_t Width = 0;
  int32_t Height = 0;
  int Bits = 0;
  bool TopDown = false;
  size_t OffBits = 0;
  size_t Stride = 0;
  uint32_t InfoSize = 0;
  uint32_t ColorsUsed = 0;
  int32_t XPelsPerMeter = 0;
  int32_t YPelsPerMeter = 0;

  // The bytes of row Y counted from the top of the picture.
  const uint8_t* Row(std::string_view Data, int32_t Y) const;
};
// False, with Error set, for anything Bitmap::LoadFromBMP refuses but a short palette.
bool ReadBMPLayout(std::string_view Data, BMPLayout& Out, std::string& Error);

// Bytes of a BMP row of Width pixels of Bits each, padded to four bytes.
size_t BMPStride(int32_t Width, int Bits);
// Appends the file and info headers of an uncompressed BMP with PaletteCount
// palette entries, which the caller appends next, and then its rows bottom-up.
void AppendBMPHeaders(std::string& Out, int32_t Width, int32_t Height, int Bits, size_t PaletteCount,
                      int32_t XPelsPerMeter, int32_t YPelsPerMeter);

// Rows are stored top-down (row 0 is the top row), each padded to a multiple of
// four bytes as in a device-independent bitmap. Pixel bytes: 1 bit = palette
// index, most significant bit leftmost; 8 bits = palette index; 24 bits = B, G,
// R; 32 bits = B, G, R, A with straight (not premultiplied) alpha.
class Bitmap {
 public:
  // Colours of palette indexes (1 and 8 bits only); an index past its end reads
  // as black.
  std::vector<TColor> Palette;
  // Resolution in pixels per metre; 0 when unknown.
  int32_t XPelsPerMeter = 0;
  int32_t YPelsPerMeter = 0;
  // A bitmap drawn transparently lets what lies below show through its pixels
  // of TransparentColor.
  bool Transparent = false;
  TColor TransparentColor = clWhite;

  // Replaces the pixels by zero bytes of the new size and format; 1 and 8 bits
  // get a grey ramp palette (black to white). Only pf1bit, pf8bit, pf24bit and
  // pf32bit are accepted. On failure the bitmap is left empty.
  bool SetSize(int32_t Width, int32_t Height, TPixelFormat Format, std::string& Error);
  // SetSize for a caller that writes every pixel next: clearing tens of
  // megabytes first would be wasted. Only the padding at each row's end is
  // zeroed, as it goes into BMP files.
  bool SetSizeToOverwrite(int32_t Width, int32_t Height, TPixelFormat Format, std::string& Error);
  // Gives back the memory of rows First up to Last (not included): their
  // pixels are lost (zero bytes) until written again. Only whole pages (of a
  // large bitmap, whole huge pages) are given back: rows at either end may
  // keep theirs. Memory SetSizeToOverwrite gave is taken from the system as
  // rows are first written, so a bitmap written and let go a few rows at a
  // time (a picture decoded band by band) holds only the pages about its
  // live rows.
  void ReleaseRows(int32_t First, int32_t Last);

  // Makes a 32-bit bitmap of B, G, R, A bytes a 24-bit one in place, each
  // pixel's alpha left out; the memory held stays held (it is not copied to
  // be made smaller). False, nothing changed, for any other bitmap.
  bool DropAlpha();

  bool Empty() const { return FWidth == 0; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  TPixelFormat PixelFormat() const { return FFormat; }
  int BitsPerPixel() const;
  // Bytes per row, padding included.
  size_t Stride() const { return FStride; }
  uint8_t* ScanLine(int32_t Y) { return FPixels.data() + static_cast<size_t>(Y) * FStride; }
  const uint8_t* ScanLine(int32_t Y) const { return FPixels.data() + static_cast<size_t>(Y) * FStride; }

  // Palette index at (X, Y) for 1 and 8 bits; 0 outside the bitmap or for other
  // formats.
  uint8_t Index(int32_t X, int32_t Y) const;
  // Ignored outside the bitmap or for 24 and 32 bits.
  void SetIndex(int32_t X, int32_t Y, uint8_t Value);
  // The colour at (X, Y), palettes resolved and alpha left out; clBlack outside.
  TColor Pixel(int32_t X, int32_t Y) const;
  // For 24 and 32 bits (Alpha kept by 32 bits only); ignored otherwise.
  void SetPixel(int32_t X, int32_t Y, TColor Color, uint8_t Alpha = 255);
  // Alpha of a 32-bit pixel; 255 for every other format.
  uint8_t Alpha(int32_t X, int32_t Y) const;

  // Reads a BMP file (file header + 40-byte or longer info header, 1/8/24/32
  // bits, uncompressed, rows bottom-up or top-down). A 32-bit file whose fourth
  // bytes are all zero is read as opaque. On failure the bitmap is left empty.
  bool LoadFromBMP(std::string_view Data, std::string& Error);
  // The bitmap as a bottom-up uncompressed BMP file; empty for an empty bitmap.
  std::string SaveToBMP() const;

 private:
  bool Contains(int32_t X, int32_t Y) const { return X >= 0 && Y >= 0 && X < FWidth && Y < FHeight; }

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  TPixelFormat FFormat = TPixelFormat::pfDevice;
  size_t FStride = 0;
  // Growing the vector leaves new bytes as they come; SetSize clears them
  // itself. A picture's pixels are a block of their own on huge pages: they
  // are written whole as soon as they are sized.
  template <class T>
  struct TUnclearedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = TUnclearedAllocator<U>;
    };
    TUnclearedAllocator() = default;
    template <class U>
    TUnclearedAllocator(const TUnclearedAllocator<U>&) {}
    // Blocks of Count are mapped anew, and so read as zero bytes: clearing
    // them would only be a pass over memory the system has just cleared.
    static bool MapsFresh(size_t Count) { return Count >= kHugePageAdviceBytes / sizeof(T); }
    T* allocate(size_t Count) {
      if (!MapsFresh(Count)) return std::allocator<T>::allocate(Count);
      if (Count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
      void* block = MapBlock(Count * sizeof(T));
      if (block == nullptr) throw std::bad_alloc();
      return static_cast<T*>(block);
    }
    void deallocate(T* Data, size_t Count) {
      if (!MapsFresh(Count)) {
        std::allocator<T>::deallocate(Data, Count);
        return;
      }
      UnmapBlock(Data, Count * sizeof(T));
    }
    template <class U>
    void construct(U* P) {
      ::new (static_cast<void*>(P)) U;
    }
    template <class U, class... A>
    void construct(U* P, A&&... Args) {
      ::new (static_cast<void*>(P)) U(std::forward<A>(Args)...);
    }
  };
  bool Allocate(int32_t Width, int32_t Height, TPixelFormat Format, std::string& Error);

  std::vector<uint8_t, TUnclearedAllocator<uint8_t>> FPixels;
};

}  // namespace platform
