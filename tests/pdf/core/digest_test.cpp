/*
 * Checks the MD5 and SHA-2 functions against fixed digests, then checks the incremental SHA-2
 * classes against the one-shot functions and for misuse. The known-answer tests come first and
 * give the one-shot SHA functions their footing; the piecewise test relies on that, since it
 * compares two results of the same library rather than a stored digest. The hash objects go
 * through Init, Update and Final in that order, and the last test pins down what happens outside
 * it. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "pdf/core/md5.h"
#include "pdf/core/sha2.h"
#include "tests/support/bytes.h"

using testsupport::ToHex;
using namespace pdf;

TEST(MD5, RFC1321TestSuite) {
  struct Case {
    const char* message;
    const char* digest;
  };
  // The last two messages need a second 64-byte block: 62 bytes plus the 0x80 marker and the
  // 8-byte length make 71, and 80 bytes exceed one block before any padding.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    const TMD5Digest digest = MD5OfString(c.message);
    // The quotes in the failure text keep the empty message visible.
    EXPECT_EQ(MD5DigestToHex(digest), c.digest) << '"' << c.message << '"';
    // The same digest is rendered a second way, so a failure here alone points to MD5DigestToStr
    // or ToHex and not to the hashing.
    EXPECT_EQ(ToHex(MD5DigestToStr(digest)), c.digest);
  }
}

// Messages of n 'a' bytes around the padding boundaries of both block sizes.
// Expected digests from the system tools, e.g.
//   printf 'a%.0s' $(seq 55) | sha256sum     (and sha384sum, sha512sum)
// and for n = 0 `printf '' | sha256sum`; "abc" is the FIPS 180-2 example.
TEST(SHA2, DigestsAcrossPaddingBoundaries) {
  struct Case {
    std::string message;
    const char* sha256;
    const char* sha384;
    const char* sha512;
  };
  // SHA-256 pads with one marker byte and an 8-byte length in 64-byte blocks, so 55 bytes just fit
  // (55 + 1 + 8 = 64) and 56 spill into a second block. SHA-384 and SHA-512 use a 16-byte length
  // in 128-byte blocks, which puts the same edge at 111 and 112. At 64 and 128 the message fills
  // its block exactly and the padding starts a new one.
  const Case cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
      {std::string(0, 'a'), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
       "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b",
       "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318",
       "5d91ac7e74e62b5c728904b40f10784d66b7af9cb6302123e48c92f0432ceb8d2a92c02de77dcb29ed75c4b42bde46f4",
       "b0220c772cbf6c1822e2cb38a437d0e1d58772417a4bbb21c961364f8b6143e05aa6316dca8d1d7b19e16448419076395f6086cb55101fbd6d5497b148e1745f"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a",
       "8a8d9649ea04e993a6ca7135af7e3392cc5fca84f8531cac7aa3feed4eb98f55dcbe0f3284b61c6f35f98b02cc644b4c",
       "962b64aae357d2a4fee3ded8b539bdc9d325081822b0bfc55583133aab44f18bafe11d72a7ae16c79ce2ba620ae2242d5144809161945f1367f41b3972e26e04"},
      {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34",
       "7e7f097e95b52bb8f53383450ecaf9868187c130981730c03b6d573adfc0b991e365244e5b4bfa082bfb43c517d37120",
       "c1b0f5c6d3b03dfe4a2602e67242f54e344090b66e01100a469b129f583f016c7e27dddeaa438393dcc7ec54b0b57c9ba7af007f9b56db5f6fb677d972a31362"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb",
       "2e404b9339da795776e510d96930b3be2904c500395b8cb7413334b82d4dec413b4b8113045a05bbbcff846f027423f6",
       "01d35c10c6c38c2dcf48f7eebb3235fb5ad74a65ec4cd016e2354c637a8fb49b695ef3c1d6f7ae4cd74d78cc9c9bcac9d4f23a73019998a7f73038a5c9b2dbde"},
      {std::string(111, 'a'), "6374f73208854473827f6f6a3f43b1f53eaa3b82c21c1a6d69a2110b2a79baad",
       "3c37955051cb5c3026f94d551d5b5e2ac38d572ae4e07172085fed81f8466b8f90dc23a8ffcdea0b8d8e58e8fdacc80a",
       "fa9121c7b32b9e01733d034cfc78cbf67f926c7ed83e82200ef86818196921760b4beff48404df811b953828274461673c68d04e297b0eb7b2b4d60fc6b566a2"},
      {std::string(112, 'a'), "f54353008a2553262ecdc4a34749563ba0950e8b0fc8652780b0a614b99683c1",
       "187d4e07cb306103c69967bf544d0dfbe9042577599c73c330abc0cb64c61236d5ed565ee19119d8c31779a38f791fcd",
       "c01d080efd492776a1c43bd23dd99d0a2e626d481e16782e75d54c2503b5dc32bd05f0f1ba33e568b88fd2d970929b719ecbb152f58f130a407c8830604b70ca"},
      {std::string(127, 'a'), "c57e9278af78fa3cab38667bef4ce29d783787a2f731d4e12200270f0c32320a",
       "9bd06b1763c2cf7aef40e795dc65bc96d59c41b537f3ad72ebdefd485476b5717c1aeb37c327fe9c1831b12b9efd08ae",
       "828613968b501dc00a97e08c73b118aa8876c26b8aac93df128502ab360f91bab50a51e088769a5c1eff4782ace147dce3642554199876374291f5d921629502"},
      {std::string(128, 'a'), "6836cf13bac400e9105071cd6af47084dfacad4e5e302c94bfed24e013afb73e",
       "edb12730a366098b3b2beac75a3bef1b0969b15c48e2163c23d96994f8d1bef760c7e27f3c464d3829f56c0d53808b0b",
       "b73d1929aa615934e61a871596b3f3b33359f42b8175602e89f7e06e5f658a243667807ed300314b95cacdd579f3e33abdfbe351909519a846d465c59582f321"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToHex(SHA256OfBuffer(c.message)), c.sha256) << c.message.size() << " bytes";
    EXPECT_EQ(ToHex(SHA384OfBuffer(c.message)), c.sha384) << c.message.size() << " bytes";
    EXPECT_EQ(ToHex(SHA512OfBuffer(c.message)), c.sha512) << c.message.size() << " bytes";
  }
}

// Pieces of odd sizes cross the block boundaries at every offset.
TEST(SHA2, PiecewiseUpdateMatchesOneShot) {
  std::string message;
  // Values wrap at 256 and repeat only after 256 bytes, so a piece that is skipped, doubled or
  // misplaced changes the digest.
  for (int i = 0; i < 1000; ++i) message += static_cast<char>(i * 7 + 3);
  TDCP_sha256 sha256;
  TDCP_sha512 sha512;
  sha256.Init();
  sha512.Init();
  // Sizes run from 1 to 37 and start over (37 % 37 + 1 = 1). The offset must advance before the
  // size changes, or bytes would be skipped.
  for (std::size_t at = 0, piece = 1; at < message.size(); at += piece, piece = piece % 37 + 1) {
    // The last piece is cut to what is left: a full round covers 703 bytes, sizes 1 to 23 bring
    // that to 979, and the piece of 24 shrinks to 21.
    const auto size = static_cast<std::uint32_t>(std::min(piece, message.size() - at));
    sha256.Update(message.data() + at, size);
    sha512.Update(message.data() + at, size);
  }
  EXPECT_EQ(sha256.Final(), SHA256OfBuffer(message));
  EXPECT_EQ(sha512.Final(), SHA512OfBuffer(message));
}

TEST(SHA2, HashNotInitialized) {
  const char byte = 'x';
  TDCP_sha256 fresh;
  EXPECT_FALSE(fresh.Initialized());
  EXPECT_THROW(fresh.Update(&byte, 1), EDCP_hash);

  TDCP_sha256 sha256;
  TDCP_sha384 sha384;
  // The casts give both list elements one type, and the calls go through the common base.
  for (TDCP_hash* hash : {static_cast<TDCP_hash*>(&sha256), static_cast<TDCP_hash*>(&sha384)}) {
    hash->Init();
    hash->Update(&byte, 1);
    hash->Final();
    // Final ends the run, so the object needs another Init before it can hash again.
    EXPECT_FALSE(hash->Initialized());
    // A try block instead of EXPECT_THROW, because the message text is checked too.
    try {
      hash->Final();
      ADD_FAILURE() << "second Final did not raise";
    } catch (const EDCP_hash& e) {
      EXPECT_STREQ(e.what(), "Hash not initialized");
    }
    EXPECT_THROW(hash->Update(&byte, 1), EDCP_hash);
  }
}
