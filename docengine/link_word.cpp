#include "docengine/link_word.h"

#include <algorithm>
#include <array>

namespace de {

namespace {

constexpr size_t npos = std::u16string_view::npos;

// Web addresses begin with one of these; a scheme is written in the link as it stands.
constexpr std::array<std::u16string_view, 4> kWebMarkers = {u"www.", u"ftp://", u"http://", u"https://"};
constexpr std::array<std::u16string_view, 3> kSchemes = {u"ftp://", u"http://", u"https://"};
constexpr std::u16string_view kPathMarker = u":\\";

bool IsAsciiLetter(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }

bool IsAsciiDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

bool IsAsciiLetterOrDigit(char16_t C) { return IsAsciiLetter(C) || IsAsciiDigit(C); }

// The letters a compatibility form of Latin letters or digits stands for (a ligature, a digraph,
// the long s, a full-width letter), empty for any other character. Such a form is part of its word,
// and the address it writes holds its letters.
std::u16string_view LinkLetters(char16_t C) {
  static constexpr std::u16string_view kLigatures[] = {u"ff", u"fi", u"fl", u"ffi", u"ffl", u"st", u"st"};
  static constexpr std::u16string_view kDigraphs[] = {u"LJ", u"Lj", u"lj", u"NJ", u"Nj", u"nj"};
  static constexpr std::u16string_view kDz[] = {u"DZ", u"Dz", u"dz"};
  static constexpr std::u16string_view kDigits = u"0123456789";
  static constexpr std::u16string_view kLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  if (C >= 0xFB00 && C <= 0xFB06) return kLigatures[static_cast<size_t>(C - 0xFB00)];
  if (C == 0x0132) return u"IJ";
  if (C == 0x0133) return u"ij";
  if (C == 0x017F) return u"s";
  if (C >= 0x01C7 && C <= 0x01CC) return kDigraphs[static_cast<size_t>(C - 0x01C7)];
  if (C >= 0x01F1 && C <= 0x01F3) return kDz[static_cast<size_t>(C - 0x01F1)];
  if (C >= 0xFF10 && C <= 0xFF19) return kDigits.substr(static_cast<size_t>(C - 0xFF10), 1);
  if (C >= 0xFF21 && C <= 0xFF3A) return kLetters.substr(static_cast<size_t>(C - 0xFF21), 1);
  if (C >= 0xFF41 && C <= 0xFF5A) return kLetters.substr(static_cast<size_t>(26 + (C - 0xFF41)), 1);
  return {};
}

bool IsLetterForm(char16_t C) { return !LinkLetters(C).empty(); }

bool IsMailNameChar(char16_t C) {
  return IsAsciiLetterOrDigit(C) || C == u'-' || C == u'.' || C == u'_' || C == u'+' || IsLetterForm(C);
}

bool IsLinkChar(char16_t C) {
  return IsAsciiLetterOrDigit(C) || std::u16string_view(u"%&+-./:=?@_").find(C) != npos || IsLetterForm(C);
}

// Word with its compatibility forms written as the letters they stand for.
std::u16string WithLetters(std::u16string_view Word) {
  std::u16string out;
  out.reserve(Word.size());
  for (const char16_t c : Word) {
    const std::u16string_view letters = LinkLetters(c);
    if (letters.empty())
      out += c;
    else
      out += letters;
  }
  return out;
}

// Punctuation that ends a sentence as readily as a link; a link never ends in it.
bool IsSentenceEnd(char16_t C) { return C == u'.' || C == u':' || C == u'?'; }

// The markers are plain ASCII, so folding only A-Z compares exactly as a full
// lower-casing would, and positions stay unit for unit.
char16_t AsciiLower(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + (u'a' - u'A')) : C; }

bool StartsWithNoCase(std::u16string_view Text, std::u16string_view Marker) {
  if (Text.size() < Marker.size()) return false;
  for (size_t i = 0; i < Marker.size(); ++i) {
    if (AsciiLower(Text[i]) != Marker[i]) return false;
  }
  return true;
}

size_t FindNoCase(std::u16string_view Text, std::u16string_view Marker, size_t From) {
  for (size_t at = From; at + Marker.size() <= Text.size(); ++at) {
    if (StartsWithNoCase(Text.substr(at), Marker)) return at;
  }
  return npos;
}

bool AllOf(std::u16string_view Text, bool (*Test)(char16_t)) { return std::all_of(Text.begin(), Text.end(), Test); }

// A host name: labels of letters, digits and inner hyphens parted by full
// stops, at least two of them, the last one made of two letters or more.
bool IsHostName(std::u16string_view Host) {
  size_t labels = 0;
  for (;;) {
    const size_t dot = Host.find(u'.');
    const std::u16string_view label = Host.substr(0, dot);
    const bool valid = AllOf(label, [](char16_t c) { return IsAsciiLetterOrDigit(c) || c == u'-'; });
    if (label.empty() || !valid || label.front() == u'-' || label.back() == u'-') return false;
    ++labels;
    if (dot == npos) return labels >= 2 && label.size() >= 2 && AllOf(label, IsAsciiLetter);
    Host.remove_prefix(dot + 1);
  }
}

// local@host with one at sign, a local part of mail-name characters that
// neither begins nor ends with a full stop nor holds two in a row.
bool IsMailWord(std::u16string_view Word) {
  const size_t at = Word.find(u'@');
  if (at == npos || Word.find(u'@', at + 1) != npos) return false;
  const std::u16string_view local = Word.substr(0, at);
  if (local.empty() || !AllOf(local, IsMailNameChar) || local.front() == u'.' || local.back() == u'.' ||
      local.find(u"..") != npos)
    return false;
  return IsHostName(Word.substr(at + 1));
}

size_t SchemeLength(std::u16string_view Word) {
  for (std::u16string_view scheme : kSchemes) {
    if (StartsWithNoCase(Word, scheme)) return scheme.size();
  }
  return 0;
}

// A web word's host is a host name; after a scheme it may follow a user
// name, and a port of digits may follow it.
bool IsWebWord(std::u16string_view Word) {
  const size_t scheme = SchemeLength(Word);
  std::u16string_view host = Word.substr(scheme);
  host = host.substr(0, host.find_first_of(u"/?"));
  const size_t user = scheme == 0 ? npos : host.rfind(u'@');
  if (user != npos) host.remove_prefix(user + 1);
  const size_t colon = host.find(u':');
  if (colon != npos) {
    const std::u16string_view port = host.substr(colon + 1);
    if (port.empty() || !AllOf(port, IsAsciiDigit)) return false;
    host = host.substr(0, colon);
  }
  return IsHostName(host);
}

size_t FindWebMarker(std::u16string_view Text, size_t From) {
  size_t first = npos;
  for (std::u16string_view marker : kWebMarkers) first = std::min(first, FindNoCase(Text, marker, From));
  return first;
}

// The link markers in the order of TLinkWordFinder::FAt, the path marker last.
constexpr std::array<std::u16string_view, 6> kMarkers = {kWebMarkers[0], kWebMarkers[1], kWebMarkers[2],
                                                         kWebMarkers[3], u"@",           kPathMarker};
constexpr size_t kPathIndex = kMarkers.size() - 1;

struct Span {
  size_t Begin = 0;  // 0-based
  size_t End = 0;    // exclusive
};

// The link characters around At, not before From.
Span LinkRun(std::u16string_view Text, size_t At, size_t From) {
  Span run{At, At};
  while (run.Begin > From && IsLinkChar(Text[run.Begin - 1])) --run.Begin;
  while (run.End < Text.size() && IsLinkChar(Text[run.End])) ++run.End;
  return run;
}

// The one link candidate of a run of link characters: a mail word from the
// mail name before its at sign, unless a web marker comes before that name.
// A run that is no address as a whole yields no link, so that no piece of it
// becomes one either.
std::u16string_view RunLink(std::u16string_view Text, Span Run) {
  const std::u16string_view run = Text.substr(0, Run.End);
  const size_t web = FindWebMarker(run, Run.Begin);
  const size_t at = run.find(u'@', Run.Begin);
  size_t mailStart = at;
  if (at != npos) {
    while (mailStart > Run.Begin && IsMailNameChar(Text[mailStart - 1])) --mailStart;
  }
  const bool mail = at != npos && mailStart <= web;
  const size_t begin = mail ? mailStart : web;
  size_t end = Run.End;
  while (end > begin && IsSentenceEnd(Text[end - 1])) --end;
  const std::u16string_view word = Text.substr(begin, end - begin);
  const std::u16string letters = WithLetters(word);
  return (mail ? IsMailWord(letters) : IsWebWord(letters)) ? word : std::u16string_view();
}

// 0-based position just after the extension of the last path component of
// Rest, or npos when that component has no full stop. Only backslashes part
// a drive path: a slash after it starts an argument such as /p.
size_t PathEndPos(std::u16string_view Rest) {
  size_t slash = Rest.rfind(u'\\');
  if (slash == npos) return npos;
  size_t dot = Rest.find(u'.', slash + 1);
  if (dot == npos) return npos;
  size_t end = Rest.find_first_of(u" \"*?|", dot);
  return end == npos ? Rest.size() : end;
}

}  // namespace

