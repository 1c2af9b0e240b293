#include "docengine/rich_text.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "docengine/document_engine.h"

namespace de {

namespace {

// Pixels of the screen in whole twips, as the control measures its rectangle.
int64_t PixelsToTwips(double Pixels) {
  return static_cast<int64_t>(std::nearbyint(Pixels)) * 1440 / ScreenPixelsPerInch;
}

int32_t TwipsToPixels(int64_t Twips) {
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(Twips) * ScreenPixelsPerInch / 1440.0));
}

int32_t Clamp(int64_t Value) {
  constexpr int64_t kLimit = int64_t{1} << 30;
  return static_cast<int32_t>(Value < -kLimit ? -kLimit : (Value > kLimit ? kLimit : Value));
}

}  // namespace

void TdeRichText::DrawRichText(TdeRichEditControl& RichEdit, double ALeft, double ATop, double ARight, double ABottom,
                               int32_t StartPos, int32_t EndPos, platform::TColor BackgroundColor) {
  if (!FEngine.IsDocumentStarted() || FEngine.Canvas() == nullptr) return;
  const double Left = FEngine.ToPixelsX(ALeft);
  const double Right = FEngine.ToPixelsX(ARight);
  const double Top = FEngine.ToPixelsY(ATop);
  const double Bottom = FEngine.ToPixelsY(ABottom);
  if (!std::isfinite(Left) || !std::isfinite(Right) || !std::isfinite(Top) || !std::isfinite(Bottom)) return;
  const int64_t L = PixelsToTwips(Left);
  const int64_t T = PixelsToTwips(Top);
  const int64_t R = PixelsToTwips(Right - Left) + L;
  const int64_t B = PixelsToTwips(Bottom - Top) + T;
  const platform::TRect Rect{Clamp(L), Clamp(T), Clamp(R), Clamp(B)};
  // In the control's positions, where a line break is one character: the
  // flow ends only once the control has drawn all there is.
  const int32_t TotalChars = RichEdit.TextLength() - std::max(RichEdit.LineCount() - 1, 0);
  int32_t First = StartPos;
  for (;;) {
    platform::DeviceContext* Device = FEngine.Canvas()->Handle();
    if (BackgroundColor != platform::clWhite) {
      const platform::TRect Fill{TwipsToPixels(Rect.Left), TwipsToPixels(Rect.Top), TwipsToPixels(Rect.Right),
                                 TwipsToPixels(Rect.Bottom)};
      platform::FillRect(Device, Fill, BackgroundColor);
    }
    RichEdit.SetBackgroundColor(BackgroundColor);
    const int32_t Next = RichEdit.FormatRange(Device, Rect, First, EndPos);
    // A control that makes no progress would otherwise add pages for ever.
    if (Next == -1 || Next <= First || Next >= TotalChars) break;
    RichEdit.ReleaseFormatting();
    FEngine.NewPage();
    if (!FEngine.IsDocumentStarted() || FEngine.Canvas() == nullptr) return;
    First = Next;
  }
  RichEdit.ReleaseFormatting();
}

template <typename Loader>
bool TdeRichText::Export(Loader Load, double ALeft, double ATop, double ARight, double ABottom, int32_t StartPos,
                         int32_t EndPos, platform::TColor BackgroundColor) {
  if (!FEngine.IsDocumentStarted()) return false;
  const TdeRichEditFactory Factory = FRichEditFactory;
  const std::unique_ptr<TdeLoadableRichEdit> Control = Factory != nullptr ? Factory() : nullptr;
  if (Control == nullptr) {
    FEngine.AddWarning(kRichTextNotAvailable);
    return false;
  }
  if (!Load(*Control)) return false;
  FEngine.DrawRichText(*Control, ALeft, ATop, ARight, ABottom, StartPos, EndPos, BackgroundColor);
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
