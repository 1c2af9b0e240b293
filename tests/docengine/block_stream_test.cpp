#include "docengine/block_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace de {
namespace {

// Kept in memory whole, and with all but the newest blocks in the file.
TEST(BlockStream, WritesComeOutWholeAndInOrderAcrossBlocks) {
  constexpr size_t kBlock = TdeBlockStream::kBlockSize;
  for (const size_t memoryBlocks : {size_t{100}, size_t{1}}) {
    SCOPED_TRACE(memoryBlocks);
    TdeBlockStream stream(memoryBlocks);
    std::string expected;
    // Pieces that end a block exactly, straddle one, and span more than one.
    for (const size_t size : {size_t{0}, size_t{1}, kBlock - 1, size_t{2}, 2 * kBlock + 5, kBlock - 6, size_t{3}}) {
      std::string piece(size, '\0');
      for (size_t i = 0; i < size; ++i) piece[i] = static_cast<char>('a' + (expected.size() + i) % 26);
      EXPECT_EQ(stream.Write(piece.data(), static_cast<int64_t>(size)), static_cast<int64_t>(size));
      expected += piece;
      EXPECT_EQ(stream.GetSize(), static_cast<int64_t>(expected.size()));
      EXPECT_EQ(stream.GetPosition(), stream.GetSize());
      // The block being filled comes on top of those kept.
      EXPECT_LE(stream.MemoryBlockCount(), memoryBlocks + 1);
    }
    EXPECT_EQ(stream.Write("x", -1), 0);
    platform::TMemoryStream out;
    stream.WriteTo(out);
    EXPECT_EQ(out.Data(), expected);
  }
}

}  // namespace
}  // namespace de
