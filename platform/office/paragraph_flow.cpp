#include "platform/office/paragraph_flow.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

namespace platform {

namespace {

// A box of one line of text, and the place of that line: its top, an em of
// its largest size high.
struct TFlowLine {
  const TFramedBox* Box = nullptr;
  long long X = 0;
  long long Right = 0;
  long long Top = 0;
  long long Em = 0;  // twips
  long long Bottom() const { return Top + Em; }
  // Where the office program sets the baseline of a line of one em of
  // exact height: four fifths of the way down, in the fonts the converter
  // writes.
  long long Baseline() const { return Top + Em * 4 / 5; }
};

// How a line of a row follows the one before it.
enum class TJoin { jTab, jSpace, jTouch };

// Lines at one height, from left to right, placed by the tallest of them
// (the first of those, from the left): a paragraph of exact Height, at most
// an em of that line, whose top is that line's.
struct TRow {
  std::vector<const TFlowLine*> Lines;
  std::vector<TJoin> Joins;  // of each line after the first
  const TFlowLine* Main = nullptr;
  long long Height = 0;
};

bool Named(pugi::xml_node Node, const char* Name) { return std::strcmp(Node.name(), Name) == 0; }

bool NamedOneOf(pugi::xml_node Node, std::initializer_list<const char*> Names) {
  return std::any_of(Names.begin(), Names.end(), [&](const char* Name) { return Named(Node, Name); });
}

// The em (twips) of a box that holds one paragraph of one line of plain
// text, left aligned: runs of text and fields, bookmarks around them. A tab
// of its own would go to a stop of the page's rather than of its box's.
std::optional<long long> LineEm(const TFramedBox& Box) {
  const pugi::xml_node paragraph = Box.Content.first_child();
  if (!Named(paragraph, "w:p") || paragraph.next_sibling()) return std::nullopt;
  long long largest = 0;
  for (pugi::xml_node child : paragraph.children()) {
    if (Named(child, "w:pPr")) {
      for (pugi::xml_node property : child.children()) {
        const char* align = property.attribute("w:val").value();
        const bool left = Named(property, "w:jc") &&
                          (std::strcmp(align, "left") == 0 || std::strcmp(align, "start") == 0);
        if (!left && !NamedOneOf(property, {"w:keepNext", "w:keepLines"})) return std::nullopt;
      }
      continue;
    }
    if (NamedOneOf(child, {"w:bookmarkStart", "w:bookmarkEnd"})) continue;
    if (!Named(child, "w:r")) return std::nullopt;
    for (pugi::xml_node part : child.children()) {
      if (!NamedOneOf(part, {"w:rPr", "w:t", "w:fldChar", "w:instrText"})) return std::nullopt;
      if (Named(part, "w:t"))
        largest = std::max(largest, child.child("w:rPr").child("w:sz").attribute("w:val").as_llong());
    }
  }
  constexpr long long kLargestSize = 3276;  // half points, the most a word processor takes
  if (largest <= 0 || largest > kLargestSize) return std::nullopt;
  return largest * 10;
}

std::optional<std::vector<TFlowLine>> FlowLines(const std::vector<TFramedBox>& Boxes) {
  std::vector<TFlowLine> lines;
  for (const TFramedBox& box : Boxes) {
    const std::optional<long long> em = LineEm(box);
    if (!em) return std::nullopt;
    lines.push_back({&box, box.X, box.X + box.Width, box.Y, *em});
  }
  std::stable_sort(lines.begin(), lines.end(), [](const TFlowLine& A, const TFlowLine& B) { return A.Top < B.Top; });
  return lines;
}

// How Line follows Before on one row: after a tab to its own stop, where
// they stand apart by a fifth of an em or more; after a space where the gap
// is narrower but one between words; at once where they touch (a run in
// another font, a note mark), since a tab to a stop the text before has
// passed would go on to the next one. Nothing where they overlap.
std::optional<TJoin> Join(const TFlowLine& Before, const TFlowLine& Line) {
  const long long gap = Line.X - Before.Right;
  if (gap * 5 >= Before.Em) return TJoin::jTab;
  if (gap * 10 >= Before.Em) return TJoin::jSpace;
  if (gap * 10 >= -Before.Em) return TJoin::jTouch;
  return std::nullopt;
}

bool LeftOf(const TFlowLine* A, const TFlowLine* B) { return A->X < B->X; }

// Finds how each line of Row (from left to right) follows the one before and
// which is the tallest; false where two overlap.
bool Arrange(TRow& Row) {
  Row.Main = Row.Lines.front();
  Row.Joins.clear();
  for (size_t i = 1; i < Row.Lines.size(); ++i) {
    const std::optional<TJoin> join = Join(*Row.Lines[i - 1], *Row.Lines[i]);
    if (!join) return false;
    Row.Joins.push_back(*join);
    if (Row.Lines[i]->Em > Row.Main->Em) Row.Main = Row.Lines[i];
  }
  return true;
}

// Groups Lines (top to bottom) into rows: a line whose baseline is within
// half an em of that of its row's first line joins it. Each row is an em of
// its tallest line high, or less where the next row begins sooner (lines set
// tighter than an em apart); a row that would be less than half an em high
// takes in the next (a note mark raised beside its line). Nothing where lines
// of a row overlap or the last row runs past the foot of Page.
std::optional<std::vector<TRow>> Rows(const std::vector<TFlowLine>& Lines, const TFlowPage& Page) {
  std::vector<TRow> rows;
  for (const TFlowLine& line : Lines) {
    if (rows.empty() || std::llabs(line.Baseline() - rows.back().Lines.front()->Baseline()) * 2 >=
                            std::min(line.Em, rows.back().Lines.front()->Em))
      rows.emplace_back();
    rows.back().Lines.push_back(&line);
  }
  for (TRow& row : rows) {
    std::stable_sort(row.Lines.begin(), row.Lines.end(), LeftOf);
    if (!Arrange(row)) return std::nullopt;
  }
  for (size_t i = 0; i < rows.size();) {
    TRow& row = rows[i];
    row.Height = row.Main->Em;
    if (i + 1 < rows.size()) row.Height = std::min(row.Height, rows[i + 1].Main->Top - row.Main->Top);
    if (row.Height * 2 >= row.Main->Em) {
      ++i;
      continue;
    }
    const size_t before = row.Lines.size();
    row.Lines.insert(row.Lines.end(), rows[i + 1].Lines.begin(), rows[i + 1].Lines.end());
    std::inplace_merge(row.Lines.begin(), row.Lines.begin() + static_cast<std::ptrdiff_t>(before), row.Lines.end(),
                       LeftOf);
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i + 1));
    if (!Arrange(row)) return std::nullopt;
  }
  if (rows.back().Main->Top + rows.back().Height > Page.Bottom) return std::nullopt;
  return rows;
}

