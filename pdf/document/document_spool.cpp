// The editing side's hooks of the engine document: objects whose text is
// replaced (in memory or in the spool file) and the keys of the encrypting
// side.
#include <limits>

#include "pdf/document/document.h"
#include "pdf/document/security_keys.h"
#include "platform/runtime/byte_order.h"

namespace pdf {

namespace {

// Object numbers are never negative: a record of this number is no one's.
constexpr int32_t kRetiredRecord = -1;
constexpr int64_t kRecordHead = 8;

}  // namespace

// Source must be the whole object text, opening with the object's own number, generation and obj,
// because DecodeObject turns anything else into null. Clearing FDecoded makes the next Obj() parse
// it; setting FDecrypted keeps Decrypt away from it.
bool TPDFDocument::Recode(int32_t ObjNum, const std::string& Source, bool Spool) {
  TPDFIndObj* indObj = FindObj(ObjNum);
  if (indObj == nullptr) return false;
  if (Spool) {
    const int64_t pos = AppendSpoolRecord(ObjNum, Source);
    if (pos < 0) return false;
    // The old record is retired only after the new one is written, so a failed append returns with
    // the object still reading its former text.
    if (indObj->FSpooled) RetireSpoolRecord(indObj->FSpoolPos);
    indObj->FSpoolPos = pos;
    indObj->FNewSource.clear();
  } else {
    if (indObj->FSpooled) RetireSpoolRecord(indObj->FSpoolPos);
    indObj->FSpoolPos = -1;
    indObj->FNewSource = Source;
  }
  indObj->FSpooled = Spool;
  indObj->FRecoded = true;
  indObj->FDecoded = false;
  indObj->FDecrypted = true;
  return true;
}

int64_t TPDFDocument::AppendSpoolRecord(int32_t ObjNum, const std::string& Data) {
  // FindSpoolRecord reads the length back as a signed 32-bit value, so a longer one would turn
  // negative and end its scan.
  if (Data.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return -1;
  try {
    if (FMainFS == nullptr) {
      FSpoolFile = platform::TAnonymousFile::Temporary();
      if (!FSpoolFile.Valid()) return -1;
      FTempFileName = FSpoolFile.Path();
      FMainFS = std::make_unique<platform::TFileStream>(FTempFileName, platform::fmOpenReadWrite);
      FLastDataPos = 0;
    }
    // The offset returned is that of the record's head. With 20 bytes of data, a record at 0 ends
    // at 28, where the next one starts.
    const int64_t pos = FMainFS->Seek(0, platform::TSeekOrigin::soEnd);
    std::string record;
    platform::AppendLE32(record, static_cast<uint32_t>(ObjNum));
    platform::AppendLE32(record, static_cast<uint32_t>(Data.size()));
    record += Data;
    FMainFS->WriteString(record);
    return pos;
  } catch (const std::exception&) {
    return -1;
  }
}

// Overwrites just the object number and leaves the length, so that a scan can still step over the
// record to those behind it.
void TPDFDocument::RetireSpoolRecord(int64_t Pos) {
  if (FMainFS == nullptr || Pos < 0) return;
  try {
    FMainFS->SetPosition(Pos);
    std::string retired;
    platform::AppendLE32(retired, static_cast<uint32_t>(kRetiredRecord));
    FMainFS->WriteString(retired);
  } catch (const std::exception&) {
    // The record keeps its number; the caller's newer one was written after it.
  }
}

std::string TPDFDocument::GetData(int32_t ObjNum) {
  // A negative number has to be turned away, since -1 would match the retired records.
  if (FTempFileName.empty() || FMainFS == nullptr || ObjNum < 0) return {};
  try {
    const int64_t size = FMainFS->GetSize();
    if (size == 0) return {};
    std::string data;
    const int64_t from = FLastDataPos >= 0 && FLastDataPos <= size ? FLastDataPos : 0;
    // The search starts behind the record found last and then wraps round, which keeps reading in
    // spool order short. With FLastDataPos at 28 it covers 28 to the end, then 0 to 28.
    if (FindSpoolRecord(ObjNum, from, size, data) || FindSpoolRecord(ObjNum, 0, from, data)) return data;
  } catch (const std::exception&) {
    // An unreadable spool holds nothing.
  }
  return {};
}

// From has to be the start of a record, as 0 and FLastDataPos are; from elsewhere, data bytes
// would be taken for a head.
bool TPDFDocument::FindSpoolRecord(int32_t ObjNum, int64_t From, int64_t To, std::string& Data) {
  const int64_t size = FMainFS->GetSize();
  int64_t pos = From;
  while (pos < To && size - pos >= kRecordHead) {
    char head[kRecordHead];
    FMainFS->SetPosition(pos);
    FMainFS->ReadBuffer(head, kRecordHead);
    const std::string_view fields(head, kRecordHead);
    const int64_t number = static_cast<int32_t>(platform::ReadLE32(fields, 0));
    const int64_t length = static_cast<int32_t>(platform::ReadLE32(fields, 4));
    // A length that runs past the file ends the records.
    if (length < 0 || length > size - pos - kRecordHead) return false;
    if (number == ObjNum) {
      Data.resize(static_cast<size_t>(length));
      FMainFS->ReadBuffer(Data.data(), length);
      FLastDataPos = pos + kRecordHead + length;
      return true;
    }
    pos += kRecordHead + length;
  }
  return false;
}

void TPDFDocument::DropSpool() {
  // The stream goes before the temporary file it was opened on. A null FMainFS makes the next
  // append create a new file.
  FMainFS.reset();
  FSpoolFile = {};
  FTempFileName.clear();
  FLastDataPos = 0;
}

void TPDFDocument::MakeAES256Keys(const std::u16string& UserPassword, const std::u16string& OwnerPassword, uint32_t P) {
  const std::string user = AES256PasswordBytes(UserPassword);
  const std::string owner = OwnerPassword.empty() ? user : AES256PasswordBytes(OwnerPassword);
  // The qualifier is needed because the member of the same name hides the free function.
  const TPDFAES256Keys keys = pdf::MakeAES256Keys(user, owner, P);
  FCachedEncryption = TPDFEncryption();
  FCachedEncryption.DictionaryPresent = true;
  FCachedEncryption.Extracted = true;
  FCachedEncryption.Length = 256;
  FCachedEncryption.R = 5;
  FCachedEncryption.V = 5;
  FCachedEncryption.O = keys.O;
  FCachedEncryption.U = keys.U;
  FCachedEncryption.OE = keys.OE;
  FCachedEncryption.UE = keys.UE;
  FCachedEncryption.Perms = keys.Perms;
  FCachedEncryption.P = P;
  FCachedEncryption.Algorithm = TPDFEncryptionAlgorithm::eaAES256;
  FCachedEncryptionKey = keys.FileKey;
}

}  // namespace pdf
