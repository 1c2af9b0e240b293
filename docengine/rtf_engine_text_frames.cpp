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

std::u16string ReplaceAll(std::u16string S, const std::u16string& From, const std::u16string& To) {
  for (size_t at = S.find(From); at != std::u16string::npos; at = S.find(From, at + To.size()))
    S.replace(at, From.size(), To);
  return S;
}

// The size of Text's characters of complex scripts (Hebrew, Arabic, the
// Indic scripts, Thai and their neighbours), which word processors take
// from the associated size and not from \fs: without it they set such text
// in their default size, a word of 20 points at 12. Empty for other text,
// which has no need of it.
std::u16string ComplexScriptSizeToRTF(const platform::TFont& Font, const std::u16string& Text) {
  const bool complex = std::any_of(Text.begin(), Text.end(), [](char16_t C) {
    return (C >= 0x0590 && C <= 0x0FFF) || (C >= 0x1780 && C <= 0x17FF) || (C >= 0xFB1D && C <= 0xFDFF) ||
           (C >= 0xFE70 && C <= 0xFEFF);
  });
  if (!complex) return {};
  // The associated size is that of right-to-left text, as word processors
  // read it, and also of other complex scripts.
  return u"\\rtlch\\afs" + IntToRTF(2 * static_cast<int64_t>(std::abs(Font.Size()))) + u"\\ltrch";
}

// Whether C is a letter of a right-to-left script (Hebrew, Arabic and their
// neighbours, with their presentation forms).
bool RightToLeftLetter(char16_t C) {
  return (C >= 0x05D0 && C <= 0x05FF) || (C >= 0x0620 && C <= 0x064A) || (C >= 0x066E && C <= 0x06D5) ||
         (C >= 0x06E5 && C <= 0x08FF) || (C >= 0xFB1D && C <= 0xFDFF) || (C >= 0xFE70 && C <= 0xFEFC);
}

// Whether C takes its direction from the text around it: spaces, digits,
// punctuation, marks. The other characters are letters of one direction.
bool Neutral(char16_t C) {
  return C < 0x0041 || (C > 0x005A && C < 0x0061) || (C > 0x007A && C < 0x00C0) || C == 0x00D7 || C == 0x00F7 ||
         (C >= 0x0591 && C <= 0x05CF) || (C >= 0x0600 && C <= 0x061F) || (C >= 0x064B && C <= 0x066D) ||
         (C >= 0x06D6 && C <= 0x06E4) || (C >= 0x2000 && C <= 0x206F);
}

// A frame whose text reads from right to left, as its first letter does, is
// a right-to-left paragraph: set left to right, the full stop that ends a
// Hebrew sentence would stand at its right end and not at its left.
std::u16string ParagraphDirectionToRTF(const std::u16string& Text) {
  const auto letter = std::find_if(Text.begin(), Text.end(), [](char16_t C) { return !Neutral(C); });
  return letter != Text.end() && RightToLeftLetter(*letter) ? u"\\rtlpar" : u"";
}

}  // namespace

std::u16string TdeRTFEngine::FontToRTF(const platform::TFont& Font) {
  std::u16string out = u"\\f" + IntToRTF(GetFontIndex(Font)) + u"\\cf" + IntToRTF(GetColorIndex(Font.Color)) + u"\\fs" +
                       IntToRTF(2 * static_cast<int64_t>(std::abs(Font.Size())));
  if (Font.Style.Contains(platform::TFontStyle::fsBold)) out += u" \\b";
  if (Font.Style.Contains(platform::TFontStyle::fsItalic)) out += u" \\i";
  if (Font.Style.Contains(platform::TFontStyle::fsStrikeOut)) out += u" \\strike";
  if (Font.Style.Contains(platform::TFontStyle::fsUnderline)) out += u" \\ul";
  return out;
}

