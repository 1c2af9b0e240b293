#include "platform/runtime/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/codecs/bitmap.h"

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

TEST(HugePages, AMappedBlockStartsOnAHugePageReadsZeroAndIsWritableToItsLastHugePagesEnd) {
  for (const size_t bytes : {size_t{1}, size_t{512} << 10, kHugePage, kHugePage + 1, size_t{5} << 20}) {
    SCOPED_TRACE(std::to_string(bytes));
    auto* block = static_cast<uint8_t*>(platform::MapBlock(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePage, 0u);
    const size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[bytes - 1], 0);
    std::memset(block, 0xA5, whole);
    EXPECT_EQ(block[whole - 1], 0xA5);
    platform::UnmapBlock(block, bytes);
  }
  EXPECT_EQ(platform::MapBlock(0), nullptr);
  EXPECT_EQ(platform::MapBlock(SIZE_MAX), nullptr);
}

TEST(HugePages, ALargeBitmapKeepsItsPixelsThroughCopiesAndGivesBackOnlyWholeHugePages) {
  // 2,048 pixels of 4 bytes a row: 256 rows to a huge page, 3 MiB in all.
  platform::Bitmap b;
  std::string error;
  ASSERT_TRUE(b.SetSizeToOverwrite(2048, 384, platform::TPixelFormat::pf32bit, error)) << error;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b.ScanLine(0)) % kHugePage, 0u);
  for (int32_t y = 0; y < b.Height(); ++y) std::memset(b.ScanLine(y), y & 0xFF, b.Stride());
  const platform::Bitmap copy = b;
  b.ReleaseRows(0, 300);
  for (int32_t y = 0; y < b.Height(); y += 17) {
    EXPECT_EQ(copy.ScanLine(y)[5], y & 0xFF) << y;
    // Rows 0 to 255 fill the first huge page; rows past it share the second with kept rows.
    EXPECT_EQ(b.ScanLine(y)[5], y < 256 ? 0 : y & 0xFF) << y;
  }
  // Sized again, the bitmap reads as zero bytes everywhere, though nothing
  // cleared its new mapping.
  ASSERT_TRUE(b.SetSize(2048, 384, platform::TPixelFormat::pf32bit, error)) << error;
  for (int32_t y = 0; y < b.Height(); y += 17)
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.ScanLine(y)), b.Stride()), std::string(b.Stride(), '\0'))
        << y;
}
