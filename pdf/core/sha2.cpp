/*
 * Computes SHA-256, SHA-384 and SHA-512 digests, either in one call over a string or step by step
 * through a hash object. Init loads the starting state, Update counts the message bits and feeds
 * bytes through Absorb, and Final pads the last block, appends the bit count, compresses once more
 * and returns the digest as raw bytes. One compression template serves both word sizes, with the
 * rotation amounts and round count passed in. Init must come before Update or Final, and Final
 * wipes the object, so each further message needs a new Init.
 */
#include "pdf/core/sha2.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pdf {
namespace {

// SHA-512 round constants: the first 64 bits of the fractional parts of the
// cube roots of the first 80 primes. SHA-256 uses the first 32 bits of the
// first 64 of them, which are the high halves of these words.
constexpr std::uint64_t kRound[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817,
};

// Initial hash values: fractional parts of the square roots of the first
// eight primes (SHA-512, and in their high halves SHA-256) and of the ninth
// to sixteenth primes (SHA-384).
constexpr std::uint64_t kInitial512[8] = {
    0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
    0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179,
};
constexpr std::uint64_t kInitial384[8] = {
    0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17, 0x152fecd8f70e5939,
    0x67332667ffc00b31, 0x8eb44a8768581511, 0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4,
};

// Reads sizeof(Word) bytes, most significant first, whatever the byte order of the machine: 01 02
// 03 04 gives 0x01020304.
template <typename Word>
Word LoadBigEndian(const std::uint8_t* p) {
  Word w = 0;
  for (std::size_t i = 0; i < sizeof(Word); ++i) w = static_cast<Word>(w << 8 | p[i]);
  return w;
}

template <typename Word>
void StoreBigEndian(Word w, std::uint8_t* p) {
  // For a 32-bit word the shifts run 24, 16, 8, 0, so the top byte is stored first.
  for (std::size_t i = 0; i < sizeof(Word); ++i) p[i] = static_cast<std::uint8_t>(w >> (8 * (sizeof(Word) - 1 - i)));
}

// Collects bytes in a block buffer and compresses every block that fills up.
template <std::size_t N, typename CompressFn>
void Absorb(std::uint8_t (&buffer)[N], std::uint32_t& index, const std::uint8_t* data, std::uint32_t size,
            CompressFn compress) {
  // Index stays below N between calls, because a full block is compressed at once; Pad relies on
  // this. With a size of 0 the data pointer is never read.
  while (size > 0) {
    // Takes what the block still has room for: with N = 64, index = 60 and size = 10, the first
    // pass copies 4 bytes and compresses, the second leaves 6 in the buffer.
    const std::uint32_t take = std::min<std::uint32_t>(size, N - index);
    std::memcpy(buffer + index, data, take);
    index += take;
    data += take;
    size -= take;
    if (index == N) {
      compress();
      index = 0;
    }
  }
}

// Writes 0x80 and zeros up to the length field that ends the block, using
// one more block when the length no longer fits behind the data.
template <std::size_t N, typename CompressFn>
void Pad(std::uint8_t (&buffer)[N], std::uint32_t index, std::size_t lengthBytes, CompressFn compress) {
  // There is always room for this byte, as index is below N on entry. Index is a copy, so the
  // caller's own count does not move.
  buffer[index++] = 0x80;
  // With N = 64 and 8 length bytes, 55 bytes of data make index 56 and the length still fits; 56
  // bytes make it 57, so this block is zero-filled and compressed and the length goes into the
  // next one.
  if (index > N - lengthBytes) {
    std::fill(buffer + index, buffer + N, 0);
    compress();
    index = 0;
  }
  // The last lengthBytes bytes keep their old content; the caller must overwrite them with the
  // length before the final compression.
  std::fill(buffer + index, buffer + N - lengthBytes, 0);
}

// Update takes 32-bit sizes; longer data goes in pieces.
template <typename Hash>
std::string DigestOf(const std::string& Data) {
  // Empty data skips the loop, and the result is the digest of the padding block alone.
  Hash hash;
  hash.Init();
  const char* p = Data.data();
  std::size_t left = Data.size();
  while (left > 0) {
    // Pieces of at most 2^30 bytes keep the cast to 32 bits from losing size.
    const auto piece = static_cast<std::uint32_t>(std::min<std::size_t>(left, 1u << 30));
    hash.Update(p, piece);
    p += piece;
    left -= piece;
  }
  return hash.Final();
}

// The rotation amounts that tell SHA-256 from SHA-384/512; the rest of the
// compression is the same over 32- or 64-bit words.
struct TSha2Rotations {
  int Sigma0[3];  // message schedule: two rotations and a shift
  int Sigma1[3];
  int Sum0[3];  // rounds: three rotations each
  int Sum1[3];
};

constexpr TSha2Rotations kRotations256{{7, 18, 3}, {17, 19, 10}, {2, 13, 22}, {6, 11, 25}};
constexpr TSha2Rotations kRotations512{{1, 8, 7}, {19, 61, 6}, {28, 34, 39}, {14, 18, 41}};

// SHA-256 takes the upper 32 bits of the shared round constants.
template <typename Word>
Word RoundConstant(int T) {
  // The shift is 32 for 32-bit words and 0 for 64-bit words.
  return static_cast<Word>(kRound[T] >> (64 - 8 * sizeof(Word)));
}

template <typename Word, int Rounds>
void Sha2Compress(Word (&Hash)[8], const std::uint8_t* Block, const TSha2Rotations& R) {
  Word w[Rounds];
  // The first 16 words are the block itself: 64 bytes for 32-bit words, 128 for 64-bit ones.
  for (int t = 0; t < 16; ++t) w[t] = LoadBigEndian<Word>(Block + sizeof(Word) * t);
  for (int t = 16; t < Rounds; ++t) {
    const Word s0 = std::rotr(w[t - 15], R.Sigma0[0]) ^ std::rotr(w[t - 15], R.Sigma0[1]) ^ (w[t - 15] >> R.Sigma0[2]);
    const Word s1 = std::rotr(w[t - 2], R.Sigma1[0]) ^ std::rotr(w[t - 2], R.Sigma1[1]) ^ (w[t - 2] >> R.Sigma1[2]);
    // Sums wrap modulo the word size, as the algorithm requires; Word must therefore be unsigned.
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  Word a = Hash[0], b = Hash[1], c = Hash[2], d = Hash[3];
  Word e = Hash[4], f = Hash[5], g = Hash[6], h = Hash[7];
  for (int t = 0; t < Rounds; ++t) {
    const Word sum1 = std::rotr(e, R.Sum1[0]) ^ std::rotr(e, R.Sum1[1]) ^ std::rotr(e, R.Sum1[2]);
    // Each bit of e picks the bit of f where it is 1 and of g where it is 0.
    const Word choose = (e & f) ^ (~e & g);
    const Word t1 = h + sum1 + choose + RoundConstant<Word>(t) + w[t];
    const Word sum0 = std::rotr(a, R.Sum0[0]) ^ std::rotr(a, R.Sum0[1]) ^ std::rotr(a, R.Sum0[2]);
    const Word majority = (a & b) ^ (a & c) ^ (b & c);
    const Word t2 = sum0 + majority;
    // The shift runs from h down to a so that each value is read before it is overwritten; e needs
    // the old d, and t1 and t2 were taken from the old values.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding to the previous state, instead of replacing it, chains each block to the ones before.
  Hash[0] += a;
  Hash[1] += b;
  Hash[2] += c;
  Hash[3] += d;
  Hash[4] += e;
  Hash[5] += f;
  Hash[6] += g;
  Hash[7] += h;
}

}  // namespace

void TDCP_hash::CheckInitialized() const {
  if (!fInitialized) throw EDCP_hash("Hash not initialized");
}

// ---- SHA-256 ----

void TDCP_sha256::Init() {
  // Burn clears the flag as well as the counters, so the flag is set only after the state is
  // loaded.
  Burn();
  for (int i = 0; i < 8; ++i) CurrentHash[i] = static_cast<std::uint32_t>(kInitial512[i] >> 32);
  fInitialized = true;
}

void TDCP_sha256::Burn() {
  LenHi = LenLo = Index = 0;
  std::fill(std::begin(CurrentHash), std::end(CurrentHash), 0);
  std::fill(std::begin(HashBuffer), std::end(HashBuffer), 0);
  fInitialized = false;
}

void TDCP_sha256::Update(const void* Buffer, std::uint32_t Size) {
  CheckInitialized();
  // Widened before multiplying: a Size of 2^29 bytes is 2^32 bits, which gives low = 0 and adds 1
  // to LenHi.
  const std::uint64_t bits = std::uint64_t{Size} * 8;
  const auto low = static_cast<std::uint32_t>(bits);
  LenLo += low;
  // An unsigned sum smaller than what was added has wrapped, which means a carry into LenHi.
  LenHi += static_cast<std::uint32_t>(bits >> 32) + (LenLo < low ? 1 : 0);
  Absorb(HashBuffer, Index, static_cast<const std::uint8_t*>(Buffer), Size, [this] { Compress(); });
}

std::string TDCP_sha256::Final() {
  CheckInitialized();
  Pad(HashBuffer, Index, 8, [this] { Compress(); });
  // The 64-bit length fills bytes 56 to 63, high half first, which Pad left free.
  StoreBigEndian(LenHi, HashBuffer + 56);
  StoreBigEndian(LenLo, HashBuffer + 60);
  Compress();
  std::string digest(32, '\0');
  for (int i = 0; i < 8; ++i) StoreBigEndian(CurrentHash[i], reinterpret_cast<std::uint8_t*>(digest.data()) + 4 * i);
  // Must follow the copy into digest, since it zeroes CurrentHash.
  Burn();
  return digest;
}

void TDCP_sha256::Compress() { Sha2Compress<std::uint32_t, 64>(CurrentHash, HashBuffer, kRotations256); }

// ---- SHA-384 and SHA-512 ----

void TDCP_sha512base::Start(const std::uint64_t (&InitialHash)[8]) {
  Burn();
  std::copy(std::begin(InitialHash), std::end(InitialHash), CurrentHash);
  fInitialized = true;
}

void TDCP_sha512base::Burn() {
  LenHi = LenLo = 0;
  Index = 0;
  std::fill(std::begin(CurrentHash), std::end(CurrentHash), 0);
  std::fill(std::begin(HashBuffer), std::end(HashBuffer), 0);
  fInitialized = false;
}

void TDCP_sha512base::Update(const void* Buffer, std::uint32_t Size) {
  CheckInitialized();
  const std::uint64_t bits = std::uint64_t{Size} * 8;
  LenLo += bits;
  // The bit count is 128 bits wide here, so a wrapped low half carries into the high one.
  if (LenLo < bits) ++LenHi;
  Absorb(HashBuffer, Index, static_cast<const std::uint8_t*>(Buffer), Size, [this] { Compress(); });
}

std::string TDCP_sha512base::Finish(std::size_t DigestSize) {
  CheckInitialized();
  Pad(HashBuffer, Index, 16, [this] { Compress(); });
  StoreBigEndian(LenHi, HashBuffer + 112);
  StoreBigEndian(LenLo, HashBuffer + 120);
  Compress();
  std::uint8_t full[64];
  for (int i = 0; i < 8; ++i) StoreBigEndian(CurrentHash[i], full + 8 * i);
  Burn();
  // Keeps the leading DigestSize bytes, at most 64: 48 keeps the first six words and drops the
  // last two.
  return std::string(reinterpret_cast<const char*>(full), DigestSize);
}

void TDCP_sha512base::Compress() { Sha2Compress<std::uint64_t, 80>(CurrentHash, HashBuffer, kRotations512); }

void TDCP_sha384::Init() { Start(kInitial384); }
std::string TDCP_sha384::Final() { return Finish(48); }

void TDCP_sha512::Init() { Start(kInitial512); }
std::string TDCP_sha512::Final() { return Finish(64); }

// ---- One-shot digests ----

std::string SHA256OfBuffer(const std::string& Data) { return DigestOf<TDCP_sha256>(Data); }
std::string SHA384OfBuffer(const std::string& Data) { return DigestOf<TDCP_sha384>(Data); }
std::string SHA512OfBuffer(const std::string& Data) { return DigestOf<TDCP_sha512>(Data); }

}  // namespace pdf
