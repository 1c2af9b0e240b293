/*
 * Exercises the library wrapper on its own: settings, loading from files and streams, images, the
 * default font and the registration of a CJK font. The wrapper works on a selected document and
 * page, so loading and selecting come before the calls that read sizes, text or pictures. Loads
 * answer 1 on success and an error code on failure, and a failed load also lowers the document
 * count. The registration is started, waited for and cancelled through separate calls, and its
 * outcome is kept as a flag and a font id.
 */
#include "app/pdf_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/pdf_document.h"
#include "app_fixtures.h"
#include "platform/runtime/fonts.h"
#include "platform/runtime/stream.h"

namespace app {
namespace {

TEST(PDFLibrary, ImageResolutionTakesOnly72To300) {
  TPDFLibrary library;
  // The steps share one library, so a refused value shows up as the one kept before: 71 leaves the
  // initial 0, 301 leaves 72, and 0 leaves 300. Both ends of the range are accepted.
  const std::pair<int32_t, int32_t> steps[] = {{71, 0}, {72, 72}, {301, 72}, {300, 300}, {0, 300}, {150, 150}};
  for (const auto& [value, kept] : steps) {
    library.SetImageResolutionOfDPI(value);
    EXPECT_EQ(library.ImageResolutionOfDPI(), kept) << value;
  }
}

TEST(PDFLibrary, PropertyTables) {
  EXPECT_EQ(ImageCoordinatePropertyID(TPDFImageCoordinateMode::pcmHoriTopLeft), 501);
  EXPECT_EQ(ImageCoordinatePropertyID(TPDFImageCoordinateMode::pcmVertBottomLeft), 508);
  EXPECT_EQ(ImagePropertyID(TPDFImagePropertyMode::ppmImageType), 400);
  EXPECT_EQ(ImagePropertyID(TPDFImagePropertyMode::ppmColorSpaceType), 404);
}

TEST(PDFLibrary, UnitsInformationAndImages) {
  apptest::ScratchFolder dir;
  const auto file = dir.Write("p.pdf", apptest::BuildPdf({{612, 792, "q 72 0 0 144 72 500 cm /Im1 Do Q"}}));
  TPDFLibrary library;
  ASSERT_EQ(library.LoadDocumentFile(apptest::U16(file), u""), 1);
  ASSERT_EQ(library.SelectPage(1), 1);
  // Centimetres make the engine work in millimetres, as millimetres do.
  for (TPDFMeasurementUnits units : {TPDFMeasurementUnits::pmuCentimeters, TPDFMeasurementUnits::pmuMillimeters}) {
    library.SetPageMeasurementUnits(units);
    EXPECT_EQ(library.PageMeasurementUnits(), units);
    // The page is 612 points wide: 612 / 72 = 8.5 inches, times 25.4 is 215.9 millimetres.
    // Centimetres would have given 21.59.
    EXPECT_NEAR(library.PageDimensions().width, 215.9, 1e-9);
  }
  // The unit stays set for the calls that follow, so the image position checked further down is in
  // inches too.
  library.SetPageMeasurementUnits(TPDFMeasurementUnits::pmuInchs);
  EXPECT_DOUBLE_EQ(library.PageDimensions().height, 11);
  library.SetTitle(u"A title");
  library.SetKeywords(u"k\u00E9y");
  EXPECT_EQ(library.Title(), u"A title");
  EXPECT_EQ(library.Keywords(), u"k\u00E9y");
  // The bottom-left corner's y (508) of the image placed from y 500 to 644 points.
  const int32_t list = library.GetPageImageList(0);
  ASSERT_EQ(library.GetImageListCount(list), 1);
  // The value is counted up from the page's bottom edge: 500 / 72 is about 6.94 inches. Counted
  // from the top it would be 292 / 72, about 4.06.
  EXPECT_NEAR(library.GetImageListItemDblProperty(list, 1, TPDFImageCoordinateMode::pcmVertBottomLeft), 500.0 / 72,
              1e-6);
  // A bitmap file begins with the letters BM, so the picture comes back as a whole file and not as
  // bare pixels.
  EXPECT_EQ(library.GetImageListItemDataToString(list, 1, 0).substr(0, 2), u"BM");
  EXPECT_EQ(library.SetFindImagesMode(2), 1);
  EXPECT_EQ(library.FindImages(), 1);
  EXPECT_EQ(library.GetImageCount(), 1);
  // The page's content read in place, through a document of the model.
  TPDFDocument doc(&library);
  doc.LoadPDFFromFile(apptest::U16(file), u"");
  EXPECT_EQ(doc.getPageContent(1), u"q 72 0 0 144 72 500 cm /Im1 Do Q");
  EXPECT_FALSE(doc.ContentHasImageMode());
}

TEST(PDFLibrary, DefaultFontIsTheFirstInstalledCandidate) {
  const std::vector<std::string> installed = platform::EnumFontFamilies(platform::DEFAULT_CHARSET);
  std::u16string expected;
  // The order of the names decides, not the order of the installed fonts: with just Arial and
  // Courier New present, Courier New is expected. With none present the expected name stays empty
  // and the default font counts as not valid.
  for (const char* name : {"Arial Unicode MS", "Times New Roman", "Courier", "Courier New", "Arial", "Arial Black",
                           "Verdana", "Trebuchet MS", "Georgia", "Comic Snas MS"}) {
    if (std::find(installed.begin(), installed.end(), name) == installed.end()) continue;
    expected = std::u16string(name, name + std::char_traits<char>::length(name));
    break;
  }
  TPDFLibrary library;
  EXPECT_EQ(library.DefaultFontName(), expected);
  EXPECT_EQ(library.DefaultFontIsValid(), !expected.empty());
  EXPECT_EQ(library.DefaultFont().Name, std::string(expected.begin(), expected.end()));
}

// A new library already holds one document, which is why other tests compare DocumentCount with a
// value taken beforehand.
TEST(PDFLibrary, StartsWithItsDefaultDocumentSelected) {
  TPDFLibrary library;
  EXPECT_GE(library.DefaultDocumentID(), 1);
  EXPECT_EQ(library.SelectedDocument(), library.DefaultDocumentID());
  EXPECT_EQ(library.DocumentCount(), 1);
}

TEST(PDFLibrary, LoadDocumentStreamFollowsTheLoadingRule) {
  const std::string encrypted = apptest::EncryptedOnePagePdf("pw");
  const std::string plain = apptest::BuildPdf({{612, 792, ""}, {612, 792, ""}});
  struct Case {
    const std::string* Bytes;
    std::u16string Pass;
    int32_t Result;
    int32_t CountChange;  // a failure drops the document selected before it
    int32_t Pages;
  };
  const std::string garbage = "not a PDF at all";
  // The order of the cases matters, as each failure drops the document loaded by the case before
  // it. From the default document alone the count runs 1, 2, 1, 2, 1. Pages of -1 skips the page
  // check, since a failed load has no pages to count.
  const Case cases[] = {{&plain, u"", 1, +1, 2},
                        {&encrypted, u"wrong", pdf::ErrPassword, -1, -1},
                        {&encrypted, u"pw", 1, +1, 1},
                        {&garbage, u"", pdf::ErrCannotOpen, -1, -1}};
  TPDFLibrary library;
  for (const Case& c : cases) {
    platform::TMemoryStream stream;
    stream.LoadFromString(*c.Bytes);
    const int32_t before = library.DocumentCount();
    EXPECT_EQ(library.LoadDocumentStream(stream, c.Pass), c.Result) << c.Bytes->size();
    EXPECT_EQ(library.DocumentCount(), before + c.CountChange);
    if (c.Pages > 0) {
      EXPECT_EQ(library.PageCount(), c.Pages);
    }
  }
}

TEST(PDFLibrary, CJKRegistrationEndsOrIsCancelled) {
  {
    // The library lives in an inner block, so its destructor runs while the last registration may
    // still be going. SUCCEED is reached only if that destructor returns.
    TPDFLibrary library;
    ASSERT_TRUE(library.ThreadRegisterCJKFont());
    library.WaitThreadRegisterCJKFont();
    EXPECT_FALSE(library.RegistrationRunning());
    // Without a way to embed the font the registration ends as failed.
    EXPECT_FALSE(library.CJKFontEnabled());
    EXPECT_EQ(library.DefaultFontID(), 0);
    // Cancelled at once, it ends too, and can be started again.
    ASSERT_TRUE(library.ThreadRegisterCJKFont());
    // The cancel may come before or after the work is done, so the test checks only that the
    // registration has ended, not how.
    library.CancelRegisterCJKFont();
    library.WaitThreadRegisterCJKFont();
    EXPECT_FALSE(library.RegistrationRunning());
    EXPECT_TRUE(library.ThreadRegisterCJKFont());
  }
  // The wrapper going away with a registration running cancels it and waits for it.
  SUCCEED();
}

TEST(PDFLibrary, NotifyRegisterThreadKeepsTheOutcome) {
  TPDFLibrary library;
  library.NotifyRegisterThread(TExecuteStatus::esSuccess, 7);
  EXPECT_TRUE(library.CJKFontEnabled());
  EXPECT_EQ(library.DefaultFontID(), 7);
  // A report of work in progress changes nothing: the id stays 7 although 9 is passed. Only an end
  // state replaces the outcome, and a failure puts the id back to 0.
  library.NotifyRegisterThread(TExecuteStatus::esWorking, 9);
  EXPECT_EQ(library.DefaultFontID(), 7);
  library.NotifyRegisterThread(TExecuteStatus::esFailed, 0);
  EXPECT_FALSE(library.CJKFontEnabled());
  EXPECT_EQ(library.DefaultFontID(), 0);
}

}  // namespace
}  // namespace app
