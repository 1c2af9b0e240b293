// A stream over a file by UTF-16 name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/file.h"
#include "platform/runtime/stream.h"

namespace platform {

// Raised when a file stream cannot open or create its file.
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class TFileStream : public TStream {
 public:
  // fmCreate creates (or empties) the file; other modes open an existing one
  // (see FileOpen). Raises EFOpenError when that fails.
  TFileStream(const std::u16string& FileName, uint16_t Mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;

  const std::u16string& FileName() const { return FFileName; }

 protected:
  // Names the file and the system's reason ("No space left on device").
  std::string WriteErrorMessage() const override;

 private:
  std::u16string FFileName;
  TFileHandle FHandle = kInvalidFileHandle;
  // errno of the last failed write; 0 when none failed.
  int FWriteError = 0;
};

}  // namespace platform
