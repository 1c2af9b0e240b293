// The RTF writer: an output format of the document engine that turns the
// items of every page into one RTF file, written whole when the document ends.
// Its text items are written in rtf_engine_text_frames.cpp, its pictures in
// rtf_engine_pictures.cpp, its drawing objects in rtf_engine_shapes.cpp, its
// tables in rtf_engine_tables.cpp, paragraphs, text boxes and page fields in
// rtf_engine_paragraphs.cpp, tab blocks and bookmarks in rtf_engine_tabs.cpp
// and the ease-of-editing layout in rtf_engine_ease.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "docengine/block_stream.h"
#include "docengine/items.h"
#include "docengine/plain_sheet_engine.h"
#include "docengine/rtf_custom_items.h"
#include "platform/drawing/text_extent.h"
#include "platform/runtime/stream.h"

namespace de {

enum class TdeRTFEncodingType { etPositionalAccuracy, etEaseOfEditing };

class TdeRTFPreferences : public TdePlainSheetPreferences {
 public:
  using TdePlainSheetPreferences::TdePlainSheetPreferences;

  // Copies the RTF flags too when Source is RTF preferences.
  void Assign(const TdePreferences& Source) override;

  // Picture data as \bin data instead of hexadecimal text.
  bool GraphicDataInBinary() const { return FGraphicDataInBinary; }
  void SetGraphicDataInBinary(bool Value) { FGraphicDataInBinary = Value; }
  // A page's metafile as one picture instead of items.
  bool MetafileAsImage() const { return FMetafileAsImage; }
  void SetMetafileAsImage(bool Value) { FMetafileAsImage = Value; }

 private:
  bool FGraphicDataInBinary = false;
  bool FMetafileAsImage = false;
};

class TdeRTFEngine : public TdeCustomPlainSheetEngine {
 public:
  TdeRTFEngine();

  // ---- Encoder overrides ----
  void StartDocument() override;
  void EndDocument() override;
  void StartPage() override;
  void EndPage() override;
  // One absolutely positioned frame per text item.
  void EncodeText(TdeTextItem& Item) override;
  // The section header carries the page border.
  void EncodePageBorder() override {}
  // An absolutely positioned frame holding the item's picture.
  void EncodeImage(TdeImageItem& Item) override;
  // Makes the item's picture as it is recorded and keeps it encoded in the
  // item, so that no picture is held whole until the document ends.
  void PrepareImage(TdeImageItem& Item) override;
  // A picture given as a stream is written as any other picture: left to
  // the engine's default, the caller's picture would vanish from the file.
  void EncodeImageStream(TdeImageStream& Item) override { EncodeImage(Item); }
  // A positioned picture of Bitmap in the engine's output image format.
  void EncodeBitmap(platform::Bitmap& Bitmap, double X, double Y) override;
  // With MetafileAsImage one picture item of the whole metafile; otherwise
  // the metafile's records become items.
  void EncodeMetafile(platform::TMetafile& Metafile, double X, double Y) override;
  // With MetafileAsImage one picture item of the metafile filling DestRect.
  void EncodeStretchedMetafile(platform::TMetafile& Metafile, const TdeRect& DestRect) override;
  // Drawing objects placed on the page (rtf_engine_shapes.cpp). Only the
  // rectangle follows the band being encoded; the others go to the body.
  void EncodeLine(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen) override;
  void EncodeRectangle(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                       const platform::TBrush* Brush) override;
  void EncodeRoundRect(double X1, double Y1, double X2, double Y2, double X3, double Y3, const platform::TPen& Pen,
                       const platform::TBrush* Brush) override;
  void EncodeEllipse(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                     const platform::TBrush* Brush) override;
  void EncodePolygon(const TdePoints& Points, int32_t NoPoints, bool Closed, const platform::TPen& Pen,
                     const platform::TBrush* Brush) override;
  // GIF and the fax formats are refused with a message.
  bool IsImageFormatSupported(TdeOutputImageFormat Format, std::u16string& Message) override;
  // The background picture is one picture in the first page's header: it
  // cannot be repeated over the page.
  bool IsBackgroundDisplayTypeSupported(TdeBackgroundDisplayType Value) const override {
    return Value != TdeBackgroundDisplayType::dtTile;
  }
  // The table's rows of the page being rendered as positioned RTF table rows.
  void EncodeTable(TdeTableItem& Item) override;
  // An RTF paragraph with the item's indents, spacing, border and alignment.
  void EncodeParagraph(TdeParagraphItem& Item) override;
  // A drawing-object text box, or a shape for a font that needs Unicode.
  void EncodeTextBox(TdeTextBoxItem& Item) override;
  // Page number and page count as PAGE and NUMPAGES fields in the header,
  // footer and watermark bands, as digits elsewhere.
  std::u16string EvaluatePageVariables(const std::u16string& Text) override;
  // Tab blocks and bookmarks.
  void EncodeCustomItem(TdeDocumentItem& Item) override;
  // With etEaseOfEditing: groups a band's text items into lines.
  void SortTextItems(TdeItemList& List) override;
  // With etEaseOfEditing: the content band's lines as tabbed paragraphs.
  void EncodeTextItems(TdeItemList& List) override;

