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
  auto Item = std::make_unique<TdeParagraphItem>();
  Item->SetX(X);
  Item->SetY(Y);
  Item->SetSettings(FTextFormatting);
  Item->SetFont(FFont);
  Item->SetBrush(FBrush);
  Item->SetTextEffects(FTextEffects);
  Item->SetWidth(BandRect().Right - X - FTextFormatting.RightIndentPixels() - FTextFormatting.LeftIndentPixels());
  Item->SetHeight(BandRect().Bottom - Y);
  return Item;
}

void TdeCustomDocumentEngine::BeginPara() {
  if (!FIsDocumentStarted) return;
  FNoSorting = false;
  const double Before = FTextFormatting.BeforeSpacePixels();
  if (std::isfinite(Before)) FItemRecorder.AdvanceOffsetY(Before);
  double Y = BandRect().Top + FItemRecorder.CurrentOffsetY();
  // A band without height admits no point: the paragraph then starts at its
  // top on the current page. Space that overflows a page carries over to the
  // next one, but never more than a whole band, so no blank pages are made.
  if (!IsInsideBand(BandRect().Left, Y) && BandRect().Bottom > BandRect().Top && std::isfinite(Y)) {
    const double Overflow = std::abs(Y - BandRect().Bottom);
    NewPage();
    if (!FIsDocumentStarted) return;
    Y = BandRect().Top + FItemRecorder.CurrentOffsetY() + Overflow;
    if (!IsInsideBand(BandRect().Left, Y)) Y = BandRect().Top + FItemRecorder.CurrentOffsetY();
  }
  if (!std::isfinite(Y) || !IsInsideBand(BandRect().Left, Y)) Y = BandRect().Top;
  FParagraphItem = NewParagraph(BandRect().Left, Y);
  FParaItem.clear();
  FIsParaStarted.assign(1, false);
  FIsParagraphStarted = true;
}

double TdeCustomDocumentEngine::FitParagraph(TdeParagraphItem& Item, const std::u16string& Text) {
  const TdeTextFormatting& S = Item.Settings();
  WrapText(EvaluateVariables(Text, false), Item.Lines(), Item.Width(), Item.Width() - S.FirstLineIndentPixels(), false,
           Item.Font());
  return Item.Height() - LineHeight(Item.Font()) * Item.Lines().Count() * S.LineSpacing();
}

double TdeCustomDocumentEngine::MoveOverflow(TdeParagraphItem& Item, bool IsContinuation, size_t Index, double Free,
                                             bool& Stop) {
  auto Next = NewParagraph(BandRect().Left, BandRect().Top);
  // A page that cannot hold one line of the paragraph would take the lines
  // page after page for ever: they stay where they are.
  const double NextLine = LineHeight(Next->Font()) * Next->Settings().LineSpacing();
  const double Step = LineHeight(FFont) * Item.Settings().LineSpacing();
  const int32_t Count = Item.Lines().Count();
  if (!(NextLine > 0) || Next->Height() < NextLine || !(Step > 0) || Count == 0) {
    Stop = true;
    return Free;
  }
  // The lines that overflowed; a continuation keeps at least its first line,
  // so that every step moves less text than the one before.
  const double Wanted = std::ceil(std::abs(Free) / Step);
  const int32_t Limit = IsContinuation ? Count - 1 : Count;
  const int32_t N = static_cast<int32_t>(std::min<double>(std::max(Wanted, 1.0), Limit));
  if (N <= 0) {
    Stop = true;
    return Free;
  }
  if (FParaItem.size() < Index + 1) FParaItem.resize(Index + 1);
  if (FIsParaStarted.size() < Index + 2) FIsParaStarted.resize(Index + 2, false);
  std::u16string Moved;
  for (int32_t I = Count - N; I < Count; ++I) Moved += Item.Lines().Strings(I);
  for (int32_t I = 0; I < N; ++I) Item.Lines().Delete(Item.Lines().Count() - 1);
  const double Result = FitParagraph(*Next, Moved);
  FParaItem[Index] = std::move(Next);
  FIsParaStarted[Index] = true;
  FIsParaStarted[Index + 1] = false;
  return Result;
}

