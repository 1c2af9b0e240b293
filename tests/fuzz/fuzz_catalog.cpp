// Loads arbitrary bytes as a PDF document and reads its catalog: information
// entries, outlines with their pages, page labels, named destinations,
// optional content and fonts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/document/destinations.h"
#include "pdf/document/document.h"
#include "pdf/document/document_fonts.h"
#include "pdf/document/document_info.h"
#include "pdf/document/optional_content.h"
#include "pdf/document/outlines.h"
#include "pdf/document/page_labels.h"

namespace {

// Outline items and page labels read per input, so one input stays short.
constexpr int32_t kMaxItemsRead = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  pdf::TPDFDocument doc;
  const std::string bytes(reinterpret_cast<const char*>(Data), Size);
  if (doc.LoadFromString(bytes, u"") != pdf::RADOLoadResult::lrOkay) return 0;
  for (int32_t key = 0; key <= 8; ++key) pdf::GetInformation(doc, key);
  pdf::GetMetadata(doc);
  const int32_t items = pdf::OutlineCount(doc);
  for (int32_t i = 1; i <= items && i <= kMaxItemsRead; ++i) {
    pdf::TPDFIndRef* item = pdf::GetOutlineFromIndex(doc, i);
    pdf::OutlineTitle(item);
    pdf::GetOutlinePage(doc, item);
  }
  pdf::GetNamedDestination(doc, "a");
  for (int32_t page = 1; page <= doc.PageCount() && page <= kMaxItemsRead; ++page) pdf::GetPageLabel(doc, page);
  for (const pdf::TPDFOCGState& state : pdf::GetViewOCGList(doc)) pdf::OCGName(state.OCGIndRef);
  pdf::HasFontResources(doc);
  doc.Fonts().FindFonts(doc);
  return 0;
}
