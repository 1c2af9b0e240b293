/*
 * Sorts a glyph name into its form by trying the numbered prefixes in turn, then "PS:", and
 * otherwise leaves it plain. The result's Name is a view into the caller's text, which must
 * outlive it.
 */
#include "pdf/fonts/font_rasterizer.h"

#include <charconv>

namespace pdf {

namespace {

bool ReadNumber(std::string_view Text, int Base, uint32_t& Value) {
  if (Text.empty()) return false;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value, Base);
  // from_chars stops at the first character it cannot use, so the end check is what rejects "12x".
  return error == std::errc() && end == Text.data() + Text.size();
}

}  // namespace

TPDFGlyphName ParseGlyphName(std::string_view CharName) {
  TPDFGlyphName result;
  result.Name = CharName;
  auto numbered = [&](std::string_view Prefix, int Base, TPDFGlyphNameKind Kind) {
    if (!CharName.starts_with(Prefix)) return false;
    const std::string_view digits = CharName.substr(Prefix.size());
    // Exactly four digits: "U+0041" gives 0x41, while "U+41" stays a plain name.
    if (Base == 16 && digits.size() != 4) return false;
    uint32_t value = 0;
    if (!ReadNumber(digits, Base, value)) return false;
    result.Kind = Kind;
    result.Value = value;
    result.Name = {};
    return true;
  };
  if (numbered("U+", 16, TPDFGlyphNameKind::gnUnicode) || numbered("CID:", 10, TPDFGlyphNameKind::gnCode) ||
      numbered("GID:", 10, TPDFGlyphNameKind::gnGlyph))
    return result;
  if (CharName.starts_with("PS:")) {
    result.Kind = TPDFGlyphNameKind::gnPost;
    result.Name = CharName.substr(3);
  }
  return result;
}

}  // namespace pdf
