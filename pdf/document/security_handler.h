// The standard security handler, read side: reads the Encrypt dictionary,
// tests a password as user and as owner password, derives the file key and
// decrypts the strings and streams of indirect objects.
//
// Revisions 2 to 4 (RC4 of 40 to 128 bits, AES-128) and 5 and 6 (AES-256).
// The handler stands on its own: the engine document feeds it the trailer (or
// the Encrypt entry and the first file identifier), calls TryPassword, then
// DecryptObject for each indirect object it reads.
//
// Passwords arrive as UTF-16. Revisions 2 to 4 hash single bytes: the password
// is tried in PDFDocEncoding and, where that gives other bytes, in code page
// 1252, each cut to 32 bytes. Revisions 5 and 6 hash the SASLprep form of the
// password in UTF-8, cut to 127 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/core/pdf_objects.h"

namespace pdf {

struct TAESRecovery;

enum class TPDFEncryptionAlgorithm { eaRC4, eaAES128, eaAES256 };
enum class TPDFEncryptionStrength { esStd, es128Bit, esAES128Bit, esAES256Bit, es48Bit, esVariable };
enum class TPDFEncrypted { peDecrypted, peEncrypted, peUnknownEncryption };
enum class TPDFPermission { ppCanPrint, ppCanCopy, ppCanChange, ppCanAddNotes };
enum class TPDFExtraPermission { ppCanFillFields, ppCanCopyAccess, ppCanAssemble, ppCanPrintFull };

// A set of the members of a small enumeration.
template <class E>
class TPDFEnumSet {
 public:
  void Include(E Member) { FBits |= Bit(Member); }
  bool Contains(E Member) const { return (FBits & Bit(Member)) != 0; }
  bool Empty() const { return FBits == 0; }
  bool operator==(const TPDFEnumSet&) const = default;

 private:
  static uint32_t Bit(E Member) { return uint32_t{1} << static_cast<unsigned>(Member); }
  uint32_t FBits = 0;
};

using TPDFPermissions = TPDFEnumSet<TPDFPermission>;
using TPDFExtraPermissions = TPDFEnumSet<TPDFExtraPermission>;

// The Encrypt dictionary as read. R and V stay 0 when the dictionary is not
// one this handler understands.
struct TPDFEncryption {
  bool DictionaryPresent = false;
  bool Extracted = false;
  // Key length in bits.
  int32_t Length = 0;
  int32_t R = 0;
  int32_t V = 0;
  std::string O, U;
  std::string OE, UE, Perms;
  uint32_t P = 0;
  TPDFEncryptionAlgorithm Algorithm = TPDFEncryptionAlgorithm::eaRC4;
  // Object number of the Encrypt dictionary when it is an indirect object, else 0.
  int32_t DictionaryObjNum = 0;
  bool EncryptMetadata = true;
  // StrF or StmF is the Identity crypt filter: strings or streams are stored
  // as they are.
  bool StrFIdentity = false;
  bool StmFIdentity = false;
  // V 1 or 2 without a key length of its own: Length holds the standard's
  // 40 bits, and the password checks try 128 bits as well, which is what
  // some writers mean.
  bool LengthAbsent = false;
};

// The Encrypt dictionary Dict as the standard handler understands it:
// DictionaryPresent set, P as written, and R and V left at 0 when the
// dictionary is not one the handler can decrypt. DictionaryObjNum is the
// caller's to fill.
TPDFEncryption ReadStandardEncryption(const TPDFDictionary* Dict);

// Why no password can open a file of this Encrypt dictionary, empty when a
// password may: a dictionary the handler does not understand (another
// handler, an unknown revision, a crypt filter it lacks), or entries too
// short to check a password against. Both the user and the owner path must
// fail for the entries to count: a file whose owner entries alone are
// damaged still opens with its user password.
std::string EncryptionFault(const TPDFEncryption& Encryption);

class TPDFSecurityHandler {
 public:
  // Reads the trailer's Encrypt entry (a reference is resolved through its
  // structure's lookup) and the first string of its ID array.
  void ReadEncryptDict(const TPDFDictionary* Trailer);
  // Encrypt is the trailer's entry as it stands (a dictionary or a reference
  // to one, or null); FileID the bytes of the first ID string.
  void ReadEncryptDict(TPDFObject* Encrypt, const std::string& FileID);
  // Takes an Encrypt dictionary already read (ReadStandardEncryption) with
  // the bytes of the first file identifier; forgets every password state.
  void SetEncryption(const TPDFEncryption& Encryption, const std::string& FileID);
  // Forgets the dictionary and every password state.
  void Reset();

