// docovia-convert: the conversion task without a window.
//   docovia-convert [--format rtf|doc|docx|epub] [--out DIR] [--password PW]
//                   [--pages FIRST-LAST|PAGE] FILE.pdf...
// Prints a progress line per page, lines while the office program makes Word
// documents, and a line per file; exits with 0 only when every file was
// converted. An interrupt (SIGINT, SIGTERM, SIGHUP) stops the run, the office
// program with it, and removes all it made.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "app/convert_control.h"
#include "app/convert_failures.h"
#include "app/convert_task.h"
#include "app/epub_books.h"
#include "app/pdf_document.h"
#include "app/pdf_library.h"
#include "docengine/rtf_engine.h"
#include "platform/office/word_processor.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/file.h"
#include "platform/runtime/interrupt_watcher.h"
#include "platform/runtime/task.h"
#include "platform/runtime/temp_file.h"
#include "platform/runtime/version.h"

namespace {

constexpr const char* kUsage =
    "usage: docovia-convert [--format rtf|doc|docx|epub] [--out DIR] [--password PW] [--pages FIRST-LAST|PAGE] "
    "FILE.pdf...\n";

constexpr const char* kHelp =
    "Converts PDF files into RTF, DOC or DOCX documents or ePub books, one per PDF,\n"
    "named after it.\n"
    "\n"
    "  --format rtf|doc|docx|epub\n"
    "                         the documents' format (default rtf), in any letter\n"
    "                         case; DOCX is written from the RTF by this program,\n"
    "                         DOC from that DOCX by the office program; an ePub\n"
    "                         book holds a chapter per page\n"
    "  --out DIR              the folder to write into (default: the current folder);\n"
    "                         made when missing, and removed again when nothing\n"
    "                         could be written into it\n"
    "  --password PW          the password of encrypted files\n"
    "  --pages FIRST-LAST|PAGE\n"
    "                         convert only these pages, or only page PAGE, counted\n"
    "                         from 1; a range running past a file's last page is\n"
    "                         cut there with a warning, one wholly past it fails\n"
    "                         that file\n"
    "  -h, --help             show this help and exit\n"
    "  --version              show the version and exit\n"
    "\n"
    "An option's value follows it as the next argument or after \"=\" (--format=docx).\n"
    "A name already taken gets _1, _2, ... added. Progress goes to the standard error,\n"
    "one line \"FILE -> DOCUMENT\" per converted file to the standard output.\n"
    "Exit status: 0 when every file was converted, 1 when one failed, 2 for a usage\n"
    "error or an output folder that cannot be written into (checked before any file\n"
    "is converted), 128 plus the signal's number when interrupted.\n";

constexpr const char* kInterrupted = "docovia-convert: interrupted\n";

struct TOptions {
  std::u16string Extension = u".rtf";
  std::u16string OutFolder = u".";
  std::u16string Password;
  int32_t First = 0;
  int32_t Last = 0;
  bool HasPages = false;
  std::vector<std::u16string> Files;
};

enum class TParse { Run, Usage, Help, Version };

// Usage, with a message, for arguments that do not make a run.
TParse ParseArguments(int argc, char** argv, TOptions& Options) {
  const platform::TCommandLine line = platform::ReadCommandLine(
      {argv + 1, argv + argc}, {{"--format", "--out", "--password", "--pages"}, {"--version"}});
  if (line.Help) return TParse::Help;
  if (!line.Error.empty()) {
    std::cerr << "docovia-convert: " << line.Error << "\n";
    return TParse::Usage;
  }
  if (line.Flag("--version")) return TParse::Version;
  if (line.Has("--format")) {
    const std::string format = platform::AsciiLowerCase(line.Value("--format"));
    if (format != "rtf" && format != "doc" && format != "docx" && format != "epub") {
      std::cerr << "docovia-convert: unknown format \"" << line.Value("--format") << "\"\n";
      return TParse::Usage;
    }
    Options.Extension = platform::Utf8ToUtf16("." + format);
  }
  if (line.Has("--out")) Options.OutFolder = platform::NameOfPath(line.Value("--out"));
  Options.Password = platform::Utf8ToUtf16(line.Value("--password"));
  if (line.Has("--pages")) {
    if (!platform::ReadPageRange(line.Value("--pages"), Options.First, Options.Last)) {
      std::cerr << "docovia-convert: --pages takes FIRST-LAST or PAGE, page numbers from 1 with FIRST not after "
                   "LAST\n";
      return TParse::Usage;
    }
    Options.HasPages = true;
  }
  for (const std::string& file : line.Words)
    Options.Files.push_back(platform::FullPathName(platform::NameOfPath(file)));
  if (Options.Files.empty()) std::cerr << "docovia-convert: no PDF file given\n";
  return Options.Files.empty() ? TParse::Usage : TParse::Run;
}

// Whether outputs may still be announced. An interrupt closes it; an output
// that was not announced by then is taken away again, so an interrupted run
// announces and keeps only what was finished before the interrupt. The end
// of a run closes it too: an interrupt that comes later finds the run done.
class TAnnounceGate {
 public:
  // Runs Announce unless the gate is closed; false when it is.
  bool Pass(const std::function<void()>& Announce) {
    const std::lock_guard<std::mutex> hold(FLock);
    if (FClosed) return false;
    Announce();
    return true;
  }
  void Interrupt() {
    const std::lock_guard<std::mutex> hold(FLock);
    FInterrupted = FInterrupted || !FClosed;
    FClosed = true;
  }
  // Closes the gate for good; whether an interrupt had closed it first.
  bool Finish() {
    const std::lock_guard<std::mutex> hold(FLock);
    FClosed = true;
    return FInterrupted;
  }

