#include "pdf/api/smart_info.h"

#include "pdf/core/object_cast.h"

namespace pdf {

namespace {

std::string NameText(const TPDFObject* Obj) {
  const TPDFName* name = NameOf(Obj);
  return name != nullptr ? name->Name() : std::string();
}

int32_t IntegerEntry(const TPDFDictionary* Dict, const char* Key) {
  const TPDFNumeric* value = NumericOf(Dict->FindValueByKeyName(Key, false));
  return value != nullptr ? value->AsInteger() : 0;
}

std::string StringEntry(const TPDFDictionary* Dict, const char* Key) {
  const TPDFString* value = StringOf(Dict->FindValueByKeyName(Key, false));
  return value != nullptr ? value->AsString() : std::string();
}

// P written signed or unsigned gives the same 32 bits.
uint32_t PermissionEntry(const TPDFDictionary* Dict) {
  const TPDFNumeric* value = NumericOf(Dict->FindValueByKeyName("P", false));
  if (value == nullptr) return 0;
  const double number = value->AsDouble();
  if (!(number >= -2147483648.0 && number <= 4294967295.0)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(number));
}

// The crypt filter StdCF when both StrF and StmF name it.
const TPDFDictionary* StandardCryptFilter(const TPDFDictionary* Dict) {
  if (NameText(Dict->FindValueByKeyName("StrF", false)) != "StdCF" ||
      NameText(Dict->FindValueByKeyName("StmF", false)) != "StdCF")
    return nullptr;
  const TPDFDictionary* cf = DictionaryOf(Dict->FindValueByKeyName("CF", true));
  return cf != nullptr ? DictionaryOf(cf->FindValueByKeyName("StdCF", true)) : nullptr;
}

}  // namespace

TSmartPDFInfo::TSmartPDFInfo(TSmartPDFReader& Reader, const std::string& InitialPassword, bool NoBasic)
    : FReader(Reader), FVersion(Reader.Version()) {
  FReader.OnObjectDecrypt = [this](int32_t ObjNum, int32_t GenNum, TPDFObject* Obj) {
    DecryptParsed(ObjNum, GenNum, Obj);
  };
  ReadEncryption();
  FCrypt = std::make_unique<TSmartPDFCrypt>(FEncryption, FEncrypted, GetFileID());
  FCrypt->SetPassword(InitialPassword);
  if (FCrypt->Unlocked()) FReader.ClearCache();
  if (NoBasic && (FEncrypted == TSmartPDFEncrypted::spDecrypted ||
                  (FEncrypted == TSmartPDFEncrypted::spEncrypted && CheckPassword(InitialPassword)))) {
    FPassword = InitialPassword;
    GetBasic();
  }
}

TSmartPDFInfo::~TSmartPDFInfo() { FReader.OnObjectDecrypt = nullptr; }

std::string TSmartPDFInfo::GetFileID() const {
  const TPDFDictionary* trailer = FReader.TrailerDict();
  const TPDFArray* ids = trailer != nullptr ? ArrayOf(Resolved(trailer->FindValueByKeyName("ID", false))) : nullptr;
  const TPDFString* first = ids != nullptr ? StringOf(ids->GetItem(0)) : nullptr;
  return first != nullptr ? first->AsString() : std::string();
}

// Each object is parsed afresh from the file, so decrypting it here never
// touches an object already handed out.
void TSmartPDFInfo::DecryptParsed(int32_t ObjNum, int32_t GenNum, TPDFObject* Obj) {
  if (FCrypt == nullptr || FEncrypted != TSmartPDFEncrypted::spEncrypted || !FCrypt->Unlocked()) return;
  if (ObjNum == FEncryptObjNum) return;
  FCrypt->DecryptObjectValues(FCrypt->GetObjectKey(ObjNum, GenNum), Obj);
}

void TSmartPDFInfo::ReadEncryption() {
  FEncryption = TSmartPDFEncryption();
  if (const TPDFIndRef* ref = FReader.FindDictRef("Encrypt")) FEncryptObjNum = ref->ObjNum;
  FEncryptDict = FReader.FindDict("Encrypt");
  if (FEncryptDict == nullptr) {
    FEncrypted = TSmartPDFEncrypted::spDecrypted;
    return;
  }
  const TPDFDictionary* d = FEncryptDict;
  const int32_t v = IntegerEntry(d, "V");
  const int32_t r = IntegerEntry(d, "R");
  const int32_t length = IntegerEntry(d, "Length");
  const auto take = [&](bool AES256) {
    FEncryption.R = r;
    FEncryption.V = v;
    FEncryption.O = StringEntry(d, "O");
    FEncryption.U = StringEntry(d, "U");
    FEncryption.P = PermissionEntry(d);
    if (!AES256) return;
    FEncryption.OE = StringEntry(d, "OE");
    FEncryption.UE = StringEntry(d, "UE");
    FEncryption.Perms = StringEntry(d, "Perms");
  };
  if (NameText(d->FindValueByKeyName("Filter", false)) == "Standard") {
    const TPDFDictionary* stdCF = StandardCryptFilter(d);
    const TPDFNumeric* cfLength = stdCF != nullptr ? NumericOf(stdCF->FindValueByKeyName("Length", false)) : nullptr;
    const std::string cfm = stdCF != nullptr ? NameText(stdCF->FindValueByKeyName("CFM", false)) : std::string();
    if ((v == 1 || v == 2) && (r == 2 || r == 3)) {
      take(false);
      FEncryption.Length = v > 1 || r == 3 ? length : 40;
    } else if (v == 4 && r == 4) {
      if (const TPDFBoolean* em = BooleanOf(d->FindValueByKeyName("EncryptMetadata", false)))
        FEncryption.EncryptMetadata = em->AsBoolean();
      if (cfm == "AESV2") {
        take(false);
        FEncryption.Algorithm = TSmartPDFEncryptionAlgorithm::eaAES;
        FEncryption.Length = cfLength != nullptr ? cfLength->AsInteger() : 128;
      } else if (cfm == "V2") {
        take(false);
        FEncryption.Length = cfLength != nullptr ? cfLength->AsInteger() : 40;
      }
    } else if (v == 5 && (r == 5 || r == 6) && cfm == "AESV3") {
      take(true);
      FEncryption.Algorithm = TSmartPDFEncryptionAlgorithm::eaAES;
      FEncryption.Length = cfLength != nullptr ? cfLength->AsInteger() : 32;
      if (FEncryption.Length == 256) FEncryption.Length = 32;
    }
  }
  FEncrypted = v != 0 ? TSmartPDFEncrypted::spEncrypted : TSmartPDFEncrypted::spUnknownEncryption;
}

void TSmartPDFInfo::ReadCatalog() {
  if (FReader.TrailerDict() == nullptr) return;
  FRootRef = FReader.FindDictRef("Root");
  FRootDict = FReader.FindDict("Root");
  FInfoRef = FReader.FindDictRef("Info");
  FInfoDict = FReader.FindDict("Info");
  FPagesRef = nullptr;
  FPagesDict = nullptr;
  FPageCount = 0;
  if (FRootDict == nullptr) return;
  TPDFObject* pages = FRootDict->FindValueByKeyName("Pages", false);
  if (TPDFIndRef* ref = IndRefOf(pages)) {
    FPagesRef = ref;
    pages = FReader.GetObject(ref->ObjNum, nullptr);
  }
  FPagesDict = DictionaryOf(pages);
  if (FPagesDict == nullptr || FPagesDict->DictType() != "Pages") return;
  TPDFObject* count = FPagesDict->FindValueByKeyName("Count", false);
  if (const TPDFIndRef* ref = IndRefOf(count)) count = FReader.GetObject(ref->ObjNum, nullptr);
  const TPDFNumeric* number = NumericOf(count);
  FPageCount = number != nullptr ? number->AsInteger() : 0;
}

void TSmartPDFInfo::ReadAcroForm() {
  FAcroFormDict = nullptr;
  FFieldCount = 0;
  if (FRootDict == nullptr) return;
  TPDFObject* form = FRootDict->FindValueByKeyName("AcroForm", false);
  if (const TPDFIndRef* ref = IndRefOf(form)) form = FReader.GetObject(ref->ObjNum, nullptr);
  FAcroFormDict = DictionaryOf(form);
  if (FAcroFormDict == nullptr) return;
  TPDFObject* fields = FAcroFormDict->FindValueByKeyName("Fields", false);
  if (const TPDFIndRef* ref = IndRefOf(fields)) fields = FReader.GetObject(ref->ObjNum, nullptr);
  if (const TPDFArray* array = ArrayOf(fields)) FFieldCount = array->Count();
}

void TSmartPDFInfo::GetBasic() {
  ReadCatalog();
  ReadAcroForm();
}

bool TSmartPDFInfo::CheckPassword(const std::string& Password) {
  return FCrypt->IsUserPassword(Password) || FCrypt->IsOwnerPassword(Password);
}

void TSmartPDFInfo::SetPassword(const std::string& Password) {
  FPassword = Password;
  FCrypt->SetPassword(Password);
  // Objects parsed under another key (or none) must be read again.
  FReader.ClearCache();
  ReadCatalog();
}

void TSmartPDFInfo::CryptObject(TPDFObject* Obj, int32_t ObjNum, int32_t GenNum) {
  FCrypt->EncryptObjectValues(FCrypt->GetObjectKey(ObjNum, GenNum), Obj);
}

bool TSmartPDFInfo::IsOwnerPassword() { return FCrypt->IsOwnerPassword(FPassword); }

}  // namespace pdf
