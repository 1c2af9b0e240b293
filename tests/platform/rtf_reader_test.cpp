#include "platform/office/rtf_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TFont Font(const std::string& Name, int32_t Height, TFontStyles Style = {}, TColor Color = clBlack) {
  TFont result = DefaultRichTextFont();
  result.Name = Name;
  result.SetHeight(Height);
  result.Style = Style;
  result.Color = Color;
  return result;
}

std::u16string AllText(const std::vector<TRichTextParagraph>& Paragraphs) {
  std::u16string text;
  for (const TRichTextParagraph& p : Paragraphs) {
    for (const TRichTextRun& run : p.Runs) text += run.Text;
    text += u'|';
  }
  return text;
}

TEST(ReadRichText, CharacterAndParagraphFormats) {
  const std::string rtf =
      "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss{\\*\\panose 020b} Arial;}}"
      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\n"
      "\\pard\\qc\\b\\fs32 Title\\b0\\par\n"
      "\\pard\\fs24 a {\\i it}{\\ul un\\ulnone d}\\cf2 navy\\cf0\\tab\\strike s\\strike0\\par\n"
      "\\f0\\fs20 caf\\'e9 \\u8364?\\u-4064?xy\\line z{\\v hidden}\\~\\{\\}\\\\\\par\n"
      "\\plain\\qj \\emdash\\par}";
  const auto paragraphs = ReadRichText(rtf);
  const TFontStyles bold{TFontStyle::fsBold};
  const std::vector<TRichTextParagraph> expected{
      {TRichTextAlignment::taCenter, {{u"Title", Font("Arial", -21, bold)}}},
      {TRichTextAlignment::taLeft,
       {{u"a ", Font("Arial", -16)},
        {u"it", Font("Arial", -16, {TFontStyle::fsItalic})},
        {u"un", Font("Arial", -16, {TFontStyle::fsUnderline})},
        {u"d", Font("Arial", -16)},
        {u"navy", Font("Arial", -16, {}, RGB(0, 0, 128))},
        {u"\t", Font("Arial", -16)},
        {u"s", Font("Arial", -16, {TFontStyle::fsStrikeOut})}}},
      // \u takes the place of the character after it; a negative value is
      // the unit above 32767.
      {TRichTextAlignment::taLeft, {{u"caf\u00E9 \u20AC\uF020xy\u2028z\u00A0{}\\", Font("Times New Roman", -13)}}},
      {TRichTextAlignment::taJustify, {{u"\u2014", Font("Arial", -16)}}},
  };
  EXPECT_EQ(AllText(paragraphs), AllText(expected));
  EXPECT_EQ(paragraphs, expected);
}

TEST(ReadRichText, PassesOverWhatIsNotText) {
  const struct {
    std::string Rtf;
    std::u16string Text;
  } cases[] = {
      {"{\\rtf1 a{\\*\\unknown b}c}", u"ac|"},
      {"{\\rtf1{\\info{\\title T}{\\author A}}text}", u"text|"},
      {"{\\rtf1 x{\\pict\\pngblip 89504e47}y}", u"xy|"},
      // Raw bytes, braces among them, are passed over whole.
      {"{\\rtf1 a{\\*\\objdata \\bin4 }}{x}b}", u"ab|"},
      {"{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt shown}}}", u"shown|"},
      {"{\\rtf1{\\header head}body\\par\\par}", u"body||"},
      // A group restores the formatting of its outer group; text after the
      // document's last brace is not part of it.
      {"{\\rtf1 a{\\b b}c}trailing", u"abc|"},
      {"{\\rtf1\\uc2 \\u20320\\'c4\\'e3x}", u"\u4F60x|"},
  };
  for (const auto& c : cases) EXPECT_EQ(AllText(ReadRichText(c.Rtf)), c.Text) << c.Rtf;
  const auto paragraphs = ReadRichText("{\\rtf1 a{\\b b}c}");
  ASSERT_EQ(paragraphs.at(0).Runs.size(), 3u);
  EXPECT_TRUE(paragraphs[0].Runs[1].Font.Style.Contains(TFontStyle::fsBold));
  EXPECT_TRUE(paragraphs[0].Runs[2].Font.Style.Empty());
}

TEST(ReadRichText, PlainTextIsReadInCodePage1252) {
  const auto paragraphs = ReadRichText("caf\xE9\r\nline\rthird\n\n\x80");
  EXPECT_EQ(AllText(paragraphs), u"caf\u00E9|line|third||\u20AC|");
  EXPECT_EQ(paragraphs[0].Runs.at(0).Font, DefaultRichTextFont());
  EXPECT_EQ(AllText(ReadRichText("")), u"|");
}

TEST(ReadRichText, HostileInputEndsAtItsBounds) {
  // Nesting far past any document's: the text inside still counts.
  const std::string deep = "{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + "y}";
  EXPECT_EQ(AllText(ReadRichText(deep)), u"xy|");
  // Sizes are capped at 1638 points; numbers past 32 bits saturate.
  const auto huge = ReadRichText("{\\rtf1\\fs99999999999999999999 a\\fs-5 b\\fs0 c}");
  ASSERT_EQ(huge.at(0).Runs.size(), 2u);
  EXPECT_EQ(huge[0].Runs[0].Font.Height(), -2184);
  EXPECT_EQ(huge[0].Runs[1].Font.Height(), -16);
  // Paragraphs end at a bound.
  std::string many = "{\\rtf1 ";
  for (int i = 0; i < 20000; ++i) many += "x\\par ";
  EXPECT_EQ(ReadRichText(many + "}").size(), size_t{1} << 14);
  // A paragraph past a bound on its length goes on in a new one.
  EXPECT_EQ(AllText(ReadRichText("{\\rtf1 " + std::string(40000, 'w') + "}")).size(), 40000u + 3);
  // Past a bound on the runs of a paragraph, text keeps the last run's format.
  std::string styled = "{\\rtf1 ";
  for (int i = 0; i < 5000; ++i) styled += "{\\b a}b";
  const auto runs = ReadRichText(styled + "}");
  ASSERT_EQ(runs.at(0).Runs.size(), 1024u);
  EXPECT_EQ(runs[0].Runs.back().Text.size(), 10000u - 1023u);
  // Every cut of a document reads without fault, whatever it ends in.
  const std::string whole =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}\\f0\\cf1\\b x\\'e9\\u8364?{\\*\\x y}"
      "\\bin3 abc\\par z\\cf99\\f77 w}";
  for (size_t size = 0; size <= whole.size(); ++size) {
    const auto cut = ReadRichText(whole.substr(0, size));
    ASSERT_FALSE(cut.empty()) << size;
  }
  EXPECT_EQ(AllText(ReadRichText(whole)), u"x\u00E9\u20AC|zw|");
  // A control word of any length, a \bin past the end, an escape at the end.
  EXPECT_EQ(AllText(ReadRichText("{\\rtf1\\" + std::string(5000, 'a') + " b\\bin999999999")), u"b|");
  EXPECT_EQ(AllText(ReadRichText("{\\rtf1 a\\")), u"a|");
  EXPECT_EQ(AllText(ReadRichText("{\\rtf1 a\\'4")), u"a|");
}

}  // namespace
}  // namespace platform
