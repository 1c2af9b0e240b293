/*
 * Opens, reads, writes and resizes files named in UTF-16 through platform file handles, and splits
 * such names into folder, name and extension. A stream owns its handle from successful
 * construction until its destructor closes it, whereas WideFileOpen and WideFileCreate leave
 * closing to the caller. The stream and WideFileCanOpen share one helper that decides by mode
 * whether to create or open. Splitting a name works on the text alone, without looking at the
 * disk.
 */
#include "pdf/core/wide_file_stream.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace pdf {

namespace {

const char16_t kPathDelimiters[] = u"\\:/";
const char16_t kExtDelimiters[] = u".\\:/";

platform::TFileHandle OpenByMode(const std::u16string& FileName, uint16_t Mode) {
  return platform::FileModeCreates(Mode) ? platform::FileCreate(FileName) : platform::FileOpen(FileName, Mode);
}

// The position of the last "." of the name part, npos when it has none.
size_t ExtensionStart(const std::u16string& FileName) {
  // Path separators are searched along with the dot, so a dot in a folder name does not count:
  // "a.b/c" stops at "/" and has no extension.
  const size_t at = FileName.find_last_of(kExtDelimiters);
  return (at != std::u16string::npos && FileName[at] == u'.') ? at : std::u16string::npos;
}

}  // namespace

TZadevOREWideFileStream::TZadevOREWideFileStream(const std::u16string& FileName, uint16_t Mode)
    : FHandle(OpenByMode(FileName, Mode)) {
  // A destructor does not run for a constructor that throws, so the invalid handle is not passed
  // to FileClose.
  if (FHandle == platform::kInvalidFileHandle) throw EFCreateError("Error");
}

TZadevOREWideFileStream::TZadevOREWideFileStream(const std::u16string& FileName, uint16_t Mode, uint32_t)
    : TZadevOREWideFileStream(FileName, Mode) {}

TZadevOREWideFileStream::~TZadevOREWideFileStream() { platform::FileClose(FHandle); }

int64_t TZadevOREWideFileStream::Read(void* Buffer, int64_t Count) {
  // Negative results become 0, so to the caller a failed read looks like the end of the file.
  return std::max<int64_t>(platform::FileRead(FHandle, Buffer, Count), 0);
}

int64_t TZadevOREWideFileStream::Write(const void* Buffer, int64_t Count) {
  return std::max<int64_t>(platform::FileWrite(FHandle, Buffer, Count), 0);
}

int64_t TZadevOREWideFileStream::Seek(int64_t Offset, platform::TSeekOrigin Origin) {
  return platform::FileSeek(FHandle, Offset, Origin);
}

// FileTruncate takes no length and cuts at the current position, so the stream first moves to
// NewSize and then back. From position 100, a new size of 40 leaves the position at 40, and a size
// of 200 leaves it at 100.
void TZadevOREWideFileStream::SetSize(int64_t NewSize) {
  const int64_t position = Seek(0, platform::TSeekOrigin::soCurrent);
  if (position < 0 || Seek(NewSize, platform::TSeekOrigin::soBeginning) < 0 || !platform::FileTruncate(FHandle))
    throw std::system_error(errno, std::generic_category(), "SetSize");
  Seek(std::min(position, NewSize), platform::TSeekOrigin::soBeginning);
}

std::unique_ptr<TZadevOREWideFileStream> CreateWideFileStream(const std::u16string& FileName, uint16_t Mode) {
  return std::make_unique<TZadevOREWideFileStream>(FileName, Mode);
}

platform::TFileHandle WideFileOpen(const std::u16string& FileName, uint16_t Mode) {
  return platform::FileOpen(FileName, Mode);
}

platform::TFileHandle WideFileCreate(const std::u16string& FileName) { return platform::FileCreate(FileName); }

bool WideFileCanOpen(const std::u16string& FileName, uint16_t Mode) {
  // With a creating mode this really creates the file, so the contents of an existing one are
  // lost.
  const platform::TFileHandle handle = OpenByMode(FileName, Mode);
  platform::FileClose(handle);
  return handle != platform::kInvalidFileHandle;
}

bool WideFileExists(const std::u16string& FileName) { return platform::FileExists(FileName); }

bool WideDirectoryExists(const std::u16string& Name) { return platform::DirectoryExists(Name); }

bool WideDeleteFile(const std::u16string& FileName) { return platform::DeleteFile(FileName); }

std::u16string WideExtractFileName(const std::u16string& FileName) {
  const size_t at = FileName.find_last_of(kPathDelimiters);
  return at == std::u16string::npos ? FileName : FileName.substr(at + 1);
}

std::u16string WideExtractFilePath(const std::u16string& FileName) {
  const size_t at = FileName.find_last_of(kPathDelimiters);
  // The separator stays with the path, so path and name joined give the input again:
  // "C:\docs\a.pdf" splits into "C:\docs\" and "a.pdf".
  return at == std::u16string::npos ? u"" : FileName.substr(0, at + 1);
}

std::u16string WideExtractFileExt(const std::u16string& FileName) {
  const size_t at = ExtensionStart(FileName);
  return at == std::u16string::npos ? u"" : FileName.substr(at);
}

std::u16string WideChangeFileExt(const std::u16string& FileName, const std::u16string& Extension) {
  // Without an extension the length is npos, which takes the whole name, so "a.b/c" with ".pdf"
  // becomes "a.b/c.pdf". Extension must bring its own dot.
  return FileName.substr(0, ExtensionStart(FileName)) + Extension;
}

std::u16string WideExpandFileName(const std::u16string& FileName) { return platform::FullPathName(FileName); }

std::u16string WideGetTempPath() { return platform::TempPath(); }

}  // namespace pdf