// Whether the flow reads Rows (each from left to right, one after the
// other) in the order of Boxes, the order a reader reads them: copying the
// text, a screen reader and the office program's outline follow the flow,
// and a row across two columns would read across them.
bool InReadingOrder(const std::vector<TRow>& Rows, const std::vector<TFramedBox>& Boxes) {
  const TFramedBox* next = Boxes.data();
  for (const TRow& row : Rows)
    for (const TFlowLine* line : row.Lines)
      if (line->Box != next++) return false;
  return true;
}

// An exact line height of Height, after Before.
void SetSpacing(pugi::xml_node Properties, long long Before, long long Height) {
  pugi::xml_node spacing = Properties.append_child("w:spacing");
  if (Before > 0) spacing.append_attribute("w:before") = Before;
  spacing.append_attribute("w:line") = Height;
  spacing.append_attribute("w:lineRule") = "exact";
}

// Raises (or, negative, lowers) Run by Raise half points.
void RaiseRun(pugi::xml_node Run, long long Raise) {
  pugi::xml_node properties = Run.child("w:rPr");
  if (!properties) properties = Run.prepend_child("w:rPr");
  const pugi::xml_node size = properties.child("w:sz");
  pugi::xml_node position = size ? properties.insert_child_before("w:position", size)
                                 : properties.append_child("w:position");
  position.append_attribute("w:val") = Raise;
}

// A run of Line's own format holding Part (a tab or a space), so that the
// line's height is the runs' and not the paragraph's.
void AppendJoin(const TFlowLine& Line, const char* Part, pugi::xml_node Paragraph) {
  pugi::xml_node run = Paragraph.append_child("w:r");
  if (pugi::xml_node properties = Line.Box->Content.first_child().child("w:r").child("w:rPr"))
    run.append_copy(properties);
  pugi::xml_node part = run.append_child(Part);
  if (Named(part, "w:t")) {
    part.append_attribute("xml:space") = "preserve";
    part.text() = " ";
  }
}

