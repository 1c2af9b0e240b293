/*
 * Keeps a table-of-contents list alongside a document and gives the engine its own kind of
 * preferences. The list exists from the first BeginDoc to EndDoc; the two Add methods append to it
 * and return the new index, which later calls may pass as ParentNode.
 */
#include "docengine/plain_sheet_engine.h"

#include <utility>

namespace de {

// The cast lets any preferences be assigned: from another kind the base part is copied and
// FActiveHyperLinks keeps its value.
void TdePlainSheetPreferences::Assign(const TdePreferences& Source) {
  TdePreferences::Assign(Source);
  if (const auto* plainSheet = dynamic_cast<const TdePlainSheetPreferences*>(&Source)) {
    FActiveHyperLinks = plainSheet->FActiveHyperLinks;
  }
}

TdeCustomPlainSheetEngine::TdeCustomPlainSheetEngine(std::unique_ptr<TdePlainSheetPreferences> APreferences)
    : TdeCustomDocumentEngine(APreferences ? std::move(APreferences) : std::make_unique<TdePlainSheetPreferences>()) {}

void TdeCustomPlainSheetEngine::BeginDoc() {
  // A repeated BeginDoc must not replace the list, or indexes already handed out would point at
  // nothing.
  if (!IsDocumentStarted()) FTOCItemList = std::make_unique<std::vector<TdeTOCItem>>();
  TdeCustomDocumentEngine::BeginDoc();
}

void TdeCustomPlainSheetEngine::EndDoc() {
  TdeCustomDocumentEngine::EndDoc();
  // Dropped after the base has ended the document, so the entries can still be read while it
  // finishes.
  FTOCItemList.reset();
}

bool TdeCustomPlainSheetEngine::IsValidParent(int32_t ParentNode) const {
  // Reads the list unchecked, so callers test FTOCItemList first. With 3 entries, -1 to 2 are
  // valid.
  return ParentNode >= -1 && ParentNode < static_cast<int64_t>(FTOCItemList->size());
}

int32_t TdeCustomPlainSheetEngine::AddTOCEntry(const std::u16string& Title, int32_t ParentNode, int32_t PageNumber,
                                               double Y) {
  if (!IsDocumentStarted() || !FTOCItemList || !IsValidParent(ParentNode)) return -1;
  if (PageNumber < 1 || PageNumber > PageCount()) return -1;
  TdeTOCItem entry;
  entry.Title = Title;
  entry.PageNumber = PageNumber;
  entry.ParentNode = ParentNode;
  entry.Y = Y;
  FTOCItemList->push_back(std::move(entry));
  return static_cast<int32_t>(FTOCItemList->size() - 1);
}

int32_t TdeCustomPlainSheetEngine::AddTOCLink(const std::u16string& Title, int32_t ParentNode, const std::string& URL) {
  if (!IsDocumentStarted() || !FTOCItemList || !IsValidParent(ParentNode)) return -1;
  TdeTOCItem entry;
  entry.Title = Title;
  entry.ParentNode = ParentNode;
  entry.URL = URL;
  FTOCItemList->push_back(std::move(entry));
  return static_cast<int32_t>(FTOCItemList->size() - 1);
}

TdePlainSheetPreferences& TdeCustomPlainSheetEngine::Preferences() {
  return static_cast<TdePlainSheetPreferences&>(TdeCustomDocumentEngine::Preferences());
}

void TdeCustomPlainSheetEngine::SetPreferences(const TdePlainSheetPreferences& Value) { Preferences().Assign(Value); }

}  // namespace de
