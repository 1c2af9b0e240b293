#include "platform/office/word_processor.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/codecs/zip_archive.h"
#include "platform/office/docx_package.h"
#include "platform/office/paragraph_frames.h"
#include "platform/office/rtf_document_reader.h"
#include "platform/runtime/anonymous_file.h"
#include "platform/runtime/child_groups.h"
#include "platform/runtime/file.h"
#include "platform/runtime/temp_file.h"

extern char** environ;

namespace platform {

namespace {

struct TTargetFormat {
  const char* Extension;
  const char* Filter;
};

bool TargetFormat(int32_t Format, TTargetFormat& Out) {
  if (Format == wpFormatDOC)
    Out = {"doc", "doc:MS Word 97"};
  else if (Format == wpFormatDOCX)
    Out = {"docx", "docx:MS Word 2007 XML"};
  else
    return false;
  return true;
}

bool IsExecutable(const std::string& Path) { return access(Path.c_str(), X_OK) == 0; }

std::string FindOnPath(const std::string& Program) {
  if (Program.find('/') != std::string::npos) return IsExecutable(Program) ? Program : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + Program;
    if (end > start && IsExecutable(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

// The bytes of File; false when it cannot be opened.
bool ReadWhole(const std::u16string& File, std::string& Bytes) {
  std::ifstream in(Utf16ToUtf8(File), std::ios::binary);
  if (!in) return false;
  Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Whether File is a package whose central directory and entries read whole:
// one cut short lacks the directory, which is written last.
bool PackageReadsWhole(const std::u16string& File) {
  std::string bytes;
  ReadWhole(File, bytes);
  std::vector<TZipEntry> entries;
  return ReadZipArchive(bytes, entries);
}

// The office program saves its sources one after the other. Once stopped, an
// output counts as finished when the program had gone on to a later source,
// or when it is a package that reads whole; the one it was writing may be cut
// short and is removed.
void KeepFinishedOutputs(std::vector<std::u16string>& Written, int32_t Format) {
  bool later = false;
  for (size_t i = Written.size(); i-- > 0;) {
    if (Written[i].empty()) continue;
    const bool finished = later || (Format == wpFormatDOCX && PackageReadsWhole(Written[i]));
    later = true;
    if (finished) continue;
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(Utf16ToUtf8(Written[i])), ec);
    Written[i].clear();
  }
}

enum class TOwnDocx { odWritten, odNotUnderstood, odStopped };

// Our own DOCX of the RTF file Rtf, written to Docx in one step. Why names
// what it does not understand or what failed when it was not written. The
// RTF is read and the package written a part at a time, so that a long
// document is never held whole. Abort is looked at throughout, as a large
// page takes seconds to read and write; a stopped document leaves no file.
TOwnDocx WriteOwnDocx(const std::u16string& Rtf, const std::u16string& Docx, std::string& Why,
                      const std::stop_token& Abort) {
  std::ifstream in(Utf16ToUtf8(Rtf), std::ios::binary);
  if (!in) {
    Why = "nothing readable";
    return TOwnDocx::odNotUnderstood;
  }
  TDocxPackageWriter package(Abort);
  const bool read = ReadRtfDocument(in, package.Document(), package, Why, Abort);
  if (Abort.stop_requested()) return TOwnDocx::odStopped;
  if (!read) return TOwnDocx::odNotUnderstood;
  std::string error;
  if (WriteFileInOneStep(
          Docx, [&package](TFileHandle Out) { return package.Finish(Out); }, error))
    return TOwnDocx::odWritten;
  if (Abort.stop_requested()) return TOwnDocx::odStopped;
  Why = "a document that could not be written (" + error + ")";
  return TOwnDocx::odNotUnderstood;
}

}  // namespace

WordProcessor::WordProcessor(std::string Program) : FProgram(std::move(Program)) {
  if (FProgram.empty()) {
    const char* env = std::getenv("DOCOVIA_SOFFICE");
    FProgram = env && *env ? env : "soffice";
  }
}

WordProcessor::~WordProcessor() {
  RemoveFolderTree(Utf8ToUtf16(FProfile));
  ReleaseOutputs();
}

bool WordProcessor::Available() const { return !FindOnPath(FProgram).empty(); }

void WordProcessor::SetTimeLimit(std::chrono::seconds Base, std::chrono::seconds PerKiB) {
  FBaseLimit = Base;
  FPerKiBLimit = PerKiB;
}

std::vector<std::u16string> WordProcessor::ConvertFiles(const std::vector<std::u16string>& RtfFiles, int32_t Format,
                                                        const std::u16string& OutFolder, std::string& Error,
                                                        std::stop_token Abort, std::vector<std::string>* Warnings,
                                                        const std::vector<std::u16string>& DocxFiles) {
  // What the last call's office run wrote has been taken by now.
  ReleaseOutputs();
  std::vector<std::u16string> written(RtfFiles.size());
  std::vector<std::string> warnings(RtfFiles.size());
  TTargetFormat target;
  if (RtfFiles.empty()) return written;
  if (!TargetFormat(Format, target)) {
    Error = "unknown target format";
  } else if (Format == wpFormatDOC && !Available()) {
    Error = "the office program \"" + FProgram + "\" was not found";
  } else if (Format == wpFormatDOC) {
    written = ConvertThroughDocx(RtfFiles, OutFolder, Error, Abort, warnings);
  } else {
    written = ConvertToDocx(RtfFiles, OutFolder, Error, Abort, warnings, DocxFiles);
  }
  if (Warnings) *Warnings = std::move(warnings);
  return written;
}

std::vector<std::u16string> WordProcessor::ConvertToDocx(const std::vector<std::u16string>& RtfFiles,
                                                         const std::u16string& OutFolder, std::string& Error,
                                                         std::stop_token Abort, std::vector<std::string>& Warnings,
                                                         const std::vector<std::u16string>& DocxFiles) {
  std::vector<std::u16string> written(RtfFiles.size());
  std::vector<std::u16string> sources;
  std::vector<size_t> index;
  for (size_t i = 0; i < RtfFiles.size(); ++i) {
    const std::filesystem::path source(Utf16ToUtf8(RtfFiles[i]));
    const std::u16string docx = i < DocxFiles.size() ? DocxFiles[i]
                                                     : Utf8ToUtf16((std::filesystem::path(Utf16ToUtf8(OutFolder)) /
                                                                    (source.stem().string() + ".docx"))
                                                                       .string());
    std::string why;
    const TOwnDocx own = Abort.stop_requested() ? TOwnDocx::odStopped : WriteOwnDocx(RtfFiles[i], docx, why, Abort);
    if (own == TOwnDocx::odStopped) {
      Error = "interrupted";
      return written;
    }
    if (own == TOwnDocx::odWritten) {
      written[i] = docx;
      continue;
    }
    Warnings[i] = "the RTF holds " + why + ", which our DOCX writer does not know: the office program makes this DOCX";
    sources.push_back(RtfFiles[i]);
    index.push_back(i);
  }
  if (sources.empty()) return written;
  if (!Available()) {
    Error = "the office program \"" + FProgram + "\" was not found";
    return written;
  }
  const std::u16string out = OutputFolder(OutFolder, Error);
  if (out.empty()) return written;
  // The office program cannot open a file of ours without a name: it gets a named copy.
  for (std::u16string& s : sources) {
    if (!IsAnonymousPath(s)) continue;
    const std::filesystem::path copy = std::filesystem::path(Utf16ToUtf8(out)) /
                                       (std::filesystem::path(Utf16ToUtf8(s)).stem().string() + ".rtf");
    std::error_code ec;
    std::filesystem::copy_file(Utf16ToUtf8(s), copy, ec);
    s = Utf8ToUtf16(copy.string());
  }
  const std::vector<std::u16string> office = SaveAs(sources, wpFormatDOCX, out, Error, Abort);
  for (size_t i = 0; i < office.size(); ++i) {
    // A document whose text boxes stay is still whole, only slow to open.
    std::string ignored;
    if (!office[i].empty()) TextBoxesToParagraphFramesInPackage(office[i], ignored);
    written[index[i]] = office[i];
  }
  return written;
}

std::vector<std::u16string> WordProcessor::ConvertThroughDocx(const std::vector<std::u16string>& RtfFiles,
                                                              const std::u16string& OutFolder, std::string& Error,
                                                              std::stop_token Abort,
                                                              std::vector<std::string>& Warnings) {
  // The office program writes the frames it reads from a DOCX's framed
  // paragraphs into a DOC in a form that opens several times faster than
  // the frames it reads from RTF.
  std::vector<std::u16string> written(RtfFiles.size());
  const std::u16string stage = CreateTempFolder(&Error);
  if (stage.empty()) return written;
  const std::vector<std::u16string> docx = ConvertToDocx(RtfFiles, stage, Error, Abort, Warnings, {});
  std::vector<std::u16string> sources;
  std::vector<size_t> index;
  for (size_t i = 0; i < docx.size(); ++i) {
    if (docx[i].empty()) continue;
    sources.push_back(docx[i]);
    index.push_back(i);
  }
  const std::u16string out = sources.empty() || Abort.stop_requested() ? u"" : OutputFolder(OutFolder, Error);
  if (!out.empty()) {
    const std::vector<std::u16string> doc = SaveAs(sources, wpFormatDOC, out, Error, Abort);
    for (size_t i = 0; i < doc.size(); ++i) written[index[i]] = doc[i];
  }
  RemoveFolderTree(stage);
  return written;
}

std::vector<std::u16string> WordProcessor::SaveAs(const std::vector<std::u16string>& Sources, int32_t Format,
                                                  const std::u16string& OutFolder, std::string& Error,
                                                  std::stop_token Abort) {
  std::vector<std::u16string> written(Sources.size());
  TTargetFormat target{"", ""};
  TargetFormat(Format, target);
  // A private profile keeps the run apart from a desktop office that may be open.
  if (FProfile.empty()) FProfile = Utf16ToUtf8(CreateTempFolder());
  const std::string out = Utf16ToUtf8(OutFolder);
  std::vector<std::string> args = {FProgram,
                                   "-env:UserInstallation=file://" + FProfile,
                                   "--headless",
                                   "--norestore",
                                   "--nolockcheck",
                                   "--convert-to",
                                   target.Filter,
                                   "--outdir",
                                   out};
  std::uintmax_t kib = 0;
  for (const std::u16string& f : Sources) {
    args.push_back(Utf16ToUtf8(f));
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(args.back(), ec);
    kib += ec ? 0 : size / 1024 + 1;
  }
  const auto limit = FBaseLimit + FPerKiBLimit * static_cast<int64_t>(kib);
  const bool ended = RunOffice(args, limit, Abort, Error) == 0;
  const bool stopped = !ended && Abort.stop_requested();
  if (stopped) {
    // A profile whose office program was stopped midway is not to be trusted
    // again, and an aborting program is about to leave.
    RemoveFolderTree(Utf8ToUtf16(FProfile));
    FProfile.clear();
  }
  if (!ended && !stopped) return written;
  for (size_t i = 0; i < Sources.size(); ++i) {
    const std::filesystem::path source(Utf16ToUtf8(Sources[i]));
    const std::filesystem::path result = std::filesystem::path(out) / (source.stem().string() + "." + target.Extension);
    std::error_code ec;
    if (std::filesystem::is_regular_file(result, ec)) written[i] = Utf8ToUtf16(result.string());
  }
  if (stopped) KeepFinishedOutputs(written, Format);
  return written;
}

void WordProcessor::ReleaseOutputs() {
  RemoveFolderTree(FOutFolder);
  FOutFolder.clear();
}

std::u16string WordProcessor::OutputFolder(const std::u16string& OutFolder, std::string& Error) {
  if (!OutFolder.empty()) return OutFolder;
  if (FOutFolder.empty()) FOutFolder = CreateTempFolder(&Error);
  return FOutFolder;
}

int WordProcessor::RunOffice(const std::vector<std::string>& Args, std::chrono::seconds Limit, std::stop_token Abort,
                             std::string& Error) {
  if (Abort.stop_requested()) {
    Error = "interrupted";
    return -1;
  }
  const std::string program = FindOnPath(FProgram);
  std::vector<char*> argv;
  for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Its own temporary files go inside the private profile, so that they go
  // with it even when the program is stopped before it can remove them.
  const std::string tmpdir = "TMPDIR=" + FProfile;
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, 7) != "TMPDIR=") env.push_back(*e);
  env.push_back(const_cast<char*>(tmpdir.c_str()));
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Its own process group, so a run past the limit goes with all its children.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    Error = "the office program could not be started";
    return -1;
  }
  TrackProcessGroup(pid);
  // The group is stopped from whichever thread aborts, but never once its
  // leader is reaped, when its number may already belong to someone else.
  std::mutex reaping;
  bool reaped = false;
  const std::stop_callback stopOnAbort(Abort, [&] {
    const std::lock_guard<std::mutex> hold(reaping);
    if (!reaped) kill(-pid, SIGKILL);
  });
  int status = 0;
  const auto reap = [&](int Options) {
    const std::lock_guard<std::mutex> hold(reaping);
    // Seen to have ended before it is reaped: untracked while its number is
    // still its own.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | Options) != 0 || info.si_pid == 0)
      return false;
    UntrackProcessGroup(pid);
    reaped = waitpid(pid, &status, 0) == pid;
    return reaped;
  };
  const auto deadline = std::chrono::steady_clock::now() + Limit;
  while (!reap(WNOHANG)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      reap(0);
      Error = "the office program ran longer than " + std::to_string(Limit.count()) + " s and was stopped";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (Abort.stop_requested()) {
    // What the office program left in the output folder may be unfinished.
    Error = "interrupted";
    return -1;
  }
  return 0;
}

}  // namespace platform
