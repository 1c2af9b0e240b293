#include "pdf/fonts/to_unicode_map.h"

#include <algorithm>
#include <string_view>

namespace pdf {

namespace {

constexpr int32_t kNotReadable = -1;
constexpr int32_t kArrayStart = -2;
constexpr int32_t kMaxCode = 65535;

// Hex digits as a number; -1 when empty, not hex, or beyond 32 bits.
int64_t HexValue(std::string_view Digits) {
  if (Digits.empty() || Digits.size() > 8) return kNotReadable;
  int64_t value = 0;
  for (char c : Digits) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return kNotReadable;
    }
    value = value * 16 + digit;
  }
  return value;
}

// The section body being read: every read removes what it consumed from the
// front, so that nothing is read twice.
class TBodyReader {
 public:
  explicit TBodyReader(std::string_view Body) : FBody(Body) {}

  // The digits of the next <...> token, or -2 when a "[" comes first (it is
  // consumed), or -1 when no complete token is left (the body is emptied).
  int32_t NextToken(std::string_view& Digits) {
    const size_t lt = FBody.find('<');
    const size_t bracket = FBody.substr(0, lt).find('[');
    if (bracket != std::string_view::npos) {
      FBody.remove_prefix(bracket + 1);
      return kArrayStart;
    }
    const size_t gt = lt == std::string_view::npos ? lt : FBody.find('>', lt);
    if (gt == std::string_view::npos) {
      FBody = {};
      return kNotReadable;
    }
    Digits = FBody.substr(lt + 1, gt - lt - 1);
    FBody.remove_prefix(gt + 1);
    return 0;
  }

  // A code; DigitCount tells how many digits it had.
  int64_t ReadHexCode(size_t& DigitCount) {
    std::string_view digits;
    const int32_t token = NextToken(digits);
    if (token < 0) return token;
    DigitCount = digits.size();
    return HexValue(digits);
  }

  // A destination's UTF-16 units: groups of four digits when there are more
  // than four, else the whole digit string as one unit.
  TResultCodes ReadHexDestination() {
    std::string_view digits;
    const int32_t token = NextToken(digits);
    if (token < 0) return {token};
    if (digits.size() <= 4) return {static_cast<int32_t>(HexValue(digits))};
    const size_t units = digits.size() / 4;
    if (units > MaxCMapDestinationUnits) return {kNotReadable};
    TResultCodes result;
    result.reserve(units);
    for (size_t i = 0; i < units; ++i) result.push_back(static_cast<int32_t>(HexValue(digits.substr(4 * i, 4))));
    return result;
  }

 private:
  std::string_view FBody;
};

void ReadRangeSection(std::string_view Body, TPDFCMap& Map) {
  TBodyReader reader(Body);
  for (;;) {
    size_t digits = 0;
    const int64_t lo = reader.ReadHexCode(digits);
    const int64_t hi = reader.ReadHexCode(digits);
    if (lo < 0 || hi < 0) return;
    TResultCodes destination = reader.ReadHexDestination();
    if (destination.front() == kArrayStart) {
      // Codes above the 16-bit range take no entry, so the walk stops there.
      for (int64_t k = lo; k <= std::min<int64_t>(hi, kMaxCode); ++k) {
        TResultCodes item = reader.ReadHexDestination();
        if (item.front() < kMaxCode && Map.size() < MaxCMapEntries) {
          const auto code = static_cast<uint16_t>(k);
          Map.push_back({code, code, std::move(item)});
        }
      }
    } else if (lo <= kMaxCode && hi <= kMaxCode && Map.size() < MaxCMapEntries) {
      Map.push_back({static_cast<uint16_t>(lo), static_cast<uint16_t>(hi), std::move(destination)});
    }
  }
}

void ReadCharSection(std::string_view Body, TPDFCMap& Map) {
  TBodyReader reader(Body);
  for (;;) {
    size_t digits = 0;
    const int64_t code = reader.ReadHexCode(digits);
    TResultCodes destination = reader.ReadHexDestination();
    if (code < 0 || destination.front() < 0) return;
    if (code <= kMaxCode && Map.size() < MaxCMapEntries)
      Map.push_back({static_cast<uint16_t>(code), static_cast<uint16_t>(code), std::move(destination)});
  }
}

// Finds a keyword at or after From, remembering the answer: the text is read
// front to back, so a position still ahead, or an absent keyword, stays so.
class TKeyword {
 public:
  TKeyword(std::string_view Text, std::string_view Word) : FText(Text), FWord(Word) {}
  size_t Find(size_t From) {
    if (!FSearched || (FPos != std::string_view::npos && FPos < From)) {
      FPos = FText.find(FWord, From);
      FSearched = true;
    }
    return FPos;
  }
  size_t Size() const { return FWord.size(); }

