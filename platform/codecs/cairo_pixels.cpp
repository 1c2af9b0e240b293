#include "platform/codecs/cairo_pixels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/mman.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define DOCOVIA_BYTE_SHUFFLES 1
#endif

#include "platform/runtime/huge_pages.h"

namespace platform {

namespace {

// A page surface is tens of megabytes. Mapped on its own and marked for huge
// pages, it costs a fault per two megabytes instead of one per four
// kilobytes when it is first written, and comes cleared from the system.
constexpr size_t kHugePage = size_t{2} << 20;

struct Mapping {
  void* Start = nullptr;
  size_t Length = 0;
};

const cairo_user_data_key_t kMappingKey{};
const cairo_user_data_key_t kPixelsKey{};

void Unmap(void* Data) {
  auto* M = static_cast<Mapping*>(Data);
  munmap(M->Start, M->Length);
  delete M;
}

// A cleared ARGB32 surface over a mapping of its own, or null when the system
// gives none (the caller then lets cairo allocate).
SurfacePtr MappedSurface(int32_t Width, int32_t Height, size_t Stride) {
  const size_t Bytes = Stride * static_cast<size_t>(Height);
  // One huge page more, so that the pixels can start on a huge-page boundary.
  const size_t Length = Bytes + kHugePage;
  void* Start = mmap(nullptr, Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Start == MAP_FAILED) return nullptr;
  const auto Address = reinterpret_cast<uintptr_t>(Start);
  auto* Pixels = reinterpret_cast<unsigned char*>((Address + kHugePage - 1) & ~(kHugePage - 1));
  AdviseHugePages(Pixels, Bytes);
  auto* M = new Mapping{Start, Length};
  SurfacePtr Surface(cairo_image_surface_create_for_data(Pixels, CAIRO_FORMAT_ARGB32, Width, Height,
                                                         static_cast<int>(Stride)));
  if (cairo_surface_status(Surface.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(Surface.get(), &kMappingKey, M, Unmap) != CAIRO_STATUS_SUCCESS) {
    Surface.reset();
    Unmap(M);
    return nullptr;
  }
  return Surface;
}

uint32_t* Row(cairo_surface_t* Surface, int32_t Y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(Surface) +
                                     static_cast<size_t>(Y) * static_cast<size_t>(cairo_image_surface_get_stride(Surface)));
}

uint32_t OpaqueValue(uint8_t R, uint8_t G, uint8_t B) {
  return 0xFF000000u | (static_cast<uint32_t>(R) << 16) | (static_cast<uint32_t>(G) << 8) | B;
}

// The straight colour of a premultiplied value, packed like it.
uint32_t StraightValue(uint32_t Premultiplied) {
  const StraightPixel P = ReadStraight(Premultiplied);
  return (static_cast<uint32_t>(P.A) << 24) | (static_cast<uint32_t>(P.R) << 16) |
         (static_cast<uint32_t>(P.G) << 8) | P.B;
}

// Rows of 24-bit pixels move four pixels (three words) at a time: the bytes
// B, G, R of a pixel are the low three bytes of its surface value.
static_assert(std::endian::native == std::endian::little);

uint32_t Load32(const uint8_t* P) {
  uint32_t V;
  std::memcpy(&V, P, 4);
  return V;
}

void Store32(uint8_t* P, uint32_t V) { std::memcpy(P, &V, 4); }

#ifdef DOCOVIA_BYTE_SHUFFLES
// Byte shuffles move four pixels in one step where the processor has them.
bool HasShuffles() {
  static const bool Has = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
  return Has;
}

// Sixteen bytes are read for the twelve of each group of four pixels: the
// groups stop short of the row's end, whose pixels the caller moves. Returns
// the pixels done.
__attribute__((target("ssse3"))) int32_t ShuffleFrom24(const uint8_t* In, uint32_t* Out, int32_t W) {
  const __m128i Spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i Opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int32_t X = 0;
  for (; X + 6 <= W; X += 4, In += 12) {
    const __m128i P = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + X), _mm_or_si128(_mm_shuffle_epi8(P, Spread), Opaque));
  }
  return X;
}

