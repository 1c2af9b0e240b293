// The program's replacements of the global operator new and delete: each
// block carries its size in front of it, so that freeing it lowers the count.
#include "tests/pdf/render/allocation_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Keeps the block behind the header aligned as operator new promises.
constexpr size_t kHeader = alignof(std::max_align_t);

std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};

void* Allocate(size_t Size) {
  void* base = std::malloc(Size + kHeader);
  if (base == nullptr) throw std::bad_alloc();
  *static_cast<size_t*>(base) = Size;
  const int64_t live = gLive.fetch_add(static_cast<int64_t>(Size)) + static_cast<int64_t>(Size);
  int64_t peak = gPeak.load();
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(base) + kHeader;
}

void Release(void* Block) noexcept {
  if (Block == nullptr) return;
  void* base = static_cast<char*>(Block) - kHeader;
  gLive.fetch_sub(static_cast<int64_t>(*static_cast<size_t*>(base)));
  std::free(base);
}

}  // namespace

namespace rendertest {

int64_t LiveBytes() { return gLive.load(); }
int64_t PeakBytes() { return gPeak.load(); }
void ResetPeakBytes() { gPeak.store(gLive.load()); }

}  // namespace rendertest

void* operator new(size_t Size) { return Allocate(Size); }
void* operator new[](size_t Size) { return Allocate(Size); }
void* operator new(size_t Size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(Size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t Size, const std::nothrow_t& Tag) noexcept { return operator new(Size, Tag); }
void operator delete(void* Block) noexcept { Release(Block); }
void operator delete[](void* Block) noexcept { Release(Block); }
void operator delete(void* Block, size_t) noexcept { Release(Block); }
void operator delete[](void* Block, size_t) noexcept { Release(Block); }
void operator delete(void* Block, const std::nothrow_t&) noexcept { Release(Block); }
void operator delete[](void* Block, const std::nothrow_t&) noexcept { Release(Block); }
