// The text-run line: how the text funnel hands a block of page text to
// whoever reads the page text in its run form, and how such a reader gets the
// block back. A line is
//   "font",colour,size,x1,y1,x2,y2,x3,y3,x4,y4,"text" CR LF
// The writer and the reader live together so that the quoting rules cannot
// drift apart: the font name is written as it is (it ends at the first quote
// followed by a comma), the text escapes its quotes with a backslash and has
// CR replaced by a blank (a reader splits the page text at CR LF only, so a
// line feed stays inside its run).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/graphics/matrix.h"
#include "platform/runtime/graphics_types.h"

namespace pdf {

struct TPDFTextRunLine {
  // Each byte of the font's name is one unit: names are not decoded through any code page.
  std::u16string FontName;
  // "#RRGGBB", or "CCMMYYKK" when the funnel writes CMYK colours.
  std::u16string Color;
  double TextSize = 0.0;
  // Start-bottom, end-bottom, end-top, start-top, in the output units and origin of the funnel.
  TPDFDoublePoint Corners[4];
  // In reading order.
  std::u16string Text;
};

// Appends Line with its CR LF. The size is written with 2 decimals, the corners with 4.
void AppendTextRunLine(std::u16string& Out, const TPDFTextRunLine& Line);
// Appends Text escaped as the text field of a line holds it (without the quotes around it).
void AppendTextRunText(std::u16string& Out, std::u16string_view Text);
// One line (without its CR LF) as a record. A line without the expected
// separators still gives one, with empty fields; a number that is not one
// whole finite number in the locale-free form reads as 0.
TPDFTextRunLine ReadTextRunLine(std::u16string_view Line);
// Page text split into its lines at CR LF only; empty lines are dropped.
std::vector<std::u16string> SplitTextRunLines(std::u16string_view Text);

// The colour field of an RGB colour with red in the low byte: "#RRGGBB".
std::string TextRunColor(uint32_t Color);
// The colour field of a CMYK colour, each component a byte: "CCMMYYKK".
std::string TextRunCMYKColor(int Cyan, int Magenta, int Yellow, int Black);
// "#RRGGBB" back as a colour with red in the low byte; clNone for a field
// without the hash sign (a CMYK colour), Default when the digits do not read.
platform::TColor TextRunColorValue(std::u16string_view Text, platform::TColor Default);

}  // namespace pdf
