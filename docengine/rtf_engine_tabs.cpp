// The RTF writer's tab blocks (texts separated by tabs in one paragraph,
// placed by explicit and default tab stops) and bookmarks, recorded as items
// of the current page and written when the page is rendered.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "docengine/rtf_engine.h"
#include "docengine/rtf_text.h"
#include "platform/runtime/codepage1252.h"

namespace de {

namespace {

// Default stops beyond any page width are not written.
constexpr int32_t kMaxDefaultStops = 4096;

}  // namespace

void TdeRTFEngine::SetDefaultTabStop(double Value) {
  FDefaultTabStop = ToPixelsX(Value);
  if (FIsTabStarted && FTabItem) FTabItem->SetDefaultTabStop(FDefaultTabStop);
}

double TdeRTFEngine::TextOut(const std::u16string& Text) {
  if (!FIsTabStarted || !FTabItem) return TdeCustomPlainSheetEngine::TextOut(Text);
  FTabItem->TextList().push_back(Text);
  return -1;
}

void TdeRTFEngine::BeginPara() {
  if (!FIsTabStarted) TdeCustomPlainSheetEngine::BeginPara();
}

void TdeRTFEngine::BeginTab() {
  if (!IsDocumentStarted() || FIsParagraphStarted) return;
  FIsTabStarted = true;
  FTabItem = std::make_unique<TdeTabItem>();
  FTabItem->SetFont(Font());
  FTabItem->SetBeforeSpace(TextFormatting().BeforeSpacePixels());
  FTabItem->SetLineSpacing(TextFormatting().LineSpacing());
}

void TdeRTFEngine::EndTab() {
  if (!FIsTabStarted || !FTabItem) return;
  FIsTabStarted = false;
  FTabItem->SetDefaultTabStop(FDefaultTabStop);
  AddItem(std::move(FTabItem));
}

void TdeRTFEngine::InsertTabStop(const std::vector<double>& Values) {
  if (!FIsTabStarted || !FTabItem) return;
  for (double value : Values) {
    const double pixels = std::nearbyint(ToPixelsX(value));
    // A stop no page could hold is left out rather than turned into a number.
    if (std::abs(pixels) < 1e8) FTabItem->TabStopList().push_back(static_cast<int32_t>(pixels));
  }
}

void TdeRTFEngine::InsertBookmark(const std::string& BookmarkName, double X, double Y) {
  if (!IsDocumentStarted()) return;
  AddItem(std::make_unique<TdeBookmarkItem>(BookmarkName, ToPixelsX(X), ToPixelsY(Y)));
}

void TdeRTFEngine::EncodeCustomItem(TdeDocumentItem& Item) {
  TdeCustomPlainSheetEngine::EncodeCustomItem(Item);
  if (const auto* bookmark = dynamic_cast<const TdeBookmarkItem*>(&Item)) EncodeBookmark(*bookmark);
  if (const auto* tab = dynamic_cast<const TdeTabItem*>(&Item)) EncodeTabBlock(*tab);
}

void TdeRTFEngine::EncodeBookmark(const TdeBookmarkItem& Item) {
  // The name is escaped: a brace or backslash in it would otherwise end the
  // bookmark's group early and break the rest of the file.
  const std::u16string name = EscapeText(platform::CodePage1252ToUnicode(Item.Name()));
  WriteToBand(u"{\\*\\bkmkstart " + name + u"}\\plain\\pvpg\\phpg\\posy" + R(Item.Y()) + u"\\posx" + R(Item.X()) +
              u"\\absw0\\absh0{\\*\\bkmkend " + name + u"}");
}

void TdeRTFEngine::EncodeTabBlock(const TdeTabItem& Item) {
  if (!FRTFStream) return;
  std::u16string t = u"\\tqr";
  double largest = 0;
  for (int32_t stop : Item.TabStopList()) {
    largest = std::max<double>(largest, stop);
    t += u"\\tx" + R(stop);
  }
  // Default stops continue from the first multiple of the default distance
  // at or after the largest explicit stop up to the right margin. A distance
  // below one pixel could not advance: then there are no default stops.
  const double step = std::nearbyint(Item.DefaultTabStop());
  if (const TdePageItem* page = GetPageItem(FCurrentPage - 1); page && step >= 1) {
    const TdePageSettings& s = page->Settings();
    const double available = s.Width() - s.LeftMargin() - s.RightMargin();
    double n = std::nearbyint(std::ceil(largest / Item.DefaultTabStop()) * Item.DefaultTabStop());
    for (int32_t written = 0; n < available && written < kMaxDefaultStops; ++written, n += step) t += u"\\tx" + R(n);
  }
  t += u"\r\n";
  for (size_t i = 0; i < Item.TextList().size(); ++i) {
    if (i > 0) t += u"\\tab ";
    t += EscapeUnicodeText(Item.TextList()[i]);
  }
  const double spacing = std::max(0.0, LineHeight(Item.Font()) * Item.LineSpacing());
  const std::u16string p = u"\\sb" + R(Item.BeforeSpace()) + u"\\sl" + R(spacing) + u"\\slmult0";
  const std::u16string fontKeywords = FontToRTF(Item.Font());
  const std::u16string shading = ParaShadingToRTF(Brush());
  FRTFStream->WriteString(
      RTFToBytes(u"{\\pard\\keep\\keepn" + p + fontKeywords + shading + InsertHyperlinks(t) + u"\\par}"));
}

}  // namespace de
