#include "pdf/fonts/glyph_texts.h"

#include <algorithm>

#include "pdf/core/glyph_list.h"

namespace pdf {

namespace {

// Characters that tell nothing of a glyph: controls, which fonts map to
// their blank or missing glyphs, and private-use values, which a symbol font
// gives every glyph in place of a character.
bool TellsNothing(uint32_t Value) {
  return Value < 0x20 || (Value >= 0x7F && Value <= 0x9F) || (Value >= 0xE000 && Value <= 0xF8FF) || Value == 0xFFFF;
}

bool TellsNothing(const std::u16string& Text) {
  return std::ranges::any_of(Text, [](char16_t C) { return TellsNothing(C); });
}

// The lowest character the font's Unicode map reaches each glyph from; 0 for
// a glyph it does not reach. Of the characters that share a glyph (a space
// and a no-break space) the lowest is the plainest.
std::vector<char16_t> UnicodeOfGlyphs(const TPDFTrueTypeParser& Font, size_t Glyphs) {
  std::vector<char16_t> unicode(Glyphs, 0);
  const int32_t map = Font.Findcmap(3, 1);
  if (map < 0) return unicode;
  const TPDFTTEncodingRecord& record = Font.Getcmap(map);
  for (size_t i = 0; i < record.Codes.size() && i < record.GlyfID.size(); ++i) {
    const uint16_t glyph = record.GlyfID[i];
    const char16_t code = record.Codes[i];
    if (glyph >= Glyphs || TellsNothing(code)) continue;
    if (unicode[glyph] == 0 || code < unicode[glyph]) unicode[glyph] = code;
  }
  return unicode;
}

}  // namespace

TPDFGlyphTexts::TPDFGlyphTexts(const TPDFTrueTypeParser& Font) {
  const size_t glyphs = static_cast<size_t>(std::max(0, Font.GlyphCount()));
  const std::vector<char16_t> unicode = UnicodeOfGlyphs(Font, glyphs);
  const std::vector<std::string_view>& names = Font.postTable().GlyphNames;
  std::vector<uint32_t> ends(glyphs, 0);
  for (size_t glyph = 1; glyph < glyphs; ++glyph) {
    if (unicode[glyph] != 0) {
      FUnits += unicode[glyph];
    } else if (glyph < names.size()) {
      const std::u16string text = GlyphNameText(names[glyph]);
      if (!TellsNothing(text)) FUnits += text;
    }
    ends[glyph] = static_cast<uint32_t>(FUnits.size());
  }
  if (!FUnits.empty()) FEnds = std::move(ends);
}

std::u16string TPDFGlyphTexts::Text(uint32_t Glyph) const {
  if (Glyph == 0 || Glyph >= FEnds.size()) return {};
  return FUnits.substr(FEnds[Glyph - 1], FEnds[Glyph] - FEnds[Glyph - 1]);
}

}  // namespace pdf
