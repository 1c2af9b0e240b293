// TPDFDocument: the cross-reference, the repair scan and the index of the
// indirect objects, and where each object's bytes come from.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <tuple>
#include <unordered_set>

#include "pdf/core/byte_string.h"
#include "pdf/core/object_cast.h"
#include "pdf/document/document.h"
#include "pdf/document/raw_analyser.h"
#include "pdf/document/xref_reader.h"

namespace pdf {

namespace {

// New objects take the number after the highest one in use up to here.
constexpr int32_t kMaxNewObjNum = INT32_MAX - 1;
// Room a cross-reference reading starts with.
constexpr size_t kInitialXRefCapacity = 1000;
// Keys of a cross-reference stream's dictionary that do not belong in a trailer.
constexpr const char* kNonTrailerKeys[] = {"Prev", "Type", "W", "Index", "Length", "Filter"};

// A read-only stream over bytes that outlive it.
class TSourceStream : public platform::TStream {
 public:
  explicit TSourceStream(std::string_view Bytes) : FBytes(Bytes) {}
  int64_t Read(void* Buffer, int64_t Count) override {
    const int64_t size = static_cast<int64_t>(FBytes.size());
    const int64_t n = std::clamp<int64_t>(size - FPosition, 0, std::max<int64_t>(Count, 0));
    if (n > 0) std::memcpy(Buffer, FBytes.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t Offset, platform::TSeekOrigin Origin) override {
    const int64_t base = Origin == platform::TSeekOrigin::soBeginning ? 0
                         : Origin == platform::TSeekOrigin::soCurrent ? FPosition
                                                                      : static_cast<int64_t>(FBytes.size());
    FPosition = std::max<int64_t>(0, base + Offset);
    return FPosition;
  }
  void SetSize(int64_t) override { throw platform::EStreamError("read-only stream"); }
  int64_t GetSize() override { return static_cast<int64_t>(FBytes.size()); }

 private:
  std::string_view FBytes;
  int64_t FPosition = 0;
};

// Whether a cross-reference section can start at Pos: the keyword "xref" or
// the header of a cross-reference stream object. A startxref that points
// elsewhere (into a stream's data, say) must not cut the object there short.
bool IsSectionStart(std::string_view Source, int64_t Pos) {
  if (Pos < 0 || static_cast<size_t>(Pos) >= Source.size()) return false;
  std::string_view rest = Source.substr(static_cast<size_t>(Pos));
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\r' || rest.front() == '\n')) rest.remove_prefix(1);
  return rest.starts_with("xref") || (!rest.empty() && rest.front() >= '0' && rest.front() <= '9');
}

bool IsBlank(char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }

// Reads the digits at At as a number, false when there are none or too many.
bool DigitsAt(std::string_view Source, size_t& At, int64_t& Value) {
  const size_t start = At;
  Value = 0;
  while (At < Source.size() && At - start < 11 && Source[At] >= '0' && Source[At] <= '9')
    Value = Value * 10 + (Source[At++] - '0');
  return At > start && At - start < 11;
}

// Whether the header "ObjNum GenNum obj" starts at Pos, after white space.
bool HeaderAt(std::string_view Source, int64_t Pos, int32_t ObjNum, int32_t GenNum) {
  if (Pos < 0 || static_cast<size_t>(Pos) >= Source.size()) return false;
  size_t at = static_cast<size_t>(Pos);
  while (at < Source.size() && IsBlank(Source[at])) ++at;
  int64_t number = 0;
  int64_t generation = 0;
  if (!DigitsAt(Source, at, number) || number != ObjNum || at >= Source.size() || !IsBlank(Source[at])) return false;
  while (at < Source.size() && IsBlank(Source[at])) ++at;
  if (!DigitsAt(Source, at, generation) || generation != GenNum) return false;
  while (at < Source.size() && IsBlank(Source[at])) ++at;
  return Source.substr(at, 3) == "obj";
}

}  // namespace

bool TPDFDocument::LoadXRef() {
  FTrailer = nullptr;
  FRepaired = false;
  XRefTable.clear();
  XRefPosList.clear();
  XRefObjLoaded.Clear();
  FMaxObjNum = 0;
  const bool ok = ReadXRefSections();
  if (!XRefTable.empty()) {
    // A table whose first subsection header starts one number too high.
    const TPDFXRefEntry& first = XRefTable.front();
    const int64_t pos = first.ObjPos;
    if (first.ObjNum == 2 && FTrailer != nullptr &&
        FTrailer->IntValue("Size", -1) == static_cast<int32_t>(XRefTable.size()) + 1 && pos >= 0 &&
        static_cast<size_t>(pos) < FSource.size() && FSource.compare(static_cast<size_t>(pos), 7, "1 0 obj") == 0) {
      for (TPDFXRefEntry& entry : XRefTable) --entry.ObjNum;
      FWarnings.Add(TPDFWarningKind::wkXRef, 0, -1, "the cross-reference table counts from 2; renumbered from 1");
    }
  }
  if (ok) CorrectXRefOffsets();
  BuildObjectIndex();
  if (!ok) RepairIndex();
  return FTrailer != nullptr;
}

// Bytes added or lost before an object (an edit that kept the old table, a
// damaged copy) leave its offset a few bytes off. Read from there, it would
// begin inside the object before and end inside its own, so the table's
// entry takes the place where the object's header really is; the nearest
// copy, as an updated file holds several.
void TPDFDocument::CorrectXRefOffsets() {
  std::vector<TPDFXRefEntry*> astray;
  for (TPDFXRefEntry& entry : XRefTable) {
    if (entry.InUse && !entry.Compact && entry.GenNum >= 0 &&
        !HeaderAt(FSource, entry.ObjPos, entry.ObjNum, entry.GenNum))
      astray.push_back(&entry);
  }
  if (astray.empty()) return;
  std::vector<TPDFObjectHeader> headers = FindObjectHeaders(FSource);
  const auto before = [](const TPDFObjectHeader& A, const TPDFObjectHeader& B) {
    return std::tie(A.ObjNum, A.GenNum, A.Location) < std::tie(B.ObjNum, B.GenNum, B.Location);
  };
  std::sort(headers.begin(), headers.end(), before);
  size_t corrected = 0;
  for (TPDFXRefEntry* entry : astray) {
    TPDFObjectHeader key;
    key.ObjNum = entry->ObjNum;
    key.GenNum = entry->GenNum;
    key.Location = entry->ObjPos;
    const auto at = std::lower_bound(headers.begin(), headers.end(), key, before);
    const auto same = [&](const TPDFObjectHeader& Header) {
      return Header.ObjNum == key.ObjNum && Header.GenNum == key.GenNum;
    };
    const TPDFObjectHeader* nearest = at != headers.end() && same(*at) ? &*at : nullptr;
    if (at != headers.begin() && same(*std::prev(at))) {
      const TPDFObjectHeader& earlier = *std::prev(at);
      if (nearest == nullptr || key.Location - earlier.Location < nearest->Location - key.Location) nearest = &earlier;
    }
    if (nearest == nullptr) continue;
    entry->ObjPos = nearest->Location;
    ++corrected;
  }
  FWarnings.Add(TPDFWarningKind::wkXRef, 0, -1,
                std::to_string(astray.size()) + " cross-reference offsets do not lead to their objects; " +
                    std::to_string(corrected) + " taken from where the objects' headers are");
  // A table shown wrong may have lost entries as well (bytes added inside it
  // shift the rest of its lines): objects it lacks are taken from the file,
  // the last copy of each.
  std::unordered_set<int32_t> listed;
  for (const TPDFXRefEntry& entry : XRefTable) listed.insert(entry.ObjNum);
  size_t found = 0;
  for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
    if (it->ObjNum <= 0 || it->GenNum < 0 || !listed.insert(it->ObjNum).second) continue;
    TPDFXRefEntry entry;
    entry.ObjNum = it->ObjNum;
    entry.GenNum = it->GenNum;
    entry.ObjPos = it->Location;
    entry.InUse = true;
    XRefTable.push_back(entry);
    ++found;
  }
  if (found > 0)
    FWarnings.Add(TPDFWarningKind::wkXRef, 0, -1,
                  std::to_string(found) + " objects the cross-reference table lacks taken from the file");
}

bool TPDFDocument::ReadXRefSections() {
  TSourceStream stream(FSource);
  TPDFXRefReader reader(stream);
  reader.OnXRefItem = [this](int32_t O, int64_t N, int32_t G, char T) { XRefItem(O, N, G, T); };
  reader.OnXRefTrailer = [this](const std::string& Trailer) { XRefTrailer(Trailer); };
  reader.OnXRefRead = [this](int64_t Pos) { XRefRead(Pos); };
  reader.Warnings = &FWarnings;
  XRefTable.reserve(kInitialXRefCapacity);
  // False also for a Prev or XRefStm chain that loops: the repair scan takes over.
  return reader.ReadXRef(reader.FindXRefPos());
}

void TPDFDocument::XRefItem(int32_t O, int64_t N, int32_t G, char T) {
  FMaxObjNum = std::max(FMaxObjNum, O);
  if ((T != 'n' && T != 'c') || O < 0) return;
  if (!XRefObjLoaded.AddUnique(O)) return;
  TPDFXRefEntry entry;
  entry.ObjNum = O;
  entry.InUse = true;
  if (T == 'n') {
    entry.GenNum = G;
    entry.ObjPos = N;
  } else {
    entry.Compact = true;
    entry.ObjStrNum = static_cast<int32_t>(static_cast<uint32_t>(N));
    entry.ObjStrIndex = G;
  }
  XRefTable.push_back(entry);
}

void TPDFDocument::XRefTrailer(const std::string& Trailer) {
  if (FTrailer != nullptr) return;
  FTrailer = DictionaryOf(FStructure.Decode(Trailer));
  if (FTrailer == nullptr) return;
  for (const char* key : kNonTrailerKeys) FTrailer->PurgeKey(key);
}

void TPDFDocument::XRefRead(int64_t Pos) {
  if (Pos >= 0) {
    XRefPosList.push_back(Pos);
    return;
  }
  for (int64_t& pos : XRefPosList)
    if (pos == -Pos) pos = 0;
}

void TPDFDocument::RepairIndex() {
  TSourceStream stream(FSource);
  RADORawAnalyser analyser;
  analyser.LoadFromStream(stream);
  XRefTable.clear();
  XRefTable.reserve(static_cast<size_t>(std::max(analyser.ObjectCount(), 0)));
  for (int32_t i = 0; i < analyser.ObjectCount(); ++i) {
    TPDFXRefEntry entry;
    entry.ObjNum = analyser.GetObjNum(i);
    entry.GenNum = analyser.GetGenNum(i);
    entry.ObjPos = analyser.GetLocation(i);
    entry.InUse = true;
    entry.Compact = analyser.GetCompact(i);
    entry.ObjStrNum = analyser.GetObjStrNum(i);
    entry.ObjStrIndex = analyser.GetObjStrIndex(i);
    XRefTable.push_back(entry);
  }
  TPDFObject* trailer = analyser.Trailer().empty() ? nullptr : FStructure.Decode(analyser.Trailer());
  if (TPDFDictionary* dict = DictionaryOf(trailer)) FTrailer = dict;
  // Without any trailer the catalog is looked for among the objects once they can be read.
  if (FTrailer == nullptr) FTrailer = FStructure.NewDictionary();
  FRepaired = true;
  BuildObjectIndex();
  FWarnings.Add(TPDFWarningKind::wkRepair, 0, -1,
                "object index rebuilt by scanning the file: " + std::to_string(XRefTable.size()) + " objects found");
}

void TPDFDocument::IndexDecryptedObjectStreams() {
  const auto sourceSize = static_cast<int64_t>(FSource.size());
  int64_t bytesLeft = XRefByteBudget(sourceSize);
  int64_t entriesLeft = XRefEntryBudget(sourceSize);
  std::unordered_set<int32_t> added;
  const size_t scanned = FIndObjList.size();
  for (size_t i = 0; i < scanned && bytesLeft > 0; ++i) {
    TPDFIndObj& container = *FIndObjList[i];
    if (container.FCompact || !RawSourceContains(container, "/ObjStm")) continue;
    TPDFStream* stream = StreamOf(container.Obj());
    if (stream == nullptr || stream->Dictionary()->DictType() != "ObjStm") continue;
    const TPDFObjectStream* objStm = ObjectStreamOf(stream, container.FObjNum);
    bytesLeft -= static_cast<int64_t>(objStm->DecodedStream.size());
    const TPDFArray* pairs = objStm->IndexArray;
    if (pairs == nullptr) continue;
    for (int32_t k = 0; k < objStm->N && 2 * k < pairs->Count() && entriesLeft > 0; ++k, --entriesLeft) {
      const TPDFNumeric* number = NumericOf(pairs->GetItem(2 * k));
      const int32_t objNum = number != nullptr ? number->AsInteger() : 0;
      if (objNum <= 0 || FindObj(objNum) != nullptr || !added.insert(objNum).second) continue;
      auto member = std::make_unique<TPDFIndObj>(this, objNum, 0);
      member->FCompact = true;
      member->FObjStrNum = container.FObjNum;
      member->FObjStrIndex = k;
      FIndObjList.push_back(std::move(member));
    }
  }
  if (added.empty()) return;
  SortIndObjIndex();
  FWarnings.Add(TPDFWarningKind::wkRepair, 0, -1,
                std::to_string(added.size()) + " objects found in object streams once they could be decrypted");
}

int64_t TPDFDocument::ObjectOffset(int32_t ObjNum) {
  const TPDFIndObj* indObj = FindObj(ObjNum);
  return indObj != nullptr && !indObj->FCompact && indObj->FPosition > 0 ? indObj->FPosition : -1;
}

bool TPDFDocument::RawSourceContains(const TPDFIndObj& IndObj, std::string_view Text) const {
  if (IndObj.FCompact || IndObj.FPosition <= 0 || static_cast<size_t>(IndObj.FPosition) >= FSource.size()) return false;
  const std::string_view bytes = std::string_view(FSource).substr(static_cast<size_t>(IndObj.FPosition),
                                                                  static_cast<size_t>(IndObj.FLength));
  return bytes.find(Text) != std::string_view::npos;
}

void TPDFDocument::BuildObjectIndex() {
  struct TItem {
    int64_t Pos;
    // Index into XRefTable, -1 for the position of a cross-reference section.
    int32_t Entry;
  };
  std::vector<TItem> items;
  items.reserve(XRefPosList.size() + XRefTable.size());
  for (const int64_t pos : XRefPosList)
    if (IsSectionStart(FSource, pos)) items.push_back({pos, -1});
  for (size_t k = 0; k < XRefTable.size(); ++k)
    if (XRefTable[k].InUse) items.push_back({XRefTable[k].ObjPos, static_cast<int32_t>(k)});
  // At one position a section comes first, then the entries by number: the
  // lower numbers get no bytes, the highest gets the object that lies there.
  std::stable_sort(items.begin(), items.end(), [this](const TItem& A, const TItem& B) {
    if (A.Pos != B.Pos) return A.Pos < B.Pos;
    if ((A.Entry < 0) != (B.Entry < 0)) return A.Entry < 0;
    if (A.Entry < 0) return false;
    return XRefTable[static_cast<size_t>(A.Entry)].ObjNum < XRefTable[static_cast<size_t>(B.Entry)].ObjNum;
  });
  FIndObjList.clear();
  FReleaseCandidates.clear();
  FIndObjList.reserve(items.size());
  const auto sourceSize = static_cast<int64_t>(FSource.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].Entry < 0) continue;
    const TPDFXRefEntry& entry = XRefTable[static_cast<size_t>(items[i].Entry)];
    if (entry.GenNum < 0) continue;
    const int64_t end = i + 1 < items.size() ? items[i + 1].Pos : sourceSize;
    auto indObj = std::make_unique<TPDFIndObj>(this, entry.ObjNum, entry.GenNum);
    indObj->FPosition = entry.ObjPos;
    indObj->FLength = std::max<int64_t>(0, std::min(end, sourceSize) - entry.ObjPos);
    indObj->FCompact = entry.Compact;
    indObj->FObjStrNum = entry.ObjStrNum;
    indObj->FObjStrIndex = entry.ObjStrIndex;
    FIndObjList.push_back(std::move(indObj));
  }
  SortIndObjIndex();
}

