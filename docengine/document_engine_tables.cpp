// The engine's grid tables: opened at a point, filled row by row with cell
// texts and pictures, split over pages when closed; and the default encoder,
// which draws a page's rows as rectangles, lines, text and pictures.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "docengine/document_engine.h"
#include "docengine/items.h"

namespace de {

namespace {

// More columns than any page could show are refused.
constexpr int32_t kMaxColumns = 4096;
// Row heights beyond any page are clamped so that they stay whole numbers.
constexpr double kMaxRowHeight = 1e8;

// A height in whole pixels: rounded, or cut down with Floor; what is not a
// positive number is 0.
int32_t WholePixels(double Value, bool Floor = false) {
  // Written as a negated comparison so that NaN, which fails every comparison, also ends up as 0.
  if (!(Value > 0)) return 0;
  // The limit is applied before the cast because converting a double beyond the int32_t range is
  // undefined. In the default rounding mode halves go to the even number: 12.5 gives 12 and 13.5
  // gives 14, while Floor turns 12.9 into 12.
  return static_cast<int32_t>(std::min(Floor ? std::floor(Value) : std::nearbyint(Value), kMaxRowHeight));
}

// The bottom of Item's rows so far, in page pixels.
double RowsHeight(const TdeTableItem& Item) { return Item.Y() + Item.CalculateRowHeight(); }

}  // namespace

// The four measures go through their own setters after Assign, as SetTextFormatting does with its
// indents. Assign has to come first, or it could overwrite what the setters stored.
void TdeCustomDocumentEngine::SetTableSettings(const TdeTableSettings& Value) {
  FTableSettings.Assign(Value);
  FTableSettings.SetColumnWidth(Value.ColumnWidth());
  FTableSettings.SetRowHeight(Value.RowHeight());
  FTableSettings.SetTitleHeight(Value.TitleHeight());
  FTableSettings.SetInternalMargin(Value.InternalMargin());
}

// The result is in the units of S: NewRow multiplies it by the conversion factor for FPage, while
// EndTable uses a page item's settings directly as pixels. A height of 800 with margins of 50 and
// 50, a header of 30 and a footer of 20 leaves 650. Large margins can make it zero or negative.
double TdeCustomDocumentEngine::ContentHeight(const TdePageSettings& S) {
  return S.Height() - (S.TopMargin() + S.HeaderHeight() + S.BottomMargin() + S.FooterHeight());
}

// X and Y count from the band's corner. Null means that no table was opened. The returned columns
// belong to the table item, and the caller sets titles, widths and alignments through them. A
// table that is still open is replaced without being recorded, so EndTable has to come first.
TdeColumns* TdeCustomDocumentEngine::BeginTable(double X, double Y, int32_t NoColumns) {
  if (!FIsDocumentStarted || NoColumns < 0 || NoColumns > kMaxColumns) return nullptr;
  const double px = ToPixelsX(X) + BandRect().Left;
  const double py = ToPixelsY(Y) + BandRect().Top;
  if (!IsInsideBand(px, py)) return nullptr;
  FTableItem = std::make_shared<TdeTableItem>(NoColumns, this);
  TdeTableItem& item = *FTableItem;
  item.SetSettings(FTableSettings);
  item.SetX(px);
  item.SetY(py);
  item.SetMaxWidth(BandRect().Right - px);
  item.SetMaxHeight(BandRect().Bottom - py);
  item.SetFont(FFont);
  item.SetPen(FPen);
  item.SetBrush(FBrush);
  item.SetTextEffects(FTextEffects);
  // Widths are held in pixels. TextOut and DrawImage may widen a column later when
  // AutoAdjustColumnWidth is on.
  for (TdeColumn& column : item.GetColumnsList()) column.SetWidth(FTableSettings.ColumnWidthPixels());
  FIsTableStarted = true;
  return &item.GetColumnsList();
}

// Adds a row and returns the space left below it in the caller's units. With 100 pixels left, a
// row of 60 and a factor of 2, that is 20. A negative result means the row passes the band's
// bottom; it is added all the same, and EndTable moves it to another page. Without an open table
// the result is -1 pixel.
double TdeCustomDocumentEngine::NewRow(double Height) {
  const double f = NativeConversionFactor();
  if (!FIsTableStarted || !FTableItem) return -1 / f;
  TdeTableItem& item = *FTableItem;
  // Measured before AddRow, since RowsHeight would otherwise already include the new row and its
  // height would be subtracted twice.
  const double remaining = BandRect().Bottom - RowsHeight(item);
  const double available = ContentHeight(FPage) * f - item.Settings().TitleHeightPixels();
  double h = ToPixelsY(Height);
  if (Height * f > available) {
    // Cut down rather than rounded: 649.6 must become 649, because 650 would be higher than the
    // space there is.
    item.AddRow(WholePixels(available, true));
    h = available;
  } else {
    item.AddRow(WholePixels(h));
  }
  return (remaining - h) / f;
}

double TdeCustomDocumentEngine::NewRow() {
  const double f = NativeConversionFactor();
  if (!FIsTableStarted || !FTableItem) return -1 / f;
  TdeTableItem& item = *FTableItem;
  const double remaining = BandRect().Bottom - RowsHeight(item);
  const double available = ContentHeight(FPage) * f - item.Settings().TitleHeightPixels();
  // Once too high for a page, the table's row height stays a pixel short of it.
  if (item.Settings().RowHeightPixels() > available) item.Settings().SetRowHeightPixels(available - 1);
  // Read after the limit above has been applied. With 650 available, a setting of 700 has become
  // 649, and later rows of this table get 649 too.
  const double h = item.Settings().RowHeightPixels();
  item.AddRow(WholePixels(h));
  return (remaining - h) / f;
}

// Fills a cell of the newest row, so NewRow has to come first. A second text for the same cell is
// stored and can raise the row, but EncodeTableCell draws the first match and stops.
void TdeCustomDocumentEngine::TextOut(int32_t ColumnNo, const std::u16string& Text) {
  if (!CanRecordText() || !FIsTableStarted || !FTableItem) return;
  TdeTableItem& item = *FTableItem;
  // RowCount() serves as the index of the last row and is negative while there is none. That is
  // why EndTable loops up to and including it.
  const int32_t row = item.RowCount();
  TdeColumn* column = item.GetColumn(ColumnNo);
  if (row < 0 || column == nullptr) return;
  FNoSorting = false;
  auto cell = std::make_unique<TdeTextItem>();
  // In a table cell X and Y hold the column and row numbers, not a position. EncodeTableCell finds
  // the cell by X.
  cell->SetX(ColumnNo);
  cell->SetY(row);
  cell->SetFont(FFont);
  cell->SetBrush(FBrush);
  cell->SetBiDiMode(FBiDiMode);
  const TdeRect& m = item.Settings().InternalMarginPixels();
  // Each margin is rounded by itself: 2.4 and 2.4 give 4, where rounding their sum would give 5.
  const double sides = std::nearbyint(m.Left) + std::nearbyint(m.Right);
  const double cw = std::nearbyint(column->Width()) - sides;
  const bool autoAdjust = item.Settings().AutoAdjustColumnWidth;
  const double needed = WrapText(EvaluateVariables(Text, false), cell->Lines(), cw, cw, autoAdjust, cell->Font()) +
                        sides;
  // Widening applies to the whole column, including rows filled before. Their texts keep the line
  // breaks they were given at the old width.
  if (autoAdjust && needed > column->Width()) column->SetWidth(needed);
  const double cellHeight = LineHeight(cell->Font()) * cell->Lines().Count() + std::nearbyint(m.Top) +
                            std::nearbyint(m.Bottom);
  int32_t& rowHeight = item.RowHeights()[static_cast<size_t>(row)];
  // A row grows to its highest cell and does not shrink here, so the height given to NewRow acts
  // as a minimum.
  if (cellHeight > rowHeight) rowHeight = WholePixels(cellHeight);
  item.GetRowItems(row)->push_back(std::move(cell));
}

void TdeCustomDocumentEngine::DrawImage(int32_t ColumnNo, double Width, double Height,
                                        const platform::Graphic& AGraphic) {
  if (!CanRecordImage() || !FIsTableStarted || !FTableItem) return;
  TdeTableItem& item = *FTableItem;
  const int32_t row = item.RowCount();
  TdeColumn* column = item.GetColumn(ColumnNo);
  if (row < 0 || column == nullptr) return;
  auto cell = std::make_unique<TdeImageItem>();
  cell->SetSettings(FImageSettings);
  if (FImageSettings.IsFrame) {
    cell->SetFrame(FFrame);
    cell->SetPen(FPen);
  }
  cell->SetBrush(FBrush);
  const int32_t index = AddImageResource(AGraphic, FPreferences->UseImagesAsResources());
  if (index < 0) return;
  cell->SetIndexNo(index);
  cell->SetX(ColumnNo);
  cell->SetY(row);
  const bool automatic = FImageSettings.AutoSize;
  // With AutoSize the picture's own dimensions count as pixels, and the Width and Height arguments
  // are ignored.
  const double w = automatic ? AGraphic.Width() : ToPixelsX(Width);
  const double h = automatic ? AGraphic.Height() : ToPixelsY(Height);
  // A picture without a width or a height has no proportions to keep: it is
  // not placed.
  if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h)) return;
  const TdeRect& m = item.Settings().InternalMarginPixels();
  double cw = std::nearbyint(m.Left + m.Right + w);
  double ch = std::nearbyint(m.Top + m.Bottom + h);
  if (item.Settings().AutoAdjustColumnWidth) {
    if (cw > column->Width()) column->SetWidth(cw);
  } else {
    if (cw > column->Width()) cw = std::nearbyint(column->Width());
    // The height follows the width that is left, which keeps the proportions. A 200 by 100 picture
    // with margins of 5 in a column of 110 gets cw 110 and ch (110 - 10) * 100 / 200 + 10 = 60, so
    // it is placed at 100 by 50.
    ch = std::nearbyint((cw - m.Left - m.Right) * h / w + m.Top + m.Bottom);
  }
  int32_t& rowHeight = item.RowHeights()[static_cast<size_t>(row)];
  if (ch > rowHeight) rowHeight = WholePixels(ch);
  cell->Settings().AutoSize = false;
  cell->SetWidth(cw - m.Left - m.Right);
  cell->SetHeight(ch - m.Top - m.Bottom);
  // A placeholder at the origin: EncodeTableCell sets the real rectangle once the cell's place on
  // the page is known.
  cell->SetDisplayRect({0, 0, cell->Width(), cell->Height()});
  item.GetRowItems(row)->push_back(std::move(cell));
}

