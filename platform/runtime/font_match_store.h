// Font-matching answers kept on disk between runs. Parsing the system's font
// configuration costs more than a short conversion's own work, while its
// answers only change when that configuration or an installed font folder
// does: the file records the state of each such path next to the answers,
// and answers are trusted only while every path is still in that state.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/fonts.h"

namespace platform {

// What one path of the font configuration was when answers were made.
struct TFileStamp {
  std::string Path;
  bool Exists = false;
  int64_t ModifiedNs = 0;
  int64_t Size = 0;
  bool operator==(const TFileStamp&) const = default;
};

// The current stamp of each path; a path that cannot be looked at is absent.
std::vector<TFileStamp> StampFiles(const std::vector<std::string>& Paths);

// A font request as matching sees it: the family name in lower case.
struct TFontRequest {
  std::string Name;
  bool Bold = false;
  bool Italic = false;
  uint8_t Charset = DEFAULT_CHARSET;
  auto operator<=>(const TFontRequest&) const = default;
};

struct TFontMatches {
  // What else decides the answers (environment, library and rule versions).
  std::string Setup;
  std::vector<TFileStamp> Stamps;
  std::map<TFontRequest, std::optional<FontFile>> Answers;
  // Installed families per character set, as EnumFontFamilies gives them.
  std::map<uint8_t, std::vector<std::string>> Families;
};

// Where the answers of this user are kept: docovia/font-matches under
// $XDG_CACHE_HOME, else under ~/.cache; empty when neither is known.
std::string FontMatchesPath();

// The answers in the file at Path; nothing when it is missing, unreadable or
// not wholly in the form WriteFontMatches gives.
std::optional<TFontMatches> ReadFontMatches(const std::string& Path);

// Whether stored answers still hold for Setup and the current stamps of
// their paths.
bool FontMatchesCurrent(const TFontMatches& Matches, const std::string& Setup);

// Replaces the file at Path with Matches in one step (a file of its own,
// renamed over the old one), so that a reader running at the same time sees
// the old answers or the new, never a mix. Makes the folder when missing.
// False when it could not be written; nothing is left behind then.
bool WriteFontMatches(const std::string& Path, const TFontMatches& Matches);

}  // namespace platform
