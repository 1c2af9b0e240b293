/*
 * Builds an index of object offsets from a stream and then parses objects from it by number. The
 * constructor reads the header, then the cross-reference chain, and stops at the first failure,
 * leaving the reason in FErrorCode. A request goes from GetCachedObject to GetRawObject, which
 * takes the text from GetObjectSource, decodes it, attaches stream data found by IsStream and
 * calls the decrypt hook. For a compressed object, GetObjectSource goes through ObjectStream,
 * which calls GetRawObject again for the container; FParseDepth bounds such recursion.
 */
#include "pdf/api/smart_reader.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "pdf/core/nesting.h"
#include "pdf/core/numbers.h"
#include "pdf/core/object_cast.h"
#include "pdf/document/xref_reader.h"

namespace pdf {

namespace {

constexpr int64_t kHeaderBytes = 1024;
// Nested parses (a Length inside a Length) deeper than this are not followed.
constexpr int32_t kMaxParseDepth = 8;

bool IsBlank(char C) { return C == '\0' || C == '\t' || C == '\f' || C == ' '; }

// The leading run of version characters of Text, when it is a number (or empty).
bool VersionOf(std::string_view Text, std::string& Version) {
  size_t n = 0;
  while (n < Text.size() && std::string_view("0123456789.").find(Text[n]) != std::string_view::npos) ++n;
  std::string run(Text.substr(0, n));
  if (!run.empty() && !IsPDFNumber(run)) return false;
  Version = std::move(run);
  return true;
}

}  // namespace

TSmartPDFReader::TSmartPDFReader(platform::TStream& InputStream) : FStream(InputStream) {
  FStructure.OnIndObjLookup = [this](void*, int32_t ObjNum, int32_t, TPDFObject*& Obj) {
    Obj = GetCachedObject(ObjNum);
  };
  FSize = FStream.GetSize();
  if (!ReadHeader()) {
    FErrorCode = TSmartPDFErrorCode::ecBadHeader;
    return;
  }
  if (!ReadXRefChain() || PreviousTrailers.empty()) {
    FErrorCode = TSmartPDFErrorCode::ecBadTrailer;
    return;
  }
  FTrailerDict = PreviousTrailers.front();
  FIsEncrypted = FTrailerDict->FindValueByKeyName("Encrypt", false) != nullptr;
  FHasXRefStream = FTrailerDict->DictType() == "XRef";
}

TSmartPDFReader::~TSmartPDFReader() = default;

std::string TSmartPDFReader::ReadBytes(int64_t Pos, int64_t Count) {
  if (Pos < 0 || Pos >= FSize || Count <= 0) return {};
  // A range past the end is cut: with FSize 1000, Pos 990 and Count 50 give 10 bytes. A short or
  // failed read shortens the result further, down to empty.
  Count = std::min({Count, FSize - Pos, kSmartMaxObjectBytes});
  std::string result(static_cast<size_t>(Count), '\0');
  FStream.SetPosition(Pos);
  result.resize(static_cast<size_t>(std::max<int64_t>(0, FStream.Read(result.data(), Count))));
  return result;
}

bool TSmartPDFReader::ReadHeader() {
  const std::string head = ReadBytes(0, kHeaderBytes);
  const size_t a = head.find("%PDF-");
  const size_t b = head.find("%!PS-Adobe-");
  FHeaderPosition = a == std::string::npos ? 0 : static_cast<int32_t>(a) + 1;
  bool ok = false;
  if (a != std::string::npos && a + 5 < head.size()) ok = VersionOf(std::string_view(head).substr(a + 5, 10), FVersion);
  if (b != std::string::npos) {
    // In "%!PS-Adobe-3.0 PDF-1.4", "PDF-" stands at 4 in the text after the 11 characters of the
    // mark, so the version starts at 11 + 4 + 4 = 19. If both header forms are valid, this version
    // replaces the first.
    const std::string after = head.substr(b + 11, 20);
    const size_t pdf = after.find("PDF-");
    if (pdf != std::string::npos) ok = VersionOf(std::string_view(head).substr(b + 11 + pdf + 4, 10), FVersion) || ok;
  }
  return ok;
}

bool TSmartPDFReader::ReadXRefChain() {
  try {
    TPDFXRefReader finder(FStream);
    FLastXRefPos = finder.FindXRefPos();
  } catch (const std::exception&) {
    FLastXRefPos = 0;
  }
  if (FLastXRefPos <= 0) return false;
  TPDFXRefReader reader(FStream);
  reader.OnXRefItem = [this](int32_t O, int64_t N, int32_t G, char T) { DoXRefItem(O, N, G, T); };
  reader.OnXRefTrailer = [this](const std::string& Trailer) { DoXRefTrailer(Trailer); };
  const bool result = reader.ReadXRef(FLastXRefPos);
  // Runs once the sections are in, since it renumbers the merged table. The sort that follows is
  // what lets GetObjectSource use a binary search.
  RepairOffByOne();
  std::sort(ObjectPosList.begin(), ObjectPosList.end());
  return result;
}

void TSmartPDFReader::DoXRefItem(int32_t O, int64_t N, int32_t G, char T) {
  if (O < 0 || O > kSmartMaxObjNum) return;
  FMaxObjNum = std::max(FMaxObjNum, O);
  // Offsets of superseded entries are kept too, since an old copy of an object still marks where
  // the one before it ends.
  if (T == 'n') ObjectPosList.push_back(N);
  // The newest section is read first and wins; entry 0 is never filled.
  TSmartPDFXRefEntry& entry = XRefEntries[O];
  if (entry.O != O) entry = {O, N, G, T};
}

void TSmartPDFReader::DoXRefTrailer(const std::string& Trailer) {
  if (TPDFDictionary* dict = DictionaryOf(FStructure.Decode(Trailer))) PreviousTrailers.push_back(dict);
}

// A table whose only subsection starts at 1 but lists the free head first is
// numbered one too high: object 1 stands where the table says 2.
void TSmartPDFReader::RepairOffByOne() {
  if (FMaxObjNum < 2) return;
  const TSmartPDFXRefEntry e0 = XRefEntries[0];
  const TSmartPDFXRefEntry e1 = XRefEntries[1];
  const TSmartPDFXRefEntry e2 = XRefEntries[2];
  // Example: entry 1 is the free head (offset 0, generation 65535), entry 2 points to offset 15,
  // and the bytes at 15 read "1 0 obj". Then object 1 takes offset 15, and the entries above it
  // move down likewise.
  if (e0.N != 0 || e0.G != 0 || e1.N != 0 || e1.G != 65535 || ReadBytes(e2.N, 7) != "1 0 obj") return;
  for (int32_t i = 0; i < FMaxObjNum; ++i) {
    auto next = XRefEntries.find(i + 1);
    if (next == XRefEntries.end()) {
      XRefEntries.erase(i);
      continue;
    }
    // Copied before the assignment below, whose possible insert may rehash the map and invalidate
    // next.
    TSmartPDFXRefEntry moved = next->second;
    moved.O = moved.O != 0 ? moved.O - 1 : 0;
    XRefEntries[i] = moved;
  }
}

const TSmartPDFXRefEntry* TSmartPDFReader::Entry(int32_t ObjNum) const {
  if (ObjNum < 1 || ObjNum > FMaxObjNum) return nullptr;
  auto it = XRefEntries.find(ObjNum);
  return it != XRefEntries.end() ? &it->second : nullptr;
}

int32_t TSmartPDFReader::GetGenNum(int32_t ObjectNumber) const {
  const TSmartPDFXRefEntry* entry = Entry(ObjectNumber);
  return entry != nullptr && entry->T != 'c' ? entry->G : 0;
}

int32_t TSmartPDFReader::GetObjectPosition(int32_t ObjectNumber) const {
  const TSmartPDFXRefEntry* entry = Entry(ObjectNumber);
  return entry != nullptr && entry->T != 'c' ? static_cast<int32_t>(entry->N) : -1;
}

bool TSmartPDFReader::IsCompact(int32_t ObjNum) const {
  const TSmartPDFXRefEntry* entry = Entry(ObjNum);
  return entry != nullptr && entry->T == 'c';
}

std::string TSmartPDFReader::GetObjectSource(int32_t ObjectNumber) {
  const TSmartPDFXRefEntry* entry = Entry(ObjectNumber);
  if (entry == nullptr) return {};
  if (entry->T == 'c') {
    if (entry->N < 0 || entry->N > kSmartMaxObjNum) return {};
    return GetObjectSourceFromStream(static_cast<int32_t>(entry->N), ObjectNumber, entry->G);
  }
  if (entry->T != 'n' || entry->N < 0) return {};
  // The text ends where the next known offset begins, or at the end of the file. With offsets 15,
  // 80 and 200, the object at 80 gets bytes 80 to 199, which may take in more than the object
  // itself.
  auto next = std::upper_bound(ObjectPosList.begin(), ObjectPosList.end(), entry->N);
  const int64_t end = next != ObjectPosList.end() ? *next : FSize;
  std::string text = ReadBytes(entry->N, end - entry->N);
  const size_t obj = text.find("obj");
  return obj == std::string::npos ? std::string() : text.substr(obj + 3);
}

const TSmartPDFReader::TObjectStream* TSmartPDFReader::ObjectStream(int32_t StreamObjectNum) {
  auto found = FObjectStreams.find(StreamObjectNum);
  if (found != FObjectStreams.end()) return &found->second;
  // An object stream lies in the file itself, never inside another one:
  // that keeps a chain of object streams from going on without end.
  if (IsCompact(StreamObjectNum)) return nullptr;
  // The container is parsed into a local structure, so its encoded data goes away on return and
  // only the decoded text is kept. GetRawObject runs the decrypt hook on it, so its members need
  // no decryption of their own.
  TPDFStructure scratch;
  scratch.OnIndObjLookup = FStructure.OnIndObjLookup;
  TPDFStream* stream = StreamOf(GetRawObject(StreamObjectNum, &scratch));
  if (stream == nullptr) return nullptr;
  TPDFDictionary* dict = stream->Dictionary();
  const TPDFNumeric* n = NumericOf(dict->FindValueByKeyName("N", true));
  const TPDFNumeric* first = NumericOf(dict->FindValueByKeyName("First", true));
  if (dict->DictType() != "ObjStm" || n == nullptr || first == nullptr) return nullptr;
  TObjectStream decoded;
  decoded.Data = stream->GetDecodedStream();
  if (static_cast<int64_t>(decoded.Data.size()) > kSmartMaxObjectBytes) return nullptr;
  decoded.First = std::max(0, first->AsInteger());
  const int32_t count = std::max(0, n->AsInteger());
  // The part before First lists object numbers and offsets. Wrapped in brackets it parses as one
  // array: "11 0 12 36" gives four items, thus two pairs. Fewer pairs than N make the stream
  // unusable.
  const std::string head = decoded.Data.substr(
      0, static_cast<size_t>(std::min<int64_t>(decoded.First, decoded.Data.size())));
  const TPDFArray* pairs = ArrayOf(scratch.Decode("[ " + head + " ]"));
  if (pairs == nullptr || pairs->Count() / 2 < count) return nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const TPDFNumeric* num = NumericOf(pairs->GetItem(2 * i));
    const TPDFNumeric* offset = NumericOf(pairs->GetItem(2 * i + 1));
    decoded.Pairs.emplace_back(num != nullptr ? num->AsInteger() : 0, offset != nullptr ? offset->AsInteger() : 0);
  }
  // Decoded object streams stay for the reader's life, within one byte bound.
  FObjectStreamBytes += static_cast<int64_t>(decoded.Data.size());
  // With 200 MiB held and 100 MiB added, the sum passes 256 MiB: the older streams go and the
  // count restarts at 100 MiB. Pointers returned earlier die with them, so a caller must copy what
  // it needs at once.
  if (FObjectStreamBytes > kSmartMaxObjectBytes) {
    FObjectStreams.clear();
    FObjectStreamBytes = static_cast<int64_t>(decoded.Data.size());
  }
  return &FObjectStreams.emplace(StreamObjectNum, std::move(decoded)).first->second;
}

