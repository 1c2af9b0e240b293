#include "pdf/api/smart_crypt.h"

#include <algorithm>

#include "pdf/core/md5.h"
#include "pdf/document/aes.h"
#include "pdf/document/rc4.h"
#include "pdf/document/security_keys.h"

namespace pdf {

namespace {

constexpr int kMaxWalkDepth = 512;
constexpr size_t kAES256PasswordBytes = 127;

}  // namespace

TSmartPDFCrypt::TSmartPDFCrypt(const TSmartPDFEncryption& Parm, TSmartPDFEncrypted Encrypted,
                               const std::string& FileID)
    : FEncryption(Parm), FEncrypted(Encrypted), FFileID(FileID) {
  DecodePermissions(Parm.P);
}

void TSmartPDFCrypt::DecodePermissions(uint32_t P) {
  FPermKey = P;
  FMalformedPermKey = P < 65536;
  using P1 = TSmartPDFPermission;
  using P2 = TSmartPDFExtraPermission;
  const std::pair<uint32_t, P1> basic[] = {{4, P1::spCanPrint}, {8, P1::spCanChange}, {16, P1::spCanCopy},
                                           {32, P1::spCanAddNotes}};
  const std::pair<uint32_t, P2> extra[] = {{256, P2::spCanFillFields}, {512, P2::spCanCopyAccess},
                                           {1024, P2::spCanAssemble}, {2048, P2::spCanPrintFull}};
  for (const auto& [bit, member] : basic)
    if (P & bit) FPermissions.Include(member);
  for (const auto& [bit, member] : extra)
    if (P & bit) FExtraPermissions.Include(member);
}

void TSmartPDFCrypt::ChooseStrength() {
  const int32_t length = FEncryption.Length;
  using S = TSmartPDFEncryptionStrength;
  if (FEncryption.Algorithm == TSmartPDFEncryptionAlgorithm::eaAES) {
    FEncryptionStrength = length == 32 ? S::ssAES256Bit : S::ssAES128Bit;
    // Revisions 5 and 6 only know AES-256, whatever the crypt filter's Length says.
    if (FEncryption.V == 5) FEncryptionStrength = S::ssAES256Bit;
  } else if (length == 40) {
    FEncryptionStrength = S::ssStd;
  } else if (length < 40 || length >= 128) {
    FEncryptionStrength = S::ss128Bit;
  } else {
    FEncryptionStrength = S::ssVariable;
  }
}

int32_t TSmartPDFCrypt::KeyBytes() const {
  switch (FEncryptionStrength) {
    case TSmartPDFEncryptionStrength::ss128Bit:
    case TSmartPDFEncryptionStrength::ssAES128Bit: return 16;
    case TSmartPDFEncryptionStrength::ssVariable: return FEncryption.Length / 8;
    default: return 5;
  }
}

bool TSmartPDFCrypt::CheckLegacyUser(const std::string& Password) {
  TPDFLegacyKeyInput input;
  input.R = FEncryption.R;
  input.KeyLength = KeyBytes();
  input.Rev3Steps = FEncryptionStrength != TSmartPDFEncryptionStrength::ssStd || FEncryption.R > 2;
  input.O = FEncryption.O;
  input.P = FEncryption.P;
  input.FileID = FFileID;
  input.EncryptMetadata = FEncryption.EncryptMetadata;
  FEncryptionKey = ComputeFileKey(input, Password);
  const std::string computed = ComputeUserEntry(input, FEncryptionKey);
  const std::string& u = FEncryption.U;
  if (FEncryption.Length == 40 && FEncryption.R < 3) return computed == u;
  return u.size() >= 16 && computed.size() >= 16 && computed.compare(0, 16, u, 0, 16) == 0;
}

bool TSmartPDFCrypt::CheckAES256(const std::string& PasswordIn, bool Owner) {
  std::string key = UnwrapAES256FileKey(FEncryption.R, PasswordIn.substr(0, kAES256PasswordBytes),
                                        Owner ? FEncryption.O : FEncryption.U, Owner ? FEncryption.OE : FEncryption.UE,
                                        Owner ? FEncryption.U : std::string());
  if (key.empty()) return false;
  FEncryptionKey = std::move(key);
  DecryptPerms(FEncryptionKey, FEncryption.Perms, FEncryption.P);
  return true;
}

bool TSmartPDFCrypt::IsUserPassword(const std::string& Password) {
  if (FEncrypted == TSmartPDFEncrypted::spDecrypted) return Password.empty();
  if (FEncrypted == TSmartPDFEncrypted::spUnknownEncryption) return false;
  ChooseStrength();
  if (FEncryptionStrength == TSmartPDFEncryptionStrength::ssAES256Bit) return CheckAES256(Password, false);
  return CheckLegacyUser(Password);
}

bool TSmartPDFCrypt::IsOwnerPassword(const std::string& Password) {
  if (FEncrypted == TSmartPDFEncrypted::spDecrypted) return Password.empty();
  if (FEncrypted == TSmartPDFEncrypted::spUnknownEncryption) return false;
  ChooseStrength();
  if (FEncryptionStrength == TSmartPDFEncryptionStrength::ssAES256Bit) return CheckAES256(Password, true);
  TPDFLegacyKeyInput input;
  input.R = FEncryption.R;
  input.KeyLength = KeyBytes();
  input.Rev3Steps = FEncryptionStrength != TSmartPDFEncryptionStrength::ssStd || FEncryption.R > 2;
  input.O = FEncryption.O;
  return CheckLegacyUser(RecoverUserPassword(input, Password));
}

void TSmartPDFCrypt::SetPassword(const std::string& NewPassword) {
  if (IsUserPassword(NewPassword) || IsOwnerPassword(NewPassword)) {
    FPassword = "!" + NewPassword;
    FIndObjEncKey = FEncryptionKey;
  } else {
    FPassword.clear();
  }
}

std::string TSmartPDFCrypt::GetObjectKey(int32_t ObjNum, int32_t GenNum) const {
  if (FEncryptionStrength == TSmartPDFEncryptionStrength::ssAES256Bit) return FIndObjEncKey;
  return LegacyObjectKey(FIndObjEncKey, ObjNum, GenNum, FEncryption.Algorithm == TSmartPDFEncryptionAlgorithm::eaAES);
}

std::string TSmartPDFCrypt::Crypt(const std::string& Key, const std::string& Data, bool Decrypt) const {
  if (Key.empty()) return Data;
  if (FEncryption.Algorithm == TSmartPDFEncryptionAlgorithm::eaRC4) return RC4Crypt(Key, Data);
  return Decrypt ? AESDecryptWithIV(Key, Data) : AESEncryptWithIV(Key, Data);
}

void TSmartPDFCrypt::Walk(const std::string& Key, TPDFObject* Obj, bool Decrypt, int Depth) const {
  if (Obj == nullptr || Depth > kMaxWalkDepth) return;
  switch (Obj->SpyType()) {
    case 'D': {
      const auto* dict = static_cast<TPDFDictionary*>(Obj);
      for (int32_t i = 0; i < dict->Count(); ++i) Walk(Key, dict->GetEntry(i).Value, Decrypt, Depth + 1);
      break;
    }
    case 'A': {
      const auto* array = static_cast<TPDFArray*>(Obj);
      for (int32_t i = 0; i < array->Count(); ++i) Walk(Key, array->GetItem(i), Decrypt, Depth + 1);
      break;
    }
    case 's': {
      auto* string = static_cast<TPDFString*>(Obj);
      string->SetTo(Crypt(Key, string->AsString(), Decrypt));
      break;
    }
    case 'S': {
      auto* stream = static_cast<TPDFStream*>(Obj);
      const std::string type = stream->Dictionary()->DictType();
      if (Decrypt && (type == "XRef" || (type == "Metadata" && !FEncryption.EncryptMetadata))) break;
      stream->SetStream(Crypt(Key, stream->Stream(), Decrypt));
      Walk(Key, stream->Dictionary(), Decrypt, Depth + 1);
      break;
    }
    default: break;
  }
}

void TSmartPDFCrypt::DecryptObjectValues(const std::string& Key, TPDFObject* Obj) const { Walk(Key, Obj, true, 0); }

void TSmartPDFCrypt::EncryptObjectValues(const std::string& Key, TPDFObject* Obj) const { Walk(Key, Obj, false, 0); }

}  // namespace pdf
