// Finding web, FTP and mail addresses and file paths in a text, so that an
// output format can turn them into hyperlinks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace de {

// Walks the link words of one text forwards. Only a word of an address's
// shape is a link: a mail address local@host, a web address whose host is a
// host name; full stops, colons and question marks that end a sentence are no
// part of it. Every marker is searched once over the whole walk, so a text
// full of words costs time in proportion to its length.
class TLinkWordFinder {
 public:
  struct TLinkWord {
    size_t Start = std::u16string_view::npos;  // 0-based; npos when no link follows
    std::u16string_view Word;                  // empty for a drive path without an extension
  };

  explicit TLinkWordFinder(std::u16string_view Text);

  // The next link word at or after From (0-based), in the case in which it
  // is written. From never goes back from one call to the next.
  TLinkWord Next(size_t From);

 private:
  static constexpr size_t kMarkerCount = 6;

  size_t NextMarker(size_t Index, size_t From);

  std::u16string_view FText;
  std::array<size_t, kMarkerCount> FAt;  // the next place of each marker, npos past the last
};

// Link is the next link word of Text at or after Pos (1-based; 0 or less
// means the start), or empty. When a link word is found, Pos is set to its
// first position; otherwise Pos is left alone.
void NextLinkWord(const std::u16string& Text, int32_t& Pos, std::u16string& Link);

// What a link word points at: a mail address with "mailto:" before it, a web
// address without a scheme with "http://" before it, any other link as it is
// written; ligatures and other compatibility forms of letters (U+FB01 and the
// like), which are part of a link word, as the letters they stand for.
std::u16string LinkWordTarget(std::u16string_view Word);

}  // namespace de
