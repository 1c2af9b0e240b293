// The installed fonts of the system, through fontconfig.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Windows character-set numbers as the engine passes them.
inline constexpr uint8_t ANSI_CHARSET = 0;
inline constexpr uint8_t DEFAULT_CHARSET = 1;
inline constexpr uint8_t SYMBOL_CHARSET = 2;
inline constexpr uint8_t SHIFTJIS_CHARSET = 128;
inline constexpr uint8_t HANGUL_CHARSET = 129;
inline constexpr uint8_t GB2312_CHARSET = 134;
inline constexpr uint8_t CHINESEBIG5_CHARSET = 136;

// The family names of the installed fonts that serve Charset, each once, in
// the order fontconfig reports them. DEFAULT_CHARSET gives every family,
// SYMBOL_CHARSET the symbol-encoded fonts, and the other Windows character
// sets the fonts that cover a language written in them (ANSI: French, the
// CJK sets: Japanese, Korean, simplified and traditional Chinese; also Greek,
// Turkish, Vietnamese, Hebrew, Arabic, Baltic, Cyrillic, Thai and Central
// European). Any other value gives no family.
std::vector<std::string> EnumFontFamilies(uint8_t Charset);

}  // namespace platform