#else
bool HasShuffles() { return false; }
int32_t ShuffleFrom24(const uint8_t*, uint32_t*, int32_t) { return 0; }
#endif

void RowFrom24(const uint8_t* In, uint32_t* Out, int32_t W) {
  int32_t X = HasShuffles() ? ShuffleFrom24(In, Out, W) : 0;
  In += 3 * static_cast<size_t>(X);
  for (; X + 4 <= W; X += 4, In += 12) {
    const uint32_t A = Load32(In), B = Load32(In + 4), C = Load32(In + 8);
    Out[X] = 0xFF000000u | A;
    Out[X + 1] = 0xFF000000u | A >> 24 | B << 8;
    Out[X + 2] = 0xFF000000u | B >> 16 | C << 16;
    Out[X + 3] = 0xFF000000u | C >> 8;
  }
  for (; X < W; ++X, In += 3) Out[X] = OpaqueValue(In[2], In[1], In[0]);
}

// True when every pixel of a 24-bit bitmap equals the first (a blank page):
// such a surface is filled, not converted.
bool Uniform24(const Bitmap& Source) {
  const size_t RowBytes = static_cast<size_t>(Source.Width()) * 3;
  const uint8_t* First = Source.ScanLine(0);
  // A row equal to itself moved by one pixel repeats its first pixel.
  if (std::memcmp(First + 3, First, RowBytes - 3) != 0) return false;
  for (int32_t Y = 1; Y < Source.Height(); ++Y)
    if (std::memcmp(Source.ScanLine(Y), First, RowBytes) != 0) return false;
  return true;
}

void FillRow(uint32_t* Out, int32_t W, uint32_t Value) {
  // White, the usual blank page, repeats a single byte.
  if ((Value & 0xFF) * 0x01010101u == Value) {
    std::memset(Out, static_cast<int>(Value & 0xFF), static_cast<size_t>(W) * 4);
  } else {
    std::fill_n(Out, W, Value);
  }
}

void PixelTo24(uint32_t Value, uint8_t* Out) {
  const uint32_t V = Value >> 24 == 0xFF ? Value : StraightValue(Value);
  Out[0] = static_cast<uint8_t>(V);
  Out[1] = static_cast<uint8_t>(V >> 8);
  Out[2] = static_cast<uint8_t>(V >> 16);
}

#ifdef DOCOVIA_BYTE_SHUFFLES
// Sixteen bytes are written for the twelve of each group of four pixels, so
// the groups stop short of the row's end. A group with a pixel less than
// opaque goes pixel by pixel. Returns the pixels done.
__attribute__((target("ssse3"))) int32_t ShuffleTo24(const uint32_t* In, uint8_t* Out, int32_t W) {
  const __m128i Pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m128i Alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int32_t X = 0;
  for (; X + 6 <= W; X += 4, Out += 12) {
    const __m128i P = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + X));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(P, Alpha), Alpha)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), _mm_shuffle_epi8(P, Pack));
    } else {
      for (int32_t K = 0; K < 4; ++K) PixelTo24(In[X + K], Out + 3 * K);
    }
  }
  return X;
}

#else
int32_t ShuffleTo24(const uint32_t*, uint8_t*, int32_t) { return 0; }
#endif

void RowTo24(const uint32_t* In, uint8_t* Out, int32_t W) {
  int32_t X = HasShuffles() ? ShuffleTo24(In, Out, W) : 0;
  Out += 3 * static_cast<size_t>(X);
  for (; X + 4 <= W; X += 4, Out += 12) {
    // Opaque pixels, nearly all of a page, need no division.
    if ((In[X] & In[X + 1] & In[X + 2] & In[X + 3]) >> 24 == 0xFF) {
      Store32(Out, (In[X] & 0xFFFFFF) | In[X + 1] << 24);
      Store32(Out + 4, (In[X + 1] >> 8 & 0xFFFF) | In[X + 2] << 16);
      Store32(Out + 8, (In[X + 2] >> 16 & 0xFF) | In[X + 3] << 8);
    } else {
      for (int32_t K = 0; K < 4; ++K) PixelTo24(In[X + K], Out + 3 * K);
    }
  }
  for (; X < W; ++X, Out += 3) PixelTo24(In[X], Out);
}