std::u16string TdeRTFEngine::CharShadingToRTF(const platform::TBrush& Brush) {
  using platform::TBrushStyle;
  if (Brush.Color == platform::clWhite || Brush.Style == TBrushStyle::bsClear) return {};
  std::u16string out;
  switch (Brush.Style) {
    case TBrushStyle::bsSolid: out = u"\\chshdng10000"; break;
    case TBrushStyle::bsHorizontal: out = u"\\chbgdkhoriz"; break;
    case TBrushStyle::bsVertical: out = u"\\chbgdkvert"; break;
    case TBrushStyle::bsFDiagonal: out = u"\\chbgdkfdiag"; break;
    case TBrushStyle::bsBDiagonal: out = u"\\chbgdkbdiag"; break;
    case TBrushStyle::bsCross: out = u"\\chbgdkcross"; break;
    case TBrushStyle::bsDiagCross: out = u"\\chbgdkdcross"; break;
    case TBrushStyle::bsClear: break;
  }
  return out + u"\\chcfpat" + IntToRTF(GetColorIndex(Brush.Color));
}

std::u16string TdeRTFEngine::FrameShadingToRTF(platform::TColor Color) {
  // The paragraph's background colour alone: word processors fill a frame
  // with it, where some ignore shading given as a percentage of a pattern colour.
  if (Color == platform::clNone) return {};
  return u"\\cbpat" + IntToRTF(GetColorIndex(Color));
}

std::u16string TdeRTFEngine::HyperlinkField(const std::u16string& Word, const std::u16string& Shown) {
  // Only a path holds backslashes: escaped for RTF, and once more for the
  // field instruction, which reads a backslash as an escape of its own.
  return u"{\\field{\\*\\fldinst {HYPERLINK \"" +
         ReplaceAll(EscapeUnicodeText(LinkWordTarget(Word)), u"\\\\", u"\\\\\\\\") + u"\"}}{\\fldrslt {\\ul\\cf" +
         IntToRTF(GetColorIndex(platform::clBlue)) + u" " + Shown + u"}}}";
}

std::u16string TdeRTFEngine::InsertHyperlinks(const std::u16string& Text) {
  if (!Preferences().ActiveHyperLinks()) return Text;
  // Link words are found in what the escaped text says, so that a ligature
  // written as a \u escape stays part of its word; each is replaced where it
  // was found, so that no field lands in the text of a field inserted before
  // and the rest of the text is untouched.
  const TUnescapedText plain = UnescapeText(Text);
  std::u16string out;
  size_t copied = 0;
  TLinkWordFinder finder(plain.Text);
  for (size_t from = 0;;) {
    const TLinkWordFinder::TLinkWord found = finder.Next(from);
    if (found.Word.empty() || found.Word == u"\r\n") break;
    const size_t start = plain.At[found.Start], end = plain.At[found.Start + found.Word.size()];
    out.append(Text, copied, start - copied);
    out += HyperlinkField(std::u16string(found.Word), Text.substr(start, end - start));
    copied = end;
    from = found.Start + found.Word.size() + 1;
  }
  out.append(Text, copied);
  return out;
}

std::u16string TdeRTFEngine::FitTextToWidth(const std::u16string& Text, double Width,
                                            const platform::TFont& Font) const {
  std::u16string out;
  for (char16_t c : Text) {
    if (GetTextExtent(out, Font).cx > Width) break;
    out += c;
  }
  return out;
}

bool TdeRTFEngine::IsDuplicate(const TdeTextItem& Item) {
  const std::u16string text = Item.Lines().Strings(0);
  if (FCountTextItem != 1) {
    for (const TRepeatedText& seen : FRepeatedText) {
      if (seen.Text == text && seen.X == Item.X() && seen.Y == Item.Y()) {
        ++FCountTextItem;
        return true;
      }
    }
  }
  FRepeatedText.push_back({text, Item.X(), Item.Y()});
  ++FCountTextItem;
  return false;
}

std::u16string TdeRTFEngine::EscapeFrameText(const TdeTextItem& Item, const std::u16string& Text) const {
  const uint8_t charset = Item.Font().Charset;
  const bool western = charset == platform::ANSI_CHARSET ||
                       (charset == platform::DEFAULT_CHARSET && kAnsiCodePage == 1252);
  // Only Western text is cut to its clip width: the measure knows no other script.
  if (western && Item.IsClipRect()) {
    const TdeRect& clip = Item.ClipRect();
    return EscapeUnicodeText(FitTextToWidth(Text, clip.Right - clip.Left, Item.Font()));
  }
  return EscapeUnicodeText(Text);
}

