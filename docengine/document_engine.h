// The document engine: records drawing calls as items per page and band, and
// at EndDoc renders every page through the encoder operations that an output
// format overrides.
//
// TdeCustomDocumentEngine is the face of its parts, each a member made with
// the engine and holding the state that is its own: its units
// (engine_units.h), its item recording with the bands, the saved states, the
// current lists and the image resources (item_recorder.h), its page encoding
// (page_encoder.h), its drawing of shapes (shape_encoder.h), its image
// conversion (image_conversion.h), its tagged text (tagged_text.h) and its
// rich text (rich_text.h) carry out the operations of the same names, which
// hand their calls to them (document_engine_parts.cpp). The face keeps what
// several parts share: the pages, the drawing attributes and the settings.
// The lifecycle, the output files and the properties are in
// document_engine.cpp; the default text encoders and text measuring in
// document_engine_text.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "docengine/bands.h"
#include "docengine/base_component.h"
#include "docengine/document_engine_interface.h"
#include "docengine/document_item.h"
#include "docengine/engine_units.h"
#include "docengine/exceptions.h"
#include "docengine/flow_items.h"
#include "docengine/flow_settings.h"
#include "docengine/image_conversion.h"
#include "docengine/image_resource.h"
#include "docengine/item_recorder.h"
#include "docengine/page_encoder.h"
#include "docengine/rich_text.h"
#include "docengine/settings.h"
#include "docengine/shape_encoder.h"
#include "docengine/tagged_text.h"
#include "docengine/utilities.h"
#include "platform/codecs/bitmap.h"
#include "platform/drawing/graphic.h"
#include "platform/drawing/metafile.h"
#include "platform/runtime/enum_set.h"
#include "platform/runtime/graphics_types.h"
#include "platform/runtime/stream.h"

namespace de {

class TdeDocSettings;
class TdeTextItem;
class TdeTextBoxItem;
class TdeImageItem;
class TdeImageStream;
class TdeShapeItem;
class TdePolyShapeItem;
class TdePolyPolygonItem;
class TdePolyDrawItem;
class TdeClipItem;
class TdePathItem;
class TdeEOFItem;
class TdeParagraphItem;
class TdeTableItem;
class TdeCustomDocumentEngine;

enum class TdeEngineStatus { esNone, esStarted, esFinished, esCancelled, esError };
enum class TdeItemsToRenderKind { irText, irImage, irShape };
using TdeItemsToRender = platform::EnumSet<TdeItemsToRenderKind>;
enum class TdeCapabilityKind {
  ckText,
  ckImage,
  ckShape,
  ckHeader,
  ckFooter,
  ckWatermark,
  ckStamp,
  ckImageStretch,
  ckImageFrame,
  ckInputRes
};
using TdeCapabilities = platform::EnumSet<TdeCapabilityKind>;
enum class TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

using TdeNotifyEvent = std::function<void(TdeCustomDocumentEngine& Sender)>;
using TdeErrorMessageEvent = std::function<void(TdeCustomDocumentEngine& Sender, const Exception& AException)>;
using TdeOnCalcVariablesEvent =
    std::function<void(TdeCustomDocumentEngine& Sender, const std::u16string& Variable, std::u16string& Value)>;
// Lets the caller restyle one table cell; Row is -1 for the title row.
using TdeOnCellDrawEvent =
    std::function<void(TdeCustomDocumentEngine& Sender, int32_t Row, int32_t Column, platform::TPen& Pen,
                       platform::TBrush& Brush, platform::TFont& Font, TdeFrame& Frame, TdeHAlignment& Align)>;

// A setup dialog shown by BeginDoc; the engine needs only its modal result.
// A dialog freed before the engines it is assigned to leaves them without a
// setup dialog rather than with a dangling one.
class TdeBaseDlg : public TdeBaseComponent {
 public:
  ~TdeBaseDlg() override;
  virtual TModalResult Execute(TdeCustomDocumentEngine& Engine) = 0;

 private:
  friend class TdeCustomDocumentEngine;
  std::vector<TdeCustomDocumentEngine*> FEngineList;
};

// The message of EFileCreateError.
inline constexpr const char* kFileCreateErrorMessage =
    "File could not be created!\r\n\r\nPossible cause: It could be in use by some other application";

// The message of ExUnsupportedBackgroundDisplayType, its trailing blank included.
inline constexpr const char* kUnsupportedBackgroundDisplayTypeMessage = "Unsupported Background Display Type ";

class TdeCustomDocumentEngine : public TdeBaseComponent, public IdeDocumentEngine {
 public:
  // Output formats pass their own preferences class; none gives TdePreferences.
  explicit TdeCustomDocumentEngine(std::unique_ptr<TdePreferences> APreferences = nullptr);
  ~TdeCustomDocumentEngine() override;