void TPDFDocument::SortIndObjIndex() {
  std::vector<std::pair<int32_t, int32_t>> pairs(FIndObjList.size());
  for (size_t i = 0; i < FIndObjList.size(); ++i) pairs[i] = {FIndObjList[i]->FObjNum, static_cast<int32_t>(i)};
  // Of several objects with one number (found by the repair scan) the one
  // that lies last in the file, the newest version, is found.
  std::sort(pairs.begin(), pairs.end(),
            [](const auto& A, const auto& B) { return A.first != B.first ? A.first < B.first : A.second > B.second; });
  FIndObjIndex.resize(pairs.size());
  FIndObjKey.resize(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    FIndObjIndex[i] = pairs[i].first;
    FIndObjKey[i] = pairs[i].second;
  }
}

TPDFIndObj* TPDFDocument::FindObj(int32_t ObjNum, int32_t /*GenNum*/) {
  const auto it = std::lower_bound(FIndObjIndex.begin(), FIndObjIndex.end(), ObjNum);
  if (it == FIndObjIndex.end() || *it != ObjNum) return nullptr;
  return FIndObjList[static_cast<size_t>(FIndObjKey[static_cast<size_t>(it - FIndObjIndex.begin())])].get();
}

TPDFIndObj* TPDFDocument::IndObjAt(int32_t Index) const {
  return Index >= 0 && Index < ObjCount() ? FIndObjList[static_cast<size_t>(Index)].get() : nullptr;
}

