/*
 * Recovers the reading order of text held in display order, by running ICU's bidirectional
 * algorithm in reverse. A cheap scan for right-to-left code units comes first, then a count of
 * strong characters that also picks the paragraph direction, and only then the ICU call. An empty
 * result covers both text that needs no reordering and failure.
 */
#include "platform/runtime/bidi.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <climits>
#include <memory>

namespace platform {

namespace {

// Hebrew, Arabic, Syriac, Thaana, NKo, Samaritan, Mandaic and their
// presentation forms: a cheap test before ICU is asked.
bool MayBeRightToLeft(char16_t C) {
  // The last two ranges are lead surrogates: 0xD802-0xD803 open U+10800-U+10FFF, and 0xD83A-0xD83B
  // open U+1E800-U+1EFFF.
  return (C >= 0x0590 && C <= 0x08FF) || (C >= 0xFB1D && C <= 0xFDFF) || (C >= 0xFE70 && C <= 0xFEFF) ||
         (C >= 0xD802 && C <= 0xD803) || (C >= 0xD83A && C <= 0xD83B);
}

struct TBidiCloser {
  void operator()(UBiDi* B) const { ubidi_close(B); }
};

}  // namespace

std::vector<int32_t> VisualToLogicalOrder(const std::u16string& Visual) {
  bool mayBeRTL = false;
  for (const char16_t c : Visual) mayBeRTL = mayBeRTL || MayBeRightToLeft(c);
  if (!mayBeRTL || Visual.size() > static_cast<size_t>(INT32_MAX)) return {};
  const auto length = static_cast<int32_t>(Visual.size());
  int32_t rtl = 0, ltr = 0;
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(Visual.data(), i, length, c);
    const UCharDirection d = u_charDirection(c);
    // Digits, spaces and punctuation are not strong characters and sway neither count; a tie
    // leaves the paragraph left to right.
    if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) ++rtl;
    if (d == U_LEFT_TO_RIGHT) ++ltr;
  }
  if (rtl == 0) return {};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, TBidiCloser> bidi(ubidi_openSized(length, 0, &status));
  if (U_FAILURE(status)) return {};
  ubidi_setReorderingMode(bidi.get(), UBIDI_REORDER_INVERSE_LIKE_DIRECT);
  ubidi_setPara(bidi.get(), Visual.data(), length, rtl > ltr ? UBIDI_RTL : UBIDI_LTR, nullptr, &status);
  std::vector<int32_t> order(static_cast<size_t>(length));
  if (U_SUCCESS(status)) ubidi_getVisualMap(bidi.get(), order.data(), &status);
  if (U_FAILURE(status)) return {};
  for (const int32_t index : order) {
    // ICU marks a position without a counterpart as -1, which a caller could not use as an index.
    if (index < 0 || index >= length) return {};
  }
  return order;
}

}  // namespace platform
