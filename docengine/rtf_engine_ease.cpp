// The RTF writer's ease-of-editing layout: the text items of a page grouped
// into lines, and each line of the page body written as one paragraph whose
// cells are placed by tab stops, with empty paragraphs keeping the gaps.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "docengine/items.h"
#include "docengine/rtf_engine.h"
#include "docengine/rtf_text.h"

namespace de {

namespace {

// Gaps of this many twips or fewer between two lines are not kept.
constexpr int64_t kSmallestGap = 45;
// Two runs of the same text closer than this, in pixels, on the same line
// are one run drawn twice.
constexpr double kDuplicateDistance = 8;

TdeTextItem* AsText(const std::unique_ptr<TdeDocumentItem>& Entry) { return dynamic_cast<TdeTextItem*>(Entry.get()); }

double YOf(const std::unique_ptr<TdeDocumentItem>& Entry) {
  const TdeTextItem* item = AsText(Entry);
  return item ? item->Y() : 0.0;
}

double XOf(const std::unique_ptr<TdeDocumentItem>& Entry) {
  const TdeTextItem* item = AsText(Entry);
  return item ? item->X() : 0.0;
}

double FontHeightOf(const TdeTextItem& Item) { return std::abs(static_cast<double>(Item.Font().Height())); }

std::u16string FirstLine(const TdeTextItem& Item) {
  return Item.Lines().Count() > 0 ? Item.Lines().Strings(0) : std::u16string();
}

}  // namespace

void TdeRTFEngine::StartLine(const TdeTextItem& Item) {
  FLineTop = std::max(Item.Y(), FLineBottom);
  FLineHeight = FontHeightOf(Item);
  FLineMid = std::abs(0.7 * FLineHeight + FLineTop);
  FLineBottom = FLineTop + FLineHeight;
}

void TdeRTFEngine::SortTextItems(TdeItemList& List) {
  if (List.empty()) return;
  std::stable_sort(List.begin(), List.end(), [](const auto& A, const auto& B) { return YOf(A) < YOf(B); });
  FLineBottom = 0;
  bool started = false;
  for (const std::unique_ptr<TdeDocumentItem>& entry : List) {
    TdeTextItem* item = AsText(entry);
    if (item == nullptr) continue;
    const double h = FontHeightOf(*item);
    if (!started) {
      StartLine(*item);
      started = true;
    } else if (item->Y() <= FLineMid) {
      item->SetY(FLineTop);
      if (h > FLineHeight) {
        FLineHeight = h;
        FLineBottom = FLineTop + FLineHeight;
      }
    } else if (item->Y() < FLineBottom) {
      if (h > FLineHeight) {
        FLineHeight = h;
        FLineBottom = FLineTop + FLineHeight;
      }
      item->SetY(FLineBottom);
    } else if (item->Y() > FLineBottom) {
      StartLine(*item);
    }
  }
  std::stable_sort(List.begin(), List.end(), [](const auto& A, const auto& B) {
    return YOf(A) < YOf(B) || (YOf(A) == YOf(B) && XOf(A) < XOf(B));
  });
}

std::u16string TdeRTFEngine::LineSpacer(double Gap, double PreviousLineHeight) const {
  const double twips = std::nearbyint((Gap - PreviousLineHeight) * FRTFFactor);
  if (twips == 0 || !std::isfinite(twips)) return {};
  const auto n = static_cast<int64_t>(std::min(std::abs(twips), 1e15));
  if (n <= kSmallestGap) return {};
  return u"{\\pard \\sl-" + IntToRTF(n + 8) + u"\\par}";
}

void TdeRTFEngine::EncodeTextItems(TdeItemList& List) {
  if (FBandType != TdeBandType::btContent) return TdeCustomPlainSheetEngine::EncodeTextItems(List);
  const TdeTextItem* head = List.empty() ? nullptr : AsText(List.front());
  if (head == nullptr) return;
  const double topPx = Page().TopMargin() * NativeConversionFactor();
  const double leftPx = Page().LeftMargin() * NativeConversionFactor();
  std::u16string out, tabs, cells, prevText;
  double gap = 0, lineLimit = 0, lineTop = 0, lastX = 0, prevX = 0, prevY = 0, prevLineH = 0;
  int32_t lastW = 0;
  bool first = true;
  double lineH = GetTextExtent(FirstLine(*head), head->Font()).cy;
  for (const std::unique_ptr<TdeDocumentItem>& entry : List) {
    TdeTextItem* item = AsText(entry);
    if (item == nullptr) continue;
    const std::u16string text = FirstLine(*item);
    const std::u16string t = InsertHyperlinks(EscapeUnicodeText(text));
    if (std::abs(prevX - item->X()) < kDuplicateDistance && prevY == item->Y() && prevText == t) continue;
    const platform::TSize extent = GetTextExtent(text, item->Font());
    // The first item always opens a line, even at the very top of the page,
    // where it would otherwise be taken for part of a line never written.
    if (first || item->Y() > lineLimit) {
      double d = std::abs(item->Y() - topPx);
      if (!first) {
        d = std::abs(item->Y() - lineTop);
        out += LineSpacer(gap, prevLineH);
        prevLineH = lineH;
        out += u"{\\pard \\sl-0" + tabs + cells + u"\\par}";
      }
      gap = d;
      lineH = extent.cy;
      first = false;
      tabs.clear();
      cells.clear();
      lastX = 0;
      lastW = 0;
      const double yFactor = YFactor();
      lineLimit = yFactor > 0 ? std::ceil(item->Y() / yFactor) * yFactor : item->Y();
      lineTop = lineLimit;
    }
    if (item->Y() < lineTop) lineTop = item->Y();
    if (extent.cy > lineH) lineH = extent.cy;
    const double origX = item->X();
    item->SetX(item->X() - leftPx + 1);
    // A cell starts at least one pixel after the end of the previous cell's text.
    if (lastX + lastW >= item->X()) item->SetX(lastX + lastW + 1);
    tabs += u"\\tx" + R(item->X());
    cells += u"{" + std::u16string(leftPx >= origX ? u"" : u"\\tab") + CharShadingToRTF(item->Brush());
    cells += FontToRTF(item->Font()) + u" " + t + u"}";
    lastX = item->X();
    lastW = extent.cx;
    prevX = origX;
    prevY = item->Y();
    prevText = t;
  }
  if (!tabs.empty() && !cells.empty())
    out += LineSpacer(gap, prevLineH) + u"{\\pard \\sl-0" + tabs + cells + u"\\par }";
  WriteToBand(out);
}

}  // namespace de
