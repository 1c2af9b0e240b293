#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <set>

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

}  // namespace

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