 private:
  std::mutex FLock;
  bool FClosed = false;
  bool FInterrupted = false;
};

class TProgress : public app::IConvertMonitor {
 public:
  explicit TProgress(TAnnounceGate& Gate) : FGate(Gate) {}

  void PageConverted(const app::TPDFDocument& Document, int32_t Page, int32_t First, int32_t Last) override {
    // One write for the line: the error stream is unbuffered and would make a
    // system call of every piece.
    std::cerr << platform::PrintableName(Document.Filename()) + ": page " + std::to_string(Page) + " (" +
                     std::to_string(Page - First + 1) + " of " + std::to_string(Last - First + 1) + ")\n";
  }
  void DocumentFinished(const app::TConvertReport& Report) override {
    const std::string file = platform::PrintableName(Report.FileName);
    if (Report.Converted()) {
      const bool placedBefore = FPlaced.erase(Report.TargetFileName) > 0;
      const auto announce = [&] {
        PrintWarnings(file, Report);
        // Out at once, not when the buffer of a pipe fills: an announced
        // output is kept, and a program ended by a second interrupt never
        // writes out what it held.
        std::cout << file << " -> " << platform::PrintableName(Report.TargetFileName) << std::endl;
      };
      if (placedBefore)
        announce();
      else if (!FGate.Pass(announce))
        platform::DeleteFile(Report.TargetFileName);
      return;
    }
    PrintWarnings(file, Report);
    const std::string hint = Report.Error == app::kPasswordNeeded ? " with --password" : "";
    std::cerr << "docovia-convert: " << file << ": " << Report.Error << hint << "\n";
  }
  void OfficeStepStarted(size_t Documents, int32_t Format) override {
    const bool doc = Format == platform::wpFormatDOC;
    std::cerr << "docovia-convert: " << (doc ? "office program: " : "") << "making " << Documents
              << (doc ? " DOC" : " DOCX") << (Documents == 1 ? " document" : " documents")
              << (doc ? " (DOCX first, then DOC in the office program)" : "") << "\n";
  }
  void OfficeOutputPlaced(const app::TConvertReport& Report, size_t Number, size_t Count) override {
    // Once said, the output is kept: its line at the document's end follows.
    if (FGate.Pass([&] {
          std::cerr << platform::PrintableName(Report.FileName) << ": written as "
                    << platform::PrintableName(Report.TargetFileName) << " (" << Number << " of " << Count << ")\n";
        }))
      FPlaced.insert(Report.TargetFileName);
  }

