/*
 * Turns glyph names into Unicode values by searching packed lists, which are inflated from
 * built-in resources on first use and then kept. TIndexedGlyphList records where each entry starts
 * and searches by halves; when the entries are not in strict order it falls back to the linear
 * scan of PackedGlyphListLookup. GlyphNameText builds on the same look-up, splitting a name into
 * parts and also accepting hexadecimal forms. In the single-character look-ups 0 means that no
 * value was found.
 */
#include "pdf/core/glyph_list.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "pdf/core/flate.h"
#include "pdf/core/font_resources.h"
#include "platform/runtime/unicode_transcoders.h"

namespace pdf {

namespace {

constexpr unsigned char kFirstLetter = 'A';
constexpr unsigned char kLastLetter = 'z';
// 58 slots of 3 bytes make 174, which is also the offset of the first entry.
constexpr size_t kIndexSize = (kLastLetter - kFirstLetter + 1) * 3;

// The index range 'A' to 'z' also spans six characters that are no letters, such as '_', so a
// range check alone would let them in.
bool IsAsciiLetter(unsigned char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }

uint32_t ReadLE(std::string_view S, size_t Pos, int Bytes) {
  uint32_t value = 0;
  // Runs from the last byte to the first, so the bytes 41 00 read as 0x0041.
  for (int i = Bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(S[Pos + static_cast<size_t>(i)]);
  return value;
}

const TIndexedGlyphList& GlyphList() {
  static const TIndexedGlyphList list(InflateResource(GlyphListResource()));
  return list;
}

const TIndexedGlyphList& DingbatsGlyphList() {
  static const TIndexedGlyphList list(InflateResource(DingbatsGlyphListResource()));
  return list;
}

std::string_view EntryName(std::string_view List, uint32_t Pos) {
  return List.substr(Pos + 1, static_cast<unsigned char>(List[Pos]));
}

// The value of Digits as hexadecimal; nothing when one is no hex digit.
// Lower-case letters are not taken: names such as "uface" are words.
std::optional<uint32_t> HexValue(std::string_view Digits) {
  uint32_t value = 0;
  for (const char c : Digits) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    // Cannot overflow with the present callers, which pass at most six digits, or 24 bits.
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

// Appends the text of one part of a glyph name; false when it names none.
bool AppendNamePart(std::string_view Part, std::u16string& Text) {
  // The list comes first, so a listed name that begins with "u" or "uni" is not read as
  // hexadecimal.
  if (const char16_t listed = GlyphList().Lookup(Part); listed != 0) {
    Text += listed;
    return true;
  }
  // "uni00410042" has eight digits and appends "AB". A bad later group fails after earlier ones
  // were appended; GlyphNameText then discards the whole text.
  if (Part.starts_with("uni") && Part.size() > 3 && (Part.size() - 3) % 4 == 0) {
    for (size_t at = 3; at < Part.size(); at += 4) {
      const std::optional<uint32_t> value = HexValue(Part.substr(at, 4));
      if (!value || !platform::AppendCodePoint(*value, Text)) return false;
    }
    return true;
  }
  if (Part.starts_with('u') && Part.size() >= 5 && Part.size() <= 7) {
    const std::optional<uint32_t> value = HexValue(Part.substr(1));
    return value && platform::AppendCodePoint(*value, Text);
  }
  return false;
}

}  // namespace

char16_t PackedGlyphListLookup(std::string_view List, std::string_view Name) {
  if (Name.empty() || List.size() < kIndexSize) return 0;
  unsigned char first = static_cast<unsigned char>(Name[0]);
  if (!IsAsciiLetter(first)) return 0;
  // Positions are 1-based so that 0 can mean no entry; 'B' reads its slot at offset 3.
  uint32_t position = ReadLE(List, static_cast<size_t>(first - kFirstLetter) * 3, 3);
  if (position == 0) return 0;
  size_t pos = position - 1;
  while (pos < List.size()) {
    size_t length = static_cast<unsigned char>(List[pos]);
    // An entry takes its length byte, the name and two value bytes. Checking this first keeps the
    // reads below inside the list, and refusing length 0 makes entry[0] valid.
    if (length == 0 || List.size() - pos < length + 3) return 0;
    std::string_view entry = List.substr(pos + 1, length);
    // Reaching another first letter ends the group; this also covers a slot that points at the
    // next group.
    if (static_cast<unsigned char>(entry[0]) != first) return 0;
    if (entry == Name) return static_cast<char16_t>(ReadLE(List, pos + 1 + length, 2));
    pos += length + 3;
  }
  return 0;
}

TIndexedGlyphList::TIndexedGlyphList(std::string List) : FList(std::move(List)) {
  const std::string_view list(FList);
  // Positions are stored in 32 bits, hence the upper limit. Returning here leaves FSorted false,
  // so Lookup uses the scan.
  if (list.size() < kIndexSize || list.size() > UINT32_MAX) return;
  size_t pos = kIndexSize;
  while (pos < list.size()) {
    const size_t length = static_cast<unsigned char>(list[pos]);
    if (length == 0 || list.size() - pos < length + 3) break;
    FEntries.push_back(static_cast<uint32_t>(pos));
    pos += length + 3;
  }
  // Equal names too would make the first of them the scan's answer.
  FSorted = std::ranges::adjacent_find(FEntries, [list](uint32_t A, uint32_t B) {
              return EntryName(list, A) >= EntryName(list, B);
            }) == FEntries.end();
}

char16_t TIndexedGlyphList::Lookup(std::string_view Name) const {
  if (!FSorted) return PackedGlyphListLookup(FList, Name);
  // The scan answers only names that start with a letter.
  if (Name.empty() || !IsAsciiLetter(static_cast<unsigned char>(Name[0]))) return 0;
  const std::string_view list(FList);
  // Finds the first entry not less than Name, which may be a different name, so equality is
  // checked next. Names compare as unsigned bytes, the order the constructor verified.
  const auto found = std::ranges::lower_bound(FEntries, Name, {},
                                              [list](uint32_t Pos) { return EntryName(list, Pos); });
  if (found == FEntries.end() || EntryName(list, *found) != Name) return 0;
  return static_cast<char16_t>(ReadLE(list, *found + 1 + static_cast<unsigned char>(list[*found]), 2));
}

char16_t GlyphNameToUnicode(const std::string& Name) { return GlyphList().Lookup(Name); }

char16_t DingbatsGlyphNameToUnicode(const std::string& Name) { return DingbatsGlyphList().Lookup(Name); }

std::u16string GlyphNameText(std::string_view Name) {
  const std::string_view base = Name.substr(0, Name.find('.'));
  std::u16string text;
  size_t start = 0;
  // The "<=" lets an empty last part be tested and refused: "f_" fails on its second part, and
  // ".notdef" on its only one. "f_i.alt" drops ".alt" and gives "fi".
  while (start <= base.size()) {
    const size_t end = std::min(base.find('_', start), base.size());
    if (!AppendNamePart(base.substr(start, end - start), text)) return {};
    start = end + 1;
  }
  return text;
}

}  // namespace pdf
