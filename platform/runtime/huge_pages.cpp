#include "platform/runtime/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

}  // namespace

void AdviseHugePages(void* Data, size_t Bytes) {
  if (Data == nullptr || Bytes < kHugePageAdviceBytes) return;
  const auto start = reinterpret_cast<uintptr_t>(Data);
  const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (start + Bytes) & ~(kHugePage - 1);
  // Advice only: where the system has no huge pages the block stays as it was.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace platform
