// The analysed fonts of one document, shared by every page operation on it
// (text, image list, rendering). Analysing a font (its program inflated and
// parsed, its maps read) costs far more than a page's use of it, and the same
// few fonts serve most pages, so each is analysed once and kept here until
// the document closes or the bound lets it go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <tuple>

#include "pdf/graphics/glyph_mask_cache.h"

namespace pdf {

class TPDFObject;
struct TPDFFontCollectionData;

// The passes a record serves: most records serve text extraction and
// drawing alike; a few differ by whether the pass feeds the text funnel.
enum class TPDFFontPass : uint8_t { fpAny, fpTextFunnel, fpDrawing };

// What an analysis depends on besides the font itself: the same object read
// with other settings gives another record.
struct TPDFFontStoreKey {
  int32_t ObjNum = 0;
  // The font dictionary the number resolved to: a document whose object
  // was replaced since never gets the old record.
  const TPDFObject* Font = nullptr;
  bool InstallFonts = false;
  TPDFFontPass Pass = TPDFFontPass::fpAny;

  bool operator<(const TPDFFontStoreKey& Other) const {
    return std::tie(ObjNum, Font, InstallFonts, Pass) <
           std::tie(Other.ObjNum, Other.Font, Other.InstallFonts, Other.Pass);
  }
};

// Records up to MaxBytes (their font programs and tables) and MaxRecords;
// beyond either the records used longest ago are let go. A page that still
// holds one keeps it. The count matters as much as the bytes: a record also
// holds its rasterizer and what that caches, which the bytes do not count,
// and a long document made of many files brings fonts of its own on every
// few pages.
class TPDFFontStore {
 public:
  static constexpr size_t kDefaultMaxBytes = size_t{96} << 20;
  static constexpr size_t kDefaultMaxRecords = 64;

  explicit TPDFFontStore(size_t MaxBytes = kDefaultMaxBytes, size_t MaxRecords = kDefaultMaxRecords)
      : FMaxBytes(MaxBytes), FMaxRecords(MaxRecords) {}
  TPDFFontStore(const TPDFFontStore&) = delete;
  TPDFFontStore& operator=(const TPDFFontStore&) = delete;
  ~TPDFFontStore();

  // The record kept under Key, now the most recently used; null for none.
  std::shared_ptr<TPDFFontCollectionData> Find(const TPDFFontStoreKey& Key);
  // Keeps Record under Key, counted as Bytes. A record larger than the bound
  // on its own is not kept.
  void Add(const TPDFFontStoreKey& Key, std::shared_ptr<TPDFFontCollectionData> Record, size_t Bytes);

  size_t Count() const { return FEntries.size(); }
  size_t Bytes() const { return FBytes; }

  // The coverage masks of the glyphs the document's renderings drew, kept
  // across its pages within their own bound.
  TPDFGlyphMaskCache& GlyphMasks() { return FGlyphMasks; }

 private:
  struct TEntry {
    std::shared_ptr<TPDFFontCollectionData> Record;
    size_t Bytes = 0;
    std::list<TPDFFontStoreKey>::iterator Use;
  };

  size_t FMaxBytes;
  size_t FMaxRecords;
  size_t FBytes = 0;
  std::map<TPDFFontStoreKey, TEntry> FEntries;
  // Keys, the most recently used first.
  std::list<TPDFFontStoreKey> FUses;
  TPDFGlyphMaskCache FGlyphMasks;
};

}  // namespace pdf
