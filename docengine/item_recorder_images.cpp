// The pictures the item recorder records: image resources and image items
// placed by the image settings.
#include "docengine/item_recorder.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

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

int32_t TdeItemRecorder::AddImageResource(const platform::Graphic& AGraphic, bool IsResource) {
  if (!FEngine.IsDocumentStarted() || !FEngine.Capabilities().Contains(TdeCapabilityKind::ckImage)) return -1;
  FEngine.Preferences().SetUseImagesAsResources(IsResource);
  if (!IsCopyable(AGraphic)) {
    FEngine.ReportError(EUnsupportedGraphics(kUnknownGraphicsFormat));
    return -1;
  }
  FImageResourceList.push_back(std::make_unique<platform::Graphic>(AGraphic));
  return static_cast<int32_t>(FImageResourceList.size()) - 1;
}

void TdeItemRecorder::DrawImage(const TdeRect& ImageRect, const platform::Graphic& AGraphic) {
  if (!FEngine.CanRecordImage()) return;
  const TdeRect R = FEngine.RectToPixels(ImageRect);
  const int32_t Index = AddImageResource(AGraphic, FEngine.Preferences().UseImagesAsResources());
  if (AddImageItem(R, Index)) ReleaseSingleUse(Index);
}

void TdeItemRecorder::DrawImage(double X, double Y, const platform::Graphic& AGraphic) {
  if (!FEngine.CanRecordImage()) return;
  const double Left = FEngine.ToPixelsX(X);
  const double Top = FEngine.ToPixelsY(Y);
  const int32_t Index = AddImageResource(AGraphic, FEngine.Preferences().UseImagesAsResources());
  const double W = static_cast<double>(AGraphic.Width()) * ScreenPixelsPerInch / FEngine.InputXRes();
  const double H = static_cast<double>(AGraphic.Height()) * ScreenPixelsPerInch / FEngine.InputYRes();
  if (AddImageItem(TdeRect{Left, Top, Left + W, Top + H}, Index)) ReleaseSingleUse(Index);
}

void TdeItemRecorder::ReleaseSingleUse(int32_t Index) {
  // A picture not kept as a resource serves the one item drawn with it, and
  // that item's picture is made: holding the whole picture on to the end of
  // the document would make memory grow with every page.
  if (FEngine.Preferences().UseImagesAsResources()) return;
  FImageResourceList[static_cast<size_t>(Index)].reset();
}

void TdeItemRecorder::DrawImage(const TdeRect& ImageRect, int32_t Index) {
  if (!FEngine.CanRecordImage()) return;
  AddImageItem(FEngine.RectToPixels(ImageRect), Index);
}

void TdeItemRecorder::DrawImageStream(const TdeRect& ImageRect, int32_t ImageWidth, int32_t ImageHeight,
                                      platform::TStream& Stream) {
  if (!FEngine.CanRecordImage()) return;
  const TdeRect R = FEngine.RectToPixels(ImageRect);
  auto Item = std::make_unique<TdeImageStream>(R);
  Item->SetX(R.Left);
  Item->SetY(R.Top);
  Item->SetDisplayRect(R);
  Item->Stream().CopyFrom(Stream, 0);
  Item->SetImageWidth(ImageWidth);
  Item->SetImageHeight(ImageHeight);
  Item->Settings().Assign(FEngine.ImageSettings());
  // The resource entry is the picture the stream holds, for the encoders
  // that read an item's picture; bytes of no known format leave it empty.
  platform::Graphic Picture;
  std::string Error;
  const bool Known = Picture.LoadFromBytes(Item->Stream().Data(), Error);
  FImageResourceList.push_back(Known ? std::make_unique<platform::Graphic>(std::move(Picture)) : nullptr);
  Item->SetIndexNo(static_cast<int32_t>(FImageResourceList.size()) - 1);
  AddItem(std::move(Item));
}

void TdeItemRecorder::DrawGraphicStream(const TdeRect& ImageRect, const platform::Graphic& AGraphic) {
  platform::TMemoryStream Saved;
  if (!AGraphic.Empty()) Saved.WriteString(AGraphic.Bytes());
  DrawImageStream(ImageRect, AGraphic.Width(), AGraphic.Height(), Saved);
}

bool TdeItemRecorder::AddImageItem(TdeRect R, int32_t Index) {
  R.Left += FEngine.BandRect().Left;
  R.Right += FEngine.BandRect().Left;
  R.Top += FEngine.BandRect().Top;
  R.Bottom += FEngine.BandRect().Top;
  const platform::Graphic* G = FEngine.ImageResource(Index);
  if (G == nullptr || !FEngine.IsInsideBand(R.Left, R.Top)) return false;
  auto Item = std::make_unique<TdeImageItem>(R);
  TdeImageSettings& S = Item->Settings();
  S.Assign(FEngine.ImageSettings());
  const double gw = G->Width();
  const double gh = G->Height();
  if (S.AutoSize) {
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
      Item->SetX(Item->X() + (dw - w) / 2);
      Item->SetY(Item->Y() + (dh - h) / 2);
    }
  }
  if (FEngine.ImageSettings().IsFrame) {
    Item->SetFrame(FEngine.Frame());
    Item->SetPen(FEngine.Pen());
  }
  Item->SetBrush(FEngine.Brush());
  Item->SetIndexNo(Index);
  FEngine.PrepareImage(*Item);
  const bool Prepared = Item->Prepared() != nullptr;
  AddItem(std::move(Item));
  return Prepared;
}

}  // namespace de
