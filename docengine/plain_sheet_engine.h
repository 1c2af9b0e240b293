// The engine layer of the plain-sheet output formats: the document engine
// with a table-of-contents list per document and its own preferences.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docengine/document_engine.h"

namespace de {

// One table-of-contents entry: a place in the document or a link.
struct TdeTOCItem {
  std::u16string Title;
  int32_t PageNumber = 0;   // 1-based; 0 for a link
  int32_t ParentNode = -1;  // index of the parent entry, -1 at the top level
  double X = 0.0;
  double Y = 0.0;
  std::string URL;
};

class TdePlainSheetPreferences : public TdePreferences {
 public:
  using TdePreferences::TdePreferences;

  // Copies ActiveHyperLinks too when Source is plain-sheet preferences.
  void Assign(const TdePreferences& Source) override;

  // Web, mail and path words in text become hyperlinks.
  bool ActiveHyperLinks() const { return FActiveHyperLinks; }
  void SetActiveHyperLinks(bool Value) { FActiveHyperLinks = Value; }

 private:
  bool FActiveHyperLinks = true;
};

class TdeCustomPlainSheetEngine : public TdeCustomDocumentEngine {
 public:
  // Output formats pass their own preferences class; none gives
  // TdePlainSheetPreferences.
  explicit TdeCustomPlainSheetEngine(std::unique_ptr<TdePlainSheetPreferences> APreferences = nullptr);

  // Starts the document's table-of-contents list, then the document. While a
  // document is started both do nothing, so its entries are kept.
  void BeginDoc() override;
  // Ends the document, then drops its table-of-contents list.
  void EndDoc() override;

  // Appends an entry pointing at Y (unconverted) on page PageNumber; its
  // index, or -1 without a started document, with a ParentNode that is not
  // -1 or an existing entry, or a page number outside 1 ... PageCount.
  virtual int32_t AddTOCEntry(const std::u16string& Title, int32_t ParentNode, int32_t PageNumber, double Y);
  // Appends a link entry to URL; its index, or -1 without a started document
  // or with a ParentNode that is not -1 or an existing entry.
  virtual int32_t AddTOCLink(const std::u16string& Title, int32_t ParentNode, const std::string& URL);

  // The entries of the current document; null outside a document.
  const std::vector<TdeTOCItem>* TOCItemList() const { return FTOCItemList.get(); }

  TdePlainSheetPreferences& Preferences() override;
  // The general setter stays in reach beside this one; preferences of this
  // kind or a kind of it take this one.
  using TdeCustomDocumentEngine::SetPreferences;
  void SetPreferences(const TdePlainSheetPreferences& Value);

 private:
  bool IsValidParent(int32_t ParentNode) const;

  std::unique_ptr<std::vector<TdeTOCItem>> FTOCItemList;
};

}  // namespace de
