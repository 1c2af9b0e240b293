// Glyph name to Unicode look-ups over the built-in glyph lists.
//
// A packed list starts with 58 24-bit little-endian entries, one for each
// first byte 'A' (65) to 'z' (122): the 1-based position of the first entry
// whose name starts with that byte (a byte that starts no name points at the
// next group). The entries follow sorted by name bytes: a length byte, the
// name, and its 16-bit little-endian Unicode value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

// The Adobe Glyph List's value for Name; 0 for a name it does not hold
// (".notdef", "uniXXXX" forms and empty names included).
char16_t GlyphNameToUnicode(const std::string& Name);
// The same over the ZapfDingbats glyph names ("a1" ... "a191").
char16_t DingbatsGlyphNameToUnicode(const std::string& Name);

// The text a font program's glyph name stands for, by the common rules for
// naming glyphs: what follows the first period names a variant and is
// dropped; underscores part the characters of a ligature; each part is a
// name of the glyph list, "uni" with groups of four upper-case hex digits,
// or "u" with four to six of them. Empty when a part is none of these or
// names a surrogate or a value beyond Unicode, and for ".notdef".
std::u16string GlyphNameText(std::string_view Name);

// The look-up itself, over any list in the packed form.
char16_t PackedGlyphListLookup(std::string_view List, std::string_view Name);

// A packed list with the position of each entry, searched by halves: a font
// looks up all its 256 codes, and a scan of a letter's group costs hundreds
// of comparisons each. Answers as PackedGlyphListLookup does.
class TIndexedGlyphList {
 public:
  explicit TIndexedGlyphList(std::string List);
  char16_t Lookup(std::string_view Name) const;

 private:
  std::string FList;
  // Where each well-formed entry starts, in the list's order.
  std::vector<uint32_t> FEntries;
  // Whether the entries are in name order, as the packed form promises; a
  // list that breaks the promise is scanned as it always was.
  bool FSorted = false;
};

}  // namespace pdf
