#include "platform/runtime/free_memory.h"

#include <malloc.h>

#include <cstddef>

namespace platform {

namespace {

// Below this much free memory in the arenas, handing it back costs more than
// it saves: the system is asked page range by page range, and a program with
// several threads stops each of them to forget the pages.
constexpr size_t kWorthReturning = size_t{32} << 20;

// The largest block the C library would come to keep by itself, and the free
// memory it would then leave at the top of the heap (twice that).
constexpr int kLargestKept = 32 << 20;

}  // namespace

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  if (mallinfo2().fordblks >= kWorthReturning) malloc_trim(0);
#endif
}

void KeepFreedBlocksForReuse() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, kLargestKept);
  mallopt(M_TRIM_THRESHOLD, 2 * kLargestKept);
#endif
}

}  // namespace platform
