// The direct-access file operations of the API object: one page of a PDF
// file read in place, without loading it as a document.
#include <exception>

#include "pdf/api/engine_api.h"
#include "pdf/api/smart_document.h"
#include "pdf/api/smart_info.h"
#include "pdf/api/smart_reader.h"
#include "pdf/core/wide_file_stream.h"
#include "pdf/document/security_handler.h"

namespace pdf {

namespace {

// Accepts Password in the byte form the file's revision hashes: UTF-8 after
// SASLprep for revisions 5 and 6, else PDFDocEncoding or code page 1252.
bool OpenWithPassword(TSmartPDFInfo& Info, const std::u16string& Password) {
  // A file already in the decrypted state needs no password: the one given is ignored and an empty
  // one is set.
  if (Info.Encrypted() == TSmartPDFEncrypted::spDecrypted) {
    Info.SetPassword(std::string());
    return true;
  }
  // Past this point only spEncrypted remains; any other state is refused without trying a
  // password.
  if (Info.Encrypted() != TSmartPDFEncrypted::spEncrypted) return false;
  std::vector<std::string> forms = LegacyPasswordForms(Password);
  // Version 5 encryption replaces the legacy candidates with a single one, so the loop then runs
  // once.
  if (Info.Encryption().V == 5) forms = {AES256PasswordBytes(Password)};
  for (const std::string& form : forms) {
    if (Info.CheckPassword(form)) {
      // The form that matched is stored, not the caller's text, since only these bytes passed the
      // check.
      Info.SetPassword(form);
      return true;
    }
  }
  return false;
}

}  // namespace

// Read runs last, after the password is accepted and GetBasic has run. Stream, reader, info and
// document are locals, so the document and page reference die when this returns; Read must copy
// out what it wants to keep.
void TZadevORE::WithFilePage(const std::u16string& InputFileName, const std::u16string& Password, int32_t Page,
                             const std::function<void(TSmartPDFDocument&, TPDFIndRef*)>& Read) {
  FLastErrorCode = 0;
  try {
    TZadevOREWideFileStream stream(InputFileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    TSmartPDFReader reader(stream);
    if (reader.ErrorCode() != TSmartPDFErrorCode::ecNone) {
      FLastErrorCode = ErrNoPDF;
      return;
    }
    TSmartPDFInfo info(reader, std::string(), false);
    if (!OpenWithPassword(info, Password)) {
      // An empty fault text means the encryption itself is supported and only the password failed.
      FLastErrorCode = EncryptionFault(info.Encryption()).empty() ? ErrPassword : ErrEncryption;
      return;
    }
    info.GetBasic();
    TSmartPDFDocument document(reader);
    document.SetSmartInfo(&info);
    document.SetInstalledFonts(&FInstalledFonts);
    Read(document, document.FindPage(Page));
  } catch (const std::exception&) {
    // Exceptions thrown inside Read land here too, not just those from opening the file.
    FLastErrorCode = ErrCannotOpen;
  }
}

std::u16string TZadevORE::ExtractFilePageText(const std::u16string& InputFileName, const std::u16string& Password,
                                              int32_t Page, int32_t Options) {
  // Stays empty if WithFilePage stops before calling Read; FLastErrorCode then tells why.
  std::u16string result;
  WithFilePage(InputFileName, Password, Page, [&](TSmartPDFDocument& Document, TPDFIndRef* PageRef) {
    result = Document.ExtractPageText(PageRef, Options, FDATextExtractOptions);
  });
  return result;
}

std::string TZadevORE::ExtractFilePageContentToString(const std::u16string& InputFileName,
                                                      const std::u16string& Password, int32_t Page) {
  std::string result;
  WithFilePage(InputFileName, Password, Page, [&](TSmartPDFDocument& Document, TPDFIndRef* PageRef) {
    result = Document.GetPageContents(PageRef, nullptr);
  });
  return result;
}

}  // namespace pdf
