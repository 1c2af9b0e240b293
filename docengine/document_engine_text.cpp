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

// localtime_r fills the tm passed to it, where std::localtime would hand out a static one that
// other calls overwrite.
std::tm LocalNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// The system code page is single-byte, so no byte leads a double-byte
// character and every text is measured through the code page.
std::u16string ThroughCodePage(const std::u16string& Text) {
  return platform::CodePage1252ToUnicode(TrimTrailingCRLF(platform::UnicodeToCodePage1252(Text)));
}

// An empty text gets width 1 and the height of a blank, so that a loop advancing by cy, as in
// DrawTextInBox, still moves down a full line for it.
platform::TSize MeasuredExtent(const std::u16string& Text, const platform::TFont& Font) {
  if (Text.empty()) {
    platform::TSize blank = ScreenTextExtent(u" ", Font);
    return {1, blank.cy};
  }
  return ScreenTextExtent(ThroughCodePage(Text), Font);
}

}  // namespace

// Works in stages, each on the result of the one before: page variables if asked for, then date,
// time and document information, then the caller's handler. Text put in by an early stage, such as
// a title, is therefore part of what the later stages search.
std::u16string TdeCustomDocumentEngine::EvaluateVariables(const std::u16string& Text, bool PageVariables) {
  // Every variable opens with "<%", which no letter's case can make or hide:
  // a text without one is every text line of a converted page, and would
  // otherwise pay for a clock reading and a dozen upper-case copies.
  if (!FPreferences->CalculateVariables() || Text.find(u"<%") == std::u16string::npos) return Text;
  std::u16string result = PageVariables ? EvaluatePageVariables(Text) : Text;
  TdeFixedVariables values;
  FormatDateTimeVariables(LocalNow(), values);
  values.Author = FDocInfo.Author();
  values.Creator = FDocInfo.Creator();
  values.Subject = FDocInfo.Subject();
  values.Title = FDocInfo.Title();
  result = ReplaceFixedVariables(result, values);
  if (!OnCalcVariables) return result;
  return ResolveCallerVariables(
      result, [this](const std::u16string& Name, std::u16string& Value) { OnCalcVariables(*this, Name, Value); });
}

// Uses the page number and page count as they stand at the time of the call, so the same text can
// give different results as the document grows.
std::u16string TdeCustomDocumentEngine::EvaluatePageVariables(const std::u16string& Text) {
  return ReplacePageVariables(Text, FCurrentPage, FPageCount);
}

void TdeCustomDocumentEngine::EncodeText(TdeTextItem& Item) {
  // Nothing is written here; the evaluation only lets the caller's variable
  // handler see the variables of the text, and the line stays as it was.
  EvaluateVariables(Item.Lines().Strings(0), true);
}

// Draws the box from the frame edges to the fill to the text, using the item's own pen and brush
// and changing their styles on the way. The item comes back with a clear pen and a clear brush.
void TdeCustomDocumentEngine::EncodeTextBox(TdeTextBoxItem& Item) {
  const double x = Item.X(), y = Item.Y(), w = Item.BoxWidth(), h = Item.BoxHeight();
  const TdeFrame& frame = Item.Frame();
  if (frame.IsLeft) EncodeLine(x, y, x, y + h, Item.Pen());
  if (frame.IsTop) EncodeLine(x, y, x + w, y, Item.Pen());
  if (frame.IsRight) EncodeLine(x + w, y, x + w, y + h, Item.Pen());
  if (frame.IsBottom) EncodeLine(x, y + h, x + w, y + h, Item.Pen());
  // The pen may be cleared only now, as the four edges above need its style. With it cleared the
  // rectangle below is fill alone, and sides switched off in the frame stay without a line.
  Item.Pen().Style = platform::TPenStyle::psClear;
  EncodeRectangle(x, y, x + w, y + h, Item.Pen(), &Item.Brush());
  // DrawTextInBox copies the item's brush into each line it writes, so the brush is cleared before
  // that call and after the fill that needs it.
  platform::TBrush clear = Item.Brush();
  clear.Style = platform::TBrushStyle::bsClear;
  Item.SetBrush(clear);
  DrawTextInBox(Item, Item.HAlign(), Item.VAlign(), w, h, frame.StoredInternalMargin());
}

// Feeds the lines one at a time through a single reused text item, which takes its look from Item
// and its position from the alignments. Lines that do not fit the height are dropped from the end.
void TdeCustomDocumentEngine::DrawTextInBox(const TdeTextItem& Item, TdeHAlignment HAlign, TdeVAlignment VAlign,
                                            double Width, double Height, const TdeRect& Margin) {
  TdeTextItem line;
  line.SetFont(Item.Font());
  line.SetBrush(Item.Brush());
  line.SetTextEffects(Item.TextEffects());
  line.SetRotationAngle(Item.RotationAngle());
  line.SetAlignment(Item.Alignment());
  const double w = Width - Margin.Left - Margin.Right;
  const double h = Height - Margin.Top - Margin.Bottom;
  const double l = GetTextExtent(u"W", Item.Font()).cy;
  const int32_t count = Item.Lines().Count();
  // Without a measurable line height every line is written.
  const double fitting = l > 0 ? std::nearbyint(h / l) : count;
  // In the default rounding mode halves go to the even number: h 60 with l 16 gives 3.75 and four
  // lines, so the last may overhang by up to half a line, while h 40 gives 2.5 and two. The clamp
  // turns a negative h into no lines and keeps the index below within the text.
  const int32_t n = static_cast<int32_t>(std::clamp(fitting, 0.0, static_cast<double>(count)));
  double y = Item.Y() + Margin.Top;
  if (VAlign == TdeVAlignment::vaCenter) y = Item.Y() + (h - l * n) / 2;
  if (VAlign == TdeVAlignment::vaBottom) y = Item.Y() + h - l * n;
  for (int32_t i = 0; i < n; ++i) {
    std::u16string text = Item.Lines().Strings(i);
    const platform::TSize extent = GetTextExtent(text, Item.Font());
    double x = Item.X() + Margin.Left;
    if (HAlign == TdeHAlignment::haRight) x += w - extent.cx;
    if (HAlign == TdeHAlignment::haCenter) x += (w - extent.cx) / 2;
    // The test is against count, not n: when five lines are cut to three, the third is still
    // justified because its text runs on, and only the true last line keeps its natural width.
    if (HAlign == TdeHAlignment::haJustify && i != count - 1) text = JustifyText(text, Item.Font(), w);
    line.SetX(x);
    line.SetY(y);
    line.Lines().Add(text);
    EncodeText(line);
    y += extent.cy;
    line.Lines().Clear();
  }
}