std::optional<double> TdeRTFEngine::WidthAtWrittenSize(const std::u16string& Text, const platform::TFont& Font) const {
  // Measured at the size the frame writes (whole points), not at the font's
  // whole-pixel height, which is up to half a pixel smaller per em.
  constexpr int32_t kProbeEm = 1000;
  platform::TFont probe = Font;
  probe.SetHeight(-kProbeEm);
  const std::optional<double> width = FAdvanceWidths.Of(probe, Text);
  if (!width) return std::nullopt;
  const double emPixels = std::abs(Font.Size()) * platform::ScreenPixelsPerInch / 72.0;
  return *width * emPixels / kProbeEm;
}

std::u16string TdeRTFEngine::FitWidthToRTF(const TdeTextItem& Item, const std::u16string& Text) const {
  // A frame of automatic width takes the text's width in the writer's font;
  // where that is wider than the run it stands for, the next run's frame,
  // placed where the run ends, covers the end of this one. The frame gets the
  // run's width and the text is narrowed to fit into it. A text the font
  // cannot measure keeps a frame of its own width: a frame too narrow for it
  // would wrap it onto lines that cover the runs below.
  const double width = Item.FitWidth();
  if (!(width > 0)) return {};
  const std::optional<double> natural = WidthAtWrittenSize(Text, Item.Font());
  if (!natural) return {};
  std::u16string out = u"\\absw" + R(width);
  // The word processor's layout may round a little wider than the measure:
  // the text keeps a hundredth of the width to spare.
  const double room = width * 0.99;
  if (*natural > room) {
    const double percent = std::floor(100.0 * room / *natural);
    out += u"\\charscalex" + IntToRTF(static_cast<int64_t>(std::max(1.0, percent)));
  }
  return out;
}

void TdeRTFEngine::EncodeText(TdeTextItem& Item) {
  if (Item.Lines().Count() == 0) return;
  if (FRemoveDuplicates && IsDuplicate(Item)) return;
  TdeCustomPlainSheetEngine::EncodeText(Item);
  const std::u16string text = Item.Lines().Strings(0);
  // A text drawn twice in a row at the same place is written once.
  if (FCheckRepeatText && FCheckRepeatText->Text == text && FCheckRepeatText->X == Item.X() &&
      FCheckRepeatText->Y == Item.Y())
    return;
  const std::u16string evaluated = EvaluateVariables(text, true);
  // The repeat test compares where the text was drawn, not where its picture went.
  const double x = Item.X();
  const double y = Item.Y();
  if (Item.RotationAngle() != 0) {
    Item.Lines().SetStrings(0, evaluated);
    const std::unique_ptr<platform::Bitmap> picture = RotatedTextToBitmap(Item);
    if (!picture->Empty()) EncodeBitmap(*picture, Item.X(), Item.Y());
    Item.Lines().SetStrings(0, text);
  } else {
    const std::u16string direction = ParagraphDirectionToRTF(text);
    // A right-to-left line's trailing spaces stand at its left end, where
    // they would push its words to the right of their place.
    const std::u16string shown = direction.empty() ? text : text.substr(0, text.find_last_not_of(u' ') + 1);
    std::u16string frame = u"{\\pard\\pvpg\\phpg\\posy" + R(Item.Y()) + u"\\posx" + R(Item.X()) +
                           FitWidthToRTF(Item, shown) + direction + u"\\overlay" + FontToRTF(Item.Font()) +
                           ComplexScriptSizeToRTF(Item.Font(), shown) + CharShadingToRTF(Item.Brush()) +
                           FrameShadingToRTF(Item.FrameColor()) + u" ";
    if (Item.IsClipRect()) {
      const TdeRect& clip = Item.ClipRect();
      frame += u"\\absh-" + R(clip.Bottom - clip.Top) + u"\\absw" + R(clip.Right - clip.Left + 10) + u" ";
    }
    frame += InsertHyperlinks(EvaluateVariables(EscapeFrameText(Item, shown), true)) + u"\\par}";
    WriteToBand(frame);
  }
  FCheckRepeatText = TRepeatedText{evaluated, x, y};
}

}  // namespace de
