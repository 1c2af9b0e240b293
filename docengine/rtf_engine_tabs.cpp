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
  for (double Value : Values) {
    const double Pixels = std::nearbyint(ToPixelsX(Value));
    // A stop no page could hold is left out rather than turned into a number.
    if (std::abs(Pixels) < 1e8) FTabItem->TabStopList().push_back(static_cast<int32_t>(Pixels));
  }
}

void TdeRTFEngine::InsertBookmark(const std::string& BookmarkName, double X, double Y) {
  if (!IsDocumentStarted()) return;
  AddItem(std::make_unique<TdeBookmarkItem>(BookmarkName, ToPixelsX(X), ToPixelsY(Y)));
}

void TdeRTFEngine::EncodeCustomItem(TdeDocumentItem& Item) {
  TdeCustomPlainSheetEngine::EncodeCustomItem(Item);
  if (const auto* Bookmark = dynamic_cast<const TdeBookmarkItem*>(&Item)) EncodeBookmark(*Bookmark);
  if (const auto* Tab = dynamic_cast<const TdeTabItem*>(&Item)) EncodeTabBlock(*Tab);
}

void TdeRTFEngine::EncodeBookmark(const TdeBookmarkItem& Item) {
  // The name is escaped: a brace or backslash in it would otherwise end the
  // bookmark's group early and break the rest of the file.
  const std::u16string Name = EscapeText(platform::CodePage1252ToUnicode(Item.Name()));
  WriteToBand(u"{\\*\\bkmkstart " + Name + u"}\\plain\\pvpg\\phpg\\posy" + R(Item.Y()) + u"\\posx" + R(Item.X()) +
              u"\\absw0\\absh0{\\*\\bkmkend " + Name + u"}");
}

void TdeRTFEngine::EncodeTabBlock(const TdeTabItem& Item) {
  if (!FRTFStream) return;
  std::u16string T = u"\\tqr";
  double Largest = 0;
  for (int32_t Stop : Item.TabStopList()) {
    Largest = std::max<double>(Largest, Stop);
    T += u"\\tx" + R(Stop);
  }
  // Default stops continue from the first multiple of the default distance
  // at or after the largest explicit stop up to the right margin. A distance
  // below one pixel could not advance: then there are no default stops.
  const double Step = std::nearbyint(Item.DefaultTabStop());
  if (const TdePageItem* Page = GetPageItem(FCurrentPage - 1); Page && Step >= 1) {
    const TdePageSettings& S = Page->Settings();
    const double Available = S.Width() - S.LeftMargin() - S.RightMargin();
    double N = std::nearbyint(std::ceil(Largest / Item.DefaultTabStop()) * Item.DefaultTabStop());
    for (int32_t Written = 0; N < Available && Written < kMaxDefaultStops; ++Written, N += Step) T += u"\\tx" + R(N);
  }
  T += u"\r\n";
  for (size_t I = 0; I < Item.TextList().size(); ++I) {
    if (I > 0) T += u"\\tab ";
    T += EscapeUnicodeText(Item.TextList()[I]);
  }
  const double Spacing = std::max(0.0, LineHeight(Item.Font()) * Item.LineSpacing());
  const std::u16string P = u"\\sb" + R(Item.BeforeSpace()) + u"\\sl" + R(Spacing) + u"\\slmult0";
  const std::u16string FontKeywords = FontToRTF(Item.Font());
  const std::u16string Shading = ParaShadingToRTF(Brush());
  FRTFStream->WriteString(
      RTFToBytes(u"{\\pard\\keep\\keepn" + P + FontKeywords + Shading + InsertHyperlinks(T) + u"\\par}"));
}

}  // namespace de
