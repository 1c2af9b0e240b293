// Access to the shared corpus of real-world PDFs. Tests that use it call
// CorpusDirOrSkip() first, so that they skip cleanly where it is absent.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

// The corpus folder from DOCOVIA_CORPUS, or an empty path when it is not there.
std::filesystem::path CorpusDir();
// Every *.pdf file of the corpus, sorted by name.
std::vector<std::filesystem::path> CorpusPdfs();
// Reads a whole file as bytes.
std::string ReadFileBytes(const std::filesystem::path& path);

// Whether a password cell of the manifest holds a password: "-" stands for
// none, "?" for one that is not known.
bool IsKnownPassword(const std::string& Password);

// One row of the corpus's MANIFEST.tsv.
struct ManifestEntry {
  std::string File;
  std::string UserPassword;  // "-" when not encrypted, "?" when unknown
  std::string OwnerPassword;
  int Pages = 0;
  std::string Features;

  // The password to open the file with: the user password, else the
  // owner's, else the empty one.
  std::string Password() const;
};

// Every row of the manifest; empty without the corpus.
std::vector<ManifestEntry> CorpusManifest();

}  // namespace testsupport

#define DOCOVIA_CORPUS_OR_SKIP()                                              \
  do {                                                                        \
    if (testsupport::CorpusDir().empty()) GTEST_SKIP() << "corpus not found"; \
  } while (0)
