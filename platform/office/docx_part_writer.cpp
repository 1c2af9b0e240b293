#include "platform/office/docx_part_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/office/docx_xml.h"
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

std::optional<long long> ExactHeight(const TWordFrame& Frame) {
  if (!Frame.Height || *Frame.Height == 0) return std::nullopt;
  return std::llabs(*Frame.Height);
}

}  // namespace

std::string DocxColor(TColor Color) {
  char Text[8];
  std::snprintf(Text, sizeof Text, "%02X%02X%02X", GetRValue(Color), GetGValue(Color), GetBValue(Color));
  return Text;
}

std::string DocxText(const std::u16string& Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    uint32_t C = Text[I];
    if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Text[++I] - 0xDC00);
    } else if ((C < 0x20 && C != 0x09 && C != 0x0A && C != 0x0D) || (C >= 0xD800 && C <= 0xDFFF) || C >= 0xFFFE) {
      continue;
    }
    if (C < 0x80) {
      Out += static_cast<char>(C);
    } else if (C < 0x800) {
      Out += static_cast<char>(0xC0 | (C >> 6));
      Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
      Out += static_cast<char>(0xE0 | (C >> 12));
      Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
      Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
      Out += static_cast<char>(0xF0 | (C >> 18));
      Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
      Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
      Out += static_cast<char>(0x80 | (C & 0x3F));
    }
  }
  return Out;
}

