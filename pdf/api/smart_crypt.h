// TSmartPDFCrypt: the standard security handler of a file read in place by
// the direct-access reader. It checks passwords, derives the file key and
// the key of each object, and decrypts or encrypts the strings and streams
// of a parsed object. Passwords arrive as bytes: the caller chooses their
// byte form (see the API object's direct-access operations).
//
// The engine document's handler does the work, so that a file opens in
// place exactly when it opens loaded; this class adds the state the
// direct-access reader keeps of its own.
#pragma once

#include <cstdint>
#include <string>

#include "pdf/core/pdf_objects.h"
#include "pdf/document/security_handler.h"

namespace pdf {

enum class TSmartPDFEncrypted { spDecrypted, spEncrypted, spUnknownEncryption };
using TSmartPDFEncryption = TPDFEncryption;
using TSmartPDFEncryptionAlgorithm = TPDFEncryptionAlgorithm;
using TSmartPDFEncryptionStrength = TPDFEncryptionStrength;
using TSmartPDFPermission = TPDFPermission;
using TSmartPDFExtraPermission = TPDFExtraPermission;

class TSmartPDFCrypt {
 public:
  TSmartPDFCrypt(const TSmartPDFEncryption& Parm, TSmartPDFEncrypted Encrypted, const std::string& FileID);

  // Each sets the strength and EncryptionKey. Without encryption only the
  // empty password passes; AES-256 hashes the first 127 bytes.
  bool IsUserPassword(const std::string& Password) { return FHandler.CheckPasswordBytes(Password, false); }
  bool IsOwnerPassword(const std::string& Password) { return FHandler.CheckPasswordBytes(Password, true); }
  // An accepted password makes its file key the base of the object keys; a
  // refused one leaves the base as it was.
  void SetPassword(const std::string& NewPassword);

  // Empty for the Encrypt dictionary's own object and while no password has
  // ever been accepted.
  std::string GetObjectKey(int32_t ObjNum, int32_t GenNum) const {
    return FHandler.ObjectKey(FIndObjEncKey, ObjNum, GenNum);
  }
  // Walks dictionaries, arrays and stream dictionaries (never references).
  // Cross-reference streams are left alone, and so are what the crypt
  // filters store plain: metadata streams when metadata is not encrypted,
  // strings or streams of an Identity filter.
  void DecryptObjectValues(const std::string& Key, TPDFObject* Obj) const { FHandler.DecryptStrings(Key, Obj); }
  void EncryptObjectValues(const std::string& Key, TPDFObject* Obj) const { FHandler.EncryptStrings(Key, Obj); }

  TSmartPDFEncrypted Encrypted() const { return FEncrypted; }
  // A password was accepted: objects can be decrypted.
  bool Unlocked() const { return !FPassword.empty(); }
  const std::string& EncryptionKey() const { return FHandler.EncryptionKey(); }
  const std::string& IndObjEncKey() const { return FIndObjEncKey; }
  TSmartPDFEncryptionStrength EncryptionStrength() const { return FHandler.Strength(); }
  const TSmartPDFEncryption& Encryption() const { return FHandler.Encryption(); }
  uint32_t GetPermKey() const { return FHandler.PermissionsKey(); }
  // What the last revision 2 to 4 checks computed: the key an owner
  // password gives for O, and the U entry.
  const std::string& GetOwnerKey() const { return FHandler.OwnerKey(); }
  const std::string& GetUserKey() const { return FHandler.UserKey(); }
  const std::string& GetOwnerEncKey() const { return OwnerEncKey; }
  const std::string& GetUserEncKey() const { return UserEncKey; }
  const std::string& GetPermsKey() const { return PermsKey; }
  TPDFPermissions Permissions() const { return FHandler.Permissions(); }
  TPDFExtraPermissions ExtraPermissions() const { return FHandler.ExtraPermissions(); }
  bool MalformedPermKey() const { return FHandler.MalformedPermKey(); }

 private:
  TPDFSecurityHandler FHandler;
  TSmartPDFEncrypted FEncrypted;
  // The file key of the last password accepted.
  std::string FIndObjEncKey;
  // "!" and the accepted password; empty while none is accepted.
  std::string FPassword;
  // Nothing here sets them: they stay empty.
  std::string OwnerEncKey;
  std::string UserEncKey;
  std::string PermsKey;
};

}  // namespace pdf
