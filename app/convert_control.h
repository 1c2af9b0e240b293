// Starting, cancelling and ending the conversion task or the ePub command's
// task: the main window's side of a run, without the window itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "app/convert_task.h"
#include "platform/runtime/task.h"

namespace app {

class TConvertControl {
 public:
  // Opens the output folder for the user at the end of a run that was not
  // cancelled and converted something.
  using TFolderOpener = std::function<void(const std::u16string& Folder)>;

  // Post queues the end notice on the main thread; Opener may be empty.
  TConvertControl(platform::TMainThreadPost Post, TFolderOpener Opener);
  // Cancels a running task and waits for it.
  ~TConvertControl();
  TConvertControl(const TConvertControl&) = delete;
  TConvertControl& operator=(const TConvertControl&) = delete;

  // Creates the output folder and starts the task "ConvertToWord" over the
  // documents; false, with nothing started, while a task runs. The caller
  // keeps everything passed alive and untouched until the task has ended.
  bool Start(TPDFDocumentList& Documents, const std::u16string& SaveFolder, const std::u16string& WordFileExt,
             platform::WordProcessor* TextControl, de::TdeRTFEngine& RTFEngine);
  // Starts the ePub command's task over the documents: a book of each in
  // SaveFolder. IsCanceled, asked on the task's thread between documents,
  // steps and pages, stops it as the task's own cancellation does. False,
  // with nothing started, while a task runs; the caller keeps everything
  // passed alive until the task has ended.
  bool StartBooks(TPDFDocumentList& Documents, const std::u16string& SaveFolder, TCancelFunc IsCanceled);
  // Signals the running task's cancellation token; a second cancel of the
  // run stops its office step, which the first let go on with the documents
  // finished by then.
  void Cancel();
  // Stops the running task as soon as it can, its office program at once,
  // leaving nothing unfinished behind; safe on the main thread only.
  void Abort();
  // Aborts the running task, waits for it and ends the run now rather than
  // when its end notice arrives: for a window that is closing.
  void AbortAndWait();
  bool Running() const { return FConvertThread != nullptr; }

  // Hears of pages and documents on the task's thread; set before Start.
  void SetMonitor(IConvertMonitor* Monitor) { FMonitor = Monitor; }
  // Runs on the main thread at every end of the task, before the output
  // folder is opened.
  std::function<void(const TConvertOutcome& Outcome)> OnTaskTerminated;
  // The last run's outcome, complete once the task has ended.
  const TConvertOutcome& Outcome() const { return FOutcome; }

 private:
  // Runs Task, whose output goes to SaveFolder, as the new run.
  void Launch(std::unique_ptr<platform::TTask> Task, const std::u16string& SaveFolder);
  // Ends run number Run unless it has been ended already.
  void TaskTerminated(uint64_t Run);
  // Removes the folders that Start made when nothing was written into them.
  void RemoveUnusedFolders();

  platform::TMainThreadPost FPost;
  TFolderOpener FOpener;
  IConvertMonitor* FMonitor = nullptr;
  std::u16string FSaveFolder;
  // The folders Start made for the output, deepest first.
  std::vector<std::filesystem::path> FMadeFolders;
  uint64_t FRun = 0;
  TConvertOutcome FOutcome;
  // Signalled by a cancel after the first one of the run.
  std::stop_source FCancelAgain;
  std::unique_ptr<platform::TTask> FConvertThread;
  // Lets an end notice that arrives after this object is gone do nothing.
  std::shared_ptr<TConvertControl*> FSelf;
};

}  // namespace app
