// The wrapper's registration of the default font for new text, in the
// background on systems whose language needs CJK glyphs.
#include <cstdlib>
#include <string>

#include "app/pdf_library.h"
#include "platform/runtime/unicode_transcoders.h"

namespace app {

namespace {

// The code-point ranges whose characters the CJK registration subsets, in order.
constexpr std::pair<char32_t, char32_t> kCJKRanges[] = {
    {0x4E00, 0x9FA5}, {0x3400, 0x4DB5}, {0x20000, 0x2A6D6}, {0xFF00, 0xFFEF}, {0xFE10, 0xFE1F},
    {0x3000, 0x303F}, {0x30, 0x39},     {0x61, 0x7A},       {0x41, 0x5A},     {0x20A0, 0x20CF},
    {0x2200, 0x22FF}, {0x2300, 0x23FF}, {0x2000, 0x206F},   {0x3040, 0x309F}, {0x30A0, 0x30FF},
    {0x31F0, 0x31FF}, {0xAC00, 0xD7AF}, {0x1100, 0x11FF},   {0x3130, 0x318F}};

// The system's language is Chinese, Japanese, Korean or Vietnamese: the
// locale of the environment in place of the system's default language ID.
bool CJKSystemLanguage() {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string locale;
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  const std::string language = locale.substr(0, locale.find_first_of("_.@"));
  return language == "zh" || language == "ja" || language == "ko" || language == "vi";
}

}  // namespace

void TPDFLibrary::RegisterDefaultFont() {
  if (CJKSystemLanguage()) {
    ThreadRegisterCJKFont();
    return;
  }
  // Embedding an installed TrueType font into new documents lies outside
  // the engine's work: no font ID comes back.
  FDefaultFontID = 0;
}

bool TPDFLibrary::ThreadRegisterCJKFont() {
  if (FRegistering) return false;
  if (FRegisterThread.joinable()) FRegisterThread.join();
  // Looked up here: the thread reads the name, never makes it.
  DefaultFontName();
  FCJKFontEnabled = false;
  FRegistering = true;
  FRegisterThread = std::jthread([this](std::stop_token Cancel) {
    const int32_t id = RegisterCJKFont(Cancel);
    if (!Cancel.stop_requested())
      NotifyRegisterThread(id < 1 ? TExecuteStatus::esFailed : TExecuteStatus::esSuccess, id);
    // A cancelled registration can be started again.
    FRegistering = false;
  });
  return true;
}

int32_t TPDFLibrary::RegisterCJKFont(std::stop_token Cancel) {
  std::u16string text;
  for (const auto& [first, last] : kCJKRanges) {
    for (char32_t c = first; c <= last; ++c) platform::AppendCodePoint(c, text);
    if (Cancel.stop_requested()) return 0;
  }
  if (FDefaultFontName->empty() || FDefaultDocumentID < 1) return 0;
  // The subset of an installed font would be embedded here; that lies
  // outside the engine's work, so the registration ends without a font.
  return 0;
}

void TPDFLibrary::WaitThreadRegisterCJKFont() {
  if (FRegisterThread.joinable()) FRegisterThread.join();
}

void TPDFLibrary::CancelRegisterCJKFont() { FRegisterThread.request_stop(); }

void TPDFLibrary::NotifyRegisterThread(TExecuteStatus ExecuteStatus, int32_t FontID) {
  if (ExecuteStatus == TExecuteStatus::esFailed || ExecuteStatus == TExecuteStatus::esSuccess) {
    FCJKFontEnabled = ExecuteStatus == TExecuteStatus::esSuccess;
    FDefaultFontID = FontID;
  }
}

}  // namespace app
