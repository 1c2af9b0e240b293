// Advice to the system on large blocks of memory about to be written whole,
// such as a page's pixels or its bitmap file.
#pragma once

#include <cstddef>

namespace platform {

// Blocks from this size on are worth the advice.
inline constexpr size_t kHugePageAdviceBytes = size_t{4} << 20;

// Asks for huge pages over the whole huge pages inside the Bytes at Data: a
// fresh block then faults once per two megabytes when first written instead
// of once per four kilobytes. Smaller blocks are left alone; the contents are
// never changed.
void AdviseHugePages(void* Data, size_t Bytes);

}  // namespace platform
