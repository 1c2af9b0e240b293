// The WinAnsiEncoding and MacRomanEncoding columns of the standard Latin
// glyph table against the system's converters for the code pages they stem
// from, and the PDFDocEncoding column against the engine's own table.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <map>
#include <string>

#include "pdf/core/font_const.h"
#include "pdf/core/pdfdoc_encoding.h"

using namespace pdf;

namespace {

// The character of each byte under a code page; bytes it leaves undefined are absent.
std::map<int, char16_t> CodePage(const char* Name) {
  std::map<int, char16_t> chars;
  iconv_t cd = iconv_open("UTF-16LE", Name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return chars;
  for (int code = 0; code < 256; ++code) {
    char in = static_cast<char>(code);
    char out[8] = {};
    char* inPtr = &in;
    char* outPtr = out;
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && outLeft == sizeof out - 2)
      chars[code] = static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
  }
  iconv_close(cd);
  return chars;
}

// Byte by byte: the glyph the encoding names must be the code page's
// character, except at the listed bytes where PDF's encoding differs on
// purpose; a byte whose name is not a Latin glyph holds a character the Latin
// set lacks (or a control code), which no Latin glyph may then carry.
void CheckColumn(TPDFEncodingVector Encoding, TPDFLatinCodeColumn Column, const std::map<int, char16_t>& Chars,
                 const std::map<int, char16_t>& Differences) {
  TPDFCharsetNames names;
  GetCharsetNames(Encoding, names);
  for (const auto& [code, expected] : Chars) {
    const TPDFStandardGlyph& glyph = StandardGlyph(StandardGlyphIndex(names[static_cast<size_t>(code)]));
    bool encoded = glyph.Code(Column) == code;
    auto difference = Differences.find(code);
    if (difference != Differences.end()) {
      EXPECT_EQ(glyph.Unicode, difference->second) << "byte " << code;
    } else if (encoded) {
      EXPECT_EQ(glyph.Unicode, expected) << "byte " << code << " " << glyph.Name;
    } else {
      EXPECT_EQ(UnicodeToGlyphName(expected).empty() || StandardGlyphIndex(UnicodeToGlyphName(expected)) == 0, true)
          << "byte " << code << " holds Latin glyph " << UnicodeToGlyphName(expected);
    }
  }
  for (const TPDFStandardGlyph& glyph : StandardFontTables().Latin) {
    int32_t code = glyph.Code(Column);
    if (code >= 0) {
      EXPECT_EQ(Chars.count(code), 1u) << glyph.Name << " at a byte the code page leaves undefined";
    }
  }
}

TEST(LatinCodes, WinAnsiMatchesWindows1252) {
  std::map<int, char16_t> chars = CodePage("WINDOWS-1252");
  if (chars.empty()) GTEST_SKIP() << "no WINDOWS-1252 converter";
  // 0xA0 and 0xAD are the plain space and hyphen in PDF, not their no-break and soft forms.
  CheckColumn(TPDFEncodingVector::peWinAnsi, TPDFLatinCodeColumn::lcWinAnsi, chars, {{0xA0, u' '}, {0xAD, u'-'}});
}

TEST(LatinCodes, MacRomanMatchesMacintosh) {
  std::map<int, char16_t> chars = CodePage("MACINTOSH");
  if (chars.empty()) GTEST_SKIP() << "no MACINTOSH converter";
  // 0xCA is the plain space in PDF; 0xDB keeps the currency sign that the
  // code page gave up for the euro sign.
  CheckColumn(TPDFEncodingVector::peMacRoman, TPDFLatinCodeColumn::lcMacRoman, chars, {{0xCA, u' '}, {0xDB, u'\xA4'}});
}

TEST(LatinCodes, PDFDocMatchesThePDFDocTable) {
  std::map<int, char16_t> chars;
  for (int code = 0; code < 256; ++code)
    if (PDFDocCodeToUnicode(static_cast<uint8_t>(code)) != 0xFFFD)
      chars[code] = PDFDocCodeToUnicode(static_cast<uint8_t>(code));
  // The minus glyph reads as the hyphen-minus.
  CheckColumn(TPDFEncodingVector::pePDFDoc, TPDFLatinCodeColumn::lcPDFDoc, chars, {{0x8A, u'-'}});
}

}  // namespace
