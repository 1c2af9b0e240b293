// AES (FIPS 197) in CBC mode over byte strings, as the security handlers use
// it. Keys of 16, 24 and 32 bytes select AES-128, AES-192 and AES-256.
// Failures (a bad key or IV length, a ciphertext that is not whole blocks,
// wrong padding) give an empty result, never an exception.
#pragma once

#include <string>

namespace pdf {

// CBC without padding: Data must be whole 16-byte blocks and IV 16 bytes;
// the result is as long as Data.
std::string AESCBCEncrypt(const std::string& Key, const std::string& IV, const std::string& Data);
std::string AESCBCDecrypt(const std::string& Key, const std::string& IV, const std::string& Data);
std::string AESEncryptNoPad(const std::string& Key, const std::string& IV, const std::string& Data);

// A fresh random 16-byte IV followed by the CBC encryption of Data padded
// with k bytes of value k (1 to 16).
std::string AESEncryptWithIV(const std::string& Key, const std::string& Data);
// The reverse: the first 16 bytes of Data are the IV; the padding is checked
// and removed. Empty for data that AESDecryptRecovering finds damaged.
std::string AESDecryptWithIV(const std::string& Key, const std::string& Data);

// What AESDecryptRecovering could read of data that may be damaged.
struct TAESRecovery {
  std::string Plain;
  // Nothing decrypts: no whole block after the IV, or a key of no AES length.
  bool Undecryptable = false;
  // The last block does not end in k bytes of value k (1 to 16).
  bool BadPadding = false;
  // Bytes after the last whole block, which cannot decrypt, were dropped.
  bool PartialBlock = false;
  bool Damaged() const { return Undecryptable || BadPadding || PartialBlock; }
};
// As AESDecryptWithIV, keeping what decrypts: the whole blocks, less the
// padding the last byte counts when it counts 1 to 16 bytes, whatever those
// bytes hold; every block when it counts more, as there is then no padding
// to tell from the data.
TAESRecovery AESDecryptRecovering(const std::string& Key, const std::string& Data);

// CBC over raw buffers of Len bytes with a key of KeyLen bytes and a 16-byte
// IV, which is left unchanged; In and Out may be the same buffer. Result 0
// when done, 1 when refused (Len not a multiple of 16, or a bad key length).
int AESCBCEncryptBuffer(const void* In, int Len, const void* Key, void* Out, const void* IV, int KeyLen);
int AESCBCDecryptBuffer(const void* In, int Len, const void* Key, void* Out, const void* IV, int KeyLen);

}  // namespace pdf
