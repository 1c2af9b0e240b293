/*
 * Reads a PDF's encryption dictionary, checks passwords against it, and decrypts or encrypts the
 * strings and streams of objects. ReadEncryptDict turns the dictionary into a TPDFEncryption and
 * passes it to SetEncryption, which drops all earlier state, so passwords are tried after it. An
 * accepted password leaves the file key in FIndObjEncKey, from which CryptObjectData derives the
 * key of one object. Decryption and encryption then share one walk over the object tree,
 * CryptTree, which changes the objects in place.
 */
#include "pdf/document/security_handler.h"

#include <algorithm>
#include <cmath>

#include "pdf/core/md5.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_text_string.h"
#include "pdf/core/pdf_warnings.h"
#include "pdf/document/aes.h"
#include "pdf/document/rc4.h"
#include "pdf/document/security_keys.h"
#include "platform/runtime/codepage1252.h"
#include "platform/runtime/saslprep.h"

namespace pdf {

namespace {

// Deeper than anything the parser builds; stops a container that holds itself.
constexpr int kMaxDecryptDepth = 512;
// Limits in bytes, not characters, for the older algorithms and for AES-256. What lies beyond them
// plays no part in a check.
constexpr size_t kLegacyPasswordBytes = 32;
constexpr size_t kAES256PasswordBytes = 127;

std::string NameText(const TPDFObject* Obj) {
  const TPDFName* name = NameOf(Obj);
  return name != nullptr ? name->Name() : std::string();
}

// A missing string reads as empty and is not refused here; EncryptionFault reports it later by its
// size, as in "O holds 0 bytes, not 32".
std::string StringEntry(const TPDFDictionary* Dict, const char* Key) {
  const TPDFString* value = StringOf(Dict->FindValueByKeyName(Key, false));
  return value != nullptr ? value->AsString() : std::string();
}

// A direct number, 0 otherwise.
int32_t IntegerEntry(const TPDFDictionary* Dict, const char* Key, bool& Present) {
  // Present tells a missing number from a stored 0, so that ReadCryptFilters can put its default
  // in place of the first and keep the second.
  const TPDFNumeric* value = NumericOf(Dict->FindValueByKeyName(Key, false));
  Present = value != nullptr;
  return Present ? value->AsInteger() : 0;
}

int32_t IntegerEntry(const TPDFDictionary* Dict, const char* Key) {
  bool present = false;
  return IntegerEntry(Dict, Key, present);
}

// P is a 32-bit field that writers give signed (-3904) or unsigned
// (4294963392); both must give the same bits, since P enters the file key.
uint32_t PermissionEntry(const TPDFDictionary* Dict) {
  const TPDFNumeric* value = NumericOf(Dict->FindValueByKeyName("P", false));
  if (value == nullptr) return 0;
  const double number = std::trunc(value->AsDouble());
  // Written as a negated range so that NaN is refused as well.
  if (!(number >= -2147483648.0 && number <= 4294967295.0)) return 0;
  // The step through int64_t is needed because converting a negative double straight to an
  // unsigned type is undefined. -3904 becomes 0xFFFFF0C0, the same bits as 4294963392.
  return static_cast<uint32_t>(static_cast<int64_t>(number));
}

// AES is decided before Length is looked at, so a wrong Length there does no harm. For RC4, 40 is
// the standard strength, 41 to 127 is variable, and anything below 40 or from 128 up counts as 128
// bits; a Length of 16 thus leads to a 16-byte key.
TPDFEncryptionStrength StrengthOf(int32_t Length, TPDFEncryptionAlgorithm Algorithm) {
  if (Algorithm == TPDFEncryptionAlgorithm::eaAES128) return TPDFEncryptionStrength::esAES128Bit;
  if (Algorithm == TPDFEncryptionAlgorithm::eaAES256) return TPDFEncryptionStrength::esAES256Bit;
  if (Length == 40) return TPDFEncryptionStrength::esStd;
  if (Length < 40 || Length >= 128) return TPDFEncryptionStrength::es128Bit;
  return TPDFEncryptionStrength::esVariable;
}

int32_t KeyBytesOf(TPDFEncryptionStrength Strength, int32_t Length) {
  switch (Strength) {
    case TPDFEncryptionStrength::es128Bit:
    case TPDFEncryptionStrength::esAES128Bit: return 16;
    // Rounds down to whole bytes: a Length of 64 gives 8, one of 60 gives 7. StrengthOf admits 41
    // to 127 here, so the result lies between 5 and 15.
    case TPDFEncryptionStrength::esVariable: return Length / 8;
    default: return 5;
  }
}

// The name of the crypt filter a stream names for itself as its first
// filter, Identity when the filter has no Name; false without one.
bool OwnCryptFilter(const TPDFDictionary* Dict, std::string& Name) {
  const TPDFObject* filter = Dict->FindValueByKeyName("Filter", true);
  const TPDFObject* parms = Dict->FindValueByKeyName("DecodeParms", true);
  if (const TPDFArray* filters = ArrayOf(filter)) {
    filter = filters->GetItem(0);
    // DecodeParms runs parallel to an array of filters, so the first filter goes with the first
    // item. Parameters that are no array are used as they stand.
    if (const TPDFArray* parmsArray = ArrayOf(parms)) parms = parmsArray->GetItem(0);
  }
  if (NameText(filter) != "Crypt") return false;
  const TPDFDictionary* parmsDict = DictionaryOf(parms);
  Name = parmsDict != nullptr ? NameText(parmsDict->FindValueByKeyName("Name", true)) : std::string();
  if (Name.empty()) Name = "Identity";
  return true;
}

}  // namespace

// Older files do not say which encoding their password was typed in, so both candidates are
// returned, PDFDocEncoding first. A euro sign is 0xA0 there and 0x80 in code page 1252, which
// gives two forms; an ASCII password gives one. The cut comes before the comparison, so a
// difference after byte 32 adds no second form.
std::vector<std::string> LegacyPasswordForms(const std::u16string& Password) {
  std::string pdfDoc = UnicodeToPDFDocBytes(Password).substr(0, kLegacyPasswordBytes);
  std::string ansi = platform::UnicodeToCodePage1252(Password).substr(0, kLegacyPasswordBytes);
  if (ansi == pdfDoc) return {pdfDoc};
  return {pdfDoc, ansi};
}

std::string AES256PasswordBytes(const std::u16string& Password) {
  // The limit counts UTF-8 bytes: 64 letters of two bytes each make 128, of which 127 are kept.
  return platform::SASLprepToUTF8(Password).substr(0, kAES256PasswordBytes);
}

namespace {

// Setting V is what marks the encryption as understood, since Encrypted and EncryptionFault test
// it against 0. Call this only after version, revision and filters have been accepted.
void TakeEntries(const TPDFDictionary* Dict, bool AES256Entries, TPDFEncryption& Encryption) {
  Encryption.V = IntegerEntry(Dict, "V");
  Encryption.R = IntegerEntry(Dict, "R");
  Encryption.O = StringEntry(Dict, "O");
  Encryption.U = StringEntry(Dict, "U");
  if (!AES256Entries) return;
  Encryption.OE = StringEntry(Dict, "OE");
  Encryption.UE = StringEntry(Dict, "UE");
  Encryption.Perms = StringEntry(Dict, "Perms");
}

// Strings and streams each go through StrF and StmF: the standard crypt
// filter StdCF, or Identity (also when the entry is absent), which stores
// them as they are.
void ReadCryptFilters(const TPDFDictionary* Dict, int32_t V, TPDFEncryption& Encryption) {
  const std::string strF = NameText(Dict->FindValueByKeyName("StrF", false));
  const std::string stmF = NameText(Dict->FindValueByKeyName("StmF", false));
  const auto known = [](const std::string& Name) { return Name.empty() || Name == "Identity" || Name == "StdCF"; };
  // An unfamiliar filter name ends the reading before TakeEntries, so the file counts as encrypted
  // in an unknown way and its data is not put through the wrong cipher.
  if (!known(strF) || !known(stmF)) return;
  const TPDFDictionary* cf = DictionaryOf(Dict->FindValueByKeyName("CF", true));
  const TPDFDictionary* stdCF = cf != nullptr ? DictionaryOf(cf->FindValueByKeyName("StdCF", true)) : nullptr;
  // StdCF is needed even when StrF and StmF are both Identity, because the algorithm and the key
  // length are taken from it.
  if (stdCF == nullptr) return;
  const std::string cfm = NameText(stdCF->FindValueByKeyName("CFM", true));
  bool hasLength = false;
  // Bytes in the crypt filter; capped so that the bit count cannot overflow.
  const int32_t lengthBytes = std::clamp(IntegerEntry(stdCF, "Length", hasLength), 0, 4096);
  if (V == 4 && cfm == "AESV2") {
    Encryption.Algorithm = TPDFEncryptionAlgorithm::eaAES128;
    Encryption.Length = hasLength ? lengthBytes * 8 : 128;
  } else if (V == 4 && cfm == "V2") {
    // The crypt filter counts in bytes, Encryption.Length in bits: 5 gives 40 and 16 gives 128. If
    // a file states 128 here, the result is 1024, which StrengthOf still turns into a 16-byte key.
    Encryption.Length = hasLength ? lengthBytes * 8 : 40;
  } else if (V == 5 && cfm == "AESV3") {
    Encryption.Algorithm = TPDFEncryptionAlgorithm::eaAES256;
    Encryption.Length = hasLength ? lengthBytes * 8 : 128;
  } else {
    return;
  }
  TakeEntries(Dict, V == 5, Encryption);
  Encryption.StrFIdentity = strF != "StdCF";
  Encryption.StmFIdentity = stmF != "StdCF";
  // Besides sparing the metadata stream, this value goes into the file key input in LegacyInput,
  // so a wrong one would make a correct password fail.
  if (const TPDFBoolean* encryptMetadata = BooleanOf(Dict->FindValueByKeyName("EncryptMetadata", false))) {
    Encryption.EncryptMetadata = encryptMetadata->AsBoolean();
  }
}

}  // namespace

// The result tells three cases apart: no dictionary, a dictionary that is not understood, and one
// whose entries were taken over. P is read before the Filter test, so it is known even for a
// foreign security handler.
TPDFEncryption ReadStandardEncryption(const TPDFDictionary* Dict) {
  TPDFEncryption result;
  result.Extracted = true;
  if (Dict == nullptr) return result;
  result.DictionaryPresent = true;
  result.P = PermissionEntry(Dict);
  if (NameText(Dict->FindValueByKeyName("Filter", false)) != "Standard") return result;
  const int32_t v = IntegerEntry(Dict, "V");
  const int32_t r = IntegerEntry(Dict, "R");
  if ((v == 1 || v == 2) && (r == 2 || r == 3)) {
    TakeEntries(Dict, false, result);
    const int32_t length = IntegerEntry(Dict, "Length");
    // Version 1 with revision 2 means 40 bits whatever Length says; the other pairs use their own
    // Length. Without a usable one the result is 40 with LengthAbsent set, which makes CheckLegacy
    // try 128 as well.
    const bool ownLength = v == 2 || r == 3;
    result.LengthAbsent = ownLength && length <= 0;
    result.Length = ownLength && length > 0 ? length : 40;
  } else if ((v == 4 && r == 4) || (v == 5 && (r == 5 || r == 6))) {
    ReadCryptFilters(Dict, v, result);
  }
  return result;
}

namespace {

std::string EntryOfWrongSize(const char* Key, size_t Size, size_t Needed) {
  return std::string(Key) + " holds " + std::to_string(Size) + " bytes, not " + std::to_string(Needed);
}

}  // namespace

// An empty result means that no fault was found, which includes a file without encryption.
std::string EncryptionFault(const TPDFEncryption& Encryption) {
  if (!Encryption.DictionaryPresent) return {};
  if (Encryption.V == 0) return "its encryption is not one this program knows";
  const std::string &o = Encryption.O, &u = Encryption.U;
  if (Encryption.Algorithm == TPDFEncryptionAlgorithm::eaAES256) {
    // Both paths hash the 48 bytes of U; each unwraps the key from its own 32-byte entry.
    if (u.size() < 48) return EntryOfWrongSize("U", u.size(), 48);
    // One open path is enough, so a short UE is a fault only if the owner path is closed too. With
    // a UE of 20 bytes and an empty OE the text is "UE holds 20 bytes, not 32; OE holds 0 bytes,
    // not 32"; with a whole O and OE it is empty.
    if (Encryption.UE.size() >= 32) return {};
    const std::string ue = EntryOfWrongSize("UE", Encryption.UE.size(), 32);
    if (o.size() < 48) return ue + "; " + EntryOfWrongSize("O", o.size(), 48);
    if (Encryption.OE.size() < 32) return ue + "; " + EntryOfWrongSize("OE", Encryption.OE.size(), 32);
    return {};
  }
  // O enters the file key, and the owner path recovers the user password from
  // it; U is what every password is checked against.
  if (o.size() != 32) return EntryOfWrongSize("O", o.size(), 32);
  if (u.size() < 32) return EntryOfWrongSize("U", u.size(), 32);
  return {};
}

void TPDFSecurityHandler::Reset() { *this = TPDFSecurityHandler(); }

// Reset runs before the arguments are copied, so they must not refer to this handler's own fields.
// The strength comes last because it is computed from the Length and Algorithm just stored.
void TPDFSecurityHandler::SetEncryption(const TPDFEncryption& Encryption, const std::string& FileID) {
  Reset();
  FEncryption = Encryption;
  FFileID = FileID;
  DecodePermissions(Encryption.P);
  SetStrengthFromLength();
}

void TPDFSecurityHandler::ReadEncryptDict(const TPDFDictionary* Trailer) {
  TPDFObject* encrypt = nullptr;
  std::string fileID;
  if (Trailer != nullptr) {
    // Fetched without following a reference, since the overload below needs the reference itself
    // for its object number.
    encrypt = Trailer->FindValueByKeyName("Encrypt", false);
    if (const TPDFArray* ids = ArrayOf(Trailer->FindValueByKeyName("ID", true))) {
      // The first ID string enters the file key of the older algorithms. When there is none, the
      // key is computed with an empty one.
      if (const TPDFString* first = StringOf(Resolved(ids->GetItem(0)))) fileID = first->AsString();
    }
  }
  ReadEncryptDict(encrypt, fileID);
}

void TPDFSecurityHandler::ReadEncryptDict(TPDFObject* Encrypt, const std::string& FileID) {
  TPDFIndRef* ref = IndRefOf(Encrypt);
  const TPDFDictionary* dict = DictionaryOf(ref != nullptr ? ref->Obj() : Encrypt);
  TPDFEncryption encryption = ReadStandardEncryption(dict);
  // A reference to something that is no dictionary still says the file is encrypted.
  encryption.DictionaryPresent = ref != nullptr || dict != nullptr;
  // ObjectKey compares against this number to leave the encryption dictionary alone, whose own
  // strings, such as O and U, are stored unencrypted.
  if (ref != nullptr) encryption.DictionaryObjNum = ref->ObjNum;
  SetEncryption(encryption, FileID);
  if (dict != nullptr && FEncryption.V == 0)
    AddWarning(dict, TPDFWarningKind::wkSecurity, "encryption not understood; nothing can be decrypted");
}

void TPDFSecurityHandler::DecodePermissions(uint32_t P) {
  FPermKey = P;
  // The standard has the high bits of P set, so a value whose upper 16 bits are all clear is
  // marked. The 0 that PermissionEntry gives for a missing or out-of-range P is marked too.
  FMalformedPermKey = P < 65536;
  FPermissions = {};
  FExtraPermissions = {};
  // The masks are bit values, 4 being the third bit from the right. For -3904, or 0xFFFFF0C0, none
  // of the eight tested bits is set and both sets stay empty; for -4 all eight are set.
  if (P & 4) FPermissions.Include(TPDFPermission::ppCanPrint);
  if (P & 8) FPermissions.Include(TPDFPermission::ppCanChange);
  if (P & 16) FPermissions.Include(TPDFPermission::ppCanCopy);
  if (P & 32) FPermissions.Include(TPDFPermission::ppCanAddNotes);
  if (P & 256) FExtraPermissions.Include(TPDFExtraPermission::ppCanFillFields);
  if (P & 512) FExtraPermissions.Include(TPDFExtraPermission::ppCanCopyAccess);
  if (P & 1024) FExtraPermissions.Include(TPDFExtraPermission::ppCanAssemble);
  if (P & 2048) FExtraPermissions.Include(TPDFExtraPermission::ppCanPrintFull);
}

TPDFEncrypted TPDFSecurityHandler::Encrypted() const {
  if (!FEncryption.DictionaryPresent) return TPDFEncrypted::peDecrypted;
  return FEncryption.V != 0 ? TPDFEncrypted::peEncrypted : TPDFEncrypted::peUnknownEncryption;
}

// False for an unencrypted file as well, where there is nothing to decrypt.
bool TPDFSecurityHandler::CanDecrypt() const {
  return Encrypted() == TPDFEncrypted::peEncrypted && (FIsUserPassword || FIsOwnerPassword);
}

int32_t TPDFSecurityHandler::EncryptionStrength() const {
  if (Encrypted() != TPDFEncrypted::peEncrypted) return 0;
  switch (FEncryption.Algorithm) {
    case TPDFEncryptionAlgorithm::eaAES256: return 256;
    case TPDFEncryptionAlgorithm::eaAES128: return 128;
    // Gives the bits really used, in whole bytes: a Length of 60 makes a 7-byte key and is
    // reported as 56.
    default: return KeyBytesOf(StrengthOf(FEncryption.Length, FEncryption.Algorithm), FEncryption.Length) * 8;
  }
}

bool TPDFSecurityHandler::TryPassword(const std::u16string& Password) {
  const bool user = CheckUserPassword(Password);
  // The owner check is skipped once the user check has passed. It would overwrite FEncryptionKey,
  // and a password valid as both therefore counts as the user's.
  return Accept(user, !user && CheckOwnerPassword(Password), Password);
}

// Takes the bytes without any conversion. There is no Unicode form to remember, so FPassword stays
// empty even on success.
bool TPDFSecurityHandler::TryPasswordBytes(const std::string& Password) {
  const bool user = CheckPasswordBytes(Password, false);
  return Accept(user, !user && CheckPasswordBytes(Password, true), std::u16string());
}

// Each attempt replaces the outcome of the previous one, so a wrong password after a right one
// ends decryption. A refused check may leave a useless key in FEncryptionKey; copying it to
// FIndObjEncKey only on success keeps it away from the objects.
bool TPDFSecurityHandler::Accept(bool User, bool Owner, const std::u16string& Password) {
  FIsUserPassword = User;
  FIsOwnerPassword = Owner;
  const bool accepted = User || Owner;
  FPassword = accepted ? Password : std::u16string();
  FIndObjEncKey = accepted ? FEncryptionKey : std::string();
  return accepted;
}

void TPDFSecurityHandler::SetStrengthFromLength() {
  FEncryptionStrength = StrengthOf(FEncryption.Length, FEncryption.Algorithm);
}

int32_t TPDFSecurityHandler::KeyBytes() const { return KeyBytesOf(FEncryptionStrength, FEncryption.Length); }

bool TPDFSecurityHandler::CheckUserPassword(const std::u16string& Password) {
  return CheckPasswordForms(Password, false);
}

bool TPDFSecurityHandler::CheckOwnerPassword(const std::u16string& Password) {
  return CheckPasswordForms(Password, true);
}

bool TPDFSecurityHandler::CheckPasswordForms(const std::u16string& Password, bool Owner) {
  const TPDFEncrypted state = Encrypted();
  // An unencrypted file accepts the empty password and no other.
  if (state == TPDFEncrypted::peDecrypted) return Password.empty();
  if (state == TPDFEncrypted::peUnknownEncryption) return false;
  const std::vector<std::string> forms = FEncryption.Algorithm == TPDFEncryptionAlgorithm::eaAES256
                                             ? std::vector<std::string>{AES256PasswordBytes(Password)}
                                             : LegacyPasswordForms(Password);
  for (const std::string& form : forms) {
    // Stops at the first form that fits, so FEncryptionKey is left holding the key made from that
    // form.
    if (CheckPasswordBytes(form, Owner)) return true;
  }
  return false;
}

bool TPDFSecurityHandler::CheckPasswordBytes(const std::string& Password, bool Owner) {
  const TPDFEncrypted state = Encrypted();
  if (state == TPDFEncrypted::peDecrypted) return Password.empty();
  if (state == TPDFEncrypted::peUnknownEncryption) return false;
  if (FEncryption.Algorithm == TPDFEncryptionAlgorithm::eaAES256) {
    SetStrengthFromLength();
    // Cut here too, because TryPasswordBytes passes bytes that have not gone through
    // AES256PasswordBytes.
    return CheckAES256(Password.substr(0, kAES256PasswordBytes), Owner);
  }
  return CheckLegacy(Password, Owner);
}

bool TPDFSecurityHandler::CheckLegacy(const std::string& Password, bool Owner) {
  const auto check = [&](int32_t Length) {
    // Length and strength must be set before the check, which reads the key size from them through
    // KeyBytes.
    FEncryption.Length = Length;
    SetStrengthFromLength();
    return Owner ? CheckLegacyOwner(Password) : CheckLegacyUser(Password);
  };
  if (!FEncryption.LengthAbsent) return check(FEncryption.Length);
  // The length that succeeds stays in FEncryption for later use. If a file without Length was
  // keyed with 16 bytes, the 5-byte key of the first check fails, the second check passes, and
  // Length remains 128.
  if (check(40) || check(128)) return true;
  // Refused: the dictionary reads as the standard has it.
  FEncryption.Length = 40;
  SetStrengthFromLength();
  return false;
}

namespace {

TPDFLegacyKeyInput LegacyInput(const TPDFEncryption& Encryption, int32_t KeyBytes, TPDFEncryptionStrength Strength,
                               const std::string& FileID) {
  TPDFLegacyKeyInput input;
  input.R = Encryption.R;
  input.KeyLength = KeyBytes;
  // The additional steps of revision 3 also apply to revision 2 when the key is not the standard
  // 40 bits. Only 40 bits with revision 2 goes without them.
  input.Rev3Steps = Strength != TPDFEncryptionStrength::esStd || Encryption.R > 2;
  input.O = Encryption.O;
  input.P = Encryption.P;
  input.FileID = FileID;
  input.EncryptMetadata = Encryption.EncryptMetadata;
  return input;
}

}  // namespace

// Any password yields some key, so the key alone proves nothing: the U entry is computed from it
// and compared with the one in the file. FEncryptionKey is overwritten even when the comparison
// fails.
bool TPDFSecurityHandler::CheckLegacyUser(const std::string& Password) {
  const TPDFLegacyKeyInput input = LegacyInput(FEncryption, KeyBytes(), FEncryptionStrength, FFileID);
  FEncryptionKey = ComputeFileKey(input, Password);
  FUserKey = ComputeUserEntry(input, FEncryptionKey);
  return MatchesUserEntry(FUserKey);
}

// The owner password unlocks the user password held in O; the file key is
// that of the user password.
bool TPDFSecurityHandler::CheckLegacyOwner(const std::string& Password) {
  const TPDFLegacyKeyInput input = LegacyInput(FEncryption, KeyBytes(), FEncryptionStrength, FFileID);
  FOwnerKey = ComputeOwnerKey(input, Password);
  // A wrong owner password is not noticed while O is being unlocked; it recovers a meaningless
  // user password, which then fails against U.
  return CheckLegacyUser(RecoverUserPassword(input, FOwnerKey));
}

bool TPDFSecurityHandler::MatchesUserEntry(const std::string& Computed) const {
  const std::string& u = FEncryption.U;
  // The same case in which LegacyInput leaves Rev3Steps off, so the two conditions have to change
  // together. Here U is compared whole.
  if (FEncryption.Length == 40 && FEncryption.R < 3) return Computed == u;
  // Revision 3 and later define only the first 16 bytes of U.
  return u.size() >= 16 && Computed.size() >= 16 && Computed.compare(0, 16, u, 0, 16) == 0;
}

bool TPDFSecurityHandler::CheckAES256(const std::string& Password, bool Owner) {
  // Unlike the older algorithms, the file key is not made from the password but stored wrapped in
  // UE or OE. The owner path also passes U, because the owner hash includes it. An empty result
  // means a refused password and leaves FEncryptionKey unchanged.
  std::string fileKey = UnwrapAES256FileKey(FEncryption.R, Password, Owner ? FEncryption.O : FEncryption.U,
                                            Owner ? FEncryption.OE : FEncryption.UE,
                                            Owner ? FEncryption.U : std::string());
  if (fileKey.empty()) return false;
  FEncryptionKey = std::move(fileKey);
  // Perms holds P again under the file key; when it decrypts to a plausible
  // block its P is taken. The permission sets keep the dictionary's P.
  DecryptPerms(FEncryptionKey, FEncryption.Perms, FEncryption.P);
  return true;
}

std::string TPDFSecurityHandler::CryptObjectData(int32_t ObjNum, int32_t GenNum) const {
  return ObjectKey(FIndObjEncKey, ObjNum, GenNum);
}

// An empty result tells the callers to leave the object as it is. AES-256 uses the file key for
// all objects; the older algorithms mix in both numbers, so these must be the ones under which the
// object was stored, not those of a later renumbering.
std::string TPDFSecurityHandler::ObjectKey(const std::string& BaseKey, int32_t ObjNum, int32_t GenNum) const {
  if (ObjNum == FEncryption.DictionaryObjNum || BaseKey.empty()) return {};
  if (FEncryption.Algorithm == TPDFEncryptionAlgorithm::eaAES256) return BaseKey;
  return LegacyObjectKey(BaseKey, ObjNum, GenNum, FEncryption.Algorithm == TPDFEncryptionAlgorithm::eaAES128);
}

// Nothing here marks an object as done, so pass each one once. RC4 is its own inverse, and a
// second pass would bring the ciphertext back.
void TPDFSecurityHandler::DecryptObject(int32_t ObjNum, int32_t GenNum, TPDFObject* Obj) const {
  if (Obj == nullptr || !CanDecrypt()) return;
  const std::string key = CryptObjectData(ObjNum, GenNum);
  if (!key.empty()) DecryptStrings(key, Obj);
}

void TPDFSecurityHandler::DecryptStrings(const std::string& Key, TPDFObject* Obj) const {
  if (!FIsUserPassword && !FIsOwnerPassword) return;
  if (Key.empty()) return;
  int undecryptable = 0;
  CryptTree(Key, Obj, true, 0, undecryptable);
  // Failures are gathered over the whole tree into one warning, such as "1 string does not
  // decrypt; left empty" or "3 strings do not decrypt; left empty".
  if (undecryptable > 0) {
    AddWarning(Obj, TPDFWarningKind::wkSecurity,
               std::to_string(undecryptable) + (undecryptable == 1 ? " string does" : " strings do") +
                   " not decrypt; left empty");
  }
}

// Needs an accepted password like decryption does, and replaces the plain text in Obj itself. The
// counter only fills the parameter, since encrypting does not add to it.
void TPDFSecurityHandler::EncryptStrings(const std::string& Key, TPDFObject* Obj) const {
  if (!FIsUserPassword && !FIsOwnerPassword) return;
  if (Key.empty()) return;
  int unused = 0;
  CryptTree(Key, Obj, false, 0, unused);
}

void TPDFSecurityHandler::CryptTree(const std::string& Key, TPDFObject* Obj, bool Decrypt, int Depth,
                                    int& Undecryptable) const {
  if (Obj == nullptr || Depth > kMaxDecryptDepth) return;
  switch (Obj->SpyType()) {
    case 'D': {
      const auto* dict = static_cast<TPDFDictionary*>(Obj);
      for (int32_t i = 0; i < dict->Count(); ++i)
        CryptTree(Key, dict->GetEntry(i).Value, Decrypt, Depth + 1, Undecryptable);
      break;
    }
    case 'A': {
      const auto* array = static_cast<TPDFArray*>(Obj);
      for (int32_t i = 0; i < array->Count(); ++i) CryptTree(Key, array->GetItem(i), Decrypt, Depth + 1, Undecryptable);
      break;
    }
    // Lower-case s is a string, upper-case S a stream.
    case 's':
      if (!FEncryption.StrFIdentity) CryptString(Key, static_cast<TPDFString*>(Obj), Decrypt, Undecryptable);
      break;
    case 'S': {
      auto* stream = static_cast<TPDFStream*>(Obj);
      const std::string type = stream->Dictionary()->DictType();
      // A cross-reference stream is stored plain, as it must be readable before the encryption
      // dictionary is found. Leaving here also skips the strings in the stream's dictionary.
      if (type == "XRef" || (type == "Metadata" && !FEncryption.EncryptMetadata)) break;
      CryptStream(Key, stream, Decrypt);
      // The data followed StmF or the stream's own filter; the strings in its dictionary follow
      // StrF.
      CryptTree(Key, stream->Dictionary(), Decrypt, Depth + 1, Undecryptable);
      break;
    }
    // References are not followed: the key belongs to one object number, so the target needs a
    // call of its own.
    default: break;
  }
}

// A string is short: what a damaged one decrypts to is more likely noise in
// a title or a field than text, so it is left empty.
void TPDFSecurityHandler::CryptString(const std::string& Key, TPDFString* String, bool Decrypt,
                                      int& Undecryptable) const {
  if (!Decrypt) {
    String->SetTo(EncryptData(Key, String->AsString()));
    return;
  }
  TAESRecovery plain = DecryptData(Key, String->AsString());
  if (plain.Damaged()) {
    // A string that was empty in the file has lost nothing and is not counted.
    if (!String->AsString().empty()) ++Undecryptable;
    plain.Plain.clear();
  }
  String->SetTo(std::move(plain.Plain));
}

// A crypt filter of the stream's own overrides StmF: Identity keeps the data.
void TPDFSecurityHandler::CryptStream(const std::string& Key, TPDFStream* Stream, bool Decrypt) const {
  bool crypt = !FEncryption.StmFIdentity;
  std::string ownFilter;
  // Works in both directions: with StmF Identity, a stream naming StdCF is still processed, and
  // with StmF StdCF, a Crypt filter without a Name leaves the data untouched.
  if (OwnCryptFilter(Stream->Dictionary(), ownFilter)) crypt = ownFilter != "Identity";
  if (!crypt) return;
  if (!Decrypt) {
    Stream->SetStream(EncryptData(Key, Stream->Stream()));
    return;
  }
  // A damaged end must not cost the stream what decrypts before it: a
  // content stream keeps its text, a compressed one what inflates.
  TAESRecovery plain = DecryptData(Key, Stream->Stream());
  // One warning at most, the gravest first. None of them stops the method: whatever was recovered
  // becomes the stream's data at the end.
  if (plain.Undecryptable) {
    AddWarning(Stream, TPDFWarningKind::wkSecurity, "stream data does not decrypt; the stream is left empty");
  } else if (plain.PartialBlock) {
    AddWarning(Stream, TPDFWarningKind::wkSecurity,
               "stream data ends inside an AES block; what the whole blocks decrypt to is kept");
  } else if (plain.BadPadding) {
    AddWarning(Stream, TPDFWarningKind::wkSecurity,
               "stream data has a damaged AES padding; the data before it is kept");
  }
  Stream->SetStream(std::move(plain.Plain));
}

// RC4 keeps the size, whereas AES data in a PDF starts with a 16-byte initialization vector and is
// padded to whole blocks, so 20 bytes become 48.
std::string TPDFSecurityHandler::EncryptData(const std::string& Key, const std::string& Data) const {
  if (FEncryption.Algorithm == TPDFEncryptionAlgorithm::eaRC4) return RC4Crypt(Key, Data);
  return AESEncryptWithIV(Key, Data);
}

TAESRecovery TPDFSecurityHandler::DecryptData(const std::string& Key, const std::string& Data) const {
  if (FEncryption.Algorithm != TPDFEncryptionAlgorithm::eaRC4) return AESDecryptRecovering(Key, Data);
  // RC4 turns any bytes into some output and cannot detect damage, so the damage marks stay as a
  // new result has them and the warnings above concern AES.
  TAESRecovery result;
  result.Plain = RC4Crypt(Key, Data);
  return result;
}

}  // namespace pdf
