// The engine's text: its default text encoders (variables, text items, text
// boxes and the reading order of text items), the text items it makes for
// its item recorder, and its text measuring.
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>

#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "docengine/text_variables.h"
#include "docengine/text_wrap.h"
#include "platform/runtime/codepage1252.h"

namespace de {

namespace {

std::tm LocalNow() {
  const std::time_t Now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm Local{};
  localtime_r(&Now, &Local);
  return Local;
}

// The system code page is single-byte, so no byte leads a double-byte
// character and every text is measured through the code page.
std::u16string ThroughCodePage(const std::u16string& Text) {
  return platform::CodePage1252ToUnicode(TrimTrailingCRLF(platform::UnicodeToCodePage1252(Text)));
}

platform::TSize MeasuredExtent(const std::u16string& Text, const platform::TFont& Font) {
  if (Text.empty()) {
    platform::TSize Blank = ScreenTextExtent(u" ", Font);
    return {1, Blank.cy};
  }
  return ScreenTextExtent(ThroughCodePage(Text), Font);
}

}  // namespace

std::u16string TdeCustomDocumentEngine::EvaluateVariables(const std::u16string& Text, bool PageVariables) {
  // Every variable opens with "<%", which no letter's case can make or hide:
  // a text without one is every text line of a converted page, and would
  // otherwise pay for a clock reading and a dozen upper-case copies.
  if (!FPreferences->CalculateVariables() || Text.find(u"<%") == std::u16string::npos) return Text;
  std::u16string Result = PageVariables ? EvaluatePageVariables(Text) : Text;
  TdeFixedVariables Values;
  FormatDateTimeVariables(LocalNow(), Values);
  Values.Author = FDocInfo.Author();
  Values.Creator = FDocInfo.Creator();
  Values.Subject = FDocInfo.Subject();
  Values.Title = FDocInfo.Title();
  Result = ReplaceFixedVariables(Result, Values);
  if (!OnCalcVariables) return Result;
  return ResolveCallerVariables(
      Result, [this](const std::u16string& Name, std::u16string& Value) { OnCalcVariables(*this, Name, Value); });
}

std::u16string TdeCustomDocumentEngine::EvaluatePageVariables(const std::u16string& Text) {
  return ReplacePageVariables(Text, FCurrentPage, FPageCount);
}

void TdeCustomDocumentEngine::EncodeText(TdeTextItem& Item) {
  // Nothing is written here; the evaluation only lets the caller's variable
  // handler see the variables of the text, and the line stays as it was.
  EvaluateVariables(Item.Lines().Strings(0), true);
}

void TdeCustomDocumentEngine::EncodeTextBox(TdeTextBoxItem& Item) {
  const double X = Item.X(), Y = Item.Y(), W = Item.BoxWidth(), H = Item.BoxHeight();
  const TdeFrame& Frame = Item.Frame();
  if (Frame.IsLeft) EncodeLine(X, Y, X, Y + H, Item.Pen());
  if (Frame.IsTop) EncodeLine(X, Y, X + W, Y, Item.Pen());
  if (Frame.IsRight) EncodeLine(X + W, Y, X + W, Y + H, Item.Pen());
  if (Frame.IsBottom) EncodeLine(X, Y + H, X + W, Y + H, Item.Pen());
  Item.Pen().Style = platform::TPenStyle::psClear;
  EncodeRectangle(X, Y, X + W, Y + H, Item.Pen(), &Item.Brush());
  platform::TBrush Clear = Item.Brush();
  Clear.Style = platform::TBrushStyle::bsClear;
  Item.SetBrush(Clear);
  DrawTextInBox(Item, Item.HAlign(), Item.VAlign(), W, H, Frame.StoredInternalMargin());
}

void TdeCustomDocumentEngine::DrawTextInBox(const TdeTextItem& Item, TdeHAlignment HAlign, TdeVAlignment VAlign,
                                            double Width, double Height, const TdeRect& Margin) {
  TdeTextItem Line;
  Line.SetFont(Item.Font());
  Line.SetBrush(Item.Brush());
  Line.SetTextEffects(Item.TextEffects());
  Line.SetRotationAngle(Item.RotationAngle());
  Line.SetAlignment(Item.Alignment());
  const double W = Width - Margin.Left - Margin.Right;
  const double H = Height - Margin.Top - Margin.Bottom;
  const double L = GetTextExtent(u"W", Item.Font()).cy;
  const int32_t Count = Item.Lines().Count();
  // Without a measurable line height every line is written.
  const double Fitting = L > 0 ? std::nearbyint(H / L) : Count;
  const int32_t N = static_cast<int32_t>(std::clamp(Fitting, 0.0, static_cast<double>(Count)));
  double Y = Item.Y() + Margin.Top;
  if (VAlign == TdeVAlignment::vaCenter) Y = Item.Y() + (H - L * N) / 2;
  if (VAlign == TdeVAlignment::vaBottom) Y = Item.Y() + H - L * N;
  for (int32_t I = 0; I < N; ++I) {
    std::u16string Text = Item.Lines().Strings(I);
    const platform::TSize Extent = GetTextExtent(Text, Item.Font());
    double X = Item.X() + Margin.Left;
    if (HAlign == TdeHAlignment::haRight) X += W - Extent.cx;
    if (HAlign == TdeHAlignment::haCenter) X += (W - Extent.cx) / 2;
    if (HAlign == TdeHAlignment::haJustify && I != Count - 1) Text = JustifyText(Text, Item.Font(), W);
    Line.SetX(X);
    Line.SetY(Y);
    Line.Lines().Add(Text);
    EncodeText(Line);
    Y += Extent.cy;
    Line.Lines().Clear();
  }
}

void TdeCustomDocumentEngine::EncodeTextItems(TdeItemList& List) {
  for (const std::unique_ptr<TdeDocumentItem>& Entry : List) {
    if (auto* Text = dynamic_cast<TdeTextItem*>(Entry.get())) EncodeText(*Text);
  }
}

void TdeCustomDocumentEngine::SortTextItems(TdeItemList& List) {
  // The list holds text items only; anything else would sort as if at the origin.
  auto X = [](const std::unique_ptr<TdeDocumentItem>& Entry) {
    const auto* Text = dynamic_cast<const TdeTextItem*>(Entry.get());
    return Text ? Text->X() : 0.0;
  };
  auto Y = [](const std::unique_ptr<TdeDocumentItem>& Entry) {
    const auto* Text = dynamic_cast<const TdeTextItem*>(Entry.get());
    return Text ? Text->Y() : 0.0;
  };
  SortTextItemList(List, FNoSorting, FYFactor, X, Y);
}

bool TdeCustomDocumentEngine::CanRecordText() const {
  return FIsDocumentStarted && FCapabilities.Contains(TdeCapabilityKind::ckText) &&
         FItemsToRender.Contains(TdeItemsToRenderKind::irText);
}

std::unique_ptr<TdeTextItem> TdeCustomDocumentEngine::NewTextItem(double X, double Y,
                                                                  const std::u16string& Text) const {
  auto Item = std::make_unique<TdeTextItem>();
  Item->SetX(X);
  Item->SetY(Y);
  Item->Lines().Add(Text);
  Item->SetFont(FFont);
  Item->SetBrush(FBrush);
  Item->SetFrameColor(FTextFrameColor);
  Item->SetRotationAngle(FTextRotationAngle);
  Item->SetAlignment(FTextAlignment);
  Item->SetTextEffects(FTextEffects);
  return Item;
}

void TdeCustomDocumentEngine::SetTextRotation(int32_t Angle) { FTextRotationAngle = Angle % 360; }

TdeHAlignment TdeCustomDocumentEngine::SetTextAlignment(TdeHAlignment Alignment) {
  FTextAlignment = Alignment;
  return Alignment;
}

platform::TSize TdeCustomDocumentEngine::GetTextExtent(const std::u16string& Text, const platform::TFont& Font) const {
  return MeasuredExtent(Text, Font);
}

platform::TSize TdeCustomDocumentEngine::GetTextExtent(const std::string& Text, const platform::TFont& Font) const {
  return MeasuredExtent(platform::CodePage1252ToUnicode(Text), Font);
}

double TdeCustomDocumentEngine::TextWidth(const std::u16string& Text) const {
  if (Text.empty() || Text[0] == u'\0') return 0;
  return GetTextExtent(Text, FFont).cx / ToPixelsX(1);
}

double TdeCustomDocumentEngine::TextHeight(const std::u16string& Text) const {
  return GetTextExtent(Text, FFont).cy / ToPixelsY(1);
}

int32_t TdeCustomDocumentEngine::WrapText(const std::u16string& Text, TWideStrings& Lines, double Width,
                                          double FirstWidth, bool AutoAdjust, const platform::TFont& Font) const {
  return WrapTextLines(Text, Lines, Width, FirstWidth, AutoAdjust, FPen.Width,
                       [&](const std::u16string& S) { return static_cast<double>(GetTextExtent(S, Font).cx); });
}

}  // namespace de
