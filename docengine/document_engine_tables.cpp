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
  if (!(Value > 0)) return 0;
  return static_cast<int32_t>(std::min(Floor ? std::floor(Value) : std::nearbyint(Value), kMaxRowHeight));
}

// The bottom of Item's rows so far, in page pixels.
double RowsHeight(const TdeTableItem& Item) { return Item.Y() + Item.CalculateRowHeight(); }

}  // namespace

void TdeCustomDocumentEngine::SetTableSettings(const TdeTableSettings& Value) {
  FTableSettings.Assign(Value);
  FTableSettings.SetColumnWidth(Value.ColumnWidth());
  FTableSettings.SetRowHeight(Value.RowHeight());
  FTableSettings.SetTitleHeight(Value.TitleHeight());
  FTableSettings.SetInternalMargin(Value.InternalMargin());
}

double TdeCustomDocumentEngine::ContentHeight(const TdePageSettings& S) {
  return S.Height() - (S.TopMargin() + S.HeaderHeight() + S.BottomMargin() + S.FooterHeight());
}

TdeColumns* TdeCustomDocumentEngine::BeginTable(double X, double Y, int32_t NoColumns) {
  if (!FIsDocumentStarted || NoColumns < 0 || NoColumns > kMaxColumns) return nullptr;
  const double PX = ToPixelsX(X) + BandRect().Left;
  const double PY = ToPixelsY(Y) + BandRect().Top;
  if (!IsInsideBand(PX, PY)) return nullptr;
  FTableItem = std::make_shared<TdeTableItem>(NoColumns, this);
  TdeTableItem& Item = *FTableItem;
  Item.SetSettings(FTableSettings);
  Item.SetX(PX);
  Item.SetY(PY);
  Item.SetMaxWidth(BandRect().Right - PX);
  Item.SetMaxHeight(BandRect().Bottom - PY);
  Item.SetFont(FFont);
  Item.SetPen(FPen);
  Item.SetBrush(FBrush);
  Item.SetTextEffects(FTextEffects);
  for (TdeColumn& Column : Item.GetColumnsList()) Column.SetWidth(FTableSettings.ColumnWidthPixels());
  FIsTableStarted = true;
  return &Item.GetColumnsList();
}

double TdeCustomDocumentEngine::NewRow(double Height) {
  const double F = NativeConversionFactor();
  if (!FIsTableStarted || !FTableItem) return -1 / F;
  TdeTableItem& Item = *FTableItem;
  const double Remaining = BandRect().Bottom - RowsHeight(Item);
  const double Available = ContentHeight(FPage) * F - Item.Settings().TitleHeightPixels();
  double H = ToPixelsY(Height);
  if (Height * F > Available) {
    Item.AddRow(WholePixels(Available, true));
    H = Available;
  } else {
    Item.AddRow(WholePixels(H));
  }
  return (Remaining - H) / F;
}

double TdeCustomDocumentEngine::NewRow() {
  const double F = NativeConversionFactor();
  if (!FIsTableStarted || !FTableItem) return -1 / F;
  TdeTableItem& Item = *FTableItem;
  const double Remaining = BandRect().Bottom - RowsHeight(Item);
  const double Available = ContentHeight(FPage) * F - Item.Settings().TitleHeightPixels();
  // Once too high for a page, the table's row height stays a pixel short of it.
  if (Item.Settings().RowHeightPixels() > Available) Item.Settings().SetRowHeightPixels(Available - 1);
  const double H = Item.Settings().RowHeightPixels();
  Item.AddRow(WholePixels(H));
  return (Remaining - H) / F;
}

void TdeCustomDocumentEngine::TextOut(int32_t ColumnNo, const std::u16string& Text) {
  if (!CanRecordText() || !FIsTableStarted || !FTableItem) return;
  TdeTableItem& Item = *FTableItem;
  const int32_t Row = Item.RowCount();
  TdeColumn* Column = Item.GetColumn(ColumnNo);
  if (Row < 0 || Column == nullptr) return;
  FNoSorting = false;
  auto Cell = std::make_unique<TdeTextItem>();
  Cell->SetX(ColumnNo);
  Cell->SetY(Row);
  Cell->SetFont(FFont);
  Cell->SetBrush(FBrush);
  Cell->SetBiDiMode(FBiDiMode);
  const TdeRect& M = Item.Settings().InternalMarginPixels();
  const double Sides = std::nearbyint(M.Left) + std::nearbyint(M.Right);
  const double CW = std::nearbyint(Column->Width()) - Sides;
  const bool AutoAdjust = Item.Settings().AutoAdjustColumnWidth;
  const double Needed = WrapText(EvaluateVariables(Text, false), Cell->Lines(), CW, CW, AutoAdjust, Cell->Font()) +
                        Sides;
  if (AutoAdjust && Needed > Column->Width()) Column->SetWidth(Needed);
  const double CellHeight = LineHeight(Cell->Font()) * Cell->Lines().Count() + std::nearbyint(M.Top) +
                            std::nearbyint(M.Bottom);
  int32_t& RowHeight = Item.RowHeights()[static_cast<size_t>(Row)];
  if (CellHeight > RowHeight) RowHeight = WholePixels(CellHeight);
  Item.GetRowItems(Row)->push_back(std::move(Cell));
}

