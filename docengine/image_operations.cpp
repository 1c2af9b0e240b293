/*
 * Records pictures as image items of the current band. A drawn graphic is first copied into the
 * engine's resource list, and the item then refers to that copy by index, so one entry can serve
 * several items. Control runs from the DrawImage overloads through AddImageResource to
 * AddImageItem, which looks the index up again and sizes the item by the image settings. A refused
 * picture travels on as index -1, for which the lookup gives null and nothing is recorded.
 */
#include <cmath>

#include "docengine/document_engine.h"
#include "docengine/items.h"

namespace de {

namespace {

constexpr const char* kUnknownGraphicsFormat = "Unknown Graphics format";

// Nearest integer, halves to even.
double RoundEven(double Value) { return std::nearbyint(Value); }

// A graphic whose bytes were not recognised holds no picture to copy.
bool IsCopyable(const platform::Graphic& AGraphic) {
  return !AGraphic.Empty() && AGraphic.Format() != platform::TGraphicFormat::gfUnknown;
}

}  // namespace

bool TdeCustomDocumentEngine::CanRecordImage() const {
  return FIsDocumentStarted && FCapabilities.Contains(TdeCapabilityKind::ckImage) &&
         FItemsToRender.Contains(TdeItemsToRenderKind::irImage);
}

int32_t TdeCustomDocumentEngine::AddImageResource(const platform::Graphic& AGraphic, bool IsResource) {
  if (!FIsDocumentStarted || !FCapabilities.Contains(TdeCapabilityKind::ckImage)) return -1;
  // The preference is stored before the picture is checked, so it changes even when the picture is
  // then refused.
  FPreferences->SetUseImagesAsResources(IsResource);
  if (!IsCopyable(AGraphic)) {
    ReportError(EUnsupportedGraphics(kUnknownGraphicsFormat));
    return -1;
  }
  FImageResourceList.push_back(std::make_unique<platform::Graphic>(AGraphic));
  return static_cast<int32_t>(FImageResourceList.size()) - 1;
}

const platform::Graphic* TdeCustomDocumentEngine::ImageResource(int32_t Index) const {
  if (Index < 0 || Index >= ImageResourceCount()) return nullptr;
  return FImageResourceList[static_cast<size_t>(Index)].get();
}

void TdeCustomDocumentEngine::DrawImage(const TdeRect& ImageRect, const platform::Graphic& AGraphic) {
  if (!CanRecordImage()) return;
  const TdeRect R = RectToPixels(ImageRect);
  // Passing the preference's own value back in leaves it unchanged.
  const int32_t Index = AddImageResource(AGraphic, FPreferences->UseImagesAsResources());
  AddImageItem(R, Index);
}

void TdeCustomDocumentEngine::DrawImage(double X, double Y, const platform::Graphic& AGraphic) {
  if (!CanRecordImage()) return;
  const double Left = ToPixelsX(X);
  const double Top = ToPixelsY(Y);
  const int32_t Index = AddImageResource(AGraphic, FPreferences->UseImagesAsResources());
  // Converts source pixels to engine units by the input resolution: 300 pixels at an FInputXRes of
  // 150 become 2 * ScreenPixelsPerInch.
  const double W = static_cast<double>(AGraphic.Width()) * ScreenPixelsPerInch / FInputXRes;
  const double H = static_cast<double>(AGraphic.Height()) * ScreenPixelsPerInch / FInputYRes;
  AddImageItem(TdeRect{Left, Top, Left + W, Top + H}, Index);
}

void TdeCustomDocumentEngine::DrawImage(const TdeRect& ImageRect, int32_t Index) {
  if (!CanRecordImage()) return;
  AddImageItem(RectToPixels(ImageRect), Index);
}

void TdeCustomDocumentEngine::AddImageItem(TdeRect R, int32_t Index) {
  R.Left += FBandRect.Left;
  R.Right += FBandRect.Left;
  R.Top += FBandRect.Top;
  R.Bottom += FBandRect.Top;
  const platform::Graphic* G = ImageResource(Index);
  // Only the top left corner is tested, so a picture may reach past the band's right or bottom
  // edge.
  if (G == nullptr || !IsInsideBand(R.Left, R.Top)) return;
  auto Item = std::make_unique<TdeImageItem>(R);
  TdeImageSettings& S = Item->Settings();
  S.Assign(FImageSettings);
  const double gw = G->Width();
  const double gh = G->Height();
  if (S.AutoSize) {
    // A SourceDPI of -1 means no scaling; one of twice ScreenPixelsPerInch gives a scale of 2 and
    // halves the size.
    const double Scale = S.SourceDPI() == -1 ? 1.0 : static_cast<double>(S.SourceDPI()) / ScreenPixelsPerInch;
    // A resolution of 0 would divide by zero; such a picture keeps its pixel size.
    const double Divisor = Scale > 0.0 ? Scale : 1.0;
    Item->SetWidth(gw / Divisor);
    Item->SetHeight(gh / Divisor);
    Item->SetDisplayRect(deRect(Item->X(), Item->Y(), Item->X() + Item->Width(), Item->Y() + Item->Height()));
  } else {
    const TdeRect& D = Item->DisplayRect();
    const double dw = D.Right - D.Left;
    const double dh = D.Bottom - D.Top;
    double w = gw;
    double h = gh;
    const bool Larger = w > dw || h > dh;
    if (S.Stretch || (S.KeepAspectRatio && Larger)) {
      if (S.KeepAspectRatio && w > 0 && h > 0) {
        const double r = w / h;
        // Fits the longer side first and falls back to the other if that overflows. A 200x100
        // picture in a 100x40 box becomes 100x50, too high, and so ends as 80x40.
        if (w > h) {
          w = dw;
          h = dw / r;
          if (h > dh) {
            h = dh;
            w = dh * r;
          }
        } else {
          h = dh;
          w = dh * r;
          if (w > dw) {
            w = dw;
            h = dw / r;
          }
        }
      } else {
        w = dw;
        h = dh;
      }
    } else if (Larger) {
      w = dw;
      h = dh;
    }
    Item->SetWidth(RoundEven(w));
    Item->SetHeight(RoundEven(h));
    if (S.Center) {
      // Centring uses the unrounded size: a width of 80 in a box of 100 moves X by 10.
      Item->SetX(Item->X() + (dw - w) / 2);
      Item->SetY(Item->Y() + (dh - h) / 2);
    }
  }
  if (FImageSettings.IsFrame) {
    Item->SetFrame(FFrame);
    Item->SetPen(FPen);
  }
  Item->SetBrush(FBrush);
  Item->SetIndexNo(Index);
  AddItem(std::move(Item));
}

}  // namespace de