void PixelToRGB(uint32_t Value, uint8_t* Out) {
  const uint32_t V = Value >> 24 == 0xFF ? Value : StraightValue(Value);
  Out[0] = static_cast<uint8_t>(V >> 16);
  Out[1] = static_cast<uint8_t>(V >> 8);
  Out[2] = static_cast<uint8_t>(V);
}

// The bytes R, G, B of an opaque value as the low three bytes of a word.
uint32_t RGBWord(uint32_t Value) { return __builtin_bswap32(Value << 8); }

void RowToRGB(const uint32_t* In, uint8_t* Out, int32_t W) {
  int32_t X = 0;
  for (; X + 4 <= W; X += 4, Out += 12) {
    if ((In[X] & In[X + 1] & In[X + 2] & In[X + 3]) >> 24 == 0xFF) {
      const uint32_t A = RGBWord(In[X]), B = RGBWord(In[X + 1]), C = RGBWord(In[X + 2]), D = RGBWord(In[X + 3]);
      Store32(Out, A | B << 24);
      Store32(Out + 4, B >> 8 | C << 16);
      Store32(Out + 8, C >> 16 | D << 8);
    } else {
      for (int32_t K = 0; K < 4; ++K) PixelToRGB(In[X + K], Out + 3 * K);
    }
  }
  for (; X < W; ++X, Out += 3) PixelToRGB(In[X], Out);
}

bool SurfaceSizeOk(int32_t Width, int32_t Height) {
  return Width >= 1 && Height >= 1 && Width <= kMaxSurfaceSide && Height <= kMaxSurfaceSide &&
         static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height) <= kMaxBitmapPixels;
}

}  // namespace