void TdeCustomDocumentEngine::DrawImage(int32_t ColumnNo, double Width, double Height,
                                        const platform::Graphic& AGraphic) {
  if (!CanRecordImage() || !FIsTableStarted || !FTableItem) return;
  TdeTableItem& Item = *FTableItem;
  const int32_t Row = Item.RowCount();
  TdeColumn* Column = Item.GetColumn(ColumnNo);
  if (Row < 0 || Column == nullptr) return;
  auto Cell = std::make_unique<TdeImageItem>();
  Cell->SetSettings(FImageSettings);
  if (FImageSettings.IsFrame) {
    Cell->SetFrame(FFrame);
    Cell->SetPen(FPen);
  }
  Cell->SetBrush(FBrush);
  const int32_t Index = AddImageResource(AGraphic, FPreferences->UseImagesAsResources());
  if (Index < 0) return;
  Cell->SetIndexNo(Index);
  Cell->SetX(ColumnNo);
  Cell->SetY(Row);
  const bool Auto = FImageSettings.AutoSize;
  const double W = Auto ? AGraphic.Width() : ToPixelsX(Width);
  const double H = Auto ? AGraphic.Height() : ToPixelsY(Height);
  // A picture without a width or a height has no proportions to keep: it is
  // not placed.
  if (!(W > 0 && H > 0) || !std::isfinite(W) || !std::isfinite(H)) return;
  const TdeRect& M = Item.Settings().InternalMarginPixels();
  double CW = std::nearbyint(M.Left + M.Right + W);
  double CH = std::nearbyint(M.Top + M.Bottom + H);
  if (Item.Settings().AutoAdjustColumnWidth) {
    if (CW > Column->Width()) Column->SetWidth(CW);
  } else {
    if (CW > Column->Width()) CW = std::nearbyint(Column->Width());
    CH = std::nearbyint((CW - M.Left - M.Right) * H / W + M.Top + M.Bottom);
  }
  int32_t& RowHeight = Item.RowHeights()[static_cast<size_t>(Row)];
  if (CH > RowHeight) RowHeight = WholePixels(CH);
  Cell->Settings().AutoSize = false;
  Cell->SetWidth(CW - M.Left - M.Right);
  Cell->SetHeight(CH - M.Top - M.Bottom);
  Cell->SetDisplayRect({0, 0, Cell->Width(), Cell->Height()});
  Item.GetRowItems(Row)->push_back(std::move(Cell));
}

void TdeCustomDocumentEngine::EndTable() {
  if (!FIsDocumentStarted || !FIsTableStarted || !FTableItem) return;
  std::shared_ptr<TdeTableItem> Table = std::move(FTableItem);
  TdeTableItem& Item = *Table;
  const int32_t T = ++FTablenumber;
  Item.SetTableNumber(T);
  FRowsOnPage.resize(static_cast<size_t>(T) + 1);
  FTableOnLastpage.resize(static_cast<size_t>(T) + 1, false);
  std::vector<int32_t>& Rows = FRowsOnPage[static_cast<size_t>(T)];
  Rows = {FCurrentPage};
  double Y = Item.Y() + (Item.Settings().EnableTitle ? Item.Settings().TitleHeightPixels() : 0.0);
  int32_t N = 0;
  // The first row on a new page stays there even when the page is smaller
  // than the one it came from, so that no row moves from page to page for ever.
  bool FreshPage = false;
  for (int32_t Index = 0; Index <= Item.RowCount(); ++Index) {
    const TdePageItem* Page = GetPageItem(FCurrentPage - 1);
    if (Page == nullptr) break;
    const TdePageSettings& S = Page->Settings();
    const double Area = ContentHeight(S);
    int32_t& Height = Item.RowHeights()[static_cast<size_t>(Index)];
    Y += Height;
    if (Area >= 1 && Height > Area) Height = WholePixels(Area, true);
    ++N;
    // A page without a content area could hold no row at all: the table is
    // then listed once, as it is with AutoPaginate off.
    const bool Overflows = Y > S.Height() - (S.BottomMargin() + S.FooterHeight());
    if (!Overflows || !FIsAutoPaginate || Area < 1 || FreshPage) {
      FreshPage = false;
      continue;
    }
    FRowsOnPage[static_cast<size_t>(T)].push_back(N - 1);
    N = 0;
    AddItem(std::make_unique<TdeTableListing>(Table));
    FIsTableStarted = false;
    NewPage();
    if (!FIsDocumentStarted) return;
    FIsTableStarted = true;
    const TdePageItem* Next = GetPageItem(FCurrentPage - 1);
    Y = Next ? Next->Settings().TopMargin() + Next->Settings().HeaderHeight() : 0.0;
    FreshPage = true;
    --Index;
  }
  std::vector<int32_t>& Done = FRowsOnPage[static_cast<size_t>(T)];
  Done.push_back(N);
  Done.push_back(0);
  FTableOnLastpage[static_cast<size_t>(T)] = false;
  AddItem(std::make_unique<TdeTableListing>(Table));
  FIsTableStarted = false;
}

