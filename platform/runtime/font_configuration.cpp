#include "platform/runtime/font_configuration.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "platform/runtime/version.h"

namespace platform {

namespace {

// Raised whenever the way an answer is found changes otherwise (the order of
// the searches, which files count), so that stored answers of the old way go.
constexpr int kMatchRules = 1;

struct TPatternDeleter {
  void operator()(FcPattern* P) const { FcPatternDestroy(P); }
};
struct TObjectSetDeleter {
  void operator()(FcObjectSet* S) const { FcObjectSetDestroy(S); }
};
struct TFontSetDeleter {
  void operator()(FcFontSet* S) const { FcFontSetDestroy(S); }
};
struct TConfigDeleter {
  void operator()(FcConfig* C) const { FcConfigDestroy(C); }
};

// A language whose fonts stand for a Windows character set; null when the
// set is not one of them.
const char* CharsetLanguage(uint8_t Charset) {
  switch (Charset) {
    case ANSI_CHARSET: return "fr";  // Western European needs the accented Latin letters
    case SHIFTJIS_CHARSET: return "ja";
    case HANGUL_CHARSET: return "ko";
    case 130: return "ko";  // JOHAB
    case GB2312_CHARSET: return "zh-cn";
    case CHINESEBIG5_CHARSET: return "zh-tw";
    case 161: return "el";
    case 162: return "tr";
    case 163: return "vi";
    case 177: return "he";
    case 178: return "ar";
    case 186: return "lt";
    case 204: return "ru";
    case 222: return "th";
    case 238: return "pl";
    default: return nullptr;
  }
}

// The pattern that selects the fonts of Charset; null when none do.
std::unique_ptr<FcPattern, TPatternDeleter> CharsetPattern(uint8_t Charset) {
  std::unique_ptr<FcPattern, TPatternDeleter> pattern(FcPatternCreate());
  if (!pattern) return nullptr;
  if (Charset == DEFAULT_CHARSET) return pattern;
  if (Charset == SYMBOL_CHARSET) {
    FcPatternAddBool(pattern.get(), FC_SYMBOL, FcTrue);
    return pattern;
  }
  const char* language = CharsetLanguage(Charset);
  if (language == nullptr) return nullptr;
  FcLangSet* langs = FcLangSetCreate();
  if (langs == nullptr) return nullptr;
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(language));
  FcPatternAddLangSet(pattern.get(), FC_LANG, langs);
  FcLangSetDestroy(langs);
  return pattern;
}

// The files the engine can read as font data start with an sfnt version or
// the collection tag; fontconfig also lists Type 1 and bitmap fonts.
bool IsSfntFile(const std::string& Path) {
  std::ifstream file(Path, std::ios::binary);
  std::array<char, 4> tag{};
  if (!file.read(tag.data(), tag.size())) return false;
  const std::string_view head(tag.data(), tag.size());
  return head == std::string_view("\0\1\0\0", 4) || head == "OTTO" || head == "true" || head == "ttcf";
}

bool PatternHasFamily(FcPattern* Font, std::string_view Family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(Font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (name != nullptr && SameFamilyName(reinterpret_cast<const char*>(name), Family)) return true;
  }
  return false;
}

struct TCandidate {
  FontFile File;
  bool HasFamily = false;  // the font carries the family asked for
};

// Whether a path holds an sfnt font, each file looked at once: fontconfig
// puts the same files first for a family and for its stand-in, and for one
// family in several styles.
class TSfntFiles {
 public:
  bool Holds(const std::string& Path) {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      if (auto found = FKnown.find(Path); found != FKnown.end()) return found->second;
    }
    const bool sfnt = IsSfntFile(Path);
    const std::lock_guard<std::mutex> lock(FMutex);
    if (FKnown.size() >= kCapacity) FKnown.clear();
    FKnown.emplace(Path, sfnt);
    return sfnt;
  }

 private:
  static constexpr size_t kCapacity = 1024;
  std::mutex FMutex;
  std::map<std::string, bool> FKnown;
};

// The first sfnt font in fontconfig's ordering of the installed fonts for
// Family in F's style and character set.
std::optional<TCandidate> BestSfntFont(FcConfig* config, std::string_view Family, const Font& F, TSfntFiles& Files) {
  std::unique_ptr<FcPattern, TPatternDeleter> pattern(FcPatternCreate());
  if (config == nullptr || !pattern) return std::nullopt;
  const std::string family(Family);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, F.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, F.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (const char* language = CharsetLanguage(F.Charset)) {
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(language));
  }
  if (!FcConfigSubstitute(config, pattern.get(), FcMatchPattern)) return std::nullopt;
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcFontSet, TFontSetDeleter> fonts(FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
  if (!fonts) return std::nullopt;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) continue;
    if (FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch || name == nullptr) continue;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    // Above the low 16 bits fontconfig numbers the named instances of a
    // variable font; those are not files of their own.
    if (index < 0 || (index >> 16) != 0) continue;
    TCandidate candidate{FontFile{reinterpret_cast<const char*>(file), static_cast<uint32_t>(index),
                                  reinterpret_cast<const char*>(name)},
                         PatternHasFamily(font, Family)};
    if (Files.Holds(candidate.File.Path)) return candidate;
  }
  return std::nullopt;
}

