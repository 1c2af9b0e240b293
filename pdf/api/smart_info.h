// TSmartPDFInfo: the document-level entries of a file read in place: the
// catalog, the document information, the page tree root with its page count,
// the interactive form, the encryption dictionary and the file identifier.
// It owns the security handler and decrypts, through the reader's hook, each
// object the reader parses once a password has been accepted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/api/smart_crypt.h"
#include "pdf/api/smart_reader.h"

namespace pdf {

class TSmartPDFInfo {
 public:
  // With NoBasic and a password that opens the file (or no encryption), the
  // catalog and the form are read at once; otherwise SetPassword and
  // GetBasic read them.
  TSmartPDFInfo(TSmartPDFReader& Reader, const std::string& InitialPassword, bool NoBasic);
  TSmartPDFInfo(const TSmartPDFInfo&) = delete;
  TSmartPDFInfo& operator=(const TSmartPDFInfo&) = delete;
  ~TSmartPDFInfo();

  void GetBasic();
  bool CheckPassword(const std::string& Password);
  // Sets the password of the handler and reads the catalog again.
  void SetPassword(const std::string& Password);
  bool IsOwnerPassword();
  // Encrypts Obj with the key of object ObjNum GenNum.
  void CryptObject(TPDFObject* Obj, int32_t ObjNum, int32_t GenNum);

  int32_t PageCount() const { return FPageCount; }
  const std::string& Version() const { return FVersion; }
  TSmartPDFEncrypted Encrypted() const { return FEncrypted; }
  const TSmartPDFEncryption& Encryption() const { return FEncryption; }
  const std::string& Password() const { return FPassword; }
  int32_t FormFieldCount() const { return FFieldCount; }
  TPDFDictionary* RootDict() const { return FRootDict; }
  TPDFDictionary* InfoDict() const { return FInfoDict; }
  TPDFDictionary* PagesDict() const { return FPagesDict; }
  TSmartPDFCrypt& Crypt() { return *FCrypt; }

 private:
  void ReadEncryption();
  void ReadCatalog();
  void ReadAcroForm();
  std::string GetFileID() const;
  void DecryptParsed(int32_t ObjNum, int32_t GenNum, TPDFObject* Obj);

  int32_t FPageCount = 0;
  TPDFDictionary* FRootDict = nullptr;
  TPDFIndRef* FRootRef = nullptr;
  TPDFDictionary* FInfoDict = nullptr;
  TPDFIndRef* FInfoRef = nullptr;
  TPDFDictionary* FPagesDict = nullptr;
  TPDFIndRef* FPagesRef = nullptr;
  TPDFDictionary* FEncryptDict = nullptr;
  TPDFDictionary* FAcroFormDict = nullptr;
  TSmartPDFReader& FReader;
  std::string FVersion;
  TSmartPDFEncrypted FEncrypted = TSmartPDFEncrypted::spDecrypted;
  TSmartPDFEncryption FEncryption;
  std::string FPassword;
  int32_t FFieldCount = 0;
  std::unique_ptr<TSmartPDFCrypt> FCrypt;
};

}  // namespace pdf
