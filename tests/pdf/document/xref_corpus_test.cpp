// Reads the cross-reference of every corpus file as the engine document does:
// the sections first, the repair scan when they cannot be read.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_objects.h"
#include "pdf/core/structure.h"
#include "pdf/document/raw_analyser.h"
#include "pdf/document/xref_reader.h"
#include "platform/runtime/stream.h"
#include "tests/support/corpus.h"

namespace {

// The object number of the trailer's Root reference, -1 without one.
int32_t RootNumber(const std::string& trailer) {
  // A structure of its own, used only to parse the trailer text; the number is copied out before
  // it goes away.
  pdf::TPDFStructure s;
  const pdf::TPDFDictionary* dict = pdf::DictionaryOf(s.Decode(trailer));
  if (dict == nullptr) return -1;
  // A Root that is missing or is not a reference also gives -1.
  const pdf::TPDFIndRef* root = pdf::IndRefOf(dict->FindValueByKeyName("Root", false));
  return root != nullptr ? root->ObjNum : -1;
}

}  // namespace

TEST(XRefCorpus, EveryFileYieldsARootThatIsIndexed) {
  DOCOVIA_CORPUS_OR_SKIP();
  int repaired = 0;
  for (const auto& path : testsupport::CorpusPdfs()) {
    SCOPED_TRACE(path.filename().string());
    platform::TMemoryStream stream;
    stream.LoadFromString(testsupport::ReadFileBytes(path));
    pdf::TPDFXRefReader reader(stream);
    std::string trailer;
    std::set<int32_t> indexed;
    reader.OnXRefTrailer = [&](const std::string& t) {
      // Sections arrive newest first, so the first trailer is the current one and later ones are
      // ignored.
      if (trailer.empty()) trailer = t;
    };
    reader.OnXRefItem = [&](int32_t o, int64_t, int32_t, char t) {
      // Only entries in use or held in object streams count; a free Root would fail the test.
      if (t == 'n' || t == 'c') indexed.insert(o);
    };
    if (!reader.ReadXRef(reader.FindXRefPos())) {
      ++repaired;
      pdf::RADORawAnalyser scan;
      scan.LoadFromStream(stream);
      // A scan without a usable Root does not replace the trailer the sections gave.
      if (RootNumber(scan.Trailer()) >= 0) trailer = scan.Trailer();
      // The failed read may have delivered some entries already; from here only the scan's objects
      // count.
      indexed.clear();
      for (int32_t i = 0; i < scan.ObjectCount(); ++i) indexed.insert(scan.GetObjNum(i));
    }
    const int32_t root = RootNumber(trailer);
    EXPECT_GE(root, 0) << trailer;
    EXPECT_TRUE(indexed.count(root)) << "Root " << root;
  }
  std::printf("%d corpus files needed the repair scan\n", repaired);
}

// Runs the scan on files with a sound cross-reference too, so the fallback is tested on all of the
// corpus and not just on damaged files.
TEST(XRefCorpus, RepairScanFindsARootInEveryFile) {
  DOCOVIA_CORPUS_OR_SKIP();
  for (const auto& path : testsupport::CorpusPdfs()) {
    SCOPED_TRACE(path.filename().string());
    platform::TMemoryStream stream;
    stream.LoadFromString(testsupport::ReadFileBytes(path));
    pdf::RADORawAnalyser scan;
    scan.LoadFromStream(stream);
    std::set<int32_t> indexed;
    for (int32_t i = 0; i < scan.ObjectCount(); ++i) indexed.insert(scan.GetObjNum(i));
    const int32_t root = RootNumber(scan.Trailer());
    EXPECT_GE(root, 0) << scan.Trailer();
    EXPECT_TRUE(indexed.count(root)) << "Root " << root;
  }
}
