// Breaking a text into lines of a given width, and the reading order of the
// text items of a page.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "docengine/base_component.h"

namespace de {

// The width in pixels of a text as it is written.
using TdeTextWidth = std::function<double(const std::u16string&)>;

// Wraps Text into Lines. Lengths are pixels; TextWidth measures in the font
// the lines are written in.
// AutoAdjust (single-line mode): Lines becomes Text alone; the result is the
// width Text needs: its width with one blank added, plus twice PenWidth.
// Otherwise the result is Width; Lines is appended to (the first word goes
// on the last line when it fits there), the first line FirstWidth wide and
// every further line Width wide; each line keeps the blank at which it was
// broken, and a line ended by a line break ends with CR LF. A word wider than
// a line is broken into pieces; when not even its first character fits, the
// rest of the text is dropped. Width <= 0 leaves Lines alone. An empty last
// line is removed. Results are rounded half to even.
int32_t WrapTextLines(const std::u16string& Text, TWideStrings& Lines, double Width, double FirstWidth, bool AutoAdjust,
                      double PenWidth, const TdeTextWidth& TextWidth);

// Puts text items in reading order. Unless NoSorting, the items are sorted by
// Y ascending, keeping the order of equal Ys. Then, when YFactor > 0, each
// item whose Y equals the Y of the item before it moves left past the items
// before it that have a Y not smaller and an X strictly larger, so items of
// exactly equal Y end in ascending X.
template <class Item, class XOf, class YOf>
void SortTextItemList(std::vector<Item>& Items, bool NoSorting, double YFactor, XOf X, YOf Y) {
  if (!NoSorting) {
    std::stable_sort(Items.begin(), Items.end(), [&](const Item& A, const Item& B) { return Y(A) < Y(B); });
  }
  if (YFactor <= 0) return;
  double previousY = -YFactor;
  for (size_t i = 0; i < Items.size(); ++i) {
    double itemY = Y(Items[i]);
    if (itemY == previousY) {
      size_t to = i;
      while (to > 0 && Y(Items[to - 1]) >= itemY && X(Items[to - 1]) > X(Items[i])) --to;
      std::rotate(Items.begin() + static_cast<std::ptrdiff_t>(to), Items.begin() + static_cast<std::ptrdiff_t>(i),
                  Items.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
    previousY = itemY;
  }
}

}  // namespace de
