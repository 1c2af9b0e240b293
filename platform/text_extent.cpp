#include "platform/text_extent.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "platform/freetype_face.h"

namespace platform {

TSize TextExtent(const TFont& Font, const std::u16string& Text) {
  const std::optional<ScreenFace> screen = OpenScreenFace(Font);
  if (!screen) return {};
  const FT_Face face = screen->Face.Get();
  const double scale = screen->Scale;
  const double ascent = screen->Ascent;
  const double descent = screen->Descent;

  TSize size;
  size.cy = RoundedPixels(ascent * scale) + RoundedPixels(descent * scale);
  int64_t width = 0;
  for (size_t pos = 0; pos < Text.size();) {
    const FT_UInt glyph = FT_Get_Char_Index(face, NextCodePoint(Text, pos));
    FT_Fixed advance = 0;
    // Glyph 0 (the font's missing-glyph shape) stands for unmapped characters.
    if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) continue;
    width += RoundedPixels(static_cast<double>(advance) * scale);
  }
  size.cx = static_cast<int32_t>(std::min<int64_t>(width, std::numeric_limits<int32_t>::max()));
  return size;
}

}  // namespace platform
