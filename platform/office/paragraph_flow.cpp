#include "platform/office/paragraph_flow.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>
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

// The lines of Boxes, in their order.
std::optional<std::vector<TFlowLine>> FlowLines(const std::vector<TFramedBox>& Boxes) {
  std::vector<TFlowLine> lines;
  for (const TFramedBox& box : Boxes) {
    const std::optional<long long> em = LineEm(box);
    if (!em) return std::nullopt;
    lines.push_back({&box, box.X, box.X + box.Width, box.Y, *em});
  }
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
// which is the tallest; false where two overlap, with Overlap (where given)
// the box of the line that overlaps the one before it.
bool Arrange(TRow& Row, const TFramedBox** Overlap) {
  Row.Main = Row.Lines.front();
  Row.Joins.clear();
  for (size_t i = 1; i < Row.Lines.size(); ++i) {
    const std::optional<TJoin> join = Join(*Row.Lines[i - 1], *Row.Lines[i]);
    if (!join) {
      if (Overlap) *Overlap = Row.Lines[i]->Box;
      return false;
    }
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
// of a row overlap (Overlap, where given, gets the box of one of those) or
// the last row runs past the foot of Page.
std::optional<std::vector<TRow>> Rows(const std::vector<TFlowLine>& Lines, const TFlowPage& Page,
                                      const TFramedBox** Overlap) {
  std::vector<TRow> rows;
  for (const TFlowLine& line : Lines) {
    if (rows.empty() || std::llabs(line.Baseline() - rows.back().Lines.front()->Baseline()) * 2 >=
                            std::min(line.Em, rows.back().Lines.front()->Em))
      rows.emplace_back();
    rows.back().Lines.push_back(&line);
  }
  for (TRow& row : rows) {
    std::stable_sort(row.Lines.begin(), row.Lines.end(), LeftOf);
    if (!Arrange(row, Overlap)) return std::nullopt;
  }
  // Each row in turn takes in the rows that begin too soon below it; built
  // anew rather than erased from, so that a page of many such rows costs
  // time in proportion to them.
  std::vector<TRow> kept;
  kept.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    TRow& row = rows[i];
    for (; i + 1 < rows.size(); ++i) {
      row.Height = std::min(row.Main->Em, rows[i + 1].Main->Top - row.Main->Top);
      if (row.Height * 2 >= row.Main->Em) break;
      const size_t before = row.Lines.size();
      row.Lines.insert(row.Lines.end(), rows[i + 1].Lines.begin(), rows[i + 1].Lines.end());
      std::inplace_merge(row.Lines.begin(), row.Lines.begin() + static_cast<std::ptrdiff_t>(before), row.Lines.end(),
                         LeftOf);
      if (!Arrange(row, Overlap)) return std::nullopt;
    }
    if (i + 1 == rows.size()) row.Height = row.Main->Em;
    kept.push_back(std::move(row));
  }
  rows = std::move(kept);
  if (rows.back().Main->Top + rows.back().Height > Page.Bottom) return std::nullopt;
  return rows;
}

// Whether the flow reads Rows (each from left to right, one after the
// other) in the order of the boxes from First on, the order a reader reads
// them: copying the text, a screen reader and the office program's outline
// follow the flow, and a row across two columns would read across them.
bool InReadingOrder(const std::vector<TRow>& Rows, const TFramedBox* First) {
  const TFramedBox* next = First;
  for (const TRow& row : Rows)
    for (const TFlowLine* line : row.Lines)
      if (line->Box != next++) return false;
  return true;
}

// Lines that flow down one column: their rows, and the room they take
// across the page.
struct TColumn {
  std::vector<TFlowLine> Lines;  // top to bottom; the rows point into them
  std::vector<TRow> Rows;
  long long Left = 0;
  long long Right = 0;
};

// Lines [From, To) of Lines as one column, if their rows keep them in place
// and, in the reading order, read them in the order of Lines; Overlap as
// Rows gives it.
std::optional<TColumn> Column(const std::vector<TFlowLine>& Lines, size_t From, size_t To, const TFlowPage& Page,
                              TFlowOrder Order = TFlowOrder::foReading, const TFramedBox** Overlap = nullptr) {
  TColumn column;
  column.Lines.assign(Lines.begin() + static_cast<std::ptrdiff_t>(From),
                      Lines.begin() + static_cast<std::ptrdiff_t>(To));
  std::stable_sort(column.Lines.begin(), column.Lines.end(),
                   [](const TFlowLine& A, const TFlowLine& B) { return A.Top < B.Top; });
  std::optional<std::vector<TRow>> rows = Rows(column.Lines, Page, Overlap);
  if (!rows || (Order == TFlowOrder::foReading && !InReadingOrder(*rows, Lines[From].Box))) return std::nullopt;
  column.Rows = std::move(*rows);
  column.Left = column.Lines.front().X;
  column.Right = column.Lines.front().Right;
  for (const TFlowLine& line : column.Lines) {
    column.Left = std::min(column.Left, line.X);
    column.Right = std::max(column.Right, line.Right);
  }
  return column;
}

// Lines [From, To) as one band across the page: one column, or columns side
// by side, each a run of lines that lie wholly left of the lines after it.
std::optional<std::vector<TColumn>> Band(const std::vector<TFlowLine>& Lines, size_t From, size_t To,
                                         const TFlowPage& Page) {
  std::vector<TColumn> columns;
  if (std::optional<TColumn> one = Column(Lines, From, To, Page)) {
    columns.push_back(std::move(*one));
    return columns;
  }
  std::vector<long long> leftAfter(To - From + 1, std::numeric_limits<long long>::max());
  for (size_t i = To; i-- > From;) leftAfter[i - From] = std::min(leftAfter[i - From + 1], Lines[i].X);
  long long right = std::numeric_limits<long long>::min();
  size_t start = From;
  for (size_t i = From; i + 1 < To; ++i) {
    right = std::max(right, Lines[i].Right);
    if (right >= leftAfter[i + 1 - From]) continue;
    std::optional<TColumn> column = Column(Lines, start, i + 1, Page);
    if (!column) return std::nullopt;
    columns.push_back(std::move(*column));
    start = i + 1;
    right = std::numeric_limits<long long>::min();
  }
  if (columns.empty()) return std::nullopt;
  std::optional<TColumn> last = Column(Lines, start, To, Page);
  if (!last) return std::nullopt;
  columns.push_back(std::move(*last));
  return columns;
}

// Lines (in reading order) as bands, one under the other, each as long as it
// can be: a band ends where all lines before lie above all lines after.
// Nothing where some run of lines forms no band, or where finding the bands
// would look at more lines than a page of text needs, a bound on the time a
// page of many lines can take.
std::optional<std::vector<std::vector<TColumn>>> Bands(const std::vector<TFlowLine>& Lines, const TFlowPage& Page) {
  const size_t count = Lines.size();
  std::vector<long long> topAfter(count + 1, std::numeric_limits<long long>::max());
  for (size_t i = count; i-- > 0;) topAfter[i] = std::min(topAfter[i + 1], Lines[i].Top);
  std::vector<size_t> ends;  // where a band may end, last first
  long long bottom = std::numeric_limits<long long>::min();
  for (size_t i = 0; i < count; ++i) {
    bottom = std::max(bottom, Lines[i].Bottom());
    if (i + 1 == count || bottom <= topAfter[i + 1]) ends.push_back(i + 1);
  }
  std::reverse(ends.begin(), ends.end());
  // Pages of a few hundred lines in columns and tables look at up to sixty
  // times their lines.
  const size_t mostLooked = std::max<size_t>(64 * count, size_t{1} << 16);
  size_t looked = 0;
  std::vector<std::vector<TColumn>> bands;
  for (size_t from = 0; from < count;) {
    bool found = false;
    for (size_t to : ends) {
      if (to <= from) break;
      looked += to - from;
      if (looked > mostLooked) return std::nullopt;
      std::optional<std::vector<TColumn>> band = Band(Lines, from, to, Page);
      if (!band) continue;
      bands.push_back(std::move(*band));
      from = to;
      found = true;
      break;
    }
    if (!found) return std::nullopt;
  }
  return bands;
}

// The room a page's first line needs above it, lest the office program drop it.
constexpr long long kLeastHeight = 20;
// Word processors take no section of more columns.
constexpr size_t kMostColumns = 45;
// The most lines of a page that flows by its lines' places that may keep
// frames of their own; a page of more keeps all its frames.
constexpr size_t kMostUnplaced = 32;

// The x ranges of columns side by side, from left to right: the left edge of
// their lines and the right edge an em past them.
using TSpans = std::vector<std::pair<long long, long long>>;

// Ranges joined where they overlap or touch: the columns of lines of those
// ranges, each of the lines that lie left of those after them by more than
// an em. Closer lines are words of one line (a note mark, a run in another
// font), not a gap between columns.
TSpans Spans(TSpans Ranges) {
  std::sort(Ranges.begin(), Ranges.end());
  TSpans spans;
  for (const auto& range : Ranges) {
    if (!spans.empty() && range.first <= spans.back().second)
      spans.back().second = std::max(spans.back().second, range.second);
    else
      spans.push_back(range);
  }
  return spans;
}

// Lines [From, To) of a band and the columns they part into.
struct TPlacedBand {
  size_t From = 0;
  size_t To = 0;
  TSpans Columns;
};

// Lines (top to bottom) parted into bands by their places: each shortest run
// of lines that lie above all lines after them is a band, and runs on with
// the next while the two part into as many columns together as the one of
// more columns does alone; a heading across the columns, or a running head
// over their gap, begins a band of its own. Nothing where a band would have
// more columns than a section takes.
std::optional<std::vector<TPlacedBand>> PlacedBands(const std::vector<TFlowLine>& Lines) {
  std::vector<TPlacedBand> bands;
  long long bottom = std::numeric_limits<long long>::min();
  TSpans ranges;
  size_t from = 0;
  for (size_t i = 0; i < Lines.size(); ++i) {
    bottom = std::max(bottom, Lines[i].Bottom());
    ranges.emplace_back(Lines[i].X, Lines[i].Right + Lines[i].Em);
    if (i + 1 < Lines.size() && bottom > Lines[i + 1].Top) continue;
    TSpans spans = Spans(std::move(ranges));
    ranges.clear();
    if (spans.size() > kMostColumns) return std::nullopt;
    if (!bands.empty()) {
      TSpans both = bands.back().Columns;
      both.insert(both.end(), spans.begin(), spans.end());
      both = Spans(std::move(both));
      if (both.size() >= std::max(bands.back().Columns.size(), spans.size()) && both.size() <= kMostColumns) {
        bands.back().To = i + 1;
        bands.back().Columns = std::move(both);
        from = i + 1;
        continue;
      }
    }
    bands.push_back({from, i + 1, std::move(spans)});
    from = i + 1;
  }
  return bands;
}

// Lines (top to bottom) as one column row by row, each line that overlaps
// another on its row left out into Unplaced; nothing where more than the
// most lines a page may leave out would be.
std::optional<TColumn> PlacedColumn(std::vector<TFlowLine> Lines, const TFlowPage& Page,
                                    std::vector<const TFramedBox*>& Unplaced) {
  for (;;) {
    const TFramedBox* overlap = nullptr;
    std::optional<TColumn> column = Column(Lines, 0, Lines.size(), Page, TFlowOrder::foRows, &overlap);
    if (column || !overlap || Unplaced.size() >= kMostUnplaced) return column;
    Unplaced.push_back(overlap);
    Lines.erase(std::find_if(Lines.begin(), Lines.end(), [&](const TFlowLine& L) { return L.Box == overlap; }));
  }
}

// The columns of Band, each its lines of Lines row by row, lines that
// overlap on a row left out into Unplaced; nothing where the rows of one
// would not keep its lines in place.
std::optional<std::vector<TColumn>> PlacedColumns(const std::vector<TFlowLine>& Lines, const TPlacedBand& Band,
                                                  const TFlowPage& Page, std::vector<const TFramedBox*>& Unplaced) {
  std::vector<std::vector<TFlowLine>> parted(Band.Columns.size());
  for (size_t i = Band.From; i < Band.To; ++i) {
    const auto after = std::upper_bound(Band.Columns.begin(), Band.Columns.end(), Lines[i].X,
                                        [](long long X, const auto& Span) { return X < Span.first; });
    parted[static_cast<size_t>(after - Band.Columns.begin()) - 1].push_back(Lines[i]);
  }
  std::vector<TColumn> columns;
  for (std::vector<TFlowLine>& lines : parted) {
    std::optional<TColumn> column = PlacedColumn(std::move(lines), Page, Unplaced);
    if (!column) return std::nullopt;
    columns.push_back(std::move(*column));
  }
  return columns;
}

// A text area that holds every line of Lines: Page's, its top raised and
// its foot lowered as far as they need within the page, so that a running
// head or a page number flows as the lines of the text area do.
TFlowPage PlacedArea(const std::vector<TFlowLine>& Lines, const TFlowPage& Page) {
  TFlowPage area = Page;
  for (const TFlowLine& line : Lines) {
    area.Top = std::min(area.Top, line.Top - kLeastHeight);
    area.Bottom = std::max(area.Bottom, line.Bottom());
  }
  area.Top = std::max(area.Top, 0LL);
  area.Bottom = std::min(area.Bottom, Page.Height);
  return area;
}

// The lines of Lines a page's flow can hold: those that begin low enough
// below the page's top for the room above them to be kept, and end above its
// foot. The others go to Unplaced.
std::vector<TFlowLine> Placeable(const std::vector<TFlowLine>& Lines, const TFlowPage& Page,
                                 std::vector<const TFramedBox*>& Unplaced) {
  std::vector<TFlowLine> placeable;
  for (const TFlowLine& line : Lines) {
    if (line.Top >= kLeastHeight && line.Bottom() <= Page.Height)
      placeable.push_back(line);
    else
      Unplaced.push_back(line.Box);
  }
  return placeable;
}

// Lines as bands by their places (see PlacedBands) in Area, lines that
// overlap on a row left out into Unplaced.
std::optional<std::vector<std::vector<TColumn>>> BandsByPlaces(std::vector<TFlowLine> Lines, const TFlowPage& Area,
                                                               std::vector<const TFramedBox*>& Unplaced) {
  std::stable_sort(Lines.begin(), Lines.end(), [](const TFlowLine& A, const TFlowLine& B) { return A.Top < B.Top; });
  const std::optional<std::vector<TPlacedBand>> placed = PlacedBands(Lines);
  if (!placed) return std::nullopt;
  std::vector<std::vector<TColumn>> bands;
  for (const TPlacedBand& band : *placed) {
    std::optional<std::vector<TColumn>> columns = PlacedColumns(Lines, band, Area, Unplaced);
    if (!columns) return std::nullopt;
    bands.push_back(std::move(*columns));
  }
  return bands;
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

// Appends a row of lines in a column whose left edge is Left.
pugi::xml_node AppendRow(const TRow& Row, long long Left, const TFlowPage& Page, long long Before,
                         pugi::xml_node Parent) {
  pugi::xml_node paragraph = Parent.append_child("w:p");
  pugi::xml_node properties = paragraph.append_child("w:pPr");
  if (std::find(Row.Joins.begin(), Row.Joins.end(), TJoin::jTab) != Row.Joins.end()) {
    pugi::xml_node tabs = properties.append_child("w:tabs");
    for (size_t i = 1; i < Row.Lines.size(); ++i) {
      if (Row.Joins[i - 1] != TJoin::jTab) continue;
      pugi::xml_node stop = tabs.append_child("w:tab");
      stop.append_attribute("w:val") = "left";
      stop.append_attribute("w:pos") = Row.Lines[i]->X - Left;
    }
  }
  SetSpacing(properties, Before, Row.Height);
  pugi::xml_node indent = properties.append_child("w:ind");
  indent.append_attribute("w:left") = Row.Lines.front()->X - Left;
  // A line the office program sets a little wider than its box runs on into
  // the margin rather than onto a line of its own, which would push the
  // rest of the page down.
  indent.append_attribute("w:right") = -Page.Right;
  for (size_t i = 0; i < Row.Lines.size(); ++i) AppendLine(Row, i, paragraph);
  return paragraph;
}

// An empty paragraph Height high.
pugi::xml_node AppendSpacer(long long Height, pugi::xml_node Parent) {
  pugi::xml_node paragraph = Parent.append_child("w:p");
  pugi::xml_node properties = paragraph.append_child("w:pPr");
  SetSpacing(properties, 0, Height);
  // Its mark is as small as a mark can be, lest it make the line taller.
  properties.append_child("w:rPr").append_child("w:sz").append_attribute("w:val") = 2;
  return paragraph;
}

// The left edge of each column of Band and the columns' widths and gaps;
// nothing where a column would have no room.
std::optional<std::vector<TFlowColumn>> ColumnPlaces(const std::vector<TColumn>& Band, const TFlowPage& Page,
                                                     std::vector<long long>& Lefts) {
  std::vector<TFlowColumn> places;
  Lefts.clear();
  for (size_t i = 0; i < Band.size(); ++i) {
    const long long left = i == 0 ? Page.Left : Band[i].Left;
    const long long right = i + 1 < Band.size() ? Band[i].Right : Page.Width - Page.Right;
    const long long space = i + 1 < Band.size() ? Band[i + 1].Left - Band[i].Right : 0;
    if (right <= left) return std::nullopt;
    Lefts.push_back(left);
    places.push_back({right - left, space});
  }
  return places;
}

// Where a band stands: its top (the foot of the band above, or the top of
// the text area) and the left edge, width and gap of each of its columns.
struct TBandPlace {
  long long Top = 0;
  std::vector<long long> Lefts;
  std::vector<TFlowColumn> Columns;
};

// The places of Bands, from the top down; nothing where a column's first
// line would stand above its band's top. Each column begins with a
// paragraph that fills the room above its first line, since space before
// at the top of a page or a column is one the office program may drop; at
// the top of the page that room must be high enough to be kept at all.
std::optional<std::vector<TBandPlace>> BandPlaces(const std::vector<std::vector<TColumn>>& Bands,
                                                  const TFlowPage& Page) {
  std::vector<TBandPlace> places;
  long long top = Page.Top;
  for (const std::vector<TColumn>& band : Bands) {
    TBandPlace& place = places.emplace_back();
    place.Top = top;
    for (const TColumn& column : band) {
      const long long above = column.Rows.front().Main->Top - place.Top;
      if (above < (places.size() == 1 && &column == &band.front() ? kLeastHeight : 0)) return std::nullopt;
      top = std::max(top, column.Rows.back().Main->Top + column.Rows.back().Height);
    }
    std::optional<std::vector<TFlowColumn>> columns = ColumnPlaces(band, Page, place.Lefts);
    if (!columns) return std::nullopt;
    place.Columns = std::move(*columns);
  }
  return places;
}

// Appends to Parent the rows of Column, whose left edge is Left, below the
// room between Top and its first line; after a column break where Break.
void AppendColumn(const TColumn& Column, long long Left, long long Top, bool Break, const TFlowPage& Page,
                  pugi::xml_node Parent, TFlowParagraphs& Out) {
  const long long above = Column.Rows.front().Main->Top - Top;
  pugi::xml_node first = above > 0 ? AppendSpacer(above, Parent) : pugi::xml_node();
  if (!Out.First) Out.First = first;
  long long bottom = Column.Rows.front().Main->Top;
  for (const TRow& row : Column.Rows) {
    Out.Last = AppendRow(row, Left, Page, row.Main->Top - bottom, Parent);
    if (!first) first = Out.Last;
    bottom = row.Main->Top + row.Height;
  }
  if (Break)
    first.insert_child_after("w:r", first.child("w:pPr")).append_child("w:br").append_attribute("w:type") = "column";
}

}  // namespace

std::optional<TFlowParagraphs> AppendFlowingParagraphs(const std::vector<TFramedBox>& Boxes, const TFlowPage& Page,
                                                       TFlowOrder Order, pugi::xml_node Parent) {
  std::optional<std::vector<TFlowLine>> lines = FlowLines(Boxes);
  TFlowParagraphs out;
  if (lines && Order == TFlowOrder::foPlaces) {
    lines = Placeable(*lines, Page, out.Unplaced);
    out.Area = PlacedArea(*lines, Page);
  } else {
    out.Area = Page;
  }
  if (!lines || lines->empty()) return std::nullopt;
  const TFlowPage& area = out.Area;
  std::optional<std::vector<std::vector<TColumn>>> bands;
  if (Order == TFlowOrder::foReading) {
    bands = Bands(*lines, area);
  } else if (Order == TFlowOrder::foPlaces) {
    bands = BandsByPlaces(*lines, area, out.Unplaced);
    if (out.Unplaced.size() > kMostUnplaced) return std::nullopt;
  } else if (std::optional<TColumn> page = Column(*lines, 0, lines->size(), area, Order)) {
    bands.emplace(1).front().push_back(std::move(*page));
  }
  if (!bands) return std::nullopt;
  const std::optional<std::vector<TBandPlace>> places = BandPlaces(*bands, area);
  if (!places) return std::nullopt;
  for (size_t b = 0; b < bands->size(); ++b) {
    const TBandPlace& place = (*places)[b];
    for (size_t c = 0; c < (*bands)[b].size(); ++c)
      AppendColumn((*bands)[b][c], place.Lefts[c], place.Top, c > 0, area, Parent, out);
    out.Bands.push_back({out.Last, place.Columns.size() > 1 ? place.Columns : std::vector<TFlowColumn>()});
  }
  return out;
}

}  // namespace platform
