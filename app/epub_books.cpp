/*
 * Turns a list of PDF documents into one ePub each and gathers a report for each document.
 * MakeEpubBooksTask merges the task's cancellation with the caller's own question into one
 * function and hands it to MakeEpubBooks, which prepares the output folder and walks the list. For
 * a document that may proceed, MakeBook loads and parses it, lets a TEpubMaker write the book and
 * collects the warnings before the library drops the document. Cancel and abort travel separately:
 * the first is a function that is asked, the second a stop token given to the PDF library.
 */
#include "app/epub_books.h"

#include <filesystem>
#include <stop_token>

#include "app/convert_failures.h"
#include "app/epub_maker.h"
#include "app/output_file.h"
#include "app/pdf_library.h"
#include "platform/runtime/file.h"

namespace app {

namespace {

bool Canceled(const TCancelFunc& IsCanceled) { return IsCanceled && IsCanceled(); }

// Why the document could not be read, empty when it is loaded.
std::string LoadDocument(TPDFDocument& Document) {
  // The file is checked before the engine gets it, so that a problem with the file is reported as
  // such and not as a failed load.
  std::string problem = InputFileProblem(Document.Filename());
  if (!problem.empty()) return problem;
  Document.LoadPDFFromFile(Document.Filename(), Document.Password());
  if (!Document.Loaded()) return LoadFailure(Document.DocumentID(), !Document.Password().empty());
  // A range problem is returned although the document is loaded, so a non-empty result does not
  // mean that there is nothing to remove.
  return PageRangeProblem(Document.StartPageIndex(), Document.StopPageIndex(),
                          static_cast<int32_t>(Document.PageCount()));
}

void MakeBook(TPDFDocument& Document, const std::u16string& OutFolder, const TCancelFunc& IsCanceled,
              IConvertMonitor* Monitor, const std::stop_token& Abort, TConvertReport& Report) {
  Report.Error = LoadDocument(Document);
  // A bad page range gets past this line with Error set: no book is made, but the warnings and the
  // removal at the end still run.
  if (!Document.Loaded()) return;
  TPDFLibrary& library = *Document.PDFLib();
  // Kept now, as the warnings and the removal at the end need this document's number whatever is
  // selected by then.
  const int32_t engineDocument = library.SelectedDocument();
  library.SetStop(Abort);
  if (Report.Error.empty()) {
    Document.Parser(IsCanceled);
    TEpubMaker maker;
    if (Monitor != nullptr)
      maker.OnPageWritten = [&Document, Monitor](int32_t Page) {
        Monitor->PageConverted(Document, Page, Document.FirstRangePage(), Document.LastRangePage());
      };
    const bool made = maker.CreateIt(Document, OutputFileName(OutFolder, Document.Filename(), u".epub"), IsCanceled);
    if (made && Abort.stop_requested()) {
      // Finished after the run was interrupted: an interrupted run keeps no book.
      platform::DeleteFile(maker.Filename());
      Report.Error = kInterrupted;
    } else if (made) {
      Report.TargetFileName = maker.Filename();
    } else {
      // After a cancel the run's common text replaces the maker's own message.
      Report.Error = Canceled(IsCanceled) ? kInterrupted : maker.Error();
    }
  }
  // Collected for failed books too, and while the library still holds the document.
  Report.Warnings = library.ContentCutWarnings(engineDocument);
  const std::vector<std::string>& leftOut = Document.LeftOutPictures();
  Report.Warnings.insert(Report.Warnings.end(), leftOut.begin(), leftOut.end());
  if (!Document.OutlineCut().empty()) Report.Warnings.push_back(Document.OutlineCut());
  const std::string rangeCut = PageRangeCut(Document.StartPageIndex(), Document.StopPageIndex(),
                                            static_cast<int32_t>(Document.PageCount()));
  if (!rangeCut.empty()) Report.Warnings.push_back(rangeCut);
  // The book has its own copy of the file loaded; it is not needed any longer.
  library.RemoveDocument(engineDocument);
}

}  // namespace

std::vector<TConvertReport> MakeEpubBooks(TPDFDocumentList& Documents, const std::u16string& OutFolder,
                                          const TCancelFunc& IsCanceled, IConvertMonitor* Monitor,
                                          std::stop_token Abort) {
  std::vector<TConvertReport> reports;
  // The missing folders are listed before anything can make them; later there would be no telling
  // which ones this run added.
  const std::vector<std::filesystem::path> made = MissingFolders(OutFolder);
  const std::string folderProblem = OutputFolderCheck(OutFolder);
  for (const auto& document : Documents) {
    // The reference holds for this round only, as the next emplace_back may move the reports.
    TConvertReport& report = reports.emplace_back();
    report.FileName = document->Filename();
    // A cancelled run still walks the rest of the list: with three documents and a cancel during
    // the second, the third is reported as interrupted without being opened.
    if (Canceled(IsCanceled))
      report.Error = kInterrupted;
    else if (!folderProblem.empty())
      report.Error = folderProblem;
    else
      MakeBook(*document, OutFolder, IsCanceled, Monitor, Abort, report);
    if (Monitor != nullptr) Monitor->DocumentFinished(report);
  }
  for (const TConvertReport& report : reports)
    if (report.Converted()) return reports;
  // The folders made for books that never came go again.
  RemoveEmptyFolders(made);
  return reports;
}

void MakeEpubBooksTask(TPDFDocumentList& Documents, const std::u16string& OutFolder, platform::TTask& Task,
                       IConvertMonitor* Monitor, TConvertOutcome& Outcome, const TCancelFunc& IsCanceled) {
  const std::stop_token stop = Task.CancellationToken();
  const TCancelFunc stopped = [&stop, &IsCanceled] { return stop.stop_requested() || Canceled(IsCanceled); };
  Outcome.Reports = MakeEpubBooks(Documents, OutFolder, stopped, Monitor, Task.AbortToken());
  // Asked once more after the run, so a cancel that comes after the last book marks the outcome as
  // cancelled while the finished books stay.
  Outcome.Canceled = stopped();
}

}  // namespace app
