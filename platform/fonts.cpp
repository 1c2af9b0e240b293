#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <limits>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>

namespace platform {

namespace {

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

// A configuration of our own, released when the program ends: the library's
// implicit default one keeps caches that are never given back.
FcConfig* Config() {
  static const std::unique_ptr<FcConfig, TConfigDeleter> config(FcInitLoadConfigAndFonts());
  return config.get();
}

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

// Family names compare without regard to ASCII case, as the system does.
char LowerAscii(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }

bool SameName(std::string_view A, std::string_view B) {
  return std::ranges::equal(A, B, [](char X, char Y) { return LowerAscii(X) == LowerAscii(Y); });
}

// The families that documents name most and that no free system carries,
// with the installed family drawn in their place.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kSubstitutes{{
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Symbol", "Standard Symbols PS"},
    {"MS Mincho", "Droid Sans Fallback"},
    {"MS PMincho", "Droid Sans Fallback"},
    {"MS Gothic", "Droid Sans Fallback"},
    {"MS PGothic", "Droid Sans Fallback"},
    {"MS UI Gothic", "Droid Sans Fallback"},
    {"SimSun", "Droid Sans Fallback"},
    {"NSimSun", "Droid Sans Fallback"},
    {"SimHei", "Droid Sans Fallback"},
    {"MingLiU", "Droid Sans Fallback"},
    {"PMingLiU", "Droid Sans Fallback"},
    {"Batang", "Droid Sans Fallback"},
    {"Dotum", "Droid Sans Fallback"},
    {"Gulim", "Droid Sans Fallback"},
}};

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
    if (name != nullptr && SameName(reinterpret_cast<const char*>(name), Family)) return true;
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
std::optional<TCandidate> BestSfntFont(std::string_view Family, const Font& F, TSfntFiles& Files) {
  FcConfig* config = Config();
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

std::optional<FontFile> MatchUncached(const Font& F, TSfntFiles& Files) {
  std::optional<TCandidate> best = BestSfntFont(F.Name, F, Files);
  if (best && best->HasFamily) return std::move(best->File);
  const std::string_view substitute = SubstituteFamily(F.Name);
  if (!substitute.empty()) {
    if (std::optional<TCandidate> stand_in = BestSfntFont(substitute, F, Files)) return std::move(stand_in->File);
  }
  if (best) return std::move(best->File);
  return std::nullopt;
}

// Sorting the installed fonts costs far more than reading a glyph, and the
// system-font rasterizer asks again for every glyph it draws. The answers
// hold for the life of the process, as the configuration is never rescanned.
class TMatchCache {
 public:
  std::optional<FontFile> Match(const Font& F) {
    std::string name = F.Name;
    std::ranges::transform(name, name.begin(), LowerAscii);
    const TKey key{std::move(name), F.Bold, F.Italic, F.Charset};
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      if (auto found = FEntries.find(key); found != FEntries.end()) return found->second;
    }
    std::optional<FontFile> file = MatchUncached(F, FSfntFiles);
    const std::lock_guard<std::mutex> lock(FMutex);
    if (FEntries.size() >= kCapacity) FEntries.clear();
    FEntries.emplace(key, file);
    return file;
  }

 private:
  using TKey = std::tuple<std::string, bool, bool, uint8_t>;
  static constexpr size_t kCapacity = 256;
  std::mutex FMutex;
  std::map<TKey, std::optional<FontFile>> FEntries;
  TSfntFiles FSfntFiles;
};

}  // namespace

int32_t FontPixelHeight(int32_t Size) {
  const int64_t points = std::max<int64_t>(Size, 1);
  const int64_t pixels = (points * ScreenPixelsPerInch + 36) / 72;
  return static_cast<int32_t>(std::min<int64_t>(pixels, std::numeric_limits<int32_t>::max()));
}

std::string_view SubstituteFamily(std::string_view Name) {
  for (const auto& [family, substitute] : kSubstitutes) {
    if (SameName(family, Name)) return substitute;
  }
  return {};
}

std::vector<std::string_view> SubstitutedFamilies() {
  std::vector<std::string_view> names;
  names.reserve(kSubstitutes.size());
  for (const auto& entry : kSubstitutes) names.push_back(entry.first);
  return names;
}

std::optional<FontFile> MatchFont(const Font& F) {
  static TMatchCache cache;
  return cache.Match(F);
}

std::vector<std::string> EnumFontFamilies(uint8_t Charset) {
  std::vector<std::string> families;
  std::unique_ptr<FcPattern, TPatternDeleter> pattern = CharsetPattern(Charset);
  if (!pattern) return families;
  std::unique_ptr<FcObjectSet, TObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!objects) return families;
  FcConfig* config = Config();
  if (config == nullptr) return families;
  std::unique_ptr<FcFontSet, TFontSetDeleter> fonts(FcFontList(config, pattern.get(), objects.get()));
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

}  // namespace platform
