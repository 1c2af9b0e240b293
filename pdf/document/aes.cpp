/*
 * Encrypts and decrypts with AES in CBC mode under 16, 24 or 32 byte keys. The string functions
 * pass through CbcOfString, which checks the IV and sizes the output, to the two CBC routines;
 * these expand the key once per call and chain the blocks through the table-driven block
 * functions. The buffer functions call the CBC routines directly. The functions with "WithIV" in
 * their names put the IV in front of the ciphertext and pad the text, and AESDecryptRecovering
 * returns what can still be read along with flags for the damage. Failure shows as an empty string
 * or, for buffers, as 1.
 */
#include "pdf/document/aes.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/runtime/random.h"

namespace pdf {
namespace {

constexpr std::size_t kBlock = 16;

// ---- Field arithmetic and tables, computed at compile time ----

constexpr std::uint8_t XTime(std::uint8_t b) { return static_cast<std::uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1b : 0)); }

// Shift-and-add multiplication in GF(2^8), where adding is XOR: each set bit of b adds a, which
// XTime doubles at each step. For 0x57 times 3 this gives 0x57 ^ 0xAE = 0xF9.
constexpr std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
  std::uint8_t product = 0;
  for (; b != 0; b >>= 1, a = XTime(a))
    if (b & 1) product ^= a;
  return product;
}

constexpr std::uint32_t Word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  return std::uint32_t{b0} << 24 | std::uint32_t{b1} << 16 | std::uint32_t{b2} << 8 | b3;
}

struct Tables {
  std::uint8_t sbox[256];
  std::uint8_t invSbox[256];
  // The MixColumns (InvMixColumns) column that a byte of row 0 contributes
  // after substitution; rows 1 to 3 contribute the same word rotated right
  // by 8, 16 and 24 bits.
  std::uint32_t encrypt[256];
  std::uint32_t decrypt[256];
};

constexpr Tables MakeTables() {
  Tables t{};
  // The powers of the generator 3 run through every non-zero element, which
  // gives each element's multiplicative inverse from its logarithm.
  std::uint8_t power[255] = {};
  int log[256] = {};
  std::uint8_t x = 1;
  for (int i = 0; i < 255; ++i) {
    power[i] = x;
    log[x] = i;
    // Adding x to its double multiplies it by 3, so the powers run 1, 3, 5, 15 and so on.
    x ^= XTime(x);
  }
  for (int v = 0; v < 256; ++v) {
    // The inverse of 3^k is 3^(255-k). The remainder handles v = 1, whose logarithm 0 would
    // otherwise index one past the table. Zero has no logarithm and stands for itself.
    const std::uint8_t inverse = v == 0 ? 0 : power[(255 - log[v]) % 255];
    // The affine step of the S-box. For v = 1 the inverse is 1, the rotations combine to 0x1F, and
    // the result is 0x7C.
    const auto s = static_cast<std::uint8_t>(inverse ^ std::rotl(inverse, 1) ^ std::rotl(inverse, 2) ^
                                             std::rotl(inverse, 3) ^ std::rotl(inverse, 4) ^ 0x63);
    t.sbox[v] = s;
    t.invSbox[s] = static_cast<std::uint8_t>(v);
  }
  // This needs a second loop, because invSbox is filled in the order of its values and is complete
  // only after the first one ends.
  for (int v = 0; v < 256; ++v) {
    const std::uint8_t s = t.sbox[v], i = t.invSbox[v];
    // For v = 0 the substituted byte is 0x63, and the word becomes 0xC66363A5.
    t.encrypt[v] = Word(Multiply(s, 2), s, s, Multiply(s, 3));
    t.decrypt[v] = Word(Multiply(i, 14), Multiply(i, 9), Multiply(i, 13), Multiply(i, 11));
  }
  return t;
}

constexpr Tables kTables = MakeTables();

constexpr std::uint8_t Byte(std::uint32_t w, int row) { return static_cast<std::uint8_t>(w >> (24 - 8 * row)); }

std::uint32_t Load(const std::uint8_t* p) { return Word(p[0], p[1], p[2], p[3]); }

void Store(std::uint32_t w, std::uint8_t* p) {
  for (int row = 0; row < 4; ++row) p[row] = Byte(w, row);
}

std::uint32_t SubWord(std::uint32_t w) {
  return Word(kTables.sbox[Byte(w, 0)], kTables.sbox[Byte(w, 1)], kTables.sbox[Byte(w, 2)], kTables.sbox[Byte(w, 3)]);
}

