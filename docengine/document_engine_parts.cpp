// The engine's operations that its parts carry out: each hands its call to
// the part of the same name, which works on the engine's state.
#include <memory>
#include <utility>

#include "docengine/bidi_reorder.h"
#include "docengine/document_engine.h"
#include "docengine/engine_units.h"
#include "docengine/image_conversion.h"
#include "docengine/item_recorder.h"
#include "docengine/page_encoder.h"
#include "docengine/shape_encoder.h"
#include "docengine/rich_text.h"
#include "docengine/tagged_text.h"

namespace de {

// Units and the band rectangle.

double TdeCustomDocumentEngine::ToPixelsX(double X) const { return TdeEngineUnits(*this).ToPixelsX(X); }

double TdeCustomDocumentEngine::ToPixelsY(double Y) const { return TdeEngineUnits(*this).ToPixelsY(Y); }

TdeRect TdeCustomDocumentEngine::RectToPixels(const TdeRect& Rect) const {
  return TdeEngineUnits(*this).RectToPixels(Rect);
}

void TdeCustomDocumentEngine::PointsToPixels(TdePoints& Points, int32_t Count) const {
  TdeEngineUnits(*this).PointsToPixels(Points, Count);
}

bool TdeCustomDocumentEngine::IsInsideBand(double X, double Y) const {
  return TdeEngineUnits(*this).IsInsideBand(X, Y);
}

// Item recording.

void TdeCustomDocumentEngine::TextOut(double X, double Y, const std::u16string& Text) {
  TdeItemRecorder(*this).TextOut(X, Y, Text);
}

void TdeCustomDocumentEngine::TextOutFitted(double X, double Y, double Width, const std::u16string& Text) {
  TdeItemRecorder(*this).TextOutFitted(X, Y, Width, Text);
}

void TdeCustomDocumentEngine::TextRect(const TdeRect& Rect, double X, double Y, const std::u16string& Text) {
  TdeItemRecorder(*this).TextRect(Rect, X, Y, Text);
}

void TdeCustomDocumentEngine::TextBox(const TdeRect& TextRect, const std::u16string& Text, TdeHAlignment HAlignment,
                                      TdeVAlignment VAlignment) {
  TdeItemRecorder(*this).TextBox(TextRect, Text, HAlignment, VAlignment);
}

void TdeCustomDocumentEngine::TextOutPerChar(const std::u16string& Text, int32_t Direction, double X, double Y) {
  TdeItemRecorder(*this).TextOutPerChar(Text, Direction, X, Y);
}

void TdeCustomDocumentEngine::HTMLTextOut(double X, double Y, const std::u16string& HTMLText) {
  TdeTaggedText(*this).HTMLTextOut(X, Y, HTMLText);
}

void TdeCustomDocumentEngine::DrawRichText(TdeRichEditControl& RichEdit, double ALeft, double ATop, double ARight,
                                           double ABottom, int32_t StartPos, int32_t EndPos,
                                           platform::TColor BackgroundColor) {
  TdeRichText(*this).DrawRichText(RichEdit, ALeft, ATop, ARight, ABottom, StartPos, EndPos, BackgroundColor);
}

bool TdeCustomDocumentEngine::ExportRichText(const std::u16string& FilePath, double ALeft, double ATop, double ARight,
                                             double ABottom, int32_t StartPos, int32_t EndPos,
                                             platform::TColor BackgroundColor) {
  return TdeRichText(*this).ExportRichText(FilePath, ALeft, ATop, ARight, ABottom, StartPos, EndPos,
                                           BackgroundColor);
}

bool TdeCustomDocumentEngine::ExportRichText(platform::TStream& FileStream, double ALeft, double ATop, double ARight,
                                             double ABottom, int32_t StartPos, int32_t EndPos,
                                             platform::TColor BackgroundColor) {
  return TdeRichText(*this).ExportRichText(FileStream, ALeft, ATop, ARight, ABottom, StartPos, EndPos,
                                           BackgroundColor);
}

void TdeCustomDocumentEngine::ReorderBiDiText(const std::u16string& Text, std::u16string& Result) {
  Result = de::ReorderBiDiText(Text);
}

int32_t TdeCustomDocumentEngine::AddItem(std::unique_ptr<TdeDocumentItem> Item) {
  return TdeItemRecorder(*this).AddItem(std::move(Item));
}

void TdeCustomDocumentEngine::PlayMetafile(platform::TMetafile& Metafile) {
  TdeItemRecorder(*this).PlayMetafile(Metafile);
}

void TdeCustomDocumentEngine::PlayMetafile(double X, double Y, platform::TMetafile& Metafile) {
  TdeItemRecorder(*this).PlayMetafile(X, Y, Metafile);
}

void TdeCustomDocumentEngine::PlayMetafile(const TdeRect& DestRect, platform::TMetafile& Metafile) {
  TdeItemRecorder(*this).PlayMetafile(DestRect, Metafile);
}

int32_t TdeCustomDocumentEngine::AddImageResource(const platform::Graphic& AGraphic, bool IsResource) {
  return TdeItemRecorder(*this).AddImageResource(AGraphic, IsResource);
}

void TdeCustomDocumentEngine::DrawImageStream(const TdeRect& ImageRect, int32_t ImageWidth, int32_t ImageHeight,
                                              platform::TStream& Stream) {
  TdeItemRecorder(*this).DrawImageStream(ImageRect, ImageWidth, ImageHeight, Stream);
}

void TdeCustomDocumentEngine::DrawGraphicStream(const TdeRect& ImageRect, const platform::Graphic& AGraphic) {
  TdeItemRecorder(*this).DrawGraphicStream(ImageRect, AGraphic);
}

void TdeCustomDocumentEngine::DrawImage(const TdeRect& ImageRect, const platform::Graphic& AGraphic) {
  TdeItemRecorder(*this).DrawImage(ImageRect, AGraphic);
}

void TdeCustomDocumentEngine::DrawImage(double X, double Y, const platform::Graphic& AGraphic) {
  TdeItemRecorder(*this).DrawImage(X, Y, AGraphic);
}

void TdeCustomDocumentEngine::DrawImage(const TdeRect& ImageRect, int32_t Index) {
  TdeItemRecorder(*this).DrawImage(ImageRect, Index);
}

void TdeCustomDocumentEngine::AddImageItem(TdeRect R, int32_t Index) { TdeItemRecorder(*this).AddImageItem(R, Index); }

void TdeCustomDocumentEngine::BeginHeader() { TdeItemRecorder(*this).BeginHeader(); }

void TdeCustomDocumentEngine::EndHeader() { TdeItemRecorder(*this).EndHeader(); }

void TdeCustomDocumentEngine::ClearHeader() { TdeItemRecorder(*this).ClearHeader(); }

void TdeCustomDocumentEngine::BeginFooter() { TdeItemRecorder(*this).BeginFooter(); }

void TdeCustomDocumentEngine::EndFooter() { TdeItemRecorder(*this).EndFooter(); }

void TdeCustomDocumentEngine::ClearFooter() { TdeItemRecorder(*this).ClearFooter(); }

void TdeCustomDocumentEngine::BeginWaterMark() { TdeItemRecorder(*this).BeginWaterMark(); }

void TdeCustomDocumentEngine::EndWaterMark() { TdeItemRecorder(*this).EndWaterMark(); }

void TdeCustomDocumentEngine::ClearWaterMark() { TdeItemRecorder(*this).ClearWaterMark(); }

void TdeCustomDocumentEngine::BeginStamp() { TdeItemRecorder(*this).BeginStamp(); }

void TdeCustomDocumentEngine::EndStamp() { TdeItemRecorder(*this).EndStamp(); }

void TdeCustomDocumentEngine::ClearStamp() { TdeItemRecorder(*this).ClearStamp(); }

int32_t TdeCustomDocumentEngine::SaveEngineState() { return TdeItemRecorder(*this).SaveEngineState(); }

void TdeCustomDocumentEngine::RestoreEngineState(int32_t Index) { TdeItemRecorder(*this).RestoreEngineState(Index); }

void TdeCustomDocumentEngine::ClearEngineStates() { TdeItemRecorder(*this).ClearEngineStates(); }

void TdeCustomDocumentEngine::SetWorkingPage(int32_t PageNo) { TdeItemRecorder(*this).SetWorkingPage(PageNo); }

// Page encoding.

void TdeCustomDocumentEngine::RenderPage() { TdePageEncoder(*this).RenderPage(); }

void TdeCustomDocumentEngine::EncodeItems(TdeItemList& List) { TdePageEncoder(*this).EncodeItems(List); }

void TdeCustomDocumentEngine::EncodeShapeItem(TdeShapeItem& Item) { TdePageEncoder(*this).EncodeShapeItem(Item); }

void TdeCustomDocumentEngine::EncodePolyShapeItem(TdePolyShapeItem& Item) {
  TdePageEncoder(*this).EncodePolyShapeItem(Item);
}

bool TdeCustomDocumentEngine::IsPageToRender(int32_t PageNo) const {
  return TdePageEncoder::IsPageToRender(FPagesToRender, PageNo);
}

// Image conversion.

std::unique_ptr<platform::TMemoryStream> TdeCustomDocumentEngine::BitmapToJPEGStream(platform::Bitmap& Bitmap,
                                                                                     int32_t Quality) {
  return TdeImageConversion::BitmapToJPEGStream(Bitmap, Quality);
}

std::unique_ptr<TdeExtMemStream> TdeCustomDocumentEngine::BitmapToPNGStream(const platform::Bitmap& Bitmap,
                                                                            platform::TColor TransparentColor) {
  return TdeImageConversion::BitmapToPNGStream(Bitmap, TransparentColor);
}

std::unique_ptr<platform::Bitmap> TdeCustomDocumentEngine::ImageItemToBitmap(const TdeImageItem& Item) {
  return TdeImageConversion(*this).ImageItemToBitmap(Item);
}

std::shared_ptr<const platform::Bitmap> TdeCustomDocumentEngine::ImageItemPixels(const TdeImageItem& Item) {
  return TdeImageConversion(*this).ImageItemPixels(Item);
}

std::unique_ptr<platform::TMetafile> TdeCustomDocumentEngine::ImageItemToMetafile(const TdeImageItem& Item, bool) {
  return TdeImageConversion(*this).ImageItemToMetafile(Item);
}

std::unique_ptr<platform::Bitmap> TdeCustomDocumentEngine::RotatedTextToBitmap(TdeTextItem& Item) {
  return TdeImageConversion::RotatedTextToBitmap(Item);
}

// Shape encoding.

void TdeCustomDocumentEngine::EncodeLine(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen) {
  TdeShapeEncoder(*this).EncodeLine(X1, Y1, X2, Y2, Pen);
}

void TdeCustomDocumentEngine::EncodeRectangle(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                                              const platform::TBrush* Brush) {
  TdeShapeEncoder(*this).EncodeRectangle(X1, Y1, X2, Y2, Pen, Brush);
}

void TdeCustomDocumentEngine::EncodeRoundRect(double X1, double Y1, double X2, double Y2, double X3, double Y3,
                                              const platform::TPen& Pen, const platform::TBrush* Brush) {
  TdeShapeEncoder(*this).EncodeRoundRect(X1, Y1, X2, Y2, X3, Y3, Pen, Brush);
}

void TdeCustomDocumentEngine::EncodeEllipse(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                                            const platform::TBrush* Brush) {
  TdeShapeEncoder(*this).EncodeEllipse(X1, Y1, X2, Y2, Pen, Brush);
}

void TdeCustomDocumentEngine::EncodePolygon(const TdePoints& Points, int32_t NoPoints, bool Closed,
                                            const platform::TPen& Pen, const platform::TBrush* Brush) {
  TdeShapeEncoder(*this).EncodePolygon(Points, NoPoints, Closed, Pen, Brush);
}

void TdeCustomDocumentEngine::EncodePolyShape(TdePolyShapeItem& Item, bool Closed) {
  TdeShapeEncoder(*this).EncodePolyShape(Item, Closed);
}

void TdeCustomDocumentEngine::EncodeArc(const TdePoint& P1, const TdePoint& P2, const TdePoint& P3,
                                        const TdePoint& P4, const platform::TPen& Pen) {
  TdeShapeEncoder(*this).EncodeArc(P1, P2, P3, P4, Pen);
}

void TdeCustomDocumentEngine::EncodePie(const TdePoint& P1, const TdePoint& P2, const TdePoint& P3,
                                        const TdePoint& P4, const platform::TPen& Pen,
                                        const platform::TBrush* Brush) {
  TdeShapeEncoder(*this).EncodePie(P1, P2, P3, P4, Pen, Brush);
}

void TdeCustomDocumentEngine::EncodeChord(const TdePoint& P1, const TdePoint& P2, const TdePoint& P3,
                                          const TdePoint& P4, const platform::TPen& Pen,
                                          const platform::TBrush* Brush) {
  TdeShapeEncoder(*this).EncodeChord(P1, P2, P3, P4, Pen, Brush);
}

void TdeCustomDocumentEngine::EncodePolyBezier(const TdePoints& Points, int32_t NoPoints, const platform::TPen& Pen) {
  TdeShapeEncoder(*this).EncodePolyBezier(Points, NoPoints, Pen);
}

void TdeCustomDocumentEngine::EncodePolyPolygon(TdePolyPolygonItem& Item) {
  TdeShapeEncoder(*this).EncodePolyPolygon(Item);
}

}  // namespace de
