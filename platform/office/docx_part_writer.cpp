#include "platform/office/docx_part_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "platform/office/docx_xml.h"
#include "platform/office/paragraph_flow.h"
#include "platform/office/paragraph_frames.h"

namespace platform {

namespace {

const char* AlignmentValue(TWordAlignment Alignment) {
  switch (Alignment) {
    case TWordAlignment::waCenter: return "center";
    case TWordAlignment::waRight: return "right";
    case TWordAlignment::waJustify: return "both";
    case TWordAlignment::waLeft: break;
  }
  return "left";
}

bool HasBorder(const TWordBorder (&Borders)[4]) {
  return std::any_of(std::begin(Borders), std::end(Borders),
                     [](const TWordBorder& B) { return B.Style != TWordLineStyle::lsNone; });
}

// Only a text framed at a width of its own goes through the line grouping:
// it pads the frame's width, which a frame of its text's width has no need of.
bool GroupsIntoLines(const TWordParagraph& Paragraph) {
  return Paragraph.Frame && Paragraph.Frame->Width && *Paragraph.Frame->Width > 0;
}

// The picture a framed paragraph holds and nothing else but bookmarks, if
// it is one: a frame of no border of its own that is only the picture's
// place.
std::optional<size_t> FramedPicture(const TWordParagraph& Paragraph) {
  if (HasBorder(Paragraph.Borders)) return std::nullopt;
  std::optional<size_t> picture;
  for (const TWordInline& inlined : Paragraph.Content) {
    using K = TWordInline::TKind;
    if (inlined.Kind == K::ikBookmarkStart || inlined.Kind == K::ikBookmarkEnd) continue;
    if (inlined.Kind != K::ikPicture || picture) return std::nullopt;
    picture = inlined.Picture;
  }
  return picture;
}

std::optional<long long> ExactHeight(const TWordFrame& Frame) {
  if (!Frame.Height || *Frame.Height == 0) return std::nullopt;
  return std::llabs(*Frame.Height);
}

}  // namespace

std::string DocxColor(TColor Color) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", GetRValue(Color), GetGValue(Color), GetBValue(Color));
  return text;
}