void TdeCustomDocumentEngine::EndTable() {
  if (!FIsDocumentStarted || !FIsTableStarted || !FTableItem) return;
  std::shared_ptr<TdeTableItem> table = std::move(FTableItem);
  FListedTables.push_back(table);
  TdeTableItem& item = *table;
  const int32_t t = ++FTablenumber;
  item.SetTableNumber(t);
  FRowsOnPage.resize(static_cast<size_t>(t) + 1);
  FTableOnLastpage.resize(static_cast<size_t>(t) + 1, false);
  // The list holds the table's first page, then the number of rows on each page, then a closing 0.
  // Ten rows from page 3 on, split 4, 5 and 1, give {3, 4, 5, 1, 0}. TableRowsOfPage relies on
  // this layout.
  std::vector<int32_t>& rows = FRowsOnPage[static_cast<size_t>(t)];
  rows = {FCurrentPage};
  // The title takes up room on the first page alone; it is not repeated on later ones.
  double y = item.Y() + (item.Settings().EnableTitle ? item.Settings().TitleHeightPixels() : 0.0);
  int32_t n = 0;
  // The first row on a new page stays there even when the page is smaller
  // than the one it came from, so that no row moves from page to page for ever.
  bool freshPage = false;
  for (int32_t index = 0; index <= item.RowCount(); ++index) {
    const TdePageItem* page = GetPageItem(FCurrentPage - 1);
    if (page == nullptr) break;
    const TdePageSettings& s = page->Settings();
    const double area = ContentHeight(s);
    int32_t& height = item.RowHeights()[static_cast<size_t>(index)];
    y += height;
    // A row higher than the content area is cut to it. The sum above still used the full height,
    // so such a row overflows first and is then measured again on the next page with the cut
    // height.
    if (area >= 1 && height > area) height = WholePixels(area, true);
    ++n;
    // A page without a content area could hold no row at all: the table is
    // then listed once, as it is with AutoPaginate off.
    const bool overflows = y > s.Height() - (s.BottomMargin() + s.FooterHeight());
    if (!overflows || !FIsAutoPaginate || area < 1 || freshPage) {
      freshPage = false;
      continue;
    }
    // n already counts the row that did not fit, hence the 1 taken off. The entry is 0 if not even
    // the first row fitted.
    FRowsOnPage[static_cast<size_t>(t)].push_back(n - 1);
    n = 0;
    // The listing must be added before NewPage so that it lands on the page being left. The
    // listings of one table share the same item.
    AddItem(std::make_unique<TdeTableListing>(table));
    FIsTableStarted = false;
    NewPage();
    if (!FIsDocumentStarted) return;
    FIsTableStarted = true;
    const TdePageItem* next = GetPageItem(FCurrentPage - 1);
    y = next ? next->Settings().TopMargin() + next->Settings().HeaderHeight() : 0.0;
    freshPage = true;
    // Steps back so that the loop takes the same row again, now from the top of the new page.
    --index;
  }
  // Looked up again by number, because a reference taken before NewPage would dangle if
  // FRowsOnPage had been resized meanwhile.
  std::vector<int32_t>& done = FRowsOnPage[static_cast<size_t>(t)];
  done.push_back(n);
  done.push_back(0);
  FTableOnLastpage[static_cast<size_t>(t)] = false;
  AddItem(std::make_unique<TdeTableListing>(table));
  FIsTableStarted = false;
}

