// Every page of every corpus file read in place gives the text that the
// loaded document gives for it, with each extraction option, and adds no
// document. A file whose cross-reference is damaged may instead be refused
// (the reader in place does not repair) or read as far as its sections lead.
// A page whose content is empty has no text in place, even where the loaded
// document reads some from its annotations.
#include <gtest/gtest.h>

#include <string>

#include "pdf/api/engine_api.h"
#include "platform/runtime/file.h"
#include "tests/support/corpus.h"

namespace {

TEST(DirectAccessCorpus, TextEqualsLoadedDocument) {
  DOCOVIA_CORPUS_OR_SKIP();
  int compared = 0;
  for (const testsupport::ManifestEntry& entry : testsupport::CorpusManifest()) {
    if (entry.UserPassword == "?" && entry.OwnerPassword == "?") continue;
    const std::u16string file = platform::Utf8ToUtf16((testsupport::CorpusDir() / entry.File).string());
    const std::u16string password = platform::Utf8ToUtf16(entry.Password());
    const bool damaged = entry.Features.find("broken-xref") != std::string::npos;
    pdf::TZadevORE api;
    if (api.LoadFromFile(file, password) != 1) continue;
    const int32_t documents = api.DocumentCount();
    bool refused = false;
    for (int32_t page = 1; page <= api.PageCount() && !refused; ++page) {
      ASSERT_EQ(api.SelectPage(page), 1);
      const bool noContent = api.ExtractFilePageContentToString(file, password, page).empty() &&
                             api.LastErrorCode() == 0;
      // Option 0 stands for the plain text options, which give one text.
      for (int32_t option = 0; option <= 8 && !refused; option += option == 0 ? 3 : 1) {
        const std::u16string expected = api.GetPageText(option);
        const std::u16string direct = api.ExtractFilePageText(file, password, page, option);
        const int32_t code = api.LastErrorCode();
        EXPECT_EQ(api.DocumentCount(), documents) << entry.File;
        if (noContent) {
          EXPECT_EQ(direct, u"") << entry.File << " page " << page << " option " << option;
          EXPECT_EQ(code, 0) << entry.File;
          continue;
        }
        if (code != 0 || direct != expected) {
          // Only a damaged cross-reference may part the two readings: it is
          // refused with 409, or its objects are not all where it says.
          EXPECT_TRUE(damaged) << entry.File << " page " << page << " option " << option << " code " << code;
          EXPECT_TRUE(code == 0 || code == pdf::ErrNoPDF) << entry.File << " code " << code;
          refused = true;
          continue;
        }
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
