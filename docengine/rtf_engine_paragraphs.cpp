// The RTF writer's flowing paragraphs, text boxes and page fields.
#include <algorithm>
#include <cmath>
#include <string>

#include "docengine/items.h"
#include "docengine/rtf_engine.h"
#include "docengine/rtf_text.h"

namespace de {

namespace {

// The reader works out both page fields itself when it lays the document out, so the writer needs
// neither number.
constexpr char16_t kPageField[] = u"{\\field{\\*\\fldinst { PAGE }}}";
constexpr char16_t kPageCountField[] = u"{\\field{\\*\\fldinst { NUMPAGES }}}";
// More blank lines than any box holds are not written.
constexpr double kMaxLeadingLines = 1000;

// Only a to z are folded, by the fixed distance of 32 between the two cases; every other
// character, accented letters included, has to match exactly.
char16_t AsciiUpper(char16_t C) { return C >= u'a' && C <= u'z' ? static_cast<char16_t>(C - 32) : C; }

// Every Pattern in Text, compared without regard to the case of ASCII
// letters, replaced by With.
std::u16string ReplaceIgnoringCase(const std::u16string& Text, const std::u16string& Pattern,
                                   const std::u16string& With) {
  // One pass from left to right. Inserted text goes to the output and is never scanned again, so
  // With may contain Pattern. Pattern must not be empty: it would match everywhere without moving
  // the position forward.
  std::u16string out;
  size_t at = 0;
  while (at < Text.size()) {
    // The length test comes first because it keeps the indexing in the loop below within Text.
    bool match = at + Pattern.size() <= Text.size();
    for (size_t i = 0; match && i < Pattern.size(); ++i) match = AsciiUpper(Text[at + i]) == AsciiUpper(Pattern[i]);
    if (match) {
      out += With;
      at += Pattern.size();
    } else {
      out += Text[at++];
    }
  }
  return out;
}

// A font whose text the system code page can carry.
bool IsWesternFont(const platform::TFont& Font) {
  // A default charset counts as Western only where the system code page is 1252. EncodeTextBox
  // picks the form of its output by this.
  return Font.Charset == platform::ANSI_CHARSET || (Font.Charset == platform::DEFAULT_CHARSET && kAnsiCodePage == 1252);
}

}  // namespace

// Headers, footers and watermarks get live fields in place of the page variables, while other
// bands leave the work to the base class. The order of the two replacements does not matter, since
// neither field's text contains the other variable.
std::u16string TdeRTFEngine::EvaluatePageVariables(const std::u16string& Text) {
  switch (FBandType) {
    case TdeBandType::btHeader:
    case TdeBandType::btFooter:
    case TdeBandType::btWatermark:
      return ReplaceIgnoringCase(ReplaceIgnoringCase(Text, u"<%Pg#%>", kPageField), u"<%PgCnt%>", kPageCountField);
    default: return TdeCustomPlainSheetEngine::EvaluatePageVariables(Text);
  }
}

void TdeRTFEngine::EncodeParagraph(TdeParagraphItem& Item) {
  // The variables are replaced once in the whole text: replacing them again
  // after every line would expand a value that names a variable once per line.
  const int32_t count = Item.Lines().Count();
  const std::u16string s = LineBreaksToRTF(EvaluateVariables(EscapedLines(Item.Lines()), true), count, u"\\par ");
  const TdeTextFormatting& t = Item.Settings();
  // The value is written after a minus sign, which in RTF asks for an exact line height, so it
  // must not be negative itself. A line height of 16 with a spacing of 1.5 gives 24.
  const double spacing = std::max(0.0, LineHeight(Item.Font()) * t.LineSpacing());
  std::u16string f = u"\\fi" + R(t.FirstLineIndentPixels()) + u"\\li" + R(t.LeftIndentPixels()) + u"\\ri" +
                     R(t.RightIndentPixels()) + u"\\sb" + R(t.BeforeSpacePixels()) + u"\\sl-" + R(spacing) +
                     u"\\slmult0";
  const TdeParaBorder& border = t.Border();
  // The same style, width, colour and distance serve all sides. RTF applies border properties to
  // the side named just before them, so each side keyword has to come ahead of its own copy.
  const std::u16string b = BorderToRTF(border.Width, border.Color, border.Style) + u"\\brsp" + R(border.SpaceFromText);
  if (border.DrawLeft) f += u"\\brdrl" + b;
  if (border.DrawRight) f += u"\\brdrr" + b;
  if (border.DrawTop) f += u"\\brdrt" + b;
  if (border.DrawBottom) f += u"\\brdrb" + b;
  // This border is the one drawn between neighbouring paragraphs with the same borders; either a
  // top or a bottom border asks for it.
  if (border.DrawTop || border.DrawBottom) f += u"\\brdrbtw" + b;
  // Without text nothing is written, so an empty item shows no borders or shading either.
  if (s.empty()) return;
  const std::u16string shading = CharShadingToRTF(Item.Brush());
  // Shading and font are fetched in separate statements, which fixes the order of the two calls;
  // within one expression C++ would leave it open.
  const std::u16string fontKeywords = FontToRTF(Item.Font());
  WriteToBand(u"{\\pard" + AlignmentToRTF(t.Alignment()) + f + shading + fontKeywords + u" " + InsertHyperlinks(s) +
              u"\\par}");
}

std::u16string TdeRTFEngine::LinePropsToRTF(const platform::TPen& Pen) const {
  std::u16string out;
  switch (Pen.Style) {
    case platform::TPenStyle::psDash: out = u"\\dplinedash"; break;
    case platform::TPenStyle::psDot: out = u"\\dplinedot"; break;
    case platform::TPenStyle::psDashDot: out = u"\\dplinedado"; break;
    case platform::TPenStyle::psDashDotDot: out = u"\\dplinedadodo"; break;
    case platform::TPenStyle::psClear: out = u"\\dplinehollow"; break;
    default: out = u"\\dplinesolid"; break;
  }
  // Drawing objects take the three colour components directly and not an index into the colour
  // table. The space at the end closes the last control word, so that whatever follows is not read
  // as part of it.
  return out + u"\\dplinecor" + IntToRTF(platform::GetRValue(Pen.Color)) + u"\\dplinecog" +
         IntToRTF(platform::GetGValue(Pen.Color)) + u"\\dplinecob" + IntToRTF(platform::GetBValue(Pen.Color)) +
         u"\\dplinew" + R(Pen.Width) + u" ";
}

std::u16string TdeRTFEngine::FillPropsToRTF(const platform::TBrush& Brush) const {
  // RTF numbers its fill patterns: 0 is no fill, 1 is solid, and the hatches used here run from 14
  // to 19.
  int32_t pattern = 1;
  switch (Brush.Style) {
    case platform::TBrushStyle::bsSolid: pattern = 1; break;
    case platform::TBrushStyle::bsClear: pattern = 0; break;
    case platform::TBrushStyle::bsHorizontal: pattern = 14; break;
    case platform::TBrushStyle::bsVertical: pattern = 15; break;
    case platform::TBrushStyle::bsFDiagonal: pattern = 16; break;
    case platform::TBrushStyle::bsBDiagonal: pattern = 17; break;
    case platform::TBrushStyle::bsCross: pattern = 18; break;
    case platform::TBrushStyle::bsDiagCross: pattern = 19; break;
  }
  return u"\\dpfillfgcr255\\dpfillfgcg255\\dpfillfgcb255\\dpfillbgcr" + IntToRTF(platform::GetRValue(Brush.Color)) +
         u"\\dpfillbgcg" + IntToRTF(platform::GetGValue(Brush.Color)) + u"\\dpfillbgcb" +
         IntToRTF(platform::GetBValue(Brush.Color)) + u"\\dpfillpat" + IntToRTF(pattern) + u" ";
}

// The box goes straight to the main stream and not through WriteToBand. Variables are not
// evaluated here, unlike in EncodeParagraph.
void TdeRTFEngine::EncodeTextBox(TdeTextBoxItem& Item) {
  if (!FRTFStream) return;
  const int32_t count = Item.Lines().Count();
  std::u16string s = InsertHyperlinks(LineBreaksToRTF(EscapedLines(Item.Lines()), count, u"\r\n\\par "));
  const double h = LineHeight(Item.Font());
  // Vertical alignment is imitated with empty paragraphs ahead of the text, so it is only accurate
  // to a whole line.
  double offset = 0;
  if (Item.VAlign() == TdeVAlignment::vaCenter) offset = (Item.BoxHeight() - h * count) / 2;
  if (Item.VAlign() == TdeVAlignment::vaBottom) offset = Item.BoxHeight() - h * count;
  // A box 100 high with three lines of 16 leaves 52: centred text gets 26 / 16, cut to 1 blank
  // line, and bottom text gets 52 / 16, cut to 3. Text taller than its box makes the offset
  // negative and the loop adds nothing. A line height of 0 would divide by zero, hence the test.
  const double k = h > 0 ? std::trunc(std::min(offset / h, kMaxLeadingLines)) : 0;
  std::u16string lead;
  for (int32_t i = 0; i < k; ++i) lead += u"\\par ";
  s = lead + s;
  const double x = Item.X(), y = Item.Y(), w = Item.BoxWidth(), bh = Item.BoxHeight();
  const std::u16string props = LinePropsToRTF(Item.Pen()) + FillPropsToRTF(Item.Brush());
  std::u16string out;
  // Western fonts use the older drawing object, placed from the page edges by position and size.
  // Other fonts use a shape, which takes its right and bottom edges instead, so width and height
  // are added to the position there.
  if (IsWesternFont(Item.Font())) {
    out = u"{\\lang1024 {\\*\\do\\dobxpage\\dobypage\\dptxbx\\dptxbxmar" + R(Item.Frame().StoredInternalMargin().Left) +
          u"\\dpx" + R(x) + u"\\dpy" + R(y) + u"\\dpxsize" + R(w) + u"\\dpysize" + R(bh) + u"{\\dptxbxtext\\pard" +
          AlignmentToRTF(Item.HAlign()) + FontToRTF(Item.Font()) + u" " + s + u"\\par}" + props + u"}}";
  } else {
    // The drawing-object keywords stand inside the shape's instructions,
    // which a reader that does not know them skips.
    out = u"{\\lang1024 {\\shp{\\*\\shpinst\\shpleft" + R(x) + u"\\shptop" + R(y) + u"\\shpright" + R(x + w) +
          u"\\shpbottom" + R(y + bh) + u"\\shpfhdr0\\shpbxcolumn\\shpbxignore\\shpbypara" +
          u"\\shpwr3\\shpwrk0\\shpfblwtxt0" + u"{\\sp{\\sn shapeType}{\\sv 1}}" +
          u"{\\sp{\\sn fLayoutInCell}{\\sv 1}}" + props + u"{\\shptxt \\ltrpar \\pard\\plain" + u"{\\pard\\ql" +
          FontToRTF(Item.Font()) + u" " + s + u"\\par}" + u"}}\\par}}";
  }
  FRTFStream->WriteString(RTFToBytes(out));
}

}  // namespace de
