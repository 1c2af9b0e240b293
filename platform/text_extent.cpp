#include "platform/text_extent.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "platform/freetype_face.h"

namespace platform {

namespace {

// The font's Windows ascent and descent in font units; the horizontal header's
// values when the font has no OS/2 table.
std::pair<double, double> CellMetrics(FT_Face Face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
    return {os2->usWinAscent, os2->usWinDescent};
  return {static_cast<double>(Face->ascender), -static_cast<double>(Face->descender)};
}

double EmPixels(const TFont& Font, double CellUnits, double UnitsPerEm) {
  if (Font.Height() < 0) return -static_cast<double>(Font.Height());
  if (Font.Height() == 0) return FontPixelHeight(12);
  if (CellUnits <= 0) return Font.Height();
  return Font.Height() * UnitsPerEm / CellUnits;
}

// The next code point of Text from Pos, a lone surrogate standing for itself.
char32_t NextCodePoint(const std::u16string& Text, size_t& Pos) {
  const char16_t unit = Text[Pos++];
  if (unit >= 0xD800 && unit < 0xDC00 && Pos < Text.size() && Text[Pos] >= 0xDC00 && Text[Pos] < 0xE000) {
    const char16_t low = Text[Pos++];
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
  }
  return unit;
}

}  // namespace

TSize TextExtent(const TFont& Font, const std::u16string& Text) {
  platform::Font request;
  request.Name = Font.Name;
  request.Bold = Font.Style.Contains(TFontStyle::fsBold);
  request.Italic = Font.Style.Contains(TFontStyle::fsItalic);
  request.Charset = Font.Charset;
  request.Size = Font.Size();
  const std::optional<FreeTypeFace> font_face = FreeTypeFace::Open(request);
  if (!font_face) return {};
  const FT_Face face = font_face->Get();
  const double units_per_em = face->units_per_EM;
  if (units_per_em <= 0) return {};
  const auto [ascent, descent] = CellMetrics(face);
  const double scale = EmPixels(Font, ascent + descent, units_per_em) / units_per_em;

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
