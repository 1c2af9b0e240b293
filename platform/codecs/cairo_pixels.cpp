#include "platform/codecs/cairo_pixels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define DOCOVIA_BYTE_SHUFFLES 1
#endif

#include "platform/codecs/packed_picture.h"
#include "platform/runtime/huge_pages.h"

namespace platform {

namespace {

// A page surface is tens of megabytes. Mapped on its own and marked for huge
// pages, it costs a fault per two megabytes instead of one per four
// kilobytes when it is first written, and comes cleared from the system.
struct Mapping {
  void* Start = nullptr;
  size_t Bytes = 0;
};

const cairo_user_data_key_t kMappingKey{};
const cairo_user_data_key_t kPixelsKey{};

void Unmap(void* Data) {
  auto* m = static_cast<Mapping*>(Data);
  UnmapBlock(m->Start, m->Bytes);
  delete m;
}

// A cleared surface of Format over a mapping of its own, or null when the
// system gives none (the caller then lets cairo allocate).
SurfacePtr MappedSurface(cairo_format_t Format, int32_t Width, int32_t Height, size_t Stride) {
  const size_t bytes = Stride * static_cast<size_t>(Height);
  auto* pixels = static_cast<unsigned char*>(MapBlock(bytes));
  if (pixels == nullptr) return nullptr;
  auto* m = new Mapping{pixels, bytes};
  SurfacePtr surface(cairo_image_surface_create_for_data(pixels, Format, Width, Height, static_cast<int>(Stride)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface.get(), &kMappingKey, m, Unmap) != CAIRO_STATUS_SUCCESS) {
    surface.reset();
    Unmap(m);
    return nullptr;
  }
  return surface;
}

uint32_t* Row(cairo_surface_t* Surface, int32_t Y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(Surface) +
                                     static_cast<size_t>(Y) *
                                         static_cast<size_t>(cairo_image_surface_get_stride(Surface)));
}

uint32_t OpaqueValue(uint8_t R, uint8_t G, uint8_t B) {
  return 0xFF000000u | (static_cast<uint32_t>(R) << 16) | (static_cast<uint32_t>(G) << 8) | B;
}

// The straight colour of a premultiplied value, packed like it.
uint32_t StraightValue(uint32_t Premultiplied) {
  const StraightPixel p = ReadStraight(Premultiplied);
  return (static_cast<uint32_t>(p.A) << 24) | (static_cast<uint32_t>(p.R) << 16) | (static_cast<uint32_t>(p.G) << 8) |
         p.B;
}

// Rows of 24-bit pixels move four pixels (three words) at a time: the bytes
// B, G, R of a pixel are the low three bytes of its surface value.
static_assert(std::endian::native == std::endian::little);

uint32_t Load32(const uint8_t* P) {
  uint32_t v;
  std::memcpy(&v, P, 4);
  return v;
}

void Store32(uint8_t* P, uint32_t V) { std::memcpy(P, &V, 4); }

#ifdef DOCOVIA_BYTE_SHUFFLES
// Byte shuffles move four pixels in one step where the processor has them.
bool HasShuffles() {
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
  return has;
}

// Sixteen bytes are read for the twelve of each group of four pixels: the
// groups stop short of the row's end, whose pixels the caller moves. Returns
// the pixels done.
__attribute__((target("ssse3"))) int32_t ShuffleFrom24(const uint8_t* In, uint32_t* Out, int32_t W) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int32_t x = 0;
  for (; x + 6 <= W; x += 4, In += 12) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + x), _mm_or_si128(_mm_shuffle_epi8(p, spread), opaque));
  }
  return x;
}

#else
bool HasShuffles() { return false; }
int32_t ShuffleFrom24(const uint8_t*, uint32_t*, int32_t) { return 0; }
#endif

void RowFrom24(const uint8_t* In, uint32_t* Out, int32_t W) {
  int32_t x = HasShuffles() ? ShuffleFrom24(In, Out, W) : 0;
  In += 3 * static_cast<size_t>(x);
  for (; x + 4 <= W; x += 4, In += 12) {
    const uint32_t a = Load32(In), b = Load32(In + 4), c = Load32(In + 8);
    Out[x] = 0xFF000000u | a;
    Out[x + 1] = 0xFF000000u | a >> 24 | b << 8;
    Out[x + 2] = 0xFF000000u | b >> 16 | c << 16;
    Out[x + 3] = 0xFF000000u | c >> 8;
  }
  for (; x < W; ++x, In += 3) Out[x] = OpaqueValue(In[2], In[1], In[0]);
}

