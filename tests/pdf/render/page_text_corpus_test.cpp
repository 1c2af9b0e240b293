// Every page of every corpus file is interpreted for its text without an
// interpretation error.
#include <gtest/gtest.h>

#include "pdf/document/document.h"
#include "pdf/render/page_text.h"
#include "pdf/render/renderer.h"
#include "platform/runtime/file.h"
#include "tests/support/corpus.h"

namespace {

TEST(PageTextCorpus, EveryPageInterpretsWithoutError) {
  DOCOVIA_CORPUS_OR_SKIP();
  int pages = 0;
  for (const testsupport::ManifestEntry& entry : testsupport::CorpusManifest()) {
    pdf::TPDFDocument doc;
    const std::string bytes = testsupport::ReadFileBytes(testsupport::CorpusDir() / entry.File);
    // A file that does not open with the password its manifest entry gives is passed over; this
    // test judges the interpretation of pages, not loading.
    if (doc.LoadFromString(bytes, platform::Utf8ToUtf16(entry.Password())) != pdf::RADOLoadResult::lrOkay) continue;
    pdf::TPDFPageTree& tree = *doc.PageTree();
    for (int32_t page = 1; page <= tree.PageCount(); ++page) {
      tree.SetPage(page);
      // Fonts, renderer and funnel are new for each page, so neither an error nor text carries
      // over.
      pdf::TPDFFontCollection fonts;
      fonts.InstallFonts = true;
      pdf::TPDFRenderer renderer(&fonts);
      renderer.SetPageDict(tree.ThisPage());
      pdf::TPDFTextFunnel funnel;
      pdf::ReadPageText(renderer, funnel);
      EXPECT_EQ(renderer.ErrorDesc(), "") << entry.File << " page " << page;
      // The result is dropped: the call just runs the layout over real text.
      funnel.GetCSV();
      ++pages;
    }
  }
  // Fails if no file opened, which would otherwise pass without checking a page.
  EXPECT_GT(pages, 0);
}

}  // namespace
