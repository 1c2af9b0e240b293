// Font matching that loads the system's font configuration only for a
// request it has no valid answer to, from this run or a stored earlier one.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/font_configuration.h"
#include "platform/runtime/font_match_store.h"
#include "platform/runtime/fonts.h"

namespace platform {

class TFontMatcher {
 public:
  // Answers are kept in the file at StorePath; none are kept when it is empty.
  explicit TFontMatcher(std::string StorePath);
  ~TFontMatcher();

  std::optional<FontFile> Match(const Font& F);
  std::vector<std::string> Families(uint8_t Charset);
  // Whether a request had to load the configuration.
  bool LoadedConfiguration();

 private:
  // Takes the stored answers when they still hold; under FLock.
  void ReadStoreOnce();
  TFontConfiguration& Configuration();
  // Writes the answers known now over the stored ones; under FLock.
  void Store();

  const std::string FStorePath;
  std::mutex FLock;
  bool FStoreRead = false;
  // The answers known, with the stamps of the paths they were made from
  // (none for answers of this run only).
  TFontMatches FKnown;
  std::once_flag FConfigurationLoad;
  std::unique_ptr<TFontConfiguration> FConfiguration;
};

// The matcher MatchFont and EnumFontFamilies use, over this user's store.
TFontMatcher& SystemFontMatcher();

}  // namespace platform
