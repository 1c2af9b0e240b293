#include "app/output_file.h"

#include <cerrno>
#include <climits>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/runtime/anonymous_file.h"
#include "platform/runtime/file.h"
#include "platform/runtime/temp_file.h"

namespace app {

namespace {

size_t NameStart(const std::u16string& FileName) {
  const size_t slash = FileName.rfind(u'/');
  return slash == std::u16string::npos ? 0 : slash + 1;
}

// A name that is only ".pdf" keeps it: without it nothing but a hidden name is left.
bool EndsWithPdf(const std::u16string& Name) {
  if (Name.size() <= 4 || Name[Name.size() - 4] != u'.') return false;
  const std::u16string_view ext(Name.data() + Name.size() - 3, 3);
  const std::u16string_view lower = u"pdf", upper = u"PDF";
  for (size_t i = 0; i < 3; ++i)
    if (ext[i] != lower[i] && ext[i] != upper[i]) return false;
  return true;
}

// The longest name of a file in a folder that the system takes, in bytes.
constexpr size_t kMaxNameBytes = NAME_MAX;

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }

// Stem cut from its end, a whole character at a time, until Stem and Tail
// make a name the system takes: a PDF named to the limit would otherwise
// give no output at all, its extension being longer than ".pdf" or a
// counter added to it.
std::u16string FittedStem(std::u16string Stem, const std::u16string& Tail) {
  const size_t tail = platform::PathOfName(Tail).size();
  if (tail >= kMaxNameBytes) return Stem;
  // Each unit takes a byte at least: what lies beyond the limit goes at once.
  if (Stem.size() > kMaxNameBytes) Stem.resize(kMaxNameBytes);
  while (!Stem.empty() && platform::PathOfName(Stem).size() + tail > kMaxNameBytes) {
    Stem.pop_back();
    if (!Stem.empty() && IsHighSurrogate(Stem.back())) Stem.pop_back();
  }
  return Stem;
}

// The folder of FileName, "." for a bare name.
std::u16string FolderOf(const std::u16string& FileName) {
  const size_t slash = FileName.rfind(u'/');
  if (slash == std::u16string::npos) return u".";
  return slash == 0 ? u"/" : FileName.substr(0, slash);
}

std::string Failure(const char* What, const std::u16string& Name, int Error) {
  return std::string(What) + " " + platform::PrintableName(Name) + ": " + platform::SystemErrorText(Error);
}

// Copies the rest of From into To; false, errno set, when a read or write fails.
bool CopyData(platform::TFileHandle From, platform::TFileHandle To) {
  // Large enough that the system calls do not show; not cleared, so that a
  // one-page document touches only the pages of it that its bytes fill.
  constexpr int64_t kBufferSize = 1 << 16;
  const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
  for (;;) {
    const int64_t n = platform::FileRead(From, buffer.get(), kBufferSize);
    if (n < 0) return false;
    if (n == 0) return true;
    if (platform::FileWrite(To, buffer.get(), n) != n) return false;
  }
}

}  // namespace

std::u16string OutputFileName(const std::u16string& Folder, const std::u16string& PdfFileName,
                              const std::u16string& Extension) {
  std::u16string name = PdfFileName.substr(NameStart(PdfFileName));
  if (EndsWithPdf(name)) name.resize(name.size() - 4);
  std::u16string result = Folder;
  if (!result.empty() && result.back() != u'/') result += u'/';
  return result + name + Extension;
}

std::u16string NumberedFileName(const std::u16string& FileName, int32_t N) {
  const size_t start = NameStart(FileName);
  size_t dot = FileName.rfind(u'.');
  if (dot == std::u16string::npos || dot < start) dot = FileName.size();
  const std::u16string tail = (N == 0 ? u"" : u"_" + platform::Utf8ToUtf16(std::to_string(N))) + FileName.substr(dot);
  return FileName.substr(0, start) + FittedStem(FileName.substr(start, dot - start), tail) + tail;
}

std::vector<std::filesystem::path> MissingFolders(const std::u16string& Folder) {
  std::vector<std::filesystem::path> missing;
  std::error_code ec;
  for (std::filesystem::path folder(platform::PathOfName(Folder)); !folder.empty() && !exists(folder, ec);
       folder = folder.parent_path()) {
    missing.push_back(folder);
    if (folder == folder.parent_path()) break;
  }
  // Tracked outermost first: an interrupted run removes the newest first, an
  // inner folder before its parent.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    platform::TrackMadeFolder(platform::NameOfPath(it->string()));
  }
  return missing;
}

void RemoveEmptyFolders(const std::vector<std::filesystem::path>& Folders) {
  std::error_code ec;
  for (const std::filesystem::path& folder : Folders)
    if (!std::filesystem::remove(folder, ec)) break;
}

