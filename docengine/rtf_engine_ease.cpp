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
  const TdeTextItem* Item = AsText(Entry);
  return Item ? Item->Y() : 0.0;
}

double XOf(const std::unique_ptr<TdeDocumentItem>& Entry) {
  const TdeTextItem* Item = AsText(Entry);
  return Item ? Item->X() : 0.0;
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
  bool Started = false;
  for (const std::unique_ptr<TdeDocumentItem>& Entry : List) {
    TdeTextItem* Item = AsText(Entry);
    if (Item == nullptr) continue;
    const double H = FontHeightOf(*Item);
    if (!Started) {
      StartLine(*Item);
      Started = true;
    } else if (Item->Y() <= FLineMid) {
      Item->SetY(FLineTop);
      if (H > FLineHeight) {
        FLineHeight = H;
        FLineBottom = FLineTop + FLineHeight;
      }
    } else if (Item->Y() < FLineBottom) {
      if (H > FLineHeight) {
        FLineHeight = H;
        FLineBottom = FLineTop + FLineHeight;
      }
      Item->SetY(FLineBottom);
    } else if (Item->Y() > FLineBottom) {
      StartLine(*Item);
    }
  }
  std::stable_sort(List.begin(), List.end(), [](const auto& A, const auto& B) {
    return YOf(A) < YOf(B) || (YOf(A) == YOf(B) && XOf(A) < XOf(B));
  });
}

std::u16string TdeRTFEngine::LineSpacer(double Gap, double PreviousLineHeight) const {
  const double Twips = std::nearbyint((Gap - PreviousLineHeight) * FRTFFactor);
  if (Twips == 0 || !std::isfinite(Twips)) return {};
  const auto N = static_cast<int64_t>(std::min(std::abs(Twips), 1e15));
  if (N <= kSmallestGap) return {};
  return u"{\\pard \\sl-" + IntToRTF(N + 8) + u"\\par}";
}

void TdeRTFEngine::EncodeTextItems(TdeItemList& List) {
  if (FBandType != TdeBandType::btContent) return TdeCustomPlainSheetEngine::EncodeTextItems(List);
  const TdeTextItem* Head = List.empty() ? nullptr : AsText(List.front());
  if (Head == nullptr) return;
  const double TopPx = Page().TopMargin() * NativeConversionFactor();
  const double LeftPx = Page().LeftMargin() * NativeConversionFactor();
  std::u16string Out, Tabs, Cells, PrevText;
  double Gap = 0, LineLimit = 0, LineTop = 0, LastX = 0, PrevX = 0, PrevY = 0, PrevLineH = 0;
  int32_t LastW = 0;
  bool First = true;
  double LineH = GetTextExtent(FirstLine(*Head), Head->Font()).cy;
  for (const std::unique_ptr<TdeDocumentItem>& Entry : List) {
    TdeTextItem* Item = AsText(Entry);
    if (Item == nullptr) continue;
    const std::u16string Text = FirstLine(*Item);
    const std::u16string T = InsertHyperlinks(EscapeUnicodeText(Text));
    if (std::abs(PrevX - Item->X()) < kDuplicateDistance && PrevY == Item->Y() && PrevText == T) continue;
    const platform::TSize Extent = GetTextExtent(Text, Item->Font());
    // The first item always opens a line, even at the very top of the page,
    // where it would otherwise be taken for part of a line never written.
    if (First || Item->Y() > LineLimit) {
      double D = std::abs(Item->Y() - TopPx);
      if (!First) {
        D = std::abs(Item->Y() - LineTop);
        Out += LineSpacer(Gap, PrevLineH);
        PrevLineH = LineH;
        Out += u"{\\pard \\sl-0" + Tabs + Cells + u"\\par}";
      }
      Gap = D;
      LineH = Extent.cy;
      First = false;
      Tabs.clear();
      Cells.clear();
      LastX = 0;
      LastW = 0;
      LineLimit = FYFactor > 0 ? std::ceil(Item->Y() / FYFactor) * FYFactor : Item->Y();
      LineTop = LineLimit;
    }
    if (Item->Y() < LineTop) LineTop = Item->Y();
    if (Extent.cy > LineH) LineH = Extent.cy;
    const double OrigX = Item->X();
    Item->SetX(Item->X() - LeftPx + 1);
    // A cell starts at least one pixel after the end of the previous cell's text.
    if (LastX + LastW >= Item->X()) Item->SetX(LastX + LastW + 1);
    Tabs += u"\\tx" + R(Item->X());
    Cells += u"{" + std::u16string(LeftPx >= OrigX ? u"" : u"\\tab") + CharShadingToRTF(Item->Brush());
    Cells += FontToRTF(Item->Font()) + u" " + T + u"}";
    LastX = Item->X();
    LastW = Extent.cx;
    PrevX = OrigX;
    PrevY = Item->Y();
    PrevText = T;
  }
  if (!Tabs.empty() && !Cells.empty())
    Out += LineSpacer(Gap, PrevLineH) + u"{\\pard \\sl-0" + Tabs + Cells + u"\\par }";
  WriteToBand(Out);
}

}  // namespace de
