// The items only the RTF writer records: a tab block (texts separated by tabs
// in one paragraph, placed by explicit and default tab stops) and a bookmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "docengine/document_item.h"
#include "platform/runtime/graphics_types.h"

namespace de {

class TdeTabItem : public TdeDocumentItem {
 public:
  TdeTabItem() = default;

  // Pixels.
  double BeforeSpace() const { return FBeforeSpace; }
  void SetBeforeSpace(double Value) { FBeforeSpace = Value; }
  // A multiple of the line height.
  double LineSpacing() const { return FLineSpacing; }
  void SetLineSpacing(double Value) { FLineSpacing = Value; }
  // The distance of the default tab stops, pixels.
  double DefaultTabStop() const { return FDefaultTabStop; }
  void SetDefaultTabStop(double Value) { FDefaultTabStop = Value; }
  std::vector<std::u16string>& TextList() { return FTextList; }
  const std::vector<std::u16string>& TextList() const { return FTextList; }
  // Whole pixels, in the order they were given.
  std::vector<int32_t>& TabStopList() { return FTabStopList; }
  const std::vector<int32_t>& TabStopList() const { return FTabStopList; }
  const platform::TFont& Font() const { return FFont; }
  void SetFont(const platform::TFont& Value) { FFont = Value; }

 private:
  double FBeforeSpace = 0.0;
  double FLineSpacing = 1.0;
  double FDefaultTabStop = 0.0;
  std::vector<std::u16string> FTextList;
  std::vector<int32_t> FTabStopList;
  platform::TFont FFont;
};

class TdeBookmarkItem : public TdeDocumentItem {
 public:
  TdeBookmarkItem(std::string AName, double AX, double AY) : FName(std::move(AName)), FX(AX), FY(AY) {}

  const std::string& Name() const { return FName; }
  // Pixels from the page's top-left corner.
  double X() const { return FX; }
  double Y() const { return FY; }

 private:
  std::string FName;
  double FX;
  double FY;
};

}  // namespace de
