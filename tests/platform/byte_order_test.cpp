/*
 * Checks that 16-bit and 32-bit values are read, appended and overwritten in big-endian and
 * little-endian order at any byte offset, aligned or not.
 */
#include "platform/runtime/byte_order.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Bytes with the top bit set catch a sign-extended char.
const std::string kBytes("\x01\x80\xFE\x7F\xFF", 5);

TEST(ByteOrder, ReadsEachOrderAtAnOffset) {
  EXPECT_EQ(ReadBE16(kBytes, 0), 0x0180);
  EXPECT_EQ(ReadLE16(kBytes, 0), 0x8001);
  EXPECT_EQ(ReadBE32(kBytes, 1), 0x80FE7FFFu);
  EXPECT_EQ(ReadLE32(kBytes, 1), 0xFF7FFE80u);
}

TEST(ByteOrder, AppendsAndOverwritesWhatTheReadersReadBack) {
  std::string out;
  AppendBE16(out, 0xFE01);
  AppendLE16(out, 0xFE01);
  AppendBE32(out, 0x80FF0102u);
  AppendLE32(out, 0x80FF0102u);
  EXPECT_EQ(out, std::string("\xFE\x01\x01\xFE\x80\xFF\x01\x02\x02\x01\xFF\x80", 12));
  // Offsets 1 and 6 straddle the values appended before; bytes 0, 5, 10 and 11 must survive, which
  // shows that exactly four bytes are replaced.
  WriteBE32(out, 1, 0xA1B2C3D4u);
  WriteLE32(out, 6, 0xA1B2C3D4u);
  EXPECT_EQ(out, std::string("\xFE\xA1\xB2\xC3\xD4\xFF\xD4\xC3\xB2\xA1\xFF\x80", 12));
  EXPECT_EQ(ReadBE32(out, 1), 0xA1B2C3D4u);
  EXPECT_EQ(ReadLE32(out, 6), 0xA1B2C3D4u);
}

}  // namespace
}  // namespace platform