  // ---- Drawing interface ----
  void BeginDoc() override;
  void EndDoc() override;
  void NewPage() override;
  // One run per character, each one text height further along the rotation:
  // forwards for Direction 1, backwards for any other value.
  void TextOutPerChar(const std::u16string& Text, int32_t Direction, double X, double Y) override;
  void TextOut(double X, double Y, const std::u16string& Text) override;
  // A line whose tags <B>, <U>, <I>, <S> and their closing tags switch the
  // font's styles: one text item per stretch between tags, each where the one
  // before it ends. Styles a tag opened and left open are off again afterwards.
  void HTMLTextOut(double X, double Y, const std::u16string& HTMLText) override;
  // A run that takes Width where it was drawn, whatever its width in the
  // engine's font: an output format fits the text into that width. A Width
  // that is not positive is a plain TextOut.
  virtual void TextOutFitted(double X, double Y, double Width, const std::u16string& Text);
  void TextRect(const TdeRect& Rect, double X, double Y, const std::u16string& Text) override;
  // The characters StartPos to EndPos of RichEdit drawn into the rectangle
  // (measurement unit, page origin) of the page's canvas, flowing onto new
  // pages while some do not fit.
  void DrawRichText(TdeRichEditControl& RichEdit, double ALeft, double ATop, double ARight, double ABottom,
                    int32_t StartPos, int32_t EndPos, platform::TColor BackgroundColor) override;
  // Rich text (RTF, or plain text) read from a file or from the whole of a
  // stream, drawn by the platform's rich-edit control as DrawRichText draws.
  // False when nothing was drawn: no document is started, the source cannot
  // be read, or the control cannot run in this process (Warnings notes that).
  bool ExportRichText(const std::u16string& FilePath, double ALeft, double ATop, double ARight, double ABottom,
                      int32_t StartPos, int32_t EndPos, platform::TColor BackgroundColor) override;
  bool ExportRichText(platform::TStream& FileStream, double ALeft, double ATop, double ARight, double ABottom,
                      int32_t StartPos, int32_t EndPos, platform::TColor BackgroundColor) override;
  void TextBox(const TdeRect& TextRect, const std::u16string& Text, TdeHAlignment HAlignment,
               TdeVAlignment VAlignment) override;
  void SetTextRotation(int32_t Angle) override;
  TdeHAlignment SetTextAlignment(TdeHAlignment Alignment) override;
  void PlayMetafile(platform::TMetafile& Metafile) override;
  void PlayMetafile(const TdeRect& DestRect, platform::TMetafile& Metafile) override;
  void PlayMetafile(double X, double Y, platform::TMetafile& Metafile) override;
  void BeginHeader() override;
  void EndHeader() override;
  void ClearHeader() override;
  void BeginFooter() override;
  void EndFooter() override;
  void ClearFooter() override;
  void BeginWaterMark() override;
  void EndWaterMark() override;
  void ClearWaterMark() override;
  void BeginStamp() override;
  void EndStamp() override;
  void ClearStamp() override;
  int32_t SaveEngineState() override;
  void RestoreEngineState(int32_t Index) override;
  void ClearEngineStates() override;
  void SetWorkingPage(int32_t PageNo) override;

  // ---- Paragraphs and tables (document_engine_paragraphs.cpp, document_engine_tables.cpp) ----
  // Opens a paragraph at the band's flow position.
  void BeginPara() override;
  // Wraps Text into the open paragraph, moving what overflows the page into
  // continuation paragraphs; the height still free, in the measurement unit.
  double TextOut(const std::u16string& Text) override;
  // Records the open paragraph and its continuations; the flow moves below it.
  void EndPara() override;
  // Opens a table of NoColumns columns at X, Y; its columns, or null.
  TdeColumns* BeginTable(double X, double Y, int32_t NoColumns) override;
  // Appends a row Height high; the height left below it in the band.
  double NewRow(double Height) override;
  // Appends a row of the table settings' row height.
  double NewRow() override;
  // Splits the rows over pages and records the table on each.
  void EndTable() override;
  // Text in column ColumnNo of the table's last row.
  void TextOut(int32_t ColumnNo, const std::u16string& Text) override;
  // A picture Width by Height in column ColumnNo of the table's last row.
  void DrawImage(int32_t ColumnNo, double Width, double Height, const platform::Graphic& AGraphic) override;
  TdeTextFormatting& TextFormatting() override { return FTextFormatting; }
  // Copies Value, whose lengths are read in the measurement unit.
  void SetTextFormatting(const TdeTextFormatting& Value) override;
  TdeTableSettings& TableSettings() override { return FTableSettings; }
  // Copies Value, whose lengths are read in the measurement unit.
  void SetTableSettings(const TdeTableSettings& Value) override;
  // Per table: the page it starts on, then the rows on each of its pages, then 0.
  const std::vector<std::vector<int32_t>>& RowsOnPage() const { return FRowsOnPage; }
  const std::vector<bool>& TableOnLastpage() const { return FTableOnLastpage; }

