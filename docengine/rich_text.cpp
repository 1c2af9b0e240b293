/*
 * Draws rich text through a control and continues on new pages while text is left over. Positions
 * go from the engine's unit to pixels and then to twips, and the same rectangle is used again on
 * each page. The export calls first make a control with the factory and load it, then draw through
 * the engine.
 */
#include "docengine/rich_text.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "docengine/document_engine.h"

namespace de {

namespace {

// Pixels of the screen in whole twips, as the control measures its rectangle.
int64_t PixelsToTwips(double Pixels) {
  // Rounds to whole pixels before scaling: at 96 pixels per inch, 10.4 becomes 10 and then 150
  // twips.
  return static_cast<int64_t>(std::nearbyint(Pixels)) * 1440 / ScreenPixelsPerInch;
}

int32_t TwipsToPixels(int64_t Twips) {
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(Twips) * ScreenPixelsPerInch / 1440.0));
}

int32_t Clamp(int64_t Value) {
  // Limits the value before it is narrowed, so that a huge coordinate cannot wrap round in 32
  // bits.
  constexpr int64_t kLimit = int64_t{1} << 30;
  return static_cast<int32_t>(Value < -kLimit ? -kLimit : (Value > kLimit ? kLimit : Value));
}

}  // namespace

void TdeRichText::DrawRichText(TdeRichEditControl& RichEdit, double ALeft, double ATop, double ARight, double ABottom,
                               int32_t StartPos, int32_t EndPos, platform::TColor BackgroundColor) {
  if (!FEngine.IsDocumentStarted() || FEngine.Canvas() == nullptr) return;
  const double left = FEngine.ToPixelsX(ALeft);
  const double right = FEngine.ToPixelsX(ARight);
  const double top = FEngine.ToPixelsY(ATop);
  const double bottom = FEngine.ToPixelsY(ABottom);
  // Converting NaN or an infinity to an integer is undefined, so such a rectangle draws nothing.
  if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) return;
  const int64_t l = PixelsToTwips(left);
  const int64_t t = PixelsToTwips(top);
  // The width is rounded by itself, not the right edge: 10.4 to 20.6 is 10 pixels wide, not 11.
  const int64_t r = PixelsToTwips(right - left) + l;
  const int64_t b = PixelsToTwips(bottom - top) + t;
  const platform::TRect rect{Clamp(l), Clamp(t), Clamp(r), Clamp(b)};
  // In the control's positions, where a line break is one character: the
  // flow ends only once the control has drawn all there is.
  const int32_t totalChars = RichEdit.TextLength() - std::max(RichEdit.LineCount() - 1, 0);
  int32_t first = StartPos;
  for (;;) {
    // Fetched anew in each round, because NewPage comes between two rounds.
    platform::DeviceContext* device = FEngine.Canvas()->Handle();
    // White is not painted, so what already lies on the page stays visible. The fill works in
    // pixels, hence the way back from twips.
    if (BackgroundColor != platform::clWhite) {
      const platform::TRect fill{TwipsToPixels(rect.Left), TwipsToPixels(rect.Top), TwipsToPixels(rect.Right),
                                 TwipsToPixels(rect.Bottom)};
      platform::FillRect(device, fill, BackgroundColor);
    }
    RichEdit.SetBackgroundColor(BackgroundColor);
    const int32_t next = RichEdit.FormatRange(device, rect, first, EndPos);
    // A control that makes no progress would otherwise add pages for ever.
    if (next == -1 || next <= first || next >= totalChars) break;
    RichEdit.ReleaseFormatting();
    FEngine.NewPage();
    // The new page may leave no document or canvas. The formatting has already been released here.
    if (!FEngine.IsDocumentStarted() || FEngine.Canvas() == nullptr) return;
    first = next;
  }
  RichEdit.ReleaseFormatting();
}

template <typename Loader>
bool TdeRichText::Export(Loader Load, double ALeft, double ATop, double ARight, double ABottom, int32_t StartPos,
                         int32_t EndPos, platform::TColor BackgroundColor) {
  if (!FEngine.IsDocumentStarted()) return false;
  const TdeRichEditFactory factory = FRichEditFactory;
  const std::unique_ptr<TdeLoadableRichEdit> control = factory != nullptr ? factory() : nullptr;
  // A missing factory and a factory that returns null end in the same warning; a failed load below
  // returns false without one.
  if (control == nullptr) {
    FEngine.AddWarning(kRichTextNotAvailable);
    return false;
  }
  if (!Load(*control)) return false;
  FEngine.DrawRichText(*control, ALeft, ATop, ARight, ABottom, StartPos, EndPos, BackgroundColor);
  return true;
}

bool TdeRichText::ExportRichText(const std::u16string& FilePath, double ALeft, double ATop, double ARight,
                                 double ABottom, int32_t StartPos, int32_t EndPos, platform::TColor BackgroundColor) {
  return Export([&](TdeLoadableRichEdit& Control) { return Control.LoadFromFile(FilePath); }, ALeft, ATop, ARight,
                ABottom, StartPos, EndPos, BackgroundColor);
}

bool TdeRichText::ExportRichText(platform::TStream& FileStream, double ALeft, double ATop, double ARight,
                                 double ABottom, int32_t StartPos, int32_t EndPos, platform::TColor BackgroundColor) {
  return Export([&](TdeLoadableRichEdit& Control) { return Control.LoadFromStream(FileStream); }, ALeft, ATop, ARight,
                ABottom, StartPos, EndPos, BackgroundColor);
}

}  // namespace de