// ---- Key schedules ----

struct RoundKeys {
  int rounds = 0;
  // Room for the longest schedule, four words for each of 14 + 1 round keys.
  std::uint32_t w[60] = {};
};

bool IsKeyLength(std::size_t bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }

// The encryption schedule of FIPS 197 section 5.2.
RoundKeys ExpandKey(const std::uint8_t* key, std::size_t keyLen) {
  RoundKeys k;
  // Four, six or eight key words give 10, 12 or 14 rounds and 44, 52 or 60 schedule words. The CBC
  // routines check the key length first, since a longer key would run past w.
  const int nk = static_cast<int>(keyLen / 4);
  k.rounds = nk + 6;
  for (int i = 0; i < nk; ++i) k.w[i] = Load(key + 4 * i);
  std::uint8_t rcon = 1;
  for (int i = nk; i < 4 * (k.rounds + 1); ++i) {
    std::uint32_t temp = k.w[i - 1];
    if (i % nk == 0) {
      temp = SubWord(std::rotl(temp, 8)) ^ std::uint32_t{rcon} << 24;
      // The constant doubles in the field, not as an integer: after 0x80 come 0x1B and 0x36, which
      // a 16-byte key needs for its last two steps.
      rcon = XTime(rcon);
    } else if (nk > 6 && i % nk == 4) {
      // Reached with 32-byte keys alone, where the middle of each group of eight words gets an
      // extra substitution.
      temp = SubWord(temp);
    }
    k.w[i] = k.w[i - nk] ^ temp;
  }
  return k;
}

// The schedule of the equivalent inverse cipher (FIPS 197 section 5.3.5):
// round keys in reverse order, the inner ones passed through InvMixColumns
// so that decryption rounds have the same shape as encryption rounds.
RoundKeys InvertKey(const RoundKeys& e) {
  RoundKeys d;
  d.rounds = e.rounds;
  for (int round = 0; round <= e.rounds; ++round) {
    for (int c = 0; c < 4; ++c) {
      const std::uint32_t w = e.w[4 * (e.rounds - round) + c];
      // The outer two keys are XORed in where no column mixing follows or precedes, so they stay
      // as they are.
      if (round == 0 || round == e.rounds) {
        d.w[4 * round + c] = w;
      } else {
        // decrypt[sbox[b]] is the InvMixColumns column of b itself.
        std::uint32_t mixed = 0;
        for (int row = 0; row < 4; ++row) mixed ^= std::rotr(kTables.decrypt[kTables.sbox[Byte(w, row)]], 8 * row);
        d.w[4 * round + c] = mixed;
      }
    }
  }
  return d;
}

// ---- Block functions ----

// Columns are big-endian words, row 0 in the high byte. ShiftRows takes row r
// of column c from column c + r; InvShiftRows from column c - r.
void EncryptBlock(const RoundKeys& k, const std::uint8_t* in, std::uint8_t* out) {
  // Each new column reads from all four old ones, so a round builds its result in t and copies it
  // back to s when complete.
  std::uint32_t s[4], t[4];
  for (int c = 0; c < 4; ++c) s[c] = Load(in + 4 * c) ^ k.w[c];
  for (int round = 1; round < k.rounds; ++round) {
    for (int c = 0; c < 4; ++c) {
      // One lookup per byte does substitution and column mixing together, and the choice of source
      // column does ShiftRows.
      t[c] = kTables.encrypt[Byte(s[c], 0)] ^ std::rotr(kTables.encrypt[Byte(s[(c + 1) & 3], 1)], 8) ^
             std::rotr(kTables.encrypt[Byte(s[(c + 2) & 3], 2)], 16) ^
             std::rotr(kTables.encrypt[Byte(s[(c + 3) & 3], 3)], 24) ^ k.w[4 * round + c];
    }
    std::memcpy(s, t, sizeof s);
  }
  // The last round has no MixColumns, so it uses the plain S-box instead of the combined table.
  for (int c = 0; c < 4; ++c) {
    const auto sub = [&](int row) { return kTables.sbox[Byte(s[(c + row) & 3], row)]; };
    Store(Word(sub(0), sub(1), sub(2), sub(3)) ^ k.w[4 * k.rounds + c], out + 4 * c);
  }
}