  // ---- Pictures ----
  // Appends a copy of AGraphic to the image resources and returns its index;
  // -1 when no document is started or the format records no images. A graphic
  // that cannot be copied is reported as EUnsupportedGraphics (-1 when
  // OnErrorMessage takes the report). Sets UseImagesAsResources to IsResource.
  int32_t AddImageResource(const platform::Graphic& AGraphic, bool IsResource);
  int32_t AddImageAsResource(const platform::Graphic& AGraphic) override { return AddImageResource(AGraphic, true); }
  // AGraphic placed in ImageRect (measurement unit) by the image settings.
  void DrawImage(const TdeRect& ImageRect, const platform::Graphic& AGraphic) override;
  // AGraphic at its pixel size (at the input resolution) with its top-left
  // corner at the position X, Y in the measurement unit.
  void DrawImage(double X, double Y, const platform::Graphic& AGraphic) override;
  // The image resource Index placed in ImageRect.
  void DrawImage(const TdeRect& ImageRect, int32_t Index) override;
  // An image stream item of the whole of Stream, a picture ImageWidth by
  // ImageHeight pixels, at ImageRect (measurement unit, page origin, not
  // tested against the band).
  void DrawImageStream(const TdeRect& ImageRect, int32_t ImageWidth, int32_t ImageHeight,
                       platform::TStream& Stream) override;
  // An image stream item of AGraphic's file bytes, at its pixel size.
  void DrawGraphicStream(const TdeRect& ImageRect, const platform::Graphic& AGraphic) override;
  // The resource entry Index; null outside the list.
  const platform::Graphic* GetImageResource(int32_t Index) const;
  // The stream entry Index (an image-stream item's stream); null outside the
  // list and for a picture entry.
  const platform::TMemoryStream* ImageResourceStream(int32_t Index) const;
  int32_t ImageResourceCount() const { return static_cast<int32_t>(FItemRecorder.ImageResources().size()); }
  // Appends an entry that refers to Stream, which an image-stream item owns,
  // and returns its index; -1 while no document is started.
  int32_t AddStreamResource(const platform::TMemoryStream& Stream);
  // Lets go of every stream entry: the items that own the streams are about
  // to be freed.
  void ReleaseStreamResources();
  // Frees every item of List and leaves its slots empty. A table that goes
  // on to a later page lives on in that page's listing of it.
  void FreeItems(TdeItemList& List);

  // ---- Shapes (item_recorder_shapes.cpp) ----
  // Each records a shape item wherever it lies, in the measurement unit from
  // the band's origin, with the engine's pen and, when filled, its brush;
  // nothing without a started document or when shapes are not recorded.
  void Line(double X1, double Y1, double X2, double Y2) override;
  void Rectangle(double X1, double Y1, double X2, double Y2, bool IsFill) override;
  // X3, Y3: the size of the corner's ellipse.
  void RoundRect(double X1, double Y1, double X2, double Y2, double X3, double Y3, bool IsFill) override;
  void Ellipse(double X1, double Y1, double X2, double Y2, bool IsFill) override;
  void Polygon(const TdePoints& Points, bool IsFill) override;
  void PolyLine(const TdePoints& Points) override;
  // The part of the ellipse in the box X1, Y1 - X2, Y2 from the radial
  // through X3, Y3 counter-clockwise to the radial through X4, Y4.
  void Arc(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4) override;
  void Chord(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4,
             bool IsFill) override;
  void Pie(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4,
           bool IsFill) override;
  // A start point, then two control points and an end point per curve.
  void PolyBezier(const TdePoints& Points) override;

  // ---- Picture conversions; each result belongs to the caller ----
  // Baseline JPEG bytes of Bitmap, positioned at their end. A bitmap one pixel
  // high is first made two high (its row repeated), since some readers refuse
  // a single-row JPEG.
  std::unique_ptr<platform::TMemoryStream> BitmapToJPEGStream(platform::Bitmap& Bitmap, int32_t Quality);
  // A complete 8-bit RGB PNG file with a tRNS chunk for TransparentColor,
  // positioned at its end.
  std::unique_ptr<TdeExtMemStream> BitmapToPNGStream(const platform::Bitmap& Bitmap, platform::TColor TransparentColor);
  // The item's picture at its output size, placed by its settings and the
  // format's ckImageStretch and ckImageFrame capabilities.
  std::unique_ptr<platform::Bitmap> ImageItemToBitmap(const TdeImageItem& Item);
  // Those pixels to be read only: a picture held as pixels and shown as it
  // is comes itself, not copied.
  std::shared_ptr<const platform::Bitmap> ImageItemPixels(const TdeImageItem& Item);
  // The item's picture as an enhanced metafile: a metafile picture as it
  // is, any other as the bitmap of its output size. Flag makes no difference.
  std::unique_ptr<platform::TMetafile> ImageItemToMetafile(const TdeImageItem& Item, bool Flag = false);
  // The item's first line turned by its RotationAngle on a white bitmap of
  // the turned text's box; the item's X and Y move to the bitmap's top-left
  // corner. An empty bitmap, the item unchanged, when no font is installed.
  // Throws EUnsupportedGraphics when the box is too large for a bitmap.
  std::unique_ptr<platform::Bitmap> RotatedTextToBitmap(TdeTextItem& Item);

