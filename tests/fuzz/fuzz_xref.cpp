// Reads arbitrary bytes as a PDF file's cross-reference, then repairs it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/document/raw_analyser.h"
#include "pdf/document/xref_reader.h"
#include "platform/runtime/stream.h"

// One in-memory copy of the input feeds the cross-reference reader and then the analyser, with no
// check of the reader's outcome in between.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  platform::TMemoryStream stream;
  stream.LoadFromString(std::string(reinterpret_cast<const char*>(Data), Size));
  pdf::TPDFXRefReader reader(stream);
  // Both callbacks discard what they receive, so a run exercises the parsing alone.
  reader.OnXRefItem = [](int32_t, int64_t, int32_t, char) {};
  reader.OnXRefTrailer = [](const std::string&) {};
  reader.ReadXRef(reader.FindXRefPos());
  pdf::RADORawAnalyser analyser;
  analyser.LoadFromStream(stream);
  return 0;
}
