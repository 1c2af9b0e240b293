// The PDF object kinds. Every object belongs to one TPDFStructure, which
// creates, registers and frees it; containers hold plain pointers to objects
// of the same structure, and one object may be held by several containers.
//
// Each object counts the container places that hold it, and the structure
// never frees a held object, so no container is left pointing at a freed one.
// An object made directly with its constructor (not registered) belongs to its
// maker; when it is a container, its holds last until the structure is cleared.
//
// Arrays and dictionaries are defined in pdf_containers.cpp, the decoding of
// a stream through its filters in stream_filter_chain.cpp, and the writing of
// every kind as PDF syntax in pdf_writer.cpp (see pdf_writer.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/stream.h"

namespace pdf {

class TPDFStructure;
class TPDFObject;
class TPDFName;
class TPDFIndRef;
class TPDFStream;
class TPDFParser;

enum class TPDFStringMode { smLiteral, smHex };

// Sender is whoever fires the event (a reference, a page tree...); handlers may ignore it.
// The handler sets Obj to the object the reference stands for, or to null.
using TIndObjLookupEvent = std::function<void(void* Sender, int32_t ObjNum, int32_t GenNum, TPDFObject*& Obj)>;
// The handler makes Obj a new indirect object of its document and returns its numbers.
using TNewIndObjEvent = std::function<void(void* Sender, int32_t& ObjNum, int32_t& GenNum, TPDFObject* Obj)>;
using TPDFFindObjectEvent = std::function<TPDFObject*(TPDFIndRef* Ref)>;
using TPDFCryptStreamEvent = std::function<void(TPDFStream* Source, TPDFIndRef* Ref)>;
using TZadevOREProgressEvent = std::function<void(int32_t Progress)>;

class TPDFObject {
 public:
  TPDFObject(const TPDFObject&) = delete;
  TPDFObject& operator=(const TPDFObject&) = delete;
  // Objects never touch one another when they end: the structure frees them in any order.
  virtual ~TPDFObject() = default;

  // The object as PDF syntax; Result is replaced. Never fails.
  void Output(std::string& Result) const;
  // Asks the owner to remove this object (a stream then its dictionary).
  virtual void Purge();
  // Adds Offset to the object number of every reference held directly or below.
  virtual void ShiftIndRef(int32_t Offset);
  // Whether AObject is held directly.
  virtual bool HasChild(const TPDFObject* AObject) const;

  // Marks the object as indirect object ObjNum GenNum of its document.
  void Own(int32_t ObjNum, int32_t GenNum);

  TPDFStructure* Owner() const { return FOwner; }
  bool IsIndirect() const { return FIsIndirect; }
  int32_t IndObjNum() const { return FIndObjNum; }
  int32_t IndGenNum() const { return FIndGenNum; }
  // The kind tag: '0' B n s N A D S I.
  char SpyType() const { return FSpyType; }

 protected:
  TPDFObject(TPDFStructure* AOwner, char ASpyType) : FOwner(AOwner), FSpyType(ASpyType) {}

  // Appends the text; Depth counts the containers around this object so that a
  // container that holds itself cannot recurse without end.
  virtual void WriteTo(std::string& Result, int Depth) const = 0;
  static void WriteChild(const TPDFObject* Child, std::string& Result, int Depth) {
    if (Child != nullptr) Child->WriteTo(Result, Depth);
  }
  // Gives up the holds of a container on its children when it is freed.
  virtual void ReleaseChildren() {}

  // A held object is never freed by RemoveObject; every container counts its holds.
  static void Hold(TPDFObject* Child) {
    if (Child != nullptr) ++Child->FHolders;
  }
  static void Unhold(TPDFObject* Child) {
    if (Child != nullptr) --Child->FHolders;
  }
  // Guards the recursive ShiftIndRef against containers that hold themselves.
  bool EnterWalk() {
    if (FWalking) return false;
    FWalking = true;
    return true;
  }
  void LeaveWalk() { FWalking = false; }

  friend class TPDFStructure;

 private:
  TPDFStructure* FOwner;
  bool FIsIndirect = false;
  int32_t FIndObjNum = 0;
  int32_t FIndGenNum = 0;
  char FSpyType;
  bool FWalking = false;
  // Index in the owner's object table, -1 while not registered.
  int32_t FSlot = -1;
  // How many container places hold this object.
  int32_t FHolders = 0;
};

class TPDFNull : public TPDFObject {
 public:
  explicit TPDFNull(TPDFStructure* AOwner) : TPDFObject(AOwner, '0') {}

