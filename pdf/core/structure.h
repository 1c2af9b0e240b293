// TPDFStructure: the owner of every PDF object of one document (or of one
// parse), the parser of PDF syntax into such objects, and the hooks through
// which its owner resolves indirect references.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/core/pdf_objects.h"

namespace pdf {

class TPDFWarningList;

class TPDFStructure {
 public:
  TPDFStructure();
  TPDFStructure(const TPDFStructure&) = delete;
  TPDFStructure& operator=(const TPDFStructure&) = delete;
  ~TPDFStructure();

  // Frees every registered object and restores the defaults; earlier object pointers become invalid.
  void Clear();

  // Registers Obj, which the structure owns from then on.
  void AddObject(std::unique_ptr<TPDFObject> Obj);
  // Frees Obj unless it is not registered here, is a common name, or some container still holds it.
  void RemoveObject(TPDFObject* Obj);
  // Makes sure at least Count free slots follow the registered objects.
  void ReserveObjects(int32_t Count);
  int32_t ObjectCount() const { return FObjectCount; }
  // Free slots of the object table.
  int32_t Reserved() const;
  // The registered object at Index in registration order, null outside 0..ObjectCount-1.
  // After removals the first call closes the gaps they left, in linear time.
  TPDFObject* GetObject(int32_t Index) const;
  // The first registered name whose value equals Name byte for byte.
  TPDFName* FindName(const std::string& Name) const;
  void ShiftIndRef(int32_t Offset, bool ZeroGen);

  TPDFNull* NewNull();
  TPDFBoolean* NewBoolean(bool Value);
  TPDFNumeric* NewNumeric(double Value);
  TPDFIndRef* NewIndirectRef(int32_t ObjNum, int32_t GenNum);
  TPDFDictionary* NewDictionary();
  TPDFArray* NewArray();
  // The array is registered after the items are in it.
  TPDFArray* NewArray(const std::vector<TPDFObject*>& Items);
  TPDFArray* NewIntArray(const std::vector<int32_t>& Values);
  TPDFArray* NewDoubleArray(const std::vector<double>& Values);
  // Never shared.
  TPDFName* NewName(std::string Value);
  // A key name: an existing name is shared for the listed common names; the result is marked common.
  TPDFName* NewCommonName(const std::string& Value);
  TPDFString* NewString(std::string Value, TPDFStringMode Mode);
  TPDFString* NewTextString(const std::u16string& Value);
  TPDFStream* NewStream(const std::string& Value, bool Compress);
  TPDFStream* NewStream(const std::vector<uint8_t>& Value, bool Compress);
  TPDFStream* NewTextStream(const std::u16string& Value, bool Compress);
  TPDFStream* NewStreamWithDict(std::string Value, TPDFDictionary* StreamDict);

  // The first object of Source, registered here; a TPDFNull when nothing parses. Never fails.
  TPDFObject* Decode(std::string_view Source);
  // As Decode; ObjectLength is the number of bytes consumed (0 after a failure).
  TPDFObject* DecodeWithLength(std::string_view Source, int32_t& ObjectLength);
  // The bytes of a literal string token, Source including its parentheses.
  static std::string DecodeString(std::string_view Source);
  // The bytes of a hex string token, Source including its angle brackets; empty without them.
  static std::string DecodeHex(std::string_view Source);

  TIndObjLookupEvent OnIndObjLookup;
  TNewIndObjEvent OnNewIndObj;
  // Where readers of this structure's objects report the damage they recover
  // from; set by the owner (the engine document), null for a scratch parse.
  TPDFWarningList* Warnings = nullptr;
  // Writes every dictionary with one entry per line.
  bool OldFormat = true;
  // The number pattern that goes with PDFPrecNum, for users of the structure.
  std::string PDFPrecision = "0.0000";
  // Decimals of written numbers.
  int32_t PDFPrecNum = 4;

 private:
  template <class T, class... Args>
  T* Register(Args&&... args) {
    auto obj = std::make_unique<T>(this, std::forward<Args>(args)...);
    T* raw = obj.get();
    AddObject(std::move(obj));
    return raw;
  }
  bool IsRegistered(const TPDFObject* Obj) const;
  // Drops the slots of removed objects; registration order stays.
  void Compact() const;
  void Grow(size_t FreeSlots);

  // Registration order; removed objects leave null slots until the next compaction.
  mutable std::vector<std::unique_ptr<TPDFObject>> FObjects;
  mutable size_t FRemoved = 0;
  int32_t FObjectCount = 0;
  // The name NewCommonName gave last for each listed common name.
  std::unordered_map<std::string, TPDFName*> FCommonNames;
};

}  // namespace pdf
