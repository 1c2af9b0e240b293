// The settings of the engine's own layout: the formatting of flowing
// paragraphs and the shape of grid tables. Lengths are stored in screen
// pixels and read and written in the owner's measurement unit through the
// object's factor; the copies that items take keep the factor 1 and so read
// pixels.
#pragma once

#include "docengine/document_item.h"
#include "docengine/settings.h"
#include "docengine/utilities.h"

namespace de {

class TdeTextFormatting {
 public:
  TdeTextFormatting() = default;
  TdeTextFormatting(const TdeTextFormatting&) = delete;
  TdeTextFormatting& operator=(const TdeTextFormatting&) = delete;

  // Copies every value but the factor.
  void Assign(const TdeTextFormatting& Source);

  double BeforeSpace() const { return FBeforeSpace / FNativeFactor; }
  void SetBeforeSpace(double Value) { FBeforeSpace = Value * FNativeFactor; }
  double LeftIndent() const { return FLeftIndent / FNativeFactor; }
  void SetLeftIndent(double Value) { FLeftIndent = Value * FNativeFactor; }
  double RightIndent() const { return FRightIndent / FNativeFactor; }
  void SetRightIndent(double Value) { FRightIndent = Value * FNativeFactor; }
  double FirstLineIndent() const { return FFirstLineIndent / FNativeFactor; }
  void SetFirstLineIndent(double Value) { FFirstLineIndent = Value * FNativeFactor; }
  // A multiple of the line height.
  double LineSpacing() const { return FLineSpacing; }
  void SetLineSpacing(double Value) { FLineSpacing = Value; }
  TdeHAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TdeHAlignment Value) { FAlignment = Value; }
  TdeParaBorder& Border() { return FBorder; }
  const TdeParaBorder& Border() const { return FBorder; }
  void SetBorder(const TdeParaBorder& Value) { FBorder = Value; }
  double NativeFactor() const { return FNativeFactor; }
  void SetNativeFactor(double Value) { FNativeFactor = Value; }

  // The stored pixels, whatever the factor.
  double BeforeSpacePixels() const { return FBeforeSpace; }
  double LeftIndentPixels() const { return FLeftIndent; }
  double RightIndentPixels() const { return FRightIndent; }
  double FirstLineIndentPixels() const { return FFirstLineIndent; }

 private:
  double FBeforeSpace = 0.0;
  double FLeftIndent = 0.0;
  double FRightIndent = 0.0;
  double FFirstLineIndent = 0.0;
  double FLineSpacing = 1.0;
  TdeHAlignment FAlignment = TdeHAlignment::haLeft;
  double FNativeFactor = 1.0;
  TdeParaBorder FBorder;
};

class TdeTableSettings {
 public:
  TdeTableSettings() = default;
  TdeTableSettings(const TdeTableSettings&) = delete;
  TdeTableSettings& operator=(const TdeTableSettings&) = delete;

  // Copies every value but the factor.
  void Assign(const TdeTableSettings& Source);

  double ColumnWidth() const { return FColumnWidth / FNativeFactor; }
  void SetColumnWidth(double Value) { FColumnWidth = Value * FNativeFactor; }
  double RowHeight() const { return FRowHeight / FNativeFactor; }
  void SetRowHeight(double Value) { FRowHeight = Value * FNativeFactor; }
  double TitleHeight() const { return FTitleHeight / FNativeFactor; }
  void SetTitleHeight(double Value) { FTitleHeight = Value * FNativeFactor; }
  TdeRect InternalMargin() const;
  void SetInternalMargin(const TdeRect& Value);
  // Columns widen to their content, whose texts are then not wrapped.
  bool AutoAdjustColumnWidth = false;
  // The table begins with a row of the column titles.
  bool EnableTitle = false;
  double NativeFactor() const { return FNativeFactor; }
  void SetNativeFactor(double Value) { FNativeFactor = Value; }

  // The stored pixels, whatever the factor.
  double ColumnWidthPixels() const { return FColumnWidth; }
  double RowHeightPixels() const { return FRowHeight; }
  void SetRowHeightPixels(double Value) { FRowHeight = Value; }
  double TitleHeightPixels() const { return FTitleHeight; }
  const TdeRect& InternalMarginPixels() const { return FInternalMargin; }

 private:
  double FColumnWidth = 0.0;
  double FRowHeight = 0.0;
  TdeRect FInternalMargin;
  double FTitleHeight = 0.0;
  double FNativeFactor = 1.0;
};

}  // namespace de
