// TSmartPDFCrypt: the standard security handler of a file read in place by
// the direct-access reader. It checks passwords, derives the file key and
// the key of each object, and decrypts or encrypts the strings and streams
// of a parsed object. Passwords arrive as bytes: the caller chooses their
// byte form (see the API object's direct-access operations).
#pragma once

#include <cstdint>
#include <string>

#include "pdf/core/pdf_objects.h"
#include "pdf/document/security_handler.h"

namespace pdf {

enum class TSmartPDFEncryptionAlgorithm { eaRC4, eaAES };
enum class TSmartPDFEncrypted { spDecrypted, spEncrypted, spUnknownEncryption };
enum class TSmartPDFEncryptionStrength { ssStd, ss128Bit, ssAES128Bit, ssAES256Bit, ssVariable };
enum class TSmartPDFPermission { spCanPrint, spCanCopy, spCanChange, spCanAddNotes };
enum class TSmartPDFExtraPermission { spCanFillFields, spCanCopyAccess, spCanAssemble, spCanPrintFull };

// The Encrypt dictionary's values as the information object reads them.
struct TSmartPDFEncryption {
  int32_t Length = 0;
  int32_t R = 0;
  int32_t V = 0;
  std::string O, U;
  uint32_t P = 0;
  TSmartPDFEncryptionAlgorithm Algorithm = TSmartPDFEncryptionAlgorithm::eaRC4;
  std::string OE, UE, Perms;
  bool EncryptMetadata = true;
};

class TSmartPDFCrypt {
 public:
  TSmartPDFCrypt(const TSmartPDFEncryption& Parm, TSmartPDFEncrypted Encrypted, const std::string& FileID);

  // Each sets the strength and EncryptionKey. Without encryption only the
  // empty password passes.
  bool IsUserPassword(const std::string& Password);
  bool IsOwnerPassword(const std::string& Password);
  // An accepted password makes its file key the base of the object keys;
  // a refused one leaves the base key as it was.
  void SetPassword(const std::string& NewPassword);

  std::string GetObjectKey(int32_t ObjNum, int32_t GenNum) const;
  // Walks dictionaries, arrays and stream dictionaries (never references).
  // Cross-reference streams are never decrypted, metadata streams only when
  // metadata is encrypted.
  void DecryptObjectValues(const std::string& Key, TPDFObject* Obj) const;
  void EncryptObjectValues(const std::string& Key, TPDFObject* Obj) const;

  TSmartPDFEncrypted Encrypted() const { return FEncrypted; }
  // A password was accepted: objects can be decrypted.
  bool Unlocked() const { return !FPassword.empty(); }
  const std::string& EncryptionKey() const { return FEncryptionKey; }
  const std::string& IndObjEncKey() const { return FIndObjEncKey; }
  TSmartPDFEncryptionStrength EncryptionStrength() const { return FEncryptionStrength; }
  const TSmartPDFEncryption& Encryption() const { return FEncryption; }
  uint32_t GetPermKey() const { return FPermKey; }
  TPDFEnumSet<TSmartPDFPermission> Permissions() const { return FPermissions; }
  TPDFEnumSet<TSmartPDFExtraPermission> ExtraPermissions() const { return FExtraPermissions; }
  bool MalformedPermKey() const { return FMalformedPermKey; }

 private:
  void DecodePermissions(uint32_t P);
  void ChooseStrength();
  int32_t KeyBytes() const;
  bool CheckLegacyUser(const std::string& Password);
  bool CheckAES256(const std::string& Password, bool Owner);
  std::string Crypt(const std::string& Key, const std::string& Data, bool Decrypt) const;
  void Walk(const std::string& Key, TPDFObject* Obj, bool Decrypt, int Depth) const;

  std::string FIndObjEncKey;
  std::string FEncryptionKey;
  // "!" and the accepted password; empty while none is accepted.
  std::string FPassword;
  TSmartPDFEncryption FEncryption;
  TSmartPDFEncrypted FEncrypted;
  uint32_t FPermKey = 0;
  TPDFEnumSet<TSmartPDFPermission> FPermissions;
  TPDFEnumSet<TSmartPDFExtraPermission> FExtraPermissions;
  TSmartPDFEncryptionStrength FEncryptionStrength = TSmartPDFEncryptionStrength::ssStd;
  bool FMalformedPermKey = false;
  std::string FFileID;
};

}  // namespace pdf