void DecryptBlock(const RoundKeys& k, const std::uint8_t* in, std::uint8_t* out) {
  std::uint32_t s[4], t[4];
  for (int c = 0; c < 4; ++c) s[c] = Load(in + 4 * c) ^ k.w[c];
  for (int round = 1; round < k.rounds; ++round) {
    for (int c = 0; c < 4; ++c) {
      // The mask wraps negative columns: for c = 0, row 1 comes from column -1 & 3 = 3.
      t[c] = kTables.decrypt[Byte(s[c], 0)] ^ std::rotr(kTables.decrypt[Byte(s[(c - 1) & 3], 1)], 8) ^
             std::rotr(kTables.decrypt[Byte(s[(c - 2) & 3], 2)], 16) ^
             std::rotr(kTables.decrypt[Byte(s[(c - 3) & 3], 3)], 24) ^ k.w[4 * round + c];
    }
    std::memcpy(s, t, sizeof s);
  }
  for (int c = 0; c < 4; ++c) {
    const auto sub = [&](int row) { return kTables.invSbox[Byte(s[(c - row) & 3], row)]; };
    Store(Word(sub(0), sub(1), sub(2), sub(3)) ^ k.w[4 * k.rounds + c], out + 4 * c);
  }
}

// ---- CBC mode (NIST SP 800-38A) ----

// Both refuse a bad key length and a length that is not whole blocks. Each
// block is copied before it is written, so in may equal out.
bool CbcEncrypt(const void* key, std::size_t keyLen, const void* iv, const void* in, std::size_t len, void* out) {
  if (!IsKeyLength(keyLen) || len % kBlock != 0) return false;
  const RoundKeys keys = ExpandKey(static_cast<const std::uint8_t*>(key), keyLen);
  // Holds the IV at first and the previous ciphertext block from then on. A length of 0 succeeds
  // and writes nothing.
  std::uint8_t chain[kBlock];
  std::memcpy(chain, iv, kBlock);
  const auto* src = static_cast<const std::uint8_t*>(in);
  auto* dst = static_cast<std::uint8_t*>(out);
  for (std::size_t at = 0; at < len; at += kBlock) {
    std::uint8_t block[kBlock];
    for (std::size_t b = 0; b < kBlock; ++b) block[b] = src[at + b] ^ chain[b];
    EncryptBlock(keys, block, chain);
    std::memcpy(dst + at, chain, kBlock);
  }
  return true;
}

bool CbcDecrypt(const void* key, std::size_t keyLen, const void* iv, const void* in, std::size_t len, void* out) {
  if (!IsKeyLength(keyLen) || len % kBlock != 0) return false;
  // The inverted schedule belongs with DecryptBlock, whose rounds expect keys already passed
  // through InvMixColumns.
  const RoundKeys keys = InvertKey(ExpandKey(static_cast<const std::uint8_t*>(key), keyLen));
  std::uint8_t chain[kBlock];
  std::memcpy(chain, iv, kBlock);
  const auto* src = static_cast<const std::uint8_t*>(in);
  auto* dst = static_cast<std::uint8_t*>(out);
  for (std::size_t at = 0; at < len; at += kBlock) {
    std::uint8_t cipher[kBlock], plain[kBlock];
    std::memcpy(cipher, src + at, kBlock);
    DecryptBlock(keys, cipher, plain);
    for (std::size_t b = 0; b < kBlock; ++b) dst[at + b] = plain[b] ^ chain[b];
    // The next block is unmasked with this block's ciphertext, which the write to dst may just
    // have replaced in src, hence the saved copy.
    std::memcpy(chain, cipher, kBlock);
  }
  return true;
}

using CbcFunction = bool (*)(const void*, std::size_t, const void*, const void*, std::size_t, void*);

std::string CbcOfString(CbcFunction cbc, const std::string& Key, const std::string& IV, const char* data,
                        std::size_t len) {
  // An IV of another length would be read short or cut.
  if (len == 0 || IV.size() != kBlock) return {};
  std::string out(len, '\0');
  // The CBC routine rejects a bad key length or a partial block; the caller then sees the same
  // empty string as for empty data.
  if (!cbc(Key.data(), Key.size(), IV.data(), data, len, out.data())) return {};
  return out;
}

}  // namespace

