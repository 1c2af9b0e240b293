/*
 * Computes MD5 digests of byte strings and renders them as hexadecimal or raw text. MD5OfString
 * feeds a fresh context through Add, which gathers input into 64-byte blocks and has Transform mix
 * each full one into the four state words. Finish pads the message through the same Add and then
 * reads the state out. A context therefore serves one message only, since Finish leaves the
 * padding mixed into its state.
 */
#include "pdf/core/md5.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pdf {
namespace {

// Per-step constants: the integer part of 2^32 * |sin(i + 1)|.
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left-rotation amounts, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Built from shifts, so neither the host's byte order nor the alignment of p matters: bytes 01 02
// 03 04 give 0x04030201.
std::uint32_t LoadLittleEndian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

class MD5Context {
 public:
  void Add(const std::uint8_t* data, std::size_t size);
  TMD5Digest Finish();

 private:
  void Transform(const std::uint8_t* block);

  std::uint32_t state_[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  // Counts message bits modulo 2^64. The fill level of buffer_ is derived from it, so both must
  // advance together.
  std::uint64_t bitCount_ = 0;
  std::uint8_t buffer_[64] = {};
};

void MD5Context::Transform(const std::uint8_t* block) {
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(block + 4 * i);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    // Each round reads all 16 block words once, in its own order: step 17 lies in round 1 and
    // takes word (5 * 17 + 1) % 16 = 6.
    const int round = i / 16;
    std::uint32_t f;
    int k;
    // clang-format off
    switch (round) {
      case 0: f = (b & c) | (~b & d); k = i; break;
      case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d; k = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d); k = (7 * i) % 16; break;
    }
    // clang-format on
    const std::uint32_t rotated = std::rotl(a + f + x[k] + kSine[i], kShift[round][i % 4]);
    // The order matters: c must take the old b before b changes.
    a = d;
    d = c;
    c = b;
    b += rotated;
  }
  // Added to the old state rather than stored over it, which chains each block to those before it.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void MD5Context::Add(const std::uint8_t* data, std::size_t size) {
  std::size_t used = (bitCount_ / 8) % 64;
  bitCount_ += static_cast<std::uint64_t>(size) * 8;
  while (size > 0) {
    const std::size_t take = std::min(size, 64 - used);
    std::memcpy(buffer_ + used, data, take);
    used += take;
    data += take;
    size -= take;
    if (used == 64) {
      Transform(buffer_);
      used = 0;
    }
  }
}

TMD5Digest MD5Context::Finish() {
  std::uint8_t length[8];
  // Taken before any padding, because Add counts the padding bits as well.
  for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bitCount_ >> (8 * i));
  const std::size_t used = (bitCount_ / 8) % 64;
  // Fills up to byte 56 of a block, leaving eight for the length. At least the 0x80 byte must fit,
  // so 3 used bytes take 53 of padding, but 56 take 64, the whole of pad.
  const std::size_t padding = used < 56 ? 56 - used : 120 - used;
  std::uint8_t pad[64] = {0x80};
  Add(pad, padding);
  Add(length, 8);
  TMD5Digest digest;
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<std::uint8_t>(state_[i / 4] >> (8 * (i % 4)));
  return digest;
}

}  // namespace

TMD5Digest MD5OfString(const std::string& S) {
  MD5Context context;
  context.Add(reinterpret_cast<const std::uint8_t*>(S.data()), S.size());
  return context.Finish();
}

std::string MD5DigestToHex(const TMD5Digest& Digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(32);
  for (std::uint8_t byte : Digest) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

std::string MD5DigestToStr(const TMD5Digest& Digest) { return std::string(Digest.begin(), Digest.end()); }

}  // namespace pdf
