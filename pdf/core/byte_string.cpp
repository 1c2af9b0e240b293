/*
 * Searches, slices, trims, changes case and replaces text in 8-bit strings, and converts integers
 * and booleans to and from text. Decimal output goes through SignedText, while hex output works on
 * the raw bits. Integer input goes through TryStrToInt64A, which checks for overflow digit by
 * digit; the functions above it narrow the range where needed and differ in whether a failure
 * throws or yields a default.
 */
#include "pdf/core/byte_string.h"

#include <algorithm>

namespace pdf {

namespace {

// Control bytes and NUL count as blanks too. The unsigned parameter keeps bytes of 128 and up from
// comparing as negative and being trimmed.
bool IsTrimmed(unsigned char c) { return c <= 32; }

// Only the 26 ASCII letters change, whatever the process locale; bytes of 128 and up pass through.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Decimal digits of a magnitude, written backwards from end; returns the start.
char* WriteDigits(uint64_t magnitude, char* end) {
  // Testing after the first digit makes 0 come out as "0" instead of an empty text.
  do {
    *--end = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  return end;
}

std::string SignedText(int64_t value) {
  char buffer[24];
  // The negation is done unsigned because the magnitude of the lowest int64_t, 2^63, does not fit
  // the signed type.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* start = WriteDigits(magnitude, buffer + sizeof buffer);
  if (value < 0) *--start = '-';
  return std::string(start, buffer + sizeof buffer);
}

std::string NotAnInteger(const std::string& S) { return "'" + S + "' is not a valid integer value"; }

}  // namespace

int PosA(const std::string& SubStr, const std::string& S) {
  // 0 means "not found", and an empty pattern counts as not found.
  if (SubStr.empty() || S.empty()) return 0;
  const size_t found = S.find(SubStr);
  return found == std::string::npos ? 0 : static_cast<int>(found) + 1;
}

std::string CopyA(const std::string& S, int Index, int Count) {
  // An Index below 1 moves to the first byte without shortening Count. A Count past the end is cut
  // by substr, so CopyA("hello", 4, 9) gives "lo".
  if (Index < 1) Index = 1;
  if (Count <= 0 || static_cast<size_t>(Index) > S.size()) return std::string();
  return S.substr(static_cast<size_t>(Index) - 1, static_cast<size_t>(Count));
}

std::string TrimA(const std::string& S) {
  size_t first = 0, last = S.size();
  while (first < last && IsTrimmed(static_cast<unsigned char>(S[first]))) ++first;
  while (last > first && IsTrimmed(static_cast<unsigned char>(S[last - 1]))) --last;
  return S.substr(first, last - first);
}

bool StartsWithA(const std::string& S, const std::string& Prefix) {
  return S.size() >= Prefix.size() && S.compare(0, Prefix.size(), Prefix) == 0;
}

bool EndsWithA(const std::string& S, const std::string& Suffix) {
  return S.size() >= Suffix.size() && S.compare(S.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
}

std::string UpperCaseA(const std::string& S) {
  std::string out = S;
  std::transform(out.begin(), out.end(), out.begin(), AsciiUpper);
  return out;
}

std::string LowerCaseA(const std::string& S) {
  std::string out = S;
  std::transform(out.begin(), out.end(), out.begin(), AsciiLower);
  return out;
}

// Every occurrence, left to right, without overlaps; the inserted text is
// never searched again, so a replacement that holds the pattern (or is empty)
// neither loops nor leaves occurrences behind.
std::string StringReplaceA(const std::string& S, const std::string& OldPattern, const std::string& NewPattern) {
  // An empty pattern would be found at the same place forever, since from would not advance.
  if (OldPattern.empty()) return S;
  std::string out;
  size_t from = 0;
  for (size_t found = S.find(OldPattern); found != std::string::npos; found = S.find(OldPattern, from)) {
    out.append(S, from, found - from);
    out += NewPattern;
    from = found + OldPattern.size();
  }
  out.append(S, from, std::string::npos);
  return out;
}

std::string IntToStrA(int32_t Value) { return SignedText(Value); }

std::string IntToHexA(int32_t Value, int Digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Taken as unsigned, a negative value shows its two's complement bits, so -1 gives "FFFFFFFF",
  // and the shift brings in zeros so that the loop ends. Digits is a minimum width: 10 with 4
  // digits gives "000A".
  auto bits = static_cast<uint32_t>(Value);
  std::string out;
  do {
    out.insert(out.begin(), kHex[bits & 0xF]);
    bits >>= 4;
  } while (bits != 0);
  if (Digits > static_cast<int>(out.size())) out.insert(0, static_cast<size_t>(Digits) - out.size(), '0');
  return out;
}

std::string IntToZeroPaddedA(int32_t Value, int Width) {
  // A negative value is shown as Width zeros, without sign or digits.
  if (Value < 0) return std::string(static_cast<size_t>(std::max(Width, 0)), '0');
  std::string out = SignedText(Value);
  if (Width > static_cast<int>(out.size())) out.insert(0, static_cast<size_t>(Width) - out.size(), '0');
  return out;
}

bool TryStrToInt64A(std::string_view S, int64_t& Value) {
  size_t i = 0;
  while (i < S.size() && S[i] == ' ') ++i;
  bool negative = false;
  if (i < S.size() && (S[i] == '-' || S[i] == '+')) negative = S[i++] == '-';
  if (i == S.size()) return false;
  // The negative side reaches one further than the positive one, 2^63 against 2^63 - 1.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (; i < S.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(S[i]) - '0';
    // A byte below "0" wraps to a large unsigned number, so one comparison rejects every
    // non-digit. The second test refuses a digit before it can overflow: with magnitude
    // 922337203685477580 and no minus sign, a 7 is accepted and an 8 is not.
    if (digit > 9 || magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  // Value is written only on success; on failure the caller's variable keeps its content.
  Value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

int32_t StrToIntA(const std::string& S) {
  int64_t value = 0;
  // The text is parsed as 64 bits first, so a number just outside 32 bits is caught here by range
  // instead of being cut down.
  if (!TryStrToInt64A(S, value) || value < INT32_MIN || value > INT32_MAX) throw EConvertError(NotAnInteger(S));
  return static_cast<int32_t>(value);
}

int32_t StrToIntDefA(const std::string& S, int32_t Default) {
  int64_t value = 0;
  if (!TryStrToInt64A(S, value) || value < INT32_MIN || value > INT32_MAX) return Default;
  return static_cast<int32_t>(value);
}

int64_t StrToInt64DefA(const std::string& S, int64_t Default) {
  int64_t value = 0;
  return TryStrToInt64A(S, value) ? value : Default;
}

std::string BoolToStrA(bool Value) { return Value ? "T" : "F"; }

// Only the exact text "T" is true; "t" and "True" are false.
bool StrToBoolA(const std::string& S) { return S == "T"; }

}  // namespace pdf
