#include "platform/runtime/free_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// A page renderer frees its page picture and its encoded page after every
// page and asks for blocks of the same size for the next: they must come
// back from what was freed, not as fresh memory to be touched page by page.
TEST(FreeMemory, ABlockOfMegabytesFreedIsReusedByTheNextOfItsSize) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
  GTEST_SKIP() << "the sanitizer's allocator keeps blocks its own way";
#else
  platform::KeepFreedBlocksForReuse();
  constexpr size_t kBytes = size_t{6} << 20;  // a page of 150 dpi colour
  for (int page = 0; page < 3; ++page) {
    void* first = std::malloc(kBytes);
    ASSERT_NE(first, nullptr);
    std::memset(first, page, kBytes);
    std::free(first);
    void* next = std::malloc(kBytes);
    EXPECT_EQ(next, first) << page;
    std::free(next);
  }
#endif
}