  // ---- Tab blocks and bookmarks ----
  using TdeCustomPlainSheetEngine::TextOut;
  // Feeds the open tab block (the result is then -1), else the open paragraph.
  double TextOut(const std::u16string& Text) override;
  // Ignored while a tab block is open.
  void BeginPara() override;
  // Opens a tab block, dropping one still open; not inside a paragraph.
  void BeginTab();
  // Records the open tab block on the current page or band.
  void EndTab();
  // Explicit tab stops of the open block, in the measurement unit.
  void InsertTabStop(const std::vector<double>& Values);
  // A bookmark at X, Y from the page's top-left corner, measurement unit.
  void InsertBookmark(const std::string& BookmarkName, double X, double Y);

  // ---- Table and drawing-object keywords ----
  std::u16string CellShadingToRTF(const platform::TBrush& Brush);
  static std::u16string AlignmentToRTF(TdeHAlignment Alignment);
  std::u16string LinePropsToRTF(const platform::TPen& Pen) const;
  std::u16string FillPropsToRTF(const platform::TBrush& Brush) const;

  // ---- Pictures ----
  // The body of an item's \pict group: blip keyword, size, scale and data.
  // Bytes, since binary data passes unconverted.
  std::string WritePicture(const TdeImageItem& Item);
  // Fills Stream with the DIB of Bitmap (positioned at it) and returns the
  // header records of the metafile that wraps it, as hexadecimal text.
  std::u16string BitmapToWMF(platform::TMemoryStream& Stream, const platform::Bitmap& Bitmap);
  // Border keywords of Pen, per side of Frame when there is one.
  std::u16string FrameBorderToRTF(const platform::TPen& Pen, const TdeFrame* Frame);
  std::u16string ParaShadingToRTF(const platform::TBrush& Brush);

  // ---- Text routines shared by the writer's encoders ----
  // Font index, colour, size in half points and style keywords.
  std::u16string FontToRTF(const platform::TFont& Font);
  // Character shading of a brush; nothing for white or clear.
  std::u16string CharShadingToRTF(const platform::TBrush& Brush);
  // The background of a text frame's paragraph, which fills the whole frame:
  // nothing for clNone.
  std::u16string FrameShadingToRTF(platform::TColor Color);
  // Web, mail and path words of escaped RTF Text as hyperlink fields, each
  // word replaced where it stands; Text unchanged without ActiveHyperLinks.
  std::u16string InsertHyperlinks(const std::u16string& Text);
  // The leading characters of Text, taken while the part so far is not wider
  // than Width pixels, so it may end one character wider.
  std::u16string FitTextToWidth(const std::u16string& Text, double Width, const platform::TFont& Font) const;

  // ---- Tables, bands and numbers ----
  // 0-based index of the font table entry with Font's exact name and charset,
  // appended when missing.
  int32_t GetFontIndex(const platform::TFont& Font);
  // 1-based colour table index of Color, appended when missing.
  int32_t GetColorIndex(platform::TColor Color);
  // Appends Text's bytes to the stream of the band being encoded.
  void WriteToBand(const std::u16string& Text);
  // A length in pixels as whole twips.
  std::u16string R(double Pixels) const;

