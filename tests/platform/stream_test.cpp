/*
 * Checks how reads, writes, seeks, resizing and copying move or obey a memory stream's single
 * position.
 */
#include "platform/runtime/stream.h"

#include <gtest/gtest.h>

using platform::EStreamError;
using platform::TMemoryStream;
using platform::TSeekOrigin;

TEST(MemoryStream, WritesGrowAndReadsStopAtTheEnd) {
  TMemoryStream s;
  s.WriteString("hello");
  s.Seek(1, TSeekOrigin::soBeginning);
  s.WriteString("EYYY");
  EXPECT_EQ(s.Data(), "hEYYY");
  s.SetPosition(3);
  char buf[8] = {};
  // From position 3 of 5, two bytes remain: Read returns a short count, then 0, where ReadBuffer
  // throws.
  EXPECT_EQ(s.Read(buf, 8), 2);
  EXPECT_EQ(std::string(buf, 2), "YY");
  EXPECT_EQ(s.Read(buf, 8), 0);
  EXPECT_THROW(s.ReadBuffer(buf, 1), EStreamError);
}

TEST(MemoryStream, SeekOriginsAndShrinking) {
  TMemoryStream s;
  s.LoadFromString("0123456789");
  EXPECT_EQ(s.Seek(-2, TSeekOrigin::soEnd), 8);
  EXPECT_EQ(s.Seek(-3, TSeekOrigin::soCurrent), 5);
  // 5 - 100 clamps to 0.
  EXPECT_EQ(s.Seek(-100, TSeekOrigin::soCurrent), 0);
  s.SetPosition(9);
  s.SetSize(4);
  EXPECT_EQ(s.GetPosition(), 4);
  EXPECT_EQ(s.GetSize(), 4);
}

TEST(MemoryStream, CopyFromWholeSource) {
  TMemoryStream a, b;
  a.LoadFromString(std::string(200000, 'x'));
  a.SetPosition(500);
  b.WriteString("<");
  // A count of 0 copies the whole source from its start, ignoring position 500, and lands after
  // the "<".
  EXPECT_EQ(b.CopyFrom(a, 0), 200000);
  EXPECT_EQ(b.GetSize(), 200001);
}
