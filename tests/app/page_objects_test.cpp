#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/pdf_document.h"
#include "app/pdf_library.h"
#include "app_fixtures.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/sample_pdfs.h"

namespace app {
namespace {

TEST(TextRunLine, ReadsEveryField) {
  const TPDFObjectProp r = ParseTextRunLine(
      u"\"Arial,BoldItalic\",#FF0000,11.9,1,2.5,3,2.5,3,2.25,1.0000,2.25,\"a, b\"");
  EXPECT_EQ(r.objSort, TPDFObjectSort::poText);
  EXPECT_EQ(r.TextFontName, u"Arial,BoldItalic");
  EXPECT_EQ(r.TextColor, u"#FF0000");
  EXPECT_DOUBLE_EQ(r.TextSize, 11.9);
  EXPECT_DOUBLE_EQ(r.leftBottom.x, 1);
  EXPECT_DOUBLE_EQ(r.leftBottom.y, 2.5);
  EXPECT_DOUBLE_EQ(r.rightBottom.x, 3);
  EXPECT_DOUBLE_EQ(r.rightTop.y, 2.25);
  EXPECT_DOUBLE_EQ(r.leftTop.x, 1);
  EXPECT_DOUBLE_EQ(r.leftTop.y, 2.25);
  // Only the ten separators after the font name split fields.
  EXPECT_EQ(r.Text, u"a, b");
}

std::unique_ptr<TPDFObjectProp> MakeRun(double Top, double Left, const char16_t* Name, double Bottom = -1) {
  auto r = std::make_unique<TPDFObjectProp>();
  r->leftTop = {Left, Top};
  r->leftBottom = {Left, Bottom < 0 ? Top + 0.2 : Bottom};
  r->Text = Name;
  return r;
}

std::u16string Order(const TPDFObjectList& List) {
  std::u16string out;
  for (const auto& r : List) out += r->Text;
  return out;
}

TEST(ReadingOrder, ComparersTruncateToWholeInches) {
  const auto a = MakeRun(1.0, 0.0, u"a"), b = MakeRun(1.3, 5.0, u"b"), c = MakeRun(1.0, 2.5, u"c"),
             d = MakeRun(2.1, 0, u"d");
  EXPECT_EQ(CompareRunsByTop(*a, *b), 0);
  EXPECT_LT(CompareRunsByTop(*a, *d), 0);
  EXPECT_EQ(CompareRunsByTopLeft(*a, *b), 0);  // tops differ: left edges play no part
  EXPECT_LT(CompareRunsByTopLeft(*a, *c), 0);  // equal tops: 2.5 inches further right
  EXPECT_GT(CompareRunsByTopLeft(*c, *a), 0);
}

TEST(ReadingOrder, QuicksortKeepsItsOrderAmongEqualItems) {
  // Tops within one inch compare equal; the outcome is the quicksort's, not the y order.
  TPDFObjectList list;
  list.push_back(MakeRun(0.6, 0, u"a"));
  list.push_back(MakeRun(3.0, 0, u"b"));
  list.push_back(MakeRun(0.3, 0, u"c"));
  list.push_back(MakeRun(0.1, 0, u"d"));
  SortObjects(list, CompareRunsByTop);
  // Pivot b: b and d swap; then [a d c] around pivot d, where a and c swap.
  EXPECT_EQ(Order(list), u"cdab");
}

TEST(ReadingOrder, ManyRunsSortWithoutDeepRecursion) {
  TPDFObjectList list;
  for (int i = 200000; i > 0; --i) list.push_back(MakeRun(i, 0, u""));
  SortObjects(list, CompareRunsByTop);
  for (size_t i = 1; i < list.size(); ++i) ASSERT_LT(list[i - 1]->leftTop.y, list[i]->leftTop.y);
}

// Vertical text comes one wide character per run, each below the one
// before, the columns leftwards: sorted by their tops alone, the columns' characters
// would interleave row by row. Runs of text around them keep their order.
TEST(ReadingOrder, VerticalColumnsKeepTheOrderTheyWereShownIn) {
  const auto run = [](double Top, double Left, double Width, const char16_t* Text) {
    auto r = MakeRun(Top, Left, Text, Top + 0.3);
    r->rightTop = {Left + Width, Top};
    r->rightBottom = {Left + Width, Top + 0.3};
    return r;
  };
  TPDFObjectList list;
  list.push_back(run(3.5, 0, 2, u"z"));
  for (const auto& [top, text] : {std::pair{1.0, u"\u4E00"}, {1.3, u"\u4E8C"}, {1.6, u"\u4E09"}})
    list.push_back(run(top, 5, 0.3, text));
  for (const auto& [top, text] : {std::pair{1.0, u"\u56DB"}, {1.3, u"\U00020000"}})
    list.push_back(run(top, 4.6, 0.3, text));
  list.push_back(run(0.0, 0, 2, u"t"));
  // A character neither below the last one nor heading the next column is a
  // run of its own.
  list.push_back(run(2.5, 2, 0.3, u"\u4E94"));
  SortTextRuns(list);
  EXPECT_EQ(Order(list), u"t\u4E00\u4E8C\u4E09\u56DB\U00020000\u4E94z");
}

TEST(ReadingOrder, PicturesGoBeforeTheFirstRunBelowThemOrLast) {
  TPDFObjectList list;
  list.push_back(MakeRun(1.0, 0, u"a", 1.2));
  list.push_back(MakeRun(3.0, 0, u"b", 3.2));
  InsertImageObject(list, MakeRun(2.0, 0, u"P"));  // b's bottom 3.2 lies below its top
  InsertImageObject(list, MakeRun(9.0, 0, u"Q"));  // below every object: after the last
  EXPECT_EQ(Order(list), u"aPbQ");
}

TEST(PageObjects, PagesOfAFileInReadingOrder) {
  apptest::ScratchFolder dir;
  const auto file = dir.Write(
      "p.pdf", apptest::BuildPdf({
                   {612, 792, "BT /F1 12 Tf 72 500 Td (lower) Tj ET BT /F1 12 Tf 72 700 Td (upper) Tj ET"},
                   {612, 792, ""},
                   {612, 792, "BT /F1 12 Tf 72 700 Td (  ) Tj ET q 72 0 0 72 72 500 cm /Im1 Do Q"},
               }));
  TPDFLibrary library;
  TPDFDocument doc(&library);
  doc.LoadPDFFromFile(apptest::U16(file), u"");
  ASSERT_EQ(doc.DocumentID(), 1);
  EXPECT_EQ(doc.PageCount(), 3u);
  const std::unique_ptr<TPDFPage> page = doc.GetPageProperties(1);
  ASSERT_TRUE(page);
  EXPECT_DOUBLE_EQ(page->Width, 8.5);
  EXPECT_DOUBLE_EQ(page->Height, 11);

  TPDFObjectQueue objects = doc.GetPageObjects(1);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]->Text, u"upper");
  EXPECT_NEAR(objects[0]->leftTop.x, 1.0, 0.01);
  EXPECT_EQ(objects[1]->Text, u"lower");
  // A page without text runs, one whose runs are blank, and a page that does
  // not exist become one whole-page picture.
  for (int p : {2, 3, 4}) {
    TPDFObjectQueue view = doc.GetPageObjects(p);
    ASSERT_EQ(view.size(), 1u);
    EXPECT_EQ(view[0]->objSort, TPDFObjectSort::poPageView);
  }
  EXPECT_FALSE(doc.GetPageProperties(4));
}

