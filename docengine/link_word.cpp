#include "docengine/link_word.h"

#include <array>
#include <string_view>

namespace de {

namespace {

bool IsAsciiLetterOrDigit(char16_t C) {
  return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9');
}

bool IsMailNameChar(char16_t C) { return IsAsciiLetterOrDigit(C) || C == u'-' || C == u'.' || C == u'_'; }

bool IsLinkChar(char16_t C) {
  return IsAsciiLetterOrDigit(C) || std::u16string_view(u"%&+-./:=?@_").find(C) != std::u16string_view::npos;
}

// The markers are plain ASCII, so folding only A-Z finds exactly what a full
// lower-casing would find, and positions stay unit for unit.
std::u16string AsciiLowerCase(std::u16string_view Text) {
  std::u16string low(Text);
  for (char16_t& c : low) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
  }
  return low;
}

// 1-based position of the first occurrence of Marker in Text, 0 when absent.
size_t FindFrom1(std::u16string_view Text, std::u16string_view Marker) {
  size_t at = Text.find(Marker);
  return at == std::u16string_view::npos ? 0 : at + 1;
}

struct LinkStart {
  size_t Best = 0;  // 1-based in the searched rest; equal to its length when none
  bool IsPath = false;
};

LinkStart FindLinkStart(std::u16string_view Low) {
  static constexpr std::array<std::u16string_view, 5> markers = {u"www.", u"ftp://", u"http://", u"@", u":\\"};
  LinkStart start{Low.size(), false};
  for (std::u16string_view marker : markers) {
    size_t p = FindFrom1(Low, marker);
    if (p == 0 || p >= start.Best) continue;
    if (marker == u"@") {
      // A mail address needs a full stop in its domain; an at sign without
      // one is no link, but an address found before it still is.
      std::u16string_view domain = Low.substr(p - 1, start.Best - p + 1);
      if (domain.find(u'.') == std::u16string_view::npos) continue;
      while (p > 1 && IsMailNameChar(Low[p - 2])) --p;
      start.Best = p;
    } else if (marker == u":\\") {
      if (p - 1 == 0) continue;  // no drive letter before the colon
      start.Best = p - 1;
      start.IsPath = true;
    } else {
      start.Best = p;
    }
  }
  return start;
}

// 1-based position just after the extension of the last path component of
// Rest, or 0 when that component has no full stop. Only backslashes part a
// drive path: a slash after it starts an argument such as /p.
size_t PathEndPos(std::u16string_view Rest) {
  size_t slash = Rest.rfind(u'\\');
  if (slash == std::u16string_view::npos) return 0;
  size_t dot = Rest.find(u'.', slash + 1);
  if (dot == std::u16string_view::npos) return 0;
  size_t end = Rest.find_first_of(u" \"*?|", dot);
  return (end == std::u16string_view::npos ? Rest.size() : end) + 1;
}

}  // namespace

void NextLinkWord(const std::u16string& Text, int32_t& Pos, std::u16string& Link) {
  Link.clear();
  size_t first = Pos <= 0 ? 1 : static_cast<size_t>(Pos);  // 1-based start of the rest
  if (first > Text.size()) return;
  std::u16string low = AsciiLowerCase(std::u16string_view(Text).substr(first - 1));
  LinkStart start = FindLinkStart(low);
  if (start.Best == low.size()) return;
  size_t s = first + start.Best - 1;  // 1-based in Text
  Pos = static_cast<int32_t>(s);
  size_t e = s;  // 1-based, exclusive
  if (start.IsPath) {
    size_t endInRest = PathEndPos(low);
    if (endInRest == 0) return;
    e = first + endInRest - 1;
  } else {
    while (e <= Text.size() && IsLinkChar(Text[e - 1])) ++e;
  }
  Link = Text.substr(s - 1, e - s);
}

}  // namespace de