 protected:
  void WriteTo(std::string& Result, int Depth) const override;
};

class TPDFBoolean : public TPDFObject {
 public:
  explicit TPDFBoolean(TPDFStructure* AOwner) : TPDFObject(AOwner, 'B') {}
  bool AsBoolean() const { return FValue; }
  void SetTo(bool Value) { FValue = Value; }

 protected:
  void WriteTo(std::string& Result, int Depth) const override;

 private:
  bool FValue = false;
};

class TPDFNumeric : public TPDFObject {
 public:
  explicit TPDFNumeric(TPDFStructure* AOwner) : TPDFObject(AOwner, 'n') {}
  double AsDouble() const { return FValue; }
  // Rounded half to even; values beyond the 32-bit range give its nearest end, NaN gives 0.
  int32_t AsInteger() const;
  void SetTo(double Value) { FValue = Value; }

 protected:
  void WriteTo(std::string& Result, int Depth) const override;

 private:
  double FValue = 0;
};

class TPDFString : public TPDFObject {
 public:
  explicit TPDFString(TPDFStructure* AOwner) : TPDFObject(AOwner, 's') {}
  // The raw bytes, without parentheses or escapes.
  const std::string& AsString() const { return FValue; }
  // The bytes read as a PDF text string (UTF-16BE or UTF-16LE after a mark, else PDFDocEncoding).
  std::u16string AsTextString() const;
  void SetTo(std::string Value) { FValue = std::move(Value); }
  // PDFDocEncoding when every character maps, else UTF-16BE; the mode becomes literal.
  void SetToTextString(const std::u16string& Value);

  TPDFStringMode StringMode = TPDFStringMode::smLiteral;

 protected:
  void WriteTo(std::string& Result, int Depth) const override;

 private:
  std::string FValue;
};

class TPDFName : public TPDFObject {
 public:
  explicit TPDFName(TPDFStructure* AOwner) : TPDFObject(AOwner, 'N') {}
  // The value without the slash, #xx escapes resolved.
  const std::string& Name() const { return FValue; }
  void SetTo(std::string Value) { FValue = std::move(Value); }
  // Made by NewCommonName: shared as a key and never freed by RemoveObject.
  bool Common() const { return FCommon; }

 protected:
  void WriteTo(std::string& Result, int Depth) const override;

 private:
  friend class TPDFStructure;
  std::string FValue;
  bool FCommon = false;
};

class TPDFArray : public TPDFObject {
 public:
  explicit TPDFArray(TPDFStructure* AOwner) : TPDFObject(AOwner, 'A') {}

  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  // Free item slots after the items in use.
  int32_t Reserved() const { return static_cast<int32_t>(Items.capacity() - Items.size()); }
  // Null outside 0..Count-1.
  TPDFObject* GetItem(int32_t Index) const;
  void Add(TPDFObject* Value);
  // For 0 <= Index <= Count; ignored outside.
  void Insert(int32_t Index, TPDFObject* Value);
  // Replace and ReplaceNoKill both leave the old item registered (see pdf_containers.cpp).
  void Replace(int32_t Index, TPDFObject* Obj);
  void ReplaceNoKill(int32_t Index, TPDFObject* Obj);
  void Delete(int32_t Index);
  // The first item that is Obj itself, or with ByOutput the first whose text equals Obj's.
  void DeleteObj(TPDFObject* Obj, bool ByOutput);
  void Move(int32_t Index, int32_t NewPos);
  void Clear();
  void ReserveItems(int32_t Count);
  bool HasMatchingChild(const std::string& Test) const;
  int32_t ItemIndexMatch(const TPDFObject* AObject) const;
  bool AllItemsNumeric() const;

  void ShiftIndRef(int32_t Offset) override;
  bool HasChild(const TPDFObject* AObject) const override;

 protected:
  void WriteTo(std::string& Result, int Depth) const override;
  void ReleaseChildren() override;

 private:
  bool ValidIndex(int32_t Index) const { return Index >= 0 && Index < Count(); }
  void Store(int32_t Index, TPDFObject* Obj);

  std::vector<TPDFObject*> Items;
};

struct TPDFEntry {
  TPDFName* Key = nullptr;
  TPDFObject* Value = nullptr;
};

class TPDFDictionary : public TPDFObject {
 public:
  explicit TPDFDictionary(TPDFStructure* AOwner) : TPDFObject(AOwner, 'D') {}

