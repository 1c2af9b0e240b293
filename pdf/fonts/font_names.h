// Font names: the 14 standard fonts and the names documents give them, and
// the choice of an installed font for a font the document does not embed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/runtime/fonts.h"

namespace pdf {

inline constexpr int32_t StandardFontCount = 14;
inline constexpr int32_t SymbolFontIndex = 13;
inline constexpr int32_t DingbatsFontIndex = 14;

// The standard font (1..14, in the order of the standard metrics) that Name
// is one of the accepted names of; 0 when none. Names compare whole and
// byte for byte; where two fonts accept a name, the later one wins.
int32_t StandardFontIndex(std::string_view Name);
// The name standard font Index takes, for example "Arial,Bold"; empty
// outside 1..14.
const std::string& StandardFontName(int32_t Index);

// Names and styles Font after the base font name FontName: the subset tag,
// "MT" endings and style words are dropped, an accepted standard name
// becomes its standard name, and the first installed family that fits is
// chosen. Without one the font is Arial, Courier (fixed pitch, bit value 1
// of Flags) or Times New Roman (serif, 2), italic with bit value 64.
// A family the system stands in for (platform::SubstituteFamily) counts as
// installed when its stand-in is.
void NormalizeBaseFontName(const std::string& FontName, int32_t Flags, platform::Font& Font);

// The family a CJK font without a usable program is drawn in: the first of
// Preference installed for Charset, else the first family installed for it,
// else the first of Preference the system has a stand-in for; empty when
// there is none.
std::string CJKSubstituteFamily(uint8_t Charset, std::initializer_list<std::string_view> Preference);

}  // namespace pdf