SurfacePtr NewSurface(int32_t Width, int32_t Height) {
  if (!SurfaceSizeOk(Width, Height)) return nullptr;
  const int Stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, Width);
  if (Stride > 0 && static_cast<size_t>(Stride) * static_cast<size_t>(Height) >= kHugePageAdviceBytes) {
    if (SurfacePtr Mapped = MappedSurface(Width, Height, static_cast<size_t>(Stride))) return Mapped;
  }
  SurfacePtr Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height));
  if (cairo_surface_status(Surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return Surface;
}

SurfacePtr NewSurfaceToOverwrite(int32_t Width, int32_t Height) {
  if (!SurfaceSizeOk(Width, Height)) return nullptr;
  const int Stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, Width);
  const size_t Bytes = Stride > 0 ? static_cast<size_t>(Stride) * static_cast<size_t>(Height) : 0;
  // Small surfaces cost nothing to clear.
  if (Bytes < kHugePageAdviceBytes) return NewSurface(Width, Height);
  // Memory the allocator had already handed out and got back is taken as it
  // is: clearing it would be a pass over the whole page for nothing.
  void* Pixels = std::malloc(Bytes);
  if (Pixels == nullptr) return nullptr;
  AdviseHugePages(Pixels, Bytes);
  SurfacePtr Surface(cairo_image_surface_create_for_data(static_cast<unsigned char*>(Pixels), CAIRO_FORMAT_ARGB32,
                                                         Width, Height, Stride));
  if (cairo_surface_status(Surface.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(Surface.get(), &kPixelsKey, Pixels, std::free) != CAIRO_STATUS_SUCCESS) {
    std::free(Pixels);
    return nullptr;
  }
  return Surface;
}

SurfacePtr CopySurface(cairo_surface_t* Source) {
  const int32_t W = cairo_image_surface_get_width(Source);
  const int32_t H = cairo_image_surface_get_height(Source);
  SurfacePtr Copy = NewSurfaceToOverwrite(W, H);
  if (!Copy) return nullptr;
  cairo_surface_flush(Source);
  cairo_surface_flush(Copy.get());
  for (int32_t Y = 0; Y < H; ++Y) std::memcpy(Row(Copy.get(), Y), Row(Source, Y), static_cast<size_t>(W) * 4);
  cairo_surface_mark_dirty(Copy.get());
  return Copy;
}

SurfacePtr SurfaceTakingBitmap(Bitmap&& Source) {
  const int32_t W = Source.Width(), H = Source.Height();
  if (Source.BitsPerPixel() != 32 || Source.Empty() ||
      Source.Stride() != static_cast<size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, W)))
    return nullptr;
  auto Kept = std::make_unique<Bitmap>(std::move(Source));
  for (int32_t Y = 0; Y < H; ++Y) {
    uint8_t* In = Kept->ScanLine(Y);
    for (int32_t X = 0; X < W; ++X, In += 4) {
      const uint32_t Value = WritePremultiplied({In[2], In[1], In[0], In[3]});
      std::memcpy(In, &Value, 4);
    }
  }
  SurfacePtr Surface(cairo_image_surface_create_for_data(Kept->ScanLine(0), CAIRO_FORMAT_ARGB32, W, H,
                                                         static_cast<int>(Kept->Stride())));
  if (cairo_surface_status(Surface.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(Surface.get(), &kPixelsKey, Kept.get(),
                                  [](void* Data) { delete static_cast<Bitmap*>(Data); }) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  Kept.release();
  return Surface;
}

SurfacePtr SurfaceFromBitmap(const Bitmap& Source) {
  SurfacePtr Surface = NewSurfaceToOverwrite(Source.Width(), Source.Height());
  if (!Surface) return nullptr;
  cairo_surface_flush(Surface.get());
  const int Bits = Source.BitsPerPixel();
  const int32_t W = Source.Width();
  // Indexed pixels go through a table of their palette's surface values.
  uint32_t Opaque[256];
  if (Bits <= 8) {
    for (size_t I = 0; I < 256; ++I) {
      const TColor C = I < Source.Palette.size() ? Source.Palette[I] : clBlack;
      Opaque[I] = OpaqueValue(GetRValue(C), GetGValue(C), GetBValue(C));
    }
  }
  const bool Blank = Bits == 24 && Uniform24(Source);
  for (int32_t Y = 0; Y < Source.Height(); ++Y) {
    uint32_t* Out = Row(Surface.get(), Y);
    const uint8_t* In = Source.ScanLine(Y);
    if (Blank) {
      FillRow(Out, W, OpaqueValue(In[2], In[1], In[0]));
    } else if (Bits == 24) {
      RowFrom24(In, Out, W);
    } else if (Bits == 32) {
      for (int32_t X = 0; X < W; ++X, In += 4) Out[X] = WritePremultiplied({In[2], In[1], In[0], In[3]});
    } else if (Bits == 8) {
      for (int32_t X = 0; X < W; ++X) Out[X] = Opaque[In[X]];
    } else {
      for (int32_t X = 0; X < W; ++X) Out[X] = Opaque[(In[X >> 3] >> (7 - (X & 7))) & 1];
    }
  }
  cairo_surface_mark_dirty(Surface.get());
  return Surface;
}

SurfacePtr SurfaceFromBMP24(std::string_view Data, const BMPLayout& Layout) {
  if (Layout.Bits != 24) return nullptr;
  SurfacePtr Surface = NewSurfaceToOverwrite(Layout.Width, Layout.Height);
  if (!Surface) return nullptr;
  cairo_surface_flush(Surface.get());
  for (int32_t Y = 0; Y < Layout.Height; ++Y) RowFrom24(Layout.Row(Data, Y), Row(Surface.get(), Y), Layout.Width);
  cairo_surface_mark_dirty(Surface.get());
  return Surface;
}

void SurfaceToBitmap(cairo_surface_t* Source, Bitmap& Target) {
  const int Bits = Target.BitsPerPixel();
  if (Bits < 24 || cairo_image_surface_get_width(Source) != Target.Width() ||
      cairo_image_surface_get_height(Source) != Target.Height())
    return;
  cairo_surface_flush(Source);
  const int32_t W = Target.Width();
  for (int32_t Y = 0; Y < Target.Height(); ++Y) {
    const uint32_t* In = Row(Source, Y);
    uint8_t* Out = Target.ScanLine(Y);
    if (Bits == 24) {
      RowTo24(In, Out, W);
    } else {
      for (int32_t X = 0; X < W; ++X, Out += 4) {
        const StraightPixel P = ReadStraight(In[X]);
        Out[0] = P.B;
        Out[1] = P.G;
        Out[2] = P.R;
        Out[3] = P.A;
      }
    }
  }
}

std::string SurfaceToBMP24(cairo_surface_t* Source, int32_t XPelsPerMeter, int32_t YPelsPerMeter) {
  const int32_t W = cairo_image_surface_get_width(Source);
  const int32_t H = cairo_image_surface_get_height(Source);
  const size_t Stride = BMPStride(W, 24);
  std::string Out;
  // A page is tens of megabytes: it is written once, a row at a time through
  // a row of its own (whose padding stays zero), never cleared first.
  Out.reserve(64 + Stride * static_cast<size_t>(H));
  AdviseHugePages(Out.data(), Out.capacity());
  AppendBMPHeaders(Out, W, H, 24, 0, XPelsPerMeter, YPelsPerMeter);
  cairo_surface_flush(Source);
  std::string Line(Stride, '\0');
  for (int32_t Y = H - 1; Y >= 0; --Y) {
    RowTo24(Row(Source, Y), reinterpret_cast<uint8_t*>(Line.data()), W);
    Out += Line;
  }
  return Out;
}

bool SurfaceHasAlpha(cairo_surface_t* Surface) {
  cairo_surface_flush(Surface);
  const int32_t W = cairo_image_surface_get_width(Surface);
  for (int32_t Y = 0; Y < cairo_image_surface_get_height(Surface); ++Y) {
    const uint32_t* In = Row(Surface, Y);
    for (int32_t X = 0; X < W; ++X)
      if ((In[X] >> 24) != 0xFF) return true;
  }
  return false;
}

bool SurfaceHasPaint(cairo_surface_t* Surface) {
  cairo_surface_flush(Surface);
  const int32_t W = cairo_image_surface_get_width(Surface);
  for (int32_t Y = 0; Y < cairo_image_surface_get_height(Surface); ++Y) {
    const uint32_t* In = Row(Surface, Y);
    for (int32_t X = 0; X < W; ++X)
      if ((In[X] >> 24) != 0) return true;
  }
  return false;
}

void FillSurface(cairo_surface_t* Surface, uint32_t Value) {
  cairo_surface_flush(Surface);
  const int32_t W = cairo_image_surface_get_width(Surface);
  for (int32_t Y = 0; Y < cairo_image_surface_get_height(Surface); ++Y) FillRow(Row(Surface, Y), W, Value);
  cairo_surface_mark_dirty(Surface);
}

void SurfaceRowToRGB(cairo_surface_t* Source, int32_t Y, uint8_t* Out) {
  cairo_surface_flush(Source);
  RowToRGB(Row(Source, Y), Out, cairo_image_surface_get_width(Source));
}

double ClampCoordinate(double Value) {
  if (std::isnan(Value)) return 0;
  if (Value > kMaxCoordinate) return kMaxCoordinate;
  if (Value < -kMaxCoordinate) return -kMaxCoordinate;
  return Value;
}

}  // namespace platform