// Follows the order of the list and passes over items of other classes; for reading order the list
// has to go through SortTextItems first.
void TdeCustomDocumentEngine::EncodeTextItems(TdeItemList& List) {
  for (const std::unique_ptr<TdeDocumentItem>& entry : List) {
    if (auto* text = dynamic_cast<TdeTextItem*>(entry.get())) EncodeText(*text);
  }
}

void TdeCustomDocumentEngine::SortTextItems(TdeItemList& List) {
  // The list holds text items only; anything else would sort as if at the origin.
  auto x = [](const std::unique_ptr<TdeDocumentItem>& Entry) {
    const auto* text = dynamic_cast<const TdeTextItem*>(Entry.get());
    return text ? text->X() : 0.0;
  };
  auto y = [](const std::unique_ptr<TdeDocumentItem>& Entry) {
    const auto* text = dynamic_cast<const TdeTextItem*>(Entry.get());
    return text ? text->Y() : 0.0;
  };
  SortTextItemList(List, FNoSorting, YFactor(), x, y);
}

// Drops the cached height along with the font it was measured in; YFactor measures again when next
// asked.
void TdeCustomDocumentEngine::SetYFactorFont(const platform::TFont& Font) {
  FYFactorFont = Font;
  FYFactor.reset();
}

// Measured on first use and kept until SetYFactorFont is called. Without a font the factor is 0,
// and that is cached too.
double TdeCustomDocumentEngine::YFactor() const {
  if (!FYFactor) FYFactor = FYFactorFont ? GetTextExtent(u"W", *FYFactorFont).cy : 0.0;
  return *FYFactor;
}

bool TdeCustomDocumentEngine::CanRecordText() const {
  return FIsDocumentStarted && FCapabilities.Contains(TdeCapabilityKind::ckText) &&
         FItemsToRender.Contains(TdeItemsToRenderKind::irText);
}

// Stamps the engine's current text settings on a one-line item that the caller owns. X and Y are
// stored as passed, with no unit conversion here.
std::unique_ptr<TdeTextItem> TdeCustomDocumentEngine::NewTextItem(double X, double Y,
                                                                  const std::u16string& Text) const {
  auto item = std::make_unique<TdeTextItem>();
  item->SetX(X);
  item->SetY(Y);
  item->Lines().Add(Text);
  item->SetFont(FFont);
  item->SetBrush(FBrush);
  item->SetFrameColor(FTextFrameColor);
  item->SetRotationAngle(FTextRotationAngle);
  item->SetAlignment(FTextAlignment);
  item->SetTextEffects(FTextEffects);
  return item;
}

// The remainder keeps the sign of Angle: 720 becomes 0 and -450 becomes -90.
void TdeCustomDocumentEngine::SetTextRotation(int32_t Angle) { FTextRotationAngle = Angle % 360; }

// Returns the alignment just set, not the previous one.
TdeHAlignment TdeCustomDocumentEngine::SetTextAlignment(TdeHAlignment Alignment) {
  FTextAlignment = Alignment;
  return Alignment;
}

platform::TSize TdeCustomDocumentEngine::GetTextExtent(const std::u16string& Text, const platform::TFont& Font) const {
  return MeasuredExtent(Text, Font);
}

// Bytes are read as code page 1252 and then measured in the same way as wide text.
platform::TSize TdeCustomDocumentEngine::GetTextExtent(const std::string& Text, const platform::TFont& Font) const {
  return MeasuredExtent(platform::CodePage1252ToUnicode(Text), Font);
}

// Divides pixels by the pixels in one caller unit: if ToPixelsX(1) is 96, an extent of 48 gives
// 0.5. The early return keeps an empty text at 0 instead of the one pixel that MeasuredExtent
// reports.
double TdeCustomDocumentEngine::TextWidth(const std::u16string& Text) const {
  if (Text.empty() || Text[0] == u'\0') return 0;
  return GetTextExtent(Text, FFont).cx / ToPixelsX(1);
}

// Has no check for empty text, which thus gets the height of a blank.
double TdeCustomDocumentEngine::TextHeight(const std::u16string& Text) const {
  return GetTextExtent(Text, FFont).cy / ToPixelsY(1);
}

// The callback measures in screen pixels, unlike TextWidth, which converts back to caller units.
int32_t TdeCustomDocumentEngine::WrapText(const std::u16string& Text, TWideStrings& Lines, double Width,
                                          double FirstWidth, bool AutoAdjust, const platform::TFont& Font) const {
  return WrapTextLines(Text, Lines, Width, FirstWidth, AutoAdjust, FPen.Width,
                       [&](const std::u16string& S) { return static_cast<double>(GetTextExtent(S, Font).cx); });
}

}  // namespace de
