/*
 * Converts between Windows-1252 bytes and UTF-16 through one 32-entry table for 0x80-0x9F, indexed
 * directly one way and searched the other. The remaining bytes equal their code units. Undefined
 * bytes do not survive a round trip: 0x81 becomes U+FFFD, which is written back as "?".
 */
#include "platform/runtime/codepage1252.h"

namespace platform {

namespace {

constexpr char16_t kUndefined = 0xFFFD;

// 0x80-0x9F; every other byte is the Latin-1 character of the same value.
constexpr char16_t kHigh[32] = {
    0x20AC,     kUndefined, 0x201A, 0x0192, 0x201E, 0x2026,     0x2020, 0x2021,      // 80-87
    0x02C6,     0x2030,     0x0160, 0x2039, 0x0152, kUndefined, 0x017D, kUndefined,  // 88-8F
    kUndefined, 0x2018,     0x2019, 0x201C, 0x201D, 0x2022,     0x2013, 0x2014,      // 90-97
    0x02DC,     0x2122,     0x0161, 0x203A, 0x0153, kUndefined, 0x017E, 0x0178,      // 98-9F
};

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

char16_t CodePage1252ToChar(unsigned char byte) { return (byte >= 0x80 && byte <= 0x9F) ? kHigh[byte - 0x80] : byte; }

int CharToCodePage1252(char16_t unit) {
  // U+0080-U+009F are left out here: their byte values stand for other characters, so they end as
  // -1.
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
  // Without this test U+FFFD would match the first undefined slot of the table and come back as
  // 0x81.
  if (unit == kUndefined) return -1;
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == unit) return 0x80 + i;
  return -1;
}

std::u16string CodePage1252ToUnicode(const std::string& bytes) {
  std::u16string out(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = CodePage1252ToChar(static_cast<unsigned char>(bytes[i]));
  return out;
}

std::string UnicodeToCodePage1252(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const int byte = CharToCodePage1252(text[i]);
    if (byte >= 0) {
      out += static_cast<char>(byte);
      continue;
    }
    // Skips the low half so that a pair yields one "?"; a lone surrogate also yields one.
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
    out += '?';
  }
  return out;
}

}  // namespace platform
