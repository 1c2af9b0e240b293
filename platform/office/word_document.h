// A word-processing document as the RTF reader of the DOCX path holds it:
// sections of pages, each with its blocks (paragraphs, tables, drawing
// objects) and its header and footer. Lengths are twips, colours TColor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/graphics_types.h"

namespace platform {

enum class TWordAlignment { waLeft, waCenter, waRight, waJustify };

// A line of a border or a drawing object.
enum class TWordLineStyle { lsSolid, lsDash, lsDot, lsDashDot, lsDashDotDot, lsNone };

struct TWordBorder {
  TWordLineStyle Style = TWordLineStyle::lsNone;
  int64_t Width = 0;
  TColor Color = clBlack;
  int64_t Space = 0;  // from the text
  bool operator==(const TWordBorder&) const = default;
};

// Shading: the background alone, the pattern's colour alone, or a hatch.
enum class TWordPattern {
  wpClear,
  wpSolid,
  wpHorizontal,
  wpVertical,
  wpForwardDiagonal,
  wpBackwardDiagonal,
  wpCross,
  wpDiagonalCross
};

struct TWordShading {
  TWordPattern Pattern = TWordPattern::wpClear;
  TColor Color = clBlack;            // the pattern's colour
  std::optional<TColor> Background;  // under the pattern
  bool operator==(const TWordShading&) const = default;
};

struct TWordRunFormat {
  std::string Font;  // empty: the document's default
  int32_t HalfPoints = 24;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strike = false;
  std::optional<TColor> Color;
  int32_t Scale = 100;  // horizontal scale, percent
  std::optional<TWordShading> Shading;
  bool operator==(const TWordRunFormat&) const = default;
};

struct TWordPicture {
  enum class TFormat { pfPNG, pfJPEG, pfEMF, pfWMF };
  TFormat Format = TFormat::pfPNG;
  std::string Bytes;
  int64_t Width = 0;  // shown size
  int64_t Height = 0;
  // An earlier picture of the same bytes, whose part of a package this one
  // shares.
  std::optional<size_t> SameAs;
};

// What a paragraph holds, in order.
struct TWordInline {
  enum class TKind {
    ikText,
    ikTab,
    ikPicture,
    ikFieldBegin,
    ikFieldSeparate,
    ikFieldEnd,
    ikBookmarkStart,
    ikBookmarkEnd
  };
  TKind Kind = TKind::ikText;
  std::u16string Text;  // text; a field's instruction; a bookmark's name
  TWordRunFormat Format;
  size_t Picture = 0;  // index into TWordDocument::Pictures
};

// A paragraph placed against the page. No width: the width of its text.
// A negative height is exact, a positive one the least.
struct TWordFrame {
  int64_t X = 0;
  int64_t Y = 0;
  std::optional<int64_t> Width;
  std::optional<int64_t> Height;
  bool operator==(const TWordFrame&) const = default;
};

struct TWordTabStop {
  int64_t Position = 0;
  bool Right = false;
};

struct TWordParagraph {
  std::optional<TWordFrame> Frame;
  TWordAlignment Alignment = TWordAlignment::waLeft;
  int64_t FirstIndent = 0;
  int64_t LeftIndent = 0;
  int64_t RightIndent = 0;
  int64_t SpaceBefore = 0;
  // RTF's line spacing: 0 single, positive at least, negative exact; in
  // twips unless a multiple of single lines.
  int64_t LineSpacing = 0;
  bool LineMultiple = false;
  bool Keep = false;
  bool KeepNext = false;
  // Its text reads from right to left (RTF's \rtlpar).
  bool RightToLeft = false;
  std::vector<TWordTabStop> Tabs;
  TWordBorder Borders[4];  // top, left, bottom, right
  std::optional<TWordShading> Shading;
  std::vector<TWordInline> Content;
  // The format of the paragraph's mark, which sets the height of an empty one.
  TWordRunFormat MarkFormat;
};

struct TWordCell {
  int64_t Right = 0;  // the cell's right edge from the row's left
  TWordBorder Borders[4];
  std::optional<TWordShading> Shading;
  bool CenteredVertically = false;
  std::vector<TWordParagraph> Paragraphs;
};

struct TWordRow {
  int64_t Height = 0;  // RTF's row height: positive at least, negative exact
  int64_t Gap = 0;     // half the space between cells
  bool Centered = false;
  bool Keep = false;
  std::vector<TWordCell> Cells;
};

struct TWordShape {
  enum class TKind { skRectangle, skRoundRectangle, skEllipse, skLine, skPolygon, skPolyline, skTextBox };
  TKind Kind = TKind::skRectangle;
  int64_t X = 0, Y = 0, Width = 0, Height = 0;
  std::vector<std::pair<int64_t, int64_t>> Points;  // polygons: against X, Y
  TWordLineStyle Line = TWordLineStyle::lsSolid;
  TColor LineColor = clBlack;
  int64_t LineWidth = 0;
  // RTF's fill pattern: 0 none, 1 solid, 14 to 19 hatches of the
  // foreground over the background.
  int32_t FillPattern = 0;
  TColor FillForeground = clBlack;
  TColor FillBackground = clWhite;
  int64_t TextMargin = 0;
  std::vector<TWordParagraph> Text;  // a text box's
};

struct TWordBlock {
  enum class TKind { bkParagraph, bkTable, bkShape };
  TKind Kind = TKind::bkParagraph;
  TWordParagraph Paragraph;
  std::vector<TWordRow> Rows;  // a table
  TWordShape Shape;
};

struct TWordSection {
  int64_t PageWidth = 12240;
  int64_t PageHeight = 15840;
  int64_t MarginLeft = 1800, MarginRight = 1800, MarginTop = 1440, MarginBottom = 1440;
  int64_t HeaderDistance = 720, FooterDistance = 720;
  bool Landscape = false;
  TWordBorder PageBorders[4];
  std::vector<TWordBlock> Body;
  std::vector<TWordBlock> Header;
  std::vector<TWordBlock> Footer;
};

struct TWordDocument {
  int64_t DefaultTab = 720;
  std::string DefaultFont;
  std::u16string Title, Subject, Author, Keywords;
  std::vector<TWordPicture> Pictures;
  std::vector<TWordSection> Sections;
};

// Where the pictures and sections of a document go as they are read, so that
// a long document need not be held whole: a picture before the first
// paragraph that shows it, a section once it is complete.
class TWordDocumentSink {
 public:
  virtual ~TWordDocumentSink() = default;
  // The picture numbered by the count of those before it.
  virtual void AddPicture(TWordPicture Picture) = 0;
  virtual void AddSection(TWordSection Section) = 0;
};

}  // namespace platform
