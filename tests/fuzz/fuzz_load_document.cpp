// Loads arbitrary bytes as a PDF document and walks its pages: the count,
// then the size of each page up to a bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/document/document.h"

namespace {

// Pages selected per input; a lying /Count must not turn one input into a long run.
constexpr int32_t kMaxPagesWalked = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  pdf::TPDFDocument document;
  const std::string bytes(reinterpret_cast<const char*>(Data), Size);
  if (document.LoadFromString(bytes, u"") != pdf::RADOLoadResult::lrOkay) return 0;
  pdf::TPDFPageTree& tree = *document.PageTree();
  const int32_t pages = document.PageCount();
  for (int32_t page = 1; page <= pages && page <= kMaxPagesWalked; ++page) {
    tree.SetPage(page);
    tree.PageWidth();
    tree.PageHeight();
  }
  return 0;
}
