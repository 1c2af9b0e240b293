// A simple visual reordering of text that mixes left-to-right runs with
// Hebrew or Arabic, for output formats that place text in visual order. It is
// deliberately plain: a left-to-right paragraph, right-to-left runs reversed,
// numbers kept in reading order, and brackets mirrored inside right-to-left
// context. Text extraction uses its own full bidirectional algorithm.
#pragma once

#include <string>

namespace de {

// Hebrew, Arabic and their presentation forms.
bool IsRightToLeftChar(char16_t C);
// The ASCII digits.
bool IsDigitChar(char16_t C);
// Printable ASCII other than letters and digits, the blank included.
bool IsPunctuationChar(char16_t C);

// Text in logical order turned into visual order.
std::u16string ReorderBiDiText(const std::u16string& Text);

}  // namespace de