std::string TSmartPDFReader::GetObjectSourceFromStream(int32_t StreamObjectNum, int32_t ObjNum, int32_t Index) {
  const TObjectStream* stream = ObjectStream(StreamObjectNum);
  if (stream == nullptr || Index < 0 || Index >= static_cast<int32_t>(stream->Pairs.size())) return {};
  const size_t i = static_cast<size_t>(Index);
  if (stream->Pairs[i].first != ObjNum) return {};
  const int64_t start = stream->First + stream->Pairs[i].second;
  const int64_t size = static_cast<int64_t>(stream->Data.size());
  // With First 20 and offsets 0 and 36, member 0 takes bytes 20 to 55; the last member runs to the
  // end of the data.
  const int64_t end = i + 1 < stream->Pairs.size() ? stream->First + stream->Pairs[i + 1].second : size;
  if (start < 0 || start >= size || end <= start) return {};
  return stream->Data.substr(static_cast<size_t>(start), static_cast<size_t>(std::min(end, size) - start));
}

bool TSmartPDFReader::IsStream(std::string_view Content, int64_t& SStart, int64_t& SLen) {
  if (Content.find("stream") == std::string_view::npos) return false;
  TPDFStructure scratch;
  int32_t taken = 0;
  TPDFDictionary* dict = DictionaryOf(scratch.DecodeWithLength(Content, taken));
  const int64_t n = static_cast<int64_t>(Content.size());
  size_t p = static_cast<size_t>(taken);
  if (dict == nullptr || n - taken - 1 < 13) return false;
  // Searching from the end of the dictionary skips any "stream" inside its keys or strings.
  p = Content.find("stream", p);
  if (p == std::string_view::npos) return false;
  p += 6;
  while (p < Content.size() && IsBlank(Content[p])) ++p;
  if (p < Content.size() && Content[p] == '\r') {
    ++p;
    if (p < Content.size() && Content[p] == '\n') ++p;
  } else if (p < Content.size() && Content[p] == '\n') {
    ++p;
  } else {
    return false;
  }
  TPDFObject* length = dict->FindValueByKeyName("Length", false);
  if (TPDFIndRef* ref = IndRefOf(length)) length = GetCachedObject(ref->ObjNum);
  const TPDFNumeric* number = NumericOf(length);
  if (number == nullptr) return false;
  // Clamped before the cast: a negative Length becomes 0 and a huge one the size of the text.
  SLen = std::max<int64_t>(0, static_cast<int64_t>(std::nearbyint(std::clamp(number->AsDouble(), -1.0, double(n)))));
  size_t e = p + static_cast<size_t>(SLen);
  // The data would reach past the text: it runs to the keyword instead.
  if (static_cast<size_t>(n) <= e) {
    e = Content.find("endstream");
    if (e == std::string_view::npos) return false;
  }
  if (e < Content.size() && IsBlank(Content[e])) ++e;
  if (e < Content.size() && Content[e] == 'n' && e > 0) --e;
  if (e < Content.size() && Content[e] == '\r') ++e;
  if (e < Content.size() && Content[e] == '\n') ++e;
  const size_t k = Content.find("endstream", e);
  if (k == std::string_view::npos) return false;
  SStart = static_cast<int64_t>(p);
  // With data at 100, a Length of 40, ordinary data still at 140 and "endstream" only at 160, 20
  // is added and the length becomes 60. When Length is right, e already stands at the keyword,
  // past the line end, and nothing is added.
  SLen += static_cast<int64_t>(k - e);
  return true;
}