bool TdeCustomDocumentEngine::TableRowsOfPage(TdeTableItem& Item, int32_t& First, int32_t& Count) {
  // The table knows its own number, so a page left out of PagesToRender or
  // rendered before the table was closed cannot confuse one table with another.
  const int32_t t = Item.TableNumber();
  if (t < 0 || t >= static_cast<int32_t>(FRowsOnPage.size())) return false;
  FTablenumber = t;
  const std::vector<int32_t>& rows = FRowsOnPage[static_cast<size_t>(t)];
  if (rows.empty()) return false;
  // The table's page counted from 0. With {3, 4, 5, 1, 0} and page 4, k is 1, First becomes 4 and
  // Count 5. Page 6 meets the closing 0 and yields no rows.
  const int64_t k = static_cast<int64_t>(FCurrentPage) - rows[0];
  if (k < 0 || k + 1 >= static_cast<int64_t>(rows.size())) return false;
  First = 0;
  for (int64_t i = 1; i <= k; ++i) First += rows[static_cast<size_t>(i)];
  Count = rows[static_cast<size_t>(k + 1)];
  if (k == 0 && Item.Settings().EnableTitle) {
    // Row -1 stands for the title, so Count grows by one to keep the last data row in the range.
    First = -1;
    ++Count;
  }
  // On the table's later pages its rows start at the top of the content area.
  if (k > 0) {
    if (const TdePageItem* page = GetPageItem(FCurrentPage - 1))
      Item.SetY(page->Settings().HeaderHeight() + page->Settings().TopMargin());
  }
  const bool last = k + 2 >= static_cast<int64_t>(rows.size()) || rows[static_cast<size_t>(k + 2)] == 0;
  FTableOnLastpage[static_cast<size_t>(t)] = last;
  // RowCount() is the last index, so the rows from First on number RowCount() - First + 1. For ten
  // rows and First 9 that is 9 - 9 + 1 = 1.
  Count = std::min(Count, Item.RowCount() - First + 1);
  return Count > 0;
}

