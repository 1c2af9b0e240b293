// Files by UTF-16 name: a stream over a file handle and small file and
// file-name routines. File names take "\", ":" and "/" as separators.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/runtime/file.h"
#include "platform/runtime/stream.h"

namespace pdf {

// Raised when a file stream cannot be opened or created; the message is "Error".
class EFCreateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Mode: with the upper byte 0xFF (0xFF00, 0xFF20...) the file is created or
// truncated for reading and writing; otherwise an existing file is opened
// with the access of bits 0-1 and the sharing of bits 4-7 (platform/runtime/file.h).
class TZadevOREWideFileStream : public platform::TStream {
 public:
  TZadevOREWideFileStream(const std::u16string& FileName, uint16_t Mode);
  // Rights is accepted for callers that pass it; it has no effect.
  TZadevOREWideFileStream(const std::u16string& FileName, uint16_t Mode, uint32_t Rights);
  ~TZadevOREWideFileStream() override;
  TZadevOREWideFileStream(const TZadevOREWideFileStream&) = delete;
  TZadevOREWideFileStream& operator=(const TZadevOREWideFileStream&) = delete;

  // Bytes moved; 0 when the system call fails.
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  // The new position; -1 when the system refuses.
  int64_t Seek(int64_t Offset, platform::TSeekOrigin Origin) override;
  // Ends the file at NewSize (the position stays, held to the new end); a
  // refusal raises std::system_error.
  void SetSize(int64_t NewSize) override;

  platform::TFileHandle Handle() const { return FHandle; }

 private:
  platform::TFileHandle FHandle = platform::kInvalidFileHandle;
};

std::unique_ptr<TZadevOREWideFileStream> CreateWideFileStream(const std::u16string& FileName, uint16_t Mode);

// Handles to close with platform::FileClose; -1 on an invalid mode or failure.
platform::TFileHandle WideFileOpen(const std::u16string& FileName, uint16_t Mode);
platform::TFileHandle WideFileCreate(const std::u16string& FileName);
// Opens (or, for a mode of 0xFF00 and up, creates) the file and closes it again.
bool WideFileCanOpen(const std::u16string& FileName, uint16_t Mode);
bool WideFileExists(const std::u16string& FileName);
bool WideDirectoryExists(const std::u16string& Name);
bool WideDeleteFile(const std::u16string& FileName);

std::u16string WideExtractFileName(const std::u16string& FileName);
std::u16string WideExtractFilePath(const std::u16string& FileName);
std::u16string WideExtractFileExt(const std::u16string& FileName);
std::u16string WideChangeFileExt(const std::u16string& FileName, const std::u16string& Extension);
std::u16string WideExpandFileName(const std::u16string& FileName);
// The temporary folder, ending with "/".
std::u16string WideGetTempPath();

}  // namespace pdf