// True when every pixel of a 24-bit bitmap equals the first (a blank page):
// such a surface is filled, not converted.
bool Uniform24(const Bitmap& Source) {
  const size_t rowBytes = static_cast<size_t>(Source.Width()) * 3;
  const uint8_t* first = Source.ScanLine(0);
  // A row equal to itself moved by one pixel repeats its first pixel.
  if (std::memcmp(first + 3, first, rowBytes - 3) != 0) return false;
  for (int32_t y = 1; y < Source.Height(); ++y)
    if (std::memcmp(Source.ScanLine(y), first, rowBytes) != 0) return false;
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
  const uint32_t v = Value >> 24 == 0xFF ? Value : StraightValue(Value);
  Out[0] = static_cast<uint8_t>(v);
  Out[1] = static_cast<uint8_t>(v >> 8);
  Out[2] = static_cast<uint8_t>(v >> 16);
}

#ifdef DOCOVIA_BYTE_SHUFFLES
// Sixteen bytes are written for the twelve of each group of four pixels, so
// the groups stop short of the row's end. A group with a pixel less than
// opaque goes pixel by pixel. Returns the pixels done.
__attribute__((target("ssse3"))) int32_t ShuffleTo24(const uint32_t* In, uint8_t* Out, int32_t W) {
  const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int32_t x = 0;
  for (; x + 6 <= W; x += 4, Out += 12) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + x));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, alpha), alpha)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), _mm_shuffle_epi8(p, pack));
    } else {
      for (int32_t k = 0; k < 4; ++k) PixelTo24(In[x + k], Out + 3 * k);
    }
  }
  return x;
}

#else
int32_t ShuffleTo24(const uint32_t*, uint8_t*, int32_t) { return 0; }
#endif

void RowTo24(const uint32_t* In, uint8_t* Out, int32_t W) {
  int32_t x = HasShuffles() ? ShuffleTo24(In, Out, W) : 0;
  Out += 3 * static_cast<size_t>(x);
  for (; x + 4 <= W; x += 4, Out += 12) {
    // Opaque pixels, nearly all of a page, need no division.
    if ((In[x] & In[x + 1] & In[x + 2] & In[x + 3]) >> 24 == 0xFF) {
      Store32(Out, (In[x] & 0xFFFFFF) | In[x + 1] << 24);
      Store32(Out + 4, (In[x + 1] >> 8 & 0xFFFF) | In[x + 2] << 16);
      Store32(Out + 8, (In[x + 2] >> 16 & 0xFF) | In[x + 3] << 8);
    } else {
      for (int32_t k = 0; k < 4; ++k) PixelTo24(In[x + k], Out + 3 * k);
    }
  }
  for (; x < W; ++x, Out += 3) PixelTo24(In[x], Out);
}

void PixelToRGB(uint32_t Value, uint8_t* Out) {
  const uint32_t v = Value >> 24 == 0xFF ? Value : StraightValue(Value);
  Out[0] = static_cast<uint8_t>(v >> 16);
  Out[1] = static_cast<uint8_t>(v >> 8);
  Out[2] = static_cast<uint8_t>(v);
}

// The bytes R, G, B of an opaque value as the low three bytes of a word.
uint32_t RGBWord(uint32_t Value) { return __builtin_bswap32(Value << 8); }

void RowToRGB(const uint32_t* In, uint8_t* Out, int32_t W) {
  int32_t x = 0;
  for (; x + 4 <= W; x += 4, Out += 12) {
    if ((In[x] & In[x + 1] & In[x + 2] & In[x + 3]) >> 24 == 0xFF) {
      const uint32_t a = RGBWord(In[x]), b = RGBWord(In[x + 1]), c = RGBWord(In[x + 2]), d = RGBWord(In[x + 3]);
      Store32(Out, a | b << 24);
      Store32(Out + 4, b >> 8 | c << 16);
      Store32(Out + 8, c >> 16 | d << 8);
    } else {
      for (int32_t k = 0; k < 4; ++k) PixelToRGB(In[x + k], Out + 3 * k);
    }
  }
  for (; x < W; ++x, Out += 3) PixelToRGB(In[x], Out);
}

