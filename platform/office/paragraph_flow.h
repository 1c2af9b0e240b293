// A page of positioned lines written as paragraphs that flow down the page
// in reading order, each placed by its indent, tab stops, exact line height
// and space before, in place of frames. The office program positions each
// frame in a time that grows with the whole document, so a long document of
// framed lines takes it minutes to hours to open; flowing paragraphs open in
// a time that grows with the pages.
#pragma once

#include <pugixml.hpp>

#include <optional>
#include <vector>

#include "platform/office/paragraph_frames.h"

namespace platform {

// The text area of a page (twips): its top, foot and left edge against the
// page's top left corner, and its right margin.
struct TFlowPage {
  long long Top = 0;
  long long Bottom = 0;
  long long Left = 0;
  long long Right = 0;
};

// The first and the last paragraph of a page written as flow.
struct TFlowParagraphs {
  pugi::xml_node First;
  pugi::xml_node Last;
};

// Appends to Parent the lines of Boxes, the boxes of one page, as flowing
// paragraphs: an empty first paragraph as high as the space above the first
// line, then a paragraph per row of lines whose heights overlap, its first
// line at its left indent and the others each after a tab to a stop at its
// own place (or at once, where it touches the one before), a line a little
// above or below the row's raised or lowered to where it stood. Nothing is
// appended, and nothing returned, when a line cannot be written so and keep
// its place: a box that is not one line of plain text, lines of one row that
// overlap, a line above the text area or one that would run past its foot;
// nor when the flow, row by row, would not read the lines in the order of
// Boxes (their reading order), as lines of two columns side by side.
std::optional<TFlowParagraphs> AppendFlowingParagraphs(const std::vector<TFramedBox>& Boxes, const TFlowPage& Page,
                                                       pugi::xml_node Parent);

}  // namespace platform
