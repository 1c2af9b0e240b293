// The bytes of installed font files as the font parsers read them: a whole
// sfnt font or one of its tables. A member of a collection file is handed out
// as a standalone font of its own, so no font data ever is part of a
// collection: the collection tag "ttcf" finds nothing, and the table offsets
// in the data are relative to its start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/fonts.h"

namespace platform {

// Font data above this size is never read into memory.
inline constexpr uint64_t MaxFontDataSize = uint64_t{256} << 20;

// Member Index of the collection Data as a standalone font: its offset table
// and table records followed by its tables, each at a four-byte boundary,
// with the offsets rewritten and the head table's checksum adjustment made
// for the new file. Empty when Data is no well-formed collection or has no
// such member, or when a table lies outside Data.
std::string ExtractCollectionMember(std::string_view Data, uint32_t Index);

// The size of what GetFontData gives for the same arguments, read from the
// file's directory alone; 0 when the file or the table is missing or the file
// is malformed. It may exceed MaxFontDataSize.
uint64_t FontDataSize(const FontFile& File, std::string_view Table = {});

// The whole font (Table empty) or the table of that four-character tag.
// Empty when the file or the table is missing, the file is malformed or the
// data exceeds MaxFontDataSize.
std::string GetFontData(const FontFile& File, std::string_view Table = {});

// The same for the font MatchFont chooses for F.
uint64_t FontDataSize(const Font& F, std::string_view Table = {});
std::string GetFontData(const Font& F, std::string_view Table = {});

// The whole font MatchFont chooses for F, from one opening of its file: Size
// gets what FontDataSize gives, and the data comes only when that is below
// MaxBytes (empty otherwise).
std::string GetFontDataBelow(const Font& F, uint64_t MaxBytes, uint64_t& Size);

}  // namespace platform
