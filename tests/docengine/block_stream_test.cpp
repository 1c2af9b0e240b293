#include "docengine/block_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace de {
namespace {

// Kept in memory whole, and with all but the newest blocks in the file.
TEST(BlockStream, WritesComeOutWholeAndInOrderAcrossBlocks) {
  constexpr size_t kBlock = TdeBlockStream::kBlockSize;
  for (const size_t MemoryBlocks : {size_t{100}, size_t{1}}) {
    SCOPED_TRACE(MemoryBlocks);
    TdeBlockStream Stream(MemoryBlocks);
    std::string Expected;
    // Pieces that end a block exactly, straddle one, and span more than one.
    for (const size_t Size : {size_t{0}, size_t{1}, kBlock - 1, size_t{2}, 2 * kBlock + 5, kBlock - 6, size_t{3}}) {
      std::string Piece(Size, '\0');
      for (size_t I = 0; I < Size; ++I) Piece[I] = static_cast<char>('a' + (Expected.size() + I) % 26);
      EXPECT_EQ(Stream.Write(Piece.data(), static_cast<int64_t>(Size)), static_cast<int64_t>(Size));
      Expected += Piece;
      EXPECT_EQ(Stream.GetSize(), static_cast<int64_t>(Expected.size()));
      EXPECT_EQ(Stream.GetPosition(), Stream.GetSize());
      // The block being filled comes on top of those kept.
      EXPECT_LE(Stream.MemoryBlockCount(), MemoryBlocks + 1);
    }
    EXPECT_EQ(Stream.Write("x", -1), 0);
    platform::TMemoryStream Out;
    Stream.WriteTo(Out);
    EXPECT_EQ(Out.Data(), Expected);
  }
}

}  // namespace
}  // namespace de