std::string TPDFDocument::ReadObjectSource(const TPDFIndObj& IndObj) {
  if (IndObj.FCompact) return ObjectStreamMember(IndObj);
  if (IndObj.FPosition <= 0 || static_cast<size_t>(IndObj.FPosition) >= FSource.size()) return {};
  return FSource.substr(static_cast<size_t>(IndObj.FPosition), static_cast<size_t>(IndObj.FLength));
}

TPDFObjectStream* TPDFDocument::ObjectStreamOf(TPDFStream* Stream, int32_t ObjStrNum) {
  auto& slot = FObjectStreams[ObjStrNum];
  if (slot) return slot.get();
  slot = std::make_unique<TPDFObjectStream>();
  const TPDFDictionary* dict = Stream->Dictionary();
  slot->First = dict->IntValue("First", 0);
  slot->N = dict->IntValue("N", 0);
  slot->DecodedStream = Stream->GetDecodedStream();
  if (slot->First > 0) {
    const std::string index = "[ " + slot->DecodedStream.substr(0, static_cast<size_t>(slot->First)) + " ]";
    if (TPDFArray* array = ArrayOf(FStructure.Decode(index))) slot->IndexArray = array;
  }
  return slot.get();
}

std::string TPDFDocument::ObjectStreamMember(const TPDFIndObj& IndObj) {
  const std::string head = IntToStrA(IndObj.FObjNum) + " " + IntToStrA(IndObj.FGenNum) + " obj\r";
  const std::string nullSource = head + "null\rendobj";
  TPDFIndObj* container = FindObj(IndObj.FObjStrNum);
  TPDFStream* stream = container != nullptr ? StreamOf(container->Obj()) : nullptr;
  if (stream == nullptr) return nullSource;
  if (stream->Dictionary()->DictType() != "ObjStm") return nullSource;
  const TPDFObjectStream* objStm = ObjectStreamOf(stream, container->FObjNum);
  const int32_t index = IndObj.FObjStrIndex;
  const TPDFArray* pairs = objStm->IndexArray;
  if (objStm->First <= 0 || objStm->N <= 0 || index < 0 || index >= objStm->N || pairs == nullptr ||
      pairs->Count() / 2 < objStm->N) {
    return nullSource;
  }
  auto numberAt = [pairs](int32_t I, int64_t& Value) {
    const TPDFNumeric* item = NumericOf(pairs->GetItem(I));
    if (item == nullptr) return false;
    Value = item->AsInteger();
    return true;
  };
  int64_t number = 0;
  int64_t offset = 0;
  if (!numberAt(2 * index, number) || number != IndObj.FObjNum || !numberAt(2 * index + 1, offset)) return nullSource;
  const std::string& decoded = objStm->DecodedStream;
  int64_t end = static_cast<int64_t>(decoded.size());
  if (index < objStm->N - 1 && !numberAt(2 * index + 3, end)) end = static_cast<int64_t>(decoded.size());
  const int64_t start = objStm->First + offset;
  if (offset < 0 || start >= static_cast<int64_t>(decoded.size()) || end <= offset) return head;
  return head + decoded.substr(static_cast<size_t>(start), static_cast<size_t>(end - offset));
}

