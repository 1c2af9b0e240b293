#include "pdf/core/predefined_cmaps.h"

#include <array>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/core/cmap_resources.h"
#include "pdf/core/flate.h"

namespace pdf {

namespace {

constexpr int32_t kJapan1ToUnicode = 11101;
constexpr int32_t kShiftJISToUnicode = 11104;
constexpr int32_t kGBKToUnicode = 11105;
constexpr int32_t kKorea1ToUnicode = 11106;
constexpr int32_t kGB1ToUnicode = 11107;
constexpr int32_t kCNS1ToUnicode = 11108;
// Room for every built-in table, numbered from 11101.
constexpr size_t kTableSlots = 64;
constexpr size_t kTableSize = 131072;

const TRaderiPDFLibraryCMap& CachedCMap(int32_t ResID) {
  static std::array<std::once_flag, kTableSlots> loaded;
  static std::array<std::unique_ptr<TRaderiPDFLibraryCMap>, kTableSlots> cache;
  size_t slot = static_cast<size_t>(ResID - kJapan1ToUnicode);
  std::call_once(loaded.at(slot), [&] { cache[slot] = LoadPredefinedCMap(ResID); });
  return *cache[slot];
}

// The GBK CMaps share one code space; the proportional and vertical forms
// differ only in the CIDs they pick, not in the characters.
bool IsGBKCMap(const std::string& CMapName) {
  return CMapName == "GBK-EUC-H" || CMapName == "GBK-EUC-V" || CMapName == "GBKp-EUC-H" || CMapName == "GBKp-EUC-V";
}

bool IsIdentityCMap(const std::string& CMapName) { return CMapName == "Identity-H" || CMapName == "Identity-V"; }

// The ordering of a built-in collection that CIDSystemInfo names ("Japan1",
// "Korea1", "GB1", "CNS1"), whose CIDs have characters; empty for others.
std::string_view CollectionOrdering(const std::string& CIDSystemInfo) {
  for (std::string_view ordering : {"Japan1", "Korea1", "GB1", "CNS1"})
    if (CIDSystemInfo.starts_with("Adobe-" + std::string(ordering) + "-")) return ordering;
  return {};
}

// The built-in entry of CMapName; null for a name that is not built in. A
// vertical CMap decodes as its horizontal twin: the same codes, CIDs and
// characters; only the writing direction differs, which the name still
// tells. Looked up for every code shown, so the names are indexed once.
const TPredefinedCMapEntry* FindPredefined(const std::string& CMapName) {
  static const std::unordered_map<std::string, const TPredefinedCMapEntry*> byName = [] {
    std::unordered_map<std::string, const TPredefinedCMapEntry*> names;
    for (const TPredefinedCMapEntry& entry : PredefinedCMapIndex()) {
      const std::string name(entry.Name);
      names.emplace(name, &entry);
      if (name == "H")
        names.emplace("V", &entry);
      else if (name.ends_with("-H"))
        names.emplace(name.substr(0, name.size() - 1) + "V", &entry);
    }
    return names;
  }();
  const auto found = byName.find(CMapName);
  return found != byName.end() ? found->second : nullptr;
}

// The CID to Unicode table of a collection ordering; 0 for one not built in.
int32_t CollectionTable(std::string_view Ordering) {
  if (Ordering == "Japan1") return kJapan1ToUnicode;
  if (Ordering == "Korea1") return kKorea1ToUnicode;
  if (Ordering == "GB1") return kGB1ToUnicode;
  if (Ordering == "CNS1") return kCNS1ToUnicode;
  return 0;
}

std::u16string CIDToUnicode(std::string_view Ordering, uint16_t CID) {
  const int32_t table = CollectionTable(Ordering);
  return table == 0 ? std::u16string() : CachedCMap(table).GetMappingToWideString(2, CID);
}

// The UCS-2 forms cannot name characters beyond the BMP, so their CMaps
// give some of them a private-use code that maps to the character's CID:
// the collection tells which character that CID is.
std::u16string UnicodeCMapText(const std::string& CMapName, uint16_t Code) {
  std::u16string code(1, static_cast<char16_t>(Code));
  if (Code < 0xE000 || Code > 0xF8FF) return code;
  const TPredefinedCMapEntry* entry = FindPredefined(CMapName);
  if (entry == nullptr) return code;
  const uint16_t cid = CachedCMap(entry->ResID).GetMappingToWord(0, Code);
  std::u16string text = cid == 0 ? std::u16string() : CIDToUnicode(entry->Ordering, cid);
  return text.empty() ? code : text;
}

// A byte that the table does not hold as a 1-byte code starts a 2-byte code;
// a 2-byte code it does not hold is skipped whole, and the next code is
// tried as a 1-byte code again, so that one bad pair does not lose the rest
// of the string. Codes of 3 and 4 bytes (the extended planes of some CMaps)
// have no place among 16-bit codes: they are skipped whole too.
TZadevORECodeList SplitByTable(const TRaderiPDFLibraryCMap& CMap, const std::string& Text) {
  TZadevORECodeList codes;
  size_t position = 0;
  while (position < Text.size()) {
    uint32_t code = 0;
    size_t size = 0;
    bool found = false;
    while (!found && size < 4 && position + size < Text.size()) {
      code = (code << 8) | static_cast<unsigned char>(Text[position + size]);
      ++size;
      found = CMap.ContainsCode(static_cast<uint32_t>(size), code);
    }
    if (found && size <= 2) codes.push_back(static_cast<uint16_t>(code));
    position += found ? size : 2;
  }
  return codes;
}

void PutTableValue(std::string& Table, uint32_t Code, uint16_t Value) {
  Table[2 * Code] = static_cast<char>(Value >> 8);
  Table[2 * Code + 1] = static_cast<char>(Value & 0xFF);
}

// Looking every code up on its own costs a search per section; one pass over
// the sections in their order gives each 16-bit code what the first section
// holding it gives, which is the lookup's own rule.
constexpr size_t kCodeCount = 65536;

// The number of every 16-bit code, as GetMappingToWord(InputSize, code)
// gives it (InputSize 0: sections of any input size). It is also the text
// of the code when that text is a single unit, and 0 when it is not.
std::vector<uint16_t> FirstWords(const TRaderiPDFLibraryCMap& CMap, uint32_t InputSize) {
  std::vector<uint16_t> words(kCodeCount, 0);
  std::vector<bool> seen(kCodeCount, false);
  for (const TRaderiPDFLibraryCMapSection& section : CMap.Sections()) {
    if (InputSize != 0 && section.InputSize != InputSize) continue;
    const auto* bytes = reinterpret_cast<const unsigned char*>(section.Targets.data());
    for (size_t i = 0; i < section.Inputs.size(); ++i) {
      const uint32_t code = section.Inputs[i];
      if (code >= kCodeCount || seen[code]) continue;
      seen[code] = true;
      const unsigned char* target = bytes + i * section.TargetSize;
      if (section.TargetSize == 1)
        words[code] = target[0];
      else if (section.TargetSize == 2)
        words[code] = static_cast<uint16_t>((target[0] << 8) | target[1]);
    }
  }
  return words;
}

// The single-unit text of every 1- and 2-byte code of CMap, each looked up
// through PredefinedCMapToUnicode.
// Each 1- and 2-byte code that CMap holds, through Visit.
template <typename TVisit>
void ForEachShortCode(const TRaderiPDFLibraryCMap& CMap, TVisit Visit) {
  for (const TRaderiPDFLibraryCMapSection& section : CMap.Sections()) {
    if (section.InputSize > 2) continue;
    for (uint32_t code : section.Inputs) Visit(code);
  }
}

void FillTableCodeByCode(std::string& Table, const std::string& CMapName, const TRaderiPDFLibraryCMap& CMap) {
  ForEachShortCode(CMap, [&](uint32_t code) {
    const std::u16string text = PredefinedCMapToUnicode(CMapName, std::string(), static_cast<uint16_t>(code));
    if (text.size() == 1) PutTableValue(Table, code, text[0]);
  });
}

void FillTable(std::string& Table, const TRaderiPDFLibraryCMap& CMap, uint32_t InputSize, uint32_t First,
               uint32_t Last) {
  const std::vector<uint16_t> words = FirstWords(CMap, InputSize);
  for (uint32_t code = First; code <= Last; ++code) PutTableValue(Table, code, words[code]);
}

}  // namespace

std::unique_ptr<TRaderiPDFLibraryCMap> LoadPredefinedCMap(int32_t ResID) {
  std::string_view resource = PredefinedCMapResource(ResID);
  if (resource.empty()) throw std::out_of_range("resource not found: " + std::to_string(ResID));
  auto cmap = std::make_unique<TRaderiPDFLibraryCMap>();
  std::string data = InflateResource(resource);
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
      Codes.push_back(
          static_cast<uint16_t>((static_cast<unsigned char>(Text[i]) << 8) | static_cast<unsigned char>(Text[i + 1])));
    return true;
  }
  const TPredefinedCMapEntry* entry = FindPredefined(CMapName);
  if (entry == nullptr) return false;
  // The GBK code page splits the GBK CMaps, whose single bytes it all maps.
  Codes = SplitByTable(CachedCMap(IsGBKCMap(CMapName) ? kGBKToUnicode : entry->ResID), Text);
  return true;
}

