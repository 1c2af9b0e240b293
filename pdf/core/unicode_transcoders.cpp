/*
 * Converts between byte strings and UTF-16 text. Well-formedness is left to the platform
 * transcoders, while ASCII, Latin-1 and raw unit pairs are handled by plain loops. Text bytes are
 * sorted by their first two bytes: FE FF leads through UnitsFromBytes to the UTF-16 transcoder,
 * anything else to UTF-8.
 */
#include "pdf/core/unicode_transcoders.h"

#include <cstdint>

#include "pdf/core/pdf_text_string.h"
#include "platform/runtime/unicode_transcoders.h"

namespace pdf {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

}  // namespace

std::u16string UTF8ToWide(const std::string& S) {
  std::u16string result;
  platform::UTF8ToUTF16(S, result, false, 3, 1, platform::kUTF16LE);
  return result;
}

bool IsValidUTF8(const std::string& S) {
  std::u16string ignored;
  return platform::UTF8ToUTF16(S, ignored, false, 0, 1, platform::kUTF16LE);
}

std::string WideToUTF8(const std::u16string& S) {
  std::string result;
  platform::UTF16ToUTF8(DecodeLengthPrefixedWide(S), result, platform::kUTF16LE, 3, 1, 0);
  return result;
}

std::u16string TextBytesToWide(const std::string& S) {
  if (S.size() < 2 || static_cast<uint8_t>(S[0]) != 0xFE || static_cast<uint8_t>(S[1]) != 0xFF) {
    return UTF8ToWide(S);
  }
  // The units are read in the machine's order, so the source is UTF-16LE
  // here; the mark FE FF becomes the leading U+FEFF that BOMMode 1 drops.
  std::u16string result;
  // The bytes FE FF 00 41 give the units U+FEFF and U+0041, and the result is "A".
  platform::UTF16ToUTF16(UnitsFromBytes(S, 0, true), result, platform::kUTF16LE, 3, 1, platform::kUTF16LE);
  return result;
}

std::u16string ASCIIToWide(const std::string& S) {
  std::u16string result(S.size(), u'\0');
  for (size_t i = 0; i < S.size(); ++i) {
    const auto byte = static_cast<uint8_t>(S[i]);
    result[i] = byte < 127 ? byte : kReplacement;
  }
  return result;
}

std::string WideToLatin1(const std::u16string& S) {
  std::string result;
  result.reserve(S.size());
  for (char16_t unit : S) {
    // A character beyond U+FFFF disappears whole, since both of its surrogates lie above 0xFF.
    if (unit <= 0xFF) result.push_back(static_cast<char>(unit));
  }
  return result;
}

std::u16string UnitsFromBytes(const std::string& S, size_t From, bool BigEndian) {
  // Besides covering empty input, this keeps the unsigned subtraction below from wrapping.
  if (From >= S.size()) return {};
  const size_t pairs = (S.size() - From) / 2;
  const bool oddByte = (S.size() - From) % 2 != 0;
  std::u16string result(pairs + (oddByte && BigEndian ? 1 : 0), u'\0');
  for (size_t i = 0; i < pairs; ++i) {
    const auto first = static_cast<uint8_t>(S[From + 2 * i]);
    const auto second = static_cast<uint8_t>(S[From + 2 * i + 1]);
    result[i] = BigEndian ? static_cast<char16_t>(first << 8 | second) : static_cast<char16_t>(second << 8 | first);
  }
  // For the big-endian bytes 00 41 42 there is one pair, giving U+0041, and the odd byte 42
  // becomes U+4200.
  if (oddByte && BigEndian) result[pairs] = static_cast<char16_t>(static_cast<uint8_t>(S.back()) << 8);
  return result;
}

}  // namespace pdf