 private:
  std::string_view FText;
  std::string_view FWord;
  size_t FPos = std::string_view::npos;
  bool FSearched = false;
};

// Reads the codespace range between the keywords; false when it is missing
// or its codes are not readable.
bool ReadCodespace(std::string_view Text, size_t& After, bool& SingleByte) {
  const std::string_view begin = "begincodespacerange";
  const std::string_view end = "endcodespacerange";
  const size_t from = Text.find(begin);
  const size_t to = Text.find(end);
  if (from == std::string_view::npos || to == std::string_view::npos || from > to) return false;
  const size_t start = std::min(from + begin.size() + 1, to);
  TBodyReader reader(Text.substr(start, to - start));
  size_t digits = 0;
  const int64_t first = reader.ReadHexCode(digits);
  if (first >= 0 && digits == 2) SingleByte = true;
  const int64_t second = reader.ReadHexCode(digits);
  After = to + end.size();
  return first >= 0 && second >= 0;
}

}  // namespace

void ParseToUnicodeCMap(const std::string& CMapText, bool& SingleByte, TPDFCMap& Map) {
  Map.clear();
  SingleByte = false;
  const std::string_view text(CMapText);
  size_t pos = 0;
  if (!ReadCodespace(text, pos, SingleByte)) {
    if (UseCMapName(CMapText).empty()) return;
    pos = 0;
  }
  TKeyword bfRange(text, "beginbfrange"), bfChar(text, "beginbfchar");
  TKeyword cidRange(text, "begincidrange"), cidChar(text, "begincidchar");
  TKeyword endBfRange(text, "endbfrange"), endBfChar(text, "endbfchar");
  TKeyword endCidRange(text, "endcidrange"), endCidChar(text, "endcidchar");
  TKeyword endCMap(text, "endcmap");
  const size_t none = std::string_view::npos;
  while (pos < text.size()) {
    bool cid = false;
    size_t range = bfRange.Find(pos);
    size_t chars = bfChar.Find(pos);
    if (range == none && chars == none) {
      cid = true;
      range = cidRange.Find(pos);
      chars = cidChar.Find(pos);
    }
    if (range == none && chars == none) return;
    const bool isRange = range < chars;
    const size_t bodyStart = isRange ? range + (cid ? cidRange : bfRange).Size()
                                     : chars + (cid ? cidChar : bfChar).Size();
    TKeyword& endWord = isRange ? (cid ? endCidRange : endBfRange) : (cid ? endCidChar : endBfChar);
    size_t bodyEnd = endWord.Find(bodyStart);
    // Without its end keyword a section is the last one read: a char section
    // ends at "endcmap", a range section at the end of the text.
    const bool last = bodyEnd == none;
    if (last) bodyEnd = isRange ? text.size() : std::min(endCMap.Find(bodyStart), text.size());
    const std::string_view body = text.substr(bodyStart, bodyEnd - bodyStart);
    if (isRange) {
      ReadRangeSection(body, Map);
    } else {
      ReadCharSection(body, Map);
    }
    if (last) return;
    pos = bodyEnd + endWord.Size();
  }
}

std::string UseCMapName(const std::string& CMapText) {
  const std::string_view text(CMapText);
  const size_t use = text.find("usecmap");
  if (use == std::string_view::npos) return {};
  const size_t slash = text.substr(0, use).rfind('/');
  if (slash == std::string_view::npos) return {};
  std::string_view name = text.substr(slash + 1, use - slash - 1);
  while (!name.empty() && std::string_view(" \t\r\n\f").find(name.back()) != std::string_view::npos)
    name.remove_suffix(1);
  // Only a name standing right before the operator counts.
  if (name.empty() || name.find_first_of(" \t\r\n\f/<>[]()") != std::string_view::npos) return {};
  return std::string(name);
}

std::u16string CMapEntryText(const TPDFCMapEntry& Entry, uint32_t Code) {
  std::u16string text;
  text.reserve(Entry.ResultCodes.size());
  for (int32_t unit : Entry.ResultCodes) text.push_back(static_cast<char16_t>(static_cast<uint32_t>(unit)));
  if (!text.empty()) text.back() = static_cast<char16_t>(text.back() + (Code - Entry.StartCode));
  return text;
}

TPDFCharsetWide ApplyToUnicodeMap(const TPDFCMap& Map, const TPDFCharsetWide& Texts) {
  TPDFCharsetWide result = Texts;
  for (const TPDFCMapEntry& entry : Map) {
    const uint32_t last = std::min<uint32_t>(entry.EndCode, 255);
    for (uint32_t code = entry.StartCode; code <= last; ++code) result[code] = CMapEntryText(entry, code);
  }
  return result;
}

}  // namespace pdf
