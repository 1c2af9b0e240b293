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
  std::set<int64_t> Edges;
  for (const TWordRow& Row : Rows)
    for (const TWordCell& Cell : Row.Cells) Edges.insert(std::max<int64_t>(Cell.Right, 0));
  return {Edges.begin(), Edges.end()};
}

// The table flows with the text, where the office program put the tables it
// read from our RTF: placed against the page, a table that begins a section
// is laid out on the page before.
void WriteTableProperties(const TWordRow& First, pugi::xml_node Properties) {
  pugi::xml_node Width = Properties.append_child("w:tblW");
  Width.append_attribute("w:w") = 0;
  Width.append_attribute("w:type") = "auto";
  if (First.Centered) SetValue(Properties.append_child("w:jc"), "center");
  pugi::xml_node Layout = Properties.append_child("w:tblLayout");
  Layout.append_attribute("w:type") = "fixed";
  pugi::xml_node Margins = Properties.append_child("w:tblCellMar");
  for (const char* Side : {"w:left", "w:right"}) {
    pugi::xml_node Margin = Margins.append_child(Side);
    Margin.append_attribute("w:w") = static_cast<long long>(std::max<int64_t>(First.Gap, 0));
    Margin.append_attribute("w:type") = "dxa";
  }
}

void WriteCellProperties(const TWordCell& Cell, int64_t Width, size_t Span, pugi::xml_node Properties) {
  pugi::xml_node W = Properties.append_child("w:tcW");
  W.append_attribute("w:w") = static_cast<long long>(Width);
  W.append_attribute("w:type") = "dxa";
  if (Span > 1) SetValue(Properties.append_child("w:gridSpan"), static_cast<long long>(Span));
  static constexpr const char* kSides[] = {"w:top", "w:left", "w:bottom", "w:right"};
  pugi::xml_node Borders = Properties.append_child("w:tcBorders");
  for (size_t I = 0; I < 4; ++I) {
    // A side without a border is cleared, not left to the table's default.
    TWordBorder Border = Cell.Borders[I];
    WriteBorder(Border, Borders.append_child(kSides[I]));
  }
  if (Cell.Shading) WriteShading(*Cell.Shading, Properties.append_child("w:shd"));
  if (Cell.CenteredVertically) SetValue(Properties.append_child("w:vAlign"), "center");
}

}  // namespace

void TDocxPartWriter::WriteTable(const std::vector<TWordRow>& Rows, pugi::xml_node Parent) {
  if (Rows.empty()) return;
  const std::vector<int64_t> Edges = GridEdges(Rows);
  pugi::xml_node Table = Parent.append_child("w:tbl");
  WriteTableProperties(Rows.front(), Table.append_child("w:tblPr"));
  pugi::xml_node Grid = Table.append_child("w:tblGrid");
  int64_t Left = 0;
  for (int64_t Edge : Edges) {
    Grid.append_child("w:gridCol").append_attribute("w:w") = static_cast<long long>(Edge - Left);
    Left = Edge;
  }
  for (const TWordRow& Row : Rows) {
    pugi::xml_node R = Table.append_child("w:tr");
    pugi::xml_node RowProperties = R.append_child("w:trPr");
    if (Row.Keep) RowProperties.append_child("w:cantSplit");
    if (Row.Height != 0) {
      pugi::xml_node Height = RowProperties.append_child("w:trHeight");
      Height.append_attribute("w:val") = static_cast<long long>(std::llabs(Row.Height));
      Height.append_attribute("w:hRule") = Row.Height < 0 ? "exact" : "atLeast";
    }
    int64_t CellLeft = 0;
    size_t Column = 0;
    for (const TWordCell& Cell : Row.Cells) {
      const int64_t Right = std::max<int64_t>(Cell.Right, CellLeft);
      // The grid columns the cell covers: those up to its right edge.
      const size_t End = static_cast<size_t>(
          std::distance(Edges.begin(), std::upper_bound(Edges.begin(), Edges.end(), Right)));
      const size_t Span = std::max<size_t>(End > Column ? End - Column : 1, 1);
      pugi::xml_node C = R.append_child("w:tc");
      WriteCellProperties(Cell, Right - CellLeft, Span, C.append_child("w:tcPr"));
      // A cell holds at least one paragraph.
      if (Cell.Paragraphs.empty()) C.append_child("w:p");
      for (const TWordParagraph& Paragraph : Cell.Paragraphs) WriteParagraph(Paragraph, C);
      CellLeft = Right;
      Column += Span;
    }
    if (!RowProperties.first_child()) R.remove_child(RowProperties);
  }
}

}  // namespace platform
