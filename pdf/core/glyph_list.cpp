#include "pdf/core/glyph_list.h"

#include <cstdint>

#include "pdf/core/flate.h"
#include "pdf/core/font_resources.h"

namespace pdf {

namespace {

constexpr unsigned char kFirstLetter = 'A';
constexpr unsigned char kLastLetter = 'z';
constexpr size_t kIndexSize = (kLastLetter - kFirstLetter + 1) * 3;

bool IsAsciiLetter(unsigned char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }

uint32_t ReadLE(std::string_view S, size_t Pos, int Bytes) {
  uint32_t value = 0;
  for (int i = Bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(S[Pos + static_cast<size_t>(i)]);
  return value;
}

// The lists stay in their packed form: a look-up scans one letter's group.
const std::string& GlyphList() {
  static const std::string list = FlateDecodeString(std::string(GlyphListResource()));
  return list;
}

const std::string& DingbatsGlyphList() {
  static const std::string list = FlateDecodeString(std::string(DingbatsGlyphListResource()));
  return list;
}

}  // namespace

char16_t PackedGlyphListLookup(std::string_view List, std::string_view Name) {
  if (Name.empty() || List.size() < kIndexSize) return 0;
  unsigned char first = static_cast<unsigned char>(Name[0]);
  if (!IsAsciiLetter(first)) return 0;
  uint32_t position = ReadLE(List, static_cast<size_t>(first - kFirstLetter) * 3, 3);
  if (position == 0) return 0;
  size_t pos = position - 1;
  while (pos < List.size()) {
    size_t length = static_cast<unsigned char>(List[pos]);
    if (length == 0 || List.size() - pos < length + 3) return 0;
    std::string_view entry = List.substr(pos + 1, length);
    if (static_cast<unsigned char>(entry[0]) != first) return 0;
    if (entry == Name) return static_cast<char16_t>(ReadLE(List, pos + 1 + length, 2));
    pos += length + 3;
  }
  return 0;
}

char16_t GlyphNameToUnicode(const std::string& Name) { return PackedGlyphListLookup(GlyphList(), Name); }

char16_t DingbatsGlyphNameToUnicode(const std::string& Name) {
  return PackedGlyphListLookup(DingbatsGlyphList(), Name);
}

}  // namespace pdf
