// Tables of a DOCX part: rows placed on the page by their first row, on a
// grid of every cell edge the rows have.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>

#include "platform/office/docx_part_writer.h"
#include "platform/office/docx_xml.h"

namespace platform {

namespace {

// The edges of the table's columns: every cell's right edge in any row.
std::vector<int64_t> GridEdges(const std::vector<TWordRow>& Rows) {
  std::set<int64_t> edges;
  for (const TWordRow& row : Rows)
    for (const TWordCell& cell : row.Cells) edges.insert(std::max<int64_t>(cell.Right, 0));
  return {edges.begin(), edges.end()};
}

// The table flows with the text, where the office program put the tables it
// read from our RTF: placed against the page, a table that begins a section
// is laid out on the page before.
void WriteTableProperties(const TWordRow& First, pugi::xml_node Properties) {
  pugi::xml_node width = Properties.append_child("w:tblW");
  width.append_attribute("w:w") = 0;
  width.append_attribute("w:type") = "auto";
  if (First.Centered) SetValue(Properties.append_child("w:jc"), "center");
  pugi::xml_node layout = Properties.append_child("w:tblLayout");
  layout.append_attribute("w:type") = "fixed";
  pugi::xml_node margins = Properties.append_child("w:tblCellMar");
  for (const char* side : {"w:left", "w:right"}) {
    pugi::xml_node margin = margins.append_child(side);
    margin.append_attribute("w:w") = static_cast<long long>(std::max<int64_t>(First.Gap, 0));
    margin.append_attribute("w:type") = "dxa";
  }
}

void WriteCellProperties(const TWordCell& Cell, int64_t Width, size_t Span, pugi::xml_node Properties) {
  pugi::xml_node w = Properties.append_child("w:tcW");
  w.append_attribute("w:w") = static_cast<long long>(Width);
  w.append_attribute("w:type") = "dxa";
  if (Span > 1) SetValue(Properties.append_child("w:gridSpan"), static_cast<long long>(Span));
  static constexpr const char* kSides[] = {"w:top", "w:left", "w:bottom", "w:right"};
  pugi::xml_node borders = Properties.append_child("w:tcBorders");
  for (size_t i = 0; i < 4; ++i) {
    // A side without a border is cleared, not left to the table's default.
    TWordBorder border = Cell.Borders[i];
    WriteBorder(border, borders.append_child(kSides[i]));
  }
  if (Cell.Shading) WriteShading(*Cell.Shading, Properties.append_child("w:shd"));
  if (Cell.CenteredVertically) SetValue(Properties.append_child("w:vAlign"), "center");
}

}  // namespace

void TDocxPartWriter::WriteTable(const std::vector<TWordRow>& Rows, pugi::xml_node Parent) {
  if (Rows.empty()) return;
  const std::vector<int64_t> edges = GridEdges(Rows);
  pugi::xml_node table = Parent.append_child("w:tbl");
  WriteTableProperties(Rows.front(), table.append_child("w:tblPr"));
  pugi::xml_node grid = table.append_child("w:tblGrid");
  int64_t left = 0;
  for (int64_t edge : edges) {
    grid.append_child("w:gridCol").append_attribute("w:w") = static_cast<long long>(edge - left);
    left = edge;
  }
  for (const TWordRow& row : Rows) {
    pugi::xml_node r = table.append_child("w:tr");
    pugi::xml_node rowProperties = r.append_child("w:trPr");
    if (row.Keep) rowProperties.append_child("w:cantSplit");
    if (row.Height != 0) {
      pugi::xml_node height = rowProperties.append_child("w:trHeight");
      height.append_attribute("w:val") = static_cast<long long>(std::llabs(row.Height));
      height.append_attribute("w:hRule") = row.Height < 0 ? "exact" : "atLeast";
    }
    int64_t cellLeft = 0;
    size_t column = 0;
    for (const TWordCell& cell : row.Cells) {
      const int64_t right = std::max<int64_t>(cell.Right, cellLeft);
      // The grid columns the cell covers: those up to its right edge.
      const size_t end = static_cast<size_t>(
          std::distance(edges.begin(), std::upper_bound(edges.begin(), edges.end(), right)));
      const size_t span = std::max<size_t>(end > column ? end - column : 1, 1);
      pugi::xml_node c = r.append_child("w:tc");
      WriteCellProperties(cell, right - cellLeft, span, c.append_child("w:tcPr"));
      // A cell holds at least one paragraph.
      if (cell.Paragraphs.empty()) c.append_child("w:p");
      for (const TWordParagraph& paragraph : cell.Paragraphs) WriteParagraph(paragraph, c);
      cellLeft = right;
      column += span;
    }
    if (!rowProperties.first_child()) r.remove_child(rowProperties);
  }
}

}  // namespace platform
