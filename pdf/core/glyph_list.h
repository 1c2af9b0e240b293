// Glyph name to Unicode look-ups over the built-in glyph lists.
//
// A packed list starts with 58 24-bit little-endian entries, one for each
// first byte 'A' (65) to 'z' (122): the 1-based position of the first entry
// whose name starts with that byte (a byte that starts no name points at the
// next group). The entries follow sorted by name bytes: a length byte, the
// name, and its 16-bit little-endian Unicode value.
#pragma once

#include <string>
#include <string_view>

namespace pdf {

// The Adobe Glyph List's value for Name; 0 for a name it does not hold
// (".notdef", "uniXXXX" forms and empty names included).
char16_t GlyphNameToUnicode(const std::string& Name);
// The same over the ZapfDingbats glyph names ("a1" ... "a191").
char16_t DingbatsGlyphNameToUnicode(const std::string& Name);

// The look-up itself, over any list in the packed form.
char16_t PackedGlyphListLookup(std::string_view List, std::string_view Name);

}  // namespace pdf