  int32_t Count() const { return static_cast<int32_t>(Entries.size()); }
  // Both fields null outside 0..Count-1.
  TPDFEntry GetEntry(int32_t Index) const;
  // Keys compare byte for byte; -1 when absent.
  int32_t FindIndexByKeyName(const std::string& Key) const;
  // With FollowRef a reference value is resolved one step.
  TPDFObject* FindValueByKeyName(const std::string& Key, bool FollowRef) const;
  // The key comes from NewCommonName; adding the dictionary to itself is ignored.
  void Add(const std::string& KeyName, TPDFObject* Value);
  // An entry with an equal key takes the new key and value in its place; else the pair is appended.
  void SetEntry(TPDFName* Key, TPDFObject* Value);
  // The /Type name, else empty.
  std::string DictType() const;
  int32_t IntValue(const std::string& Key, int32_t Default) const;
  // A name's value, a string's bytes or an array's text; else empty.
  std::string StringValue(const std::string& Key) const;
  void DeleteEntryByKeyName(const std::string& Key);
  void RemoveKeys();
  void PurgeKey(const std::string& Key);
  // Renames the key objects themselves, so shared keys change in every dictionary.
  void RenameKey(const std::string& OldName, const std::string& NewName);
  void Clear();
  void Assign(const TPDFDictionary* Dict);
  void AddDict(const TPDFDictionary* Dict);

  void ShiftIndRef(int32_t Offset) override;
  bool HasChild(const TPDFObject* AObject) const override;

 protected:
  void WriteTo(std::string& Result, int Depth) const override;
  void ReleaseChildren() override;

 private:
  friend class TPDFParser;
  void Append(TPDFName* Key, TPDFObject* Value);
  void ReplaceAt(int32_t Index, TPDFName* Key, TPDFObject* Value);
  void EraseAt(int32_t Index);
  void Share(const TPDFDictionary* Dict, bool Replace);
  void WriteEntry(std::string& Result, const TPDFEntry& Entry, int Depth) const;

  std::vector<TPDFEntry> Entries;
};

class TPDFStream : public TPDFObject {
 public:
  // A new empty dictionary is registered with AOwner, even when the stream itself is not.
  explicit TPDFStream(TPDFStructure* AOwner);
  // The given dictionary (a new one when null) and raw content.
  TPDFStream(TPDFStructure* AOwner, std::string Content, TPDFDictionary* StreamDict);

  TPDFDictionary* Dictionary() const { return FDictionary; }
  // The raw content, still encoded.
  const std::string& Stream() const { return FStream; }
  // Sets the raw content and keeps /Length in step with it.
  void SetStream(std::string Value);
  void* LinkedObject() const { return FLinkedObject; }
  void SetLinkedObject(void* Value) { FLinkedObject = Value; }

  // Ignores null so that the stream always has a dictionary.
  void SetDict(TPDFDictionary* NewDictionary);
  void SetTo(const std::string& NewStream, bool Compress);
  void SetToTextString(const std::u16string& NewStream, bool Compress);
  void ReadFromStream(platform::TStream& Source, bool Deflate);
  // The content after the dictionary's filter chain, at most MaxSize bytes
  // (and never more than a decoder's own cap): a consumer that reads no more
  // than that never holds the rest.
  std::string GetDecodedStream(size_t MaxSize = SIZE_MAX);
  std::u16string GetDecodedTextStream();

  void Purge() override;
  void ShiftIndRef(int32_t Offset) override;
  bool HasChild(const TPDFObject* AObject) const override;

 protected:
  void WriteTo(std::string& Result, int Depth) const override;
  void ReleaseChildren() override;

 private:
  void SetFlateFilter(bool Compress);

  TPDFDictionary* FDictionary;
  std::string FStream;
  void* FLinkedObject = nullptr;
};

class TPDFIndRef : public TPDFObject {
 public:
  explicit TPDFIndRef(TPDFStructure* AOwner) : TPDFObject(AOwner, 'I') {}
  // The object the reference stands for, through the owner's OnIndObjLookup; null without a handler.
  TPDFObject* Obj();
  void CopyRef(const TPDFIndRef* Source);
  void ShiftIndRef(int32_t Offset) override;

  int32_t GenNum = 0;
  int32_t ObjNum = 0;

 protected:
  void WriteTo(std::string& Result, int Depth) const override;
};

}  // namespace pdf
