/*
 * Connects the reader to the security handler and looks up the main dictionaries through both. The
 * constructor hooks into the reader, reads the encryption entries, builds the handler from them
 * and tries the first password; from then on, objects parsed from the file pass through
 * DecryptParsed. ReadCatalog fetches the root and the page tree, and ReadAcroForm starts from that
 * root, so it must run second. The dictionaries are borrowed from the reader's own structure, so
 * the reader must outlive this object.
 */
#include "pdf/api/smart_info.h"

#include "pdf/core/object_cast.h"

namespace pdf {

TSmartPDFInfo::TSmartPDFInfo(TSmartPDFReader& Reader, const std::string& InitialPassword, bool NoBasic)
    : FReader(Reader), FVersion(Reader.Version()) {
  FReader.OnObjectDecrypt = [this](int32_t ObjNum, int32_t GenNum, TPDFObject* Obj) {
    DecryptParsed(ObjNum, GenNum, Obj);
  };
  ReadEncryption();
  // Needs the results of ReadEncryption. While FCrypt is still null the hook does nothing, so the
  // encryption dictionary and the file identifier are read as they stand in the file.
  FCrypt = std::make_unique<TSmartPDFCrypt>(FEncryption, FEncrypted, GetFileID());
  FCrypt->SetPassword(InitialPassword);
  // What was cached before this point was parsed without a key; dropping it makes later fetches go
  // through the hook.
  if (FCrypt->Unlocked()) FReader.ClearCache();
  if (NoBasic && (FEncrypted == TSmartPDFEncrypted::spDecrypted ||
                  (FEncrypted == TSmartPDFEncrypted::spEncrypted && CheckPassword(InitialPassword)))) {
    FPassword = InitialPassword;
    GetBasic();
  }
}

// The hook captures this, so it must not stay behind in the reader, which lives on.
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
  FCrypt->DecryptObjectValues(FCrypt->GetObjectKey(ObjNum, GenNum), Obj);
}

void TSmartPDFInfo::ReadEncryption() {
  FEncryptDict = FReader.FindDict("Encrypt");
  FEncryption = ReadStandardEncryption(FEncryptDict);
  if (const TPDFIndRef* ref = FReader.FindDictRef("Encrypt")) FEncryption.DictionaryObjNum = ref->ObjNum;
  if (FEncryptDict == nullptr) {
    FEncrypted = TSmartPDFEncrypted::spDecrypted;
    return;
  }
  // A version the handler cannot decrypt still marks the file as encrypted:
  // no password opens it then.
  const TPDFNumeric* v = NumericOf(FEncryptDict->FindValueByKeyName("V", false));
  // A V of 4 gives spEncrypted; a V of 0, or one that is missing or no number, gives
  // spUnknownEncryption, for which DecryptParsed leaves objects alone.
  FEncrypted = v != nullptr && v->AsInteger() != 0 ? TSmartPDFEncrypted::spEncrypted
                                                   : TSmartPDFEncrypted::spUnknownEncryption;
}

void TSmartPDFInfo::ReadCatalog() {
  if (FReader.TrailerDict() == nullptr) return;
  FRootRef = FReader.FindDictRef("Root");
  FRootDict = FReader.FindDict("Root");
  FInfoRef = FReader.FindDictRef("Info");
  FInfoDict = FReader.FindDict("Info");
  // Cleared first, so that an early return below cannot leave values from an earlier read.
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
  // Without the type Pages the dictionary is kept, but the count stays 0.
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

// Stores the password without a test, so Password() may give one that opens nothing; CheckPassword
// tells.
void TSmartPDFInfo::SetPassword(const std::string& Password) {
  FPassword = Password;
  FCrypt->SetPassword(Password);
  // Objects parsed under another key (or none) must be read again.
  FReader.ClearCache();
  ReadCatalog();
}

// Uses the same object key as DecryptParsed but none of its checks, so the caller decides whether
// Obj is to be encrypted.
void TSmartPDFInfo::CryptObject(TPDFObject* Obj, int32_t ObjNum, int32_t GenNum) {
  FCrypt->EncryptObjectValues(FCrypt->GetObjectKey(ObjNum, GenNum), Obj);
}

bool TSmartPDFInfo::IsOwnerPassword() { return FCrypt->IsOwnerPassword(FPassword); }

}  // namespace pdf
