// The document engine as an interface: its settings objects and its drawing
// operations, for callers that hold an engine without knowing its format.
#pragma once

#include <cstdint>
#include <string>

#include "docengine/document_item.h"
#include "docengine/flow_items.h"
#include "docengine/flow_settings.h"
#include "docengine/rich_text.h"
#include "docengine/settings.h"
#include "docengine/utilities.h"
#include "platform/drawing/graphic.h"
#include "platform/drawing/metafile.h"
#include "platform/drawing/text_extent.h"
#include "platform/runtime/graphics_types.h"
#include "platform/runtime/stream.h"

namespace de {

// Lets callers build a document through one abstract type while a derived engine does the work. It
// holds no data, and apart from the destructor its functions are pure virtual, so settings, open
// blocks and saved states live in the derived class. Callers adjust the settings, then issue
// drawing calls between BeginDoc and EndDoc, with NewPage between pages. Tables, paragraphs,
// headers, footers, watermarks and stamps are bracketed by their own Begin and End calls. A new
// pure virtual added here leaves each derived engine abstract until it implements it.
class IdeDocumentEngine {
 public:
  // Virtual so that deleting an engine through a pointer to this interface runs the derived
  // destructor too.
  virtual ~IdeDocumentEngine() = default;

  // The getters that are const hand out a value or a const reference, so they also work on a const
  // engine. The others return a mutable reference and need a non-const one.
  virtual platform::TColor BackgroundColor() const = 0;
  // A caller can edit the object behind this reference in place, without calling
  // SetBackgroundImage. An engine therefore can't rely on the setter alone to notice changes; the
  // same holds for the brush, pen, fonts and other settings returned this way.
  virtual platform::Graphic& BackgroundImage() = 0;
  virtual TdeBackgroundDisplayType BackgroundDisplayType() const = 0;
  virtual platform::TBrush& Brush() = 0;
  virtual platform::TFont& DefaultFont() = 0;
  virtual const std::u16string& FileDescription() const = 0;
  virtual TdeDocInfo& DocInfo() = 0;
  virtual const std::u16string& FileExtension() const = 0;
  virtual const std::u16string& FileName() const = 0;
  virtual platform::TFont& Font() = 0;
  virtual TdeFrame& Frame() = 0;
  virtual TdeImageSettings& ImageSettings() = 0;
  virtual TdePageSettings& Page() = 0;
  virtual TdeBorder& PageBorder() = 0;
  virtual platform::TPen& Pen() = 0;
  virtual TdePreferences& Preferences() = 0;
  virtual TdeTableSettings& TableSettings() = 0;
  virtual TdeTextFormatting& TextFormatting() = 0;

  virtual void SetBackgroundColor(platform::TColor Value) = 0;
  // The const reference may bind to a temporary that ends with the calling statement, so an engine
  // that needs the value later must copy it, not keep its address.
  virtual void SetBackgroundImage(const platform::Graphic& Value) = 0;
  virtual void SetBackgroundDisplayType(TdeBackgroundDisplayType Value) = 0;
  virtual void SetBrush(const platform::TBrush& Value) = 0;
  virtual void SetDefaultFont(const platform::TFont& Value) = 0;
  virtual void SetFileDescription(const std::u16string& Value) = 0;
  virtual void SetDocInfo(const TdeDocInfo& Value) = 0;
  virtual void SetFileExtension(const std::u16string& Value) = 0;
  virtual void SetFileName(const std::u16string& Value) = 0;
  virtual void SetFont(const platform::TFont& Value) = 0;
  virtual void SetFrame(const TdeFrame& Value) = 0;
  virtual void SetImageSettings(const TdeImageSettings& Value) = 0;
  virtual void SetPage(const TdePageSettings& Value) = 0;
  virtual void SetPageBorder(const TdeBorder& Value) = 0;
  virtual void SetPen(const platform::TPen& Value) = 0;
  virtual void SetPreferences(const TdePreferences& Value) = 0;
  virtual void SetTableSettings(const TdeTableSettings& Value) = 0;
  virtual void SetTextFormatting(const TdeTextFormatting& Value) = 0;

