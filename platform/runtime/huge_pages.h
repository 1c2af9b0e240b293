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
// Asks for ordinary pages over the Bytes at Data, huge pages advised or not:
// a block written and let go a few rows at a time then holds only the pages
// its live rows lie on.
void AdviseSmallPages(void* Data, size_t Bytes);
// Gives the whole pages inside the Bytes at Data back to the system: they
// read as zero bytes until written again, and hold no memory till then.
void ReleasePages(void* Data, size_t Bytes);

}  // namespace platform
