#include "app/language_tag.h"

#include <string_view>
#include <utility>
#include <vector>

namespace app {

namespace {

// Twice the length that software handling tags is asked to hold; no tag in
// use comes near it.
constexpr size_t kMaxTagLength = 84;

bool IsLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsAlnum(char C) { return IsLetter(C) || IsDigit(C); }

bool SizeIn(std::string_view S, size_t Min, size_t Max) { return S.size() >= Min && S.size() <= Max; }

bool Letters(std::string_view S, size_t Min, size_t Max) {
  if (!SizeIn(S, Min, Max)) return false;
  for (char c : S)
    if (!IsLetter(c)) return false;
  return true;
}

bool Digits(std::string_view S, size_t Count) {
  if (S.size() != Count) return false;
  for (char c : S)
    if (!IsDigit(c)) return false;
  return true;
}

// Subtags are never empty and hold letters and digits only.
bool Alnums(std::string_view S, size_t Min, size_t Max) { return SizeIn(S, Min, Max); }

bool IsExtlang(std::string_view S) { return Letters(S, 3, 3); }
bool IsScript(std::string_view S) { return Letters(S, 4, 4); }
bool IsRegion(std::string_view S) { return Letters(S, 2, 2) || Digits(S, 3); }
bool IsVariant(std::string_view S) { return Alnums(S, 5, 8) || (S.size() == 4 && IsDigit(S[0])); }
bool IsPrivateMark(std::string_view S) { return S == "x" || S == "X"; }
bool IsSingleton(std::string_view S) { return S.size() == 1 && !IsPrivateMark(S); }

// The tag's subtags; empty when a character other than a letter, a digit or
// a separator appears, or a subtag is empty.
std::vector<std::string_view> Subtags(std::string_view Tag) {
  std::vector<std::string_view> subtags;
  size_t start = 0;
  for (size_t i = 0; i <= Tag.size(); ++i) {
    if (i < Tag.size() && IsAlnum(Tag[i])) continue;
    if ((i < Tag.size() && Tag[i] != '-') || i == start) return {};
    subtags.push_back(Tag.substr(start, i - start));
    start = i + 1;
  }
  return subtags;
}

class TTagReader {
 public:
  explicit TTagReader(std::vector<std::string_view> Subtags) : FSubtags(std::move(Subtags)) {}

  bool ReadTag() {
    if (Take(IsPrivateMark) == 1) return ReadPrivateRest();
    if (Take([](std::string_view S) { return Letters(S, 2, 3); }) == 1)
      Take(IsExtlang, 3);
    else if (Take([](std::string_view S) { return Letters(S, 4, 8); }) == 0)
      return false;
    Take(IsScript);
    Take(IsRegion);
    Take(IsVariant, kAny);
    while (Take(IsSingleton) == 1)
      if (Take([](std::string_view S) { return Alnums(S, 2, 8); }, kAny) == 0) return false;
    if (Take(IsPrivateMark) == 1) return ReadPrivateRest();
    return FNext == FSubtags.size();
  }

 private:
  static constexpr size_t kAny = static_cast<size_t>(-1);

  // Takes up to Most subtags in a row that match; how many it took.
  template <typename Test>
  size_t Take(Test Matches, size_t Most = 1) {
    size_t taken = 0;
    while (taken < Most && FNext < FSubtags.size() && Matches(FSubtags[FNext])) {
      ++FNext;
      ++taken;
    }
    return taken;
  }
  bool ReadPrivateRest() {
    return Take([](std::string_view S) { return Alnums(S, 1, 8); }, kAny) > 0 && FNext == FSubtags.size();
  }

  std::vector<std::string_view> FSubtags;
  size_t FNext = 0;
};

}  // namespace

bool IsLanguageTag(const std::u16string& Text) {
  if (Text.empty() || Text.size() > kMaxTagLength) return false;
  std::string ascii;
  for (char16_t c : Text) {
    if (c > 0x7F) return false;
    ascii += static_cast<char>(c);
  }
  std::vector<std::string_view> subtags = Subtags(ascii);
  return !subtags.empty() && TTagReader(std::move(subtags)).ReadTag();
}

}  // namespace app
