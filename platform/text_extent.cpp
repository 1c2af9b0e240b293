/*
 * Measures text from unhinted advances in font units, in two ways. TextExtent rounds each advance
 * to pixels before adding, which gives the cell a drawing needs; TAdvanceWidths::Of adds first and
 * scales once, which gives a fractional width. Both walk the text through ForEachAdvance, but only
 * Of refuses text the font does not fully map.
 */
#include "platform/text_extent.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "platform/freetype_face.h"

namespace platform {

namespace {

// Each advance of Text in font units through Add, with whether the font maps
// the character; glyph 0 (the font's missing-glyph shape) stands for unmapped
// characters.
template <typename TAdd>
void ForEachAdvance(FT_Face Face, const std::u16string& Text, TAdd Add) {
  // NextCodePoint moves pos, so the continue after a failed advance still goes on to the next
  // character.
  for (size_t pos = 0; pos < Text.size();) {
    const FT_UInt glyph = FT_Get_Char_Index(Face, NextCodePoint(Text, pos));
    FT_Fixed advance = 0;
    if (FT_Get_Advance(Face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) continue;
    Add(static_cast<double>(advance), glyph != 0);
  }
}

}  // namespace

TSize TextExtent(const TFont& Font, const std::u16string& Text) {
  const std::optional<ScreenFace> screen = OpenScreenFace(Font);
  if (!screen) return {};
  const double scale = screen->Scale;

  TSize size;
  size.cy = RoundedPixels(screen->Ascent * scale) + RoundedPixels(screen->Descent * scale);
  int64_t width = 0;
  ForEachAdvance(screen->Face.Get(), Text, [&](double advance, bool) { width += RoundedPixels(advance * scale); });
  // Summed in 64 bits and capped, so that a very long text cannot wrap to a negative width.
  size.cx = static_cast<int32_t>(std::min<int64_t>(width, std::numeric_limits<int32_t>::max()));
  return size;
}

// The faces opened so far, by what selects a face and its scale.
struct TAdvanceWidths::TFaces {
  using TKey = std::tuple<std::string, bool, bool, uint8_t, int32_t>;
  // A face that failed to open is kept too, as an empty optional, and is not tried again.
  std::map<TKey, std::optional<ScreenFace>> Opened;
};

TAdvanceWidths::TAdvanceWidths() : FFaces(std::make_unique<TFaces>()) {}

TAdvanceWidths::~TAdvanceWidths() = default;

std::optional<double> TAdvanceWidths::Of(const TFont& Font, const std::u16string& Text) {
  const TFaces::TKey key{Font.Name, Font.Style.Contains(TFontStyle::fsBold), Font.Style.Contains(TFontStyle::fsItalic),
                         Font.Charset, Font.Height()};
  auto it = FFaces->Opened.find(key);
  if (it == FFaces->Opened.end()) it = FFaces->Opened.emplace(key, OpenScreenFace(Font)).first;
  const std::optional<ScreenFace>& screen = it->second;
  if (!screen) return std::nullopt;
  double units = 0.0;
  bool mapped = true;
  ForEachAdvance(screen->Face.Get(), Text, [&](double advance, bool inFont) {
    units += advance;
    mapped = mapped && inFont;
  });
  if (!mapped) return std::nullopt;
  // Three advances of 540 units at a scale of 0.01 give 16.2 here, where TextExtent would round
  // each 5.4 first.
  return units * screen->Scale;
}

std::optional<double> TextAdvanceWidth(const TFont& Font, const std::u16string& Text) {
  // The cache lives for this call only; for many texts, keep one TAdvanceWidths.
  return TAdvanceWidths().Of(Font, Text);
}

}  // namespace platform
