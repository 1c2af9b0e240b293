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

size_t WholeHugePages(size_t Bytes) { return (Bytes + kHugePage - 1) & ~(kHugePage - 1); }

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

void* MapBlock(size_t Bytes) {
  if (Bytes == 0 || Bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
  const size_t length = WholeHugePages(Bytes);
  // One huge page more, so that the block can start on a boundary; what lies
  // outside it goes back at once.
  void* start = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) return nullptr;
  const auto address = reinterpret_cast<uintptr_t>(start);
  const uintptr_t first = (address + kHugePage - 1) & ~(kHugePage - 1);
  if (first > address) munmap(start, first - address);
  const uintptr_t tail = address + kHugePage - first;
  if (tail > 0) munmap(reinterpret_cast<void*>(first + length), tail);
  // Advice only: where the system has no huge pages the block is faulted in as any other.
  madvise(reinterpret_cast<void*>(first), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(first);
}

void UnmapBlock(void* Data, size_t Bytes) {
  if (Data != nullptr) munmap(Data, WholeHugePages(Bytes));
}

}  // namespace platform