  // ---- Properties ----
  TdeRTFPreferences& Preferences() override;
  using TdeCustomPlainSheetEngine::SetPreferences;
  void SetPreferences(const TdeRTFPreferences& Value);
  TdeRTFEncodingType DocumentEncodingType() const { return FDocumentEncodingType; }
  void SetDocumentEncodingType(TdeRTFEncodingType Value) { FDocumentEncodingType = Value; }
  bool RemoveDuplicates() const { return FRemoveDuplicates; }
  void SetRemoveDuplicates(bool Value) { FRemoveDuplicates = Value; }
  // Refuses dtTile with ExUnsupportedBackgroundDisplayType.
  void SetBackgroundImageDisplayType(TdeBackgroundDisplayType Value) { SetBackgroundDisplayType(Value); }
  // Read in pixels, set in the measurement unit; StartDocument resets it.
  // Set while a tab block is open, it is that block's default distance too.
  double DefaultTabStop() const { return FDefaultTabStop; }
  void SetDefaultTabStop(double Value);

 private:
  struct TRepeatedText {
    std::u16string Text;
    double X = 0.0;
    double Y = 0.0;
  };

  // One picture item of the metafile in Place (pixels).
  void AddMetafilePicture(const platform::TMetafile& Metafile, const TdeRect& Place);
  void WriteInfoGroup(std::u16string& Out);
  void WriteDocumentSettings(std::u16string& Out) const;
  // The background picture placed on the page by the display type, in the
  // header group of the first page.
  void WriteBackgroundImage();
  std::u16string BorderToRTF(int32_t Width, platform::TColor Color, platform::TPenStyle Style);
  std::u16string BuildFontTable() const;
  std::u16string BuildColorTable() const;
  // The duplicate test of RemoveDuplicates: true when Item is to be dropped.
  bool IsDuplicate(const TdeTextItem& Item);
  std::u16string EscapeFrameText(const TdeTextItem& Item, const std::u16string& Text) const;
  // The width and character scaling of the frame of a run that takes a given width.
  std::u16string FitWidthToRTF(const TdeTextItem& Item, const std::u16string& Text) const;
  // Text's width in pixels in Font at the whole-point size a frame writes;
  // none when the font cannot measure it.
  std::optional<double> WidthAtWrittenSize(const std::u16string& Text, const platform::TFont& Font) const;
  // The field of a link Word (plain text), its result Shown (escaped RTF).
  std::u16string HyperlinkField(const std::u16string& Word, const std::u16string& Shown);
  void ReleaseDocument();
  // One cell of a table row: its border and shading go to Definition, its
  // content to Cells.
  void EncodeTableCell(TdeTableItem& Item, int32_t Row, int32_t Column, double& Right, std::u16string& Definition,
                       std::string& Cells);
  std::u16string CellText(const TdeTextItem& Item);
  // Lines escaped and joined as they are, their CR LF pairs kept.
  static std::u16string EscapedLines(const TWideStrings& Lines);
  // With several lines: a trailing CR LF dropped and every other one
  // replaced by Break.
  static std::u16string LineBreaksToRTF(std::u16string S, int32_t LineCount, const std::u16string& Break);
  void EncodeTabBlock(const TdeTabItem& Item);
  void EncodeBookmark(const TdeBookmarkItem& Item);
  // Opens a line of the ease-of-editing layout at Item.
  void StartLine(const TdeTextItem& Item);
  // The empty paragraph that keeps the gap between two lines, when it is
  // more than a few twips.
  std::u16string LineSpacer(double Gap, double PreviousLineHeight) const;
  // The group of a drawing object of Kind in the box X1, Y1 - X2, Y2 (page
  // pixels), with the pen's line and, when there is a brush, its fill.
  std::u16string DrawingObject(const std::u16string& Kind, double X1, double Y1, double X2, double Y2,
                               const platform::TPen& Pen, const platform::TBrush* Brush) const;
  // Appends Text's bytes to the document body, whatever band is being encoded.
  void WriteToBody(const std::u16string& Text);
  // Appends bytes as they are to the stream of the band being encoded.
  void WriteBytesToBand(const std::string& Bytes);
  // The stream of the band being encoded; null outside a document.
  platform::TStream* BandStream();
  struct TPicture {
    std::string Blip;
    // The encoded picture; for "\\wmetafile8" the DIB, after the header
    // records in WMFHeader.
    std::string Bytes;
    std::string WMFHeader;
    int32_t Width = 0;
    int32_t Height = 0;
  };
  // An item's picture as the writer keeps it from recording to encoding: the
  // keywords before the data and the data, or why it cannot be written.
  struct TItemPicture : TdePreparedPicture {
    std::string Keywords;
    TPicture Picture;
    std::string Failure;
  };
  // Bitmap in Format (JPEG at Quality).
  TPicture PictureOf(const platform::Bitmap& Bitmap, TdeOutputImageFormat Format, int32_t Quality);
  // An enhanced metafile picture of the metafile's bytes.
  TPicture MetafilePicture(const platform::TMetafile& Metafile);
  // The item's picture, the one made last when it is of the same bytes and key.
  std::shared_ptr<const TItemPicture> MakeItemPicture(const TdeImageItem& Item);
  // The item's picture decoded, placed and encoded anew.
  std::shared_ptr<const TItemPicture> MakeNewItemPicture(const TdeImageItem& Item);
  // Everything an item's picture is made of but its graphic's bytes: items
  // of equal keys showing equal bytes get the same picture.
  struct TItemPictureKey {
    double Width = 0.0;
    double Height = 0.0;
    double DisplayWidth = 0.0;
    double DisplayHeight = 0.0;
    bool Center = false;
    bool AutoSize = false;
    bool Stretch = false;
    bool Transparent = false;
    platform::TPixelFormat PixelFormat = platform::TPixelFormat::pf24bit;
    int32_t JPEGQuality = 0;
    TdeOutputImageFormat Format = TdeOutputImageFormat::ifJPEG;
    int32_t SourceDPI = 0;
    platform::TColor Background = 0;
    bool operator==(const TItemPictureKey&) const = default;
  };
  // The picture made last of a graphic held as file bytes. A page that shows
  // one picture a hundred thousand times at one size has it decoded, scaled
  // and encoded once rather than once a showing; one picture is held, so
  // memory does not grow with the pictures a document shows.
  struct TLastItemPicture {
    std::shared_ptr<const std::string> Source;
    TItemPictureKey Key;
    std::shared_ptr<const TItemPicture> Picture;
  };
  std::optional<TLastItemPicture> FLastItemPicture;
  // "\\picbmp\\picbpp4 " and the picture's data, binary or hexadecimal as
  // the preferences say, written to Out without a copy of the whole.
  void WritePictureData(const TPicture& Picture, platform::TStream& Out);