bool SurfaceSizeOk(int32_t Width, int32_t Height) {
  return Width >= 1 && Height >= 1 && Width <= kMaxSurfaceSide && Height <= kMaxSurfaceSide &&
         static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height) <= kMaxBitmapPixels;
}

// Whether every pixel of a row of Width 32-bit straight pixels is opaque:
// the alpha bytes of all the words together, in one pass the compiler widens.
bool OpaqueRow(const uint8_t* Row, size_t Width) {
  uint32_t all = ~0u;
  const size_t bulk = Width & ~size_t{15};
  for (size_t x = 0; x < bulk; ++x) {
    uint32_t word;
    std::memcpy(&word, Row + 4 * x, 4);
    all &= word;
  }
  for (size_t x = bulk; x < Width; ++x) all &= uint32_t{Row[4 * x + 3]} << 24;
  return all >> 24 == 255;
}

// A surface of 32-bit rows at Data, Width x Height without padding, whose
// memory Owner holds: the surface keeps Owner and lets it go with itself.
template <typename T>
SurfacePtr SurfaceOverOwned(uint8_t* Data, int32_t Width, int32_t Height, std::unique_ptr<T> Owner) {
  SurfacePtr surface(cairo_image_surface_create_for_data(Data, CAIRO_FORMAT_ARGB32, Width, Height,
                                                         cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, Width)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface.get(), &kPixelsKey, Owner.get(),
                                  [](void* Held) { delete static_cast<T*>(Held); }) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  Owner.release();
  return surface;
}

}  // namespace

SurfacePtr NewSurface(int32_t Width, int32_t Height) {
  if (!SurfaceSizeOk(Width, Height)) return nullptr;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, Width);
  if (stride > 0 && static_cast<size_t>(stride) * static_cast<size_t>(Height) >= kHugePageAdviceBytes) {
    if (SurfacePtr mapped = MappedSurface(CAIRO_FORMAT_ARGB32, Width, Height, static_cast<size_t>(stride)))
      return mapped;
  }
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return surface;
}

SurfacePtr NewSurfaceToOverwrite(int32_t Width, int32_t Height) {
  return NewSurfaceToOverwrite(CAIRO_FORMAT_ARGB32, Width, Height);
}

SurfacePtr NewSurfaceToOverwrite(cairo_format_t Format, int32_t Width, int32_t Height) {
  if (!SurfaceSizeOk(Width, Height)) return nullptr;
  const int stride = cairo_format_stride_for_width(Format, Width);
  const size_t bytes = stride > 0 ? static_cast<size_t>(stride) * static_cast<size_t>(Height) : 0;
  // Small surfaces cost nothing to clear.
  if (bytes < kHugePageAdviceBytes) {
    if (Format == CAIRO_FORMAT_ARGB32) return NewSurface(Width, Height);
    SurfacePtr surface(cairo_image_surface_create(Format, Width, Height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return surface;
  }
  // A picture widened for drawing is a few megabytes written once: from the
  // allocator it came as fresh small pages, each faulted in on its own, where
  // a mapping of its own on huge pages faults once per two megabytes and
  // needs no clearing of ours.
  return MappedSurface(Format, Width, Height, static_cast<size_t>(stride));
}

SurfacePtr CopySurface(cairo_surface_t* Source) {
  const int32_t w = cairo_image_surface_get_width(Source);
  const int32_t h = cairo_image_surface_get_height(Source);
  SurfacePtr copy = NewSurfaceToOverwrite(w, h);
  if (!copy) return nullptr;
  cairo_surface_flush(Source);
  cairo_surface_flush(copy.get());
  for (int32_t y = 0; y < h; ++y) std::memcpy(Row(copy.get(), y), Row(Source, y), static_cast<size_t>(w) * 4);
  cairo_surface_mark_dirty(copy.get());
  return copy;
}

SurfacePtr SurfaceTakingBitmap(Bitmap&& Source, bool* Opaque) {
  const int32_t w = Source.Width(), h = Source.Height();
  if (Source.BitsPerPixel() != 32 || Source.Empty() ||
      Source.Stride() != static_cast<size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w)))
    return nullptr;
  auto kept = std::make_unique<Bitmap>(std::move(Source));
  bool opaque = true;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* in = kept->ScanLine(y);
    // An opaque pixel is its own premultiplied word, byte for byte: a
    // photograph's rows are left as they are.
    if (OpaqueRow(in, static_cast<size_t>(w))) continue;
    opaque = false;
    for (int32_t x = 0; x < w; ++x, in += 4) {
      if (in[3] == 255) continue;
      const uint32_t value = WritePremultiplied({in[2], in[1], in[0], in[3]});
      std::memcpy(in, &value, 4);
    }
  }
  uint8_t* data = kept->ScanLine(0);
  SurfacePtr surface = SurfaceOverOwned(data, w, h, std::move(kept));
  if (Opaque != nullptr) *Opaque = surface != nullptr && opaque;
  return surface;
}