std::optional<FontFile> MatchUncached(FcConfig* Config, const Font& F, TSfntFiles& Files) {
  std::optional<TCandidate> best = BestSfntFont(Config, F.Name, F, Files);
  if (best && best->HasFamily) return std::move(best->File);
  const std::string_view substitute = SubstituteFamily(F.Name);
  if (!substitute.empty()) {
    if (std::optional<TCandidate> standIn = BestSfntFont(Config, substitute, F, Files)) return std::move(standIn->File);
  }
  if (best) return std::move(best->File);
  return std::nullopt;
}

std::vector<std::string> ListFamilies(FcConfig* Config, uint8_t Charset) {
  std::vector<std::string> families;
  std::unique_ptr<FcPattern, TPatternDeleter> pattern = CharsetPattern(Charset);
  if (!pattern) return families;
  std::unique_ptr<FcObjectSet, TObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!objects || Config == nullptr) return families;
  std::unique_ptr<FcFontSet, TFontSetDeleter> fonts(FcFontList(Config, pattern.get(), objects.get()));
  if (!fonts) return families;
  std::set<std::string> seen;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    // A font may carry its family name in several languages; the first is its own.
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || family == nullptr) continue;
    std::string name(reinterpret_cast<const char*>(family));
    if (!name.empty() && seen.insert(name).second) families.push_back(name);
  }
  return families;
}

void AppendAll(FcStrList* List, std::vector<std::string>& Paths) {
  if (List == nullptr) return;
  while (const FcChar8* path = FcStrListNext(List)) Paths.emplace_back(reinterpret_cast<const char*>(path));
  FcStrListDone(List);
}

std::string Environment(const char* Name) {
  const char* value = std::getenv(Name);
  return value != nullptr ? value : "";
}

// The user's own configuration places, which fontconfig lists only once they
// exist: making one later must make stored answers stale.
std::vector<std::string> UserConfigurationPaths() {
  const std::string home = Environment("HOME");
  std::string config = Environment("XDG_CONFIG_HOME");
  if (!config.starts_with('/')) config = home.empty() ? std::string() : home + "/.config";
  std::vector<std::string> paths;
  if (!config.empty()) {
    paths.push_back(config + "/fontconfig");
    paths.push_back(config + "/fontconfig/conf.d");
    paths.push_back(config + "/fontconfig/fonts.conf");
  }
  if (!home.empty()) {
    paths.push_back(home + "/.fonts.conf");
    paths.push_back(home + "/.fonts.conf.d");
  }
  return paths;
}

}  // namespace

class TFontConfiguration::TImpl {
 public:
  // A configuration of our own, released with this object: the library's
  // implicit default one keeps caches that are never given back.
  std::unique_ptr<FcConfig, TConfigDeleter> Config{FcInitLoadConfigAndFonts()};
  TSfntFiles SfntFiles;
};

TFontConfiguration::TFontConfiguration() : FImpl(std::make_unique<TImpl>()) {}

TFontConfiguration::~TFontConfiguration() = default;

std::optional<FontFile> TFontConfiguration::Match(const Font& F) {
  if (!FImpl->Config) return std::nullopt;
  return MatchUncached(FImpl->Config.get(), F, FImpl->SfntFiles);
}

std::vector<std::string> TFontConfiguration::Families(uint8_t Charset) {
  return ListFamilies(FImpl->Config.get(), Charset);
}

std::vector<std::string> TFontConfiguration::SourcePaths() {
  std::vector<std::string> paths;
  if (FcConfig* config = FImpl->Config.get()) {
    AppendAll(FcConfigGetConfigFiles(config), paths);
    AppendAll(FcConfigGetConfigDirs(config), paths);
    AppendAll(FcConfigGetFontDirs(config), paths);
  }
  for (std::string& path : UserConfigurationPaths()) paths.push_back(std::move(path));
  return paths;
}

std::string TFontConfiguration::Setup() {
  std::string setup = "fontconfig " + std::to_string(FcGetVersion()) + "; docovia " + kVersion + "; rules " +
                      std::to_string(kMatchRules);
  // The stand-ins are part of the rules: a build that changes them must not
  // take the answers of one that had others.
  for (const std::string_view family : SubstitutedFamilies()) {
    setup += "; ";
    setup += family;
    setup += '>';
    setup += SubstituteFamily(family);
  }
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME", "XDG_CONFIG_HOME",
                           "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    setup += "; ";
    setup += name;
    setup += '=';
    setup += Environment(name);
  }
  return setup;
}

}  // namespace platform