  // ---- Encoder interface: output formats override these ----
  virtual void StartPage() {}
  virtual void EndPage() {}
  virtual void StartDocument() {}
  virtual void EndDocument() {}
  virtual void EncodeText(TdeTextItem& Item);
  virtual void EncodeTextBox(TdeTextBoxItem& Item);
  virtual void EncodeParagraph(TdeParagraphItem& Item);
  virtual void EncodeImage(TdeImageItem&) {}
  // Called for each image item as it is recorded, its placement final: a
  // format may make its picture now (Item.SetPrepared), so that the picture
  // drawn is not kept whole until the page is encoded.
  virtual void PrepareImage(TdeImageItem&) {}
  virtual void EncodeImageStream(TdeImageStream&) {}
  // Bitmap (freed by the caller) with its top-left corner at X, Y in page pixels.
  virtual void EncodeBitmap(platform::Bitmap&, double /*X*/, double /*Y*/) {}
  virtual void EncodeTable(TdeTableItem& Item);
  virtual void EncodeCustomItem(TdeDocumentItem&) {}
  virtual void EncodeClip(TdeClipItem&) {}
  virtual void EncodePath(TdePathItem&) {}
  virtual void EncodePolyPolygon(TdePolyPolygonItem& Item);
  virtual void EncodeEOF(TdeEOFItem&) {}
  virtual void EncodePolyDraw(TdePolyDrawItem&) {}
  // The engine's shape encoders paint each shape into a bitmap of its box and
  // hand it to EncodeBitmap (shape_encoder.h). Coordinates in page pixels; a
  // null Brush leaves the shape unfilled.
  virtual void EncodeLine(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen);
  virtual void EncodeRectangle(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                               const platform::TBrush* Brush);
  // X3, Y3: the size of the corner's ellipse.
  virtual void EncodeRoundRect(double X1, double Y1, double X2, double Y2, double X3, double Y3,
                               const platform::TPen& Pen, const platform::TBrush* Brush);
  virtual void EncodeEllipse(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                             const platform::TBrush* Brush);
  // The first NoPoints points as a closed polygon or an open polyline.
  virtual void EncodePolygon(const TdePoints& Points, int32_t NoPoints, bool Closed, const platform::TPen& Pen,
                             const platform::TBrush* Brush);
  virtual void EncodePolyShape(TdePolyShapeItem& Item, bool Closed);
  // P1, P2: the ellipse's box; P3, P4: the points fixing the start and end radials.
  virtual void EncodeArc(const TdePoint& P1, const TdePoint& P2, const TdePoint& P3, const TdePoint& P4,
                         const platform::TPen& Pen);
  virtual void EncodePie(const TdePoint& P1, const TdePoint& P2, const TdePoint& P3, const TdePoint& P4,
                         const platform::TPen& Pen, const platform::TBrush* Brush);
  virtual void EncodeChord(const TdePoint& P1, const TdePoint& P2, const TdePoint& P3, const TdePoint& P4,
                           const platform::TPen& Pen, const platform::TBrush* Brush);
  virtual void EncodePolyBezier(const TdePoints& Points, int32_t NoPoints, const platform::TPen& Pen);
  virtual void EncodePageBorder();
  virtual std::u16string EvaluateVariables(const std::u16string& Text, bool PageVariables);
  virtual std::u16string EvaluatePageVariables(const std::u16string& Text);
  virtual void EncodeTextItems(TdeItemList& List);
  // X and Y in pixels.
  virtual void EncodeMetafile(platform::TMetafile& Metafile, double X, double Y);
  // The metafile stretched onto DestRect, in page pixels.
  virtual void EncodeStretchedMetafile(platform::TMetafile& Metafile, const TdeRect& DestRect);
  virtual void SortTextItems(TdeItemList& List);
  virtual bool IsImageFormatSupported(TdeOutputImageFormat Format, std::u16string& Message);
  // Whether the format can place its background picture so; every way of
  // giving the engine a display type asks this first.
  virtual bool IsBackgroundDisplayTypeSupported(TdeBackgroundDisplayType) const { return true; }
  virtual TModalResult RunSetupDialog() { return TModalResult::mrOk; }
  // Result: Text, logical order mixing left-to-right and right-to-left runs,
  // in visual order.
  virtual void ReorderBiDiText(const std::u16string& Text, std::u16string& Result);