  virtual void BeginDoc() = 0;
  virtual void EndDoc() = 0;
  virtual void NewPage() = 0;
  virtual void HTMLTextOut(double X, double Y, const std::u16string& HTMLText) = 0;
  // Text and direction come before the position here, unlike in TextOut(X, Y, Text).
  virtual void TextOutPerChar(const std::u16string& Text, int32_t Direction, double X, double Y) = 0;
  virtual void TextOut(double X, double Y, const std::u16string& Text) = 0;
  // Chosen by argument count: a single number before the text is a column, not a coordinate.
  // TextOut(5.7, Text) still compiles and arrives as column 5, because the double is truncated to
  // int32_t.
  virtual void TextOut(int32_t ColumnNo, const std::u16string& Text) = 0;
  virtual double TextOut(const std::u16string& Text) = 0;
  virtual void TextRect(const TdeRect& Rect, double X, double Y, const std::u16string& Text) = 0;
  virtual void DrawRichText(TdeRichEditControl& RichEdit, double ALeft, double ATop, double ARight, double ABottom,
                            int32_t StartPos, int32_t EndPos, platform::TColor BackgroundColor) = 0;
  // Unlike DrawRichText, both export forms take no control and report a bool, which callers should
  // check.
  virtual bool ExportRichText(const std::u16string& FilePath, double ALeft, double ATop, double ARight, double ABottom,
                              int32_t StartPos, int32_t EndPos, platform::TColor BackgroundColor) = 0;
  virtual bool ExportRichText(platform::TStream& FileStream, double ALeft, double ATop, double ARight, double ABottom,
                              int32_t StartPos, int32_t EndPos, platform::TColor BackgroundColor) = 0;
  virtual void TextBox(const TdeRect& TextRect, const std::u16string& Text, TdeHAlignment HAlignment,
                       TdeVAlignment VAlignment) = 0;
  virtual void SetTextRotation(int32_t Angle) = 0;
  virtual TdeHAlignment SetTextAlignment(TdeHAlignment Alignment) = 0;
  virtual void DrawImageStream(const TdeRect& ImageRect, int32_t ImageWidth, int32_t ImageHeight,
                               platform::TStream& Stream) = 0;
  virtual void DrawGraphicStream(const TdeRect& ImageRect, const platform::Graphic& AGraphic) = 0;
  virtual void DrawImage(double X, double Y, const platform::Graphic& AGraphic) = 0;
  virtual void DrawImage(const TdeRect& ImageRect, const platform::Graphic& AGraphic) = 0;
  // Takes a number instead of a graphic, so one stored picture can be drawn repeatedly without
  // passing it again.
  virtual void DrawImage(const TdeRect& ImageRect, int32_t Index) = 0;
  virtual void DrawImage(int32_t ColumnNo, double Width, double Height, const platform::Graphic& AGraphic) = 0;
  // The index for DrawImage(ImageRect, Index); the picture is kept to the
  // end of the document.
  virtual int32_t AddImageAsResource(const platform::Graphic& AGraphic) = 0;
  virtual void BeginPara() = 0;
  virtual void EndPara() = 0;
  // The one member here that returns a TdeColumns, so a caller that wants to adjust the columns
  // should keep the pointer while the table is open.
  virtual TdeColumns* BeginTable(double X, double Y, int32_t NoColumns) = 0;
  virtual double NewRow(double Height) = 0;
  // A separate overload rather than a default Height. Default arguments of virtual functions are
  // taken from the static type, whereas this lets the derived engine decide the height.
  virtual double NewRow() = 0;
  virtual void EndTable() = 0;
  virtual void Line(double X1, double Y1, double X2, double Y2) = 0;
  virtual void Rectangle(double X1, double Y1, double X2, double Y2, bool IsFill) = 0;
  virtual void RoundRect(double X1, double Y1, double X2, double Y2, double X3, double Y3, bool IsFill) = 0;
  virtual void Ellipse(double X1, double Y1, double X2, double Y2, bool IsFill) = 0;
  virtual void Polygon(const TdePoints& Points, bool IsFill) = 0;
  virtual void PolyLine(const TdePoints& Points) = 0;
  // Has no IsFill, like Line, PolyLine and PolyBezier; the closed shapes take it as their last
  // argument.
  virtual void Arc(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4) = 0;
  virtual void Chord(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4,
                     bool IsFill) = 0;
  virtual void Pie(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4,
                   bool IsFill) = 0;
  virtual void PolyBezier(const TdePoints& Points) = 0;
  // The metafile is a non-const reference in all three overloads, so a const metafile or a
  // temporary can't be passed.
  virtual void PlayMetafile(platform::TMetafile& Metafile) = 0;
  virtual void PlayMetafile(const TdeRect& DestRect, platform::TMetafile& Metafile) = 0;
  virtual void PlayMetafile(double X, double Y, platform::TMetafile& Metafile) = 0;
  // There are no header-specific drawing calls, so content is supplied with the ordinary ones
  // between Begin and End. The compiler doesn't enforce the pairing; callers must close what they
  // open.
  virtual void BeginHeader() = 0;
  virtual void EndHeader() = 0;
  virtual void ClearHeader() = 0;
  virtual void BeginFooter() = 0;
  virtual void EndFooter() = 0;
  virtual void ClearFooter() = 0;
  virtual void BeginWaterMark() = 0;
  virtual void EndWaterMark() = 0;
  virtual void ClearWaterMark() = 0;
  virtual void BeginStamp() = 0;
  virtual void EndStamp() = 0;
  virtual void ClearStamp() = 0;
  // Keep the result: RestoreEngineState needs an explicit index and has no form that returns to
  // the latest state.
  virtual int32_t SaveEngineState() = 0;
  virtual void RestoreEngineState(int32_t Index) = 0;
  virtual void ClearEngineStates() = 0;
  virtual void SetWorkingPage(int32_t PageNo) = 0;

  // The font is passed in, so text can be measured for a font other than the current one without
  // calling SetFont. The literal picks the overload: u"abc" comes here, "abc" goes to the
  // std::string form.
  virtual platform::TSize GetTextExtent(const std::u16string& Text, const platform::TFont& Font) const = 0;
  virtual platform::TSize GetTextExtent(const std::string& Text, const platform::TFont& Font) const = 0;
};

}  // namespace de
