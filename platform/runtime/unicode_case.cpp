#include "platform/runtime/unicode_case.h"

#include <locale.h>
#include <wctype.h>

namespace platform {

namespace {

// The case tables of the C.UTF-8 locale cover all of Unicode; it is created
// once and never changed, so threads may share it.
locale_t UnicodeLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

char32_t UpperOf(char32_t c) {
  // ASCII maps the same in every locale: text that is all ASCII (file
  // extensions, most names) never pays for loading the locale's tables.
  if (c < 0x80) return (c >= U'a' && c <= U'z') ? c - 32 : c;
  const locale_t locale = UnicodeLocale();
  if (locale == static_cast<locale_t>(0)) return (c >= U'a' && c <= U'z') ? c - 32 : c;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
}

}  // namespace

std::u16string UnicodeUpperCase(const std::u16string& text) {
  std::u16string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    const char16_t unit = out[i];
    const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < out.size() && out[i + 1] >= 0xDC00 &&
                      out[i + 1] <= 0xDFFF;
    if (!pair) {
      const char32_t upper = (unit >= 0xD800 && unit <= 0xDFFF) ? unit : UpperOf(unit);
      if (upper < 0x10000) out[i] = static_cast<char16_t>(upper);
      continue;
    }
    const char32_t c = 0x10000 + ((unit - 0xD800) << 10) + (out[i + 1] - 0xDC00);
    const char32_t upper = UpperOf(c);
    if (upper >= 0x10000) {
      out[i] = static_cast<char16_t>(0xD800 + ((upper - 0x10000) >> 10));
      out[i + 1] = static_cast<char16_t>(0xDC00 + ((upper - 0x10000) & 0x3FF));
    }
    ++i;
  }
  return out;
}

}  // namespace platform
