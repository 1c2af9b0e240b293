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
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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
// gives two codes); 90msp-RKSJ-H, 90ms-RKSJ-H and GBK(p)-EUC-H/V take 1- and 2-byte
// codes by their tables, skipping unmapped byte pairs. False, with Codes left
// as it was, for any other name. CIDSystemInfo is not consulted.
bool SplitCMapCodes(const std::string& CMapName, const std::string& CIDSystemInfo, const std::string& Text,
                    TZadevORECodeList& Codes);

// The CID of one code: Identity-H/V codes are CIDs themselves, the two RKSJ
// CMaps map theirs through their tables (0 for a code they do not hold).
// Nothing for the other CMaps, whose CIDs no built-in table gives.
std::optional<uint16_t> PredefinedCMapToCID(const std::string& CMapName, uint16_t Code);

// The Unicode text of one code: a Unicode CMap's code is its own text;
// Identity-H/V and the two RKSJ CMaps give a CID whose text comes from the
// collection CIDSystemInfo ("Adobe-Japan1-n" through table 11101, Korea1,
// GB1 and CNS1 through theirs, "Adobe-Identity-n" the code itself); GBK(p)-EUC-H/V codes map through the
// GBK table (11105) to Unicode directly. Empty otherwise.
std::u16string PredefinedCMapToUnicode(const std::string& CMapName, const std::string& CIDSystemInfo, uint16_t Code);

// 131072-byte tables: Adobe-Japan1 CIDs 0 to 8959; Shift-JIS 1-byte codes
// 0x20..0x80 and 0xA0..0xDF and 2-byte codes 0x8140..0x9FFC and
// 0xE040..0xFCFC; GBK 1-byte codes 0x00..0x80 and 0xFF and 2-byte codes
// 0x8140..0xFEFE. Codes without a single-unit text stay 0.
void BuildJapan1UnicodeMap(std::string& Table);
void BuildShiftJISUnicodeMap(std::string& Table);
void BuildGBKUnicodeMap(std::string& Table);

}  // namespace pdf