TOutputFile::TOutputFile(std::u16string FileName) : FFileName(std::move(FileName)) {}

TOutputFile::~TOutputFile() { Discard(); }

bool TOutputFile::Commit(const std::u16string& Source, std::string& Error) {
  const std::u16string folder = FolderOf(FFileName);
  const std::vector<std::filesystem::path> missing = MissingFolders(folder);
  // Made where the output folder is or will be, on its file system, so that
  // it can be given its name there; the folder itself is made only then.
  platform::TAnonymousFile file = platform::TAnonymousFile::In(
      missing.empty() ? folder : platform::NameOfPath(missing.back().parent_path().string()));
  const bool done = file.Valid() ? CommitUnnamed(file, Source, Error) : CommitThroughTempName(Source, Error);
  if (!done) {
    Discard();
    RemoveEmptyFolders(missing);
  }
  return done;
}

void TOutputFile::Discard() {
  if (FCommitted) return;
  platform::RemoveTempFile(FTempName);
  platform::RemoveTempFile(FReservedName);
  FTempName.clear();
  FReservedName.clear();
}

bool TOutputFile::CommitUnnamed(const platform::TAnonymousFile& File, const std::u16string& Source,
                                std::string& Error) {
  if (!CopySource(Source, File.Handle(), Error) || !MakeFolder(Error)) return false;
  // A name another run took meanwhile is never replaced: the next of the series is tried.
  for (int32_t n = 0; n < INT32_MAX; ++n) {
    const std::u16string name = NumberedFileName(FFileName, n);
    if (File.LinkAs(name)) {
      FReservedName = name;
      FCommitted = true;
      return true;
    }
    if (errno != EEXIST) {
      Error = Failure("cannot write", name, errno);
      return false;
    }
  }
  Error = "no free name for " + platform::PrintableName(FFileName);
  return false;
}

bool TOutputFile::CommitThroughTempName(const std::u16string& Source, std::string& Error) {
  if (!MakeFolder(Error) || !CopyToTemp(Source, Error) || !Reserve(Error)) return false;
  if (!platform::RenameFile(FTempName, FReservedName)) {
    Error = Failure("cannot write", FReservedName, errno);
    return false;
  }
  // The renamed file is the output now: an interrupt must leave it.
  platform::UntrackPath(FTempName);
  platform::UntrackPath(FReservedName);
  FTempName.clear();
  FCommitted = true;
  return true;
}

bool TOutputFile::MakeFolder(std::string& Error) const {
  std::error_code ec;
  const std::u16string folder = FolderOf(FFileName);
  std::filesystem::create_directories(std::filesystem::path(platform::PathOfName(folder)), ec);
  if (ec) Error = "cannot make the output folder " + platform::PrintableName(folder) + ": " + ec.message();
  return !ec;
}

bool TOutputFile::CopySource(const std::u16string& Source, platform::TFileHandle To, std::string& Error) const {
  const platform::TFileHandle from = platform::FileOpen(Source, platform::fmOpenRead);
  if (from == platform::kInvalidFileHandle) {
    Error = Failure("cannot read", Source, errno);
    return false;
  }
  const bool copied = CopyData(from, To) && platform::FileFlush(To);
  const int error = errno;
  platform::FileClose(from);
  if (!copied) Error = Failure("cannot write", FFileName, error);
  return copied;
}

bool TOutputFile::CopyToTemp(const std::u16string& Source, std::string& Error) {
  platform::TFileHandle to = platform::kInvalidFileHandle;
  FTempName = platform::CreateTempFileIn(FolderOf(FFileName), to);
  if (FTempName.empty()) {
    Error = Failure("cannot write", FFileName, errno);
    return false;
  }
  bool copied = CopySource(Source, to, Error);
  // Some file systems report a full disk only when the file is closed.
  if (!platform::FileCloseChecked(to) && copied) {
    copied = false;
    Error = Failure("cannot write", FFileName, errno);
  }
  return copied;
}

bool TOutputFile::Reserve(std::string& Error) {
  for (int32_t n = 0; n < INT32_MAX; ++n) {
    const std::u16string name = NumberedFileName(FFileName, n);
    const platform::TFileHandle handle = platform::FileCreateExclusive(name);
    if (handle != platform::kInvalidFileHandle) {
      platform::FileClose(handle);
      // Until the output is renamed over it, the reservation is ours to remove on an interrupt.
      platform::TrackPath(name);
      FReservedName = name;
      return true;
    }
    if (errno != EEXIST) {
      Error = Failure("cannot create", name, errno);
      return false;
    }
  }
  Error = "no free name for " + platform::PrintableName(FFileName);
  return false;
}

}  // namespace app
