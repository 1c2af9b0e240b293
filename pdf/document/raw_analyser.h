// RADORawAnalyser: the repair scan. When the cross-reference sections cannot
// be read, it finds every object header ("N G obj") in the raw bytes, indexes
// the members of every object stream (/Type /ObjStm) it finds, and recovers a
// trailer dictionary. The engine document uses its results in place of the
// cross-reference table.
//
// Calling order: construct, LoadFromStream, then read ObjectCount, the getters
// and Trailer.
//
// The lists hold one object per object number: of several copies (the
// versions of an updated file) the one nearest the end of the file wins; an
// object-stream member stands at the position of its object stream. They are
// in file order. Members of object streams are Compact: their location and
// generation are 0, GetObjStrNum and GetObjStrIndex say where they lie. A
// digit run too long for an integer gives the number -1. Hostile files: no
// more members than XRefEntryBudget are indexed, and no object stream is
// decoded once XRefByteBudget decoded bytes have been spent.
//
// The trailer, in order of preference:
// 1. the dictionary after the last "trailer" keyword of the file that has a
//    /Root, parsed whole (direct /Encrypt or /Info dictionaries in it are
//    kept); in a linearized file the last trailer often has none, and the
//    first-page trailer has it;
// 2. else the dictionary of the last cross-reference stream (/Type /XRef)
//    with a /Root, without its stream keys (Type, W, Index, Length, Filter,
//    DecodeParms, Prev);
// 3. else "<< /Size S /Root R /Info I >>" built from the last catalog
//    (/Type /Catalog) and information dictionary found (Info only when one was
//    found; S is the highest object number found + 1), with the /Encrypt and
//    /ID of the last trailer or cross-reference stream dictionary that has an
//    /Encrypt, so that an encrypted file is still decrypted;
// 4. else the dictionary after the last "trailer" keyword, without a /Root;
// 5. else empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/stream.h"

namespace pdf {

class TPDFDictionary;

// One object header ("N G obj") in a file's bytes.
struct TPDFObjectHeader {
  int32_t ObjNum = 0;
  int32_t GenNum = 0;
  // The first digit of the object number.
  int64_t Location = 0;
  // The byte after "obj".
  size_t Body = 0;
};
// Every object header in Data, in file order, as the repair scan sees them.
std::vector<TPDFObjectHeader> FindObjectHeaders(std::string_view Data);

class RADORawAnalyser {
 public:
  RADORawAnalyser() = default;

  // Scans the whole stream from its start. Never fails; it may find no object
  // and no trailer.
  void LoadFromStream(platform::TStream& Input);

  // Report of the scan, lines ended by CR LF.
  const std::string& Debug() const { return FDebug; }
  int32_t ObjectCount() const { return FObjectCount; }
  // Each 0 when Index is outside 0 to ObjectCount - 1.
  int32_t GetObjNum(int32_t Index) const;
  int32_t GetGenNum(int32_t Index) const;
  // Byte position of the first digit of the object number; 0 for a member of an object stream.
  int64_t GetLocation(int32_t Index) const;
  bool GetCompact(int32_t Index) const;
  int32_t GetObjStrNum(int32_t Index) const;
  int32_t GetObjStrIndex(int32_t Index) const;
  // The trailer dictionary as PDF syntax, empty when none was found.
  const std::string& Trailer() const { return FTrailer; }

 private:
  // One copy of an object found by the scan, in file order. A member of an
  // object stream has the location of its stream and follows it.
  struct TFoundObject {
    int32_t ObjNum = 0;
    int32_t GenNum = 0;
    int64_t Location = 0;
    // The byte after "obj".
    size_t Body = 0;
    bool Compact = false;
    int32_t ObjStrNum = 0;
    int32_t ObjStrIndex = 0;
  };
  // What the trailer fallbacks need to know of an object.
  enum class TObjectKind { okOther, okXRef, okCatalog, okInfo };

  void FindHeaders(std::string_view Data, std::vector<TFoundObject>& Headers);
  // Notes the last trailer dictionary, and the last one with a /Root.
  void FindTrailers(std::string_view Data);
  // Classifies every header's object, adds the members of object streams and
  // notes the last cross-reference stream dictionary.
  void ScanObjects(std::string_view Data, const std::vector<TFoundObject>& Headers, std::vector<TFoundObject>& Found,
                   std::vector<TObjectKind>& Kinds);
  void AddObjectStreamMembers(std::string_view Data, const TFoundObject& Stream, TPDFDictionary& Dict, size_t DataStart,
                              size_t RegionEnd, std::vector<TFoundObject>& Found, std::vector<TObjectKind>& Kinds);
  // Keeps the copy of each object number nearest the end of the file.
  void KeepLastCopies(const std::vector<TFoundObject>& Found, const std::vector<TObjectKind>& Kinds);
  void BuildTrailerFromObjects();
  // Keeps Dict's /Encrypt and /ID when it has an /Encrypt and stands at At,
  // after every dictionary noted so far.
  void NoteEncryptEntries(const TPDFDictionary& Dict, size_t At);
  bool ValidIndex(int32_t Index) const { return Index >= 0 && Index < FObjectCount; }

  std::string FDebug;
  int32_t FObjectCount = 0;
  std::vector<int32_t> FObjNumList;
  std::vector<int32_t> FGenNumList;
  std::vector<int64_t> FLocationList;
  std::vector<bool> FCompactList;
  std::vector<int32_t> FObjStrNumList;
  std::vector<int32_t> FObjStrIndexList;
  std::string FTrailer;

  // State of one scan.
  std::string FRootTrailer;
  std::string FLastTrailer;
  std::string FLastXRefDict;
  // " /Encrypt E /ID I" of the last dictionary noted, and where it stands.
  std::string FEncryptEntries;
  size_t FEncryptEntriesAt = 0;
  int32_t FCatalogIndex = -1;
  int32_t FInfoIndex = -1;
  int64_t FEntriesLeft = 0;
  int64_t FBytesLeft = 0;
};

}  // namespace pdf