TLinkWordFinder::TLinkWordFinder(std::u16string_view Text) : FText(Text) {
  static_assert(kMarkers.size() == kMarkerCount);
  for (size_t i = 0; i < kMarkerCount; ++i) FAt[i] = FindNoCase(FText, kMarkers[i], 0);
}

size_t TLinkWordFinder::NextMarker(size_t Index, size_t From) {
  if (FAt[Index] != npos && FAt[Index] < From) FAt[Index] = FindNoCase(FText, kMarkers[Index], From);
  return FAt[Index];
}

TLinkWordFinder::TLinkWord TLinkWordFinder::Next(size_t From) {
  size_t from = From;
  while (from < FText.size()) {
    size_t marker = npos;
    for (size_t i = 0; i < kPathIndex; ++i) marker = std::min(marker, NextMarker(i, from));
    const size_t path = NextMarker(kPathIndex, from);
    if (path < marker) {
      // A drive path needs its drive letter before the colon.
      if (path == from) {
        from = path + 1;
        continue;
      }
      const size_t end = PathEndPos(FText.substr(From));
      if (end == npos) return {path - 1, {}};
      return {path - 1, FText.substr(path - 1, From + end - (path - 1))};
    }
    if (marker == npos) break;
    const Span run = LinkRun(FText, marker, from);
    const std::u16string_view link = RunLink(FText, run);
    if (!link.empty()) return {static_cast<size_t>(link.data() - FText.data()), link};
    from = run.End;
  }
  return {};
}

void NextLinkWord(const std::u16string& Text, int32_t& Pos, std::u16string& Link) {
  const TLinkWordFinder::TLinkWord found = TLinkWordFinder(Text).Next(Pos <= 0 ? 0 : static_cast<size_t>(Pos) - 1);
  Link = found.Word;
  if (found.Start != npos) Pos = static_cast<int32_t>(found.Start) + 1;
}

std::u16string LinkWordTarget(std::u16string_view Word) {
  const std::u16string letters = WithLetters(Word);
  if (letters.find(kPathMarker) != npos || SchemeLength(letters) != 0) return letters;
  if (IsMailWord(letters)) return u"mailto:" + letters;
  return u"http://" + letters;
}

}  // namespace de
