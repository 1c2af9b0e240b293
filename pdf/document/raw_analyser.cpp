// The repair scan: object headers, object-stream members and the trailer
// found in the raw bytes of a file.
#include "pdf/document/raw_analyser.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "pdf/core/byte_string.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_objects.h"
#include "pdf/core/structure.h"
#include "pdf/document/xref_reader.h"

namespace pdf {

namespace {

constexpr size_t kReadBlock = 65536;
// A header is recognised within the 47 bytes before the "o" of its "obj".
constexpr size_t kHeaderLookBack = 47;

bool IsWhite(char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

std::string ReadAll(platform::TStream& Input) {
  std::string data;
  // A file smaller than a block is read in one block of its size and a byte
  // more, whose short read shows the end: a small file clears no more memory
  // than it holds.
  const int64_t size = Input.GetSize();
  const size_t block = size >= 0 && static_cast<uint64_t>(size) < kReadBlock ? static_cast<size_t>(size) + 1
                                                                             : kReadBlock;
  Input.Seek(0, platform::TSeekOrigin::soBeginning);
  for (;;) {
    const size_t used = data.size();
    data.resize(used + block);
    const int64_t got = std::max<int64_t>(Input.Read(data.data() + used, static_cast<int64_t>(block)), 0);
    data.resize(used + static_cast<size_t>(got));
    if (static_cast<size_t>(got) < block) return data;
  }
}

// The digit run that ends right before End, not reaching before Low; Start is its first byte.
bool DigitRunBefore(std::string_view Data, size_t Low, size_t End, size_t& Start) {
  Start = End;
  while (Start > Low && IsDigit(Data[Start - 1])) --Start;
  return Start < End;
}

// Skips the white space that ends right before End, not reaching before Low.
size_t SkipWhiteBefore(std::string_view Data, size_t Low, size_t End) {
  while (End > Low && IsWhite(Data[End - 1])) --End;
  return End;
}

// Parses "N G" before the "o" at C of an "obj": white space, the generation
// digits, white space, the object digits and one white-space byte before them.
bool ReadHeader(std::string_view Data, size_t C, int32_t& ObjNum, int32_t& GenNum, size_t& Location) {
  if (C + 2 >= Data.size() || Data[C + 1] != 'b' || Data[C + 2] != 'j') return false;
  const size_t low = C > kHeaderLookBack ? C - kHeaderLookBack : 0;
  if (C <= low || !IsWhite(Data[C - 1])) return false;
  size_t genStart = 0;
  const size_t genEnd = SkipWhiteBefore(Data, low, C);
  if (!DigitRunBefore(Data, low, genEnd, genStart) || genStart <= low || !IsWhite(Data[genStart - 1])) return false;
  size_t objStart = 0;
  const size_t objEnd = SkipWhiteBefore(Data, low, genStart);
  if (!DigitRunBefore(Data, low, objEnd, objStart) || objStart <= low || !IsWhite(Data[objStart - 1])) return false;
  ObjNum = StrToIntDefA(std::string(Data.substr(objStart, objEnd - objStart)), -1);
  GenNum = StrToIntDefA(std::string(Data.substr(genStart, genEnd - genStart)), -1);
  Location = objStart;
  return true;
}

// Whether the bytes at Pos, after white space, are Word.
bool KeywordFollows(std::string_view Text, size_t Pos, std::string_view Word) {
  while (Pos < Text.size() && IsWhite(Text[Pos])) ++Pos;
  return Pos < Text.size() && Text.substr(Pos, Word.size()) == Word;
}

// Entries of a document information dictionary.
const char* const kInfoKeys[] = {"Producer", "Creator", "CreationDate", "ModDate",
                                 "Title",    "Author",  "Subject",      "Keywords"};

bool HasKey(const TPDFDictionary& Dict, const char* Key) { return Dict.FindIndexByKeyName(Key) >= 0; }

// An information dictionary: document entries, and nothing that marks an
// outline item, an annotation or another typed dictionary.
bool LooksLikeInfo(const TPDFDictionary& Dict) {
  if (HasKey(Dict, "Type") || HasKey(Dict, "Parent") || HasKey(Dict, "Subtype")) return false;
  for (const char* key : kInfoKeys) {
    if (HasKey(Dict, key)) return true;
  }
  return false;
}

// Whether an object's bytes may hold what the scan looks for: an object
// stream always, a cross-reference stream, catalog or information dictionary
// when no trailer names the Root. Most objects are skipped without a parse.
bool WorthParsing(std::string_view Region, bool TrailerWanted) {
  const auto has = [&](std::string_view Word) { return Region.find(Word) != std::string_view::npos; };
  if (has("/ObjStm")) return true;
  if (!TrailerWanted) return false;
  if (has("/XRef") || has("/Catalog")) return true;
  for (const char* key : kInfoKeys) {
    if (has(std::string("/") + key)) return true;
  }
  return false;
}

// The next run of digits in Text from Pos on after white space, as a number.
bool NextUnsigned(std::string_view Text, size_t& Pos, int64_t& Value) {
  while (Pos < Text.size() && IsWhite(Text[Pos])) ++Pos;
  const size_t start = Pos;
  Value = 0;
  while (Pos < Text.size() && IsDigit(Text[Pos])) {
    Value = std::min<int64_t>(Value * 10 + (Text[Pos] - '0'), std::numeric_limits<int64_t>::max() / 16);
    ++Pos;
  }
  return Pos > start;
}

std::string RefText(int32_t ObjNum, int32_t GenNum) { return IntToStrA(ObjNum) + " " + IntToStrA(GenNum) + " R"; }

}  // namespace

std::vector<TPDFObjectHeader> FindObjectHeaders(std::string_view Data) {
  std::vector<TPDFObjectHeader> headers;
  for (size_t c = Data.find('o'); c != std::string_view::npos; c = Data.find('o', c + 1)) {
    TPDFObjectHeader header;
    size_t location = 0;
    if (!ReadHeader(Data, c, header.ObjNum, header.GenNum, location)) continue;
    header.Location = static_cast<int64_t>(location);
    header.Body = c + 3;
    headers.push_back(header);
  }
  return headers;
}

int32_t RADORawAnalyser::GetObjNum(int32_t Index) const { return ValidIndex(Index) ? FObjNumList[Index] : 0; }

int32_t RADORawAnalyser::GetGenNum(int32_t Index) const { return ValidIndex(Index) ? FGenNumList[Index] : 0; }

int64_t RADORawAnalyser::GetLocation(int32_t Index) const { return ValidIndex(Index) ? FLocationList[Index] : 0; }

bool RADORawAnalyser::GetCompact(int32_t Index) const { return ValidIndex(Index) && FCompactList[Index]; }

int32_t RADORawAnalyser::GetObjStrNum(int32_t Index) const { return ValidIndex(Index) ? FObjStrNumList[Index] : 0; }

int32_t RADORawAnalyser::GetObjStrIndex(int32_t Index) const { return ValidIndex(Index) ? FObjStrIndexList[Index] : 0; }

void RADORawAnalyser::LoadFromStream(platform::TStream& Input) {
  *this = RADORawAnalyser();
  const std::string data = ReadAll(Input);
  const auto size = static_cast<int64_t>(data.size());
  FEntriesLeft = XRefEntryBudget(size);
  FBytesLeft = XRefByteBudget(size);
  FDebug = IntToStrA(static_cast<int32_t>(std::count(data.begin(), data.end(), 'o'))) +
           " \"o\" characters in the file\r\n";

  std::vector<TFoundObject> headers;
  FindHeaders(data, headers);
  FindTrailers(data);
  std::vector<TFoundObject> found;
  std::vector<TObjectKind> kinds;
  ScanObjects(data, headers, found, kinds);
  KeepLastCopies(found, kinds);
  FTrailer = FRootTrailer;
  if (FTrailer.empty()) FTrailer = FLastXRefDict;
  if (FTrailer.empty()) BuildTrailerFromObjects();
  if (FTrailer.empty()) FTrailer = FLastTrailer;
  FDebug += IntToStrA(static_cast<int32_t>(headers.size())) + " \"obj\" tokens in the file\r\n";
}

void RADORawAnalyser::FindHeaders(std::string_view Data, std::vector<TFoundObject>& Headers) {
  for (const TPDFObjectHeader& found : FindObjectHeaders(Data)) {
    TFoundObject header;
    header.ObjNum = found.ObjNum;
    header.GenNum = found.GenNum;
    header.Location = found.Location;
    header.Body = found.Body;
    Headers.push_back(header);
    FDebug += "Object (" + IntToStrA(header.ObjNum) + " " + IntToStrA(header.GenNum) + " obj) found at " +
              std::to_string(header.Location) + "\r\n";
  }
}

void RADORawAnalyser::FindTrailers(std::string_view Data) {
  TPDFStructure scratch;
  // From the last keyword back to the first one with a Root. Each keyword's
  // dictionary must lie before the next keyword (the last one's: before the
  // end of the file), so the search stays linear however many there are.
  size_t segmentEnd = Data.size();
  for (size_t keyword = Data.rfind("trailer"); keyword != std::string_view::npos;
       keyword = keyword == 0 ? std::string_view::npos : Data.rfind("trailer", keyword - 1)) {
    const std::string_view segment = Data.substr(0, segmentEnd);
    segmentEnd = keyword;
    const size_t open = segment.find("<<", keyword + 1);
    if (open == std::string_view::npos) continue;
    scratch.Clear();
    int32_t length = 0;
    const TPDFDictionary* dict = DictionaryOf(scratch.DecodeWithLength(segment.substr(open), length));
    const std::string_view text = segment.substr(open, static_cast<size_t>(length));
    if (dict == nullptr || text.size() < 2 || text.substr(text.size() - 2) != ">>") continue;
    if (FLastTrailer.empty()) FLastTrailer = text;
    NoteEncryptEntries(*dict, open);
    if (HasKey(*dict, "Root")) {
      FRootTrailer = text;
      return;
    }
  }
}

void RADORawAnalyser::ScanObjects(std::string_view Data, const std::vector<TFoundObject>& Headers,
                                  std::vector<TFoundObject>& Found, std::vector<TObjectKind>& Kinds) {
  TPDFStructure scratch;
  for (size_t i = 0; i < Headers.size(); ++i) {
    const TFoundObject& header = Headers[i];
    Found.push_back(header);
    Kinds.push_back(TObjectKind::okOther);
    // An object's bytes run to the next header, so that every byte is parsed at most once.
    const size_t end = i + 1 < Headers.size() ? static_cast<size_t>(Headers[i + 1].Location) : Data.size();
    const std::string_view region = Data.substr(header.Body, end - header.Body);
    if (!WorthParsing(region, FRootTrailer.empty())) continue;
    scratch.Clear();
    int32_t length = 0;
    TPDFDictionary* dict = DictionaryOf(scratch.DecodeWithLength(region, length));
    if (dict == nullptr) continue;
    const std::string type = dict->DictType();
    const bool isStream = KeywordFollows(region, static_cast<size_t>(length), "stream");
    if (isStream && type == "ObjStm") {
      const size_t dataStart = FindStreamData(region, static_cast<size_t>(length));
      if (dataStart != std::string_view::npos)
        AddObjectStreamMembers(Data, header, *dict, header.Body + dataStart, end, Found, Kinds);
    } else if (isStream && type == "XRef") {
      Kinds.back() = TObjectKind::okXRef;
      NoteEncryptEntries(*dict, header.Body);
      if (!HasKey(*dict, "Root")) continue;
      for (const char* key : {"Type", "W", "Index", "Length", "Filter", "DecodeParms", "Prev"})
        dict->DeleteEntryByKeyName(key);
      dict->Output(FLastXRefDict);
    } else if (type == "Catalog") {
      Kinds.back() = TObjectKind::okCatalog;
    } else if (!isStream && LooksLikeInfo(*dict)) {
      Kinds.back() = TObjectKind::okInfo;
    }
  }
}

void RADORawAnalyser::AddObjectStreamMembers(std::string_view Data, const TFoundObject& Stream, TPDFDictionary& Dict,
                                             size_t DataStart, size_t RegionEnd, std::vector<TFoundObject>& Found,
                                             std::vector<TObjectKind>& Kinds) {
  if (FBytesLeft <= 0) return;
  // The data ends at its Length when "endstream" follows it there; else at
  // the first "endstream" before the next header.
  size_t dataEnd = RegionEnd;
  const int32_t length = Dict.IntValue("Length", -1);
  if (length >= 0 && static_cast<size_t>(length) <= Data.size() - DataStart &&
      KeywordFollows(Data, DataStart + static_cast<size_t>(length), "endstream")) {
    dataEnd = DataStart + static_cast<size_t>(length);
  } else if (const size_t at = Data.substr(0, RegionEnd).find("endstream", DataStart); at != std::string_view::npos) {
    dataEnd = at;
  }
  const std::string decoded = TPDFStream(Dict.Owner(), std::string(Data.substr(DataStart, dataEnd - DataStart)), &Dict)
                                  .GetDecodedStream();
  FBytesLeft -= static_cast<int64_t>(decoded.size());

  const int32_t count = Dict.IntValue("N", 0);
  const int32_t first = Dict.IntValue("First", -1);
  if (first < 0 || static_cast<size_t>(first) > decoded.size()) return;
  const std::string_view text(decoded);
  const std::string_view pairs = text.substr(0, static_cast<size_t>(first));

  // Members sharing an offset share one parse, and each parse ends at the next
  // offset, so hostile offsets cannot make the classification quadratic.
  struct TMember {
    int32_t ObjNum;
    int32_t Index;
    size_t Offset;
  };
  std::vector<TMember> members;
  size_t pos = 0;
  for (int32_t k = 0; k < count && FEntriesLeft > 0; ++k) {
    int64_t objNum = 0;
    int64_t offset = 0;
    if (!NextUnsigned(pairs, pos, objNum) || !NextUnsigned(pairs, pos, offset)) break;
    if (objNum > std::numeric_limits<int32_t>::max() || offset >= static_cast<int64_t>(text.size()) - first) continue;
    --FEntriesLeft;
    members.push_back({static_cast<int32_t>(objNum), k, static_cast<size_t>(first + offset)});
  }
  std::vector<size_t> starts;
  for (const TMember& m : members) starts.push_back(m.Offset);
  std::sort(starts.begin(), starts.end());
  std::unordered_map<size_t, TObjectKind> kindAt;
  TPDFStructure scratch;
  const bool classify = FRootTrailer.empty();
  for (const TMember& m : members) {
    TFoundObject member;
    member.ObjNum = m.ObjNum;
    member.Location = Stream.Location;
    member.Compact = true;
    member.ObjStrNum = Stream.ObjNum;
    member.ObjStrIndex = m.Index;
    Found.push_back(member);
    TObjectKind kind = TObjectKind::okOther;
    if (classify) {
      const auto [slot, added] = kindAt.try_emplace(m.Offset, TObjectKind::okOther);
      if (added) {
        const auto next = std::upper_bound(starts.begin(), starts.end(), m.Offset);
        const size_t end = next == starts.end() ? text.size() : *next;
        scratch.Clear();
        if (const TPDFDictionary* dict = DictionaryOf(scratch.Decode(text.substr(m.Offset, end - m.Offset)))) {
          if (dict->DictType() == "Catalog")
            slot->second = TObjectKind::okCatalog;
          else if (LooksLikeInfo(*dict))
            slot->second = TObjectKind::okInfo;
        }
      }
      kind = slot->second;
    }
    Kinds.push_back(kind);
  }
}

void RADORawAnalyser::KeepLastCopies(const std::vector<TFoundObject>& Found, const std::vector<TObjectKind>& Kinds) {
  std::unordered_set<int32_t> seen;
  std::vector<size_t> kept;
  for (size_t i = Found.size(); i-- > 0;) {
    if (seen.insert(Found[i].ObjNum).second) kept.push_back(i);
  }
  std::reverse(kept.begin(), kept.end());
  for (size_t i : kept) {
    const TFoundObject& obj = Found[i];
    const auto index = static_cast<int32_t>(FObjNumList.size());
    FObjNumList.push_back(obj.ObjNum);
    FGenNumList.push_back(obj.Compact ? 0 : obj.GenNum);
    FLocationList.push_back(obj.Compact ? 0 : obj.Location);
    FCompactList.push_back(obj.Compact);
    FObjStrNumList.push_back(obj.ObjStrNum);
    FObjStrIndexList.push_back(obj.ObjStrIndex);
    if (Kinds[i] == TObjectKind::okCatalog) FCatalogIndex = index;
    if (Kinds[i] == TObjectKind::okInfo) FInfoIndex = index;
  }
  FObjectCount = static_cast<int32_t>(FObjNumList.size());
}

void RADORawAnalyser::BuildTrailerFromObjects() {
  if (FCatalogIndex < 0) return;
  const int32_t highest = *std::max_element(FObjNumList.begin(), FObjNumList.end());
  FTrailer = "<< /Size " + IntToStrA(highest < std::numeric_limits<int32_t>::max() ? highest + 1 : highest) +
             " /Root " + RefText(FObjNumList[FCatalogIndex], FGenNumList[FCatalogIndex]);
  if (FInfoIndex >= 0) FTrailer += " /Info " + RefText(FObjNumList[FInfoIndex], FGenNumList[FInfoIndex]);
  FTrailer += FEncryptEntries + " >>";
}

void RADORawAnalyser::NoteEncryptEntries(const TPDFDictionary& Dict, size_t At) {
  if (!HasKey(Dict, "Encrypt") || (!FEncryptEntries.empty() && At < FEncryptEntriesAt)) return;
  FEncryptEntries.clear();
  FEncryptEntriesAt = At;
  for (const char* key : {"Encrypt", "ID"}) {
    const TPDFObject* value = Dict.FindValueByKeyName(key, false);
    if (value == nullptr) continue;
    std::string text;
    value->Output(text);
    FEncryptEntries += std::string(" /") + key + " " + text;
  }
}

}  // namespace pdf
