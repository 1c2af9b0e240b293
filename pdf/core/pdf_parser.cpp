// Reading PDF syntax into objects: the parser, and TPDFStructure::Decode and
// its token decoders.
#include "pdf/core/pdf_parser.h"

#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pdf/core/byte_string.h"
#include "pdf/core/numbers.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_objects.h"
#include "pdf/core/structure.h"
#include "platform/runtime/checked_number.h"

namespace pdf {

namespace {

// Containers nested deeper than this are not parsed: the innermost container
// simply ends there, so hostile nesting cannot exhaust the stack.
constexpr int kMaxNestingDepth = 512;
// Dictionaries with more entries than this find repeated keys through a hash
// index, so that a huge dictionary parses in linear time.
constexpr int32_t kIndexedEntries = 16;
// The item slots an array of references reserves ahead are a hint; this caps
// what a hostile run of "R" characters can make it allocate.
constexpr int32_t kMaxReservedItems = 1 << 16;

bool IsWhite(char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }

// These characters end a name or keyword without any white space, so "/A/B" is two names.
bool IsDelimiter(char C) {
  switch (C) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '%': return true;
    default: return false;
  }
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

bool IsOctal(char C) { return C >= '0' && C <= '7'; }

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

// Decodes up to three octal digits of S from I on; I ends after them.
char ReadOctal(std::string_view S, size_t& I) {
  int value = 0;
  const size_t end = I + 3;
  while (I < S.size() && I < end && IsOctal(S[I])) value = value * 8 + (S[I++] - '0');
  // Three digits can exceed a byte, and the high bits are dropped: "777" is 511 and gives 255.
  return static_cast<char>(value & 255);
}

// Gives 0 when C names no control character; callers can test for that because no escape here
// stands for a zero byte.
char ControlEscape(char C) {
  switch (C) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'b': return '\b';
    case 'f': return '\f';
    default: return 0;
  }
}

// The content of a literal string as the parser reads it: escapes resolved,
// an unescaped CR or CR LF becomes LF, an unknown escape keeps its backslash.
std::string DecodeLiteralBody(std::string_view C) {
  std::string out;
  out.reserve(C.size());
  size_t i = 0;
  while (i < C.size()) {
    const char c = C[i];
    // A backslash that is the last character has nothing to escape, so it takes the ordinary path
    // below and is kept.
    if (c == '\\' && i + 1 < C.size()) {
      const char d = C[i + 1];
      if (IsOctal(d)) {
        // Only the backslash is passed here; ReadOctal moves i over the digits itself.
        ++i;
        out += ReadOctal(C, i);
        continue;
      }
      i += 2;
      if (const char control = ControlEscape(d)) {
        out += control;
      } else if (d == '(' || d == ')' || d == '\\') {
        out += d;
      } else if (d == '\r') {
        // An escaped line break adds nothing to the output, so the text continues on the next
        // line. CR LF counts as one break.
        if (i < C.size() && C[i] == '\n') ++i;
      } else if (d != '\n') {
        out += c;
        out += d;
      }
      continue;
    }
    ++i;
    if (c == '\r') {
      out += '\n';
      if (i < C.size() && C[i] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// Replaces every "#" followed by two hex digits with the byte they give.
std::string DecodeNameEscapes(std::string_view S) {
  std::string out;
  out.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    // Both digits must be present, so "A#20B" gives "A B" while "A#2" stays as it is. A decoded
    // byte is not read again: "#2341" gives "#41".
    if (S[i] == '#' && i + 2 < S.size() && HexValue(S[i + 1]) >= 0 && HexValue(S[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(S[i + 1]) * 16 + HexValue(S[i + 2]));
      i += 2;
    } else {
      out += S[i];
    }
  }
  return out;
}

}  // namespace

// Passes white space and comments. It never moves past the last byte, so callers still have a
// character to look at. A comment stops at its line end, which the next round takes as white
// space.
void TPDFParser::Skip() {
  while (P + 1 < N) {
    if (IsWhite(T[P])) {
      ++P;
    } else if (T[P] == '%') {
      while (P + 1 < N && T[P] != '\n' && T[P] != '\r') ++P;
    } else {
      break;
    }
  }
}

// Expects P on the first character of an object, so callers run Skip first. Null means that no
// object could be read here and leaves P in place; containers rely on this to notice their closing
// bracket. Depth counts the containers already open.
TPDFObject* TPDFParser::ParseObject(int Depth) {
  if (P >= N) return nullptr;
  const size_t left = N - P;
  const char c = T[P];
  // Tested before the hexadecimal string, which also starts with "<". The four characters are the
  // room that "<<>>" needs.
  if (c == '<' && left >= 4 && T[P + 1] == '<') return ParseDictionary(Depth);
  if (c == '[' && left >= 2) return ParseArray(Depth);
  if (c == 't' && MatchesKeyword("true")) return FStructure.NewBoolean(true);
  if (c == 'f' && MatchesKeyword("false")) return FStructure.NewBoolean(false);
  if (c == 'n' && MatchesKeyword("null")) return FStructure.NewNull();
  if (c == '-' || c == '.' || IsDigit(c)) return ParseNumberOrReference();
  if (c == '(' && left >= 2) return ParseLiteralString();
  if (c == '<' && left >= 2 && T[P + 1] != '<') return ParseHexString();
  if (c == '/' && left >= 2) return ParseName();
  return nullptr;
}

bool TPDFParser::MatchesKeyword(std::string_view Word) {
  if (T.substr(P, Word.size()) != Word) return false;
  const size_t after = P + Word.size();
  // The word must end here: "true]" matches but "trueX" does not. P moves only on a match.
  if (after < N && !IsWhite(T[after]) && !IsDelimiter(T[after])) return false;
  P = after;
  return true;
}

// Reads pairs until a key is not a name or a value is missing. At ">>" both reads give null and
// the loop ends. A dictionary without its closing mark is still returned with the pairs read so
// far, and a last key without a value is dropped.
TPDFObject* TPDFParser::ParseDictionary(int Depth) {
  if (Depth >= kMaxNestingDepth) return nullptr;
  P += 2;
  TPDFDictionary* dict = FStructure.NewDictionary();
  std::unordered_map<std::string_view, int32_t> index;
  for (;;) {
    Skip();
    TPDFObject* key = ParseObject(Depth + 1);
    Skip();
    TPDFObject* value = ParseObject(Depth + 1);
    TPDFName* name = NameOf(key);
    if (name == nullptr || value == nullptr) break;
    StoreEntry(dict, name, value, index);
  }
  if (P + 1 < N && T[P] == '>' && T[P + 1] == '>') P += 2;
  return dict;
}

void TPDFParser::StoreEntry(TPDFDictionary* Dict, TPDFName* Key, TPDFObject* Value,
                            std::unordered_map<std::string_view, int32_t>& Index) {
  // The index stays empty for the first 16 entries, where a plain search is used. The next key
  // fills it with all the entries present, and from then on it must be kept up to date.
  if (Index.empty() && Dict->Count() >= kIndexedEntries) {
    // The index holds views into the text of the key objects, so that text must stay alive and
    // unchanged until the dictionary is finished.
    for (int32_t i = 0; i < Dict->Count(); ++i) Index.emplace(Dict->Entries[static_cast<size_t>(i)].Key->Name(), i);
  }
  int32_t found = -1;
  if (Index.empty()) {
    found = Dict->FindIndexByKeyName(Key->Name());
  } else if (auto it = Index.find(Key->Name()); it != Index.end()) {
    found = it->second;
  }
  if (found >= 0) {
    // The last value of a repeated key wins but takes the first one's place: "/A 1 /B 2 /A 3"
    // gives A 3, then B 2. Positions in the index therefore stay valid.
    Dict->ReplaceAt(found, Key, Value);
    return;
  }
  Dict->Append(Key, Value);
  if (!Index.empty()) Index.emplace(Key->Name(), Dict->Count() - 1);
}

// Reads items until something is not an object. The closing bracket is taken if it is there;
// otherwise the items read so far are returned and P stays at the text that stopped the loop.
TPDFObject* TPDFParser::ParseArray(int Depth) {
  if (Depth >= kMaxNestingDepth) return nullptr;
  P += 1;
  TPDFArray* array = FStructure.NewArray();
  for (;;) {
    Skip();
    TPDFObject* item = ParseObject(Depth + 1);
    if (item == nullptr) break;
    array->Add(item);
    // The count ahead is made once, after a first item that is a reference, so other arrays do not
    // pay for the scan.
    if (array->Count() == 1 && IndRefOf(item) != nullptr && P + 1 < N && T[P] != ']') {
      array->ReserveItems(CountReferencesAhead());
    }
  }
  if (P < N && T[P] == ']') P += 1;
  return array;
}

// Counts every letter R up to the next bracket, even one inside a name, so the result is an
// estimate and must not be used as the item count.
int32_t TPDFParser::CountReferencesAhead() const {
  int32_t count = 0;
  for (size_t i = P + 1; i < N && T[i] != ']' && T[i] != '[' && count < kMaxReservedItems; ++i) {
    if (T[i] == 'R') ++count;
  }
  return count;
}

// The caller has already checked the first character, so a sign is accepted only there. A second
// point ends the number: "1.2.3" stops after "1.2". Zeros are added around a bare point, so ".5"
// becomes "0.5" and "5." becomes "5.0".
std::string TPDFParser::ScanNumber(size_t From, size_t& End, bool& HasPoint) const {
  HasPoint = T[From] == '.';
  size_t e = From + 1;
  for (; e < N; ++e) {
    if (IsDigit(T[e])) continue;
    if (T[e] != '.' || HasPoint) break;
    HasPoint = true;
  }
  std::string s;
  s.reserve(e - From + 2);
  if (T[From] == '.') s += '0';
  s += T.substr(From, e - From);
  if (s.back() == '.') s += '0';
  End = e;
  return s;
}

TPDFObject* TPDFParser::ParseNumberOrReference() {
  size_t end = 0;
  bool hasPoint = false;
  const std::string first = ScanNumber(P, end, hasPoint);
  // Up to eight characters without a point always fit a 32-bit integer; anything longer or with a
  // point is converted as a floating-point number.
  const double value = (!hasPoint && first.size() < 9) ? StrToIntDefA(first, 0) : PDFStrToFloat(first);
  P = end;
  const size_t afterFirst = P;
  // A whole number may open a reference, so the parser looks ahead for a second number and an R.
  // "12 0 R" becomes one reference, while "12 0 5" gives 12 and leaves the 0 to be parsed again.
  if (!hasPoint) {
    Skip();
    if (P < N && IsDigit(T[P])) {
      bool secondHasPoint = false;
      const std::string second = ScanNumber(P, end, secondHasPoint);
      P = end;
      Skip();
      if (P < N && T[P] == 'R') {
        P += 1;
        const double gen = secondHasPoint ? PDFStrToFloat(second) : StrToIntDefA(second, 0);
        // Long digit runs can exceed 32 bits, hence the saturating conversions.
        return FStructure.NewIndirectRef(platform::TruncSaturated(value), platform::TruncSaturated(gen));
      }
    }
  }
  // Undoes the look ahead; without it the second number would be lost.
  P = afterFirst;
  return FStructure.NewNumeric(value);
}

TPDFObject* TPDFParser::ParseLiteralString() {
  // Every container around an unclosed string retries it at the same place;
  // remembering the failure keeps hostile nesting from rescanning the text.
  if (P == FUnclosedString) return nullptr;
  // Counts open parentheses, so balanced ones belong to the text: "(a(b)c)" goes through depths 1,
  // 2, 1 and 0 and yields "a(b)c".
  size_t depth = 1;
  size_t e = P + 1;
  for (; e < N; ++e) {
    const char c = T[e];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) break;
    } else if (c == '\\' && e + 2 < N && (T[e + 1] == '(' || T[e + 1] == ')' || T[e + 1] == '\\')) {
      // Steps over the escaped character so that it does not change the depth. An escaped
      // backslash is included, or it would seem to escape the parenthesis after it.
      ++e;
    }
  }
  if (depth != 0) {
    FUnclosedString = P;
    return nullptr;
  }
  const std::string_view content = T.substr(P + 1, e - P - 1);
  P = e + 1;
  return FStructure.NewString(DecodeLiteralBody(content), TPDFStringMode::smLiteral);
}

TPDFObject* TPDFParser::ParseHexString() {
  size_t e = P;
  while (e + 1 < N && T[e] != '>') ++e;
  const std::string_view content = T.substr(P + 1, e - P - 1);
  P = e + 1;
  std::string digits;
  digits.reserve(content.size() + 1);
  for (char c : content) {
    // Characters that are not hexadecimal digits, white space among them, are dropped before
    // pairing.
    if (HexValue(c) >= 0) digits += c;
  }
  // A missing last digit counts as 0, so "<901FA>" gives the bytes 90, 1F and A0.
  if (digits.size() % 2 != 0) digits += '0';
  std::string bytes(digits.size() / 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(HexValue(digits[2 * i]) * 16 + HexValue(digits[2 * i + 1]));
  }
  return FStructure.NewString(std::move(bytes), TPDFStringMode::smHex);
}

TPDFObject* TPDFParser::ParseName() {
  size_t e = P + 1;
  while (e < N && !IsWhite(T[e]) && !IsDelimiter(T[e])) ++e;
  // The text may be empty: a slash followed directly by white space or a delimiter gives an empty
  // name, not null.
  const std::string_view raw = T.substr(P + 1, e - P - 1);
  P = e;
  return FStructure.NewName(DecodeNameEscapes(raw));
}

// Always returns an object: empty or unreadable input gives a PDF null. ObjectLength includes the
// white space and comments before the object, and may be above zero even when only those were
// passed.
TPDFObject* TPDFStructure::DecodeWithLength(std::string_view Source, int32_t& ObjectLength) {
  ObjectLength = 0;
  if (Source.empty()) return NewNull();
  // Lengths are 32-bit; nothing parses across more than that in one call.
  if (Source.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    Source = Source.substr(0, static_cast<size_t>(std::numeric_limits<int32_t>::max()));
  }
  try {
    TPDFParser parser(*this, Source);
    parser.Skip();
    TPDFObject* result = parser.ParseObject(0);
    ObjectLength = static_cast<int32_t>(parser.Position());
    if (result != nullptr) return result;
  } catch (const std::exception&) {
    // The parse ends with what it registered so far; the caller sees nothing consumed.
    ObjectLength = 0;
  }
  return NewNull();
}

// Drops the first and last characters without looking at them, so the caller passes the string
// with its parentheses. Unlike the parser's own decoding, it keeps a bare CR and drops the
// backslash of an unknown escape: "\q" gives "q".
std::string TPDFStructure::DecodeString(std::string_view Source) {
  if (Source.size() < 2) return {};
  const std::string_view inner = Source.substr(1, Source.size() - 2);
  std::string out;
  out.reserve(inner.size());
  size_t i = 0;
  while (i < inner.size()) {
    const char c = inner[i];
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    // An escape; a backslash before anything unknown (or before nothing) is dropped.
    ++i;
    if (i >= inner.size()) break;
    const char d = inner[i];
    if (IsOctal(d)) {
      out += ReadOctal(inner, i);
      continue;
    }
    if (const char control = ControlEscape(d)) {
      out += control;
      ++i;
    } else if (d == '(' || d == ')' || d == '\\') {
      out += d;
      ++i;
    } else if (d == '\r') {
      ++i;
      if (i < inner.size() && inner[i] == '\n') ++i;
    } else if (d == '\n') {
      ++i;
    }
  }
  return out;
}

std::string TPDFStructure::DecodeHex(std::string_view Source) {
  if (Source.size() < 2 || Source.front() != '<' || Source.back() != '>') return {};
  std::string digits;
  digits.reserve(Source.size());
  for (char c : Source.substr(1, Source.size() - 2)) {
    // Letters beyond F are kept here, unlike in ParseHexString, so they hold their place in a
    // pair.
    if (c >= 'a' && c <= 'z') {
      digits += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || IsDigit(c)) {
      digits += c;
    }
  }
  if (digits.size() % 2 != 0) digits += '0';
  std::string bytes(digits.size() / 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexValue(digits[2 * i]);
    const int low = HexValue(digits[2 * i + 1]);
    // A pair with a letter that is no hexadecimal digit becomes a zero byte: "<4G41>" gives 00 and
    // 41, and the pairs after it stay aligned.
    bytes[i] = (high < 0 || low < 0) ? '\0' : static_cast<char>(high * 16 + low);
  }
  return bytes;
}

}  // namespace pdf
