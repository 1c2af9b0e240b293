// Advice to the system on large blocks of memory about to be written whole,
// such as a page's pixels or its bitmap file.
#pragma once

#include <cstddef>

namespace platform {

// Blocks from this size on are worth the advice. Where touching a fresh
// small page costs tens of microseconds, a huge page (cleared by the system
// at memory speed) pays for itself from a few dozen small ones: a block of
// half a megabyte already saves milliseconds, and holds at most four times
// its size.
inline constexpr size_t kHugePageAdviceBytes = size_t{512} << 10;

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

// A block of at least Bytes mapped on its own, from a huge-page boundary to
// the end of its last huge page, all of it advised as AdviseHugePages does:
// a page picture or band written once faults once per two megabytes, its
// tail included. It reads as zero bytes until written. Null when the system
// gives no memory. Given back by UnmapBlock with the same Bytes.
void* MapBlock(size_t Bytes);
void UnmapBlock(void* Data, size_t Bytes);

}  // namespace platform
