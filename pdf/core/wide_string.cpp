/*
 * Converts between 8-bit and UTF-16 strings and searches, replaces, trims and inserts in UTF-16
 * text. The plain conversions go by numeric value, one byte for one unit, while WideToByteStr uses
 * the code page. Everything counts in units, so a surrogate pair takes two positions, and the
 * arguments stay unchanged.
 */
#include "pdf/core/wide_string.h"

#include <algorithm>

#include "platform/runtime/codepage1252.h"
#include "platform/runtime/unicode_case.h"

namespace pdf {

std::u16string ByteStrToStr(const std::string& S) {
  std::u16string out(S.size(), u'\0');
  // Where char is signed, the byte 0xE9 would widen to 0xFFE9 without the cast.
  for (size_t i = 0; i < S.size(); ++i) out[i] = static_cast<unsigned char>(S[i]);
  return out;
}

std::u16string ByteStrToWide(const std::string& S) { return ByteStrToStr(S); }

std::string StrToByteStr(const std::u16string& S) {
  std::string out(S.size(), '\0');
  // Units above 0xFF lose their high byte: U+0141 becomes 0x41, the letter "A".
  for (size_t i = 0; i < S.size(); ++i) out[i] = static_cast<char>(S[i] & 0xFF);
  return out;
}

std::string WideToByteStr(const std::u16string& S) { return platform::UnicodeToCodePage1252(S); }

std::u16string WideStringReplace(const std::u16string& S, const std::u16string& OldPattern,
                                 const std::u16string& NewPattern, uint32_t Flags) {
  if (S.empty() || OldPattern.empty()) return S;
  const bool ignoreCase = (Flags & rfIgnoreCase) != 0;
  // Upper-casing keeps every unit in place, so positions in the copies are
  // positions in S.
  const std::u16string text = ignoreCase ? platform::UnicodeUpperCase(S) : S;
  const std::u16string pattern = ignoreCase ? platform::UnicodeUpperCase(OldPattern) : OldPattern;
  std::u16string out;
  size_t from = 0;
  for (size_t found = text.find(pattern); found != std::u16string::npos; found = text.find(pattern, from)) {
    out.append(S, from, found - from);
    out += NewPattern;
    // The search resumes behind the match, so overlapping matches are not seen: replacing every
    // "aa" in "aaa" replaces one and keeps the last "a".
    from = found + pattern.size();
    if ((Flags & rfReplaceAll) == 0) break;
  }
  out.append(S, from, std::u16string::npos);
  return out;
}

std::u16string WideTrimSpaces(const std::u16string& S) {
  const size_t first = S.find_first_not_of(u' ');
  if (first == std::u16string::npos) return u"";
  // A non-space unit exists here, so the backward search succeeds. For "  a b " the bounds are 2
  // and 4, which gives three units.
  return S.substr(first, S.find_last_not_of(u' ') - first + 1);
}

int WidePos(const std::u16string& SubStr, const std::u16string& S) {
  if (SubStr.empty() || S.empty()) return 0;
  const size_t found = S.find(SubStr);
  return found == std::u16string::npos ? 0 : static_cast<int>(found) + 1;
}

std::u16string WideInsert(const std::u16string& Source, const std::u16string& S, int Index) {
  // Index is tested before the cast, as a negative value would turn into a huge position. Index 3
  // in "abcd" inserts between "b" and "c".
  const size_t at = Index < 1 ? 0 : std::min(static_cast<size_t>(Index) - 1, S.size());
  std::u16string out = S;
  out.insert(at, Source);
  return out;
}

}  // namespace pdf
