#include "docengine/rich_text.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "docengine/platform_rich_edit.h"
#include "platform/runtime/stream.h"
#include "platform/runtime/temp_file.h"
#include "platform/runtime/unicode_transcoders.h"
#include "rtf_test_engine.h"

namespace de {
namespace {

using platform::TFontStyle;

// An engine in pixels from the page's corner.
class RichTextEngine : public TdeCustomDocumentEngine {
 public:
  RichTextEngine() {
    SetRichEditFactory(&CreatePlatformRichEdit);
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
    SetMeasurementUnit(TdeUnitType::muPixels);
    SetReferencePoint(TdeReferencePoint::rpPage);
  }

  // The text items of each page begun, once the last page's drawing is
  // translated into items (a new page does that).
  std::vector<std::vector<const TdeTextItem*>> PageTexts() {
    NewPage();
    std::vector<std::vector<const TdeTextItem*>> Pages;
    for (int32_t Page = 0; Page + 1 < PageCount(); ++Page) {
      Pages.emplace_back();
      for (const auto& Item : GetPageItem(Page)->DocumentItems())
        if (const auto* Text = dynamic_cast<const TdeTextItem*>(Item.get())) Pages.back().push_back(Text);
    }
    return Pages;
  }
};

std::u16string TextOf(const TdeTextItem& Item) {
  std::u16string Text;
  for (int32_t I = 0; I < Item.Lines().Count(); ++I) Text += Item.Lines().Strings(I);
  return Text;
}

constexpr const char* kStyled =
    "{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24 plain {\\b bold} "
    "{\\i italic} {\\cf1 red}\\par}";

TEST(ExportRichText, DrawsRichTextFromAStreamOrAFile) {
  platform::TMemoryStream Rich;
  Rich.WriteString(kStyled);
  const std::u16string File = platform::CreateTempFile();
  ASSERT_FALSE(File.empty());
  {
    std::FILE* Out = std::fopen(platform::Utf16ToUtf8(File).c_str(), "wb");
    ASSERT_NE(Out, nullptr);
    std::fputs(kStyled, Out);
    std::fclose(Out);
  }
  RichTextEngine E;
  // Without a document nothing is drawn.
  EXPECT_FALSE(E.ExportRichText(Rich, 96, 96, 700, 300, 0, -1, platform::clWhite));
  E.BeginDoc();
  // The stream is read from its beginning, wherever it stands.
  EXPECT_TRUE(E.ExportRichText(Rich, 96, 96, 700, 300, 0, -1, platform::clWhite));
  E.NewPage();
  EXPECT_TRUE(E.ExportRichText(File, 96, 96, 700, 300, 0, -1, platform::clWhite));
  platform::RemoveTempFile(File);
  const auto Pages = E.PageTexts();
  EXPECT_TRUE(E.Warnings().empty());
  ASSERT_EQ(Pages.size(), 2u);
  for (const auto& Page : Pages) {
    ASSERT_EQ(Page.size(), 4u);
    EXPECT_EQ(TextOf(*Page[0]), u"plain ");
    EXPECT_EQ(TextOf(*Page[1]), u"bold");
    EXPECT_EQ(TextOf(*Page[2]), u"italic");
    EXPECT_EQ(TextOf(*Page[3]), u"red");
    EXPECT_EQ(Page[0]->Font().Name, "Liberation Sans");
    EXPECT_EQ(Page[0]->Font().Size(), 12);
    EXPECT_TRUE(Page[0]->Font().Style.Empty());
    EXPECT_EQ(Page[1]->Font().Style, platform::TFontStyles{TFontStyle::fsBold});
    EXPECT_EQ(Page[2]->Font().Style, platform::TFontStyles{TFontStyle::fsItalic});
    EXPECT_EQ(Page[3]->Font().Color, platform::clRed);
    // Along one line from the rectangle's corner.
    EXPECT_NEAR(Page[0]->X(), 96, 0.5);
    EXPECT_NEAR(Page[0]->Y(), 96, 4);
    for (size_t I = 1; I < Page.size(); ++I) {
      EXPECT_GT(Page[I]->X(), Page[I - 1]->X());
      EXPECT_NEAR(Page[I]->Y(), Page[0]->Y(), 0.5);
    }
  }
  E.EndDoc();
}

// An engine no program has given a rich-edit control to reports, as where
// the control cannot run, and draws nothing.
TEST(ExportRichText, WithoutAControlFactoryIsNotAvailable) {
  RichTextEngine E;
  E.SetRichEditFactory(nullptr);
  E.BeginDoc();
  platform::TMemoryStream Rich;
  Rich.WriteString(kStyled);
  EXPECT_FALSE(E.ExportRichText(Rich, 96, 96, 700, 300, 0, -1, platform::clWhite));
  EXPECT_EQ(E.Warnings(), std::vector<std::string>{kRichTextNotAvailable});
  EXPECT_EQ(E.PageCount(), 1);
  EXPECT_TRUE(E.PageTexts().at(0).empty());
  E.EndDoc();
}

TEST(ExportRichText, AFileThatCannotBeReadDrawsNothing) {
  RichTextEngine E;
  E.BeginDoc();
  EXPECT_FALSE(E.ExportRichText(u"/nonexistent/rich.rtf", 96, 96, 700, 300, 0, -1, platform::clRed));
  EXPECT_EQ(E.PageCount(), 1);
  EXPECT_TRUE(E.PageTexts().at(0).empty());
  EXPECT_TRUE(E.Warnings().empty());
  E.EndDoc();
}

TEST(ExportRichText, LongTextFlowsOverPagesWithoutLosingItsEnd) {
  // Thirty one-letter paragraphs: the rectangle holds some twenty lines, so
  // the second page begins among the last thirty characters.
  const std::string Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";
  std::string Rtf = "{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 ";
  for (const char C : Letters) Rtf += std::string(1, C) + "\\par ";
  platform::TMemoryStream Rich;
  Rich.WriteString(Rtf + "}");
  RichTextEngine E;
  E.BeginDoc();
  EXPECT_TRUE(E.ExportRichText(Rich, 96, 96, 400, 96 + 20 * 16, 0, -1, platform::clWhite));
  EXPECT_EQ(E.PageCount(), 2);
  const auto Pages = E.PageTexts();
  std::u16string All;
  for (const auto& Page : Pages) {
    ASSERT_FALSE(Page.empty());
    // Each page starts at the rectangle's top and stays within it.
    EXPECT_NEAR(Page.front()->Y(), Pages.front().front()->Y(), 0.5);
    for (const TdeTextItem* Item : Page) {
      All += TextOf(*Item);
      EXPECT_LT(Item->Y(), 96 + 20 * 16);
    }
  }
  EXPECT_EQ(platform::Utf16ToUtf8(All), Letters);
  E.EndDoc();
}

// The index of a colour in an RTF file's colour table.
std::string ColorIndex(const std::string& Rtf, const std::string& Color) {
  const size_t Table = Rtf.find("{\\colortbl;");
  const size_t At = Rtf.find(Color, Table);
  if (Table == std::string::npos || At == std::string::npos) return "?";
  int Index = 0;
  for (size_t I = Table; I < At; ++I) Index += Rtf[I] == ';';
  return std::to_string(Index);
}

TEST(ExportRichText, StylesAndColoursReachTheRTFRuns) {
  platform::TMemoryStream Rich;
  Rich.WriteString(kStyled);
  RTFTestEngine E;
  E.SetRichEditFactory(&CreatePlatformRichEdit);
  E.BeginDoc();
  ASSERT_TRUE(E.ExportRichText(Rich, 96, 96, 700, 300, 0, -1, platform::clWhite));
  E.EndDoc();
  const std::string& Out = E.Out.Data();
  EXPECT_NE(Out.find("\\fs24 plain "), std::string::npos);
  EXPECT_NE(Out.find("\\fs24 \\b bold\\par}"), std::string::npos);
  EXPECT_NE(Out.find("\\fs24 \\i italic\\par}"), std::string::npos);
  EXPECT_NE(Out.find("\\cf" + ColorIndex(Out, "\\red255\\green0\\blue0;") + "\\fs24 red\\par}"), std::string::npos);
}

// Exports rich text under an application object without Qt's GUI part, in
// which the control cannot lay text out; exits with 0 when the export said
// so and drew nothing.
[[noreturn]] void ExportWithoutGuiApplication() {
  int Argc = 1;
  char Name[] = "test";
  char* Argv[] = {Name, nullptr};
  QCoreApplication Application(Argc, Argv);
  platform::TMemoryStream Rich;
  Rich.WriteString(kStyled);
  RichTextEngine E;
  E.BeginDoc();
  const bool Drawn = E.ExportRichText(Rich, 0, 0, 100, 100, 0, -1, platform::clWhite);
  const bool Warned = E.Warnings() == std::vector<std::string>{kRichTextNotAvailable};
  std::exit(!Drawn && Warned && E.PageCount() == 1 ? 0 : 1);
}

TEST(ExportRichTextDeathTest, IsNotAvailableWhereTheControlCannotRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExportWithoutGuiApplication(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace de
