// Reading CMap program text (an embedded CMap stream) into a character-code map.
#pragma once

#include <functional>
#include <string>

#include "pdf/core/cmap.h"

namespace pdf {

// Gives the text of the CMap that a "usecmap" names; false when it is unknown.
using TCMapTextSource = std::function<bool(const std::string& CMapName, std::string& Text)>;

// Hostile text is cut down to these bounds; what lies beyond them is dropped.
// A chain of usecmap (or a map that uses itself) brings in at most
// kMaxUseCMaps maps in all.
inline constexpr int kMaxUseCMaps = 8;
inline constexpr size_t kMaxCMapMappings = size_t{1} << 18;

// Replaces the content of CMap with the text's codespace ranges, CID mappings
// (cidrange, cidchar: 2-byte big-endian CIDs) and Unicode mappings (bfrange,
// bfchar: the UTF-16 bytes; a bfrange string destination counts up in its
// last unit, an array gives one destination per code) and takes its CMapName.
// A "usecmap" brings in the named map through UseCMap; the text's own
// mappings take precedence over it. Codes are 1 to 4 bytes, CIDs at most
// 0xFFFF, destinations at most 64 bytes; entries outside that are skipped.
// The result tells whether anything was read.
bool ParseCMapText(const std::string& Text, TRaderiPDFLibraryCMap& CMap, const TCMapTextSource& UseCMap = {});

}  // namespace pdf
