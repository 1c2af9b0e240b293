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
    const std::u16string Color = IntToRTF(GetColorIndex(Brush.Color));
    return u"\\clshdng0\\clcfpat" + Color + u"\\clcbpat" + Color;
  }
  std::u16string Out;
  switch (Brush.Style) {
    case TBrushStyle::bsSolid: break;
    case TBrushStyle::bsClear: Out = u"\\clshdng0"; break;
    case TBrushStyle::bsHorizontal: Out = u"\\clbghoriz"; break;
    case TBrushStyle::bsVertical: Out = u"\\clbgvert"; break;
    case TBrushStyle::bsFDiagonal: Out = u"\\clbgfdiag"; break;
    case TBrushStyle::bsBDiagonal: Out = u"\\clbgbdiag"; break;
    case TBrushStyle::bsCross: Out = u"\\clbgcross"; break;
    case TBrushStyle::bsDiagCross: Out = u"\\clbgdcross"; break;
  }
  // The pattern colour enters the colour table before the background's.
  Out += u"\\clcfpat" + IntToRTF(GetColorIndex(Brush.Color));
  return Out + u"\\clcbpat" + IntToRTF(GetColorIndex(platform::clWhite));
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
  std::u16string S;
  for (int32_t I = 0; I < Lines.Count(); ++I) {
    // The escaping drops control characters; the line breaks that wrapping
    // put in stay for LineBreaksToRTF.
    const std::u16string Line = Lines.Strings(I);
    for (size_t At = 0;;) {
      const size_t Next = Line.find(u"\r\n", At);
      S += EscapeUnicodeText(Line.substr(At, Next == std::u16string::npos ? Next : Next - At));
      if (Next == std::u16string::npos) break;
      S += u"\r\n";
      At = Next + 2;
    }
  }
  return S;
}

std::u16string TdeRTFEngine::LineBreaksToRTF(std::u16string S, int32_t LineCount, const std::u16string& Break) {
  if (LineCount <= 1) return S;
  if (S.size() >= 2 && S.compare(S.size() - 2, 2, u"\r\n") == 0) S.resize(S.size() - 2);
  std::u16string Out;
  for (size_t At = 0;;) {
    const size_t Next = S.find(u"\r\n", At);
    if (Next == std::u16string::npos) return Out + S.substr(At);
    Out += S.substr(At, Next - At) + Break;
    At = Next + 2;
  }
}

std::u16string TdeRTFEngine::CellText(const TdeTextItem& Item) {
  return LineBreaksToRTF(EscapedLines(Item.Lines()), Item.Lines().Count(), u"\\par ");
}

void TdeRTFEngine::EncodeTable(TdeTableItem& Item) {
  int32_t First = 0;
  int32_t Count = 0;
  if (!TableRowsOfPage(Item, First, Count)) return;
  std::string Out = "{";
  for (int32_t Row = First; Row < First + Count; ++Row) {
    const double Height = Row < 0 ? Item.Settings().TitleHeightPixels() : Item.RowHeights()[static_cast<size_t>(Row)];
    std::u16string Definition = u"\\pard\\trowd\\trgaph50\\trqc\\trrh" + R(Height) + u"\\trql\\trkeep";
    std::string Cells;
    double Right = 0;
    for (int32_t Column = 0; Column < Item.ColCount(); ++Column)
      EncodeTableCell(Item, Row, Column, Right, Definition, Cells);
    Out += RTFToBytes(Definition) + "{" + Cells + "} \\pard\\intbl{\\row}";
  }
  // The empty paragraph after the rows keeps them apart from a table part
  // that begins the next page: without it the reader joins the two parts
  // into one table and loses the page break between them.
  WriteBytesToBand(Out + "\\pard\\par}");
}

void TdeRTFEngine::EncodeTableCell(TdeTableItem& Item, int32_t Row, int32_t Column, double& Right,
                                   std::u16string& Definition, std::string& Cells) {
  const TdeColumn& Col = *Item.GetColumn(Column);
  // The column's alignment applies whatever the handler leaves in the style.
  TdeCellStyle Style;
  CellStyle(Item, Row, Column, Style);
  const platform::TPen& Pen = Style.Pen;
  const platform::TBrush& Brush = Style.Brush;
  const platform::TFont& Font = Style.Font;
  const TdeFrame& Frame = Style.Frame;
  Right += Col.Width();
  const std::u16string Border = FrameBorderToRTF(Pen, nullptr);
  if (Frame.IsLeft) Definition += u"\\clbrdrl" + Border;
  if (Frame.IsTop) Definition += u"\\clbrdrt" + Border;
  if (Frame.IsRight) Definition += u"\\clbrdrr" + Border;
  if (Frame.IsBottom) Definition += u"\\clbrdrb" + Border;
  Definition += CellShadingToRTF(Brush) + u"\\clvertalc\\cellx" + R(Right) + u" ";
  std::u16string Prefix = u"\\pard\\intbl";
  if (Column == 0) {
    Cells += RTFToBytes(u"\\pard\\intbl\\pvpg\\phpg\\posx" + R(Item.X()) + u"\\posy" + R(Item.Y()));
    Prefix.clear();
  }
  const std::u16string Alignment = AlignmentToRTF(Col.Alignment);
  if (Row < 0) {
    const std::u16string FontKeywords = FontToRTF(Font);
    Cells += RTFToBytes(Prefix + Alignment + u"{" + FontKeywords + u" " +
                        InsertHyperlinks(EscapeUnicodeText(Col.Title)) + u"}\\cell");
    return;
  }
  for (const std::unique_ptr<TdeDocumentItem>& Entry : *Item.GetRowItems(Row)) {
    if (const auto* Text = dynamic_cast<const TdeTextItem*>(Entry.get()); Text && Text->X() == Column) {
      const std::u16string Shading = CharShadingToRTF(Text->Brush());
      const std::u16string FontKeywords = FontToRTF(Font);
      Cells += RTFToBytes(Prefix + Alignment + u"{" + Shading + FontKeywords + u" " +
                          InsertHyperlinks(CellText(*Text)) + u"}\\cell");
      return;
    }
    if (auto* Picture = dynamic_cast<TdeImageItem*>(Entry.get()); Picture && Picture->X() == Column) {
      Picture->SetPen(Pen);
      Picture->SetBrush(Brush);
      // A picture that cannot be written leaves its cell empty.
      try {
        Cells += RTFToBytes(Prefix + u"{\\pict") + WritePicture(*Picture) + "}\\cell ";
      } catch (const EUnsupportedGraphics& Why) {
        LeaveOut("a picture", Why);
        Cells += " \\cell";
      }
      return;
    }
  }
  Cells += " \\cell";
}

}  // namespace de
