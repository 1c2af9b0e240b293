/*
 * Caps what a reader takes from a stream: it asks the decoder for one byte beyond the usable
 * length, and if that byte arrives, cuts it off and records a warning.
 */
#include "pdf/core/stream_use.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "pdf/core/pdf_objects.h"
#include "pdf/core/pdf_warnings.h"

namespace pdf {

// SIZE_MAX is passed on unchanged, because adding one would wrap the request to 0.
size_t UseRequest(size_t Used) { return Used < SIZE_MAX ? Used + 1 : Used; }

std::string KeepUsedPart(std::string Data, size_t Used, const TPDFStream& Stream, std::string_view What) {
  if (Data.size() <= Used) return Data;
  Data.resize(Used);
  AddWarning(&Stream, TPDFWarningKind::wkFilter,
             std::string(What) + " goes on past the " + std::to_string(Used) +
                 " bytes its reader can use; the rest is not decoded");
  return Data;
}

std::string DecodeUsedPart(TPDFStream& Stream, size_t Used, std::string_view What) {
  return KeepUsedPart(Stream.GetDecodedStream(UseRequest(Used)), Used, Stream, What);
}

}  // namespace pdf
