// The RTF writer's tables: the rows of a table that fall on the page being
// rendered, as native table rows placed on the page by their first cell, with
// cell borders, shading, text and pictures.
#include <string>

#include "docengine/items.h"
#include "docengine/rtf_engine.h"
#include "docengine/rtf_text.h"

namespace de {

std::u16string TdeRTFEngine::CellShadingToRTF(const platform::TBrush& Brush) {
  using platform::TBrushStyle;
  // A solid cell is written as its background colour under no shading: a
  // full shading in the pattern colour means the same, but the office suite
  // that makes the DOC and DOCX files shades it in black whatever the colour.
  if (Brush.Style == TBrushStyle::bsSolid) {
    const std::u16string color = IntToRTF(GetColorIndex(Brush.Color));
    return u"\\clshdng0\\clcfpat" + color + u"\\clcbpat" + color;
  }
  std::u16string out;
  switch (Brush.Style) {
    case TBrushStyle::bsSolid: break;
    case TBrushStyle::bsClear: out = u"\\clshdng0"; break;
    case TBrushStyle::bsHorizontal: out = u"\\clbghoriz"; break;
    case TBrushStyle::bsVertical: out = u"\\clbgvert"; break;
    case TBrushStyle::bsFDiagonal: out = u"\\clbgfdiag"; break;
    case TBrushStyle::bsBDiagonal: out = u"\\clbgbdiag"; break;
    case TBrushStyle::bsCross: out = u"\\clbgcross"; break;
    case TBrushStyle::bsDiagCross: out = u"\\clbgdcross"; break;
  }
  // The pattern colour enters the colour table before the background's.
  out += u"\\clcfpat" + IntToRTF(GetColorIndex(Brush.Color));
  return out + u"\\clcbpat" + IntToRTF(GetColorIndex(platform::clWhite));
}

std::u16string TdeRTFEngine::AlignmentToRTF(TdeHAlignment Alignment) {
  switch (Alignment) {
    case TdeHAlignment::haRight: return u"\\qr";
    case TdeHAlignment::haCenter: return u"\\qc";
    case TdeHAlignment::haJustify: return u"\\qj";
    default: return u"\\ql";
  }
}

std::u16string TdeRTFEngine::EscapedLines(const TWideStrings& Lines) {
  std::u16string s;
  for (int32_t i = 0; i < Lines.Count(); ++i) {
    // The escaping drops control characters; the line breaks that wrapping
    // put in stay for LineBreaksToRTF.
    const std::u16string line = Lines.Strings(i);
    for (size_t at = 0;;) {
      const size_t next = line.find(u"\r\n", at);
      s += EscapeUnicodeText(line.substr(at, next == std::u16string::npos ? next : next - at));
      if (next == std::u16string::npos) break;
      s += u"\r\n";
      at = next + 2;
    }
  }
  return s;
}

std::u16string TdeRTFEngine::LineBreaksToRTF(std::u16string S, int32_t LineCount, const std::u16string& Break) {
  if (LineCount <= 1) return S;
  if (S.size() >= 2 && S.compare(S.size() - 2, 2, u"\r\n") == 0) S.resize(S.size() - 2);
  std::u16string out;
  for (size_t at = 0;;) {
    const size_t next = S.find(u"\r\n", at);
    if (next == std::u16string::npos) return out + S.substr(at);
    out += S.substr(at, next - at) + Break;
    at = next + 2;
  }
}

std::u16string TdeRTFEngine::CellText(const TdeTextItem& Item) {
  return LineBreaksToRTF(EscapedLines(Item.Lines()), Item.Lines().Count(), u"\\par ");
}

void TdeRTFEngine::EncodeTable(TdeTableItem& Item) {
  int32_t first = 0;
  int32_t count = 0;
  if (!TableRowsOfPage(Item, first, count)) return;
  std::string out = "{";
  for (int32_t row = first; row < first + count; ++row) {
    const double height = row < 0 ? Item.Settings().TitleHeightPixels() : Item.RowHeights()[static_cast<size_t>(row)];
    std::u16string definition = u"\\pard\\trowd\\trgaph50\\trqc\\trrh" + R(height) + u"\\trql\\trkeep";
    std::string cells;
    double right = 0;
    for (int32_t column = 0; column < Item.ColCount(); ++column)
      EncodeTableCell(Item, row, column, right, definition, cells);
    out += RTFToBytes(definition) + "{" + cells + "} \\pard\\intbl{\\row}";
  }
  // The empty paragraph after the rows keeps them apart from a table part
  // that begins the next page: without it the reader joins the two parts
  // into one table and loses the page break between them.
  WriteBytesToBand(out + "\\pard\\par}");
}

void TdeRTFEngine::EncodeTableCell(TdeTableItem& Item, int32_t Row, int32_t Column, double& Right,
                                   std::u16string& Definition, std::string& Cells) {
  const TdeColumn& col = *Item.GetColumn(Column);
  // The column's alignment applies whatever the handler leaves in the style.
  TdeCellStyle style;
  CellStyle(Item, Row, Column, style);
  const platform::TPen& pen = style.Pen;
  const platform::TBrush& brush = style.Brush;
  const platform::TFont& font = style.Font;
  const TdeFrame& frame = style.Frame;
  Right += col.Width();
  const std::u16string border = FrameBorderToRTF(pen, nullptr);
  if (frame.IsLeft) Definition += u"\\clbrdrl" + border;
  if (frame.IsTop) Definition += u"\\clbrdrt" + border;
  if (frame.IsRight) Definition += u"\\clbrdrr" + border;
  if (frame.IsBottom) Definition += u"\\clbrdrb" + border;
  Definition += CellShadingToRTF(brush) + u"\\clvertalc\\cellx" + R(Right) + u" ";
  std::u16string prefix = u"\\pard\\intbl";
  if (Column == 0) {
    Cells += RTFToBytes(u"\\pard\\intbl\\pvpg\\phpg\\posx" + R(Item.X()) + u"\\posy" + R(Item.Y()));
    prefix.clear();
  }
  const std::u16string alignment = AlignmentToRTF(col.Alignment);
  if (Row < 0) {
    const std::u16string fontKeywords = FontToRTF(font);
    Cells += RTFToBytes(prefix + alignment + u"{" + fontKeywords + u" " +
                        InsertHyperlinks(EscapeUnicodeText(col.Title)) + u"}\\cell");
    return;
  }
  for (const std::unique_ptr<TdeDocumentItem>& entry : *Item.GetRowItems(Row)) {
    if (const auto* text = dynamic_cast<const TdeTextItem*>(entry.get()); text && text->X() == Column) {
      const std::u16string shading = CharShadingToRTF(text->Brush());
      const std::u16string fontKeywords = FontToRTF(font);
      Cells += RTFToBytes(prefix + alignment + u"{" + shading + fontKeywords + u" " +
                          InsertHyperlinks(CellText(*text)) + u"}\\cell");
      return;
    }
    if (auto* picture = dynamic_cast<TdeImageItem*>(entry.get()); picture && picture->X() == Column) {
      picture->SetPen(pen);
      picture->SetBrush(brush);
      // A picture that cannot be written leaves its cell empty.
      try {
        Cells += RTFToBytes(prefix + u"{\\pict") + WritePicture(*picture) + "}\\cell ";
      } catch (const EUnsupportedGraphics& why) {
        LeaveOut("a picture", why);
        Cells += " \\cell";
      }
      return;
    }
  }
  Cells += " \\cell";
}

}  // namespace de
