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
  // A width of 0 stands for no fitting, since TextOutFitted sets a fit width only when it is
  // positive.
  FEngine.TextOutFitted(X, Y, 0.0, Text);
}

std::unique_ptr<TdeTextItem> TdeItemRecorder::NewBandTextItem(double X, double Y, const std::u16string& Text) {
  if (!FEngine.CanRecordText()) return nullptr;
  FEngine.SetNoSorting(false);
  // The band origin is added before the test because IsInsideBand is given positions that include
  // it, here as in TextBox.
  const double px = FEngine.ToPixelsX(X) + FEngine.BandRect().Left;
  const double py = FEngine.ToPixelsY(Y) + FEngine.BandRect().Top;
  if (!FEngine.IsInsideBand(px, py)) return nullptr;
  return FEngine.NewTextItem(px, py, Text);
}

void TdeItemRecorder::TextOutFitted(double X, double Y, double Width, const std::u16string& Text) {
  std::unique_ptr<TdeTextItem> item = NewBandTextItem(X, Y, Text);
  if (item == nullptr) return;
  item->SetBiDiMode(FEngine.BiDiMode());
  // An infinite, NaN, zero or negative width leaves the item without a fit width; the item is
  // still recorded.
  if (std::isfinite(Width) && Width > 0) item->SetFitWidth(FEngine.ToPixelsX(Width));
  AddItem(std::move(item));
}

void TdeItemRecorder::TextRect(const TdeRect& Rect, double X, double Y, const std::u16string& Text) {
  std::unique_ptr<TdeTextItem> item = NewBandTextItem(X, Y, Text);
  if (item == nullptr) return;
  item->SetIsClipRect(true);
  item->SetClipRect(FEngine.RectToPixels(Rect));
  AddItem(std::move(item));
}

void TdeItemRecorder::TextBox(const TdeRect& TextRect, const std::u16string& Text, TdeHAlignment HAlignment,
                              TdeVAlignment VAlignment) {
  if (!FEngine.CanRecordText()) return;
  FEngine.SetNoSorting(false);
  TdeRect r = FEngine.RectToPixels(TextRect);
  r.Left += FEngine.BandRect().Left;
  r.Top += FEngine.BandRect().Top;
  // Tested before the right and bottom edges are cut, so a box is dropped for where it starts and
  // never for where it ends.
  if (!FEngine.IsInsideBand(r.Left, r.Top)) return;
  // Cuts the box at the band's edge. With a band from 20 to 300, a box from 50 to 400 starts at
  // 70, ends at 300 instead of 420, and is 230 wide.
  r.Right = std::min(r.Right + FEngine.BandRect().Left, FEngine.BandRect().Right);
  r.Bottom = std::min(r.Bottom + FEngine.BandRect().Top, FEngine.BandRect().Bottom);
  auto item = std::make_unique<TdeTextBoxItem>();
  item->SetX(r.Left);
  item->SetY(r.Top);
  item->SetFont(FEngine.Font());
  item->SetBrush(FEngine.Brush());
  item->SetPen(FEngine.Pen());
  item->SetFrame(FEngine.Frame());
  item->SetBoxWidth(r.Right - r.Left);
  item->SetBoxHeight(r.Bottom - r.Top);
  item->SetHAlign(HAlignment);
  item->SetVAlign(VAlignment);
  const TdeRect& margin = FEngine.Frame().StoredInternalMargin();
  // Text wraps inside the frame's margins: a box 230 wide with margins of 5 on both sides leaves
  // 220. The cut width is used, so lines break at the visible edge.
  const double w = item->BoxWidth() - margin.Left - margin.Right;
  FEngine.WrapText(FEngine.EvaluateVariables(Text, false), item->Lines(), w, w, false, item->Font());
  AddItem(std::move(item));
}

// Places each character one text height from the last, along a line set by the rotation. At 0
// degrees only Y changes, at 90 degrees only X; a Direction other than 1 runs the opposite way.
// The height is measured once for the whole text, which keeps the steps equal.
void TdeItemRecorder::TextOutPerChar(const std::u16string& Text, int32_t Direction, double X, double Y) {
  const double h = FEngine.TextHeight(Text);
  const double a = DegToRad(FEngine.TextRotation());
  const double sign = Direction == 1 ? 1.0 : -1.0;
  for (char16_t c : Text) {
    FEngine.TextOut(X, Y, std::u16string(1, c));
    X += sign * std::sin(a) * h;
    Y += sign * std::cos(a) * h;
  }
}

int32_t TdeItemRecorder::AddItem(std::unique_ptr<TdeDocumentItem> Item) {
  TdeItemList* list = FCurrentDocumentItemList;
  const TdeDocumentItem* raw = Item.get();
  // Sorted text goes to its own list, but text boxes stay with the other items. The type has to be
  // tested before the move below, which gives the item away.
  if (FEngine.SortsTextItems() && dynamic_cast<const TdeTextItem*>(raw) && !dynamic_cast<const TdeTextBoxItem*>(raw))
    list = FCurrentTextItemList;
  // With no list to record into, the item is freed on return. Otherwise the result is an index
  // within the chosen list, so text and document items are numbered separately.
  if (!list) return -1;
  list->push_back(std::move(Item));
  return static_cast<int32_t>(list->size()) - 1;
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
  const double f = FEngine.NativeConversionFactor();
  // Edges are rounded one by one, not the size, so rectangles that share an edge still meet. In
  // the default rounding mode halves go to even: with a factor of 2.5, 9 gives 22 and 11 gives 28.
  const TdeRect r{std::nearbyint(DestRect.Left * f), std::nearbyint(DestRect.Top * f),
                  std::nearbyint(DestRect.Right * f), std::nearbyint(DestRect.Bottom * f)};
  FEngine.EncodeStretchedMetafile(Metafile, r);
}

}  // namespace de
