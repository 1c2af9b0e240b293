/*
 * Checks AES in CBC mode at three levels: buffer functions that return 0 or 1, string functions
 * that return an empty string on bad input, and the WithIV pair, which puts a new IV before the
 * data and adds padding. Published vectors fix the cipher itself. The later tests then use
 * AESCBCEncrypt, which adds no padding, as a tool to build data with chosen padding faults for
 * AESDecryptWithIV and AESDecryptRecovering.
 */
#include "pdf/document/aes.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/bytes.h"

using testsupport::FromHex;
using testsupport::ToHex;
using namespace pdf;

namespace {

const std::string kZeroIV(16, '\0');
const std::string kKey128 = FromHex("000102030405060708090a0b0c0d0e0f");

}  // namespace

// FIPS 197 appendix C (one block, where CBC with a zero IV is the bare
// cipher) and NIST SP 800-38A F.2.1 (four chained blocks).
TEST(AES, PublishedVectorsBothWays) {
  struct Case {
    const char* key;
    const char* iv;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "00000000000000000000000000000000", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "00000000000000000000000000000000",
       "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00000000000000000000000000000000",
       "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
      {"2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
       "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
       "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
       "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
  };
  // Key lengths of 16, 24 and 32 bytes are covered. Since the plain texts are whole blocks, the
  // two encrypting functions must agree, and AESCBCDecrypt must return the blocks with nothing
  // stripped.
  for (const auto& c : cases) {
    const std::string key = FromHex(c.key), iv = FromHex(c.iv), plain = FromHex(c.plain);
    EXPECT_EQ(ToHex(AESCBCEncrypt(key, iv, plain)), c.cipher) << c.key;
    EXPECT_EQ(ToHex(AESEncryptNoPad(key, iv, plain)), c.cipher) << c.key;
    EXPECT_EQ(ToHex(AESCBCDecrypt(key, iv, FromHex(c.cipher))), c.plain) << c.key;
  }
}

TEST(AES, BufferFunctionsWorkInPlaceAndRefuseBadLengths) {
  const std::string key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
  const std::string iv = FromHex("000102030405060708090a0b0c0d0e0f");
  const std::string plain = FromHex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  std::string buffer = plain;
  // Input and output are the same buffer. On the way back a cipher block is needed to decrypt the
  // block after it, so it has to be kept before the plain text overwrites it.
  ASSERT_EQ(AESCBCEncryptBuffer(buffer.data(), 64, key.data(), buffer.data(), iv.data(), 16), 0);
  EXPECT_EQ(ToHex(buffer.substr(48)), "3ff1caa1681fac09120eca307586e1a7");
  ASSERT_EQ(AESCBCDecryptBuffer(buffer.data(), 64, key.data(), buffer.data(), iv.data(), 16), 0);
  EXPECT_EQ(buffer, plain);
  EXPECT_EQ(iv, FromHex("000102030405060708090a0b0c0d0e0f"));  // the caller's IV is untouched

  char out[64];
  EXPECT_EQ(AESCBCEncryptBuffer(plain.data(), 20, key.data(), out, iv.data(), 16), 1);
  EXPECT_EQ(AESCBCDecryptBuffer(plain.data(), 20, key.data(), out, iv.data(), 16), 1);
  // -16 is a multiple of 16, so a test of the remainder alone would let it through.
  EXPECT_EQ(AESCBCEncryptBuffer(plain.data(), -16, key.data(), out, iv.data(), 16), 1);
  // The data length is valid here, which leaves the last argument as the only reason for the
  // refusal.
  EXPECT_EQ(AESCBCEncryptBuffer(plain.data(), 16, key.data(), out, iv.data(), 20), 1);
  EXPECT_EQ(AESCBCDecryptBuffer(plain.data(), 16, key.data(), out, iv.data(), 8), 1);
}

TEST(AES, StringFunctionsGiveEmptyOnBadInput) {
  const std::string block(16, 'x');
  EXPECT_EQ(AESCBCDecrypt(kKey128, kZeroIV, std::string(20, 'x')), "");
  EXPECT_EQ(AESCBCEncrypt(kKey128, kZeroIV, std::string(20, 'x')), "");
  // An empty result therefore does not tell a caller whether the input was bad or just empty.
  EXPECT_EQ(AESCBCEncrypt(kKey128, kZeroIV, ""), "");
  EXPECT_EQ(AESCBCDecrypt(kKey128, kZeroIV, ""), "");
  // The lengths lie on both sides of 16 and 32. IV and data are well formed, so the key is the
  // only thing to refuse.
  for (std::size_t keyLength : {0, 5, 15, 17, 31, 33}) {
    const std::string key(keyLength, 'k');
    EXPECT_EQ(AESCBCEncrypt(key, kZeroIV, block), "") << keyLength;
    EXPECT_EQ(AESCBCDecrypt(key, kZeroIV, block), "") << keyLength;
    EXPECT_EQ(AESEncryptWithIV(key, block), "") << keyLength;
    EXPECT_EQ(AESDecryptWithIV(key, kZeroIV + block), "") << keyLength;
  }
  // An IV of the wrong length is never read beyond its end.
  EXPECT_EQ(AESCBCEncrypt(kKey128, "short", block), "");
  EXPECT_EQ(AESCBCDecrypt(kKey128, std::string(17, '\0'), block), "");
}

TEST(AES, EncryptWithIVRoundTrip) {
  const std::string data = "sixteen bytes!!!";
  const std::string sealed = AESEncryptWithIV(kKey128, data);
  // 16 bytes of IV and 32 of cipher text: data that already fills its block gets a whole block of
  // padding.
  ASSERT_EQ(sealed.size(), 48u);
  // Four IV words from 0 to 2^31 - 2, low byte first.
  for (int word = 0; word < 4; ++word) EXPECT_LT(static_cast<unsigned char>(sealed[4 * word + 3]), 0x80);
  // AESCBCDecrypt leaves the padding in place, so it can be looked at: sixteen bytes of value 16.
  const std::string padded = AESCBCDecrypt(kKey128, sealed.substr(0, 16), sealed.substr(16));
  EXPECT_EQ(padded, data + std::string(16, '\x10'));
  EXPECT_EQ(AESDecryptWithIV(kKey128, sealed), data);
  EXPECT_NE(AESEncryptWithIV(kKey128, data), sealed);  // a fresh IV every time

  const std::string key256(32, '\x5a');
  for (std::size_t length : {0, 1, 15, 17, 100}) {
    const std::string text(length, 't');
    const std::string cipher = AESEncryptWithIV(key256, text);
    // Length 15 gives 16 + 16 = 32 bytes, 17 gives 16 + 32 = 48, and 100 gives 16 + 7 * 16 = 128.
    EXPECT_EQ(cipher.size(), 16 + (length / 16 + 1) * 16) << length;
    EXPECT_EQ(AESDecryptWithIV(key256, cipher), text) << length;
  }
}

TEST(AES, DecryptWithIVRejectsBadPadding) {
  const std::string iv = FromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
  struct Case {
    std::string lastBlock;
    const char* why;
  };
  // Valid padding is 1 to 16 bytes that each hold the count. 0 and 17 are out of that range; in
  // the last case the final byte asks for two bytes of 2, but the one before it is 1.
  const Case cases[] = {
      {std::string(15, 'p') + '\x00', "pad byte 0"},
      {std::string(15, 'p') + '\x11', "pad byte 17"},
      {std::string(14, 'p') + "\x01\x02", "pad bytes differ"},
  };
  for (const auto& c : cases) {
    const std::string sealed = iv + AESCBCEncrypt(kKey128, iv, std::string(16, 'q') + c.lastBlock);
    EXPECT_EQ(AESDecryptWithIV(kKey128, sealed), "") << c.why;
  }
  EXPECT_EQ(AESDecryptWithIV(kKey128, ""), "");
  EXPECT_EQ(AESDecryptWithIV(kKey128, iv.substr(0, 10)), "");
  EXPECT_EQ(AESDecryptWithIV(kKey128, iv), "");  // an IV and no data
  EXPECT_EQ(AESDecryptWithIV(kKey128, iv + std::string(20, 'c')), "");
}

TEST(AES, RecoveringKeepsWhatDecryptsOfDamagedData) {
  const std::string iv = FromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
  const std::string body(16, 'q');
  // Plain is encrypted as given, so a case has to bring its own padding and a length that is a
  // multiple of 16.
  const auto sealed = [&](const std::string& Plain) { return iv + AESCBCEncrypt(kKey128, iv, Plain); };
  struct Case {
    const char* Why;
    std::string Data;
    std::string Kept;
    bool BadPadding, PartialBlock;
  };
  const Case cases[] = {
      {"sound", sealed(body + std::string(16, '\x10')), body, false, false},
      {"no padding: the last byte counts 113", sealed(body), body, true, false},
      {"a damaged filler byte: the count still says where it starts",
       sealed(body + std::string(10, 'p') + std::string("\x06\x06\x00\x06\x06\x06", 6)), body + std::string(10, 'p'),
       true, false},
      {"bytes after the last whole block", sealed(body + std::string(16, '\x10')) + "cut", body, false, true},
  };
  // A last byte of 113, the letter q, cannot be a count, so nothing is removed. In the damaged
  // filler case the last byte is 6, so 32 - 6 = 26 bytes stay although one of the six is 0. The
  // three bytes of "cut" are dropped and the two whole blocks before them decrypt as usual.
  for (const Case& c : cases) {
    const TAESRecovery recovery = AESDecryptRecovering(kKey128, c.Data);
    EXPECT_EQ(recovery.Plain, c.Kept) << c.Why;
    EXPECT_FALSE(recovery.Undecryptable) << c.Why;
    EXPECT_EQ(recovery.BadPadding, c.BadPadding) << c.Why;
    EXPECT_EQ(recovery.PartialBlock, c.PartialBlock) << c.Why;
    // The strict form keeps nothing of damaged data.
    EXPECT_EQ(AESDecryptWithIV(kKey128, c.Data), c.BadPadding || c.PartialBlock ? "" : body) << c.Why;
  }
  // None of these has a whole cipher block after the IV: the lengths are 16, 10 and 21.
  for (const std::string& nothing : {iv, iv.substr(0, 10), iv + "short"}) {
    const TAESRecovery recovery = AESDecryptRecovering(kKey128, nothing);
    EXPECT_TRUE(recovery.Undecryptable) << nothing.size();
    EXPECT_EQ(recovery.Plain, "") << nothing.size();
  }
  // Empty input counts as undamaged, unlike a lone IV.
  EXPECT_FALSE(AESDecryptRecovering(kKey128, "").Damaged());
  // The data is sound here; the key of 9 bytes alone makes it undecryptable.
  EXPECT_TRUE(AESDecryptRecovering("short key", sealed(body)).Undecryptable);
}
