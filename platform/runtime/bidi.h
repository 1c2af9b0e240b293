// Right-to-left scripts on a page are laid out in display (visual) order,
// left to right by position; text handed on to a reader or a writer needs
// the order in which it is read (logical order).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// For text in visual order: the index into Visual of each unit of the same
// text in logical order. The paragraph runs right to left when the text has
// more strong right-to-left characters than left-to-right ones. Empty when
// the text has no right-to-left character (its order stands) or ICU refuses
// it.
std::vector<int32_t> VisualToLogicalOrder(const std::u16string& Visual);

}  // namespace platform
