#include "app/convert_control.h"

#include <filesystem>
#include <utility>

#include "app/epub_books.h"
#include "app/output_file.h"
#include "platform/runtime/file.h"

namespace app {

TConvertControl::TConvertControl(platform::TMainThreadPost Post, TFolderOpener Opener)
    : FPost(std::move(Post)), FOpener(std::move(Opener)), FSelf(std::make_shared<TConvertControl*>(this)) {}

TConvertControl::~TConvertControl() {
  FSelf.reset();
  FConvertThread.reset();
}

bool TConvertControl::Start(TPDFDocumentList& Documents, const std::u16string& SaveFolder,
                            const std::u16string& WordFileExt, platform::WordProcessor* TextControl,
                            de::TdeRTFEngine& RTFEngine) {
  if (FConvertThread) return false;
  // The output folder is made with the first output placed in it.
  FMadeFolders = MissingFolders(SaveFolder);
  IConvertMonitor* monitor = FMonitor;
  FCancelAgain = std::stop_source();
  TConvertJob job{&Documents, SaveFolder, WordFileExt, TextControl, &RTFEngine};
  auto task = std::make_unique<platform::TTask>(
      kConvertTaskName, [this, monitor, job = std::move(job), again = FCancelAgain.get_token()](platform::TTask& Task) {
        ConvertToWordTask(job, Task, monitor, FOutcome, again);
      });
  Launch(std::move(task), SaveFolder);
  return true;
}

bool TConvertControl::StartBooks(TPDFDocumentList& Documents, const std::u16string& SaveFolder,
                                 TCancelFunc IsCanceled) {
  if (FConvertThread) return false;
  // The books' maker makes the output folder and takes away what it made of
  // it when no book came.
  FMadeFolders.clear();
  IConvertMonitor* monitor = FMonitor;
  auto task = std::make_unique<platform::TTask>(
      kEpubTaskName,
      [this, monitor, documents = &Documents, SaveFolder, isCanceled = std::move(IsCanceled)](platform::TTask& Task) {
        MakeEpubBooksTask(*documents, SaveFolder, Task, monitor, FOutcome, isCanceled);
      });
  Launch(std::move(task), SaveFolder);
  return true;
}

void TConvertControl::Launch(std::unique_ptr<platform::TTask> Task, const std::u16string& SaveFolder) {
  FSaveFolder = SaveFolder;
  FOutcome = {};
  FConvertThread = std::move(Task);
  std::weak_ptr<TConvertControl*> self = FSelf;
  const uint64_t run = ++FRun;
  FConvertThread->Run(FPost, [self, run] {
    if (const std::shared_ptr<TConvertControl*> alive = self.lock()) (*alive)->TaskTerminated(run);
  });
}

void TConvertControl::Cancel() {
  if (!FConvertThread) return;
  if (FConvertThread->CancellationToken().stop_requested())
    FCancelAgain.request_stop();
  else
    FConvertThread->Cancel();
}

void TConvertControl::Abort() {
  if (FConvertThread) FConvertThread->Abort();
}

void TConvertControl::AbortAndWait() {
  if (!FConvertThread) return;
  FConvertThread->Abort();
  FConvertThread->WaitFor();
  TaskTerminated(FRun);
}

void TConvertControl::TaskTerminated(uint64_t Run) {
  if (Run != FRun || !FConvertThread) return;
  RemoveUnusedFolders();
  // The run is over before anyone hears of it: whatever the notice does, a
  // message waiting for its answer included, a close or an interrupt that
  // comes meanwhile finds no run to stop and does not end this one twice.
  // The body has returned; this only joins its thread.
  FConvertThread.reset();
  const TConvertOutcome outcome = FOutcome;
  if (OnTaskTerminated) OnTaskTerminated(outcome);
  if (!outcome.Canceled && outcome.AnyConverted() && FOpener && platform::DirectoryExists(FSaveFolder))
    FOpener(FSaveFolder);
}

void TConvertControl::RemoveUnusedFolders() {
  if (!FOutcome.AnyConverted()) RemoveEmptyFolders(FMadeFolders);
}

}  // namespace app
