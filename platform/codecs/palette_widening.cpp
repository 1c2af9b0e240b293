/*
 * Turns 1-bit and 8-bit palette bitmaps into 24-bit ones by looking each index up in a table of B,
 * G, R bytes, and makes BMP files from the result.
 */
#include "platform/codecs/palette_widening.h"

#include <array>
#include <cstring>
#include <string>

namespace platform {

bool HoldsPaletteIndexes(const Bitmap& Source) {
  return Source.PixelFormat() == TPixelFormat::pf1bit || Source.PixelFormat() == TPixelFormat::pf8bit;
}

bool WidenTo24(const Bitmap& Source, Bitmap& Out) {
  if (Source.Empty() || !HoldsPaletteIndexes(Source)) return false;
  Bitmap widened;
  std::string error;
  // Every pixel is written below; the padding is zeroed by the sizing.
  if (!widened.SetSizeToOverwrite(Source.Width(), Source.Height(), TPixelFormat::pf24bit, error)) return false;
  // The palette as B, G, R bytes, made once for the whole bitmap.
  std::array<std::array<uint8_t, 3>, 256> colours{};
  // The table has all 256 entries, so no index reads outside it, however short the palette.
  for (size_t i = 0; i < colours.size(); ++i) {
    const TColor c = i < Source.Palette.size() ? Source.Palette[i] : clBlack;
    colours[i] = {GetBValue(c), GetGValue(c), GetRValue(c)};
  }
  const bool oneBit = Source.PixelFormat() == TPixelFormat::pf1bit;
  for (int32_t y = 0; y < Source.Height(); ++y) {
    const uint8_t* from = Source.ScanLine(y);
    uint8_t* to = widened.ScanLine(y);
    for (int32_t x = 0; x < Source.Width(); ++x, to += 3) {
      // The leftmost pixel is the byte's highest bit: x = 10 reads byte 1 shifted right by 5.
      const uint8_t index = oneBit ? (from[x >> 3] >> (7 - (x & 7))) & 1 : from[x];
      std::memcpy(to, colours[index].data(), 3);
    }
  }
  widened.XPelsPerMeter = Source.XPelsPerMeter;
  widened.YPelsPerMeter = Source.YPelsPerMeter;
  widened.Transparent = Source.Transparent;
  widened.TransparentColor = Source.TransparentColor;
  // Out changes only here, after the last use of Source, so a failure leaves it as it was.
  Out = std::move(widened);
  return true;
}

std::string SaveToColourBMP(const Bitmap& Source) {
  Bitmap widened;
  // A bitmap whose widened copy could not be sized is also saved in its own form.
  return WidenTo24(Source, widened) ? widened.SaveToBMP() : Source.SaveToBMP();
}

}  // namespace platform
