// The engine's operations that its parts carry out: each hands its call to
// the member part that does it.
#include <memory>
#include <utility>

#include "docengine/bidi_reorder.h"
#include "docengine/document_engine.h"

namespace de {

// Units and the band rectangle.

double TdeCustomDocumentEngine::ToPixelsX(double X) const { return FUnits.ToPixelsX(X); }

// The result carries no band offset. BeginTable adds BandRect().Top to it to get a page position,
// while NewRow and the table DrawImage use it as it stands for a height.
double TdeCustomDocumentEngine::ToPixelsY(double Y) const { return FUnits.ToPixelsY(Y); }

TdeRect TdeCustomDocumentEngine::RectToPixels(const TdeRect& Rect) const { return FUnits.RectToPixels(Rect); }

// The conversion writes back into Points, so the caller's values are pixels afterwards and a
// second call would convert them twice. The const covers the engine alone, not the array.
void TdeCustomDocumentEngine::PointsToPixels(TdePoints& Points, int32_t Count) const {
  FUnits.PointsToPixels(Points, Count);
}

// X and Y are page pixels with the band's origin already added. BeginPara and BeginTable both add
// BandRect() before they ask; an offset measured from the band would be tested against the wrong
// place.
bool TdeCustomDocumentEngine::IsInsideBand(double X, double Y) const { return FUnits.IsInsideBand(X, Y); }

// Item recording.

void TdeCustomDocumentEngine::TextOut(double X, double Y, const std::u16string& Text) {
  FItemRecorder.TextOut(X, Y, Text);
}

// Width follows Y directly and all three are doubles, so swapped arguments compile without a
// warning. The same holds for the coordinates of the other recording calls.
void TdeCustomDocumentEngine::TextOutFitted(double X, double Y, double Width, const std::u16string& Text) {
  FItemRecorder.TextOutFitted(X, Y, Width, Text);
}

void TdeCustomDocumentEngine::TextRect(const TdeRect& Rect, double X, double Y, const std::u16string& Text) {
  FItemRecorder.TextRect(Rect, X, Y, Text);
}

// The parameter TextRect hides the method of the same name inside this body, so a call to that
// method from here would need this-> in front.
void TdeCustomDocumentEngine::TextBox(const TdeRect& TextRect, const std::u16string& Text, TdeHAlignment HAlignment,
                                      TdeVAlignment VAlignment) {
  FItemRecorder.TextBox(TextRect, Text, HAlignment, VAlignment);
}

void TdeCustomDocumentEngine::TextOutPerChar(const std::u16string& Text, int32_t Direction, double X, double Y) {
  FItemRecorder.TextOutPerChar(Text, Direction, X, Y);
}

// Tagged text goes to FTaggedText and not to FItemRecorder, so a change to the plain TextOut path
// in the recorder does not by itself change this call.
void TdeCustomDocumentEngine::HTMLTextOut(double X, double Y, const std::u16string& HTMLText) {
  FTaggedText.HTMLTextOut(X, Y, HTMLText);
}

void TdeCustomDocumentEngine::DrawRichText(TdeRichEditControl& RichEdit, double ALeft, double ATop, double ARight,
                                           double ABottom, int32_t StartPos, int32_t EndPos,
                                           platform::TColor BackgroundColor) {
  FRichText.DrawRichText(RichEdit, ALeft, ATop, ARight, ABottom, StartPos, EndPos, BackgroundColor);
}

// Nothing is thrown away on the way: the part's bool is the sole sign of success that this layer
// gives, so callers have to test it. The overload for a stream works in the same way.
bool TdeCustomDocumentEngine::ExportRichText(const std::u16string& FilePath, double ALeft, double ATop, double ARight,
                                             double ABottom, int32_t StartPos, int32_t EndPos,
                                             platform::TColor BackgroundColor) {
  return FRichText.ExportRichText(FilePath, ALeft, ATop, ARight, ABottom, StartPos, EndPos, BackgroundColor);
}

bool TdeCustomDocumentEngine::ExportRichText(platform::TStream& FileStream, double ALeft, double ATop, double ARight,
                                             double ABottom, int32_t StartPos, int32_t EndPos,
                                             platform::TColor BackgroundColor) {
  return FRichText.ExportRichText(FileStream, ALeft, ATop, ARight, ABottom, StartPos, EndPos, BackgroundColor);
}

// The de:: prefix is needed. Inside the class the plain name finds this two-argument member first,
// which hides the free function that does the work. What Result held before is replaced, not
// appended to.
void TdeCustomDocumentEngine::ReorderBiDiText(const std::u16string& Text, std::u16string& Result) {
  Result = de::ReorderBiDiText(Text);
}

// Ownership passes to the recorder and the caller's pointer is empty afterwards. EndPara still
// sets the height of its last continuation through a raw pointer after this call, so the recorder
// has to keep an added item alive and at the same address.
int32_t TdeCustomDocumentEngine::AddItem(std::unique_ptr<TdeDocumentItem> Item) {
  return FItemRecorder.AddItem(std::move(Item));
}

void TdeCustomDocumentEngine::PlayMetafile(platform::TMetafile& Metafile) { FItemRecorder.PlayMetafile(Metafile); }

void TdeCustomDocumentEngine::PlayMetafile(double X, double Y, platform::TMetafile& Metafile) {
  FItemRecorder.PlayMetafile(X, Y, Metafile);
}

// The three overloads differ in placement alone: none given, a point, or a rectangle. A new
// placement rule belongs in the recorder, where all three end.
void TdeCustomDocumentEngine::PlayMetafile(const TdeRect& DestRect, platform::TMetafile& Metafile) {
  FItemRecorder.PlayMetafile(DestRect, Metafile);
}

// The returned index is what image items store to find their picture. A negative one means there
// is no picture to refer to: the table DrawImage then gives up before it adds a cell.
int32_t TdeCustomDocumentEngine::AddImageResource(const platform::Graphic& AGraphic, bool IsResource) {
  return FItemRecorder.AddImageResource(AGraphic, IsResource);
}

void TdeCustomDocumentEngine::DrawImageStream(const TdeRect& ImageRect, int32_t ImageWidth, int32_t ImageHeight,
                                              platform::TStream& Stream) {
  FItemRecorder.DrawImageStream(ImageRect, ImageWidth, ImageHeight, Stream);
}

void TdeCustomDocumentEngine::DrawGraphicStream(const TdeRect& ImageRect, const platform::Graphic& AGraphic) {
  FItemRecorder.DrawGraphicStream(ImageRect, AGraphic);
}

void TdeCustomDocumentEngine::DrawImage(const TdeRect& ImageRect, const platform::Graphic& AGraphic) {
  FItemRecorder.DrawImage(ImageRect, AGraphic);
}

void TdeCustomDocumentEngine::DrawImage(double X, double Y, const platform::Graphic& AGraphic) {
  FItemRecorder.DrawImage(X, Y, AGraphic);
}

// This overload takes an index instead of a graphic, so a picture already added can be drawn again
// without adding it anew. The index should come from AddImageResource.
void TdeCustomDocumentEngine::DrawImage(const TdeRect& ImageRect, int32_t Index) {
  FItemRecorder.DrawImage(ImageRect, Index);
}

// R is taken by value, so whatever the recorder does with the rectangle cannot reach the caller's
// copy.
void TdeCustomDocumentEngine::AddImageItem(TdeRect R, int32_t Index) { FItemRecorder.AddImageItem(R, Index); }

void TdeCustomDocumentEngine::BeginHeader() { FItemRecorder.BeginHeader(); }

void TdeCustomDocumentEngine::EndHeader() { FItemRecorder.EndHeader(); }

void TdeCustomDocumentEngine::ClearHeader() { FItemRecorder.ClearHeader(); }

void TdeCustomDocumentEngine::BeginFooter() { FItemRecorder.BeginFooter(); }

void TdeCustomDocumentEngine::EndFooter() { FItemRecorder.EndFooter(); }

void TdeCustomDocumentEngine::ClearFooter() { FItemRecorder.ClearFooter(); }

void TdeCustomDocumentEngine::BeginWaterMark() { FItemRecorder.BeginWaterMark(); }

void TdeCustomDocumentEngine::EndWaterMark() { FItemRecorder.EndWaterMark(); }

void TdeCustomDocumentEngine::ClearWaterMark() { FItemRecorder.ClearWaterMark(); }

void TdeCustomDocumentEngine::BeginStamp() { FItemRecorder.BeginStamp(); }

void TdeCustomDocumentEngine::EndStamp() { FItemRecorder.EndStamp(); }

void TdeCustomDocumentEngine::ClearStamp() { FItemRecorder.ClearStamp(); }

int32_t TdeCustomDocumentEngine::SaveEngineState() { return FItemRecorder.SaveEngineState(); }

void TdeCustomDocumentEngine::RestoreEngineState(int32_t Index) { FItemRecorder.RestoreEngineState(Index); }

void TdeCustomDocumentEngine::ClearEngineStates() { FItemRecorder.ClearEngineStates(); }

// Page encoding.

void TdeCustomDocumentEngine::EncodeItems(TdeItemList& List) { FPageEncoder.EncodeItems(List); }

void TdeCustomDocumentEngine::EncodeShapeItem(TdeShapeItem& Item) { FPageEncoder.EncodeShapeItem(Item); }

void TdeCustomDocumentEngine::EncodePolyShapeItem(TdePolyShapeItem& Item) { FPageEncoder.EncodePolyShapeItem(Item); }

// The test is a static function that sees nothing but the list and the number, so it can be asked
// at any time, whatever page is being encoded.
bool TdeCustomDocumentEngine::IsPageToRender(int32_t PageNo) const {
  return TdePageEncoder::IsPageToRender(FPagesToRender, PageNo);
}

// Image conversion.

std::unique_ptr<platform::TMemoryStream> TdeCustomDocumentEngine::BitmapToJPEGStream(platform::Bitmap& Bitmap,
                                                                                     int32_t Quality) {
  // A static conversion: it depends on the two arguments and not on engine settings. The caller
  // owns the returned stream. Bitmap is not const here, unlike in BitmapToPNGStream, so a bitmap
  // that is shared should not be passed without a copy.
  return TdeImageConversion::BitmapToJPEGStream(Bitmap, Quality);
}

std::unique_ptr<TdeExtMemStream> TdeCustomDocumentEngine::BitmapToPNGStream(const platform::Bitmap& Bitmap,
                                                                            platform::TColor TransparentColor) {
  return TdeImageConversion::BitmapToPNGStream(Bitmap, TransparentColor);
}

std::unique_ptr<platform::Bitmap> TdeCustomDocumentEngine::ImageItemToBitmap(const TdeImageItem& Item) {
  return FImageConversion.ImageItemToBitmap(Item);
}

// A converter is built for this one call instead of using FImageConversion, so state kept in that
// member plays no part. It is gone when the call returns, and the result has to stand without it.
// The pixels come back as shared and const: a caller that wants to change them must copy them
// first.
std::shared_ptr<const platform::Bitmap> TdeCustomDocumentEngine::ImageItemPixels(const TdeImageItem& Item) {
  return TdeImageConversion(*this).ImageItemPixels(Item);
}

// The unnamed flag is ignored, so true and false give the same metafile.
std::unique_ptr<platform::TMetafile> TdeCustomDocumentEngine::ImageItemToMetafile(const TdeImageItem& Item, bool) {
  return FImageConversion.ImageItemToMetafile(Item);
}

std::unique_ptr<platform::Bitmap> TdeCustomDocumentEngine::RotatedTextToBitmap(TdeTextItem& Item) {
  return TdeImageConversion::RotatedTextToBitmap(Item);
}

// Shape encoding.

void TdeCustomDocumentEngine::EncodeLine(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen) {
  FShapeEncoder.EncodeLine(X1, Y1, X2, Y2, Pen);
}

// Brush is a pointer and is handed on unchecked, null included. EncodeTableCell uses this call to
// paint a cell's background, passing a clear pen so that no outline appears.
void TdeCustomDocumentEngine::EncodeRectangle(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                                              const platform::TBrush* Brush) {
  FShapeEncoder.EncodeRectangle(X1, Y1, X2, Y2, Pen, Brush);
}

void TdeCustomDocumentEngine::EncodeRoundRect(double X1, double Y1, double X2, double Y2, double X3, double Y3,
                                              const platform::TPen& Pen, const platform::TBrush* Brush) {
  FShapeEncoder.EncodeRoundRect(X1, Y1, X2, Y2, X3, Y3, Pen, Brush);
}

void TdeCustomDocumentEngine::EncodeEllipse(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                                            const platform::TBrush* Brush) {
  FShapeEncoder.EncodeEllipse(X1, Y1, X2, Y2, Pen, Brush);
}

// NoPoints travels beside the container and is not compared with its size here, so the caller must
// keep it within the points that are there.
void TdeCustomDocumentEngine::EncodePolygon(const TdePoints& Points, int32_t NoPoints, bool Closed,
                                            const platform::TPen& Pen, const platform::TBrush* Brush) {
  FShapeEncoder.EncodePolygon(Points, NoPoints, Closed, Pen, Brush);
}

void TdeCustomDocumentEngine::EncodePolyShape(TdePolyShapeItem& Item, bool Closed) {
  FShapeEncoder.EncodePolyShape(Item, Closed);
}

// The four points are passed on in the order given, and since they share one type a mix-up
// compiles. Pies and chords take the same four and add a brush.
void TdeCustomDocumentEngine::EncodeArc(const TdePoint& P1, const TdePoint& P2, const TdePoint& P3, const TdePoint& P4,
                                        const platform::TPen& Pen) {
  FShapeEncoder.EncodeArc(P1, P2, P3, P4, Pen);
}

void TdeCustomDocumentEngine::EncodePie(const TdePoint& P1, const TdePoint& P2, const TdePoint& P3, const TdePoint& P4,
                                        const platform::TPen& Pen, const platform::TBrush* Brush) {
  FShapeEncoder.EncodePie(P1, P2, P3, P4, Pen, Brush);
}

void TdeCustomDocumentEngine::EncodeChord(const TdePoint& P1, const TdePoint& P2, const TdePoint& P3,
                                          const TdePoint& P4, const platform::TPen& Pen,
                                          const platform::TBrush* Brush) {
  FShapeEncoder.EncodeChord(P1, P2, P3, P4, Pen, Brush);
}

// There is no brush among the parameters, so a curve drawn this way is stroked with Pen and has no
// fill to choose.
void TdeCustomDocumentEngine::EncodePolyBezier(const TdePoints& Points, int32_t NoPoints, const platform::TPen& Pen) {
  FShapeEncoder.EncodePolyBezier(Points, NoPoints, Pen);
}

void TdeCustomDocumentEngine::EncodePolyPolygon(TdePolyPolygonItem& Item) { FShapeEncoder.EncodePolyPolygon(Item); }

}  // namespace de
