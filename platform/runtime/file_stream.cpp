/*
 * Carries stream calls to one file descriptor, opened in the constructor and closed in the
 * destructor. A failed read or write reports 0 bytes moved, and a failed write also keeps its
 * errno, from which WriteErrorMessage later builds its text.
 */
#include "platform/runtime/file_stream.h"

#include <cerrno>

#include "platform/runtime/anonymous_file.h"

namespace platform {

TFileStream::TFileStream(const std::u16string& FileName, uint16_t Mode) : FFileName(FileName) {
  FHandle = FileModeCreates(Mode) ? FileCreate(FileName) : FileOpen(FileName, Mode);
  if (FHandle == kInvalidFileHandle) throw EFOpenError("Cannot open file \"" + PrintableName(FileName) + "\"");
}

TFileStream::~TFileStream() { FileClose(FHandle); }

int64_t TFileStream::Read(void* buffer, int64_t count) {
  const int64_t moved = FileRead(FHandle, buffer, count);
  return moved < 0 ? 0 : moved;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  const int64_t moved = FileWrite(FHandle, buffer, count);
  if (moved >= 0) return moved;
  // Taken at once, since a later library call may overwrite errno.
  FWriteError = errno;
  return 0;
}

std::string TFileStream::WriteErrorMessage() const {
  if (FWriteError == 0) return TStream::WriteErrorMessage();
  if (IsAnonymousPath(FFileName))
    return "Cannot write a temporary file in \"" + PrintableName(AnonymousFileFolder(FFileName)) +
           "\": " + SystemErrorText(FWriteError);
  return "Cannot write file \"" + PrintableName(FFileName) + "\": " + SystemErrorText(FWriteError);
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) { return FileSeek(FHandle, offset, origin); }

void TFileStream::SetSize(int64_t newSize) {
  const int64_t position = GetPosition();
  if (Seek(newSize, TSeekOrigin::soBeginning) != newSize || !FileTruncate(FHandle))
    throw EStreamError("Stream size could not be changed");
  // Seek moved the position to the new end because FileTruncate cuts there. Shrinking from 100 to
  // 40 bytes with the position at 70 leaves it at 40; at 10, it returns to 10.
  if (position < newSize) Seek(position, TSeekOrigin::soBeginning);
}

}  // namespace platform