std::string_view PredefinedCMapOrdering(const std::string& CMapName) {
  const TPredefinedCMapEntry* entry = FindPredefined(CMapName);
  return entry == nullptr ? std::string_view() : entry->Ordering;
}

std::optional<uint16_t> PredefinedCMapToCID(const std::string& CMapName, uint16_t Code) {
  if (IsIdentityCMap(CMapName)) return Code;
  const TPredefinedCMapEntry* entry = FindPredefined(CMapName);
  if (entry == nullptr) return std::nullopt;
  return CachedCMap(entry->ResID).GetMappingToWord(0, Code);
}

std::u16string PredefinedCMapToUnicode(const std::string& CMapName, const std::string& CIDSystemInfo, uint16_t Code) {
  if (IsPredefinedUnicodeCMap(CMapName)) return UnicodeCMapText(CMapName, Code);
  // The GBK table maps codes straight to Unicode, whatever the collection.
  if (IsGBKCMap(CMapName)) return CachedCMap(kGBKToUnicode).GetMappingToWideString(Code > 0xFF ? 2 : 1, Code);
  // A CMap's CIDs belong to its own collection, whatever the font claims.
  if (const TPredefinedCMapEntry* entry = FindPredefined(CMapName))
    return CIDToUnicode(entry->Ordering, CachedCMap(entry->ResID).GetMappingToWord(0, Code));
  if (!IsIdentityCMap(CMapName)) return {};
  if (CIDSystemInfo.starts_with("Adobe-Identity-")) return std::u16string(1, static_cast<char16_t>(Code));
  const std::string_view ordering = CollectionOrdering(CIDSystemInfo);
  return ordering.empty() ? std::u16string() : CIDToUnicode(ordering, Code);
}