void WriteDocxRunProperties(const TWordRunFormat& Format, pugi::xml_node Properties) {
  if (!Format.Font.empty()) {
    pugi::xml_node Fonts = Properties.append_child("w:rFonts");
    for (const char* Slot : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"}) Fonts.append_attribute(Slot) = Format.Font.c_str();
  }
  if (Format.Bold) Properties.append_child("w:b");
  if (Format.Italic) Properties.append_child("w:i");
  if (Format.Strike) Properties.append_child("w:strike");
  if (Format.Color) SetValue(Properties.append_child("w:color"), DocxColor(*Format.Color));
  if (Format.Scale != 100) SetValue(Properties.append_child("w:w"), Format.Scale);
  SetValue(Properties.append_child("w:sz"), Format.HalfPoints);
  if (Format.Underline) SetValue(Properties.append_child("w:u"), "single");
  if (Format.Shading) WriteShading(*Format.Shading, Properties.append_child("w:shd"));
}

pugi::xml_node TDocxPartWriter::WriteBlocks(const std::vector<TWordBlock>& Blocks, pugi::xml_node Parent) {
  // Framed texts that follow each other are written together, so that those
  // on one line can share a paragraph.
  std::vector<const TWordParagraph*> Framed;
  std::vector<const TWordShape*> Shapes;
  for (const TWordBlock& Block : Blocks) {
    if (Block.Kind == TWordBlock::TKind::bkParagraph && GroupsIntoLines(Block.Paragraph)) {
      Framed.push_back(&Block.Paragraph);
      continue;
    }
    WriteFramed(Framed, Parent);
    Framed.clear();
    switch (Block.Kind) {
      case TWordBlock::TKind::bkParagraph: WriteParagraph(Block.Paragraph, Parent); break;
      case TWordBlock::TKind::bkTable: WriteTable(Block.Rows, Parent); break;
      case TWordBlock::TKind::bkShape: Shapes.push_back(&Block.Shape); break;
    }
  }
  WriteFramed(Framed, Parent);
  pugi::xml_node Anchors = Parent.append_child("w:p");
  for (const TWordShape* Shape : Shapes) WriteShape(*Shape, Anchors);
  return Anchors;
}

void TDocxPartWriter::WriteFramed(const std::vector<const TWordParagraph*>& Framed, pugi::xml_node Parent) {
  if (Framed.empty()) return;
  pugi::xml_document Scratch;
  std::vector<TFramedBox> Boxes;
  for (const TWordParagraph* Paragraph : Framed) {
    TWordParagraph Unframed = *Paragraph;
    Unframed.Frame.reset();
    pugi::xml_node Content = Scratch.append_child("box");
    WriteParagraph(Unframed, Content);
    const TWordFrame& Frame = *Paragraph->Frame;
    Boxes.push_back({Frame.X, Frame.Y, *Frame.Width, ExactHeight(Frame), Content});
  }
  pugi::xml_node Anchor = Parent.append_child("w:p");
  InsertFramedParagraphs(Boxes, Anchor);
  Parent.remove_child(Anchor);
}

void TDocxPartWriter::WriteParagraph(const TWordParagraph& Paragraph, pugi::xml_node Parent) {
  pugi::xml_node P = Parent.append_child("w:p");
  WriteParagraphProperties(Paragraph, P.append_child("w:pPr"));
  for (const TWordInline& Inline : Paragraph.Content) WriteInline(Inline, P);
}

void TDocxPartWriter::WriteParagraphProperties(const TWordParagraph& Paragraph, pugi::xml_node Properties) {
  if (Paragraph.KeepNext) Properties.append_child("w:keepNext");
  if (Paragraph.Keep) Properties.append_child("w:keepLines");
  if (Paragraph.Frame) {
    const TWordFrame& Frame = *Paragraph.Frame;
    SetParagraphFrame(Properties.parent(), Frame.X, Frame.Y, Frame.Width.value_or(0), ExactHeight(Frame));
  }
  if (HasBorder(Paragraph.Borders)) {
    pugi::xml_node Borders = Properties.append_child("w:pBdr");
    static constexpr const char* kSides[] = {"w:top", "w:left", "w:bottom", "w:right"};
    for (size_t I = 0; I < 4; ++I)
      if (Paragraph.Borders[I].Style != TWordLineStyle::lsNone)
        WriteBorder(Paragraph.Borders[I], Borders.append_child(kSides[I]));
  }
  if (Paragraph.Shading) WriteShading(*Paragraph.Shading, Properties.append_child("w:shd"));
  if (!Paragraph.Tabs.empty()) {
    pugi::xml_node Tabs = Properties.append_child("w:tabs");
    for (const TWordTabStop& Stop : Paragraph.Tabs) {
      pugi::xml_node Tab = Tabs.append_child("w:tab");
      Tab.append_attribute("w:val") = Stop.Right ? "right" : "left";
      Tab.append_attribute("w:pos") = static_cast<long long>(Stop.Position);
    }
  }
  if (Paragraph.SpaceBefore != 0 || Paragraph.LineSpacing != 0) {
    pugi::xml_node Spacing = Properties.append_child("w:spacing");
    if (Paragraph.SpaceBefore != 0) Spacing.append_attribute("w:before") = static_cast<long long>(Paragraph.SpaceBefore);
    if (Paragraph.LineSpacing != 0) {
      // RTF's multiple counts in 240ths of a line, as WordprocessingML's does.
      const char* Rule = Paragraph.LineMultiple ? "auto" : Paragraph.LineSpacing < 0 ? "exact" : "atLeast";
      Spacing.append_attribute("w:line") = std::llabs(Paragraph.LineSpacing);
      Spacing.append_attribute("w:lineRule") = Rule;
    }
  }
  if (Paragraph.LeftIndent != 0 || Paragraph.RightIndent != 0 || Paragraph.FirstIndent != 0) {
    pugi::xml_node Indent = Properties.append_child("w:ind");
    Indent.append_attribute("w:left") = static_cast<long long>(Paragraph.LeftIndent);
    Indent.append_attribute("w:right") = static_cast<long long>(Paragraph.RightIndent);
    if (Paragraph.FirstIndent >= 0)
      Indent.append_attribute("w:firstLine") = static_cast<long long>(Paragraph.FirstIndent);
    else
      Indent.append_attribute("w:hanging") = static_cast<long long>(-Paragraph.FirstIndent);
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
    const bool Start = Inline.Kind == K::ikBookmarkStart;
    const auto Open = FOpenBookmarks.find(Inline.Text);
    // An end without its start, or a start of a name already open, would
    // make ids that do not pair.
    if (Start == (Open != FOpenBookmarks.end())) return;
    const uint32_t Id = Start ? FIds.Bookmark++ : Open->second;
    pugi::xml_node Mark = Paragraph.append_child(Start ? "w:bookmarkStart" : "w:bookmarkEnd");
    Mark.append_attribute("w:id") = Id;
    if (Start) {
      Mark.append_attribute("w:name") = DocxText(Inline.Text).c_str();
      FOpenBookmarks[Inline.Text] = Id;
    } else {
      FOpenBookmarks.erase(Open);
    }
    return;
  }
  pugi::xml_node Run = Paragraph.append_child("w:r");
  WriteDocxRunProperties(Inline.Format, Run.append_child("w:rPr"));
  switch (Inline.Kind) {
    case K::ikText: {
      const std::string Text = DocxText(Inline.Text);
      pugi::xml_node T = Run.append_child("w:t");
      if (!Text.empty() && (Text.front() == ' ' || Text.back() == ' ' || Text.find("  ") != std::string::npos))
        T.append_attribute("xml:space") = "preserve";
      T.text() = Text.c_str();
      break;
    }
    case K::ikTab: Run.append_child("w:tab"); break;
    case K::ikPicture: WritePicture(Inline.Picture, Run); break;
    case K::ikFieldBegin: {
      Run.append_child("w:fldChar").append_attribute("w:fldCharType") = "begin";
      pugi::xml_node Instruction = Paragraph.append_child("w:r").append_child("w:instrText");
      Instruction.append_attribute("xml:space") = "preserve";
      Instruction.text() = DocxText(Inline.Text).c_str();
      break;
    }
    case K::ikFieldSeparate: Run.append_child("w:fldChar").append_attribute("w:fldCharType") = "separate"; break;
    case K::ikFieldEnd: Run.append_child("w:fldChar").append_attribute("w:fldCharType") = "end"; break;
    case K::ikBookmarkStart:
    case K::ikBookmarkEnd: break;
  }
}

std::string TDocxPartWriter::AddRelationship(const std::string& Type, const std::string& Target) {
  const std::string Id = "rId" + std::to_string(FRelationships.size() + 1);
  FRelationships.push_back({Id, Type, Target});
  return Id;
}

}  // namespace platform
