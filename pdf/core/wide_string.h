// Conversions between 8-bit and UTF-16 strings, and UTF-16 string operations.
// Positions are 1-based unit positions.
#pragma once

#include <cstdint>
#include <string>

namespace pdf {

// Each byte becomes the unit of the same value (the bytes read as ISO 8859-1).
std::u16string ByteStrToStr(const std::string& S);
std::u16string ByteStrToWide(const std::string& S);
// Each unit becomes its low byte.
std::string StrToByteStr(const std::u16string& S);
// Through the ANSI code page (Windows-1252); characters it lacks become "?".
std::string WideToByteStr(const std::u16string& S);

// Flags of WideStringReplace.
inline constexpr uint32_t rfReplaceAll = 1;
inline constexpr uint32_t rfIgnoreCase = 2;

// Replaces the first occurrence of OldPattern, or every one with rfReplaceAll,
// never searching the inserted text; rfIgnoreCase matches on Unicode
// upper-cased copies while the result keeps the original text.
std::u16string WideStringReplace(const std::u16string& S, const std::u16string& OldPattern,
                                 const std::u16string& NewPattern, uint32_t Flags);
// Removes leading and trailing U+0020 only.
std::u16string WideTrimSpaces(const std::u16string& S);
// Position of the first occurrence of SubStr in S; 0 when absent or either is empty.
int WidePos(const std::u16string& SubStr, const std::u16string& S);
// S with Source inserted before unit position Index (below 1 counts as 1,
// beyond the end appends).
std::u16string WideInsert(const std::u16string& Source, const std::u16string& S, int Index);

}  // namespace pdf
