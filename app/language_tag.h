// Language tags as books, markup and metadata name a language with: the
// well-formed syntax of BCP 47.
#pragma once

#include <string>

namespace app {

// Whether Text is a well-formed language tag: a language of 2 or 3 letters
// (with up to three extended subtags of 3 letters) or of 4 to 8 letters,
// then an optional script (4 letters) and region (2 letters or 3 digits),
// variants (5 to 8 letters or digits, or a digit and 3 more), extensions (a
// single letter or digit other than "x" and subtags of 2 to 8), and a
// private part ("x" and subtags of 1 to 8); or a private part alone. Letter
// case does not matter. Tags longer than any a reading system needs are
// refused, as are blanks anywhere.
bool IsLanguageTag(const std::u16string& Text);

}  // namespace app
