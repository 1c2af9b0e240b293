// The engine's operations that record text, and its text measuring.
#include <cmath>
#include <memory>
#include <string>

#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "docengine/text_wrap.h"
#include "platform/codepage1252.h"

namespace de {

namespace {

// The system code page is single-byte, so no byte leads a double-byte
// character and every text is measured through the code page.
std::u16string ThroughCodePage(const std::u16string& Text) {
  // Line ends at the close of the text are cut first, so a line that WrapText ended with CR LF
  // measures like its visible words.
  return platform::CodePage1252ToUnicode(TrimTrailingCRLF(platform::UnicodeToCodePage1252(Text)));
}

platform::TSize MeasuredExtent(const std::u16string& Text, const platform::TFont& Font) {
  // An empty text still measures one pixel wide and as high as a blank. Wrapping therefore takes a
  // pixel of room for an empty line, and TextWidth has to test for empty text itself.
  if (Text.empty()) {
    platform::TSize Blank = ScreenTextExtent(u" ", Font);
    return {1, Blank.cy};
  }
  return ScreenTextExtent(ThroughCodePage(Text), Font);
}

}  // namespace

bool TdeCustomDocumentEngine::CanRecordText() const {
  return FIsDocumentStarted && FCapabilities.Contains(TdeCapabilityKind::ckText) &&
         FItemsToRender.Contains(TdeItemsToRenderKind::irText);
}

// X and Y must already be page pixels with the band's origin added. The item gets the font, brush,
// rotation, alignment and effects as they stand now; bidirectional mode, fit width and clipping
// are left to the caller.
std::unique_ptr<TdeTextItem> TdeCustomDocumentEngine::NewTextItem(double X, double Y,
                                                                  const std::u16string& Text) const {
  auto Item = std::make_unique<TdeTextItem>();
  Item->SetX(X);
  Item->SetY(Y);
  Item->Lines().Add(Text);
  Item->SetFont(FFont);
  Item->SetBrush(FBrush);
  Item->SetRotationAngle(FTextRotationAngle);
  Item->SetAlignment(FTextAlignment);
  Item->SetTextEffects(FTextEffects);
  return Item;
}

void TdeCustomDocumentEngine::TextOut(double X, double Y, const std::u16string& Text) {
  TextOutFitted(X, Y, 0.0, Text);
}

void TdeCustomDocumentEngine::TextOutFitted(double X, double Y, double Width, const std::u16string& Text) {
  if (!CanRecordText()) return;
  FNoSorting = false;
  const double PX = ToPixelsX(X) + FBandRect.Left;
  const double PY = ToPixelsY(Y) + FBandRect.Top;
  // Only the starting point decides: a text that begins inside the band is recorded even if it
  // runs past the edge, and one that begins outside is dropped.
  if (!IsInsideBand(PX, PY)) return;
  std::unique_ptr<TdeTextItem> Item = NewTextItem(PX, PY, Text);
  Item->SetBiDiMode(FBiDiMode);
  // A NaN, infinite, zero or negative width leaves the fit width unset, which is how TextOut asks
  // for plain text.
  if (std::isfinite(Width) && Width > 0) Item->SetFitWidth(ToPixelsX(Width));
  AddItem(std::move(Item));
}

void TdeCustomDocumentEngine::TextRect(const TdeRect& Rect, double X, double Y, const std::u16string& Text) {
  if (!CanRecordText()) return;
  FNoSorting = false;
  const double PX = ToPixelsX(X) + FBandRect.Left;
  const double PY = ToPixelsY(Y) + FBandRect.Top;
  if (!IsInsideBand(PX, PY)) return;
  std::unique_ptr<TdeTextItem> Item = NewTextItem(PX, PY, Text);
  Item->SetIsClipRect(true);
  Item->SetClipRect(RectToPixels(Rect));
  AddItem(std::move(Item));
}

void TdeCustomDocumentEngine::TextBox(const TdeRect& TextRect, const std::u16string& Text, TdeHAlignment HAlignment,
                                      TdeVAlignment VAlignment) {
  if (!CanRecordText()) return;
  FNoSorting = false;
  TdeRect R = RectToPixels(TextRect);
  R.Left += FBandRect.Left;
  R.Top += FBandRect.Top;
  if (!IsInsideBand(R.Left, R.Top)) return;
  // The corners are positions, not sizes, so each gets the band's origin before it is cut at the
  // far edge. With a band from 50 to 750, a rectangle from 100 to 800 pixels becomes 150 to 750, a
  // box 600 wide.
  R.Right = std::min(R.Right + FBandRect.Left, FBandRect.Right);
  R.Bottom = std::min(R.Bottom + FBandRect.Top, FBandRect.Bottom);
  auto Item = std::make_unique<TdeTextBoxItem>();
  Item->SetX(R.Left);
  Item->SetY(R.Top);
  Item->SetFont(FFont);
  Item->SetBrush(FBrush);
  Item->SetPen(FPen);
  Item->SetFrame(FFrame);
  Item->SetBoxWidth(R.Right - R.Left);
  Item->SetBoxHeight(R.Bottom - R.Top);
  Item->SetHAlign(HAlignment);
  Item->SetVAlign(VAlignment);
  const TdeRect& Margin = FFrame.StoredInternalMargin();
  const double W = Item->BoxWidth() - Margin.Left - Margin.Right;
  // Lines are broken in the text EvaluateVariables returns, not in Text itself. When the margins
  // leave no width, WrapText adds no lines, but the box is still recorded.
  WrapText(EvaluateVariables(Text, false), Item->Lines(), W, W, false, Item->Font());
  AddItem(std::move(Item));
}

// Each step is the height of Text in the measurement unit, turned by the rotation angle: at 0
// degrees only Y changes, at 90 practically only X. Direction 1 adds the step, other values
// subtract it.
void TdeCustomDocumentEngine::TextOutPerChar(const std::u16string& Text, int32_t Direction, double X, double Y) {
  const double H = TextHeight(Text);
  const double A = DegToRad(FTextRotationAngle);
  const double Sign = Direction == 1 ? 1.0 : -1.0;
  for (char16_t C : Text) {
    TextOut(X, Y, std::u16string(1, C));
    X += Sign * std::sin(A) * H;
    Y += Sign * std::cos(A) * H;
  }
}

// The remainder keeps its sign: 450 becomes 90 and -450 becomes -90.
void TdeCustomDocumentEngine::SetTextRotation(int32_t Angle) { FTextRotationAngle = Angle % 360; }

TdeHAlignment TdeCustomDocumentEngine::SetTextAlignment(TdeHAlignment Alignment) {
  FTextAlignment = Alignment;
  return Alignment;
}

platform::TSize TdeCustomDocumentEngine::GetTextExtent(const std::u16string& Text,
                                                       const platform::TFont& Font) const {
  return MeasuredExtent(Text, Font);
}

platform::TSize TdeCustomDocumentEngine::GetTextExtent(const std::string& Text, const platform::TFont& Font) const {
  return MeasuredExtent(platform::CodePage1252ToUnicode(Text), Font);
}

// Dividing by the pixels of one unit turns the measured width back into the caller's unit. This
// works because ToPixelsX only scales and adds no origin.
double TdeCustomDocumentEngine::TextWidth(const std::u16string& Text) const {
  if (Text.empty() || Text[0] == u'\0') return 0;
  return GetTextExtent(Text, FFont).cx / ToPixelsX(1);
}

// Empty text has the height of a blank here, although its width is 0.
double TdeCustomDocumentEngine::TextHeight(const std::u16string& Text) const {
  return GetTextExtent(Text, FFont).cy / ToPixelsY(1);
}

// The pen width counts only with AutoAdjust; otherwise the result comes from Width alone.
int32_t TdeCustomDocumentEngine::WrapText(const std::u16string& Text, TWideStrings& Lines, double Width,
                                          double FirstWidth, bool AutoAdjust, const platform::TFont& Font) const {
  return WrapTextLines(Text, Lines, Width, FirstWidth, AutoAdjust, FPen.Width,
                       [&](const std::u16string& S) { return static_cast<double>(GetTextExtent(S, Font).cx); });
}

}  // namespace de
