// How much page content the engine reads. The busiest real pages we know
// hold about 60 KB of content in one stream and no shown string over 3 KB;
// a few kilobytes of Flate data can inflate to hundreds of megabytes, and
// every consumer of content holds and scans what it is given. Content past
// these bounds is cut, and the page says so.
#pragma once

#include <cstddef>

namespace pdf {

// One content stream (of a page, a form, a pattern cell, an appearance or a
// glyph procedure): about a thousand times the largest real one.
inline constexpr size_t kMaxContentStreamSize = size_t{64} << 20;
// All content decoded for one page, forms drawn again and again included.
inline constexpr size_t kMaxPageContentSize = size_t{256} << 20;
// One string shown by a text operator: some 350 times the longest real one.
inline constexpr size_t kMaxShownStringSize = size_t{1} << 20;

}  // namespace pdf
