#include "platform/runtime/font_matcher.h"

#include <utility>

namespace platform {

namespace {

// A run asks for few fonts; a bound keeps a hostile document's many names
// from growing the answers (and the stored file) without end.
constexpr size_t kCapacity = 256;

}  // namespace

TFontMatcher::TFontMatcher(std::string StorePath) : FStorePath(std::move(StorePath)) {
  FKnown.Setup = TFontConfiguration::Setup();
}

TFontMatcher::~TFontMatcher() = default;

void TFontMatcher::ReadStoreOnce() {
  if (FStoreRead) return;
  FStoreRead = true;
  if (FStorePath.empty()) return;
  std::optional<TFontMatches> stored = ReadFontMatches(FStorePath);
  if (stored && FontMatchesCurrent(*stored, FKnown.Setup)) FKnown = std::move(*stored);
}

TFontConfiguration& TFontMatcher::Configuration() {
  std::call_once(FConfigurationLoad, [this] {
    auto configuration = std::make_unique<TFontConfiguration>();
    std::vector<TFileStamp> stamps = StampFiles(configuration->SourcePaths());
    const std::lock_guard<std::mutex> hold(FLock);
    // Stored answers made from another state of the configuration than the
    // one just loaded are not this configuration's answers.
    if (FKnown.Stamps != stamps) {
      FKnown.Answers.clear();
      FKnown.Families.clear();
      FKnown.Stamps = std::move(stamps);
    }
    FConfiguration = std::move(configuration);
  });
  return *FConfiguration;
}

void TFontMatcher::Store() {
  // Another run reads the old answers or none: nothing is lost when the
  // file cannot be written.
  if (!FStorePath.empty()) WriteFontMatches(FStorePath, FKnown);
}

std::optional<FontFile> TFontMatcher::Match(const Font& F) {
  TFontRequest request{LowerFamilyName(F.Name), F.Bold, F.Italic, F.Charset};
  {
    const std::lock_guard<std::mutex> hold(FLock);
    ReadStoreOnce();
    if (auto found = FKnown.Answers.find(request); found != FKnown.Answers.end()) return found->second;
  }
  std::optional<FontFile> file = Configuration().Match(F);
  const std::lock_guard<std::mutex> hold(FLock);
  if (FKnown.Answers.size() >= kCapacity) FKnown.Answers.clear();
  FKnown.Answers.emplace(std::move(request), file);
  Store();
  return file;
}

std::vector<std::string> TFontMatcher::Families(uint8_t Charset) {
  {
    const std::lock_guard<std::mutex> hold(FLock);
    ReadStoreOnce();
    if (auto found = FKnown.Families.find(Charset); found != FKnown.Families.end()) return found->second;
  }
  std::vector<std::string> families = Configuration().Families(Charset);
  const std::lock_guard<std::mutex> hold(FLock);
  FKnown.Families.emplace(Charset, families);
  Store();
  return families;
}

bool TFontMatcher::LoadedConfiguration() {
  const std::lock_guard<std::mutex> hold(FLock);
  return FConfiguration != nullptr;
}

TFontMatcher& SystemFontMatcher() {
  static TFontMatcher matcher(FontMatchesPath());
  return matcher;
}

}  // namespace platform