// Appends to Paragraph the content of the I-th line of Row, after what joins
// it to the one before, raised or lowered to stand where it stood.
void AppendLine(const TRow& Row, size_t I, pugi::xml_node Paragraph) {
  const TFlowLine& line = *Row.Lines[I];
  const pugi::xml_node first = Paragraph.last_child();
  if (I > 0 && Row.Joins[I - 1] == TJoin::jTab) AppendJoin(line, "w:tab", Paragraph);
  if (I > 0 && Row.Joins[I - 1] == TJoin::jSpace) AppendJoin(line, "w:t", Paragraph);
  for (pugi::xml_node child : line.Box->Content.first_child().children())
    if (!Named(child, "w:pPr")) Paragraph.append_copy(child);
  // A line of exact height sets its text lower by four fifths of what the
  // height has beyond an em, higher by four fifths of what it lacks.
  const long long lowered = line.Baseline() - Row.Main->Baseline() + (Row.Main->Em - Row.Height) * 4 / 5;
  const long long raise = -std::llround(static_cast<double>(lowered) / 10.0);
  if (raise == 0) return;
  for (pugi::xml_node run = first ? first.next_sibling() : Paragraph.first_child(); run; run = run.next_sibling())
    if (Named(run, "w:r")) RaiseRun(run, raise);
}

pugi::xml_node AppendRow(const TRow& Row, const TFlowPage& Page, long long Before, pugi::xml_node Parent) {
  pugi::xml_node paragraph = Parent.append_child("w:p");
  pugi::xml_node properties = paragraph.append_child("w:pPr");
  if (std::find(Row.Joins.begin(), Row.Joins.end(), TJoin::jTab) != Row.Joins.end()) {
    pugi::xml_node tabs = properties.append_child("w:tabs");
    for (size_t i = 1; i < Row.Lines.size(); ++i) {
      if (Row.Joins[i - 1] != TJoin::jTab) continue;
      pugi::xml_node stop = tabs.append_child("w:tab");
      stop.append_attribute("w:val") = "left";
      stop.append_attribute("w:pos") = Row.Lines[i]->X - Page.Left;
    }
  }
  SetSpacing(properties, Before, Row.Height);
  pugi::xml_node indent = properties.append_child("w:ind");
  indent.append_attribute("w:left") = Row.Lines.front()->X - Page.Left;
  // A line the office program sets a little wider than its box runs on into
  // the margin rather than onto a line of its own, which would push the
  // rest of the page down.
  indent.append_attribute("w:right") = -Page.Right;
  for (size_t i = 0; i < Row.Lines.size(); ++i) AppendLine(Row, i, paragraph);
  return paragraph;
}

}  // namespace

std::optional<TFlowParagraphs> AppendFlowingParagraphs(const std::vector<TFramedBox>& Boxes, const TFlowPage& Page,
                                                       pugi::xml_node Parent) {
  const std::optional<std::vector<TFlowLine>> lines = FlowLines(Boxes);
  if (!lines || lines->empty()) return std::nullopt;
  const std::optional<std::vector<TRow>> rows = Rows(*lines, Page);
  if (!rows || !InReadingOrder(*rows, Boxes)) return std::nullopt;
  // The first paragraph fills the room above the first line: space before
  // at the top of a page is one the office program may drop.
  constexpr long long kLeastHeight = 20;
  const long long above = rows->front().Main->Top - Page.Top;
  if (above < kLeastHeight) return std::nullopt;
  TFlowParagraphs out;
  out.First = Parent.append_child("w:p");
  pugi::xml_node properties = out.First.append_child("w:pPr");
  SetSpacing(properties, 0, above);
  // Its mark is as small as a mark can be, lest it make the line taller.
  properties.append_child("w:rPr").append_child("w:sz").append_attribute("w:val") = 2;
  long long end = rows->front().Main->Top;
  for (const TRow& row : *rows) {
    out.Last = AppendRow(row, Page, row.Main->Top - end, Parent);
    end = row.Main->Top + row.Height;
  }
  return out;
}

}  // namespace platform
