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
  const TdeRect r = FEngine.RectToPixels(ImageRect);
  const int32_t index = AddImageResource(AGraphic, FEngine.Preferences().UseImagesAsResources());
  if (AddImageItem(r, index)) ReleaseSingleUse(index);
}

void TdeItemRecorder::DrawImage(double X, double Y, const platform::Graphic& AGraphic) {
  if (!FEngine.CanRecordImage()) return;
  const double left = FEngine.ToPixelsX(X);
  const double top = FEngine.ToPixelsY(Y);
  const int32_t index = AddImageResource(AGraphic, FEngine.Preferences().UseImagesAsResources());
  const double w = static_cast<double>(AGraphic.Width()) * ScreenPixelsPerInch / FEngine.InputXRes();
  const double h = static_cast<double>(AGraphic.Height()) * ScreenPixelsPerInch / FEngine.InputYRes();
  if (AddImageItem(TdeRect{left, top, left + w, top + h}, index)) ReleaseSingleUse(index);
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
  const TdeRect r = FEngine.RectToPixels(ImageRect);
  auto item = std::make_unique<TdeImageStream>(r);
  item->SetX(r.Left);
  item->SetY(r.Top);
  item->SetDisplayRect(r);
  item->Stream().CopyFrom(Stream, 0);
  item->SetImageWidth(ImageWidth);
  item->SetImageHeight(ImageHeight);
  item->Settings().Assign(FEngine.ImageSettings());
  // The resource entry is the picture the stream holds, for the encoders
  // that read an item's picture; bytes of no known format leave it empty.
  platform::Graphic picture;
  std::string error;
  const bool known = picture.LoadFromBytes(item->Stream().Data(), error);
  FImageResourceList.push_back(known ? std::make_unique<platform::Graphic>(std::move(picture)) : nullptr);
  item->SetIndexNo(static_cast<int32_t>(FImageResourceList.size()) - 1);
  AddItem(std::move(item));
}

void TdeItemRecorder::DrawGraphicStream(const TdeRect& ImageRect, const platform::Graphic& AGraphic) {
  platform::TMemoryStream saved;
  if (!AGraphic.Empty()) saved.WriteString(AGraphic.Bytes());
  DrawImageStream(ImageRect, AGraphic.Width(), AGraphic.Height(), saved);
}

bool TdeItemRecorder::AddImageItem(TdeRect R, int32_t Index) {
  R.Left += FEngine.BandRect().Left;
  R.Right += FEngine.BandRect().Left;
  R.Top += FEngine.BandRect().Top;
  R.Bottom += FEngine.BandRect().Top;
  const platform::Graphic* g = FEngine.GetImageResource(Index);
  if (g == nullptr || !FEngine.IsInsideBand(R.Left, R.Top)) return false;
  auto item = std::make_unique<TdeImageItem>(R);
  TdeImageSettings& s = item->Settings();
  s.Assign(FEngine.ImageSettings());
  const double gw = g->Width();
  const double gh = g->Height();
  if (s.AutoSize) {
    const double scale = s.SourceDPI() == -1 ? 1.0 : static_cast<double>(s.SourceDPI()) / ScreenPixelsPerInch;
    // A resolution of 0 would divide by zero; such a picture keeps its pixel size.
    const double divisor = scale > 0.0 ? scale : 1.0;
    item->SetWidth(gw / divisor);
    item->SetHeight(gh / divisor);
    item->SetDisplayRect(deRect(item->X(), item->Y(), item->X() + item->Width(), item->Y() + item->Height()));
  } else {
    const TdeRect& d = item->DisplayRect();
    const double dw = d.Right - d.Left;
    const double dh = d.Bottom - d.Top;
    double w = gw;
    double h = gh;
    const bool larger = w > dw || h > dh;
    if (s.Stretch || (s.KeepAspectRatio && larger)) {
      if (s.KeepAspectRatio && w > 0 && h > 0) {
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
    } else if (larger) {
      w = dw;
      h = dh;
    }
    item->SetWidth(RoundEven(w));
    item->SetHeight(RoundEven(h));
    if (s.Center) {
      item->SetX(item->X() + (dw - w) / 2);
      item->SetY(item->Y() + (dh - h) / 2);
    }
  }
  if (FEngine.ImageSettings().IsFrame) {
    item->SetFrame(FEngine.Frame());
    item->SetPen(FEngine.Pen());
  }
  item->SetBrush(FEngine.Brush());
  item->SetIndexNo(Index);
  FEngine.PrepareImage(*item);
  const bool prepared = item->Prepared() != nullptr;
  AddItem(std::move(item));
  return prepared;
}

}  // namespace de