// Adds no padding, so Data must be a multiple of 16 bytes; 20 bytes give an empty result.
std::string AESCBCEncrypt(const std::string& Key, const std::string& IV, const std::string& Data) {
  return CbcOfString(CbcEncrypt, Key, IV, Data.data(), Data.size());
}

std::string AESCBCDecrypt(const std::string& Key, const std::string& IV, const std::string& Data) {
  return CbcOfString(CbcDecrypt, Key, IV, Data.data(), Data.size());
}

std::string AESEncryptNoPad(const std::string& Key, const std::string& IV, const std::string& Data) {
  return AESCBCEncrypt(Key, IV, Data);
}

std::string AESEncryptWithIV(const std::string& Key, const std::string& Data) {
  // Without a usable key the result would be a bare IV, which reads back as
  // an empty plaintext instead of a failure.
  if (!IsKeyLength(Key.size())) return {};
  std::string iv(kBlock, '\0');
  for (std::size_t i = 0; i < kBlock; i += 4) {
    const std::uint32_t value = platform::RandomBelow(0x7FFFFFFF);
    for (std::size_t b = 0; b < 4; ++b) iv[i + b] = static_cast<char>(value >> (8 * b));
  }
  // The pad length runs from 1 to 16, and whole blocks get a full extra block so that the last
  // byte can be read as a length. 20 bytes get 12 more, and with the IV the result is 48 bytes; 32
  // bytes get 16 more.
  const std::size_t pad = kBlock - Data.size() % kBlock;
  std::string padded = Data;
  padded.append(pad, static_cast<char>(pad));
  return iv + AESCBCEncrypt(Key, iv, padded);
}

std::string AESDecryptWithIV(const std::string& Key, const std::string& Data) {
  TAESRecovery recovery = AESDecryptRecovering(Key, Data);
  // Damage of any reported kind discards the text, so callers who want the readable part use
  // AESDecryptRecovering.
  return recovery.Damaged() ? std::string() : std::move(recovery.Plain);
}

TAESRecovery AESDecryptRecovering(const std::string& Key, const std::string& Data) {
  TAESRecovery result;
  // Empty input returns at once, without setting a damage flag.
  if (Data.empty()) return result;
  const std::size_t body = Data.size() < kBlock ? 0 : Data.size() - kBlock;
  // Bytes behind the last whole block are left out. Of 50 bytes, 16 are the IV and 34 the body, so
  // 32 are decrypted, 2 are ignored and PartialBlock is set.
  const std::size_t whole = body / kBlock * kBlock;
  result.PartialBlock = whole != body;
  if (whole > 0) result.Plain = CbcOfString(CbcDecrypt, Key, Data.substr(0, kBlock), Data.data() + kBlock, whole);
  // Covers both input without a whole block behind the IV and a key of a wrong length.
  if (result.Plain.empty()) {
    result.Undecryptable = true;
    return result;
  }
  const auto pad = static_cast<std::uint8_t>(result.Plain.back());
  // A last byte outside 1 to 16 cannot be a pad length, so the text is returned uncut.
  if (pad < 1 || pad > kBlock) {
    result.BadPadding = true;
    return result;
  }
  const std::size_t start = result.Plain.size() - pad;
  // Plain has at least one block here and pad is at most 16, so start cannot wrap. If the text
  // ends in 05 03 03, the pad is 3 and the 05 sets BadPadding, but the three bytes are still
  // removed.
  for (std::size_t i = start; i < result.Plain.size(); ++i)
    if (static_cast<std::uint8_t>(result.Plain[i]) != pad) result.BadPadding = true;
  result.Plain.resize(start);
  return result;
}

int AESCBCEncryptBuffer(const void* In, int Len, const void* Key, void* Out, const void* IV, int KeyLen) {
  // Checked before the casts, which would turn a negative length into a huge one. Out must have
  // room for Len bytes, and IV must supply 16.
  if (Len < 0 || KeyLen < 0) return 1;
  return CbcEncrypt(Key, static_cast<std::size_t>(KeyLen), IV, In, static_cast<std::size_t>(Len), Out) ? 0 : 1;
}

int AESCBCDecryptBuffer(const void* In, int Len, const void* Key, void* Out, const void* IV, int KeyLen) {
  if (Len < 0 || KeyLen < 0) return 1;
  return CbcDecrypt(Key, static_cast<std::size_t>(KeyLen), IV, In, static_cast<std::size_t>(Len), Out) ? 0 : 1;
}

}  // namespace pdf
