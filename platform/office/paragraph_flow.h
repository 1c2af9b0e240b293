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
// page's top left corner, its right margin, and the page's width and height.
struct TFlowPage {
  long long Top = 0;
  long long Bottom = 0;
  long long Left = 0;
  long long Right = 0;
  long long Width = 0;
  long long Height = 0;
};

// The order in which the lines of a page may flow: the order of their
// boxes (the reading order); row by row down the page, the order of a
// table's rows, wherever the boxes come; or by their places alone, in
// bands whose columns are parted by the gaps between the lines, each column
// row by row, in a text area grown to hold every line of the page.
enum class TFlowOrder { foReading, foRows, foPlaces };

// A column of a section: its width and the gap after it (twips).
struct TFlowColumn {
  long long Width = 0;
  long long Space = 0;
};

// A band of a page across its width, a section of its own: its last
// paragraph and its columns (none where it is one column).
struct TFlowBand {
  pugi::xml_node Last;
  std::vector<TFlowColumn> Columns;
};

// The first and the last paragraph of a page written as flow, its bands
// from the top down, and the text area they flow in, the page's own but
// where the lines flow by their places; and the boxes of the lines left out
// of the flow, to keep frames of their own.
struct TFlowParagraphs {
  pugi::xml_node First;
  pugi::xml_node Last;
  std::vector<TFlowBand> Bands;
  TFlowPage Area;
  std::vector<const TFramedBox*> Unplaced;
};

// Appends to Parent the lines of Boxes, the boxes of one page in reading
// order, as flowing paragraphs in bands one under the other, each band one
// column or columns side by side, each column a run of lines that follow one
// another: in each column an empty first paragraph as high as the space
// above its first line (a column after the first beginning at a column
// break), then a paragraph per row of lines whose heights overlap, its first
// line at its left indent and the others each after a tab to a stop at its
// own place (or at once, where it touches the one before), a line a little
// above or below the row's raised or lowered to where it stood. Nothing is
// appended, and nothing returned, when a line cannot be written so and keep
// its place: a box that is not one line of plain text, lines of one row that
// overlap, a line above the text area or one that would run past its foot;
// nor, in the reading order, when the lines cannot be parted into bands and
// columns whose rows, one after the other, read them in the order of Boxes.
// In rows, the page is one band of one column. By places, a band ends
// wherever all lines above lie above all lines below and a band of as many
// columns or more begins, and its columns are parted wherever all its lines
// on the left lie left of all those on the right: the order of a page of
// columns, a heading across them, pictures and a running head, that its
// boxes may give in no order of bands and columns. There a line too near the
// page's top for the room above it to be kept, one past its foot and one
// that overlaps another on its row are left out of the flow (Unplaced), up
// to a few a page; a page of more does not flow.
std::optional<TFlowParagraphs> AppendFlowingParagraphs(const std::vector<TFramedBox>& Boxes, const TFlowPage& Page,
                                                       TFlowOrder Order, pugi::xml_node Parent);

}  // namespace platform
