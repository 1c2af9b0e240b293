// The WordprocessingML of one part of a DOCX package (the main document, a
// header or a footer): paragraphs, framed paragraphs, tables, pictures and
// drawing objects, and the relationships the part needs for its pictures.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/office/paragraph_flow.h"
#include "platform/office/paragraph_frames.h"
#include "platform/office/word_document.h"

namespace platform {

inline constexpr const char* kRelationshipImage =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

struct TDocxRelationship {
  std::string Id;
  std::string Type;
  std::string Target;
};

// Numbers that must be unique in the whole document, whichever part holds them.
struct TDocxIds {
  uint32_t Drawing = 0;
  uint32_t Bookmark = 0;
};

// The element that stands where the runs of a page's placed pictures go.
inline constexpr const char* kPlacedPicturesMark = "docovia-placed-pictures";

// The package name of a picture, against the folder "word".
std::string DocxPictureName(const TWordPicture& Picture, size_t Index);

class TDocxPartWriter {
 public:
  // The office program places each frame in a time that grows with the
  // whole document, so the frames of a long document take it minutes. Once
  // a document has framed this many lines (a score of pages of tables), a
  // page whose lines flow only row by row flows so rather than keep its
  // frames, at the cost of reading a table across its rows rather than down
  // its columns; and a page whose lines flow in neither order (a heading
  // across columns, a line at the page's edge) flows by their places, in
  // bands and columns, the few lines that cannot flow keeping their frames.
  static constexpr size_t kFramedLinesBudget = 8000;

  // Stop, once requested, cuts the part short: the caller drops it.
  TDocxPartWriter(const TWordDocument& Document, TDocxIds& Ids, std::stop_token Stop = {})
      : FDocument(Document), FIds(Ids), FStop(std::move(Stop)) {}

  // Writes Blocks as children of Parent, then an empty paragraph that holds
  // their drawing objects, anchored to the page; returns that paragraph.
  pugi::xml_node WriteBlocks(const std::vector<TWordBlock>& Blocks, pugi::xml_node Parent);
  // A picture placed against the page (twips) at its own size.
  struct TPlacedPicture {
    size_t Index = 0;
    int64_t X = 0;
    int64_t Y = 0;
  };
  // Writes the blocks of one page in the text area Page as children of
  // Parent, as flowing paragraphs where the page holds only framed lines
  // (and drawing objects) that can flow in reading order (or, once the
  // document holds its budget of framed lines, row by row or by their
  // places), as WriteBlocks does otherwise; returns the page's last
  // paragraph, where the section's properties go. Bands gets the bands of a
  // page that flows (each a section; the last ends at the paragraph
  // returned), and none otherwise; Area the text area of those sections,
  // Page or one grown to hold all the page's lines. Placed gets the framed
  // pictures of a page that flows, to be anchored to the page where they
  // stood: they are not written, but an element kPlacedPicturesMark marks
  // where their runs go (see WritePlacedPictures).
  pugi::xml_node WritePage(const std::vector<TWordBlock>& Blocks, const TFlowPage& Page, pugi::xml_node Parent,
                           std::vector<TFlowBand>& Bands, TFlowPage& Area, std::vector<TPlacedPicture>& Placed);
  // The runs of Pictures, anchored to the page, a batch at a time: Out gets
  // each batch as the children of a paragraph, which then goes. A page of
  // many pictures is so never held whole.
  void WritePlacedPictures(const std::vector<TPlacedPicture>& Pictures, const std::function<void(pugi::xml_node)>& Out);
  // A new relationship of the part; its id.
  std::string AddRelationship(const std::string& Type, const std::string& Target);
  const std::vector<TDocxRelationship>& Relationships() const { return FRelationships; }

 private:
  // Paragraphs and runs (docx_part_writer.cpp).
  void WriteParagraph(const TWordParagraph& Paragraph, pugi::xml_node Parent);
  void WriteParagraphProperties(const TWordParagraph& Paragraph, pugi::xml_node Properties);
  void WriteInline(const TWordInline& Inline, pugi::xml_node Paragraph);
  void WriteFramed(const std::vector<const TWordParagraph*>& Framed, pugi::xml_node Parent);
  // A framed paragraph's content, unframed, written as a child of Scratch.
  TFramedBox FramedBox(const TWordParagraph& Paragraph, pugi::xml_node Scratch);
  void InsertFramed(const std::vector<TFramedBox>& Boxes, pugi::xml_node Parent);
  void InsertFramedBefore(const std::vector<TFramedBox>& Boxes, pugi::xml_node Anchor);
  // Tables (docx_table_writer.cpp).
  void WriteTable(const std::vector<TWordRow>& Rows, pugi::xml_node Parent);
  // Pictures and drawing objects (docx_drawing_writer.cpp).
  void WritePicture(size_t Index, pugi::xml_node Run);
  // The picture anchored to the page where it stood, in the paragraph Anchors.
  void WritePlacedPicture(const TPlacedPicture& Placed, pugi::xml_node Anchors);
  // A run in Anchors holding a drawing object anchored to the page at X, Y
  // (twips), Width by Height, that the text does not wrap around; its
  // wp:anchor, to which the object's properties and graphic go.
  pugi::xml_node PageAnchor(int64_t X, int64_t Y, int64_t Width, int64_t Height, bool Behind, pugi::xml_node Anchors);
  // The properties and graphic of picture Index, drawing Id, in Drawing.
  void PictureGraphic(size_t Index, uint32_t Id, pugi::xml_node Drawing);
  void WriteShape(const TWordShape& Shape, pugi::xml_node Anchors);
  std::string PictureRelationship(size_t Index);

  const TWordDocument& FDocument;
  TDocxIds& FIds;
  std::stop_token FStop;
  std::vector<TDocxRelationship> FRelationships;
  std::map<size_t, std::string> FPictures;  // relationship of each picture part used
  std::map<std::u16string, uint32_t> FOpenBookmarks;
  uint32_t FShapeOrder = 0;
  size_t FFramedLines = 0;  // lines written in frames so far
};

// Run properties, shared by runs and paragraph marks.
void WriteDocxRunProperties(const TWordRunFormat& Format, pugi::xml_node Properties);
// A colour as six hexadecimal digits, red first.
std::string DocxColor(TColor Color);
// XML 1.0 text in UTF-8: characters XML cannot hold are left out.
std::string DocxText(const std::u16string& Text);

}  // namespace platform
