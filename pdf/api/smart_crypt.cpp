#include "pdf/api/smart_crypt.h"

namespace pdf {

TSmartPDFCrypt::TSmartPDFCrypt(const TSmartPDFEncryption& Parm, TSmartPDFEncrypted Encrypted, const std::string& FileID)
    : FEncrypted(Encrypted) {
  FHandler.SetEncryption(Parm, FileID);
}

void TSmartPDFCrypt::SetPassword(const std::string& NewPassword) {
  FPassword = FHandler.TryPasswordBytes(NewPassword) ? "!" + NewPassword : std::string();
}

}  // namespace pdf