bool TdeCustomDocumentEngine::TableRowsOfPage(TdeTableItem& Item, int32_t& First, int32_t& Count) {
  // The table knows its own number, so a page left out of PagesToRender or
  // rendered before the table was closed cannot confuse one table with another.
  const int32_t T = Item.TableNumber();
  if (T < 0 || T >= static_cast<int32_t>(FRowsOnPage.size())) return false;
  FTablenumber = T;
  const std::vector<int32_t>& Rows = FRowsOnPage[static_cast<size_t>(T)];
  if (Rows.empty()) return false;
  const int64_t K = static_cast<int64_t>(FCurrentPage) - Rows[0];
  if (K < 0 || K + 1 >= static_cast<int64_t>(Rows.size())) return false;
  First = 0;
  for (int64_t I = 1; I <= K; ++I) First += Rows[static_cast<size_t>(I)];
  Count = Rows[static_cast<size_t>(K + 1)];
  if (K == 0 && Item.Settings().EnableTitle) {
    First = -1;
    ++Count;
  }
  // On the table's later pages its rows start at the top of the content area.
  if (K > 0) {
    if (const TdePageItem* Page = GetPageItem(FCurrentPage - 1))
      Item.SetY(Page->Settings().HeaderHeight() + Page->Settings().TopMargin());
  }
  const bool Last = K + 2 >= static_cast<int64_t>(Rows.size()) || Rows[static_cast<size_t>(K + 2)] == 0;
  FTableOnLastpage[static_cast<size_t>(T)] = Last;
  Count = std::min(Count, Item.RowCount() - First + 1);
  return Count > 0;
}

void TdeCustomDocumentEngine::EncodeTable(TdeTableItem& Item) {
  int32_t First = 0;
  int32_t Count = 0;
  if (!TableRowsOfPage(Item, First, Count)) return;
  const TdeTableSettings& S = Item.Settings();
  const TdeRect& M = S.InternalMarginPixels();
  double Y = Item.Y();
  for (int32_t Row = First; Row < First + Count; ++Row) {
    double RowHeight = Row < 0 ? S.TitleHeightPixels() : Item.RowHeights()[static_cast<size_t>(Row)];
    if (Row < 0) {
      // The title row is as high as its highest wrapped title.
      for (const TdeColumn& Column : Item.GetColumnsList()) {
        TWideStrings Lines;
        WrapText(EvaluateVariables(Column.Title, true), Lines, Column.Width() - M.Left - M.Right, 0,
                 S.AutoAdjustColumnWidth, Item.Font());
        if (Lines.Count() > 0 && Lines.Strings(0).empty()) Lines.Delete(0);
        RowHeight = std::max(RowHeight, LineHeight(Item.Font()) * Lines.Count() + M.Top + M.Bottom);
      }
    }
    double X = Item.X();
    for (int32_t Column = 0; Column < Item.ColCount(); ++Column) {
      if (Column > 0) X += Item.GetColumn(Column - 1)->Width();
      if (X - Item.X() >= Item.MaxWidth()) break;
      const double W = Item.GetColumn(Column)->Width();
      EncodeTableCell(Item, Row, Column, {X, Y, X + W, Y + RowHeight}, RowHeight);
    }
    Y += RowHeight;
  }
}

