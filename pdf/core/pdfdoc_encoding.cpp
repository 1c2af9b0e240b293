/*
 * Builds the table at compile time, by first mapping each code to itself and then overwriting the
 * codes that differ, so a lookup only reads a constant.
 */
#include "pdf/core/pdfdoc_encoding.h"

namespace pdf {

namespace {

constexpr std::array<char16_t, 256> BuildPDFDocEncodingTable() {
  std::array<char16_t, 256> table{};
  for (int code = 0; code < 256; ++code) table[code] = static_cast<char16_t>(code);

  table[22] = 0x0017;
  constexpr char16_t kAccents[] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
  // These fill codes 24 to 31.
  for (int i = 0; i < 8; ++i) table[24 + i] = kAccents[i];

  constexpr char16_t kHighPunctuation[] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044,
                                           0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018,
                                           0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160,
                                           0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E};
  // The 31 values fill codes 128 to 158; the bound is written out, so it must change together with
  // the list.
  for (int i = 0; i < 31; ++i) table[128 + i] = kHighPunctuation[i];

  table[127] = 0xFFFD;
  table[159] = 0xFFFD;
  table[173] = 0xFFFD;
  // The euro sign replaces the identity value here, which leaves U+00A0 without a code.
  table[160] = 0x20AC;
  return table;
}

constexpr std::array<char16_t, 256> kPDFDocEncodingTable = BuildPDFDocEncodingTable();

}  // namespace

const std::array<char16_t, 256>& PDFDocEncodingTable() { return kPDFDocEncodingTable; }

}  // namespace pdf
