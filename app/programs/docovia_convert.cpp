// docovia-convert: the conversion task without a window.
//   docovia-convert [--format rtf|doc|docx] [--out DIR] [--password PW]
//                   [--pages FIRST-LAST] FILE.pdf...
// Prints a progress line per page and a line per file; exits with 0 only
// when every file was converted.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/convert_control.h"
#include "app/convert_task.h"
#include "app/pdf_document.h"
#include "app/pdf_library.h"
#include "docengine/rtf_engine.h"
#include "platform/file.h"
#include "platform/task.h"
#include "platform/word_processor.h"

namespace {

constexpr const char* kUsage =
    "usage: docovia-convert [--format rtf|doc|docx] [--out DIR] [--password PW] [--pages FIRST-LAST] FILE.pdf...\n";

struct TOptions {
  std::u16string Extension = u".rtf";
  std::u16string OutFolder = u".";
  std::u16string Password;
  int First = 0;
  int Last = 0;
  bool HasPages = false;
  std::vector<std::u16string> Files;
};

bool ParsePages(const std::string& Text, TOptions& Options) {
  int first = 0, last = 0;
  char tail = 0;
  if (std::sscanf(Text.c_str(), "%d-%d%c", &first, &last, &tail) != 2 || first < 1 || last < 1) return false;
  Options.First = first;
  Options.Last = last;
  Options.HasPages = true;
  return true;
}

// False, with a message, for arguments that do not make a run.
bool ParseArguments(int argc, char** argv, TOptions& Options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--format" && hasValue) {
      const std::string format = argv[++i];
      if (format != "rtf" && format != "doc" && format != "docx") {
        std::cerr << "docovia-convert: unknown format \"" << format << "\"\n";
        return false;
      }
      Options.Extension = platform::Utf8ToUtf16("." + format);
    } else if (arg == "--out" && hasValue) {
      Options.OutFolder = platform::Utf8ToUtf16(argv[++i]);
    } else if (arg == "--password" && hasValue) {
      Options.Password = platform::Utf8ToUtf16(argv[++i]);
    } else if (arg == "--pages" && hasValue) {
      if (!ParsePages(argv[++i], Options)) {
        std::cerr << "docovia-convert: --pages takes FIRST-LAST, two page numbers from 1\n";
        return false;
      }
    } else if (arg.starts_with("--")) {
      std::cerr << "docovia-convert: unknown or incomplete option \"" << arg << "\"\n";
      return false;
    } else {
      Options.Files.push_back(platform::FullPathName(platform::Utf8ToUtf16(arg)));
    }
  }
  if (Options.Files.empty()) std::cerr << "docovia-convert: no PDF file given\n";
  return !Options.Files.empty();
}

class TProgress : public app::IConvertMonitor {
 public:
  void PageConverted(const app::TPDFDocument& Document, int32_t Page, int32_t First, int32_t Last) override {
    std::cerr << platform::Utf16ToUtf8(Document.Filename()) << ": page " << Page << " (" << Page - First + 1
              << " of " << Last - First + 1 << ")\n";
  }
  void DocumentFinished(const app::TConvertReport& Report) override {
    const std::string file = platform::Utf16ToUtf8(Report.FileName);
    for (const std::string& warning : Report.Warnings)
      std::cerr << "docovia-convert: " << file << ": warning: " << warning << "\n";
    if (Report.Converted()) std::cout << file << " -> " << platform::Utf16ToUtf8(Report.TargetFileName) << "\n";
    else std::cerr << "docovia-convert: " << file << ": " << Report.Error << "\n";
  }
};

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseArguments(argc, argv, options)) {
    std::cerr << kUsage;
    return 2;
  }
  app::TPDFLibrary library;
  app::TPDFDocumentList documents;
  for (const std::u16string& file : options.Files) {
    auto document = std::make_unique<app::TPDFDocument>(&library);
    document->LoadPDFFromFile(file, options.Password);
    // The task loads each file again when its turn comes.
    if (document->Loaded()) library.RemoveDocument(library.SelectedDocument());
    document->SetStartPageIndex(options.HasPages ? options.First : 1);
    document->SetStopPageIndex(options.HasPages ? options.Last : static_cast<int32_t>(document->PageCount()));
    documents.push_back(std::move(document));
  }
  de::TdeRTFEngine engine;
  app::SetupRTFEngine(engine);
  platform::WordProcessor wordProcessor;
  TProgress progress;
  platform::TCallQueue queue;
  app::TConvertControl control(queue.Poster(), {});
  control.SetMonitor(&progress);
  control.Start(documents, options.OutFolder, options.Extension, &wordProcessor, engine);
  queue.RunUntil([&] { return !control.Running(); });
  const app::TConvertOutcome& outcome = control.Outcome();
  bool allConverted = outcome.Reports.size() == documents.size();
  for (const app::TConvertReport& report : outcome.Reports) allConverted = allConverted && report.Converted();
  return allConverted ? 0 : 1;
}
