// The conversion task "ConvertToWord": every listed PDF, one after the
// other, drawn page by page into the RTF writer and handed over as RTF, DOC
// or DOCX to the output folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "app/pdf_document.h"
#include "docengine/rtf_engine.h"
#include "platform/office/word_processor.h"
#include "platform/runtime/anonymous_file.h"
#include "platform/runtime/task.h"

namespace app {

// The name of the task.
inline constexpr const char* kConvertTaskName = "ConvertToWord";

// The outcome of one document of a run.
struct TConvertReport {
  std::u16string FileName;
  // The file written; empty when the document failed.
  std::u16string TargetFileName;
  std::string Error;
  // What the written document lacks, one line each (a picture left out).
  std::vector<std::string> Warnings;
  bool Converted() const { return Error.empty(); }
};

// Hears of a run's progress, on the task's thread.
class IConvertMonitor {
 public:
  virtual ~IConvertMonitor() = default;
  // Page (of First to Last) of Document is drawn.
  virtual void PageConverted(const TPDFDocument& /*Document*/, int32_t /*Page*/, int32_t /*First*/, int32_t /*Last*/) {}
  // A document is written to its target or has failed.
  virtual void DocumentFinished(const TConvertReport& /*Report*/) {}
  // The Word step begins to make Documents Word documents in Format
  // (platform::wpFormatDOC or wpFormatDOCX) from their RTF: our own writer
  // makes a DOCX, the office program a DOC, a step of minutes for long ones.
  virtual void OfficeStepStarted(size_t /*Documents*/, int32_t /*Format*/) {}
  // The Word step's output for Report is in the output folder: the
  // Number-th of the Count documents of the step.
  virtual void OfficeOutputPlaced(const TConvertReport& /*Report*/, size_t /*Number*/, size_t /*Count*/) {}
};

// The writer's settings as the main window makes it: RTF files, inches from
// the page's corner, "Tahoma" at 8 points, JPEG pictures.
void SetupRTFEngine(de::TdeRTFEngine& Engine);

class TConvertToWord {
 public:
  // TextControl may be null when WordFileExt is neither ".doc" nor ".docx".
  TConvertToWord(de::TdeRTFEngine& RTFEngine, platform::WordProcessor* TextControl, std::u16string SaveFolder,
                 std::u16string WordFileExt, IConvertMonitor* Monitor = nullptr);
  TConvertToWord(const TConvertToWord&) = delete;
  TConvertToWord& operator=(const TConvertToWord&) = delete;

  // Converts the documents in list order, checking Token before each one; a
  // document that fails is reported and the next one converted. Word
  // documents are made in one hand-over when the run ends, cancelled or not,
  // from the documents whose RTF is complete. A cancel that comes during the
  // hand-over (Token, or CancelAgain when Token was signalled before it
  // began) stops the office program there: the documents it had finished
  // are kept, the others fail as interrupted. Abort stops the run between
  // pages and stops the office program: the document in hand and those
  // waiting for the hand-over fail as interrupted, and nothing unfinished is
  // left.
  void Execute(TPDFDocumentList& Documents, std::stop_token Token, std::stop_token Abort = {},
               std::stop_token CancelAgain = {});
  bool Canceled() const { return FCanceled; }
  const std::vector<TConvertReport>& Reports() const { return FReports; }

  // The output folder, the file's name less a final ".pdf" and the task's
  // extension: the first of the names the output may take ("_1", "_2", ...
  // are added when it is written and the name is taken).
  std::u16string GetTargetFileName(const TPDFDocument& Document) const;
  // The writer's page size from PDF page PageIndex, each side at least an
  // inch, margins 0.1 inch left and right; nothing changes when the page
  // cannot be selected. A page larger than a word processor's page is
  // scaled down to fit, in its proportions and with its objects, and said so.
  void SetupEnginePage(TPDFDocument& Document, int32_t PageIndex);
  // Draws and disposes of every object of one page.
  void DrawPageObjects(TPDFDocument& Document, TPDFObjectQueue& Objects, int32_t PageIndex);
  // One run in the writer's design-time font at Size truncated to whole points,
  // fitted into Width, the run's length on the PDF page.
  void DrawTextRun(const std::u16string& Text, platform::TColor Color, bool Bold, bool Italic, double Size, double X,
                   double Y, double Width);

