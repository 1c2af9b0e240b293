#include "pdf/core/stream_insert.h"

#include <algorithm>

namespace pdf {

void StreamInsertBytes(platform::TMemoryStream& Stream, const std::string& Data, int64_t Position) {
  if (Data.empty()) return;
  const int64_t position = Stream.GetPosition();
  const int64_t at = std::clamp<int64_t>(Position, 0, Stream.GetSize());
  // One move of the tail inside the buffer; no second copy of it.
  Stream.Data().insert(static_cast<size_t>(at), Data);
  Stream.SetPosition(position >= at ? position + static_cast<int64_t>(Data.size()) : position);
}

}  // namespace pdf
