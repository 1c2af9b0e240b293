// Every file of the shared corpus opens with its passwords and gives the
// page count of the manifest; damaged files report whether they were repaired.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pdf/document/document.h"
#include "platform/runtime/file.h"
#include "tests/support/corpus.h"

using namespace pdf;

namespace {

using testsupport::ManifestEntry;

// Whether each damaged file (feature broken-xref) was opened through the
// repair scan, and why:
// - 268346.pdf (offsets shifted), issue6069.pdf (no startxref): the
//   cross-reference sections do not read;
// - issue9105_reduced.pdf (wrong offsets), xref-errors.pdf (invalid entries):
//   the sections read, but the trailer's /Root does not lead to a catalog
//   with a Pages dictionary, so the document is loaded again through the scan;
// - bug_459580.pdf: a trailer without /Size is still a usable trailer;
// - xref-with-short-size.pdf: a cross-reference stream whose /Size is too
//   small still lists every object the pages need.
// issue9105_reduced.pdf has a table whose offsets are off: they are taken
// from the objects' headers, and no scan of the whole file is needed.
const std::map<std::string, bool> kRepaired = {
    {"268346.pdf", true},      {"issue6069.pdf", true},   {"issue9105_reduced.pdf", false},
    {"bug_459580.pdf", false}, {"xref-errors.pdf", true}, {"xref-with-short-size.pdf", false},
};

struct Opened {
  RADOLoadResult Result = RADOLoadResult::lrError;
  int32_t Pages = -1;
  bool Repaired = false;
};

Opened Open(const ManifestEntry& Row, const std::string& Password) {
  TPDFDocument doc;
  Opened opened;
  opened.Result = doc.LoadFromFile(platform::Utf8ToUtf16((testsupport::CorpusDir() / Row.File).string()),
                                   platform::Utf8ToUtf16(Password));
  opened.Pages = doc.PageCount();
  opened.Repaired = doc.Repaired();
  return opened;
}

void ExpectOpens(const ManifestEntry& Row, const std::string& Password, const char* Which) {
  SCOPED_TRACE(Row.File + " with the " + Which + " password");
  const Opened opened = Open(Row, Password);
  ASSERT_EQ(opened.Result, RADOLoadResult::lrOkay);
  // The manifest counts by walking the page tree, the document takes the
  // root's /Count: they agree for every file of the corpus.
  EXPECT_EQ(opened.Pages, Row.Pages);
}

TEST(DocumentCorpus, EveryFileOpensWithItsPasswords) {
  DOCOVIA_CORPUS_OR_SKIP();
  const std::vector<ManifestEntry> rows = testsupport::CorpusManifest();
  ASSERT_FALSE(rows.empty());
  for (const ManifestEntry& row : rows) {
    const bool encrypted = row.UserPassword != "-";
    ExpectOpens(row, encrypted ? row.UserPassword : "", "user");
    if (testsupport::IsKnownPassword(row.OwnerPassword)) ExpectOpens(row, row.OwnerPassword, "owner");
    if (encrypted) {
      EXPECT_EQ(Open(row, "not the password").Result, RADOLoadResult::lrWrongPassword) << row.File;
    }
  }
}

TEST(DocumentCorpus, DamagedFilesAndTheRepairScan) {
  DOCOVIA_CORPUS_OR_SKIP();
  int damaged = 0;
  for (const ManifestEntry& row : testsupport::CorpusManifest()) {
    if (row.Features.find("broken-xref") == std::string::npos) continue;
    ++damaged;
    const auto expected = kRepaired.find(row.File);
    ASSERT_NE(expected, kRepaired.end()) << row.File << " is missing from the table";
    const Opened opened = Open(row, row.UserPassword == "-" ? "" : row.UserPassword);
    ASSERT_EQ(opened.Result, RADOLoadResult::lrOkay) << row.File;
    EXPECT_EQ(opened.Repaired, expected->second) << row.File;
  }
  EXPECT_EQ(damaged, static_cast<int>(kRepaired.size()));
}

}  // namespace
