// Build-time generator of the engine's predefined CMap tables, each one
// packed CMap (the format of pdf/core/cmap.h) compressed with zlib:
//   11101 Adobe-Japan1 CID -> Unicode text   (from the Adobe-Japan1-UCS2 CMap)
//   11102 90msp-RKSJ-H code -> CID           (from that CMap)
//   11103 90ms-RKSJ-H code -> CID            (from that CMap)
//   11104 Shift-JIS code -> Unicode          (the codes of 11102, through iconv CP932)
//   11105 GBK code -> Unicode                (through iconv GBK)
//   11106 Adobe-Korea1 CID -> Unicode text   (from the Adobe-Korea1-UCS2 CMap)
//   11107 Adobe-GB1 CID -> Unicode text      (from the Adobe-GB1-UCS2 CMap)
//   11108 Adobe-CNS1 CID -> Unicode text     (from the Adobe-CNS1-UCS2 CMap)
//   11109 and up: code -> CID of every other horizontal predefined CMap of
//         the four collections, with an index of names (a vertical CMap
//         decodes as its horizontal twin, so only those are kept)
//
// Usage: cmap_data_gen JAPAN1_UCS2 90MSP_RKSJ_H 90MS_RKSJ_H KOREA1_UCS2 GB1_UCS2 CNS1_UCS2 CMAP_ROOT OUT.cpp
//
// Any input that does not look as expected stops the build: a table that is
// silently short would only show up as wrong text much later.
#include <iconv.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "resources/generator_support.h"

namespace {

using gensupport::Fail;

// One table: (input size, code) -> target bytes.
using TTable = std::map<std::pair<uint32_t, uint32_t>, std::string>;

// ---- reading CMap files -------------------------------------------------------

// The whitespace-separated tokens of a CMap file, comments dropped.
std::vector<std::string> Tokens(const std::string& Path) {
  std::vector<std::string> tokens;
  for (std::string line : gensupport::ReadLines(Path)) {
    size_t comment = line.find('%');
    if (comment != std::string::npos) line.erase(comment);
    std::istringstream words(line);
    for (std::string word; words >> word;) tokens.push_back(word);
  }
  return tokens;
}

bool IsHex(const std::string& Token) { return Token.size() >= 4 && Token.front() == '<' && Token.back() == '>'; }

std::string HexBytes(const std::string& Token) {
  if (!IsHex(Token) || Token.size() % 2 != 0) Fail("bad hex string " + Token);
  std::string bytes;
  for (size_t i = 1; i + 1 < Token.size(); i += 2)
    bytes += static_cast<char>(std::stoul(Token.substr(i, 2), nullptr, 16));
  return bytes;
}

uint32_t CodeOf(const std::string& Bytes) {
  uint32_t code = 0;
  for (char c : Bytes) code = (code << 8) | static_cast<unsigned char>(c);
  return code;
}

std::string CodeBytes(uint32_t Code, size_t Size) {
  std::string bytes(Size, '\0');
  for (size_t i = Size; i-- > 0; Code >>= 8) bytes[i] = static_cast<char>(Code & 0xFF);
  return bytes;
}

std::string BigEndian16(uint32_t Value) {
  if (Value > 0xFFFF) Fail("value above 16 bits: " + std::to_string(Value));
  return {static_cast<char>(Value >> 8), static_cast<char>(Value & 0xFF)};
}

// Reads the cidrange/cidchar (CID targets) and bfrange/bfchar (UTF-16 targets)
// sections; notdef sections and everything outside sections are skipped. A
// "usecmap" brings in the named map from the same folder; the file's own
// mappings take precedence over it.
TTable ReadCMap(const std::string& Path, int Depth = 0) {
  if (Depth > 4) Fail("usecmap nested too deeply at " + Path);
  std::vector<std::string> tokens = Tokens(Path);
  TTable table;
  auto put = [&](const std::string& Code, std::string Target) {
    table[{static_cast<uint32_t>(Code.size()), CodeOf(Code)}] = std::move(Target);
  };
  std::string section;
  for (size_t i = 0; i < tokens.size();) {
    const std::string& t = tokens[i];
    if (section.empty() && t == "usecmap" && i > 0 && tokens[i - 1].size() > 1 && tokens[i - 1][0] == '/') {
      const std::string folder = Path.substr(0, Path.rfind('/') + 1);
      for (auto& [key, target] : ReadCMap(folder + tokens[i - 1].substr(1), Depth + 1)) table.emplace(key, target);
      ++i;
    } else if (t == "begincidrange" || t == "begincidchar" || t == "beginbfrange" || t == "beginbfchar") {
      section = t.substr(5);
      ++i;
    } else if (!section.empty() && t == "end" + section) {
      section.clear();
      ++i;
    } else if (section == "cidrange" || section == "bfrange") {
      if (i + 2 >= tokens.size()) Fail("truncated range in " + Path);
      std::string lo = HexBytes(tokens[i]), hi = HexBytes(tokens[i + 1]);
      if (lo.size() != hi.size() || CodeOf(hi) < CodeOf(lo)) Fail("bad range in " + Path);
      for (uint32_t k = 0; k <= CodeOf(hi) - CodeOf(lo); ++k) {
        std::string code = CodeBytes(CodeOf(lo) + k, lo.size());
        if (section == "cidrange") {
          put(code, BigEndian16(std::stoul(tokens[i + 2]) + k));
        } else {
          std::string target = HexBytes(tokens[i + 2]);
          if (target.size() < 2 || target.size() % 2 != 0) Fail("bad bfrange target in " + Path);
          std::string last = BigEndian16((CodeOf(target.substr(target.size() - 2)) + k) & 0xFFFF);
          put(code, target.substr(0, target.size() - 2) + last);
        }
      }
      i += 3;
    } else if (section == "cidchar" || section == "bfchar") {
      if (i + 1 >= tokens.size()) Fail("truncated char entry in " + Path);
      std::string code = HexBytes(tokens[i]);
      put(code, section == "cidchar" ? BigEndian16(std::stoul(tokens[i + 1])) : HexBytes(tokens[i + 1]));
      i += 2;
    } else {
      ++i;
    }
  }
  if (!section.empty()) Fail("unterminated section in " + Path);
  if (table.empty()) Fail("no mappings in " + Path);
  return table;
}

// ---- code pages through iconv ------------------------------------------------

// The UTF-16 target of one code in the code page, or empty when the code page
// has no single BMP character for it.
class TCodePage {
 public:
  explicit TCodePage(const char* Name) : FHandle(iconv_open("UTF-16BE", Name)) {
    if (FHandle == reinterpret_cast<iconv_t>(-1)) Fail(std::string("iconv does not know ") + Name);
  }
  ~TCodePage() { iconv_close(FHandle); }
  TCodePage(const TCodePage&) = delete;
  TCodePage& operator=(const TCodePage&) = delete;

