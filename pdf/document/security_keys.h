// The key computations of the standard security handler: the MD5 and RC4
// steps of revisions 2 to 4 and the SHA-2 password hash of revisions 5 and 6.
// Pure functions over byte strings; the handler decides what they are fed.
#pragma once

#include <cstdint>
#include <string>

namespace pdf {

// What the revision 2 to 4 computations read from the Encrypt dictionary.
struct TPDFLegacyKeyInput {
  int32_t R = 0;
  // Key length in bytes (5 to 16).
  int32_t KeyLength = 5;
  // The 50 extra MD5 rounds and the 20 RC4 passes of revision 3 and later.
  bool Rev3Steps = false;
  std::string O;
  uint32_t P = 0;
  std::string FileID;
  bool EncryptMetadata = true;
};

// The first 32 bytes of Password completed with the standard padding string.
std::string PadPassword(const std::string& Password);

// The file key made from a user password.
std::string ComputeFileKey(const TPDFLegacyKeyInput& Input, const std::string& UserPassword);
// The U entry that FileKey gives: 32 bytes, of which revision 3 and later
// only define the first 16.
std::string ComputeUserEntry(const TPDFLegacyKeyInput& Input, const std::string& FileKey);
// The RC4 key that an owner password gives for O.
std::string ComputeOwnerKey(const TPDFLegacyKeyInput& Input, const std::string& OwnerPassword);
// The user password (padded, 32 bytes) that O holds under OwnerKey.
std::string RecoverUserPassword(const TPDFLegacyKeyInput& Input, const std::string& OwnerKey);

// The 32-byte password hash of revision 5 (SHA-256) or 6 (the iterated hash
// over SHA-256, SHA-384 and SHA-512). UserData is the 48 bytes of U for the
// owner password, empty for the user password.
std::string AES256PasswordHash(int32_t R, const std::string& Password, const std::string& Salt,
                               const std::string& UserData);

// The file key that a revision 5 or 6 password unwraps: Entry is U (or O
// for the owner password) and Wrapped is UE (or OE); UserEntry is U for the
// owner password, empty for the user password. Empty when the password does
// not match Entry or Wrapped holds no whole key.
std::string UnwrapAES256FileKey(int32_t R, const std::string& Password, const std::string& Entry,
                                const std::string& Wrapped, const std::string& UserEntry);
// P as Perms holds it under a revision 5 or 6 file key; false when its first
// block does not decrypt to the marked permissions.
bool DecryptPerms(const std::string& FileKey, const std::string& Perms, uint32_t& P);
// The key of one object's strings and streams under a file key of revision
// 2 to 4: MD5 of the key, the object and generation numbers, and for AES the
// salt, cut to the key's length plus 5 bytes, at most 16.
std::string LegacyObjectKey(const std::string& FileKey, int32_t ObjNum, int32_t GenNum, bool AES);

// What a revision 5 Encrypt dictionary needs for a new file: the file key
// and the entries that unwrap it.
struct TPDFAES256Keys {
  std::string FileKey;
  std::string O, U, OE, UE, Perms;
};
// A fresh random 32-byte file key wrapped for the two passwords (byte forms,
// cut to 127 bytes here), with random salts, and Perms holding P with
// metadata encrypted. The owner hashes take the 48 bytes of U.
TPDFAES256Keys MakeAES256Keys(const std::string& UserPassword, const std::string& OwnerPassword, uint32_t P);

}  // namespace pdf
