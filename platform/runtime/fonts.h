// The installed fonts of the system, through fontconfig: the families per
// character set, and the file that serves a font request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// The logical pixels per inch of the screen the engine measures against.
inline constexpr int32_t ScreenPixelsPerInch = 96;

// A font as the engine asks for one: a family name, a style, a character set
// and a size in points.
struct Font {
  std::string Name;
  bool Bold = false;
  bool Italic = false;
  uint8_t Charset = DEFAULT_CHARSET;
  int32_t Size = 0;
};

// The em height in whole screen pixels of a font of Size points, rounded half
// away from zero like the screen's own conversion; sizes below one point are
// taken as one point (a negative size is not a pixel height here).
int32_t FontPixelHeight(int32_t Size);

// An installed font program in the sfnt format (TrueType or OpenType outlines).
struct FontFile {
  std::string Path;
  uint32_t Index = 0;  // member of a collection file, 0 for a single font
  std::string Family;
};

// Family names compare without regard to ASCII case, as the system does.
bool SameFamilyName(std::string_view A, std::string_view B);
// Name with its ASCII letters in lower case: one spelling per family.
std::string LowerFamilyName(std::string_view Name);

// The family installed in place of Name when Name itself is absent: the
// metric-compatible Latin families, the symbol font and the CJK fallback.
// Empty when Name has no stand-in. Case does not matter.
std::string_view SubstituteFamily(std::string_view Name);
// Every name SubstituteFamily knows, in a fixed order.
std::vector<std::string_view> SubstitutedFamilies();

// The installed sfnt font that best serves F: the family Name itself when
// installed, else its stand-in (SubstituteFamily), else the font the system
// configuration falls back to for a text in F's character set, each in the
// style closest to F's bold and italic. Nothing when no sfnt font is installed.
// Answers are kept between runs (see TFontMatcher).
std::optional<FontFile> MatchFont(const Font& F);

}  // namespace platform
