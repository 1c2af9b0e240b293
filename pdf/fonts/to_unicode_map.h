// The Unicode map of a font: the entries of a ToUnicode CMap (or of an
// embedded encoding CMap, read for its code length only) and how they turn
// character codes into UTF-16 text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/core/font_const.h"

namespace pdf {

using TResultCodes = std::vector<int32_t>;

// A range of codes (StartCode = EndCode for one code) and the UTF-16 units of
// the text of StartCode; each further code of the range adds its distance
// from StartCode to the last unit. A unit of -1 marks a destination that
// could not be read.
struct TPDFCMapEntry {
  uint16_t StartCode = 0;
  uint16_t EndCode = 0;
  TResultCodes ResultCodes;
};

using TPDFCMap = std::vector<TPDFCMapEntry>;

// A destination of more units than this is malformed (a CMap destination
// holds at most 512 bytes) and reads as an unreadable one.
inline constexpr size_t MaxCMapDestinationUnits = 256;
// A map keeps at most this many entries (four per 16-bit code); the entries
// beyond are malformed data and dropped.
inline constexpr size_t MaxCMapEntries = size_t{1} << 18;

// Parses the text of a ToUnicode or encoding CMap into Map (cleared first).
// SingleByte tells whether the first codespace range has two-digit codes.
// Only bfrange/bfchar sections are read, or cidrange/cidchar ones when the
// map has no bf section at all. A map that uses another ("usecmap") may
// leave the codespace to it; any other map without one stays empty.
void ParseToUnicodeCMap(const std::string& CMapText, bool& SingleByte, TPDFCMap& Map);

// The name of the map a CMap text uses ("/Name usecmap"); empty without one.
std::string UseCMapName(const std::string& CMapText);

// The text of Code under Entry (Code within the entry's range).
std::u16string CMapEntryText(const TPDFCMapEntry& Entry, uint32_t Code);

// Overlays Map on the texts of codes 0..255: for each code the last entry
// that covers it gives its text.
TPDFCharsetWide ApplyToUnicodeMap(const TPDFCMap& Map, const TPDFCharsetWide& Texts);

}  // namespace pdf