  // ---- Text measuring and wrapping, in screen pixels ----
  // The extent of Text in Font measured through the system code page, one
  // trailing CR LF left out; an empty text is 1 pixel wide and a blank high.
  platform::TSize GetTextExtent(const std::u16string& Text, const platform::TFont& Font) const override;
  platform::TSize GetTextExtent(const std::string& Text, const platform::TFont& Font) const override;
  // In the measurement unit, in the engine's font.
  double TextWidth(const std::u16string& Text) const;
  double TextHeight(const std::u16string& Text) const;
  // WrapTextLines with the engine's pen and the extents of Font.
  int32_t WrapText(const std::u16string& Text, TWideStrings& Lines, double Width, double FirstWidth, bool AutoAdjust,
                   const platform::TFont& Font) const;
  // Writes the wrapped lines of Item through EncodeText inside the box at the
  // item's position, Width by Height with the inner margins Margin; lines
  // beyond the box's height are not written.
  void DrawTextInBox(const TdeTextItem& Item, TdeHAlignment HAlign, TdeVAlignment VAlign, double Width, double Height,
                     const TdeRect& Margin);

  // ---- Output files ----
  // Creates FileName (the full name, extension included), replacing an
  // existing file. When that fails the document is given up (its files
  // deleted, the engine back to idle) and EFileCreateError is raised.
  std::unique_ptr<platform::TStream> CreateOutputFile(const std::u16string& FileName);
  // Deletes the files written for the document and finishes it.
  void DiscardOutputFiles();
  // The names of the files written for the current document.
  std::vector<std::u16string>& EngineFileNames() { return FEngineFileNames; }
  // What the current or last document lost while it was written, one line
  // each (a picture that could not be encoded); emptied by BeginDoc.
  const std::vector<std::string>& Warnings() const { return FWarnings; }
  // How ExportRichText makes its rich-edit control (CreatePlatformRichEdit
  // where rich text is drawn). Without one, ExportRichText reports that no
  // control is available: the conversion programs never draw rich text, and
  // linking the control would load the GUI toolkit at each of their starts.
  void SetRichEditFactory(TdeRichEditFactory Factory) { FRichText.SetRichEditFactory(Factory); }
  TdeRichEditFactory RichEditFactory() const { return FRichText.RichEditFactory(); }

  // ---- Units and the band rectangle ----
  double ToPixelsX(double X) const;
  double ToPixelsY(double Y) const;
  TdeRect RectToPixels(const TdeRect& Rect) const;
  // Converts the first Count points in place, band origin added.
  void PointsToPixels(TdePoints& Points, int32_t Count) const;
  // Left and top edges inside, right and bottom edges outside.
  bool IsInsideBand(double X, double Y) const;
  const TdeRect& BandRect() const { return FUnits.BandRect(); }
  TdeBandType BandType() const { return FBandType; }
  void SetBandType(TdeBandType Value);
  double NativeConversionFactor() const { return FUnits.NativeConversionFactor(); }

  // ---- Items ----
  // Appends Item to the current text item list (a plain text item while text
  // is sorted) or document item list; the index in that list.
  int32_t AddItem(std::unique_ptr<TdeDocumentItem> Item);
  // The page item of a 0-based index; null once the page was rendered.
  TdePageItem* GetPageItem(int32_t Index) const;

