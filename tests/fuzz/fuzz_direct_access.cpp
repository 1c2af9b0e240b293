// Reads arbitrary bytes as a PDF file in place: the header, the sections,
// the catalog with the empty password, the first pages with their content,
// size and raw text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/api/smart_document.h"
#include "platform/runtime/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  platform::TMemoryStream stream;
  stream.LoadFromString(std::string(reinterpret_cast<const char*>(Data), Size));
  pdf::TSmartPDFReader reader(stream);
  if (reader.ErrorCode() != pdf::TSmartPDFErrorCode::ecNone) return 0;
  pdf::TSmartPDFInfo info(reader, std::string(), true);
  info.SetPassword(std::string());
  info.GetBasic();
  pdf::TSmartPDFDocument document(reader);
  document.SetSmartInfo(&info);
  for (int32_t page : {1, 2, 3, 2}) {
    pdf::TPDFIndRef* ref = document.FindPage(page);
    if (ref == nullptr) continue;
    document.GetPageContents(ref, nullptr);
    document.GetPageWidth(ref);
    document.ExtractPageText(ref, 8, pdf::RADOExtractionOptions());
  }
  return 0;
}
