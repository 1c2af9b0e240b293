// The embedded TrueType font programs (FontFile2 streams) of the corpus, for
// the font tests and benchmarks. Encrypted files are skipped, and so are
// objects inside object streams.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct CorpusFont {
  std::string Source;  // file name and object number of the font descriptor
  std::string Program;  // the decoded stream
};

// Every FontFile2 program of the corpus, in file and object order; empty
// without the corpus.
std::vector<CorpusFont> CorpusTrueTypeFonts();

}  // namespace testsupport