  // peDecrypted also before ReadEncryptDict.
  TPDFEncrypted Encrypted() const;
  // Tests Password as user and then as owner password and keeps the outcome:
  // on acceptance the password and the file key for DecryptObject, on
  // refusal neither. Returns whether it was accepted.
  bool TryPassword(const std::u16string& Password);
  // Without encryption only the empty password passes; an unknown encryption
  // refuses every password. EncryptionKey() then holds the key of the last check.
  bool CheckUserPassword(const std::u16string& Password);
  bool CheckOwnerPassword(const std::u16string& Password);
  // The same on one byte form of a password, for callers that choose the
  // form themselves (see LegacyPasswordForms and AES256PasswordBytes);
  // revisions 5 and 6 hash its first 127 bytes.
  bool CheckPasswordBytes(const std::string& Password, bool Owner);
  // TryPassword on one byte form; Password() then stays empty.
  bool TryPasswordBytes(const std::string& Password);
  // The dictionary is understood and a password was accepted.
  bool CanDecrypt() const;
  // Key length in bits of the encryption in use, 0 without one.
  int32_t EncryptionStrength() const;

  // The key of object ObjNum GenNum; empty for the Encrypt dictionary's own object.
  std::string CryptObjectData(int32_t ObjNum, int32_t GenNum) const;
  // The same from another base key than IndObjEncKey; empty for an empty base.
  std::string ObjectKey(const std::string& BaseKey, int32_t ObjNum, int32_t GenNum) const;
  // Decrypts in place every string and stream in Obj, through dictionaries,
  // arrays and stream dictionaries but not through indirect references.
  // Cross-reference streams are left alone, and so are metadata streams when
  // metadata is not encrypted and streams whose own crypt filter is Identity.
  void DecryptStrings(const std::string& Key, TPDFObject* Obj) const;
  // The inverse of DecryptStrings: what it would decrypt is encrypted, AES
  // with a fresh random IV each time.
  void EncryptStrings(const std::string& Key, TPDFObject* Obj) const;
  // Decrypts Obj, the parsed indirect object ObjNum GenNum, when CanDecrypt
  // holds. The caller makes sure each object is decrypted once.
  void DecryptObject(int32_t ObjNum, int32_t GenNum, TPDFObject* Obj) const;
  void DecodePermissions(uint32_t P);

  const TPDFEncryption& Encryption() const { return FEncryption; }
  const std::u16string& Password() const { return FPassword; }
  bool IsUserPassword() const { return FIsUserPassword; }
  bool IsOwnerPassword() const { return FIsOwnerPassword; }
  const std::string& IndObjEncKey() const { return FIndObjEncKey; }
  const std::string& EncryptionKey() const { return FEncryptionKey; }
  // Revisions 2 to 4: the key the last owner check derived from its
  // password (the one that opens O) and the U entry the last check computed.
  const std::string& OwnerKey() const { return FOwnerKey; }
  const std::string& UserKey() const { return FUserKey; }
  uint32_t PermissionsKey() const { return FPermKey; }
  TPDFPermissions Permissions() const { return FPermissions; }
  TPDFExtraPermissions ExtraPermissions() const { return FExtraPermissions; }
  TPDFEncryptionStrength Strength() const { return FEncryptionStrength; }
  bool MalformedPermKey() const { return FMalformedPermKey; }

 private:
  bool Accept(bool User, bool Owner, const std::u16string& Password);
  bool CheckPasswordForms(const std::u16string& Password, bool Owner);
  void SetStrengthFromLength();
  int32_t KeyBytes() const;
  // Revisions 2 to 4 on one byte form of the password, at each key length
  // the dictionary may mean.
  bool CheckLegacy(const std::string& Password, bool Owner);
  bool CheckLegacyUser(const std::string& Password);
  bool CheckLegacyOwner(const std::string& Password);
  bool MatchesUserEntry(const std::string& Computed) const;
  // Revisions 5 and 6.
  bool CheckAES256(const std::string& Password, bool Owner);
  std::string EncryptData(const std::string& Key, const std::string& Data) const;
  TAESRecovery DecryptData(const std::string& Key, const std::string& Data) const;
  // Counts in Undecryptable the strings whose data does not decrypt whole.
  void CryptString(const std::string& Key, TPDFString* String, bool Decrypt, int& Undecryptable) const;
  void CryptStream(const std::string& Key, TPDFStream* Stream, bool Decrypt) const;
  void CryptTree(const std::string& Key, TPDFObject* Obj, bool Decrypt, int Depth, int& Undecryptable) const;

  TPDFEncryption FEncryption;
  std::string FFileID;
  std::u16string FPassword;
  bool FIsUserPassword = false;
  bool FIsOwnerPassword = false;
  std::string FIndObjEncKey;
  std::string FEncryptionKey;
  std::string FOwnerKey;
  std::string FUserKey;
  uint32_t FPermKey = 0;
  TPDFPermissions FPermissions;
  TPDFExtraPermissions FExtraPermissions;
  TPDFEncryptionStrength FEncryptionStrength = TPDFEncryptionStrength::esStd;
  bool FMalformedPermKey = false;
};

// The byte forms a UTF-16 password is tried in by revisions 2 to 4:
// PDFDocEncoding, then code page 1252 when it differs; each cut to 32 bytes.
std::vector<std::string> LegacyPasswordForms(const std::u16string& Password);
// The byte form of revisions 5 and 6: SASLprep, UTF-8, cut to 127 bytes.
std::string AES256PasswordBytes(const std::u16string& Password);

}  // namespace pdf