  // ---- Properties ----
  const std::u16string& FileName() const override { return FFileName; }
  void SetFileName(const std::u16string& Value) override;
  const std::u16string& FileExtension() const override { return FFileExtension; }
  void SetFileExtension(const std::u16string& Value) override { FFileExtension = Value; }
  const std::u16string& FileDescription() const override { return FDescription; }
  void SetFileDescription(const std::u16string& Value) override { FDescription = Value; }
  TdeUnitType MeasurementUnit() const { return FUnits.MeasurementUnit(); }
  void SetMeasurementUnit(TdeUnitType Value);
  TdeReferencePoint ReferencePoint() const { return FUnits.ReferencePoint(); }
  void SetReferencePoint(TdeReferencePoint Value);
  int32_t InputXRes() const { return FUnits.InputXRes(); }
  void SetInputXRes(int32_t Value) { FUnits.SetInputXRes(Value); }
  int32_t InputYRes() const { return FUnits.InputYRes(); }
  void SetInputYRes(int32_t Value) { FUnits.SetInputYRes(Value); }
  TdeItemsToRender ItemsToRender() const { return FItemsToRender; }
  void SetItemsToRender(TdeItemsToRender Value) { FItemsToRender = Value; }
  const std::string& PagesToRender() const { return FPagesToRender; }
  void SetPagesToRender(const std::string& Value) { FPagesToRender = Value; }
  bool AutoPaginate() const { return FIsAutoPaginate; }
  void SetAutoPaginate(bool Value) { FIsAutoPaginate = Value; }
  TdeBaseDlg* SetupDialog() const { return FSetupDialog; }
  // Leaves the old dialog and registers with the new one, so that whichever
  // of the two goes first, the other forgets it.
  void SetSetupDialog(TdeBaseDlg* Value);
  TdeDocSettings* Settings() const { return FSettings; }
  // Leaves the old settings component and registers with the new one; stays
  // with the old one when the new one's display type is refused.
  void SetSettings(TdeDocSettings* Value);
  bool AbortCreation() const { return FAbortCreation; }
  void SetAbortCreation(bool Value) { FAbortCreation = Value; }
  platform::TStream* UserStream() const { return FUserStream; }
  void SetUserStream(platform::TStream* Value);
  platform::TMetafileCanvas* Canvas() const { return FCanvas.get(); }
  int32_t CurrentPage() const { return FCurrentPage; }
  int32_t PageCount() const { return FPageCount; }
  TdeEngineStatus EngineStatus() const { return FEngineStatus; }
  bool IsDocumentStarted() const { return FIsDocumentStarted; }
  TdeCapabilities Capabilities() const { return FCapabilities; }

  platform::TFont& Font() override { return FFont; }
  void SetFont(const platform::TFont& Value) override { FFont = Value; }
  platform::TFont& DefaultFont() override { return FDefaultFont; }
  void SetDefaultFont(const platform::TFont& Value) override { FDefaultFont = Value; }
  platform::TBrush& Brush() override { return FBrush; }
  void SetBrush(const platform::TBrush& Value) override { FBrush = Value; }
  platform::TPen& Pen() override { return FPen; }
  void SetPen(const platform::TPen& Value) override { FPen = Value; }
  // The colour the box of each new text run is filled with, for text that
  // stands on a coloured area; clNone leaves the box as the reader makes it.
  platform::TColor TextFrameColor() const { return FTextFrameColor; }
  void SetTextFrameColor(platform::TColor Value) { FTextFrameColor = Value; }
  TdeTextEffects& TextEffects() { return FTextEffects; }
  TdeFrame& Frame() override { return FFrame; }
  void SetFrame(const TdeFrame& Value) override { FFrame.Assign(Value); }
  TdePageSettings& Page() override { return FPage; }
  void SetPage(const TdePageSettings& Value) override { FPage.Assign(Value); }
  TdeBorder& PageBorder() override { return FPageBorder; }
  void SetPageBorder(const TdeBorder& Value) override { FPageBorder = Value; }
  TdeImageSettings& ImageSettings() override { return FImageSettings; }
  void SetImageSettings(const TdeImageSettings& Value) override { FImageSettings.Assign(Value); }
  TdePreferences& Preferences() override { return *FPreferences; }
  void SetPreferences(const TdePreferences& Value) override { FPreferences->Assign(Value); }
  TdeDocInfo& DocInfo() override { return FDocInfo; }
  void SetDocInfo(const TdeDocInfo& Value) override { FDocInfo.Assign(Value); }
  platform::TColor BackgroundColor() const override { return FBackgroundColor; }
  void SetBackgroundColor(platform::TColor Value) override { FBackgroundColor = Value; }
  TdeBackgroundDisplayType BackgroundDisplayType() const override { return FBackgroundDisplayType; }
  // Raises ExUnsupportedBackgroundDisplayType for a display type the format
  // refuses, and the value stays.
  void SetBackgroundDisplayType(TdeBackgroundDisplayType Value) override;
  // Raises ExUnsupportedBackgroundDisplayType when the format refuses Value.
  void CheckBackgroundDisplayType(TdeBackgroundDisplayType Value) const;
  // The page background picture of formats that have one; empty for none.
  platform::Graphic& BackgroundImage() override { return FBackgroundImage; }
  void SetBackgroundImage(const platform::Graphic& Value) override { FBackgroundImage = Value; }

  TdeNotifyEvent OnBeforeBeginDoc;
  TdeNotifyEvent OnAfterBeginDoc;
  TdeNotifyEvent OnBeforeEndDoc;
  TdeNotifyEvent OnAfterEndDoc;
  TdeNotifyEvent OnBeforeBeginPage;
  TdeNotifyEvent OnAfterBeginPage;
  TdeNotifyEvent OnBeforeEndPage;
  TdeNotifyEvent OnAfterEndPage;
  TdeErrorMessageEvent OnErrorMessage;
  TdeOnCalcVariablesEvent OnCalcVariables;
  TdeOnCellDrawEvent OnCellDraw;

