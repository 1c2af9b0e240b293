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
// Gives the whole pages inside the Bytes at Data back to the system: they
// read as zero bytes until written again, and hold no memory till then. In
// Block, a block that AdviseHugePages was given, only whole huge pages go
// back: a huge page is not broken up, each of its parts to be faulted in
// again one by one.
void ReleasePages(void* Data, size_t Bytes, size_t Block);

}  // namespace platform
