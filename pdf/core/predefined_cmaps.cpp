#include "pdf/core/predefined_cmaps.h"

#include <array>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "pdf/core/cmap_resources.h"
#include "pdf/core/flate.h"

namespace pdf {

namespace {

constexpr int32_t kJapan1ToUnicode = 11101;
constexpr int32_t kRKSJProportional = 11102;
constexpr int32_t kRKSJ = 11103;
constexpr int32_t kShiftJISToUnicode = 11104;
constexpr int32_t kGBKToUnicode = 11105;
constexpr int32_t kKorea1ToUnicode = 11106;
constexpr int32_t kGB1ToUnicode = 11107;
constexpr int32_t kCNS1ToUnicode = 11108;
constexpr size_t kTableCount = 8;
constexpr size_t kTableSize = 131072;

const TRaderiPDFLibraryCMap& CachedCMap(int32_t ResID) {
  static std::array<std::once_flag, kTableCount> loaded;
  static std::array<std::unique_ptr<TRaderiPDFLibraryCMap>, kTableCount> cache;
  size_t slot = static_cast<size_t>(ResID - kJapan1ToUnicode);
  std::call_once(loaded.at(slot), [&] { cache[slot] = LoadPredefinedCMap(ResID); });
  return *cache[slot];
}

// The GBK CMaps share one code space; the proportional and vertical forms
// differ only in the CIDs they pick, not in the characters.
bool IsGBKCMap(const std::string& CMapName) {
  return CMapName == "GBK-EUC-H" || CMapName == "GBK-EUC-V" || CMapName == "GBKp-EUC-H" || CMapName == "GBKp-EUC-V";
}

// The table that splits the codes of CMapName, or none.
const TRaderiPDFLibraryCMap* SplittingCMap(const std::string& CMapName) {
  if (CMapName == "90msp-RKSJ-H") return &CachedCMap(kRKSJProportional);
  if (CMapName == "90ms-RKSJ-H") return &CachedCMap(kRKSJ);
  if (IsGBKCMap(CMapName)) return &CachedCMap(kGBKToUnicode);
  return nullptr;
}

bool IsIdentityCMap(const std::string& CMapName) { return CMapName == "Identity-H" || CMapName == "Identity-V"; }

// A byte that the table does not hold as a 1-byte code starts a 2-byte code;
// a 2-byte code it does not hold is skipped whole, and the next code is
// tried as a 1-byte code again, so that one bad pair does not lose the rest
// of the string.
TZadevORECodeList SplitByTable(const TRaderiPDFLibraryCMap& CMap, const std::string& Text) {
  TZadevORECodeList codes;
  size_t position = 0;
  uint32_t size = 1;
  while (position < Text.size()) {
    uint32_t code = static_cast<unsigned char>(Text[position]);
    if (size == 2 && position + 1 < Text.size())
      code = (code << 8) | static_cast<unsigned char>(Text[position + 1]);
    if (CMap.ContainsCode(size, code)) {
      codes.push_back(static_cast<uint16_t>(code));
      position += size;
      size = 1;
    } else if (size == 1) {
      size = 2;
    } else {
      position += 2;
      size = 1;
    }
  }
  return codes;
}

void FillTable(std::string& Table, const TRaderiPDFLibraryCMap& CMap, uint32_t InputSize, uint32_t First,
               uint32_t Last) {
  for (uint32_t code = First; code <= Last; ++code) {
    uint16_t value = CMap.GetMappingToWord(InputSize, code);
    Table[2 * code] = static_cast<char>(value >> 8);
    Table[2 * code + 1] = static_cast<char>(value & 0xFF);
  }
}

}  // namespace

std::unique_ptr<TRaderiPDFLibraryCMap> LoadPredefinedCMap(int32_t ResID) {
  std::string_view resource = PredefinedCMapResource(ResID);
  if (resource.empty()) throw std::out_of_range("resource not found: " + std::to_string(ResID));
  auto cmap = std::make_unique<TRaderiPDFLibraryCMap>();
  std::string data = FlateDecodeString(std::string(resource));
  if (!data.empty()) {
    platform::TMemoryStream stream;
    stream.LoadFromString(std::move(data));
    cmap->LoadFromStream(stream);
  }
  return cmap;
}

bool IsPredefinedUnicodeCMap(const std::string& CMapName) {
  static constexpr std::array<std::string_view, 4> kCollections = {"UniJIS-", "UniGB-", "UniCNS-", "UniKS-"};
  static constexpr std::array<std::string_view, 4> kForms = {"UCS2-H", "UCS2-V", "UTF16-H", "UTF16-V"};
  std::string_view name = CMapName;
  for (std::string_view collection : kCollections) {
    if (!name.starts_with(collection)) continue;
    for (std::string_view form : kForms)
      if (name.substr(collection.size()) == form) return true;
  }
  return false;
}

bool SplitCMapCodes(const std::string& CMapName, const std::string& /*CIDSystemInfo*/, const std::string& Text,
                    TZadevORECodeList& Codes) {
  if (IsIdentityCMap(CMapName) || IsPredefinedUnicodeCMap(CMapName)) {
    Codes.clear();
    for (size_t i = 0; i + 1 < Text.size(); i += 2)
      Codes.push_back(static_cast<uint16_t>((static_cast<unsigned char>(Text[i]) << 8) |
                                            static_cast<unsigned char>(Text[i + 1])));
    return true;
  }
  const TRaderiPDFLibraryCMap* cmap = SplittingCMap(CMapName);
  if (cmap == nullptr) return false;
  Codes = SplitByTable(*cmap, Text);
  return true;
}

std::optional<uint16_t> PredefinedCMapToCID(const std::string& CMapName, uint16_t Code) {
  if (IsIdentityCMap(CMapName)) return Code;
  if (CMapName == "90msp-RKSJ-H") return CachedCMap(kRKSJProportional).GetMappingToWord(0, Code);
  if (CMapName == "90ms-RKSJ-H") return CachedCMap(kRKSJ).GetMappingToWord(0, Code);
  return std::nullopt;
}

std::u16string PredefinedCMapToUnicode(const std::string& CMapName, const std::string& CIDSystemInfo, uint16_t Code) {
  if (IsPredefinedUnicodeCMap(CMapName)) return std::u16string(1, static_cast<char16_t>(Code));
  // The GBK table maps codes straight to Unicode, whatever the collection.
  if (IsGBKCMap(CMapName)) return CachedCMap(kGBKToUnicode).GetMappingToWideString(Code > 0xFF ? 2 : 1, Code);
  const std::optional<uint16_t> found = PredefinedCMapToCID(CMapName, Code);
  if (!found) return {};
  const uint16_t cid = *found;
  if (CIDSystemInfo.starts_with("Adobe-Japan1-")) return CachedCMap(kJapan1ToUnicode).GetMappingToWideString(2, cid);
  if (CIDSystemInfo.starts_with("Adobe-Korea1-")) return CachedCMap(kKorea1ToUnicode).GetMappingToWideString(2, cid);
  if (CIDSystemInfo.starts_with("Adobe-GB1-")) return CachedCMap(kGB1ToUnicode).GetMappingToWideString(2, cid);
  if (CIDSystemInfo.starts_with("Adobe-CNS1-")) return CachedCMap(kCNS1ToUnicode).GetMappingToWideString(2, cid);
  if (CIDSystemInfo.starts_with("Adobe-Identity-")) return std::u16string(1, static_cast<char16_t>(Code));
  return {};
}

void BuildJapan1UnicodeMap(std::string& Table) {
  Table.assign(kTableSize, '\0');
  FillTable(Table, CachedCMap(kJapan1ToUnicode), 2, 0, 8959);
}

void BuildShiftJISUnicodeMap(std::string& Table) {
  Table.assign(kTableSize, '\0');
  const TRaderiPDFLibraryCMap& cmap = CachedCMap(kShiftJISToUnicode);
  FillTable(Table, cmap, 1, 0x20, 0x80);
  FillTable(Table, cmap, 1, 0xA0, 0xDF);
  FillTable(Table, cmap, 2, 0x8140, 0x9FFC);
  FillTable(Table, cmap, 2, 0xE040, 0xFCFC);
}

void BuildGBKUnicodeMap(std::string& Table) {
  Table.assign(kTableSize, '\0');
  const TRaderiPDFLibraryCMap& cmap = CachedCMap(kGBKToUnicode);
  FillTable(Table, cmap, 1, 0x00, 0x80);
  FillTable(Table, cmap, 1, 0xFF, 0xFF);
  FillTable(Table, cmap, 2, 0x8140, 0xFEFE);
}

}  // namespace pdf
