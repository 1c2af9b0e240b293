// Interprets arbitrary bytes as the content stream of a small fixed page in
// text-funnel mode, and reads them as plain text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/core/object_cast.h"
#include "pdf/render/page_text.h"
#include "pdf/render/plain_text.h"
#include "pdf/render/renderer.h"
#include "tests/fuzz/fixed_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static fuzzing::FixedPage page;
  page.Content->SetStream(std::string(reinterpret_cast<const char*>(Data), Size));
  pdf::TPDFFontCollection fonts;
  pdf::TPDFRenderer renderer(&fonts);
  renderer.SetPageDict(page.Page);
  pdf::TPDFTextFunnel funnel;
  pdf::ReadPageText(renderer, funnel);
  funnel.GetCSV();
  pdf::TPDFFontCollection plainFonts;
  pdf::ExtractPlainText(pdf::DictionaryOf(page.Page->FindValueByKeyName("Resources", false)), plainFonts,
                        std::string(reinterpret_cast<const char*>(Data), Size));
  return 0;
}