 private:
  struct TPending {
    size_t Report;
    platform::TAnonymousFile Rtf;
    const TPDFDocument* Document;
  };

  void ConvertDocument(TPDFDocument& Document, size_t Report);
  // Draws the pages of the document's range into Rtf, the temporary RTF
  // file; false, with the writer idle again, when the run is aborted.
  bool WriteRtf(TPDFDocument& Document, platform::TStream& Rtf);
  // RTF is copied to its target now; Word documents wait for the hand-over.
  void ConvertRtfToTarget(const TPDFDocument& Document, platform::TAnonymousFile Rtf, size_t Report);
  // One office run for every pending RTF file, each result moved to its target.
  void HandOverToWordProcessor();
  // Copies the finished Source into the output folder under the document's
  // target name, or the first free one of its series, whole or not at all.
  void PlaceOutput(const TPDFDocument& Document, const std::u16string& Source, size_t Report);
  // A text run in its style and colour, its box on the area it stands on.
  void DrawRun(const TPDFObjectProp& Object);
  // A filled rectangle the page's text stands on.
  void DrawFill(const TPDFObjectProp& Object);
  void DrawPicture(TPDFDocument& Document, const TPDFObjectProp& Object, int32_t PageIndex);
  void DrawPageView(TPDFDocument& Document, const TPDFObjectProp& Object, int32_t PageIndex);
  // Where the whole-page picture of a rendering Width x Height pixels goes.
  de::TdeRect PageViewPlace(int32_t Width, int32_t Height) const;
  void DrawGraphic(const de::TdeRect& Rect, const platform::Graphic& Graphic);
  void Fail(size_t Report, const std::string& Error);
  // Tells the monitor that the document's outcome is final.
  void Finish(size_t Report);
  int32_t SaveFormat() const;

  de::TdeRTFEngine& FRTFEngine;
  platform::WordProcessor* FTextControl;
  std::u16string FSaveFolder;
  std::u16string FWordFileExt;
  IConvertMonitor* FMonitor;
  bool FCanceled = false;
  std::stop_token FCancel;
  std::stop_token FAbort;
  std::stop_token FCancelAgain;
  std::vector<TConvertReport> FReports;
  std::vector<TPending> FPending;
  // Pictures of the document being written whose data the writer could not read.
  std::vector<std::string> FUnreadPictures;
  // Pages of the document being written that were scaled down to fit.
  std::vector<std::string> FScaledPages;
  // The current output page's size, for the whole-page picture, and how
  // much larger it shows the PDF page's objects.
  double FPageWidth = 0.0;
  double FPageHeight = 0.0;
  double FPageScale = 1.0;
};

// What a run leaves behind for the main thread.
struct TConvertOutcome {
  // Cancelled by the user or aborted.
  bool Canceled = false;
  std::vector<TConvertReport> Reports;
  // Whether any document was written: only then is the output folder shown.
  bool AnyConverted() const;
};

// What a conversion run is given; the documents and the writer outlive it.
struct TConvertJob {
  TPDFDocumentList* Documents = nullptr;
  std::u16string SaveFolder;
  // The target documents' extension: ".rtf", ".doc" or ".docx".
  std::u16string WordFileExt;
  // The word-processing control that makes DOC and DOCX; may be null.
  platform::WordProcessor* TextControl = nullptr;
  de::TdeRTFEngine* RTFEngine = nullptr;
};

// The body of the task: runs the conversion of Job. Without the document
// list or the writer it does nothing. CancelAgain is signalled by a cancel
// that comes after the task's token was signalled.
void ConvertToWordTask(const TConvertJob& Job, platform::TTask& Task, IConvertMonitor* Monitor,
                       TConvertOutcome& Outcome, std::stop_token CancelAgain = {});

}  // namespace app