  // The document body, written out behind the font and colour tables at the end.
  std::unique_ptr<TdeBlockStream> FRTFStream;
  std::unique_ptr<platform::TMemoryStream> FHeaderStream;
  std::unique_ptr<platform::TMemoryStream> FFooterStream;
  std::unique_ptr<platform::TStream> FOwnedOutputStream;
  platform::TStream* FOutputStream = nullptr;
  std::vector<platform::TColor> FColorTable;
  std::vector<std::pair<std::string, uint8_t>> FFontTable;
  double FRTFFactor = 15.0;
  double FDefaultTabStop = 0.0;
  TdeRTFEncodingType FDocumentEncodingType = TdeRTFEncodingType::etPositionalAccuracy;
  // The text item written last; none at the start of each document.
  std::optional<TRepeatedText> FCheckRepeatText;
  bool FRemoveDuplicates = false;
  // Every run's frame is measured: the writer's fonts are opened once.
  mutable platform::TAdvanceWidths FAdvanceWidths;
  int32_t FCountTextItem = 1;
  std::vector<TRepeatedText> FRepeatedText;
  std::unique_ptr<TdeTabItem> FTabItem;
  bool FIsTabStarted = false;
  // The line being grouped by SortTextItems.
  double FLineTop = 0.0;
  double FLineHeight = 0.0;
  double FLineMid = 0.0;
  double FLineBottom = 0.0;
};

}  // namespace de
