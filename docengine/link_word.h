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

// The position (1-based) just after the extension of the last path component
// of FileName: the first blank, double quote, asterisk, question mark or
// vertical bar after the first full stop that follows the last backslash, or
// Length + 1 when none follows. 0 when FileName has no backslash or no full
// stop after its last one; 1 for an empty name.
int32_t ExtensionEndPos(const std::u16string& FileName);

}  // namespace de
