#include "platform/runtime/huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// The whole pages of Page bytes inside the Bytes at Data: First up to Last.
bool WholePages(void* Data, size_t Bytes, uintptr_t Page, uintptr_t& First, uintptr_t& Last) {
  if (Data == nullptr) return false;
  const auto start = reinterpret_cast<uintptr_t>(Data);
  First = (start + Page - 1) & ~(Page - 1);
  Last = (start + Bytes) & ~(Page - 1);
  return Last > First;
}

uintptr_t SmallPage() {
  static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  return page;
}

}  // namespace

void ReleasePages(void* Data, size_t Bytes, size_t Block) {
  uintptr_t first = 0, last = 0;
  if (WholePages(Data, Bytes, Block >= kHugePageAdviceBytes ? kHugePage : SmallPage(), first, last))
    madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

void AdviseHugePages(void* Data, size_t Bytes) {
  if (Data == nullptr || Bytes < kHugePageAdviceBytes) return;
  const auto start = reinterpret_cast<uintptr_t>(Data);
  const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (start + Bytes) & ~(kHugePage - 1);
  // Advice only: where the system has no huge pages the block stays as it was.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace platform
