/*
 * Forwards to the engine's security handler and remembers the last accepted password and file key.
 */
#include "pdf/api/smart_crypt.h"

namespace pdf {

TSmartPDFCrypt::TSmartPDFCrypt(const TSmartPDFEncryption& Parm, TSmartPDFEncrypted Encrypted, const std::string& FileID)
    : FEncrypted(Encrypted) {
  FHandler.SetEncryption(Parm, FileID);
}

void TSmartPDFCrypt::SetPassword(const std::string& NewPassword) {
  if (!FHandler.TryPasswordBytes(NewPassword)) {
    FPassword.clear();
    return;
  }
  // The prefix keeps an accepted empty password distinguishable from none.
  FPassword = "!" + NewPassword;
  FIndObjEncKey = FHandler.EncryptionKey();
}

}  // namespace pdf
