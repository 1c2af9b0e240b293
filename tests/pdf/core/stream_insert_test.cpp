/*
 * Splices bytes into a memory stream and checks both the resulting content and where the stream
 * position ends up, including out-of-range offsets and an empty insertion.
 */
#include "pdf/core/stream_insert.h"

#include <gtest/gtest.h>

using namespace pdf;
using platform::TMemoryStream;

namespace {

// The i / 256 term breaks the 256-byte period of i * 7: byte 0 is 0 but byte 256 is 1, so a tail
// moved by the wrong whole block would not compare equal.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 256);
  return bytes;
}

}  // namespace

TEST(StreamInsertBytes, ShiftsTheTailAndThePosition) {
  const std::string original = Pattern(200000);
  TMemoryStream stream;
  stream.LoadFromString(original);
  stream.SetPosition(10);
  StreamInsertBytes(stream, "abc", 0);
  EXPECT_EQ(stream.GetPosition(), 13);
  EXPECT_EQ(stream.Data(), "abc" + original);
}

TEST(StreamInsertBytes, PositionsAroundTheInsertion) {
  struct Case {
    int64_t insertAt, positionBefore, positionAfter;
    const char* expected;
  };
  const Case cases[] = {
      {3, 2, 2, "012XY3456"},   // before the insertion: stays
      {3, 3, 5, "012XY3456"},   // at it: moves with the byte
      {7, 7, 9, "0123456XY"},   // at the end
      {99, 0, 0, "0123456XY"},  // beyond the end: appended
      {-4, 1, 3, "XY0123456"},
  };
  for (const auto& c : cases) {
    TMemoryStream stream;
    stream.LoadFromString("0123456");
    stream.SetPosition(c.positionBefore);
    StreamInsertBytes(stream, "XY", c.insertAt);
    EXPECT_EQ(stream.Data(), c.expected) << c.insertAt;
    EXPECT_EQ(stream.GetPosition(), c.positionAfter) << c.insertAt;
  }
  // Inserting nothing at 0 must leave a position of 2 alone, although it lies after the insertion
  // point.
  TMemoryStream stream;
  stream.LoadFromString("abc");
  stream.SetPosition(2);
  StreamInsertBytes(stream, "", 0);
  EXPECT_EQ(stream.Data(), "abc");
  EXPECT_EQ(stream.GetPosition(), 2);
}