  std::string Convert(uint32_t Code, uint32_t Size) {
    char in[2] = {static_cast<char>(Size == 2 ? Code >> 8 : Code), static_cast<char>(Code & 0xFF)};
    char* inPtr = Size == 2 ? in : in + 1;
    size_t inLeft = Size;
    char out[8];
    char* outPtr = out;
    size_t outLeft = sizeof out;
    iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
    if (iconv(FHandle, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return {};
    if (outPtr - out != 2) return {};
    return {out, 2};
  }

 private:
  iconv_t FHandle;
};

TTable ShiftJISTable(const TTable& CodeSet) {
  TCodePage cp932("CP932");
  TTable table;
  for (const auto& [key, cid] : CodeSet) {
    std::string target = cp932.Convert(key.second, key.first);
    if (!target.empty()) table[key] = target;
  }
  return table;
}

TTable GBKTable() {
  TCodePage gbk("GBK");
  TTable table;
  for (uint32_t code = 0x20; code <= 0x80; ++code) {
    std::string target = gbk.Convert(code, 1);
    if (target.empty()) Fail("GBK has no character for a single byte " + std::to_string(code));
    table[{1, code}] = target;
  }
  for (uint32_t code = 0x8140; code <= 0xFE4F; ++code) {
    std::string target = gbk.Convert(code, 2);
    if (!target.empty()) table[{2, code}] = target;
  }
  return table;
}

// ---- selection and checks ----------------------------------------------------

void CheckCount(const TTable& Table, size_t Minimum, const std::string& Name) {
  if (Table.size() < Minimum) Fail(Name + ": only " + std::to_string(Table.size()) + " mappings");
}

TTable Japan1Table(const TTable& Ucs2) {
  TTable table;
  for (const auto& [key, target] : Ucs2)
    if (key.first == 2 && key.second <= 15443) table[key] = target;
  auto cid0 = table.find({2, 0});
  if (cid0 == table.end() || cid0->second != std::string("\xFF\xFD", 2)) Fail("CID 0 does not map to U+FFFD");
  for (const auto& [key, target] : table)
    if (target.empty() || target.size() > 16 || target.size() % 2 != 0) Fail("bad Japan1 target size");
  if (table.size() < 15000) Fail("too few Adobe-Japan1 mappings: " + std::to_string(table.size()));
  return table;
}

// The CID -> Unicode table of another character collection.
TTable CollectionTable(const TTable& Ucs2, size_t Minimum, const std::string& Name) {
  TTable table;
  for (const auto& [key, target] : Ucs2)
    if (key.first == 2) table[key] = target;
  for (const auto& [key, target] : table)
    if (target.empty() || target.size() > 16 || target.size() % 2 != 0) Fail("bad " + Name + " target size");
  CheckCount(table, Minimum, Name);
  return table;
}

// The RKSJ CMaps: 1-byte codes 0x20..0x7E and 0xA0..0xDF, 2-byte codes from 0x8140 to 0xFC4B.
void CheckRKSJ(const TTable& Table, const std::string& Name) {
  size_t single = 0, dual = 0;
  for (const auto& [key, target] : Table) {
    bool ok = key.first == 1 ? (key.second >= 0x20 && key.second <= 0x7E) || (key.second >= 0xA0 && key.second <= 0xDF)
                             : key.first == 2 && key.second >= 0x8140 && key.second <= 0xFC4B;
    if (!ok) Fail(Name + ": code outside the expected ranges: " + std::to_string(key.second));
    ++(key.first == 1 ? single : dual);
  }
  if (single != 159 || dual < 7000) Fail(Name + ": unexpected code counts");
}

// ---- the predefined CMaps ----------------------------------------------------

struct TPredefined {
  const char* Ordering;  // the collection, also the folder under the CMap root
  const char* Name;
};

// The horizontal predefined CMaps of the four collections; 90msp-RKSJ-H and
// 90ms-RKSJ-H are the tables 11102 and 11103.
// clang-format off
constexpr TPredefined kPredefined[] = {
    {"Japan1", "83pv-RKSJ-H"},      {"Japan1", "90pv-RKSJ-H"},      {"Japan1", "Add-RKSJ-H"},
    {"Japan1", "EUC-H"},            {"Japan1", "Ext-RKSJ-H"},       {"Japan1", "H"},
    {"Japan1", "UniJIS-UCS2-H"},    {"Japan1", "UniJIS-UCS2-HW-H"}, {"Japan1", "UniJIS-UTF16-H"},
    {"GB1", "GB-EUC-H"},            {"GB1", "GBpc-EUC-H"},          {"GB1", "GBK-EUC-H"},
    {"GB1", "GBKp-EUC-H"},          {"GB1", "GBK2K-H"},             {"GB1", "UniGB-UCS2-H"},
    {"GB1", "UniGB-UTF16-H"},       {"CNS1", "B5pc-H"},             {"CNS1", "HKscs-B5-H"},
    {"CNS1", "ETen-B5-H"},          {"CNS1", "ETenms-B5-H"},        {"CNS1", "CNS-EUC-H"},
    {"CNS1", "UniCNS-UCS2-H"},      {"CNS1", "UniCNS-UTF16-H"},     {"Korea1", "KSC-EUC-H"},
    {"Korea1", "KSCms-UHC-H"},      {"Korea1", "KSCms-UHC-HW-H"},   {"Korea1", "KSCpc-EUC-H"},
    {"Korea1", "UniKS-UCS2-H"},     {"Korea1", "UniKS-UTF16-H"},
};
// clang-format on
constexpr int32_t kFirstPredefinedID = 11109;

// A table of CIDs: 2-byte targets, codes of 1 to 4 bytes.
TTable CIDTable(const TTable& Table, const std::string& Name) {
  for (const auto& [key, target] : Table)
    if (key.first < 1 || key.first > 4 || target.size() != 2) Fail(Name + " is no code-to-CID map");
  CheckCount(Table, 90, Name);
  return Table;
}

// ---- packing -------------------------------------------------------------------

// One section per pair of input size and target size, ascending; inputs
// ascending within a section, stored as deltas.
std::string Pack(const TTable& Table) {
  std::map<std::pair<uint32_t, uint32_t>, std::vector<std::pair<uint32_t, std::string>>> sections;
  for (const auto& [key, target] : Table)
    sections[{key.first, static_cast<uint32_t>(target.size())}].emplace_back(key.second, target);
  std::string out;
  gensupport::PutLE(out, static_cast<uint32_t>(sections.size()), 4);
  for (const auto& [sizes, entries] : sections) {
    if (sizes.first < 1 || sizes.first > 4 || sizes.second > 64 || entries.size() > 65535)
      Fail("section out of bounds");
    int deltaBytes = sizes.first == 1 ? 1 : sizes.first == 2 ? 2 : 4;
    gensupport::PutLE(out, sizes.first, 4);
    gensupport::PutLE(out, sizes.second, 4);
    gensupport::PutLE(out, static_cast<uint32_t>(entries.size()), 4);
    uint32_t previous = 0;
    for (const auto& [code, target] : entries) {
      gensupport::PutLE(out, code - previous, deltaBytes);
      previous = code;
    }
    for (const auto& [code, target] : entries) out += target;
  }
  return out;
}

void Run(const std::vector<std::string>& Args) {
  TTable japan1 = Japan1Table(ReadCMap(Args[1]));
  TTable rksjProportional = ReadCMap(Args[2]);
  TTable rksj = ReadCMap(Args[3]);
  CheckRKSJ(rksjProportional, "90msp-RKSJ-H");
  CheckRKSJ(rksj, "90ms-RKSJ-H");
  TTable shiftJIS = ShiftJISTable(rksjProportional);
  CheckCount(shiftJIS, 7000, "Shift-JIS");
  TTable gbk = GBKTable();
  CheckCount(gbk, 21000, "GBK");
  TTable korea1 = CollectionTable(ReadCMap(Args[4]), 17000, "Adobe-Korea1");
  TTable gb1 = CollectionTable(ReadCMap(Args[5]), 29000, "Adobe-GB1");
  TTable cns1 = CollectionTable(ReadCMap(Args[6]), 18000, "Adobe-CNS1");

  std::vector<std::pair<int, std::string>> resources = {
      {11101, gensupport::Compress(Pack(japan1))}, {11102, gensupport::Compress(Pack(rksjProportional))},
      {11103, gensupport::Compress(Pack(rksj))},   {11104, gensupport::Compress(Pack(shiftJIS))},
      {11105, gensupport::Compress(Pack(gbk))},    {11106, gensupport::Compress(Pack(korea1))},
      {11107, gensupport::Compress(Pack(gb1))},    {11108, gensupport::Compress(Pack(cns1))},
  };

  // Every predefined CMap by name, the two RKSJ tables among them.
  std::vector<std::tuple<std::string, std::string, int>> index = {{"90msp-RKSJ-H", "Japan1", 11102},
                                                                  {"90ms-RKSJ-H", "Japan1", 11103}};
  int32_t id = kFirstPredefinedID;
  for (const TPredefined& p : kPredefined) {
    const std::string path = Args[7] + "/Adobe-" + p.Ordering + "/" + p.Name;
    resources.emplace_back(id, gensupport::Compress(Pack(CIDTable(ReadCMap(path), p.Name))));
    index.emplace_back(p.Name, p.Ordering, id++);
  }

  std::ostringstream out;
  out << "// Generated at build time by resources/cmap_data_gen.cpp. Do not edit.\n"
      << "#include \"pdf/core/cmap_resources.h\"\n\n#include <array>\n\nnamespace pdf {\n\nnamespace {\n\n";
  for (const auto& [id, data] : resources) gensupport::WriteArray(out, "kCMap" + std::to_string(id), data);
  out << "}  // namespace\n\nstd::string_view PredefinedCMapResource(int32_t ResID) {\n  switch (ResID) {\n";
  for (const auto& [id, data] : resources)
    out << "    case " << id << ":\n      return {reinterpret_cast<const char*>(kCMap" << id << "), sizeof kCMap" << id
        << "};\n";
  out << "    default:\n      return {};\n  }\n}\n\n";
  out << "std::span<const TPredefinedCMapEntry> PredefinedCMapIndex() {\n"
      << "  static constexpr std::array<TPredefinedCMapEntry, " << index.size() << "> kIndex = {{\n";
  for (const auto& [name, ordering, resID] : index)
    out << "      {\"" << name << "\", \"" << ordering << "\", " << resID << "},\n";
  out << "  }};\n  return kIndex;\n}\n\n}  // namespace pdf\n";

  gensupport::WriteFile(Args[8], out.str());
}

}  // namespace

int main(int argc, char** argv) {
  return gensupport::RunGenerator(
      argc, argv, 9, "cmap_data_gen",
      "JAPAN1_UCS2 90MSP_RKSJ_H 90MS_RKSJ_H KOREA1_UCS2 GB1_UCS2 CNS1_UCS2 CMAP_ROOT OUT.cpp", Run);
}