TPDFObject* TSmartPDFReader::GetRawObject(int32_t ObjectNumber, TPDFStructure* Structure) {
  if (FParseDepth >= kMaxParseDepth) return nullptr;
  const TNesting depth(FParseDepth);
  const std::string source = GetObjectSource(ObjectNumber);
  if (source.empty()) return nullptr;
  TPDFStructure& target = Structure != nullptr ? *Structure : FStructure;
  TPDFObject* obj = target.Decode(source);
  int64_t start = 0, length = 0;
  if (TPDFDictionary* dict = DictionaryOf(obj); dict != nullptr && IsStream(source, start, length)) {
    obj = target.NewStreamWithDict(source.substr(static_cast<size_t>(start), static_cast<size_t>(length)), dict);
  }
  const int32_t gen = GetGenNum(ObjectNumber);
  obj->Own(ObjectNumber, gen);
  // Called last, so that the hook finds the object number set and any stream data attached.
  if (OnObjectDecrypt && !IsCompact(ObjectNumber)) OnObjectDecrypt(ObjectNumber, gen, obj);
  return obj;
}

TPDFObject* TSmartPDFReader::GetCachedObject(int32_t ObjectNumber) {
  for (size_t i = 0; i < FObjectCacheIndex.size(); ++i) {
    // Null results are stored as well but never count as a hit, so an absent object is looked up
    // again each time.
    if (FObjectCacheIndex[i] == ObjectNumber && FObjectCache[i] != nullptr) return FObjectCache[i];
  }
  TPDFObject* obj = GetRawObject(ObjectNumber, nullptr);
  // Tested after the parse, which may have added entries of its own through references. The oldest
  // entry goes first; only its pointer is dropped, since FStructure owns the object.
  if (static_cast<int32_t>(FObjectCache.size()) >= FObjectCacheSize) {
    FObjectCache.erase(FObjectCache.begin());
    FObjectCacheIndex.erase(FObjectCacheIndex.begin());
  }
  FObjectCache.push_back(obj);
  FObjectCacheIndex.push_back(ObjectNumber);
  return obj;
}

