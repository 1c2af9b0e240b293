/*
 * Derives the keys of PDF's standard encryption and makes new key entries for AES-256. In the
 * older scheme, ComputeFileKey turns a padded password into the file key, and ComputeUserEntry
 * turns that key into a value comparable with U. On the owner side, the key from ComputeOwnerKey
 * lets RecoverUserPassword open O, which yields a password that ComputeFileKey can take. In the
 * AES-256 scheme the file key is random, and a salted password hash both proves the password and
 * unwraps that key. No state is kept between calls.
 */
#include "pdf/document/security_keys.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "pdf/core/md5.h"
#include "pdf/core/sha2.h"
#include "pdf/document/aes.h"
#include "pdf/document/rc4.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/random.h"

namespace pdf {

namespace {

constexpr unsigned char kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                        0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                        0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

std::string Padding() { return std::string(reinterpret_cast<const char*>(kPadding), sizeof(kPadding)); }

std::string MD5Bytes(const std::string& Data) { return MD5DigestToStr(MD5OfString(Data)); }

std::string XorKey(const std::string& Key, int Value) {
  std::string result = Key;
  for (char& c : result) c = static_cast<char>(static_cast<unsigned char>(c) ^ Value);
  return result;
}

// KeyLength counts bytes here. The upper bound is the size of an MD5 digest, from which these keys
// are cut.
size_t KeyBytes(const TPDFLegacyKeyInput& Input) { return static_cast<size_t>(std::clamp(Input.KeyLength, 1, 16)); }

// The revision 6 hash, after its first SHA-256 of password, salt and user data.
std::string IteratedHash(const std::string& Password, std::string K, const std::string& UserData) {
  std::string e;
  // The exit test needs at least 64 rounds and ends by round 288 at the latest,
  // since the last byte of E is at most 255.
  for (int round = 0;; ++round) {
    const std::string block = Password + K + UserData;
    std::string k1;
    k1.reserve(block.size() * 64);
    // Sixty-four copies make the length a multiple of 16 whatever the block's size, as encryption
    // without padding requires.
    for (int i = 0; i < 64; ++i) k1 += block;
    // K has at least 32 bytes in each round: the first 16 are the AES key, the next 16 the IV.
    e = AESEncryptNoPad(K.substr(0, 16), K.substr(16, 16), k1);
    // The empty hash returned here can't equal a stored 32-byte hash, so UnwrapAES256FileKey
    // refuses the password.
    if (e.size() < 16) return {};
    // The first 16 bytes as one big number modulo 3: 256 is 1 modulo 3, so
    // the sum of the bytes has the same remainder.
    unsigned sum = 0;
    for (size_t i = 0; i < 16; ++i) sum += static_cast<unsigned char>(e[i]);
    switch (sum % 3) {
      case 0: K = SHA256OfBuffer(e); break;
      case 1: K = SHA384OfBuffer(e); break;
      default: K = SHA512OfBuffer(e); break;
    }
    // Round 63 ends the loop only if the last byte is at most 32; each further round raises that
    // limit by one.
    if (round >= 63 && static_cast<int>(static_cast<unsigned char>(e.back())) <= round - 31) break;
  }
  // K may hold 32, 48 or 64 bytes by now. The rounds hash it whole; only the result is cut.
  return K.substr(0, 32);
}

}  // namespace

// An empty password becomes the padding itself, and "abc" is followed by the padding's first 29
// bytes. A password of 32 bytes or more gets none.
std::string PadPassword(const std::string& Password) { return (Password.substr(0, 32) + Padding()).substr(0, 32); }

std::string ComputeFileKey(const TPDFLegacyKeyInput& Input, const std::string& UserPassword) {
  const size_t n = KeyBytes(Input);
  // The order of the parts is fixed, since any change gives another digest: password, O, P with
  // its low byte first, file identifier, then the metadata marker.
  std::string data = PadPassword(UserPassword) + Input.O;
  platform::AppendLE32(data, Input.P);
  data += Input.FileID;
  if (!Input.EncryptMetadata) data += std::string(4, '\xFF');
  std::string digest = MD5Bytes(data);
  if (Input.Rev3Steps) {
    // Each round hashes just the n key bytes, unlike ComputeOwnerKey, which hashes the whole
    // digest again.
    for (int i = 0; i < 50; ++i) digest = MD5Bytes(digest.substr(0, n));
  }
  return digest.substr(0, n);
}

std::string ComputeUserEntry(const TPDFLegacyKeyInput& Input, const std::string& FileKey) {
  if (FileKey.empty()) return {};
  if (!Input.Rev3Steps) return RC4Crypt(FileKey, Padding());
  std::string entry = RC4Crypt(FileKey, MD5Bytes(Padding() + Input.FileID));
  for (int i = 1; i <= 19; ++i) entry = RC4Crypt(XorKey(FileKey, i), entry);
  // Only the first 16 bytes are computed; the zeros fill the entry up to 32 bytes, so a comparison
  // should cover the first 16 alone.
  return entry + std::string(16, '\0');
}

std::string ComputeOwnerKey(const TPDFLegacyKeyInput& Input, const std::string& OwnerPassword) {
  std::string digest = MD5Bytes(PadPassword(OwnerPassword));
  if (Input.Rev3Steps) {
    for (int i = 0; i < 50; ++i) digest = MD5Bytes(digest);
  }
  return digest.substr(0, KeyBytes(Input));
}

std::string RecoverUserPassword(const TPDFLegacyKeyInput& Input, const std::string& OwnerKey) {
  if (Input.R < 3) return RC4Crypt(OwnerKey, Input.O);
  std::string password = Input.O;
  // RC4 undoes itself when run again with the same key. The last pass, with 0, uses OwnerKey
  // unchanged. A 32-byte result still carries its padding, which does no harm because PadPassword
  // leaves 32 bytes as they are.
  for (int i = 19; i >= 0; --i) password = RC4Crypt(XorKey(OwnerKey, i), password);
  return password;
}

std::string AES256PasswordHash(int32_t R, const std::string& Password, const std::string& Salt,
                               const std::string& UserData) {
  const std::string first = SHA256OfBuffer(Password + Salt + UserData);
  if (R < 6) return first;
  return IteratedHash(Password, first, UserData);
}

namespace {

const std::string kZeroIV(16, '\0');

// Writes the low Bytes bytes of Value, lowest first, and drops the rest: 0x1234 in 3 bytes gives
// 34 12 00.
std::string LittleEndian(uint32_t Value, int Bytes) {
  std::string result(static_cast<size_t>(Bytes), '\0');
  for (int i = 0; i < Bytes; ++i) result[static_cast<size_t>(i)] = static_cast<char>(Value >> (8 * i));
  return result;
}

// The 48 bytes of U or O, zero bytes when the entry is too short to hold its salts.
std::string Entry48(const std::string& Entry) {
  return Entry.size() >= 48 ? Entry.substr(0, 48) : std::string(48, '\0');
}

}  // namespace

// Entry holds a 32-byte hash, an 8-byte validation salt and an 8-byte key salt. UserEntry is empty
// for the user password and U for the owner's, which ties the owner hash to that U. An empty
// result means refusal. Password is hashed as given, so cutting it to 127 bytes is left to the
// caller.
std::string UnwrapAES256FileKey(int32_t R, const std::string& Password, const std::string& Entry,
                                const std::string& Wrapped, const std::string& UserEntry) {
  if (Entry.size() < 32) return {};
  const std::string salts = Entry48(Entry).substr(32);
  const std::string userData = UserEntry.empty() ? std::string() : Entry48(UserEntry);
  if (AES256PasswordHash(R, Password, salts.substr(0, 8), userData) != Entry.substr(0, 32)) return {};
  // A password that matches but cannot unwrap a whole file key would decrypt
  // nothing; it is refused rather than accepted with an empty key.
  if (Wrapped.size() < 32) return {};
  // The second salt gives a different hash from the one stored in Entry, so the stored hash
  // doesn't reveal the wrapping key.
  const std::string intermediate = AES256PasswordHash(R, Password, salts.substr(8, 8), userData);
  std::string fileKey = AESCBCDecrypt(intermediate, kZeroIV, Wrapped.substr(0, 32));
  return fileKey.size() == 32 ? fileKey : std::string();
}

bool DecryptPerms(const std::string& FileKey, const std::string& Perms, uint32_t& P) {
  // With a zero IV, CBC on a single block equals plain ECB.
  const std::string perms = AESCBCDecrypt(FileKey, kZeroIV, Perms.substr(0, 16));
  // P is left untouched on failure. The marker at bytes 9 to 11 shows that the file key fits.
  if (perms.size() != 16 || perms.compare(9, 3, "adb") != 0) return false;
  P = 0;
  // Goes from byte 3 down because P is stored low byte first: FC F3 FF FF gives 0xFFFFF3FC.
  for (int i = 3; i >= 0; --i) P = (P << 8) | static_cast<unsigned char>(perms[static_cast<size_t>(i)]);
  return true;
}

std::string LegacyObjectKey(const std::string& FileKey, int32_t ObjNum, int32_t GenNum, bool AES) {
  std::string data = FileKey + LittleEndian(static_cast<uint32_t>(ObjNum), 3) +
                     LittleEndian(static_cast<uint32_t>(GenNum), 2);
  if (AES) data += "sAlT";
  // The key is five bytes longer than the file key, up to the digest's 16: a 5-byte file key gives
  // 10 bytes, a 16-byte one stays at 16.
  return MD5Bytes(data).substr(0, std::min<size_t>(FileKey.size() + 5, 16));
}

namespace {

std::string RandomString(size_t Count) {
  std::string result(Count, '\0');
  platform::RandomBytes(result.data(), Count);
  return result;
}

// The 48-byte entry (hash, validation salt, key salt) and the wrapped file
// key for one password; UserData is U for the owner, empty for the user.
std::pair<std::string, std::string> WrapAES256FileKey(const std::string& Password, const std::string& FileKey,
                                                      const std::string& UserData) {
  const std::string password = Password.substr(0, 127);
  const std::string validationSalt = RandomString(8);
  const std::string keySalt = RandomString(8);
  // The 5 selects the single SHA-256, so these entries only verify when read as revision 5.
  std::string entry = AES256PasswordHash(5, password, validationSalt, UserData) + validationSalt + keySalt;
  std::string wrapped = AESCBCEncrypt(AES256PasswordHash(5, password, keySalt, UserData), kZeroIV, FileKey);
  return {std::move(entry), std::move(wrapped)};
}

}  // namespace

TPDFAES256Keys MakeAES256Keys(const std::string& UserPassword, const std::string& OwnerPassword, uint32_t P) {
  TPDFAES256Keys keys;
  keys.FileKey = RandomString(32);
  std::tie(keys.U, keys.UE) = WrapAES256FileKey(UserPassword, keys.FileKey, {});
  // U must be complete before this call, since the owner hashes take it in.
  std::tie(keys.O, keys.OE) = WrapAES256FileKey(OwnerPassword, keys.FileKey, keys.U);
  keys.Perms = AESCBCEncrypt(keys.FileKey, kZeroIV,
                             LittleEndian(P, 4) + std::string(4, '\xFF') + "Tadb" + RandomString(4));
  return keys;
}

}  // namespace pdf
