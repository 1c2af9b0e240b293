// TSmartPDFReader: answers questions about one PDF file without loading it
// as a document. It checks the header, reads the cross-reference sections
// and trailers, and then parses single objects on demand, each from its byte
// range of the file or from a decoded object stream, through a small cache.
//
// Every object handed out belongs to a TPDFStructure: the caller's when one
// is passed, else the reader's own, which keeps it until the reader goes.
// OnObjectDecrypt, when set, sees each object parsed from the file (not
// those inside object streams, whose stream it saw) right after its parse:
// a parsed object is a copy of the file's bytes, so the cache only ever
// holds objects in their decrypted form.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/core/pdf_objects.h"
#include "pdf/core/structure.h"
#include "platform/runtime/stream.h"

namespace pdf {

enum class TSmartPDFErrorCode { ecNone, ecBadHeader, ecBadTrailer };

// One cross-reference entry. T 'n': in use at offset N with generation G;
// 'c': index G inside object stream N; 'f': free.
struct TSmartPDFXRefEntry {
  int32_t O = 0;
  int64_t N = 0;
  int32_t G = 0;
  char T = 0;
};

using TSmartObjectDecryptEvent = std::function<void(int32_t ObjNum, int32_t GenNum, TPDFObject* Obj)>;

// Highest object number the reader indexes (the largest a PDF may hold).
inline constexpr int32_t kSmartMaxObjNum = 8388607;
// Bytes one object's text or one decoded object stream may take.
inline constexpr int64_t kSmartMaxObjectBytes = int64_t{256} << 20;

class TSmartPDFReader {
 public:
  // Keeps InputStream (not owned) open for the reader's life. A missing
  // header or an unusable cross-reference chain shows in ErrorCode.
  explicit TSmartPDFReader(platform::TStream& InputStream);
  TSmartPDFReader(const TSmartPDFReader&) = delete;
  TSmartPDFReader& operator=(const TSmartPDFReader&) = delete;
  ~TSmartPDFReader();

  // With a structure: a fresh parse into it; with null: through the cache.
  TPDFObject* GetObject(int32_t ObjectNumber, TPDFStructure* Structure);
  // Parses the object afresh into Structure (the reader's own when null);
  // null when the object has no source.
  TPDFObject* GetRawObject(int32_t ObjectNumber, TPDFStructure* Structure);
  TPDFObject* GetCachedObject(int32_t ObjectNumber);
  // The object's text after its "obj" keyword; empty when there is none.
  std::string GetObjectSource(int32_t ObjectNumber);
  // The text of member ObjNum at Index of object stream StreamObjectNum.
  std::string GetObjectSourceFromStream(int32_t StreamObjectNum, int32_t ObjNum, int32_t Index);
  // Whether an object's text holds stream data, and where (0-based start).
  bool IsStream(std::string_view Content, int64_t& SStart, int64_t& SLen);

  // A trailer entry, from the newest trailer, then the older ones in turn;
  // FindDict fetches references and answers only dictionaries, FindDictRef
  // answers only references.
  TPDFDictionary* FindDict(const std::string& Name);
  TPDFIndRef* FindDictRef(const std::string& Name);

  int32_t GetGenNum(int32_t ObjectNumber) const;
  // The offset of an uncompressed object, -1 otherwise.
  int32_t GetObjectPosition(int32_t ObjectNumber) const;
  bool IsCompact(int32_t ObjNum) const;
  // Forgets cached objects and decoded object streams, as when the key that
  // decrypts them changes; objects handed out stay valid.
  void ClearCache();

  int32_t ObjectCount() const { return FMaxObjNum; }
  const std::string& Version() const { return FVersion; }
  TPDFDictionary* TrailerDict() const { return FTrailerDict; }
  TPDFDictionary* PreviousTrailer() const { return PreviousTrailers.empty() ? nullptr : PreviousTrailers.front(); }
  TSmartPDFErrorCode ErrorCode() const { return FErrorCode; }
  TPDFStructure& ReaderStructure() { return FStructure; }
  int64_t LastXRefPos() const { return FLastXRefPos; }
  bool HasXRefStream() const { return FHasXRefStream; }
  int32_t HeaderPosition() const { return FHeaderPosition; }
  bool IsEncrypted() const { return FIsEncrypted; }

  TSmartObjectDecryptEvent OnObjectDecrypt;

 private:
  // A decoded object stream: its data and member pairs.
  struct TObjectStream {
    std::string Data;
    int64_t First = 0;
    std::vector<std::pair<int32_t, int64_t>> Pairs;
  };

  bool ReadHeader();
  bool ReadXRefChain();
  void DoXRefItem(int32_t O, int64_t N, int32_t G, char T);
  void DoXRefTrailer(const std::string& Trailer);
  void RepairOffByOne();
  const TSmartPDFXRefEntry* Entry(int32_t ObjNum) const;
  std::string ReadBytes(int64_t Pos, int64_t Count);
  // The decoded object stream StreamObjectNum, null when it is none.
  const TObjectStream* ObjectStream(int32_t StreamObjectNum);
  // A trailer entry as it stands, newest trailer first, each tried with Accept.
  TPDFObject* TrailerEntry(const std::string& Name, const std::function<TPDFObject*(TPDFObject*)>& Accept);

  std::string FVersion;
  platform::TStream& FStream;
  int64_t FSize = 0;
  TPDFStructure FStructure;
  TPDFDictionary* FTrailerDict = nullptr;
  TSmartPDFErrorCode FErrorCode = TSmartPDFErrorCode::ecNone;
  std::map<int32_t, TObjectStream> FObjectStreams;
  int64_t FObjectStreamBytes = 0;
  int64_t FLastXRefPos = 0;
  bool FIsEncrypted = false;
  std::unordered_map<int32_t, TSmartPDFXRefEntry> XRefEntries;
  int32_t FMaxObjNum = 0;
  std::vector<int64_t> ObjectPosList;
  std::vector<TPDFDictionary*> PreviousTrailers;
  std::vector<TPDFObject*> FObjectCache;
  std::vector<int32_t> FObjectCacheIndex;
  int32_t FObjectCacheSize = 100;
  bool FHasXRefStream = false;
  int32_t FHeaderPosition = 0;
  // Parses in progress inside parses (a stream's Length, an object stream):
  // an object that needs itself to be read ends as absent.
  int32_t FParseDepth = 0;
};

}  // namespace pdf
