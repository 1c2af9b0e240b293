// Starting, cancelling and ending the conversion task: the main window's
// side of a run, without the window itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/convert_task.h"
#include "platform/task.h"

namespace app {

class TConvertControl {
 public:
  // Opens the output folder for the user at the end of a run.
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
  // Signals the running task's cancellation token.
  void Cancel();
  bool Running() const { return FConvertThread != nullptr; }

  // Hears of pages and documents on the task's thread; set before Start.
  void SetMonitor(IConvertMonitor* Monitor) { FMonitor = Monitor; }
  // Runs on the main thread at every end of the task, before the output
  // folder is opened.
  std::function<void(const TConvertOutcome& Outcome)> OnTaskTerminated;
  // The last run's outcome, complete once the task has ended.
  const TConvertOutcome& Outcome() const { return FOutcome; }

 private:
  void TaskTerminated();

  platform::TMainThreadPost FPost;
  TFolderOpener FOpener;
  IConvertMonitor* FMonitor = nullptr;
  std::u16string FSaveFolder;
  TConvertOutcome FOutcome;
  std::unique_ptr<platform::TTask> FConvertThread;
  // Lets an end notice that arrives after this object is gone do nothing.
  std::shared_ptr<TConvertControl*> FSelf;
};

}  // namespace app