void TdeCustomDocumentEngine::EncodeTable(TdeTableItem& Item) {
  int32_t first = 0;
  int32_t count = 0;
  if (!TableRowsOfPage(Item, first, count)) return;
  const TdeTableSettings& s = Item.Settings();
  const TdeRect& m = s.InternalMarginPixels();
  double y = Item.Y();
  for (int32_t row = first; row < first + count; ++row) {
    double rowHeight = row < 0 ? s.TitleHeightPixels() : Item.RowHeights()[static_cast<size_t>(row)];
    if (row < 0) {
      // The title row is as high as its highest wrapped title.
      for (const TdeColumn& column : Item.GetColumnsList()) {
        TWideStrings lines;
        WrapText(EvaluateVariables(column.Title, true), lines, column.Width() - m.Left - m.Right, 0,
                 s.AutoAdjustColumnWidth, Item.Font());
        // EncodeTableCell drops a leading empty line in the same way; both must agree, or the
        // measured height would not match the title drawn.
        if (lines.Count() > 0 && lines.Strings(0).empty()) lines.Delete(0);
        rowHeight = std::max(rowHeight, LineHeight(Item.Font()) * lines.Count() + m.Top + m.Bottom);
      }
    }
    double x = Item.X();
    for (int32_t column = 0; column < Item.ColCount(); ++column) {
      if (column > 0) x += Item.GetColumn(column - 1)->Width();
      // A column that starts within the limit is drawn at full width, one that starts at or past
      // it is left out. With three columns of 100 and a limit of 150, the second still runs to 200
      // and the third is skipped.
      if (x - Item.X() >= Item.MaxWidth()) break;
      const double w = Item.GetColumn(column)->Width();
      EncodeTableCell(Item, row, column, {x, y, x + w, y + rowHeight}, rowHeight);
    }
    // EncodeTableCell may have raised rowHeight for a title in a larger font, so the next row
    // starts below the raised height.
    y += rowHeight;
  }
}

