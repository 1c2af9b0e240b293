// Page labels: the catalog's PageLabels number tree turned into the label of
// a page (decimal, roman or letter numbering after an optional prefix).
#pragma once

#include <cstdint>
#include <string>

namespace pdf {

class TPDFDocument;

// Roman and letter numbering is written up to this number; larger numbers
// are written in decimal so that a hostile start value cannot make a label
// of millions of characters.
inline constexpr int64_t MaxLetterLabelNumber = 99999;

// "A" .. "Z", then "AA" .. "ZZ", "AAA" ...: the letter of (N - 1) mod 26
// repeated (N - 1) div 26 + 1 times. Empty for N < 1.
std::u16string FormatLetterLabel(int64_t N);
// One decimal digit in roman letters, written with the letters for one, five and ten.
std::u16string FormatRomanDigits(int32_t Digit, char16_t One, char16_t Five, char16_t Ten);
// Capital roman numerals; thousands as repeated "M" (4000 is "MMMM"). Empty for N < 1.
std::u16string FormatRomanNumber(int64_t N);

// The label of 1-based page Page: its decimal number when the catalog has no
// PageLabels dictionary; otherwise the range that starts last at or before the
// page decides (empty text when none does).
std::u16string GetPageLabel(TPDFDocument& Doc, int32_t Page);

}  // namespace pdf
