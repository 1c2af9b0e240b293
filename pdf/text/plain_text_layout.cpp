#include "pdf/text/plain_text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace pdf {

namespace {

// Writing directions that differ by less than this (in radians) from their
// neighbours are one direction: lines set a little askew stay lines.
constexpr double kSameDirection = 2.0 * std::numbers::pi / 180.0;
// Baselines nearer than this (times the larger text size) share a line, so
// that raised and lowered glyphs stay in their line while the next line,
// a whole line height away, does not join it.
constexpr double kLineTolerance = 0.5;
// A gap wider than this (times the text size) parts two words; kerning and
// tracking stay well below it.
constexpr double kWordGap = 0.15;
// A glyph drawn again with the same text less than this part of its
// advance from one already placed is the overprint of a bold effect, not
// new text (a doubled letter lies a whole advance on).
constexpr double kOverprintDistance = 0.5;
constexpr size_t kOverprintLookBack = 8;

constexpr char16_t kLineEnd[] = u"\r\n";

// A glyph in the frame of its writing direction: Along runs with the text,
// Across rises towards the top of the text.
struct TPlaced {
  double Start = 0;
  double End = 0;
  double Across = 0;
  double Size = 0;
  size_t Index = 0;
};

// No page reaches this far (in points); within it the sums and products of
// placing glyphs stay finite, so that ordering them never meets NaN.
constexpr double kFar = 1e12;

bool Near(double V) { return std::fabs(V) <= kFar; }

bool Usable(const TPDFPlainGlyph& G) {
  return !G.Text.empty() && Near(G.X) && Near(G.Y) && Near(G.Advance) && Near(G.Size) && G.Size > 0 &&
         std::isfinite(G.DirX) && std::isfinite(G.DirY) && (G.DirX != 0 || G.DirY != 0);
}

bool IsBlank(const std::u16string& Text) {
  return std::all_of(Text.begin(), Text.end(), [](char16_t C) { return C == u' '; });
}

// The usable glyphs grouped by writing direction, the largest group first.
std::vector<std::vector<size_t>> DirectionGroups(const std::vector<TPDFPlainGlyph>& Glyphs) {
  std::vector<std::pair<double, size_t>> angles;
  angles.reserve(Glyphs.size());
  for (size_t i = 0; i < Glyphs.size(); ++i) {
    if (Usable(Glyphs[i])) angles.emplace_back(std::atan2(Glyphs[i].DirY, Glyphs[i].DirX), i);
  }
  std::sort(angles.begin(), angles.end());
  std::vector<std::vector<size_t>> groups;
  for (size_t i = 0; i < angles.size(); ++i) {
    if (i == 0 || angles[i].first - angles[i - 1].first > kSameDirection) groups.emplace_back();
    groups.back().push_back(angles[i].second);
  }
  // The angle wraps at a half turn: text running right to left on either
  // side of it is one direction.
  if (groups.size() > 1 && angles.front().first + 2 * std::numbers::pi - angles.back().first <= kSameDirection) {
    groups.front().insert(groups.front().end(), groups.back().begin(), groups.back().end());
    groups.pop_back();
  }
  std::stable_sort(groups.begin(), groups.end(), [](const auto& A, const auto& B) { return A.size() > B.size(); });
  return groups;
}

// The glyphs of Group in the frame of their mean direction.
std::vector<TPlaced> PlaceGroup(const std::vector<TPDFPlainGlyph>& Glyphs, std::vector<size_t>& Group) {
  double sx = 0, sy = 0;
  for (const size_t i : Group) {
    const double length = std::hypot(Glyphs[i].DirX, Glyphs[i].DirY);
    sx += Glyphs[i].DirX / length;
    sy += Glyphs[i].DirY / length;
  }
  const double length = std::hypot(sx, sy);
  const double ux = length > 0 ? sx / length : 1.0;
  const double uy = length > 0 ? sy / length : 0.0;
  std::sort(Group.begin(), Group.end());
  std::vector<TPlaced> placed;
  placed.reserve(Group.size());
  for (const size_t i : Group) {
    const TPDFPlainGlyph& g = Glyphs[i];
    const double along = g.X * ux + g.Y * uy;
    const double reach = g.Advance * (g.DirX * ux + g.DirY * uy) / std::hypot(g.DirX, g.DirY);
    placed.push_back({std::min(along, along + reach), std::max(along, along + reach), g.Y * ux - g.X * uy, g.Size, i});
  }
  return placed;
}

// Whether G repeats, at nearly the same place, one of the last glyphs kept.
bool Overprints(const std::vector<TPDFPlainGlyph>& Glyphs, const std::vector<TPlaced>& Kept, const TPlaced& G) {
  const size_t from = Kept.size() > kOverprintLookBack ? Kept.size() - kOverprintLookBack : 0;
  for (size_t k = from; k < Kept.size(); ++k) {
    const TPlaced& other = Kept[k];
    const double near = kOverprintDistance * (other.End - other.Start);
    if (std::fabs(G.Start - other.Start) < near && std::fabs(G.Across - other.Across) < near &&
        Glyphs[G.Index].Text == Glyphs[other.Index].Text) {
      return true;
    }
  }
  return false;
}

// Hebrew, Arabic, Syriac, Thaana and N'Ko letters and their presentation
// forms: scripts written from right to left.
bool IsRightToLeft(char16_t C) {
  return (C >= 0x0590 && C <= 0x08FF) || (C >= 0xFB1D && C <= 0xFDFF) || (C >= 0xFE70 && C <= 0xFEFF);
}

bool IsLeftToRight(char16_t C) { return C != u' ' && !IsRightToLeft(C); }

// Reverses each run of characters that Belongs holds for, keeping UTF-16
// surrogate pairs in their order.
template <class F>
void ReverseRuns(std::u16string& Text, F Belongs) {
  for (size_t i = 0; i < Text.size();) {
    if (!Belongs(Text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < Text.size() && Belongs(Text[end])) ++end;
    std::reverse(Text.begin() + static_cast<std::ptrdiff_t>(i), Text.begin() + static_cast<std::ptrdiff_t>(end));
    for (size_t k = i; k + 1 < end; ++k) {
      if (Text[k] >= 0xDC00 && Text[k] <= 0xDFFF && Text[k + 1] >= 0xD800 && Text[k + 1] <= 0xDBFF) {
        std::swap(Text[k], Text[k + 1]);
        ++k;
      }
    }
    i = end;
  }
}

// A line read off the page from left to right, in the order it is read: a
// line mostly of right-to-left letters is read from its right end, with
// its left-to-right words (numbers, Latin) kept as they are; in any other
// line only the runs of right-to-left letters are turned round.
void ToReadingOrder(std::u16string& Line) {
  if (std::none_of(Line.begin(), Line.end(), IsRightToLeft)) return;
  if (ReadsRightToLeft(Line)) {
    ReverseRuns(Line, [](char16_t) { return true; });
    ReverseRuns(Line, IsLeftToRight);
  } else {
    ReverseRuns(Line, IsRightToLeft);
  }
}

// One line's glyphs, ordered along the line, as text without line end.
std::u16string LineText(const std::vector<TPDFPlainGlyph>& Glyphs, std::vector<TPlaced> Line) {
  std::stable_sort(Line.begin(), Line.end(), [](const TPlaced& A, const TPlaced& B) { return A.Start < B.Start; });
  std::u16string text;
  std::vector<TPlaced> kept;
  double end = 0;
  double previousSize = 0;
  for (const TPlaced& g : Line) {
    if (Overprints(Glyphs, kept, g)) continue;
    const std::u16string& glyph = Glyphs[g.Index].Text;
    const bool gap = !kept.empty() && g.Start - end > kWordGap * std::max(g.Size, previousSize);
    const bool blank = IsBlank(glyph);
    if ((gap || blank) && !text.empty() && text.back() != u' ') text += u' ';
    if (!blank) text += glyph;
    end = kept.empty() ? g.End : std::max(end, g.End);
    previousSize = g.Size;
    kept.push_back(g);
  }
  while (!text.empty() && text.back() == u' ') text.pop_back();
  ToReadingOrder(text);
  return text;
}

// Appends the lines of one direction's glyphs, from the top down.
void AppendLines(const std::vector<TPDFPlainGlyph>& Glyphs, std::vector<TPlaced> Placed, std::u16string& Out) {
  std::stable_sort(Placed.begin(), Placed.end(),
                   [](const TPlaced& A, const TPlaced& B) { return A.Across > B.Across; });
  for (size_t first = 0; first < Placed.size();) {
    const TPlaced& top = Placed[first];
    size_t last = first + 1;
    while (last < Placed.size() &&
           top.Across - Placed[last].Across <= kLineTolerance * std::max(top.Size, Placed[last].Size)) {
      ++last;
    }
    const std::u16string line = LineText(Glyphs,
                                         std::vector<TPlaced>(Placed.begin() + static_cast<std::ptrdiff_t>(first),
                                                              Placed.begin() + static_cast<std::ptrdiff_t>(last)));
    if (!line.empty()) {
      Out += line;
      Out += kLineEnd;
    }
    first = last;
  }
}

}  // namespace

bool ReadsRightToLeft(std::u16string_view Text) {
  const auto rtl = std::count_if(Text.begin(), Text.end(), IsRightToLeft);
  return rtl > 0 && rtl >= std::count_if(Text.begin(), Text.end(), IsLeftToRight);
}

std::u16string LayOutPlainText(const std::vector<TPDFPlainGlyph>& Glyphs) {
  std::u16string text;
  for (std::vector<size_t>& group : DirectionGroups(Glyphs)) AppendLines(Glyphs, PlaceGroup(Glyphs, group), text);
  return text;
}

}  // namespace pdf