void TdeCustomDocumentEngine::CellStyle(TdeTableItem& Item, int32_t Row, int32_t Column, TdeCellStyle& Style) {
  Style.Pen = Item.Pen();
  Style.Brush = Item.Brush();
  Style.Font = Item.Font();
  Style.Align = Item.GetColumn(Column)->Alignment;
  // The handler runs after the table's defaults are set and gets them by reference, so it can
  // change the look of a single cell. Row is -1 for a title.
  if (OnCellDraw) OnCellDraw(*this, Row, Column, Style.Pen, Style.Brush, Style.Font, Style.Frame, Style.Align);
}

void TdeCustomDocumentEngine::EncodeTableCell(TdeTableItem& Item, int32_t Row, int32_t Column, const TdeRect& Cell,
                                              double& RowHeight) {
  const TdeTableSettings& s = Item.Settings();
  const TdeRect& m = s.InternalMarginPixels();
  const TdeColumn& col = *Item.GetColumn(Column);
  TdeCellStyle style;
  CellStyle(Item, Row, Column, style);
  const platform::TPen& pen = style.Pen;
  const platform::TBrush& brush = style.Brush;
  const platform::TFont& font = style.Font;
  const TdeFrame& frame = style.Frame;
  const TdeHAlignment align = style.Align;
  const double x = Cell.Left, y = Cell.Top, w = Cell.Right - Cell.Left;
  TdeTextItem text;
  text.SetFont(font);
  text.SetBrush(brush);
  text.SetTextEffects(Item.TextEffects());
  text.SetX(x);
  text.SetY(y);
  if (Row < 0) {
    WrapText(EvaluateVariables(col.Title, true), text.Lines(), w - m.Left - m.Right, 0, s.AutoAdjustColumnWidth, font);
    if (text.Lines().Count() > 0 && text.Lines().Strings(0).empty()) text.Lines().Delete(0);
    RowHeight = std::max(RowHeight, LineHeight(font) * text.Lines().Count() + m.Top + m.Bottom);
  }
  platform::TPen fill = pen;
  // The background is filled without an outline; the sides chosen in the frame are then drawn over
  // it with the real pen.
  fill.Style = platform::TPenStyle::psClear;
  const double h = RowHeight;
  EncodeRectangle(x, y, x + w, y + h, fill, &brush);
  if (frame.IsLeft) EncodeLine(x, y, x, y + h, pen);
  if (frame.IsTop) EncodeLine(x, y, x + w, y, pen);
  if (frame.IsRight) EncodeLine(x + w, y, x + w, y + h, pen);
  if (frame.IsBottom) EncodeLine(x, y + h, x + w, y + h, pen);
  if (Row < 0) {
    DrawTextInBox(text, align, TdeVAlignment::vaTop, w, h, m);
    return;
  }
  // Margins that use up the cell leave no room for content, but background and borders are already
  // drawn.
  if (m.Left + m.Right >= w || m.Top + m.Bottom >= h) return;
  const TdeItemList* items = Item.GetRowItems(Row);
  if (items == nullptr) return;
  for (const std::unique_ptr<TdeDocumentItem>& entry : *items) {
    if (auto* cell = dynamic_cast<TdeTextItem*>(entry.get()); cell && cell->X() == Column) {
      // Variables were evaluated once when the text was recorded; the first line is evaluated
      // again at drawing time, and the result replaces the stored line.
      if (cell->Lines().Count() > 0) cell->Lines().SetStrings(0, EvaluateVariables(cell->Lines().Strings(0), true));
      cell->SetFont(font);
      cell->SetBrush(brush);
      const double cx = cell->X(), cy = cell->Y();
      cell->SetX(x);
      cell->SetY(y);
      DrawTextInBox(*cell, align, TdeVAlignment::vaTop, w, h, m);
      // The column and row numbers are put back, or the cell could not be found by its column the
      // next time the table is encoded.
      cell->SetX(cx);
      cell->SetY(cy);
      return;
    }
    if (auto* picture = dynamic_cast<TdeImageItem*>(entry.get()); picture && picture->X() == Column) {
      picture->SetPen(pen);
      picture->SetBrush(brush);
      const double px = picture->X(), py = picture->Y();
      picture->SetX(x + m.Left);
      picture->SetY(y + m.Top);
      picture->SetWidth(std::min(picture->Width(), w - m.Left - m.Right));
      // The row may be lower than when the picture was sized, since EndTable cuts rows to the
      // content area. The picture is then limited to what is left inside the margins.
      picture->SetHeight(std::min(picture->Height(), h - m.Top - m.Bottom));
      // Built from the position and size set just above, so it has to come after them.
      picture->SetDisplayRect(
          {picture->X(), picture->Y(), picture->X() + picture->Width(), picture->Y() + picture->Height()});
      EncodeImage(*picture);
      picture->SetX(px);
      picture->SetY(py);
      return;
    }
  }
}

}  // namespace de
