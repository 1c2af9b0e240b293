/*
 * Holds the table's storage logic: columns are fixed in number at construction, while rows are
 * added one by one. Lookups answer null for an index out of range.
 */
#include "docengine/flow_items.h"

namespace de {

void TdeColumn::SetWidth(double Value) {
  FWidth = Value;
  if (Onchange) Onchange(FWidth);
}

// A negative count becomes 0. FColCount is declared before FColumns and so is ready to size it;
// swapping the declarations would break this.
TdeTableItem::TdeTableItem(int32_t NoColumns, TdeCustomDocumentEngine* AParent)
    : FParent(AParent), FColCount(NoColumns < 0 ? 0 : NoColumns), FColumns(static_cast<size_t>(FColCount)) {}

TdeColumn* TdeTableItem::GetColumn(int32_t Index) {
  if (Index < 0 || Index >= FColCount) return nullptr;
  return &FColumns[static_cast<size_t>(Index)];
}

TdeItemList* TdeTableItem::GetRowItems(int32_t Index) {
  if (Index < 0 || Index >= static_cast<int32_t>(FRowItemsList.size())) return nullptr;
  return &FRowItemsList[static_cast<size_t>(Index)];
}

const TdeItemList* TdeTableItem::GetRowItems(int32_t Index) const {
  if (Index < 0 || Index >= static_cast<int32_t>(FRowItemsList.size())) return nullptr;
  return &FRowItemsList[static_cast<size_t>(Index)];
}

// Cells and heights grow together so that one index serves both. FRowCount starts at -1, so the
// first row returns 0. Growth may move the lists, so pointers from GetRowItems do not outlast this
// call.
int32_t TdeTableItem::AddRow(int32_t Height) {
  FRowItemsList.emplace_back();
  FRowHeights.push_back(Height);
  return ++FRowCount;
}

double TdeTableItem::CalculateRowHeight() const {
  double result = FSettings.EnableTitle ? FSettings.TitleHeightPixels() : 0.0;
  for (int32_t h : FRowHeights) result += h;
  return result;
}

}  // namespace de
