#include "platform/drawing/text_extent.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <array>
#include <bitset>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/runtime/checked_number.h"
#include "platform/runtime/freetype_face.h"

namespace platform {

namespace {

// A code point's advance in font units, with whether the font maps it; none
// when the font gives no advance, and the character then counts for nothing.
struct TAdvance {
  double Units = 0.0;
  bool InFont = false;
};

// Code points below this have their advances in a table of each face.
constexpr char32_t kLatinCodes = 256;

// Glyph 0 (the font's missing-glyph shape) stands for unmapped characters.
std::optional<TAdvance> AdvanceOf(FT_Face Face, char32_t Code) {
  const FT_UInt glyph = FT_Get_Char_Index(Face, Code);
  FT_Fixed advance = 0;
  if (FT_Get_Advance(Face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return std::nullopt;
  return TAdvance{static_cast<double>(advance), glyph != 0};
}

// Letters of the scripts a word processor shapes, joining them (Arabic,
// Syriac, N'Ko, Mongolian) or combining them into clusters (the Indic
// scripts, Tibetan, Myanmar, Khmer): the shaped text is narrower or wider
// than the advances of the letters alone. Presentation forms are shaped
// already, and Hebrew and Thai set their letters one by one.
bool Shaped(char32_t Code) {
  return (Code >= 0x0600 && Code <= 0x08FF && !(Code >= 0x0780 && Code <= 0x07BF)) ||  // but Thaana
         (Code >= 0x0900 && Code <= 0x0DFF) || (Code >= 0x0F00 && Code <= 0x109F) || (Code >= 0x1780 && Code <= 0x18AF);
}

// Each advance of Text through Add.
template <typename TAdd>
void ForEachAdvance(FT_Face Face, const std::u16string& Text, TAdd Add) {
  for (size_t pos = 0; pos < Text.size();) {
    if (const std::optional<TAdvance> advance = AdvanceOf(Face, NextCodePoint(Text, pos)))
      Add(advance->Units, advance->InFont);
  }
}

}  // namespace

TSize TextExtent(const TFont& Font, const std::u16string& Text) {
  const std::optional<ScreenFace> screen = OpenScreenFace(Font);
  if (!screen) return {};
  const double scale = screen->Scale;

  TSize size;
  size.cy = RoundOrZero(screen->Ascent * scale) + RoundOrZero(screen->Descent * scale);
  int64_t width = 0;
  ForEachAdvance(screen->Face.Get(), Text, [&](double advance, bool) { width += RoundOrZero(advance * scale); });
  size.cx = static_cast<int32_t>(std::min<int64_t>(width, std::numeric_limits<int32_t>::max()));
  return size;
}

// The faces opened so far, by what selects a face and its scale, each with
// the advances of the code points it has measured: a document measures the
// same few characters over and over, and each costs a search of the font's
// character map.
struct TAdvanceWidths::TFaces {
  using TKey = std::tuple<std::string, bool, bool, uint8_t, int32_t>;
  struct TOpened {
    std::optional<ScreenFace> Screen;
    // Most text is Latin: the first code points' advances in a table, looked
    // up without hashing, the rest in a map.
    std::array<std::optional<TAdvance>, kLatinCodes> Latin;
    std::bitset<kLatinCodes> LatinMeasured;
    std::unordered_map<char32_t, std::optional<TAdvance>> Advances;

    const std::optional<TAdvance>& Advance(char32_t Code) {
      if (Code < kLatinCodes) {
        if (!LatinMeasured[Code]) {
          Latin[Code] = AdvanceOf(Screen->Face.Get(), Code);
          LatinMeasured[Code] = true;
        }
        return Latin[Code];
      }
      auto [at, fresh] = Advances.try_emplace(Code);
      if (fresh) at->second = AdvanceOf(Screen->Face.Get(), Code);
      return at->second;
    }
  };
  std::map<TKey, TOpened> Opened;
};

TAdvanceWidths::TAdvanceWidths() : FFaces(std::make_unique<TFaces>()) {}

TAdvanceWidths::~TAdvanceWidths() = default;

std::optional<double> TAdvanceWidths::Of(const TFont& Font, const std::u16string& Text) {
  const TFaces::TKey key{Font.Name, Font.Style.Contains(TFontStyle::fsBold), Font.Style.Contains(TFontStyle::fsItalic),
                         Font.Charset, Font.Height()};
  auto it = FFaces->Opened.find(key);
  if (it == FFaces->Opened.end()) {
    it = FFaces->Opened.try_emplace(key).first;
    it->second.Screen = OpenScreenFace(Font);
  }
  TFaces::TOpened& opened = it->second;
  if (!opened.Screen) return std::nullopt;
  double units = 0.0;
  bool mapped = true;
  for (size_t pos = 0; pos < Text.size();) {
    const char32_t code = NextCodePoint(Text, pos);
    if (Shaped(code)) return std::nullopt;
    const std::optional<TAdvance>& advance = opened.Advance(code);
    if (!advance) continue;
    units += advance->Units;
    mapped = mapped && advance->InFont;
  }
  if (!mapped) return std::nullopt;
  return units * opened.Screen->Scale;
}

std::optional<double> TextAdvanceWidth(const TFont& Font, const std::u16string& Text) {
  return TAdvanceWidths().Of(Font, Text);
}

}  // namespace platform
