// Conversions between UTF-16 text and PDF text strings (PDFDocEncoding, or
// UTF-16BE after the mark FE FF).
#pragma once

#include <cstdint>
#include <string>

namespace pdf {

std::u16string PDFTextStringToUnicode(const std::string& S);
std::string UnicodeToPDFTextString(const std::u16string& Text, bool ForceUTF16 = false);
int32_t UnicodeToPDFDocByte(char16_t U);
std::string UnicodeToPDFDocBytes(const std::u16string& Text);
std::u16string PDFTextStringToWide(const std::string& S);
std::string PDFTextStringToUTF8(const std::string& S);
std::u16string DecodeLengthPrefixedWide(const std::u16string& Text);

}  // namespace pdf
