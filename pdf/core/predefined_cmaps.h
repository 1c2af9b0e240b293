// The predefined CMaps of Japanese and Chinese composite fonts: splitting a
// shown string into codes, the Unicode text of one code, and 128 KB
// code-to-Unicode tables (two big-endian bytes per 16-bit code).
//
// The built-in tables (resource numbers) are kept in a cache from their
// first use to the end of the program:
//   11101 Adobe-Japan1 CID -> Unicode text, CIDs 0 to 15443
//   11102 90msp-RKSJ-H code -> CID          11103 90ms-RKSJ-H code -> CID
//   11104 Shift-JIS code -> Unicode         11105 GBK code -> Unicode
//   11106 Adobe-Korea1, 11107 Adobe-GB1, 11108 Adobe-CNS1 CID -> Unicode text
//   11109 and up: code -> CID of the other horizontal predefined CMaps of
//   the four collections (PredefinedCMapIndex names them all)
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pdf/core/cmap.h"

namespace pdf {

// A new map loaded from the built-in table ResID; empty when its data does
// not inflate. Raises std::out_of_range for a number that is not built in.
std::unique_ptr<TRaderiPDFLibraryCMap> LoadPredefinedCMap(int32_t ResID);

// The predefined Unicode CMaps, whose codes are UTF-16 units themselves
// (UniJIS, UniGB, UniCNS and UniKS, each UCS2 and UTF16, -H and -V).
bool IsPredefinedUnicodeCMap(const std::string& CMapName);

// Splits Text into the codes of CMapName. Identity-H/V and the Unicode CMaps
// take big-endian byte pairs (an odd last byte is dropped; a surrogate pair
// gives two codes); every other predefined CMap of the Japan1, GB1, CNS1 and
// Korea1 collections takes 1- and 2-byte codes by its table, skipping
// unmapped byte pairs and codes longer than two bytes. A vertical CMap splits
// as its horizontal twin. False, with Codes left as it was, for any other
// name. CIDSystemInfo is not consulted.
bool SplitCMapCodes(const std::string& CMapName, const std::string& CIDSystemInfo, const std::string& Text,
                    TZadevORECodeList& Codes);

// The ordering of the collection a built-in CMap belongs to ("Japan1",
// "GB1", "CNS1", "Korea1"); empty for Identity and unknown names.
std::string_view PredefinedCMapOrdering(const std::string& CMapName);

// The CID of one code: Identity-H/V codes are CIDs themselves, the other
// built-in CMaps map theirs through their tables (0 for a code they do not
// hold). Nothing for names that are not built in.
std::optional<uint16_t> PredefinedCMapToCID(const std::string& CMapName, uint16_t Code);

// The Unicode text of one code: a Unicode CMap's code is its own text,
// except a private-use code that stands for a CID of another character;
// GBK(p)-EUC-H/V codes map through the GBK table (11105) to Unicode
// directly; the other built-in CMaps give a CID of their own collection,
// whose text comes from that collection's table; Identity-H/V give a CID of
// the collection CIDSystemInfo ("Adobe-Japan1-n", Korea1, GB1, CNS1, or
// "Adobe-Identity-n", the code itself). Empty otherwise.
std::u16string PredefinedCMapToUnicode(const std::string& CMapName, const std::string& CIDSystemInfo, uint16_t Code);

// Whether the codes of CMapName read as themselves in a font of collection
// CIDSystemInfo (PredefinedCMapToUnicode gives the code, or nothing): the
// Identity-H/V codes of "Adobe-Identity-n" or of a collection that is not
// built in, whose CIDs have no characters.
bool IdentityCodesReadAsThemselves(const std::string& CMapName, const std::string& CIDSystemInfo);

// The text of a code under a predefined CMap that a ToUnicode map uses
// ("usecmap"): Adobe-Japan1-UCS2, -Korea1-, -GB1- and -CNS1-UCS2 read the code
// as a CID of their collection; the predefined encoding CMaps as above.
// Empty for names that are not built in.
std::u16string UsedCMapToUnicode(const std::string& CMapName, uint16_t Code);

// A 131072-byte table of the single-unit Unicode value of each 1- and 2-byte
// code of a built-in CMap, two big-endian bytes at 2 x code; 0 elsewhere.
void BuildCMapUnicodeMap(const std::string& CMapName, std::string& Table);

// 131072-byte tables: Adobe-Japan1 CIDs 0 to 8959; Shift-JIS 1-byte codes
// 0x20..0x80 and 0xA0..0xDF and 2-byte codes 0x8140..0x9FFC and
// 0xE040..0xFCFC; GBK 1-byte codes 0x00..0x80 and 0xFF and 2-byte codes
// 0x8140..0xFEFE. Codes without a single-unit text stay 0.
void BuildJapan1UnicodeMap(std::string& Table);
void BuildShiftJISUnicodeMap(std::string& Table);
void BuildGBKUnicodeMap(std::string& Table);

}  // namespace pdf