  // ---- What the engine's parts call on it ----
  // A document is started and images are among the capabilities and the items to render.
  bool CanRecordImage() const;
  // A document is started and shapes are among the capabilities and the items to render.
  bool CanRecordShape() const;
  // A document is started and text is among the capabilities and the items to render.
  bool CanRecordText() const;
  // A text item at X, Y (pixels) with the one line Text and the current
  // font, brush, rotation, alignment and text effects.
  std::unique_ptr<TdeTextItem> NewTextItem(double X, double Y, const std::u16string& Text) const;
  // Raises E, or hands it to OnErrorMessage when that is assigned.
  template <typename E>
  void ReportError(const E& Error) {
    if (!OnErrorMessage) throw Error;
    OnErrorMessage(*this, Error);
  }
  // Notes in Warnings that What on the page being rendered was left out, and Why.
  void LeaveOut(const std::string& What, const std::exception& Why);
  // Notes Line in Warnings.
  void AddWarning(std::string Line) { FWarnings.push_back(std::move(Line)); }
  // Set: SortTextItems leaves the lists as they are.
  void SetNoSorting(bool Value) { FNoSorting = Value; }
  bool SortsTextItems() const { return FSortTextItems; }
  int32_t TextRotation() const { return FTextRotationAngle; }
  platform::TBiDiMode BiDiMode() const { return FBiDiMode; }
  // The lists that receive new items (item_recorder.h).
  TdeItemList* const& CurrentDocumentItemList() const { return FItemRecorder.CurrentDocumentItemList(); }
  TdeItemList* const& CurrentTextItemList() const { return FItemRecorder.CurrentTextItemList(); }
  std::vector<TdeImageResource>& ImageResources() { return FItemRecorder.ImageResources(); }
  // Turns what was drawn on the canvas into items of the current lists.
  void TranslateCanvas();

 protected:
  // The step text lines are rounded to: the height of "W" in Font. Measured
  // when first asked for, since opening a screen font costs as much as a
  // small page and only the sorting of text items asks for it.
  void SetYFactorFont(const platform::TFont& Font);
  double YFactor() const;

  // The pen, brush, font, frame and alignment of one table cell (Row -1 for
  // the title row) after the cell-drawing handler had its say.
  struct TdeCellStyle {
    platform::TPen Pen;
    platform::TBrush Brush;
    platform::TFont Font;
    TdeFrame Frame;
    TdeHAlignment Align = TdeHAlignment::haLeft;
  };
  void CellStyle(TdeTableItem& Item, int32_t Row, int32_t Column, TdeCellStyle& Style);
  // Renders page FCurrentPage through the encoder operations and frees it.
  void RenderPage();
  // Hands each item to the encoder operation of its class.
  void EncodeItems(TdeItemList& List);
  // True when PagesToRender selects PageNo.
  bool IsPageToRender(int32_t PageNo) const;
  // The join and cap style of the shape item being encoded.
  TdePenJoinStyle PenJoin() const { return FPageEncoder.PenJoin(); }
  TdePenCapStyle PenCap() const { return FPageEncoder.PenCap(); }
  // Hands a shape to the encoder of its kind; one short of points is skipped.
  void EncodeShapeItem(TdeShapeItem& Item);
  // Polygon and polyline figures go to EncodePolyShape; other kinds draw nothing.
  void EncodePolyShapeItem(TdePolyShapeItem& Item);
  void FinishDocument();
  // Places resource Index in R (pixels, without band origin) by the image
  // settings; nothing for an unknown index or a corner outside the band.
  void AddImageItem(TdeRect R, int32_t Index);
  // The rows of table Item on the page being rendered: the first (-1 for the
  // title row) and how many; false when the table has none there.
  bool TableRowsOfPage(TdeTableItem& Item, int32_t& First, int32_t& Count);
  // The height in pixels of the letter W in Font: the line height of flowing text.
  double LineHeight(const platform::TFont& Font) const;
  void Notify(const TdeNotifyEvent& Event) {
    if (Event) Event(*this);
  }

