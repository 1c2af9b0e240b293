/*
 * Stores charstrings in parallel name and value lists, with a map from name to index for lookup.
 */
#include "pdf/fonts/charstring_program.h"

#include "pdf/fonts/font_rasterizer.h"

namespace pdf {

void TPDFCharStringProgram::AddCharString(const std::string& Name, std::string Value) {
  // Runs before the pushes, while size() is still the new entry's index. A repeated name keeps its
  // first index.
  CharStringIndex.try_emplace(Name, static_cast<int32_t>(CharStringNames.size()));
  CharStringNames.push_back(Name);
  CharStringValues.push_back(std::move(Value));
}

void TPDFCharStringProgram::ClearCharStrings() {
  CharStringNames.clear();
  CharStringValues.clear();
  CharStringIndex.clear();
}

int32_t TPDFCharStringProgram::FindCharString(const std::string& Name) const {
  if (const auto it = CharStringIndex.find(Name); it != CharStringIndex.end()) return it->second;
  const TPDFGlyphName glyph = ParseGlyphName(Name);
  if (glyph.Kind != TPDFGlyphNameKind::gnGlyph) return -1;
  // A parsed value of 5 tries "CID:5" first, then glyph index 5 if the list is long enough.
  if (const auto cid = CharStringIndex.find("CID:" + std::to_string(glyph.Value)); cid != CharStringIndex.end())
    return cid->second;
  return glyph.Value < CharStringNames.size() ? static_cast<int32_t>(glyph.Value) : -1;
}

int32_t TPDFCharStringProgram::FontDictOf(int32_t Index) const {
  return Index >= 0 && static_cast<size_t>(Index) < CIDSelect.size() ? CIDSelect[static_cast<size_t>(Index)] : -1;
}

}  // namespace pdf
