// The RTF writer's flowing paragraphs, text boxes and page fields.
#include <algorithm>
#include <cmath>
#include <string>

#include "docengine/items.h"
#include "docengine/rtf_engine.h"
#include "docengine/rtf_text.h"

namespace de {

namespace {

constexpr char16_t kPageField[] = u"{\\field{\\*\\fldinst { PAGE }}}";
constexpr char16_t kPageCountField[] = u"{\\field{\\*\\fldinst { NUMPAGES }}}";
// More blank lines than any box holds are not written.
constexpr double kMaxLeadingLines = 1000;

char16_t AsciiUpper(char16_t C) { return C >= u'a' && C <= u'z' ? static_cast<char16_t>(C - 32) : C; }

// Every Pattern in Text, compared without regard to the case of ASCII
// letters, replaced by With.
std::u16string ReplaceIgnoringCase(const std::u16string& Text, const std::u16string& Pattern,
                                   const std::u16string& With) {
  std::u16string Out;
  size_t At = 0;
  while (At < Text.size()) {
    bool Match = At + Pattern.size() <= Text.size();
    for (size_t I = 0; Match && I < Pattern.size(); ++I) Match = AsciiUpper(Text[At + I]) == AsciiUpper(Pattern[I]);
    if (Match) {
      Out += With;
      At += Pattern.size();
    } else {
      Out += Text[At++];
    }
  }
  return Out;
}

// A font whose text the system code page can carry.
bool IsWesternFont(const platform::TFont& Font) {
  return Font.Charset == platform::ANSI_CHARSET || (Font.Charset == platform::DEFAULT_CHARSET && kAnsiCodePage == 1252);
}

}  // namespace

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
  const int32_t Count = Item.Lines().Count();
  const std::u16string S = LineBreaksToRTF(EvaluateVariables(EscapedLines(Item.Lines()), true), Count, u"\\par ");
  const TdeTextFormatting& T = Item.Settings();
  const double Spacing = std::max(0.0, LineHeight(Item.Font()) * T.LineSpacing());
  std::u16string F = u"\\fi" + R(T.FirstLineIndentPixels()) + u"\\li" + R(T.LeftIndentPixels()) + u"\\ri" +
                     R(T.RightIndentPixels()) + u"\\sb" + R(T.BeforeSpacePixels()) + u"\\sl-" + R(Spacing) +
                     u"\\slmult0";
  const TdeParaBorder& Border = T.Border();
  const std::u16string B = BorderToRTF(Border.Width, Border.Color, Border.Style) + u"\\brsp" + R(Border.SpaceFromText);
  if (Border.DrawLeft) F += u"\\brdrl" + B;
  if (Border.DrawRight) F += u"\\brdrr" + B;
  if (Border.DrawTop) F += u"\\brdrt" + B;
  if (Border.DrawBottom) F += u"\\brdrb" + B;
  if (Border.DrawTop || Border.DrawBottom) F += u"\\brdrbtw" + B;
  if (S.empty()) return;
  const std::u16string Shading = CharShadingToRTF(Item.Brush());
  const std::u16string FontKeywords = FontToRTF(Item.Font());
  WriteToBand(u"{\\pard" + AlignmentToRTF(T.Alignment()) + F + Shading + FontKeywords + u" " + InsertHyperlinks(S) +
              u"\\par}");
}

std::u16string TdeRTFEngine::LinePropsToRTF(const platform::TPen& Pen) const {
  std::u16string Out;
  switch (Pen.Style) {
    case platform::TPenStyle::psDash: Out = u"\\dplinedash"; break;
    case platform::TPenStyle::psDot: Out = u"\\dplinedot"; break;
    case platform::TPenStyle::psDashDot: Out = u"\\dplinedado"; break;
    case platform::TPenStyle::psDashDotDot: Out = u"\\dplinedadodo"; break;
    case platform::TPenStyle::psClear: Out = u"\\dplinehollow"; break;
    default: Out = u"\\dplinesolid"; break;
  }
  return Out + u"\\dplinecor" + IntToRTF(platform::GetRValue(Pen.Color)) + u"\\dplinecog" +
         IntToRTF(platform::GetGValue(Pen.Color)) + u"\\dplinecob" + IntToRTF(platform::GetBValue(Pen.Color)) +
         u"\\dplinew" + R(Pen.Width) + u" ";
}