  std::vector<std::unique_ptr<TdePageItem>> FPages;
  int32_t FTextRotationAngle = 0;
  platform::TColor FTextFrameColor = platform::clNone;
  TdeHAlignment FTextAlignment = TdeHAlignment::haLeft;
  int32_t FCurrentPage = 0;
  int32_t FPageCount = 0;
  int32_t FDefaultState = 0;
  platform::TFont FFont;
  platform::TBrush FBrush;
  TdeTextEffects FTextEffects;
  platform::TPen FPen;
  TdeFrame FFrame{this};
  std::unique_ptr<platform::TMetafileCanvas> FCanvas;
  std::unique_ptr<platform::TMetafile> FMetafile;
  TdeImageSettings FImageSettings{this};
  std::unique_ptr<TdePreferences> FPreferences;
  std::u16string FFileName;
  platform::TStream* FUserStream = nullptr;
  std::u16string FDescription;
  std::u16string FFileExtension;
  TdeDocInfo FDocInfo;
  TdePageSettings FPage{this};
  TdeBorder FPageBorder;
  TdeCapabilities FCapabilities{TdeCapabilityKind::ckText, TdeCapabilityKind::ckImage, TdeCapabilityKind::ckShape};
  platform::TFont FDefaultFont;
  platform::TColor FBackgroundColor = platform::clWhite;
  TdeBackgroundDisplayType FBackgroundDisplayType = TdeBackgroundDisplayType::dtCenter;
  platform::Graphic FBackgroundImage;
  TdeItemsToRender FItemsToRender{TdeItemsToRenderKind::irText, TdeItemsToRenderKind::irImage,
                                  TdeItemsToRenderKind::irShape};
  std::string FPagesToRender;
  TdeDocSettings* FSettings = nullptr;
  std::vector<std::u16string> FEngineFileNames;
  std::vector<std::string> FWarnings;
  TdeEngineStatus FEngineStatus = TdeEngineStatus::esNone;
  TdeBaseDlg* FSetupDialog = nullptr;
  bool FAbortCreation = false;
  bool FNoSorting = false;
  bool FIsDocumentStarted = false;
  bool FSortTextItems = false;
  TdeBandType FBandType = TdeBandType::btContent;
  // The font YFactor measures (none: the factor is 0) and, once measured, the factor.
  std::optional<platform::TFont> FYFactorFont;
  mutable std::optional<double> FYFactor;
  bool FIsAutoPaginate = true;
  platform::TBiDiMode FBiDiMode = platform::TBiDiMode::bdLeftToRight;
  TdeTextFormatting FTextFormatting;
  TdeTableSettings FTableSettings;
  std::unique_ptr<TdeParagraphItem> FParagraphItem;
  bool FIsParagraphStarted = false;
  // Continuation paragraphs for the following pages; FIsParaStarted has one
  // entry more, the last one false.
  std::vector<std::unique_ptr<TdeParagraphItem>> FParaItem;
  std::vector<bool> FIsParaStarted{false};
  std::shared_ptr<TdeTableItem> FTableItem;
  bool FIsTableStarted = false;
  int32_t FTablenumber = -1;
  std::vector<std::vector<int32_t>> FRowsOnPage;
  std::vector<bool> FTableOnLastpage;

 private:
  void InitDocument();
  // No paragraph or table open, no table paginated.
  void ResetFlow();
  // Fits Text into Item's lines; the height left free below them, in pixels.
  double FitParagraph(TdeParagraphItem& Item, const std::u16string& Text);
  std::unique_ptr<TdeParagraphItem> NewParagraph(double X, double Y) const;
  // Moves what overflows Item (Free pixels short) into continuation Index.
  double MoveOverflow(TdeParagraphItem& Item, bool IsContinuation, size_t Index, double Free, bool& Stop);
  // The content area of a page's settings: its height between the bands.
  static double ContentHeight(const TdePageSettings& S);
  // Draws one cell of the default table rendering.
  void EncodeTableCell(TdeTableItem& Item, int32_t Row, int32_t Column, const TdeRect& Cell, double& RowHeight);
  void OpenCanvas(const TdePageSettings& PageSettings);
  // What EncodeMetafile translates for a format that reads the drawing at
  // the input resolution: the metafile replayed into one of the page's size.
  std::string ReplayAtPageSize(const platform::TMetafile& Metafile) const;
  // Frees the picture of every resource entry that nothing still to be
  // written refers to: the image items of the bands and the cells of the
  // tables still open or listed keep theirs.
  void FreeImageResources();
  void DeleteOutputFiles();
  void OpenFirstOutputFile();
  // The band of the current page that the band type selects, in the units.
  void UpdateBandRect();

  // The parts that carry out the engine's operations, each with the state
  // that is its own.
  TdeEngineUnits FUnits;
  TdeShapeEncoder FShapeEncoder{*this};
  TdeImageConversion FImageConversion{*this};
  TdeTaggedText FTaggedText{*this};
  TdeRichText FRichText{*this};
  TdeItemRecorder FItemRecorder{*this};
  TdePageEncoder FPageEncoder{*this, FItemRecorder};
  // The tables closed in this document. One still alive is listed on a page
  // to come, or is being listed: its cell pictures are still to be written.
  std::vector<std::weak_ptr<TdeTableItem>> FListedTables;
};

}  // namespace de
