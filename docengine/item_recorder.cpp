// The text the item recorder records: runs, clipped runs, text boxes and
// runs a character at a time; the placing of items in their lists; and the
// playing of metafiles.
#include "docengine/item_recorder.h"

#include <cmath>
#include <memory>
#include <string>

#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "docengine/metafile_processor.h"

namespace de {

void TdeItemRecorder::TextOut(double X, double Y, const std::u16string& Text) {
  FEngine.TextOutFitted(X, Y, 0.0, Text);
}

std::unique_ptr<TdeTextItem> TdeItemRecorder::NewBandTextItem(double X, double Y, const std::u16string& Text) {
  if (!FEngine.CanRecordText()) return nullptr;
  FEngine.SetNoSorting(false);
  const double PX = FEngine.ToPixelsX(X) + FEngine.BandRect().Left;
  const double PY = FEngine.ToPixelsY(Y) + FEngine.BandRect().Top;
  if (!FEngine.IsInsideBand(PX, PY)) return nullptr;
  return FEngine.NewTextItem(PX, PY, Text);
}

void TdeItemRecorder::TextOutFitted(double X, double Y, double Width, const std::u16string& Text) {
  std::unique_ptr<TdeTextItem> Item = NewBandTextItem(X, Y, Text);
  if (Item == nullptr) return;
  Item->SetBiDiMode(FEngine.BiDiMode());
  if (std::isfinite(Width) && Width > 0) Item->SetFitWidth(FEngine.ToPixelsX(Width));
  AddItem(std::move(Item));
}

void TdeItemRecorder::TextRect(const TdeRect& Rect, double X, double Y, const std::u16string& Text) {
  std::unique_ptr<TdeTextItem> Item = NewBandTextItem(X, Y, Text);
  if (Item == nullptr) return;
  Item->SetIsClipRect(true);
  Item->SetClipRect(FEngine.RectToPixels(Rect));
  AddItem(std::move(Item));
}

void TdeItemRecorder::TextBox(const TdeRect& TextRect, const std::u16string& Text, TdeHAlignment HAlignment,
                              TdeVAlignment VAlignment) {
  if (!FEngine.CanRecordText()) return;
  FEngine.SetNoSorting(false);
  TdeRect R = FEngine.RectToPixels(TextRect);
  R.Left += FEngine.BandRect().Left;
  R.Top += FEngine.BandRect().Top;
  if (!FEngine.IsInsideBand(R.Left, R.Top)) return;
  R.Right = std::min(R.Right + FEngine.BandRect().Left, FEngine.BandRect().Right);
  R.Bottom = std::min(R.Bottom + FEngine.BandRect().Top, FEngine.BandRect().Bottom);
  auto Item = std::make_unique<TdeTextBoxItem>();
  Item->SetX(R.Left);
  Item->SetY(R.Top);
  Item->SetFont(FEngine.Font());
  Item->SetBrush(FEngine.Brush());
  Item->SetPen(FEngine.Pen());
  Item->SetFrame(FEngine.Frame());
  Item->SetBoxWidth(R.Right - R.Left);
  Item->SetBoxHeight(R.Bottom - R.Top);
  Item->SetHAlign(HAlignment);
  Item->SetVAlign(VAlignment);
  const TdeRect& Margin = FEngine.Frame().StoredInternalMargin();
  const double W = Item->BoxWidth() - Margin.Left - Margin.Right;
  FEngine.WrapText(FEngine.EvaluateVariables(Text, false), Item->Lines(), W, W, false, Item->Font());
  AddItem(std::move(Item));
}

void TdeItemRecorder::TextOutPerChar(const std::u16string& Text, int32_t Direction, double X, double Y) {
  const double H = FEngine.TextHeight(Text);
  const double A = DegToRad(FEngine.TextRotation());
  const double Sign = Direction == 1 ? 1.0 : -1.0;
  for (char16_t C : Text) {
    FEngine.TextOut(X, Y, std::u16string(1, C));
    X += Sign * std::sin(A) * H;
    Y += Sign * std::cos(A) * H;
  }
}

int32_t TdeItemRecorder::AddItem(std::unique_ptr<TdeDocumentItem> Item) {
  TdeItemList* List = FCurrentDocumentItemList;
  const TdeDocumentItem* Raw = Item.get();
  if (FEngine.SortsTextItems() && dynamic_cast<const TdeTextItem*>(Raw) && !dynamic_cast<const TdeTextBoxItem*>(Raw))
    List = FCurrentTextItemList;
  if (!List) return -1;
  List->push_back(std::move(Item));
  return static_cast<int32_t>(List->size()) - 1;
}

void TdeItemRecorder::PlayMetafile(platform::TMetafile& Metafile) {
  if (!FEngine.IsDocumentStarted()) return;
  FEngine.SetNoSorting(false);
  FEngine.EncodeMetafile(Metafile, 0, 0);
}

void TdeItemRecorder::PlayMetafile(double X, double Y, platform::TMetafile& Metafile) {
  if (!FEngine.IsDocumentStarted()) return;
  FEngine.SetNoSorting(false);
  FEngine.EncodeMetafile(Metafile, FEngine.ToPixelsX(X), FEngine.ToPixelsY(Y));
}

// The metafile's drawing is stretched onto the rectangle in page pixels, at
// the engine's unit and not the input resolution, without the band origin.
void TdeItemRecorder::PlayMetafile(const TdeRect& DestRect, platform::TMetafile& Metafile) {
  if (!FEngine.IsDocumentStarted()) return;
  FEngine.SetNoSorting(false);
  const double F = FEngine.NativeConversionFactor();
  const TdeRect R{std::nearbyint(DestRect.Left * F), std::nearbyint(DestRect.Top * F),
                  std::nearbyint(DestRect.Right * F), std::nearbyint(DestRect.Bottom * F)};
  FEngine.EncodeStretchedMetafile(Metafile, R);
}

}  // namespace de
