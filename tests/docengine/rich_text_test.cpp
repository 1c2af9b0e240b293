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
    std::vector<std::vector<const TdeTextItem*>> pages;
    for (int32_t page = 0; page + 1 < PageCount(); ++page) {
      pages.emplace_back();
      for (const auto& item : GetPageItem(page)->DocumentItems())
        if (const auto* text = dynamic_cast<const TdeTextItem*>(item.get())) pages.back().push_back(text);
    }
    return pages;
  }
};

std::u16string TextOf(const TdeTextItem& Item) {
  std::u16string text;
  for (int32_t i = 0; i < Item.Lines().Count(); ++i) text += Item.Lines().Strings(i);
  return text;
}

constexpr const char* kStyled =
    "{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24 plain {\\b bold} "
    "{\\i italic} {\\cf1 red}\\par}";

TEST(ExportRichText, DrawsRichTextFromAStreamOrAFile) {
  platform::TMemoryStream rich;
  rich.WriteString(kStyled);
  const std::u16string file = platform::CreateTempFile();
  ASSERT_FALSE(file.empty());
  {
    std::FILE* out = std::fopen(platform::Utf16ToUtf8(file).c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs(kStyled, out);
    std::fclose(out);
  }
  RichTextEngine e;
  // Without a document nothing is drawn.
  EXPECT_FALSE(e.ExportRichText(rich, 96, 96, 700, 300, 0, -1, platform::clWhite));
  e.BeginDoc();
  // The stream is read from its beginning, wherever it stands.
  EXPECT_TRUE(e.ExportRichText(rich, 96, 96, 700, 300, 0, -1, platform::clWhite));
  e.NewPage();
  EXPECT_TRUE(e.ExportRichText(file, 96, 96, 700, 300, 0, -1, platform::clWhite));
  platform::RemoveTempFile(file);
  const auto pages = e.PageTexts();
  EXPECT_TRUE(e.Warnings().empty());
  ASSERT_EQ(pages.size(), 2u);
  for (const auto& page : pages) {
    ASSERT_EQ(page.size(), 4u);
    EXPECT_EQ(TextOf(*page[0]), u"plain ");
    EXPECT_EQ(TextOf(*page[1]), u"bold");
    EXPECT_EQ(TextOf(*page[2]), u"italic");
    EXPECT_EQ(TextOf(*page[3]), u"red");
    EXPECT_EQ(page[0]->Font().Name, "Liberation Sans");
    EXPECT_EQ(page[0]->Font().Size(), 12);
    EXPECT_TRUE(page[0]->Font().Style.Empty());
    EXPECT_EQ(page[1]->Font().Style, platform::TFontStyles{TFontStyle::fsBold});
    EXPECT_EQ(page[2]->Font().Style, platform::TFontStyles{TFontStyle::fsItalic});
    EXPECT_EQ(page[3]->Font().Color, platform::clRed);
    // Along one line from the rectangle's corner.
    EXPECT_NEAR(page[0]->X(), 96, 0.5);
    EXPECT_NEAR(page[0]->Y(), 96, 4);
    for (size_t i = 1; i < page.size(); ++i) {
      EXPECT_GT(page[i]->X(), page[i - 1]->X());
      EXPECT_NEAR(page[i]->Y(), page[0]->Y(), 0.5);
    }
  }
  e.EndDoc();
}

// An engine no program has given a rich-edit control to reports, as where
// the control cannot run, and draws nothing.
TEST(ExportRichText, WithoutAControlFactoryIsNotAvailable) {
  RichTextEngine e;
  e.SetRichEditFactory(nullptr);
  e.BeginDoc();
  platform::TMemoryStream rich;
  rich.WriteString(kStyled);
  EXPECT_FALSE(e.ExportRichText(rich, 96, 96, 700, 300, 0, -1, platform::clWhite));
  EXPECT_EQ(e.Warnings(), std::vector<std::string>{kRichTextNotAvailable});
  EXPECT_EQ(e.PageCount(), 1);
  EXPECT_TRUE(e.PageTexts().at(0).empty());
  e.EndDoc();
}

TEST(ExportRichText, AFileThatCannotBeReadDrawsNothing) {
  RichTextEngine e;
  e.BeginDoc();
  EXPECT_FALSE(e.ExportRichText(u"/nonexistent/rich.rtf", 96, 96, 700, 300, 0, -1, platform::clRed));
  EXPECT_EQ(e.PageCount(), 1);
  EXPECT_TRUE(e.PageTexts().at(0).empty());
  EXPECT_TRUE(e.Warnings().empty());
  e.EndDoc();
}

TEST(ExportRichText, LongTextFlowsOverPagesWithoutLosingItsEnd) {
  // Thirty one-letter paragraphs: the rectangle holds some twenty lines, so
  // the second page begins among the last thirty characters.
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";
  std::string rtf = "{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 ";
  for (const char c : letters) rtf += std::string(1, c) + "\\par ";
  platform::TMemoryStream rich;
  rich.WriteString(rtf + "}");
  RichTextEngine e;
  e.BeginDoc();
  EXPECT_TRUE(e.ExportRichText(rich, 96, 96, 400, 96 + 20 * 16, 0, -1, platform::clWhite));
  EXPECT_EQ(e.PageCount(), 2);
  const auto pages = e.PageTexts();
  std::u16string all;
  for (const auto& page : pages) {
    ASSERT_FALSE(page.empty());
    // Each page starts at the rectangle's top and stays within it.
    EXPECT_NEAR(page.front()->Y(), pages.front().front()->Y(), 0.5);
    for (const TdeTextItem* item : page) {
      all += TextOf(*item);
      EXPECT_LT(item->Y(), 96 + 20 * 16);
    }
  }
  EXPECT_EQ(platform::Utf16ToUtf8(all), letters);
  e.EndDoc();
}

// The index of a colour in an RTF file's colour table.
std::string ColorIndex(const std::string& Rtf, const std::string& Color) {
  const size_t table = Rtf.find("{\\colortbl;");
  const size_t at = Rtf.find(Color, table);
  if (table == std::string::npos || at == std::string::npos) return "?";
  int index = 0;
  for (size_t i = table; i < at; ++i) index += Rtf[i] == ';';
  return std::to_string(index);
}

TEST(ExportRichText, StylesAndColoursReachTheRTFRuns) {
  platform::TMemoryStream rich;
  rich.WriteString(kStyled);
  RTFTestEngine e;
  e.SetRichEditFactory(&CreatePlatformRichEdit);
  e.BeginDoc();
  ASSERT_TRUE(e.ExportRichText(rich, 96, 96, 700, 300, 0, -1, platform::clWhite));
  e.EndDoc();
  const std::string& out = e.Out.Data();
  EXPECT_NE(out.find("\\fs24 plain "), std::string::npos);
  EXPECT_NE(out.find("\\fs24 \\b bold\\par}"), std::string::npos);
  EXPECT_NE(out.find("\\fs24 \\i italic\\par}"), std::string::npos);
  EXPECT_NE(out.find("\\cf" + ColorIndex(out, "\\red255\\green0\\blue0;") + "\\fs24 red\\par}"), std::string::npos);
}

// Exports rich text under an application object without Qt's GUI part, in
// which the control cannot lay text out; exits with 0 when the export said
// so and drew nothing.
[[noreturn]] void ExportWithoutGuiApplication() {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  platform::TMemoryStream rich;
  rich.WriteString(kStyled);
  RichTextEngine e;
  e.BeginDoc();
  const bool drawn = e.ExportRichText(rich, 0, 0, 100, 100, 0, -1, platform::clWhite);
  const bool warned = e.Warnings() == std::vector<std::string>{kRichTextNotAvailable};
  std::exit(!drawn && warned && e.PageCount() == 1 ? 0 : 1);
}

TEST(ExportRichTextDeathTest, IsNotAvailableWhereTheControlCannotRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExportWithoutGuiApplication(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace de
