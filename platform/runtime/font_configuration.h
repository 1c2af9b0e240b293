// The system's font configuration as fontconfig loads it: the answers font
// matching gives, and the paths whose state those answers depend on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/fonts.h"

namespace platform {

class TFontConfiguration {
 public:
  // Parses the configuration files and reads the font folders' caches.
  TFontConfiguration();
  ~TFontConfiguration();
  TFontConfiguration(const TFontConfiguration&) = delete;
  TFontConfiguration& operator=(const TFontConfiguration&) = delete;

  // What MatchFont answers for F, found afresh.
  std::optional<FontFile> Match(const Font& F);
  // What EnumFontFamilies answers for Charset, found afresh.
  std::vector<std::string> Families(uint8_t Charset);
  // The configuration files and folders it read, the font folders it
  // scanned and the user's configuration places that would add to them:
  // a change to any of them may change the answers.
  std::vector<std::string> SourcePaths();
  // What else the answers depend on: the library's version and the
  // environment it reads its configuration's places from.
  static std::string Setup();

 private:
  class TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace platform
