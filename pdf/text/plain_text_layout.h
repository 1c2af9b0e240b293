// Reading order of the glyphs plain text gathers: glyphs that
// share a writing direction are laid out together, in lines from top to
// bottom and from left to right within a line, with a blank wherever the gap
// between two glyphs is wide enough to part words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pdf {

// One glyph where the page shows it, in the page's default user space.
struct TPDFPlainGlyph {
  // Its text; a glyph of blanks only is a word break.
  std::u16string Text;
  // The glyph's origin on its baseline.
  double X = 0;
  double Y = 0;
  // The unit vector of the writing direction (along the baseline, or down
  // the column for vertical writing).
  double DirX = 1;
  double DirY = 0;
  // How far the glyph moves the pen along the writing direction.
  double Advance = 0;
  // The height of the text across the writing direction; it scales the
  // tolerances of line and word finding.
  double Size = 0;
};

// The text of Glyphs (in the order the content shows them) in reading order:
// one line per line of text, lines ended by CR LF. Glyphs whose numbers are
// not finite or lie far beyond any page, and glyphs whose size is not
// positive, show nothing and are left out.
// Writing directions within a few degrees of one another count as one, so
// that slightly skewed lines stay whole; the direction with the most glyphs
// comes first.
std::u16string LayOutPlainText(const std::vector<TPDFPlainGlyph>& Glyphs);

// Whether Text is mostly of right-to-left letters (Hebrew, Arabic and the
// like), so that a line of it is read from its right end.
bool ReadsRightToLeft(std::u16string_view Text);

}  // namespace pdf
