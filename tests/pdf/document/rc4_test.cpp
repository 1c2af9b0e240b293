/*
 * Checks RC4Crypt against known ciphertexts and by round trip. RC4 combines the data with a key
 * stream by exclusive or, so the same call encrypts and decrypts, and zero bytes as data expose
 * the key stream itself.
 */
#include "pdf/document/rc4.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/bytes.h"

using pdf::RC4Crypt;
using testsupport::ToHex;

TEST(RC4, PublishedVectors) {
  struct Case {
    std::string key, data;
    const char* cipher;
  };
  const Case cases[] = {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
      // RFC 6229, 40-bit key 0102030405: key stream bytes 0 to 31.
      {"\x01\x02\x03\x04\x05", std::string(32, '\0'),
       "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
  };
  for (const auto& c : cases) {
    const std::string cipher = RC4Crypt(c.key, c.data);
    EXPECT_EQ(ToHex(cipher), c.cipher) << c.key;
    EXPECT_EQ(RC4Crypt(c.key, cipher), c.data) << c.key;
  }
}

TEST(RC4, RoundTripAndEmptyKey) {
  std::string data;
  // The cast wraps at 256, so each byte value occurs.
  for (int i = 0; i < 1000; ++i) data += static_cast<char>(i);
  // The length is given because the key starts with a zero byte, where a plain C string would end.
  const std::string key("\x00\xff\x80 key bytes", 13);
  EXPECT_EQ(RC4Crypt(key, RC4Crypt(key, data)), data);
  EXPECT_EQ(RC4Crypt(key, ""), "");
  EXPECT_THROW(RC4Crypt("", "data"), std::invalid_argument);
}