// Columns a little more than an em apart, whose lines end in a blank: each line is a run of its
// own, and the left column is read before the right.
TEST(PageObjects, CloseColumnsAreReadOneAfterTheOther) {
  apptest::ScratchFolder dir;
  const auto file = dir.Write("c.pdf", testsupport::BuildTwoColumnPdf(12, 8));
  TPDFLibrary library;
  TPDFDocument doc(&library);
  doc.LoadPDFFromFile(apptest::U16(file), u"");
  TPDFObjectQueue objects = doc.GetPageObjects(1);
  ASSERT_EQ(objects.size(), 16u);
  for (size_t i = 0; i < objects.size(); ++i) {
    const std::u16string mark = (i < 8 ? u"left" : u"right") + std::u16string(1, static_cast<char16_t>(u'0' + i % 8));
    EXPECT_EQ(objects[i]->Text.rfind(mark + u" ", 0), 0u) << i;
  }
}

TEST(PageObjects, BlankRunsBesideTextAreLeftOut) {
  // The blank run lies over the picture; as a frame it would hide part of it.
  apptest::ScratchFolder dir;
  const auto file = dir.Write(
      "b.pdf",
      apptest::BuildPdf(
          {{612, 792,
            "BT /F1 12 Tf 72 700 Td (word) Tj ET q 144 0 0 144 72 400 cm /Im1 Do Q BT /F1 24 Tf 100 450 Td (    ) Tj ET"}}));
  TPDFLibrary library;
  TPDFDocument doc(&library);
  doc.LoadPDFFromFile(apptest::U16(file), u"");
  TPDFObjectQueue objects = doc.GetPageObjects(1);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]->Text, u"word");
  EXPECT_EQ(objects[1]->objSort, TPDFObjectSort::poImage);
}

