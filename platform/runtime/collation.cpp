/*
 * Orders strings by their ASCII-folded bytes, falls back on the raw bytes to separate strings that
 * fold equal, and shifts the sign to 1, 2 or 3.
 */
#include "platform/runtime/collation.h"

namespace platform {

namespace {

unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

int Sign(int v) { return (v > 0) - (v < 0); }

int CompareFolded(std::string_view s1, std::string_view s2) {
  const size_t n = s1.size() < s2.size() ? s1.size() : s2.size();
  for (size_t i = 0; i < n; ++i) {
    const int d = FoldAscii(static_cast<unsigned char>(s1[i])) - FoldAscii(static_cast<unsigned char>(s2[i]));
    if (d != 0) return Sign(d);
  }
  // With the common part equal, the shorter string comes first.
  return Sign(static_cast<int>(s1.size() > s2.size()) - static_cast<int>(s1.size() < s2.size()));
}

}  // namespace

int CompareStringA(std::string_view s1, std::string_view s2, bool ignoreCase) {
  int order = CompareFolded(s1, s2);
  // "a" against "A" folds equal; raw 97 against 65 then gives 1, so 3 is returned.
  if (order == 0 && !ignoreCase) order = Sign(s1.compare(s2));
  return order + 2;
}

}  // namespace platform