TPDFIndObj* TPDFDocument::AddIndObj(TPDFObject* AObj) {
  if (NumericOf(FTrailer->FindValueByKeyName("Size", true)) == nullptr) {
    FTrailer->Add("Size", FStructure.NewNumeric(1));
  }
  const int32_t n = NewObjNum();
  auto indObj = std::make_unique<TPDFIndObj>(this, n, 0);
  AObj->Own(n, 0);
  indObj->FObj = AObj;
  indObj->FDecoded = true;
  indObj->FDecrypted = true;
  TPDFIndObj* result = indObj.get();
  FIndObjList.push_back(std::move(indObj));
  // One insertion keeps the index sorted; a new number is nearly always the highest.
  const auto at = std::lower_bound(FIndObjIndex.begin(), FIndObjIndex.end(), n) - FIndObjIndex.begin();
  FIndObjIndex.insert(FIndObjIndex.begin() + at, n);
  FIndObjKey.insert(FIndObjKey.begin() + at, static_cast<int32_t>(FIndObjList.size() - 1));
  FMaxObjNum = n + 1;
  FTrailer->Add("Size", FStructure.NewNumeric(static_cast<double>(n) + 1));
  return result;
}

int32_t TPDFDocument::NewObjNum() const {
  if (FIndObjIndex.empty()) return 1;
  if (FIndObjIndex.back() < kMaxNewObjNum) return std::max(FIndObjIndex.back() + 1, 1);
  // A hostile file used the highest numbers: take the lowest free one.
  int32_t n = 1;
  for (const int32_t used : FIndObjIndex) {
    if (used > n) break;
    if (used == n) ++n;
  }
  return n;
}

void TPDFDocument::DoDeleteObj(int32_t ObjNum, int32_t GenNum) {
  const auto it = std::find_if(FIndObjList.begin(), FIndObjList.end(), [&](const auto& IndObj) {
    return IndObj->FObjNum == ObjNum && IndObj->FGenNum == GenNum;
  });
  if (it == FIndObjList.end()) return;
  // A later object of this number must never find the deleted one's text.
  if ((*it)->FSpooled) RetireSpoolRecord((*it)->FSpoolPos);
  FIndObjList.erase(it);
  FObjectStreams.erase(ObjNum);
  SortIndObjIndex();
}

}  // namespace pdf