TEST(PageObjects, PicturesAreSavedFromTheListReadWithTheText) {
  apptest::ScratchFolder dir;
  const auto file = dir.Write(
      "p.pdf", apptest::BuildPdf({{612, 792,
                                   "BT /F1 12 Tf 72 700 Td (words) Tj ET q 72 0 0 72 72 500 cm /Im1 Do Q "
                                   "q 144 0 0 36 300 400 cm /Im1 Do Q q 20 0 0 20 72 100 cm /Im1 Do Q"},
                                  {612, 792, "BT /F1 12 Tf 72 700 Td (more) Tj ET"}}));
  TPDFLibrary library;
  TPDFDocument doc(&library);
  doc.LoadPDFFromFile(apptest::U16(file), u"");
  TPDFObjectQueue objects = doc.GetPageObjects(1);
  std::vector<int32_t> pictures;
  for (const auto& object : objects)
    if (object->objSort == TPDFObjectSort::poImage) pictures.push_back(object->ImageID);
  ASSERT_EQ(pictures.size(), 3u);
  const auto saveAll = [&](const std::string& Prefix) {
    std::vector<std::string> saved;
    for (int32_t id : pictures) {
      const auto name = dir.Path() / (Prefix + std::to_string(id) + ".bmp");
      EXPECT_EQ(doc.SavePageImageToFile(1, id, apptest::U16(name)), TImageType::ifBMP);
      saved.push_back(apptest::ReadFile(name));
      // The bytes in memory are those of the file.
      EXPECT_EQ(doc.GetPageImageData(1, id), saved.back());
    }
    return saved;
  };
  const std::vector<std::string> fromKeptList = saveAll("kept");
  // Once another page is read, the page's pictures come from a list of their own.
  doc.GetPageObjects(2);
  EXPECT_EQ(saveAll("listed"), fromKeptList);
  for (const std::string& picture : fromKeptList) EXPECT_FALSE(picture.empty());
  EXPECT_EQ(doc.GetPageImageData(1, 4), "");
  EXPECT_EQ(doc.GetPageImageData(3, 1), "");
}

// A page drawn whole shows its pictures in the drawing: listing them first
// would decode each for nothing.
TEST(PageObjects, PageDrawnWholeListsNoPicture) {
  apptest::ScratchFolder dir;
  const auto file = dir.Write(
      "w.pdf", apptest::BuildPdf({{612, 792, "q 500 0 0 700 50 50 cm /Im1 Do Q"},
                                  {612, 792, "q 72 0 0 72 72 500 cm /Im1 Do Q BT /F1 12 Tf 72 700 Td (text) Tj ET"}}));
  TPDFLibrary library;
  TPDFDocument doc(&library);
  doc.LoadPDFFromFile(apptest::U16(file), u"");
  const int64_t before = library.ListedImageCount();
  TPDFObjectQueue view = doc.GetPageObjects(1);
  ASSERT_EQ(view.size(), 1u);
  EXPECT_EQ(view[0]->objSort, TPDFObjectSort::poPageView);
  EXPECT_EQ(library.ListedImageCount(), before);
  // A picture shown before the page's text is still among its objects.
  TPDFObjectQueue objects = doc.GetPageObjects(2);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]->Text, u"text");
  EXPECT_EQ(objects[1]->objSort, TPDFObjectSort::poImage);
  EXPECT_EQ(library.ListedImageCount(), before + 1);
}

// Pages of their own content and picture each, every third drawn whole.
std::string PagesOfTheirOwn(int Count) {
  testsupport::PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.SetObject(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  std::string kids;
  for (int i = 0; i < Count; ++i) {
    const int page = 10 + 3 * i;
    const std::string text = i % 3 == 2 ? "" : "BT /F1 12 Tf 72 700 Td (page " + std::to_string(i) + ") Tj ET ";
    b.SetStream(page + 1, "", text + "q 144 0 0 144 72 400 cm /Im Do Q");
    b.SetStream(page + 2, "/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                std::string{static_cast<char>(i * 20), static_cast<char>(255 - i * 20)});
    b.SetObject(page,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
                "/XObject << /Im " +
                    std::to_string(page + 2) + " 0 R >> >> /Contents " + std::to_string(page + 1) + " 0 R >>");
    kids += std::to_string(page) + " 0 R ";
  }
  b.SetObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Count) + " >>");
  b.SetTrailer("/Root 1 0 R");
  return b.Build();
}