std::u16string TdeRTFEngine::FillPropsToRTF(const platform::TBrush& Brush) const {
  int32_t Pattern = 1;
  switch (Brush.Style) {
    case platform::TBrushStyle::bsSolid: Pattern = 1; break;
    case platform::TBrushStyle::bsClear: Pattern = 0; break;
    case platform::TBrushStyle::bsHorizontal: Pattern = 14; break;
    case platform::TBrushStyle::bsVertical: Pattern = 15; break;
    case platform::TBrushStyle::bsFDiagonal: Pattern = 16; break;
    case platform::TBrushStyle::bsBDiagonal: Pattern = 17; break;
    case platform::TBrushStyle::bsCross: Pattern = 18; break;
    case platform::TBrushStyle::bsDiagCross: Pattern = 19; break;
  }
  return u"\\dpfillfgcr255\\dpfillfgcg255\\dpfillfgcb255\\dpfillbgcr" + IntToRTF(platform::GetRValue(Brush.Color)) +
         u"\\dpfillbgcg" + IntToRTF(platform::GetGValue(Brush.Color)) + u"\\dpfillbgcb" +
         IntToRTF(platform::GetBValue(Brush.Color)) + u"\\dpfillpat" + IntToRTF(Pattern) + u" ";
}

void TdeRTFEngine::EncodeTextBox(TdeTextBoxItem& Item) {
  if (!FRTFStream) return;
  const int32_t Count = Item.Lines().Count();
  std::u16string S = InsertHyperlinks(LineBreaksToRTF(EscapedLines(Item.Lines()), Count, u"\r\n\\par "));
  const double H = LineHeight(Item.Font());
  double Offset = 0;
  if (Item.VAlign() == TdeVAlignment::vaCenter) Offset = (Item.BoxHeight() - H * Count) / 2;
  if (Item.VAlign() == TdeVAlignment::vaBottom) Offset = Item.BoxHeight() - H * Count;
  const double K = H > 0 ? std::trunc(std::min(Offset / H, kMaxLeadingLines)) : 0;
  std::u16string Lead;
  for (int32_t I = 0; I < K; ++I) Lead += u"\\par ";
  S = Lead + S;
  const double X = Item.X(), Y = Item.Y(), W = Item.BoxWidth(), BH = Item.BoxHeight();
  const std::u16string Props = LinePropsToRTF(Item.Pen()) + FillPropsToRTF(Item.Brush());
  std::u16string Out;
  if (IsWesternFont(Item.Font())) {
    Out = u"{\\lang1024 {\\*\\do\\dobxpage\\dobypage\\dptxbx\\dptxbxmar" + R(Item.Frame().StoredInternalMargin().Left) +
          u"\\dpx" + R(X) + u"\\dpy" + R(Y) + u"\\dpxsize" + R(W) + u"\\dpysize" + R(BH) + u"{\\dptxbxtext\\pard" +
          AlignmentToRTF(Item.HAlign()) + FontToRTF(Item.Font()) + u" " + S + u"\\par}" + Props + u"}}";
  } else {
    // The drawing-object keywords stand inside the shape's instructions,
    // which a reader that does not know them skips.
    Out = u"{\\lang1024 {\\shp{\\*\\shpinst\\shpleft" + R(X) + u"\\shptop" + R(Y) + u"\\shpright" + R(X + W) +
          u"\\shpbottom" + R(Y + BH) + u"\\shpfhdr0\\shpbxcolumn\\shpbxignore\\shpbypara" +
          u"\\shpwr3\\shpwrk0\\shpfblwtxt0" + u"{\\sp{\\sn shapeType}{\\sv 1}}" +
          u"{\\sp{\\sn fLayoutInCell}{\\sv 1}}" + Props + u"{\\shptxt \\ltrpar \\pard\\plain" + u"{\\pard\\ql" +
          FontToRTF(Item.Font()) + u" " + S + u"\\par}" + u"}}\\par}}";
  }
  FRTFStream->WriteString(RTFToBytes(Out));
}

}  // namespace de