SurfacePtr SurfaceSharingOpaqueBitmap(std::shared_ptr<const Bitmap> Source) {
  if (Source == nullptr || Source->BitsPerPixel() != 32 || Source->Empty()) return nullptr;
  const int32_t w = Source->Width(), h = Source->Height();
  if (Source->Stride() != static_cast<size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w))) return nullptr;
  // Cairo's interface takes writable memory; a surface used only as a source
  // reads it.
  auto* data = const_cast<uint8_t*>(Source->ScanLine(0));
  return SurfaceOverOwned(data, w, h, std::make_unique<std::shared_ptr<const Bitmap>>(std::move(Source)));
}

SurfacePtr SurfaceOnBitmap(Bitmap& Pixels) {
  const int32_t w = Pixels.Width(), h = Pixels.Height();
  if (Pixels.BitsPerPixel() != 32 || Pixels.Empty() ||
      Pixels.Stride() != static_cast<size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w)))
    return nullptr;
  SurfacePtr surface(cairo_image_surface_create_for_data(Pixels.ScanLine(0), CAIRO_FORMAT_ARGB32, w, h,
                                                         static_cast<int>(Pixels.Stride())));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return surface;
}

bool SurfaceRowsToBitmap(Bitmap& Pixels, TPixelFormat Format) {
  if (Pixels.BitsPerPixel() != 32 || (Format != TPixelFormat::pf24bit && Format != TPixelFormat::pf32bit)) return false;
  for (int32_t y = 0; y < Pixels.Height(); ++y) {
    uint8_t* pixel = Pixels.ScanLine(y);
    for (int32_t x = 0; x < Pixels.Width(); ++x, pixel += 4) {
      const StraightPixel p = ReadStraight(Load32(pixel));
      pixel[0] = p.B;
      pixel[1] = p.G;
      pixel[2] = p.R;
      pixel[3] = p.A;
    }
  }
  return Format == TPixelFormat::pf32bit || Pixels.DropAlpha();
}