// What a page gives the conversion: its texts, and its pictures' bytes or
// the page drawn whole.
std::vector<std::string> PageOutput(TPDFDocument& Doc, int32_t Page) {
  std::vector<std::string> out;
  for (const auto& object : Doc.GetPageObjects(Page)) {
    if (object->objSort == TPDFObjectSort::poText) out.emplace_back(object->Text.begin(), object->Text.end());
    if (object->objSort == TPDFObjectSort::poImage) out.push_back(Doc.GetPageImageData(Page, object->ImageID));
    if (object->objSort != TPDFObjectSort::poPageView) continue;
    const platform::Bitmap picture = Doc.GetPagePicture(Page, 0.5,
                                                        [](int32_t W, int32_t H) { return std::make_pair(W, H); });
    out.push_back(std::to_string(picture.Width()) + "x" + std::to_string(picture.Height()));
    if (!picture.Empty())
      out.emplace_back(reinterpret_cast<const char*>(picture.ScanLine(0)),
                       picture.Stride() * static_cast<size_t>(picture.Height()));
  }
  return out;
}

// A long document read page by page holds no page's content and pictures
// past its page: what the engine parsed for it is read again when needed.
TEST(PageObjects, ParsedObjectsDoNotAddUpWithPages) {
  apptest::ScratchFolder dir;
  const auto file = dir.Write("l.pdf", PagesOfTheirOwn(12));
  TPDFLibrary library;
  TPDFDocument doc(&library);
  doc.LoadPDFFromFile(apptest::U16(file), u"");
  ASSERT_TRUE(doc.Loaded());
  std::vector<std::vector<std::string>> first;
  std::vector<int32_t> held;
  for (int32_t page = 1; page <= 12; ++page) {
    first.push_back(PageOutput(doc, page));
    EXPECT_FALSE(first.back().empty()) << page;
    library.ReleaseDonePages();
    held.push_back(library.HeldParsedObjCount());
  }
  EXPECT_EQ(held.back(), held[2]);
  // Pages read again after their objects went give what they gave.
  for (int32_t page : {2, 3, 12}) EXPECT_EQ(PageOutput(doc, page), first[static_cast<size_t>(page - 1)]) << page;
}

TEST(PageObjects, FailedLoadReportsTheEngineCode) {
  apptest::ScratchFolder dir;
  TPDFLibrary library;
  TPDFDocument doc(&library);
  doc.LoadPDFFromFile(apptest::U16(dir.Write("bad.pdf", "not a PDF at all")), u"");
  EXPECT_EQ(doc.DocumentID(), pdf::ErrCannotOpen);
  EXPECT_EQ(doc.PageCount(), 0u);
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// Quotes and backslashes come through the text-run lines unchanged; a line
// feed, like every control character a page shows, arrives as a blank.
TEST(PageObjects, TextWithQuoteAndBackslashComesThroughUnchanged) {
  apptest::ScratchFolder dir;
  TPDFLibrary library;
  TPDFDocument doc(&library);
  doc.LoadPDFFromFile(apptest::U16(dir.Write("t.pdf", apptest::OneLinePdf("a\\nb\"c\\\\d\""))), u"");
  TPDFObjectQueue objects = doc.GetPageObjects(1);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->Text, u"a b\"c\\d\"");
}

}  // namespace
}  // namespace app

namespace app {
namespace {

TEST(PDFLibrary, RefusedPasswordGivesItsCodeAndDropsTheSelectedDocument) {
  apptest::ScratchFolder dir;
  const std::u16string file = apptest::U16(dir.Write("e.pdf", apptest::EncryptedOnePagePdf("pw")));

  TPDFLibrary library;
  const int32_t before = library.DocumentCount();
  EXPECT_EQ(library.LoadDocumentFile(file, u"pw"), 1);
  EXPECT_EQ(library.DocumentCount(), before + 1);
  EXPECT_EQ(library.LoadDocumentFile(file, u"wrong"), pdf::ErrPassword);
  EXPECT_EQ(library.DocumentCount(), before);

  TPDFDocument doc(&library);
  doc.LoadPDFFromFile(file, u"");
  EXPECT_FALSE(doc.Loaded());
  doc.LoadPDFFromFile(file, u"pw");
  ASSERT_TRUE(doc.Loaded());
  // Inches from the top-left corner.
  const std::unique_ptr<TPDFPage> page = doc.GetPageProperties(1);
  ASSERT_TRUE(page);
  EXPECT_NEAR(page->Width, 200 / 72.0, 1e-9);
  EXPECT_EQ(page->PageOrientation, TPDFPageOrientation::ppoLandscape);
}

}  // namespace
}  // namespace app
