// Finding web, FTP and mail addresses and file paths in a text, so that an
// output format can turn them into hyperlinks.
#pragma once

#include <cstdint>
#include <string>

namespace de {

// Link is the next link word of Text at or after Pos (1-based; 0 or less
// means the start), or empty. When a link word is found, Pos is set to its
// first position; otherwise Pos is left alone. The link keeps the case in
// which it is written.
void NextLinkWord(const std::u16string& Text, int32_t& Pos, std::u16string& Link);

}  // namespace de
