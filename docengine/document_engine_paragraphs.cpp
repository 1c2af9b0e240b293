// The engine's flowing paragraphs: opened at the band's flow position, filled
// by TextOut(Text), which moves what overflows the page into continuation
// paragraphs, and closed by EndPara, which records them page after page; and
// the default encoder, which writes each laid-out line as a text item.
#include <cmath>
#include <memory>
#include <string>

#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "docengine/utilities.h"

namespace de {

// The space before is converted like the indents, so that it reads back as it
// was given.
void TdeCustomDocumentEngine::SetTextFormatting(const TdeTextFormatting& Value) {
  FTextFormatting.Assign(Value);
  FTextFormatting.SetBeforeSpace(Value.BeforeSpace());
  FTextFormatting.SetLeftIndent(Value.LeftIndent());
  FTextFormatting.SetRightIndent(Value.RightIndent());
  FTextFormatting.SetFirstLineIndent(Value.FirstLineIndent());
}

double TdeCustomDocumentEngine::LineHeight(const platform::TFont& Font) const { return GetTextExtent(u"W", Font).cy; }

std::unique_ptr<TdeParagraphItem> TdeCustomDocumentEngine::NewParagraph(double X, double Y) const {
  auto item = std::make_unique<TdeParagraphItem>();
  item->SetX(X);
  item->SetY(Y);
  item->SetSettings(FTextFormatting);
  item->SetFont(FFont);
  item->SetBrush(FBrush);
  item->SetTextEffects(FTextEffects);
  item->SetWidth(BandRect().Right - X - FTextFormatting.RightIndentPixels() - FTextFormatting.LeftIndentPixels());
  item->SetHeight(BandRect().Bottom - Y);
  return item;
}

void TdeCustomDocumentEngine::BeginPara() {
  if (!FIsDocumentStarted) return;
  FNoSorting = false;
  const double before = FTextFormatting.BeforeSpacePixels();
  if (std::isfinite(before)) FItemRecorder.AdvanceOffsetY(before);
  double y = BandRect().Top + FItemRecorder.CurrentOffsetY();
  // A band without height admits no point: the paragraph then starts at its
  // top on the current page. Space that overflows a page carries over to the
  // next one, but never more than a whole band, so no blank pages are made.
  if (!IsInsideBand(BandRect().Left, y) && BandRect().Bottom > BandRect().Top && std::isfinite(y)) {
    const double overflow = std::abs(y - BandRect().Bottom);
    NewPage();
    if (!FIsDocumentStarted) return;
    y = BandRect().Top + FItemRecorder.CurrentOffsetY() + overflow;
    if (!IsInsideBand(BandRect().Left, y)) y = BandRect().Top + FItemRecorder.CurrentOffsetY();
  }
  if (!std::isfinite(y) || !IsInsideBand(BandRect().Left, y)) y = BandRect().Top;
  FParagraphItem = NewParagraph(BandRect().Left, y);
  FParaItem.clear();
  FIsParaStarted.assign(1, false);
  FIsParagraphStarted = true;
}

double TdeCustomDocumentEngine::FitParagraph(TdeParagraphItem& Item, const std::u16string& Text) {
  const TdeTextFormatting& s = Item.Settings();
  WrapText(EvaluateVariables(Text, false), Item.Lines(), Item.Width(), Item.Width() - s.FirstLineIndentPixels(), false,
           Item.Font());
  return Item.Height() - LineHeight(Item.Font()) * Item.Lines().Count() * s.LineSpacing();
}

double TdeCustomDocumentEngine::MoveOverflow(TdeParagraphItem& Item, bool IsContinuation, size_t Index, double Free,
                                             bool& Stop) {
  auto next = NewParagraph(BandRect().Left, BandRect().Top);
  // A page that cannot hold one line of the paragraph would take the lines
  // page after page for ever: they stay where they are.
  const double nextLine = LineHeight(next->Font()) * next->Settings().LineSpacing();
  const double step = LineHeight(FFont) * Item.Settings().LineSpacing();
  const int32_t count = Item.Lines().Count();
  if (!(nextLine > 0) || next->Height() < nextLine || !(step > 0) || count == 0) {
    Stop = true;
    return Free;
  }
  // The lines that overflowed; a continuation keeps at least its first line,
  // so that every step moves less text than the one before.
  const double wanted = std::ceil(std::abs(Free) / step);
  const int32_t limit = IsContinuation ? count - 1 : count;
  const int32_t n = static_cast<int32_t>(std::min<double>(std::max(wanted, 1.0), limit));
  if (n <= 0) {
    Stop = true;
    return Free;
  }
  if (FParaItem.size() < Index + 1) FParaItem.resize(Index + 1);
  if (FIsParaStarted.size() < Index + 2) FIsParaStarted.resize(Index + 2, false);
  std::u16string moved;
  for (int32_t i = count - n; i < count; ++i) moved += Item.Lines().Strings(i);
  for (int32_t i = 0; i < n; ++i) Item.Lines().Delete(Item.Lines().Count() - 1);
  const double result = FitParagraph(*next, moved);
  FParaItem[Index] = std::move(next);
  FIsParaStarted[Index] = true;
  FIsParaStarted[Index + 1] = false;
  return result;
}

double TdeCustomDocumentEngine::TextOut(const std::u16string& Text) {
  if (!FIsParagraphStarted || !FParagraphItem) return 0;
  size_t pending = 0;
  while (pending < FIsParaStarted.size() && pending < FParaItem.size() && FIsParaStarted[pending]) ++pending;
  TdeParagraphItem* target = pending == 0 ? FParagraphItem.get() : FParaItem[pending - 1].get();
  size_t index = pending;
  double free = FitParagraph(*target, Text);
  // The footer is the same on every page: what overflows it stays in it.
  if (free <= 0 && FBandType == TdeBandType::btFooter) return -1 / NativeConversionFactor();
  bool stop = false;
  while (free <= 0 && !stop) {
    free = MoveOverflow(*target, index > 0, index, free, stop);
    if (stop) break;
    target = FParaItem[index].get();
    ++index;
  }
  return free / NativeConversionFactor();
}

void TdeCustomDocumentEngine::EndPara() {
  if (!FIsDocumentStarted || !FIsParagraphStarted || !FParagraphItem) return;
  TdeParagraphItem& item = *FParagraphItem;
  item.SetHeight(LineHeight(item.Font()) * item.Lines().Count() * item.Settings().LineSpacing());
  FItemRecorder.AdvanceOffsetY(item.Height());
  FIsParagraphStarted = false;
  AddItem(std::move(FParagraphItem));
  std::vector<std::unique_ptr<TdeParagraphItem>> continuations = std::move(FParaItem);
  std::vector<bool> flags = std::move(FIsParaStarted);
  FParaItem.clear();
  FIsParaStarted.assign(1, false);
  if (!FIsAutoPaginate) return;
  TdeParagraphItem* last = nullptr;
  for (size_t i = 0; i < continuations.size() && i < flags.size() && flags[i]; ++i) {
    NewPage();
    if (!FIsDocumentStarted) return;
    last = continuations[i].get();
    AddItem(std::move(continuations[i]));
  }
  if (last == nullptr) return;
  last->SetHeight(LineHeight(last->Font()) * last->Lines().Count() * last->Settings().LineSpacing());
  FItemRecorder.AdvanceOffsetY(last->Height());
}

void TdeCustomDocumentEngine::EncodeParagraph(TdeParagraphItem& Item) {
  TdeTextItem line;
  line.SetFont(Item.Font());
  line.SetBrush(Item.Brush());
  line.SetTextEffects(Item.TextEffects());
  const TdeTextFormatting& s = Item.Settings();
  const double h = LineHeight(Item.Font());
  double x = Item.X() + s.LeftIndentPixels() + s.FirstLineIndentPixels();
  double available = Item.Width() - s.FirstLineIndentPixels();
  const int32_t count = Item.Lines().Count();
  for (int32_t i = 0; i < count; ++i) {
    std::u16string text = Item.Lines().Strings(i);
    const double w = GetTextExtent(text, Item.Font()).cx;
    double lineX = x;
    switch (s.Alignment()) {
      case TdeHAlignment::haRight: lineX += available - w; break;
      case TdeHAlignment::haCenter: lineX += (available - w) / 2; break;
      case TdeHAlignment::haJustify:
        if (i != count - 1) text = JustifyText(text, Item.Font(), available);
        break;
      default: break;
    }
    line.SetX(lineX);
    line.SetY(Item.Y() + i * h * s.LineSpacing());
    line.Lines().Clear();
    line.Lines().Add(text);
    EncodeText(line);
    x = Item.X() + s.LeftIndentPixels();
    available = Item.Width();
  }
}

}  // namespace de
