#include "platform/drawing/gray_picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/codecs/palette_widening.h"
#include "platform/drawing/gdiplus_objects.h"
#include "platform/drawing/level_stretch.h"

namespace platform {

namespace {

// The grey level of every index of Source; false when a colour is not grey.
bool GrayLevels(const Bitmap& Source, std::array<uint8_t, 256>& Levels) {
  if (!HoldsPaletteIndexes(Source)) return false;
  Levels.fill(0);
  const size_t count = std::min(Source.Palette.size(), size_t{1} << Source.BitsPerPixel());
  for (size_t i = 0; i < count; ++i) {
    const TColor colour = Source.Palette[i];
    if (GetRValue(colour) != GetGValue(colour) || GetGValue(colour) != GetBValue(colour)) return false;
    Levels[i] = GetRValue(colour);
  }
  return true;
}

SurfacePtr NewAlphaSurface(cairo_format_t Format, int32_t Width, int32_t Height) {
  SurfacePtr surface(cairo_image_surface_create(Format, Width, Height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(surface.get());
  return surface;
}

uint8_t* SurfaceRow(cairo_surface_t* Surface, int32_t Y) {
  return cairo_image_surface_get_data(Surface) + static_cast<size_t>(Y) * cairo_image_surface_get_stride(Surface);
}

// The eight levels each byte of one-bit indexes stands for, first pixel first.
std::array<std::array<uint8_t, 8>, 256> ByteLevels(const std::array<uint8_t, 256>& Levels) {
  std::array<std::array<uint8_t, 8>, 256> table{};
  for (size_t value = 0; value < 256; ++value)
    for (size_t bit = 0; bit < 8; ++bit) table[value][bit] = Levels[(value >> (7 - bit)) & 1];
  return table;
}

using TByteLevels = std::array<std::array<uint8_t, 8>, 256>;

// Row Y of Source's grey levels, one byte a pixel; ByteLevels holds the
// levels of each byte of a one-bit Source.
void WriteLevelRow(const Bitmap& Source, const std::array<uint8_t, 256>& Levels, const TByteLevels& ByteLevels,
                   int32_t Y, uint8_t* To) {
  const int32_t w = Source.Width();
  const uint8_t* from = Source.ScanLine(Y);
  if (Source.BitsPerPixel() != 1) {
    for (int32_t x = 0; x < w; ++x) To[x] = Levels[from[x]];
    return;
  }
  const auto wholeBytes = static_cast<size_t>(w / 8);
  for (size_t i = 0; i < wholeBytes; ++i) std::memcpy(To + 8 * i, ByteLevels[from[i]].data(), 8);
  if (w % 8 != 0) std::memcpy(To + 8 * wholeBytes, ByteLevels[from[wholeBytes]].data(), static_cast<size_t>(w % 8));
}

TByteLevels ByteLevelsOf(const Bitmap& Source, const std::array<uint8_t, 256>& Levels) {
  return Source.BitsPerPixel() == 1 ? ByteLevels(Levels) : TByteLevels{};
}

// Source's grey levels as coverage, one byte a pixel. A black and white
// picture too: the drawing layer filters a surface of bytes several times
// faster than one of bits, to the same values, which outweighs the larger
// surface.
SurfacePtr LevelSurface(const Bitmap& Source, const std::array<uint8_t, 256>& Levels) {
  const int32_t w = Source.Width(), h = Source.Height();
  // Every byte of the surface is written below, its rows' padding too.
  SurfacePtr surface = NewSurfaceToOverwrite(CAIRO_FORMAT_A8, w, h);
  if (!surface) return nullptr;
  cairo_surface_flush(surface.get());
  const TByteLevels byteLevels = ByteLevelsOf(Source, Levels);
  const size_t padding = static_cast<size_t>(cairo_image_surface_get_stride(surface.get()) - w);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* to = SurfaceRow(surface.get(), y);
    std::memset(to + w, 0, padding);
    WriteLevelRow(Source, Levels, byteLevels, y, to);
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// A one-bit surface of Width x Height covered everywhere.
SurfacePtr FullCoverage(int32_t Width, int32_t Height) {
  SurfacePtr surface = NewAlphaSurface(CAIRO_FORMAT_A1, Width, Height);
  if (!surface) return nullptr;
  std::memset(cairo_image_surface_get_data(surface.get()), 0xFF,
              static_cast<size_t>(cairo_image_surface_get_stride(surface.get())) * static_cast<size_t>(Height));
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// Draw's painting of Picture on Target, a one-byte surface.
bool DrawOnCoverage(cairo_surface_t* Picture, cairo_surface_t* Target, const TPictureDraw& Draw) {
  GdiPlusImage image;
  image.Pixels.reset(cairo_surface_reference(Picture));
  GdiPlusImage target;
  target.Pixels.reset(cairo_surface_reference(Target));
  GdiPlusGraphics* graphics = nullptr;
  if (GdipGetImageGraphicsContext(&target, &graphics) != GdipStatus::Ok) return false;
  const bool drawn = Draw(graphics, &image) == GdipStatus::Ok;
  GdipDeleteGraphics(graphics);
  cairo_surface_flush(Target);
  return drawn;
}

}  // namespace

bool HoldsGrayIndexes(const Bitmap& Source) {
  std::array<uint8_t, 256> levels{};
  return GrayLevels(Source, levels);
}

namespace {

// Up to this many times smaller, a picture drawn over a rectangle of whole
// pixels covers each of them wholly: a pixel's weights along either axis
// are whole fractions that sum to exactly one, and the rounding of their
// products, half a step at most each, cannot take the full coverage of 255
// below its last half step unless more than 257 of them fall on one pixel,
// which wants more than 16 along an axis: a filter twice as wide as the
// picture's shrink, and three pixels more, weighs 15. (A drawing that is not
// made smaller weighs at most four pixels.)
constexpr double kWhollyCoveringShrink = 6;

// The coverage Draw leaves on a Width x Height bitmap, in a one-byte surface.
SurfacePtr CoverageOf(int32_t SourceWidth, int32_t SourceHeight, int32_t Width, int32_t Height,
                      const TPictureDraw& Draw, const TGrayDrawExtent& Extent) {
  SurfacePtr cover = NewAlphaSurface(CAIRO_FORMAT_A8, Width, Height);
  if (!cover) return nullptr;
  if (Extent.Shrink > kWhollyCoveringShrink) {
    SurfacePtr whole = FullCoverage(SourceWidth, SourceHeight);
    return whole && DrawOnCoverage(whole.get(), cover.get(), Draw) ? std::move(cover) : nullptr;
  }
  const int32_t left = std::clamp(Extent.Left, 0, Width), right = std::clamp(Extent.Right, left, Width);
  for (int32_t y = std::max(Extent.Top, 0); y < std::min(Extent.Bottom, Height); ++y)
    std::memset(SurfaceRow(cover.get(), y) + left, 0xFF, static_cast<size_t>(right - left));
  cairo_surface_mark_dirty(cover.get());
  return cover;
}

// What each coverage leaves of the background's three channels, rounded
// as the drawing layer rounds it.
using TShownBackground = std::array<std::array<uint8_t, 3>, 256>;

TShownBackground ShownBackground(TColor Background) {
  const uint8_t under[3] = {GetBValue(Background), GetGValue(Background), GetRValue(Background)};
  TShownBackground shown{};
  for (uint32_t covered = 0; covered < 256; ++covered) {
    for (size_t c = 0; c < 3; ++c) {
      const uint32_t t = under[c] * (255 - covered) + 0x80;
      shown[covered][c] = static_cast<uint8_t>(((t >> 8) + t) >> 8);
    }
  }
  return shown;
}

// One row of the opaque picture drawn over the background: each channel is
// the picture's filtered level plus what its coverage leaves of the
// background.
void LayRowOver(const uint8_t* Levels, const uint8_t* Cover, const TShownBackground& Shown, int32_t Width,
                uint8_t* To) {
  for (int32_t x = 0; x < Width; ++x, To += 3) {
    const std::array<uint8_t, 3>& left = Shown[Cover[x]];
    for (size_t c = 0; c < 3; ++c) To[c] = static_cast<uint8_t>(std::min<uint32_t>(255, Levels[x] + left[c]));
  }
}

void LayOver(cairo_surface_t* Levels, cairo_surface_t* Cover, TColor Background, Bitmap& Out) {
  const TShownBackground shown = ShownBackground(Background);
  for (int32_t y = 0; y < Out.Height(); ++y)
    LayRowOver(SurfaceRow(Levels, y), SurfaceRow(Cover, y), shown, Out.Width(), Out.ScanLine(y));
}

// The picture stretched over the whole bitmap, filtered row by row as the
// drawing layer filters it: neither the picture's levels nor the filtered
// levels and coverage are ever held whole. False when the layer's drawing
// is not one computed so.
bool StretchOver(const Bitmap& Source, const std::array<uint8_t, 256>& Levels, int32_t Width, int32_t Height,
                 TColor Background, Bitmap& Out) {
  Bitmap result;
  std::string error;
  if (!result.SetSizeToOverwrite(Width, Height, TPixelFormat::pf24bit, error)) return false;
  const TByteLevels byteLevels = ByteLevelsOf(Source, Levels);
  const TShownBackground shown = ShownBackground(Background);
  const auto rows = [&](int32_t Y, uint8_t* To) { WriteLevelRow(Source, Levels, byteLevels, Y, To); };
  const auto take = [&](int32_t Y, const uint8_t* Filtered, const uint8_t* Cover) {
    LayRowOver(Filtered, Cover, shown, Width, result.ScanLine(Y));
  };
  if (!StretchLevels(Source.Width(), Source.Height(), rows, Width, Height, take)) return false;
  Out = std::move(result);
  return true;
}

}  // namespace

bool PaintGrayPicture(const Bitmap& Source, int32_t Width, int32_t Height, TColor Background, const TPictureDraw& Draw,
                      const TGrayDrawExtent& Extent, Bitmap& Out) {
  std::array<uint8_t, 256> levels{};
  if (!GrayLevels(Source, levels)) return false;
  if (Extent.Stretched && StretchOver(Source, levels, Width, Height, Background, Out)) return true;
  SurfacePtr value = NewAlphaSurface(CAIRO_FORMAT_A8, Width, Height);
  {
    SurfacePtr picture = LevelSurface(Source, levels);
    if (!picture || !value || !DrawOnCoverage(picture.get(), value.get(), Draw)) return false;
  }
  SurfacePtr cover = CoverageOf(Source.Width(), Source.Height(), Width, Height, Draw, Extent);
  Bitmap result;
  std::string error;
  if (!cover || !result.SetSizeToOverwrite(Width, Height, TPixelFormat::pf24bit, error)) return false;
  LayOver(value.get(), cover.get(), Background, result);
  Out = std::move(result);
  return true;
}

}  // namespace platform