std::string DocxText(const std::u16string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    uint32_t c = Text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (Text[++i] - 0xDC00);
    } else if ((c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE) {
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void WriteDocxRunProperties(const TWordRunFormat& Format, pugi::xml_node Properties) {
  if (!Format.Font.empty()) {
    pugi::xml_node fonts = Properties.append_child("w:rFonts");
    for (const char* slot : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
      fonts.append_attribute(slot) = Format.Font.c_str();
  }
  // Text of complex scripts (Arabic, Hebrew, Thai, ...) takes its weight,
  // slant and size from the *Cs properties: without them it would be set
  // upright, regular and in the default size.
  if (Format.Bold) {
    Properties.append_child("w:b");
    Properties.append_child("w:bCs");
  }
  if (Format.Italic) {
    Properties.append_child("w:i");
    Properties.append_child("w:iCs");
  }
  if (Format.Strike) Properties.append_child("w:strike");
  if (Format.Color) SetValue(Properties.append_child("w:color"), DocxColor(*Format.Color));
  if (Format.Scale != 100) SetValue(Properties.append_child("w:w"), Format.Scale);
  SetValue(Properties.append_child("w:sz"), Format.HalfPoints);
  SetValue(Properties.append_child("w:szCs"), Format.HalfPoints);
  if (Format.Underline) SetValue(Properties.append_child("w:u"), "single");
  if (Format.Shading) WriteShading(*Format.Shading, Properties.append_child("w:shd"));
}

pugi::xml_node TDocxPartWriter::WriteBlocks(const std::vector<TWordBlock>& Blocks, pugi::xml_node Parent) {
  // Framed texts that follow each other are written together, so that those
  // on one line can share a paragraph.
  std::vector<const TWordParagraph*> framed;
  std::vector<const TWordShape*> shapes;
  for (const TWordBlock& block : Blocks) {
    if (FStop.stop_requested()) return Parent.append_child("w:p");
    if (block.Kind == TWordBlock::TKind::bkParagraph && GroupsIntoLines(block.Paragraph)) {
      framed.push_back(&block.Paragraph);
      continue;
    }
    WriteFramed(framed, Parent);
    framed.clear();
    switch (block.Kind) {
      case TWordBlock::TKind::bkParagraph: WriteParagraph(block.Paragraph, Parent); break;
      case TWordBlock::TKind::bkTable: WriteTable(block.Rows, Parent); break;
      case TWordBlock::TKind::bkShape: shapes.push_back(&block.Shape); break;
    }
  }
  WriteFramed(framed, Parent);
  pugi::xml_node anchors = Parent.append_child("w:p");
  for (const TWordShape* shape : shapes) WriteShape(*shape, anchors);
  return anchors;
}

pugi::xml_node TDocxPartWriter::WritePage(const std::vector<TWordBlock>& Blocks, const TFlowPage& Page,
                                          pugi::xml_node Parent, std::vector<TFlowBand>& Bands, TFlowPage& Area,
                                          std::vector<TPlacedPicture>& Placed) {
  Bands.clear();
  Area = Page;
  Placed.clear();
  const bool framedOnly = std::all_of(Blocks.begin(), Blocks.end(), [](const TWordBlock& B) {
    return B.Kind == TWordBlock::TKind::bkShape ||
           (B.Kind == TWordBlock::TKind::bkParagraph && GroupsIntoLines(B.Paragraph));
  });
  if (!framedOnly) return WriteBlocks(Blocks, Parent);
  // The page's framed texts are written once, whether they flow or keep
  // their frames: writing them makes their bookmarks' ids.
  pugi::xml_document scratch;
  std::vector<TFramedBox> boxes;
  std::vector<size_t> breaks;  // the boxes before each drawing object
  std::vector<const TWordShape*> shapes;
  // Framed pictures flow as pictures anchored to the page, where the text
  // flows around them; the lines of text alone flow. A frame that holds a
  // picture alone is written only if the page keeps its frames: a page of
  // thousands of pictures would otherwise hold each of them twice.
  std::vector<TFramedBox> lines;
  std::vector<std::pair<size_t, const TWordParagraph*>> unwritten;  // box and paragraph
  for (const TWordBlock& block : Blocks) {
    if (FStop.stop_requested()) return Parent.append_child("w:p");
    if (block.Kind == TWordBlock::TKind::bkShape) {
      shapes.push_back(&block.Shape);
      breaks.push_back(boxes.size());
      continue;
    }
    const std::optional<size_t> picture = FramedPicture(block.Paragraph);
    if (picture && block.Paragraph.Content.size() == 1) {
      unwritten.emplace_back(boxes.size(), &block.Paragraph);
      boxes.emplace_back();
    } else {
      boxes.push_back(FramedBox(block.Paragraph, scratch));
    }
    if (picture)
      Placed.push_back({*picture, block.Paragraph.Frame->X, block.Paragraph.Frame->Y});
    else
      lines.push_back(boxes.back());
  }
  std::optional<TFlowParagraphs> flow;
  if (lines.empty() && !Placed.empty()) {
    // A page of pictures alone: one empty paragraph holds them.
    flow.emplace();
    flow->First = flow->Last = Parent.append_child("w:p");
    flow->Area = Page;
  } else {
    flow = AppendFlowingParagraphs(lines, Page, TFlowOrder::foReading, Parent);
    // Frames past the budget would make the document slow to open: the page
    // flows row by row, a table's order, where its reading order would not,
    // and by its lines' places where neither would.
    for (TFlowOrder order : {TFlowOrder::foRows, TFlowOrder::foPlaces})
      if (!flow && FFramedLines >= kFramedLinesBudget) flow = AppendFlowingParagraphs(lines, Page, order, Parent);
  }
  pugi::xml_node anchors;
  if (flow) {
    anchors = flow->First;
    Bands = flow->Bands;
    Area = flow->Area;
    // The few lines the flow could not hold keep their frames, on the page's
    // first band.
    std::vector<TFramedBox> unplaced;
    for (const TFramedBox* box : flow->Unplaced) unplaced.push_back(*box);
    InsertFramedBefore(unplaced, anchors);
  } else {
    Placed.clear();
    for (const auto& [box, paragraph] : unwritten) boxes[box] = FramedBox(*paragraph, scratch);
    // Frames as WriteBlocks gives them: the texts between two drawing
    // objects grouped together.
    breaks.push_back(boxes.size());
    size_t from = 0;
    for (size_t to : breaks) {
      InsertFramed(std::vector<TFramedBox>(boxes.begin() + static_cast<std::ptrdiff_t>(from),
                                           boxes.begin() + static_cast<std::ptrdiff_t>(to)),
                   Parent);
      from = to;
    }
    anchors = Parent.append_child("w:p");
  }
  for (const TWordShape* shape : shapes) WriteShape(*shape, anchors);
  // Above the drawing objects, as their frames were; the caller writes them
  // where this mark stands.
  if (!Placed.empty()) anchors.append_child(kPlacedPicturesMark);
  return flow ? flow->Last : anchors;
}

void TDocxPartWriter::WritePlacedPictures(const std::vector<TPlacedPicture>& Pictures,
                                          const std::function<void(pugi::xml_node)>& Out) {
  // A few hundred at a time: what is held stays small however many there are.
  constexpr size_t kBatch = 256;
  for (size_t from = 0; from < Pictures.size() && !FStop.stop_requested(); from += kBatch) {
    pugi::xml_document batch;
    pugi::xml_node anchors = batch.append_child("w:p");
    for (size_t i = from; i < std::min(from + kBatch, Pictures.size()); ++i) WritePlacedPicture(Pictures[i], anchors);
    Out(anchors);
  }
}

TFramedBox TDocxPartWriter::FramedBox(const TWordParagraph& Paragraph, pugi::xml_node Scratch) {
  TWordParagraph unframed = Paragraph;
  unframed.Frame.reset();
  pugi::xml_node content = Scratch.append_child("box");
  WriteParagraph(unframed, content);
  const TWordFrame& frame = *Paragraph.Frame;
  return {frame.X, frame.Y, *frame.Width, ExactHeight(frame), content};
}

void TDocxPartWriter::InsertFramed(const std::vector<TFramedBox>& Boxes, pugi::xml_node Parent) {
  if (Boxes.empty()) return;
  pugi::xml_node anchor = Parent.append_child("w:p");
  InsertFramedBefore(Boxes, anchor);
  Parent.remove_child(anchor);
}

void TDocxPartWriter::InsertFramedBefore(const std::vector<TFramedBox>& Boxes, pugi::xml_node Anchor) {
  FFramedLines += Boxes.size();
  InsertFramedParagraphs(Boxes, Anchor);
}

void TDocxPartWriter::WriteFramed(const std::vector<const TWordParagraph*>& Framed, pugi::xml_node Parent) {
  pugi::xml_document scratch;
  std::vector<TFramedBox> boxes;
  for (const TWordParagraph* paragraph : Framed) {
    if (FStop.stop_requested()) return;
    boxes.push_back(FramedBox(*paragraph, scratch));
  }
  InsertFramed(boxes, Parent);
}

void TDocxPartWriter::WriteParagraph(const TWordParagraph& Paragraph, pugi::xml_node Parent) {
  pugi::xml_node p = Parent.append_child("w:p");
  WriteParagraphProperties(Paragraph, p.append_child("w:pPr"));
  for (const TWordInline& inlined : Paragraph.Content) WriteInline(inlined, p);
}

void TDocxPartWriter::WriteParagraphProperties(const TWordParagraph& Paragraph, pugi::xml_node Properties) {
  if (Paragraph.KeepNext) Properties.append_child("w:keepNext");
  if (Paragraph.Keep) Properties.append_child("w:keepLines");
  if (Paragraph.Frame) {
    const TWordFrame& frame = *Paragraph.Frame;
    SetParagraphFrame(Properties.parent(), frame.X, frame.Y, frame.Width.value_or(0), ExactHeight(frame));
  }
  if (HasBorder(Paragraph.Borders)) {
    pugi::xml_node borders = Properties.append_child("w:pBdr");
    static constexpr const char* kSides[] = {"w:top", "w:left", "w:bottom", "w:right"};
    for (size_t i = 0; i < 4; ++i)
      if (Paragraph.Borders[i].Style != TWordLineStyle::lsNone)
        WriteBorder(Paragraph.Borders[i], borders.append_child(kSides[i]));
  }
  if (Paragraph.Shading) WriteShading(*Paragraph.Shading, Properties.append_child("w:shd"));
  if (!Paragraph.Tabs.empty()) {
    pugi::xml_node tabs = Properties.append_child("w:tabs");
    for (const TWordTabStop& stop : Paragraph.Tabs) {
      pugi::xml_node tab = tabs.append_child("w:tab");
      tab.append_attribute("w:val") = stop.Right ? "right" : "left";
      tab.append_attribute("w:pos") = static_cast<long long>(stop.Position);
    }
  }
  if (Paragraph.RightToLeft) Properties.append_child("w:bidi");
  if (Paragraph.SpaceBefore != 0 || Paragraph.LineSpacing != 0) {
    pugi::xml_node spacing = Properties.append_child("w:spacing");
    if (Paragraph.SpaceBefore != 0)
      spacing.append_attribute("w:before") = static_cast<long long>(Paragraph.SpaceBefore);
    if (Paragraph.LineSpacing != 0) {
      // RTF's multiple counts in 240ths of a line, as WordprocessingML's does.
      const char* rule = Paragraph.LineMultiple ? "auto" : Paragraph.LineSpacing < 0 ? "exact" : "atLeast";
      spacing.append_attribute("w:line") = std::llabs(Paragraph.LineSpacing);
      spacing.append_attribute("w:lineRule") = rule;
    }
  }
  if (Paragraph.LeftIndent != 0 || Paragraph.RightIndent != 0 || Paragraph.FirstIndent != 0) {
    pugi::xml_node indent = Properties.append_child("w:ind");
    indent.append_attribute("w:left") = static_cast<long long>(Paragraph.LeftIndent);
    indent.append_attribute("w:right") = static_cast<long long>(Paragraph.RightIndent);
    if (Paragraph.FirstIndent >= 0)
      indent.append_attribute("w:firstLine") = static_cast<long long>(Paragraph.FirstIndent);
    else
      indent.append_attribute("w:hanging") = static_cast<long long>(-Paragraph.FirstIndent);
  }
  if (Paragraph.Alignment != TWordAlignment::waLeft)
    SetValue(Properties.append_child("w:jc"), AlignmentValue(Paragraph.Alignment));
  // An empty paragraph is as high as its mark's font.
  if (Paragraph.Content.empty()) WriteDocxRunProperties(Paragraph.MarkFormat, Properties.append_child("w:rPr"));
  if (!Properties.first_child()) Properties.parent().remove_child(Properties);
}

void TDocxPartWriter::WriteInline(const TWordInline& Inline, pugi::xml_node Paragraph) {
  using K = TWordInline::TKind;
  if (Inline.Kind == K::ikBookmarkStart || Inline.Kind == K::ikBookmarkEnd) {
    const bool start = Inline.Kind == K::ikBookmarkStart;
    const auto open = FOpenBookmarks.find(Inline.Text);
    // An end without its start, or a start of a name already open, would
    // make ids that do not pair.
    if (start == (open != FOpenBookmarks.end())) return;
    const uint32_t id = start ? FIds.Bookmark++ : open->second;
    pugi::xml_node mark = Paragraph.append_child(start ? "w:bookmarkStart" : "w:bookmarkEnd");
    mark.append_attribute("w:id") = id;
    if (start) {
      mark.append_attribute("w:name") = DocxText(Inline.Text).c_str();
      FOpenBookmarks[Inline.Text] = id;
    } else {
      FOpenBookmarks.erase(open);
    }
    return;
  }
  pugi::xml_node run = Paragraph.append_child("w:r");
  WriteDocxRunProperties(Inline.Format, run.append_child("w:rPr"));
  switch (Inline.Kind) {
    case K::ikText: {
      const std::string text = DocxText(Inline.Text);
      pugi::xml_node t = run.append_child("w:t");
      if (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.find("  ") != std::string::npos))
        t.append_attribute("xml:space") = "preserve";
      t.text() = text.c_str();
      break;
    }
    case K::ikTab: run.append_child("w:tab"); break;
    case K::ikPicture: WritePicture(Inline.Picture, run); break;
    case K::ikFieldBegin: {
      run.append_child("w:fldChar").append_attribute("w:fldCharType") = "begin";
      pugi::xml_node instruction = Paragraph.append_child("w:r").append_child("w:instrText");
      instruction.append_attribute("xml:space") = "preserve";
      instruction.text() = DocxText(Inline.Text).c_str();
      break;
    }
    case K::ikFieldSeparate: run.append_child("w:fldChar").append_attribute("w:fldCharType") = "separate"; break;
    case K::ikFieldEnd: run.append_child("w:fldChar").append_attribute("w:fldCharType") = "end"; break;
    case K::ikBookmarkStart:
    case K::ikBookmarkEnd: break;
  }
}

std::string TDocxPartWriter::AddRelationship(const std::string& Type, const std::string& Target) {
  const std::string id = "rId" + std::to_string(FRelationships.size() + 1);
  FRelationships.push_back({id, Type, Target});
  return id;
}

}  // namespace platform