 private:
  static void PrintWarnings(const std::string& File, const app::TConvertReport& Report) {
    for (const std::string& warning : Report.Warnings)
      std::cerr << "docovia-convert: " << File << ": warning: " << warning << "\n";
  }

  TAnnounceGate& FGate;
  // Outputs announced by the office step whose document has not finished.
  std::set<std::u16string> FPlaced;
};

// The end of an interrupted run: its message, and what it made goes.
int Interrupted(int Signal) {
  std::cerr << kInterrupted;
  platform::RemoveTrackedPaths();
  return platform::TInterruptWatcher::ExitStatus(Signal);
}

// Books are made on this thread: an interrupt is seen between pages, and
// inside a page through Abort.
int MakeBooks(app::TPDFDocumentList& Documents, const std::u16string& OutFolder,
              const platform::TInterruptWatcher& Interrupts, std::stop_token Abort, TAnnounceGate& Gate,
              TProgress& Progress) {
  const auto interrupted = [&Abort] { return Abort.stop_requested(); };
  const std::vector<app::TConvertReport> reports = app::MakeEpubBooks(Documents, OutFolder, interrupted, &Progress,
                                                                      Abort);
  if (Gate.Finish()) return Interrupted(Interrupts.Signal());
  for (const app::TConvertReport& report : reports)
    if (!report.Converted()) return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // First of all, before any thread starts: from here on an interrupt asks
  // the run to stop instead of ending the program on the spot.
  platform::TCallQueue queue;
  app::TConvertControl* running = nullptr;
  TAnnounceGate gate;
  std::stop_source abort;
  platform::TInterruptWatcher interrupts(
      [post = queue.Poster(), &running, &gate, &abort](int) {
        gate.Interrupt();
        abort.request_stop();
        post([&running] {
          if (running) running->Abort();
        });
      },
      kInterrupted);
  TOptions options;
  switch (ParseArguments(argc, argv, options)) {
    case TParse::Help: std::cout << kUsage << "\n" << kHelp; return 0;
    case TParse::Version: std::cout << "docovia-convert " << platform::kVersion << "\n"; return 0;
    case TParse::Usage: std::cerr << kUsage; return 2;
    case TParse::Run: break;
  }
  // Before any file is read: a run that could keep nothing would otherwise
  // convert every file only to fail each at the end.
  const std::string folderProblem = app::OutputFolderCheck(options.OutFolder);
  if (!folderProblem.empty()) {
    std::cerr << "docovia-convert: " << folderProblem << "\n";
    return 2;
  }
  app::TPDFLibrary library;
  app::TPDFDocumentList documents;
  for (const std::u16string& file : options.Files) {
    // The task loads each file when its turn comes, and only then: a range
    // to the end takes the page count from that load.
    auto document = std::make_unique<app::TPDFDocument>(&library);
    document->SetFile(file, options.Password);
    document->SetStartPageIndex(options.HasPages ? options.First : 1);
    document->SetStopPageIndex(options.HasPages ? options.Last : app::TPDFDocument::kToLastPage);
    documents.push_back(std::move(document));
  }
  TProgress progress(gate);
  if (options.Extension == u".epub")
    return MakeBooks(documents, options.OutFolder, interrupts, abort.get_token(), gate, progress);
  de::TdeRTFEngine engine;
  app::SetupRTFEngine(engine);
  platform::WordProcessor wordProcessor;
  app::TConvertControl control(queue.Poster(), {});
  control.SetMonitor(&progress);
  if (!interrupts.Signal()) control.Start(documents, options.OutFolder, options.Extension, &wordProcessor, engine);
  running = &control;
  queue.RunUntil([&] { return !control.Running(); });
  running = nullptr;
  if (gate.Finish()) return Interrupted(interrupts.Signal());
  const app::TConvertOutcome& outcome = control.Outcome();
  bool allConverted = outcome.Reports.size() == documents.size();
  for (const app::TConvertReport& report : outcome.Reports) allConverted = allConverted && report.Converted();
  return allConverted ? 0 : 1;
}