void TdeCustomDocumentEngine::CellStyle(TdeTableItem& Item, int32_t Row, int32_t Column, TdeCellStyle& Style) {
  Style.Pen = Item.Pen();
  Style.Brush = Item.Brush();
  Style.Font = Item.Font();
  Style.Align = Item.GetColumn(Column)->Alignment;
  if (OnCellDraw) OnCellDraw(*this, Row, Column, Style.Pen, Style.Brush, Style.Font, Style.Frame, Style.Align);
}

void TdeCustomDocumentEngine::EncodeTableCell(TdeTableItem& Item, int32_t Row, int32_t Column, const TdeRect& Cell,
                                              double& RowHeight) {
  const TdeTableSettings& S = Item.Settings();
  const TdeRect& M = S.InternalMarginPixels();
  const TdeColumn& Col = *Item.GetColumn(Column);
  TdeCellStyle Style;
  CellStyle(Item, Row, Column, Style);
  const platform::TPen& Pen = Style.Pen;
  const platform::TBrush& Brush = Style.Brush;
  const platform::TFont& Font = Style.Font;
  const TdeFrame& Frame = Style.Frame;
  const TdeHAlignment Align = Style.Align;
  const double X = Cell.Left, Y = Cell.Top, W = Cell.Right - Cell.Left;
  TdeTextItem Text;
  Text.SetFont(Font);
  Text.SetBrush(Brush);
  Text.SetTextEffects(Item.TextEffects());
  Text.SetX(X);
  Text.SetY(Y);
  if (Row < 0) {
    WrapText(EvaluateVariables(Col.Title, true), Text.Lines(), W - M.Left - M.Right, 0, S.AutoAdjustColumnWidth, Font);
    if (Text.Lines().Count() > 0 && Text.Lines().Strings(0).empty()) Text.Lines().Delete(0);
    RowHeight = std::max(RowHeight, LineHeight(Font) * Text.Lines().Count() + M.Top + M.Bottom);
  }
  platform::TPen Fill = Pen;
  Fill.Style = platform::TPenStyle::psClear;
  const double H = RowHeight;
  EncodeRectangle(X, Y, X + W, Y + H, Fill, &Brush);
  if (Frame.IsLeft) EncodeLine(X, Y, X, Y + H, Pen);
  if (Frame.IsTop) EncodeLine(X, Y, X + W, Y, Pen);
  if (Frame.IsRight) EncodeLine(X + W, Y, X + W, Y + H, Pen);
  if (Frame.IsBottom) EncodeLine(X, Y + H, X + W, Y + H, Pen);
  if (Row < 0) {
    DrawTextInBox(Text, Align, TdeVAlignment::vaTop, W, H, M);
    return;
  }
  if (M.Left + M.Right >= W || M.Top + M.Bottom >= H) return;
  const TdeItemList* Items = Item.GetRowItems(Row);
  if (Items == nullptr) return;
  for (const std::unique_ptr<TdeDocumentItem>& Entry : *Items) {
    if (auto* Cell = dynamic_cast<TdeTextItem*>(Entry.get()); Cell && Cell->X() == Column) {
      if (Cell->Lines().Count() > 0) Cell->Lines().SetStrings(0, EvaluateVariables(Cell->Lines().Strings(0), true));
      Cell->SetFont(Font);
      Cell->SetBrush(Brush);
      const double CX = Cell->X(), CY = Cell->Y();
      Cell->SetX(X);
      Cell->SetY(Y);
      DrawTextInBox(*Cell, Align, TdeVAlignment::vaTop, W, H, M);
      Cell->SetX(CX);
      Cell->SetY(CY);
      return;
    }
    if (auto* Picture = dynamic_cast<TdeImageItem*>(Entry.get()); Picture && Picture->X() == Column) {
      Picture->SetPen(Pen);
      Picture->SetBrush(Brush);
      const double PX = Picture->X(), PY = Picture->Y();
      Picture->SetX(X + M.Left);
      Picture->SetY(Y + M.Top);
      Picture->SetWidth(std::min(Picture->Width(), W - M.Left - M.Right));
      Picture->SetHeight(std::min(Picture->Height(), H - M.Top - M.Bottom));
      Picture->SetDisplayRect(
          {Picture->X(), Picture->Y(), Picture->X() + Picture->Width(), Picture->Y() + Picture->Height()});
      EncodeImage(*Picture);
      Picture->SetX(PX);
      Picture->SetY(PY);
      return;
    }
  }
}

}  // namespace de
