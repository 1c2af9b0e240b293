// The items of the engine's own layout: a flowing paragraph with its laid-out
// lines, and a grid table with its columns, row heights and cell items. A
// table running over several pages is listed on each of them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docengine/document_item.h"
#include "docengine/flow_settings.h"
#include "docengine/settings.h"
#include "docengine/utilities.h"
#include "platform/runtime/graphics_types.h"

namespace de {

class TdeCustomDocumentEngine;

class TdeParagraphItem : public TdeDocumentItem {
 public:
  TdeParagraphItem() = default;

  double X() const { return FX; }
  void SetX(double Value) { FX = Value; }
  double Y() const { return FY; }
  void SetY(double Value) { FY = Value; }
  double Width() const { return FWidth; }
  void SetWidth(double Value) { FWidth = Value; }
  double Height() const { return FHeight; }
  void SetHeight(double Value) { FHeight = Value; }
  const platform::TFont& Font() const { return FFont; }
  void SetFont(const platform::TFont& Value) { FFont = Value; }
  const platform::TBrush& Brush() const { return FBrush; }
  void SetBrush(const platform::TBrush& Value) { FBrush = Value; }
  TWideStrings& Lines() { return FLines; }
  const TWideStrings& Lines() const { return FLines; }
  // In pixels: the copy keeps the factor 1.
  const TdeTextFormatting& Settings() const { return FSettings; }
  void SetSettings(const TdeTextFormatting& Value) { FSettings.Assign(Value); }
  const TdeTextEffects& TextEffects() const { return FTextEffects; }
  void SetTextEffects(const TdeTextEffects& Value) { FTextEffects = Value; }

 private:
  double FX = 0.0;
  double FY = 0.0;
  double FWidth = 0.0;
  double FHeight = 0.0;
  platform::TFont FFont;
  platform::TBrush FBrush;
  TWideStrings FLines;
  TdeTextFormatting FSettings;
  TdeTextEffects FTextEffects;
};

// A handler that may change a column width as it is set.
using TdeOnChangeValue = std::function<void(double& Value)>;

class TdeColumn {
 public:
  // Pixels, as given.
  double Width() const { return FWidth; }
  // Stores Value, then lets Onchange change it.
  void SetWidth(double Value);
  TdeHAlignment Alignment = TdeHAlignment::haLeft;
  std::u16string Title;
  TdeOnChangeValue Onchange;

 private:
  double FWidth = 0.0;
};

using TdeColumns = std::vector<TdeColumn>;

class TdeTableItem : public TdeDocumentItem {
 public:
  TdeTableItem(int32_t NoColumns, TdeCustomDocumentEngine* AParent);

  TdeCustomDocumentEngine* Parent() const { return FParent; }
  double X() const { return FX; }
  void SetX(double Value) { FX = Value; }
  double Y() const { return FY; }
  void SetY(double Value) { FY = Value; }
  // The index of the last row; -1 while there is none.
  int32_t RowCount() const { return FRowCount; }
  int32_t ColCount() const { return FColCount; }
  const platform::TFont& Font() const { return FFont; }
  void SetFont(const platform::TFont& Value) { FFont = Value; }
  const platform::TBrush& Brush() const { return FBrush; }
  void SetBrush(const platform::TBrush& Value) { FBrush = Value; }
  const platform::TPen& Pen() const { return FPen; }
  void SetPen(const platform::TPen& Value) { FPen = Value; }
  const TdeTextEffects& TextEffects() const { return FTextEffects; }
  void SetTextEffects(const TdeTextEffects& Value) { FTextEffects = Value; }
  // In pixels: the copy keeps the factor 1.
  TdeTableSettings& Settings() { return FSettings; }
  const TdeTableSettings& Settings() const { return FSettings; }
  void SetSettings(const TdeTableSettings& Value) { FSettings.Assign(Value); }
  double MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(double Value) { FMaxWidth = Value; }
  double MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(double Value) { FMaxHeight = Value; }
  // Whole pixels per row.
  std::vector<int32_t>& RowHeights() { return FRowHeights; }
  const std::vector<int32_t>& RowHeights() const { return FRowHeights; }
  TdeColumns& GetColumnsList() { return FColumns; }
  const TdeColumns& GetColumnsList() const { return FColumns; }
  // Null at or beyond ColCount.
  TdeColumn* GetColumn(int32_t Index);
  // The cell items of a row (text or image items whose X is their column
  // and Y their row); null for a row that does not exist.
  TdeItemList* GetRowItems(int32_t Index);
  const TdeItemList* GetRowItems(int32_t Index) const;
  // Appends an empty row and returns its index.
  int32_t AddRow(int32_t Height);
  // The title height when the title is on, plus every row's height.
  double CalculateRowHeight() const;
  // The number the engine gave the table when it was closed; -1 before.
  int32_t TableNumber() const { return FTableNumber; }
  void SetTableNumber(int32_t Value) { FTableNumber = Value; }

 private:
  TdeCustomDocumentEngine* FParent;
  double FX = 0.0;
  double FY = 0.0;
  int32_t FRowCount = -1;
  int32_t FColCount = 0;
  platform::TFont FFont;
  platform::TBrush FBrush;
  platform::TPen FPen;
  std::vector<int32_t> FRowHeights;
  TdeColumns FColumns;
  std::vector<TdeItemList> FRowItemsList;
  TdeTableSettings FSettings;
  double FMaxWidth = 0.0;
  double FMaxHeight = 0.0;
  TdeTextEffects FTextEffects;
  int32_t FTableNumber = -1;
};

// One page's listing of a table. The table is shared by the pages it runs
// over, whichever of them is rendered and freed first.
class TdeTableListing : public TdeDocumentItem {
 public:
  explicit TdeTableListing(std::shared_ptr<TdeTableItem> ATable) : FTable(std::move(ATable)) {}
  TdeTableItem& Table() const { return *FTable; }

 private:
  std::shared_ptr<TdeTableItem> FTable;
};

}  // namespace de
