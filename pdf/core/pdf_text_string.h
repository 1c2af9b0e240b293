// Conversions between UTF-16 text and PDF text strings (PDFDocEncoding, or
// UTF-16BE after the mark FE FF).
#pragma once

#include <cstdint>
#include <string>

namespace pdf {

// FE FF: UTF-16BE, invalid items become U+FFFD; FF FE: UTF-16LE taken as is;
// anything else PDFDocEncoding.
std::u16string PDFTextStringToUnicode(const std::string& S);
// PDFDocEncoding when every unit has a code (and the bytes cannot be taken
// for a byte-order mark), otherwise FE FF and UTF-16BE.
std::string UnicodeToPDFTextString(const std::u16string& Text, bool ForceUTF16 = false);
// The PDFDocEncoding code of U, -1 when it has none.
int32_t UnicodeToPDFDocByte(char16_t U);
// One byte per unit, "?" for units without a PDFDocEncoding code.
std::string UnicodeToPDFDocBytes(const std::u16string& Text);
// Like PDFTextStringToUnicode for FE FF and PDFDocEncoding, but the UTF-16BE
// units are taken without validation and FF FE has no meaning.
std::u16string PDFTextStringToWide(const std::string& S);
std::string PDFTextStringToUTF8(const std::string& S);
// Text beginning with the units E7xx F8yy is yyxx units long after them.
std::u16string DecodeLengthPrefixedWide(const std::u16string& Text);

}  // namespace pdf
