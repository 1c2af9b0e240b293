#include "docengine/link_word.h"

#include <array>
#include <string_view>

namespace de {

namespace {

bool IsAsciiLetterOrDigit(char16_t C) {
  return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9');
}

bool IsMailNameChar(char16_t C) {
  return IsAsciiLetterOrDigit(C) || C == u'-' || C == u'.' || C == u'_';
}

bool IsLinkChar(char16_t C) {
  return IsAsciiLetterOrDigit(C) || std::u16string_view(u"%&+-./:=?@_").find(C) != std::u16string_view::npos;
}

// The markers are plain ASCII, so folding only A-Z finds exactly what a full
// lower-casing would find, and positions stay unit for unit.
std::u16string AsciiLowerCase(std::u16string_view Text) {
  std::u16string Low(Text);
  for (char16_t& C : Low) {
    if (C >= u'A' && C <= u'Z') C = static_cast<char16_t>(C + (u'a' - u'A'));
  }
  return Low;
}

// 1-based position of the first occurrence of Marker in Text, 0 when absent.
size_t FindFrom1(std::u16string_view Text, std::u16string_view Marker) {
  size_t At = Text.find(Marker);
  return At == std::u16string_view::npos ? 0 : At + 1;
}

struct LinkStart {
  size_t Best = 0;  // 1-based in the searched rest; equal to its length when none
  bool IsPath = false;
};

LinkStart FindLinkStart(std::u16string_view Low) {
  static constexpr std::array<std::u16string_view, 5> Markers = {u"www.", u"ftp://", u"http://", u"@",
                                                                 u":\\"};
  LinkStart Start{Low.size(), false};
  for (std::u16string_view Marker : Markers) {
    size_t P = FindFrom1(Low, Marker);
    if (P == 0 || P >= Start.Best) continue;
    if (Marker == u"@") {
      // A mail address needs a full stop in its domain; an at sign without
      // one is no link, but an address found before it still is.
      std::u16string_view Domain = Low.substr(P - 1, Start.Best - P + 1);
      if (Domain.find(u'.') == std::u16string_view::npos) continue;
      while (P > 1 && IsMailNameChar(Low[P - 2])) --P;
      Start.Best = P;
    } else if (Marker == u":\\") {
      if (P - 1 == 0) continue;  // no drive letter before the colon
      Start.Best = P - 1;
      Start.IsPath = true;
    } else {
      Start.Best = P;
    }
  }
  return Start;
}

// 1-based position just after the extension of the last path component of
// Rest, or 0 when that component has no full stop. Only backslashes part a
// drive path: a slash after it starts an argument such as /p.
size_t PathEndPos(std::u16string_view Rest) {
  size_t Slash = Rest.rfind(u'\\');
  if (Slash == std::u16string_view::npos) return 0;
  size_t Dot = Rest.find(u'.', Slash + 1);
  if (Dot == std::u16string_view::npos) return 0;
  size_t End = Rest.find_first_of(u" \"*?|", Dot);
  return (End == std::u16string_view::npos ? Rest.size() : End) + 1;
}

}  // namespace

void NextLinkWord(const std::u16string& Text, int32_t& Pos, std::u16string& Link) {
  Link.clear();
  size_t First = Pos <= 0 ? 1 : static_cast<size_t>(Pos);  // 1-based start of the rest
  if (First > Text.size()) return;
  std::u16string Low = AsciiLowerCase(std::u16string_view(Text).substr(First - 1));
  LinkStart Start = FindLinkStart(Low);
  if (Start.Best == Low.size()) return;
  size_t S = First + Start.Best - 1;  // 1-based in Text
  Pos = static_cast<int32_t>(S);
  size_t E = S;  // 1-based, exclusive
  if (Start.IsPath) {
    size_t EndInRest = PathEndPos(Low);
    if (EndInRest == 0) return;
    E = First + EndInRest - 1;
  } else {
    while (E <= Text.size() && IsLinkChar(Text[E - 1])) ++E;
  }
  Link = Text.substr(S - 1, E - S);
}

}  // namespace de