TPDFObject* TSmartPDFReader::GetObject(int32_t ObjectNumber, TPDFStructure* Structure) {
  return Structure != nullptr ? GetRawObject(ObjectNumber, Structure) : GetCachedObject(ObjectNumber);
}

void TSmartPDFReader::ClearCache() {
  FObjectCache.clear();
  FObjectCacheIndex.clear();
  FObjectStreams.clear();
  // Must be reset with the map, or the byte bound would count streams that are gone.
  FObjectStreamBytes = 0;
}

TPDFObject* TSmartPDFReader::TrailerEntry(const std::string& Name,
                                          const std::function<TPDFObject*(TPDFObject*)>& Accept) {
  for (TPDFDictionary* trailer : PreviousTrailers) {
    if (TPDFObject* found = Accept(trailer->FindValueByKeyName(Name, false))) return found;
  }
  return nullptr;
}

TPDFDictionary* TSmartPDFReader::FindDict(const std::string& Name) {
  // The type is tested after the search: a reference that leads to nothing lets older trailers
  // answer, but a value of another type ends the search and gives null.
  return DictionaryOf(TrailerEntry(Name, [this](TPDFObject* Value) -> TPDFObject* {
    if (TPDFIndRef* ref = IndRefOf(Value)) return GetCachedObject(ref->ObjNum);
    return Value;
  }));
}

TPDFIndRef* TSmartPDFReader::FindDictRef(const std::string& Name) {
  return IndRefOf(TrailerEntry(Name, [](TPDFObject* Value) { return Value; }));
}

}  // namespace pdf
