/*
 * Turns PDF string bytes into UTF-16 text and back. Reading looks at the first two bytes for a
 * mark and otherwise maps each byte through the PDFDocEncoding table. Writing first unwraps a
 * length prefix, then tries one byte per unit, and builds UTF-16 only when that fails or is
 * forced. The reverse lookup searches the same table that reading uses.
 */
#include "pdf/core/pdf_text_string.h"

#include "pdf/core/pdfdoc_encoding.h"
#include "pdf/core/unicode_transcoders.h"
#include "platform/runtime/unicode_transcoders.h"

namespace pdf {

namespace {

bool StartsWithBytes(const std::string& S, uint8_t First, uint8_t Second) {
  return S.size() >= 2 && static_cast<uint8_t>(S[0]) == First && static_cast<uint8_t>(S[1]) == Second;
}

std::u16string PDFDocBytesToWide(const std::string& S) {
  std::u16string result(S.size(), u'\0');
  for (size_t i = 0; i < S.size(); ++i) result[i] = PDFDocCodeToUnicode(static_cast<uint8_t>(S[i]));
  return result;
}

// Fails when a unit has no code, and when the bytes would begin with a
// byte-order mark: readers would then take "þÿ..." or "ÿþ..." for UTF-16.
bool TryPDFDocBytes(const std::u16string& Text, std::string& Bytes) {
  Bytes.resize(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const int32_t code = UnicodeToPDFDocByte(Text[i]);
    // Bytes is left partly filled here; the caller builds the UTF-16 form in a separate string, so
    // the partial result is not used.
    if (code < 0) return false;
    Bytes[i] = static_cast<char>(code);
  }
  return !StartsWithBytes(Bytes, 0xFE, 0xFF) && !StartsWithBytes(Bytes, 0xFF, 0xFE);
}

// The units of a big-endian UTF-16 string hold their bytes exchanged, so the
// low byte of each unit comes first.
std::string BigEndianUnitsToBytes(const std::u16string& Units) {
  // U+0041 arrives as the unit 4100 and leaves as the bytes 00 41.
  std::string bytes(Units.size() * 2, '\0');
  for (size_t i = 0; i < Units.size(); ++i) {
    bytes[2 * i] = static_cast<char>(Units[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(Units[i] >> 8);
  }
  return bytes;
}

}  // namespace

std::u16string DecodeLengthPrefixedWide(const std::u16string& Text) {
  if (Text.size() < 2 || (Text[0] >> 8) != 0xE7 || (Text[1] >> 8) != 0xF8) return Text;
  // The second unit carries the high half of the length: E705 F801 gives 1 * 256 + 5 = 261 units.
  // substr stops at the end of the text, so a length beyond it yields the units that are there.
  const size_t length = static_cast<size_t>(Text[1] & 0xFF) * 256 + (Text[0] & 0xFF);
  return Text.substr(2, length);
}

int32_t UnicodeToPDFDocByte(char16_t U) {
  const auto& table = PDFDocEncodingTable();
  // Most codes equal their Unicode value, so this test usually saves the scan. U+20AC fails it at
  // code 172 and is found by the scan at 160; U+0017, listed at both 22 and 23, gives 23.
  if (table[U & 0xFF] == U) return U & 0xFF;
  for (int32_t code = 0; code < 256; ++code) {
    if (table[code] == U) return code;
  }
  return -1;
}

std::string UnicodeToPDFTextString(const std::u16string& Text, bool ForceUTF16) {
  const std::u16string text = DecodeLengthPrefixedWide(Text);
  // An empty text gets no byte-order mark, even when ForceUTF16 is set.
  if (text.empty()) return {};
  std::string bytes;
  if (!ForceUTF16 && TryPDFDocBytes(text, bytes)) return bytes;
  std::u16string bigEndian;
  platform::UTF16ToUTF16(text, bigEndian, platform::kUTF16LE, 3, 2, platform::kUTF16BE);
  return BigEndianUnitsToBytes(bigEndian);
}

std::u16string PDFTextStringToUnicode(const std::string& S) {
  if (StartsWithBytes(S, 0xFE, 0xFF)) return TextBytesToWide(S);
  if (StartsWithBytes(S, 0xFF, 0xFE)) return UnitsFromBytes(S, 2, false);
  return PDFDocBytesToWide(S);
}

std::string UnicodeToPDFDocBytes(const std::u16string& Text) {
  std::string result(Text.size(), '\0');
  for (size_t i = 0; i < Text.size(); ++i) {
    const int32_t code = UnicodeToPDFDocByte(Text[i]);
    // The result keeps one byte per unit, so a surrogate pair becomes two question marks.
    result[i] = code < 0 ? '?' : static_cast<char>(code);
  }
  return result;
}

std::u16string PDFTextStringToWide(const std::string& S) {
  if (StartsWithBytes(S, 0xFE, 0xFF)) return UnitsFromBytes(S, 2, true);
  return PDFDocBytesToWide(S);
}

std::string PDFTextStringToUTF8(const std::string& S) { return WideToUTF8(PDFTextStringToWide(S)); }

}  // namespace pdf