double TdeCustomDocumentEngine::TextOut(const std::u16string& Text) {
  if (!FIsParagraphStarted || !FParagraphItem) return 0;
  size_t Pending = 0;
  while (Pending < FIsParaStarted.size() && Pending < FParaItem.size() && FIsParaStarted[Pending]) ++Pending;
  TdeParagraphItem* Target = Pending == 0 ? FParagraphItem.get() : FParaItem[Pending - 1].get();
  size_t Index = Pending;
  double Free = FitParagraph(*Target, Text);
  // The footer is the same on every page: what overflows it stays in it.
  if (Free <= 0 && FBandType == TdeBandType::btFooter) return -1 / NativeConversionFactor();
  bool Stop = false;
  while (Free <= 0 && !Stop) {
    Free = MoveOverflow(*Target, Index > 0, Index, Free, Stop);
    if (Stop) break;
    Target = FParaItem[Index].get();
    ++Index;
  }
  return Free / NativeConversionFactor();
}

void TdeCustomDocumentEngine::EndPara() {
  if (!FIsDocumentStarted || !FIsParagraphStarted || !FParagraphItem) return;
  TdeParagraphItem& Item = *FParagraphItem;
  Item.SetHeight(LineHeight(Item.Font()) * Item.Lines().Count() * Item.Settings().LineSpacing());
  FItemRecorder.AdvanceOffsetY(Item.Height());
  FIsParagraphStarted = false;
  AddItem(std::move(FParagraphItem));
  std::vector<std::unique_ptr<TdeParagraphItem>> Continuations = std::move(FParaItem);
  std::vector<bool> Flags = std::move(FIsParaStarted);
  FParaItem.clear();
  FIsParaStarted.assign(1, false);
  if (!FIsAutoPaginate) return;
  TdeParagraphItem* Last = nullptr;
  for (size_t I = 0; I < Continuations.size() && I < Flags.size() && Flags[I]; ++I) {
    NewPage();
    if (!FIsDocumentStarted) return;
    Last = Continuations[I].get();
    AddItem(std::move(Continuations[I]));
  }
  if (Last == nullptr) return;
  Last->SetHeight(LineHeight(Last->Font()) * Last->Lines().Count() * Last->Settings().LineSpacing());
  FItemRecorder.AdvanceOffsetY(Last->Height());
}

void TdeCustomDocumentEngine::EncodeParagraph(TdeParagraphItem& Item) {
  TdeTextItem Line;
  Line.SetFont(Item.Font());
  Line.SetBrush(Item.Brush());
  Line.SetTextEffects(Item.TextEffects());
  const TdeTextFormatting& S = Item.Settings();
  const double H = LineHeight(Item.Font());
  double X = Item.X() + S.LeftIndentPixels() + S.FirstLineIndentPixels();
  double Available = Item.Width() - S.FirstLineIndentPixels();
  const int32_t Count = Item.Lines().Count();
  for (int32_t I = 0; I < Count; ++I) {
    std::u16string Text = Item.Lines().Strings(I);
    const double W = GetTextExtent(Text, Item.Font()).cx;
    double LineX = X;
    switch (S.Alignment()) {
      case TdeHAlignment::haRight: LineX += Available - W; break;
      case TdeHAlignment::haCenter: LineX += (Available - W) / 2; break;
      case TdeHAlignment::haJustify:
        if (I != Count - 1) Text = JustifyText(Text, Item.Font(), Available);
        break;
      default: break;
    }
    Line.SetX(LineX);
    Line.SetY(Item.Y() + I * H * S.LineSpacing());
    Line.Lines().Clear();
    Line.Lines().Add(Text);
    EncodeText(Line);
    X = Item.X() + S.LeftIndentPixels();
    Available = Item.Width();
  }
}

}  // namespace de
