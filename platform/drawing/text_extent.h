// Text extents of a font request, measured as the screen measures them: the
// font MatchFont chooses, advances from the font's horizontal metrics.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/graphics_types.h"

namespace platform {

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
  bool operator==(const TSize&) const = default;
};

// Width and height in screen pixels of Text in Font. The em height is
// -Font.Height() pixels for a negative height; a positive height is the cell
// height (the font's Windows ascent plus descent), and a zero height stands
// for 12 points. Each glyph's advance is rounded to whole pixels before they
// are summed, without kerning; the height is the rounded ascent plus the
// rounded descent. A zero size when no font is installed for the request.
TSize TextExtent(const TFont& Font, const std::u16string& Text);

// Width in screen pixels of Text in Font, from the advances as the font gives
// them, unrounded: what a layout at a finer resolution than the screen's (a
// word processor's) takes. None when no font is installed for the request or
// the font lacks a character of Text, which a word processor would then take
// from another font of other widths; none too when Text holds letters of a
// script the word processor shapes (Arabic, the Indic scripts, ...), whose
// joined forms and clusters the letters' own advances do not measure.
std::optional<double> TextAdvanceWidth(const TFont& Font, const std::u16string& Text);

// TextAdvanceWidth for many texts: each font request is matched and its file
// opened once, not for every text measured.
class TAdvanceWidths {
 public:
  TAdvanceWidths();
  ~TAdvanceWidths();
  TAdvanceWidths(const TAdvanceWidths&) = delete;
  TAdvanceWidths& operator=(const TAdvanceWidths&) = delete;

  std::optional<double> Of(const TFont& Font, const std::u16string& Text);

 private:
  struct TFaces;
  std::unique_ptr<TFaces> FFaces;
};

}  // namespace platform
