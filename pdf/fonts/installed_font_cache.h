// Installed fonts stand in for fonts that a document does not embed; the
// same few stand in on every page. Reading and parsing such a font costs far
// more than a page's text, so one pass over a document keeps them here,
// parsed, for the pages after the first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "pdf/fonts/truetype_parser.h"
#include "platform/runtime/fonts.h"

namespace pdf {

// An installed font read and parsed. Font is the font actually read (a font
// too large is replaced by Arial); Data holds the file's bytes only when the
// font has CFF outlines, for the CFF decoder.
struct TPDFInstalledFont {
  platform::Font Font;
  TPDFTrueTypeParser Parser;
  bool HasCFFTable = false;
  std::string Data;
  // The size of the font's data as installed (0 when none was read), so
  // that nobody opens the file again to learn it.
  uint64_t FileBytes = 0;
};

// Reads the installed font that serves Font: a file of 100 MiB or more is
// replaced by Arial; one still that large, or none at all, gives a parser
// without glyphs.
std::shared_ptr<const TPDFInstalledFont> ReadInstalledFont(const platform::Font& Font);

// The fonts read so far, up to MaxBytes of font files; beyond that the
// fonts used longest ago are let go (rasterizers that hold one keep it).
class TPDFInstalledFontCache {
 public:
  static constexpr size_t kDefaultMaxBytes = size_t{64} << 20;

  explicit TPDFInstalledFontCache(size_t MaxBytes = kDefaultMaxBytes) : FMaxBytes(MaxBytes) {}
  TPDFInstalledFontCache(const TPDFInstalledFontCache&) = delete;
  TPDFInstalledFontCache& operator=(const TPDFInstalledFontCache&) = delete;

  // The font that serves Font, read on the first request only.
  std::shared_ptr<const TPDFInstalledFont> Get(const platform::Font& Font);
  size_t Bytes() const { return FBytes; }
  size_t Count() const { return FEntries.size(); }

 private:
  struct TEntry {
    std::shared_ptr<const TPDFInstalledFont> Font;
    size_t Bytes = 0;
    std::list<std::string>::iterator Use;
  };

  size_t FMaxBytes;
  size_t FBytes = 0;
  std::map<std::string, TEntry> FEntries;
  // Keys, the most recently used first.
  std::list<std::string> FUses;
};

}  // namespace pdf