SurfacePtr SurfaceFromBitmap(const Bitmap& Source) {
  SurfacePtr surface = NewSurfaceToOverwrite(Source.Width(), Source.Height());
  if (!surface) return nullptr;
  cairo_surface_flush(surface.get());
  const int bits = Source.BitsPerPixel();
  const int32_t w = Source.Width();
  // Indexed pixels go through a table of their palette's surface values.
  uint32_t opaque[256];
  if (bits <= 8) {
    for (size_t i = 0; i < 256; ++i) {
      const TColor c = i < Source.Palette.size() ? Source.Palette[i] : clBlack;
      opaque[i] = OpaqueValue(GetRValue(c), GetGValue(c), GetBValue(c));
    }
  }
  const bool blank = bits == 24 && Uniform24(Source);
  for (int32_t y = 0; y < Source.Height(); ++y) {
    uint32_t* out = Row(surface.get(), y);
    const uint8_t* in = Source.ScanLine(y);
    if (blank) {
      FillRow(out, w, OpaqueValue(in[2], in[1], in[0]));
    } else if (bits == 24) {
      RowFrom24(in, out, w);
    } else if (bits == 32) {
      for (int32_t x = 0; x < w; ++x, in += 4) out[x] = WritePremultiplied({in[2], in[1], in[0], in[3]});
    } else if (bits == 8) {
      for (int32_t x = 0; x < w; ++x) out[x] = opaque[in[x]];
    } else {
      for (int32_t x = 0; x < w; ++x) out[x] = opaque[(in[x >> 3] >> (7 - (x & 7))) & 1];
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

SurfacePtr SurfaceFromPacked(const PackedPicture& Source) {
  if (Source.Kept() != nullptr) return nullptr;
  SurfacePtr surface = NewSurfaceToOverwrite(Source.Width(), Source.Height());
  if (!surface) return nullptr;
  cairo_surface_flush(surface.get());
  const int32_t w = Source.Width();
  if (!Source.ForEachRow([&](int32_t Y, const uint8_t* In) { RowFrom24(In, Row(surface.get(), Y), w); }))
    return nullptr;
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

SurfacePtr SurfaceFromBMP24(std::string_view Data, const BMPLayout& Layout) {
  if (Layout.Bits != 24) return nullptr;
  SurfacePtr surface = NewSurfaceToOverwrite(Layout.Width, Layout.Height);
  if (!surface) return nullptr;
  cairo_surface_flush(surface.get());
  for (int32_t y = 0; y < Layout.Height; ++y) RowFrom24(Layout.Row(Data, y), Row(surface.get(), y), Layout.Width);
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

void SurfaceToBitmap(cairo_surface_t* Source, Bitmap& Target) {
  const int bits = Target.BitsPerPixel();
  if (bits < 24 || cairo_image_surface_get_width(Source) != Target.Width() ||
      cairo_image_surface_get_height(Source) != Target.Height())
    return;
  cairo_surface_flush(Source);
  const int32_t w = Target.Width();
  for (int32_t y = 0; y < Target.Height(); ++y) {
    const uint32_t* in = Row(Source, y);
    uint8_t* out = Target.ScanLine(y);
    if (bits == 24) {
      RowTo24(in, out, w);
    } else {
      for (int32_t x = 0; x < w; ++x, out += 4) {
        const StraightPixel p = ReadStraight(in[x]);
        out[0] = p.B;
        out[1] = p.G;
        out[2] = p.R;
        out[3] = p.A;
      }
    }
  }
}

std::string SurfaceToBMP24(cairo_surface_t* Source, int32_t XPelsPerMeter, int32_t YPelsPerMeter) {
  const int32_t w = cairo_image_surface_get_width(Source);
  const int32_t h = cairo_image_surface_get_height(Source);
  const size_t stride = BMPStride(w, 24);
  std::string out;
  // A page is tens of megabytes: it is written once, a row at a time through
  // a row of its own (whose padding stays zero), never cleared first.
  out.reserve(64 + stride * static_cast<size_t>(h));
  AdviseHugePages(out.data(), out.capacity());
  AppendBMPHeaders(out, w, h, 24, 0, XPelsPerMeter, YPelsPerMeter);
  cairo_surface_flush(Source);
  std::string line(stride, '\0');
  for (int32_t y = h - 1; y >= 0; --y) {
    RowTo24(Row(Source, y), reinterpret_cast<uint8_t*>(line.data()), w);
    out += line;
  }
  return out;
}

bool SurfaceHasAlpha(cairo_surface_t* Surface) {
  cairo_surface_flush(Surface);
  const int32_t w = cairo_image_surface_get_width(Surface);
  for (int32_t y = 0; y < cairo_image_surface_get_height(Surface); ++y) {
    const uint32_t* in = Row(Surface, y);
    for (int32_t x = 0; x < w; ++x)
      if ((in[x] >> 24) != 0xFF) return true;
  }
  return false;
}

bool SurfaceHasPaint(cairo_surface_t* Surface) {
  cairo_surface_flush(Surface);
  const int32_t w = cairo_image_surface_get_width(Surface);
  for (int32_t y = 0; y < cairo_image_surface_get_height(Surface); ++y) {
    const uint32_t* in = Row(Surface, y);
    for (int32_t x = 0; x < w; ++x)
      if ((in[x] >> 24) != 0) return true;
  }
  return false;
}

void FillSurface(cairo_surface_t* Surface, uint32_t Value) {
  cairo_surface_flush(Surface);
  const int32_t w = cairo_image_surface_get_width(Surface);
  for (int32_t y = 0; y < cairo_image_surface_get_height(Surface); ++y) FillRow(Row(Surface, y), w, Value);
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
