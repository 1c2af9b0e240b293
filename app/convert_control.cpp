#include "app/convert_control.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/file.h"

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
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(platform::Utf16ToUtf8(SaveFolder)), ec);
  FSaveFolder = SaveFolder;
  FOutcome = {};
  IConvertMonitor* monitor = FMonitor;
  FConvertThread = std::make_unique<platform::TTask>(
      kConvertTaskName, [this, monitor](platform::TTask& Task) { ConvertToWordTask(Task, monitor, FOutcome); });
  FConvertThread->SetParameter(kParamPDFDocuments, &Documents)
      .SetParameter(kParamSaveFolder, SaveFolder)
      .SetParameter(kParamWordFileExt, WordFileExt)
      .SetParameter(kParamTextControl, TextControl)
      .SetParameter(kParamRTFEngine, static_cast<de::TdeRTFEngine*>(&RTFEngine));
  std::weak_ptr<TConvertControl*> self = FSelf;
  FConvertThread->Run(FPost, [self] {
    if (const std::shared_ptr<TConvertControl*> alive = self.lock()) (*alive)->TaskTerminated();
  });
  return true;
}

void TConvertControl::Cancel() {
  if (FConvertThread) FConvertThread->Cancel();
}

void TConvertControl::TaskTerminated() {
  if (OnTaskTerminated) OnTaskTerminated(FOutcome);
  // The body has returned; this only joins its thread.
  FConvertThread.reset();
  if (!FOutcome.Canceled && FOpener && platform::DirectoryExists(FSaveFolder)) FOpener(FSaveFolder);
}

}  // namespace app
