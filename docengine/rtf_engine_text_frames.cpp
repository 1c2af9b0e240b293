// The RTF writer's text items: one absolutely positioned frame paragraph per
// item, and the text routines the writer's other encoders share.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "docengine/items.h"
#include "docengine/link_word.h"
#include "docengine/rtf_engine.h"
#include "docengine/rtf_text.h"
#include "platform/runtime/fonts.h"

namespace de {

namespace {

bool Contains(const std::u16string& S, const std::u16string& Part) { return S.find(Part) != std::u16string::npos; }

std::u16string ReplaceAll(std::u16string S, const std::u16string& From, const std::u16string& To) {
  for (size_t At = S.find(From); At != std::u16string::npos; At = S.find(From, At + To.size()))
    S.replace(At, From.size(), To);
  return S;
}

}  // namespace

std::u16string TdeRTFEngine::FontToRTF(const platform::TFont& Font) {
  std::u16string Out = u"\\f" + IntToRTF(GetFontIndex(Font)) + u"\\cf" + IntToRTF(GetColorIndex(Font.Color)) + u"\\fs" +
                       IntToRTF(2 * static_cast<int64_t>(std::abs(Font.Size())));
  if (Font.Style.Contains(platform::TFontStyle::fsBold)) Out += u" \\b";
  if (Font.Style.Contains(platform::TFontStyle::fsItalic)) Out += u" \\i";
  if (Font.Style.Contains(platform::TFontStyle::fsStrikeOut)) Out += u" \\strike";
  if (Font.Style.Contains(platform::TFontStyle::fsUnderline)) Out += u" \\ul";
  return Out;
}

std::u16string TdeRTFEngine::CharShadingToRTF(const platform::TBrush& Brush) {
  using platform::TBrushStyle;
  if (Brush.Color == platform::clWhite || Brush.Style == TBrushStyle::bsClear) return {};
  std::u16string Out;
  switch (Brush.Style) {
    case TBrushStyle::bsSolid: Out = u"\\chshdng10000"; break;
    case TBrushStyle::bsHorizontal: Out = u"\\chbgdkhoriz"; break;
    case TBrushStyle::bsVertical: Out = u"\\chbgdkvert"; break;
    case TBrushStyle::bsFDiagonal: Out = u"\\chbgdkfdiag"; break;
    case TBrushStyle::bsBDiagonal: Out = u"\\chbgdkbdiag"; break;
    case TBrushStyle::bsCross: Out = u"\\chbgdkcross"; break;
    case TBrushStyle::bsDiagCross: Out = u"\\chbgdkdcross"; break;
    case TBrushStyle::bsClear: break;
  }
  return Out + u"\\chcfpat" + IntToRTF(GetColorIndex(Brush.Color));
}

std::u16string TdeRTFEngine::FrameShadingToRTF(platform::TColor Color) {
  // The paragraph's background colour alone: word processors fill a frame
  // with it, where some ignore shading given as a percentage of a pattern colour.
  if (Color == platform::clNone) return {};
  return u"\\cbpat" + IntToRTF(GetColorIndex(Color));
}

std::u16string TdeRTFEngine::HyperlinkField(const std::u16string& Word) {
  std::u16string Field = u"{\\field{\\*\\fldinst {HYPERLINK \"";
  std::u16string Target = Word;
  if (Contains(Word, u"http:") || Contains(Word, u"ftp:") || Contains(Word, u"@") || Contains(Word, u":\\")) {
    if (Contains(Word, u"@")) {
      Field += u"mailto:";
    } else if (Contains(Word, u":\\")) {
      // The escaped path's backslashes are escaped once more for the field
      // instruction, which reads a backslash as an escape of its own.
      Target = ReplaceAll(Word, u"\\\\", u"\\\\\\\\");
    }
  } else {
    Field += u"http://";
  }
  return Field + Target + u"\"}}{\\fldrslt {\\ul\\cf" + IntToRTF(GetColorIndex(platform::clBlue)) + u" " + Word +
         u"}}}";
}

std::u16string TdeRTFEngine::InsertHyperlinks(const std::u16string& Text) {
  if (!Preferences().ActiveHyperLinks()) return Text;
  // Each link word is replaced where it was found, so that no field lands in
  // the text of a field inserted before and the rest of the text is untouched.
  std::u16string Out;
  size_t Copied = 0;
  int32_t Pos = 0;
  for (;;) {
    std::u16string Word;
    NextLinkWord(Text, Pos, Word);
    if (Word.empty() || Word == u"\r\n" || Pos < 1) break;
    const size_t Start = static_cast<size_t>(Pos) - 1;
    if (Start < Copied || Text.compare(Start, Word.size(), Word) != 0) break;
    Out.append(Text, Copied, Start - Copied);
    Out += HyperlinkField(Word);
    Copied = Start + Word.size();
    Pos += static_cast<int32_t>(Word.size()) + 1;
  }
  Out.append(Text, Copied);
  return Out;
}

std::u16string TdeRTFEngine::FitTextToWidth(const std::u16string& Text, double Width,
                                            const platform::TFont& Font) const {
  std::u16string Out;
  for (char16_t C : Text) {
    if (GetTextExtent(Out, Font).cx > Width) break;
    Out += C;
  }
  return Out;
}

bool TdeRTFEngine::IsDuplicate(const TdeTextItem& Item) {
  const std::u16string Text = Item.Lines().Strings(0);
  if (FCountTextItem != 1) {
    for (const TRepeatedText& Seen : FRepeatedText) {
      if (Seen.Text == Text && Seen.X == Item.X() && Seen.Y == Item.Y()) {
        ++FCountTextItem;
        return true;
      }
    }
  }
  FRepeatedText.push_back({Text, Item.X(), Item.Y()});
  ++FCountTextItem;
  return false;
}

std::u16string TdeRTFEngine::EscapeFrameText(const TdeTextItem& Item, const std::u16string& Text) const {
  const uint8_t Charset = Item.Font().Charset;
  const bool Western = Charset == platform::ANSI_CHARSET ||
                       (Charset == platform::DEFAULT_CHARSET && kAnsiCodePage == 1252);
  // Only Western text is cut to its clip width: the measure knows no other script.
  if (Western && Item.IsClipRect()) {
    const TdeRect& Clip = Item.ClipRect();
    return EscapeUnicodeText(FitTextToWidth(Text, Clip.Right - Clip.Left, Item.Font()));
  }
  return EscapeUnicodeText(Text);
}

std::optional<double> TdeRTFEngine::WidthAtWrittenSize(const std::u16string& Text, const platform::TFont& Font) const {
  // Measured at the size the frame writes (whole points), not at the font's
  // whole-pixel height, which is up to half a pixel smaller per em.
  constexpr int32_t kProbeEm = 1000;
  platform::TFont Probe = Font;
  Probe.SetHeight(-kProbeEm);
  const std::optional<double> Width = FAdvanceWidths.Of(Probe, Text);
  if (!Width) return std::nullopt;
  const double EmPixels = std::abs(Font.Size()) * platform::ScreenPixelsPerInch / 72.0;
  return *Width * EmPixels / kProbeEm;
}

std::u16string TdeRTFEngine::FitWidthToRTF(const TdeTextItem& Item, const std::u16string& Text) const {
  // A frame of automatic width takes the text's width in the writer's font;
  // where that is wider than the run it stands for, the next run's frame,
  // placed where the run ends, covers the end of this one. The frame gets the
  // run's width and the text is narrowed to fit into it. A text the font
  // cannot measure keeps a frame of its own width: a frame too narrow for it
  // would wrap it onto lines that cover the runs below.
  const double Width = Item.FitWidth();
  if (!(Width > 0)) return {};
  const std::optional<double> Natural = WidthAtWrittenSize(Text, Item.Font());
  if (!Natural) return {};
  std::u16string Out = u"\\absw" + R(Width);
  // The word processor's layout may round a little wider than the measure:
  // the text keeps a hundredth of the width to spare.
  const double Room = Width * 0.99;
  if (*Natural > Room) {
    const double Percent = std::floor(100.0 * Room / *Natural);
    Out += u"\\charscalex" + IntToRTF(static_cast<int64_t>(std::max(1.0, Percent)));
  }
  return Out;
}

void TdeRTFEngine::EncodeText(TdeTextItem& Item) {
  if (Item.Lines().Count() == 0) return;
  if (FRemoveDuplicates && IsDuplicate(Item)) return;
  TdeCustomPlainSheetEngine::EncodeText(Item);
  const std::u16string Text = Item.Lines().Strings(0);
  // A text drawn twice in a row at the same place is written once.
  if (FCheckRepeatText && FCheckRepeatText->Text == Text && FCheckRepeatText->X == Item.X() &&
      FCheckRepeatText->Y == Item.Y())
    return;
  const std::u16string Evaluated = EvaluateVariables(Text, true);
  // The repeat test compares where the text was drawn, not where its picture went.
  const double X = Item.X();
  const double Y = Item.Y();
  if (Item.RotationAngle() != 0) {
    Item.Lines().SetStrings(0, Evaluated);
    const std::unique_ptr<platform::Bitmap> Picture = RotatedTextToBitmap(Item);
    if (!Picture->Empty()) EncodeBitmap(*Picture, Item.X(), Item.Y());
    Item.Lines().SetStrings(0, Text);
  } else {
    std::u16string Frame = u"{\\pard\\pvpg\\phpg\\posy" + R(Item.Y()) + u"\\posx" + R(Item.X()) +
                           FitWidthToRTF(Item, Text) + u"\\overlay" + FontToRTF(Item.Font()) +
                           CharShadingToRTF(Item.Brush()) + FrameShadingToRTF(Item.FrameColor()) + u" ";
    if (Item.IsClipRect()) {
      const TdeRect& Clip = Item.ClipRect();
      Frame += u"\\absh-" + R(Clip.Bottom - Clip.Top) + u"\\absw" + R(Clip.Right - Clip.Left + 10) + u" ";
    }
    Frame += InsertHyperlinks(EvaluateVariables(EscapeFrameText(Item, Text), true)) + u"\\par}";
    WriteToBand(Frame);
  }
  FCheckRepeatText = TRepeatedText{Evaluated, X, Y};
}

}  // namespace de