bool IdentityCodesReadAsThemselves(const std::string& CMapName, const std::string& CIDSystemInfo) {
  return IsIdentityCMap(CMapName) && CollectionOrdering(CIDSystemInfo).empty();
}

std::u16string UsedCMapToUnicode(const std::string& CMapName, uint16_t Code) {
  for (std::string_view ordering : {"Japan1", "Korea1", "GB1", "CNS1"})
    if (CMapName == "Adobe-" + std::string(ordering) + "-UCS2") return CIDToUnicode(ordering, Code);
  if (IsIdentityCMap(CMapName)) return {};
  return PredefinedCMapToUnicode(CMapName, std::string(), Code);
}

void BuildCMapUnicodeMap(const std::string& CMapName, std::string& Table) {
  Table.assign(kTableSize, '\0');
  const TPredefinedCMapEntry* entry = FindPredefined(CMapName);
  if (entry == nullptr) return;
  const TRaderiPDFLibraryCMap& cmap = CachedCMap(entry->ResID);
  // The Unicode CMaps read some codes through their collection: each code
  // takes the general path.
  if (IsPredefinedUnicodeCMap(CMapName)) {
    FillTableCodeByCode(Table, CMapName, cmap);
    return;
  }
  if (IsGBKCMap(CMapName)) {
    // Codes read straight through the GBK table, 1-byte codes up to 0xFF.
    const TRaderiPDFLibraryCMap& gbk = CachedCMap(kGBKToUnicode);
    const std::vector<uint16_t> singles = FirstWords(gbk, 1);
    const std::vector<uint16_t> pairs = FirstWords(gbk, 2);
    ForEachShortCode(cmap, [&](uint32_t code) { PutTableValue(Table, code, (code > 0xFF ? pairs : singles)[code]); });
    return;
  }
  const int32_t collection = CollectionTable(entry->Ordering);
  if (collection == 0) return;
  const std::vector<uint16_t> cids = FirstWords(cmap, 0);
  const std::vector<uint16_t> units = FirstWords(CachedCMap(collection), 2);
  ForEachShortCode(cmap, [&](uint32_t code) { PutTableValue(Table, code, units[cids[code]]); });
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
