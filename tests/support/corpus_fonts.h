// The embedded TrueType font programs (FontFile2 streams) of the corpus, for
// the font tests and benchmarks. Encrypted files are skipped, and so are
// objects inside object streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/document/document.h"

namespace testsupport {

struct CorpusFont {
  std::string Source;  // file name and object number of the font descriptor
  std::string Program;  // the decoded stream
};

// Every FontFile2 program of the corpus, in file and object order; empty
// without the corpus.
std::vector<CorpusFont> CorpusTrueTypeFonts();

// The numbers of the document's font dictionaries that a page can select:
// every indirect dictionary of /Type /Font but the CID fonts, which are
// reached through their Type 0 fonts.
std::vector<int32_t> FontObjectNumbers(pdf::TPDFDocument& Document);

}  // namespace testsupport
