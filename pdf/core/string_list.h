// Lists of 8-bit strings, each with one attached object, optionally kept
// sorted. Look-ups compare through the locale comparison, ignoring letter case
// unless the list is case-sensitive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/stream.h"

namespace pdf {

enum class TDuplicates { dupIgnore, dupAccept, dupError };

struct TZadevOREStringItem {
  std::string FString;
  void* FObject = nullptr;  // never owned by the list
};

class TZadevOREStringList {
 public:
  TZadevOREStringList();
  virtual ~TZadevOREStringList();
  TZadevOREStringList(const TZadevOREStringList&) = delete;
  TZadevOREStringList& operator=(const TZadevOREStringList&) = delete;
  TZadevOREStringList(TZadevOREStringList&& other) noexcept;
  TZadevOREStringList& operator=(TZadevOREStringList&& other) noexcept;

  int32_t Add(const std::string& S);
  int32_t AddObject(const std::string& S, void* AObject);
  void AddStrings(const TZadevOREStringList& Strings);
  void Insert(int32_t Index, const std::string& S);
  void InsertObject(int32_t Index, const std::string& S, void* AObject);
  void Delete(int32_t Index);
  void Clear();

  bool Find(const std::string& S, int32_t& Index) const;
  int32_t IndexOf(const std::string& S) const;
  int32_t IndexOfName(const std::string& Name) const;
  int32_t IndexOfObject(const void* AObject) const;

  // Index must lie in 0..Count-1; any other index gives an empty string. The
  // reference holds until the list next changes.
  const std::string& GetString(int32_t Index) const;
  void SetString(int32_t Index, const std::string& S);
  void* GetObject(int32_t Index) const;
  template <class T>
  T* GetObjectAs(int32_t Index) const {
    return static_cast<T*>(GetObject(Index));
  }
  void SetObject(int32_t Index, void* AObject);
  std::string GetValue(const std::string& Name) const;

  void Sort();
  void SaveToStream(platform::TStream& Stream) const;
  // Creates or truncates the file; raises EFCreateError "Error" when it cannot.
  void SaveToFile(const std::u16string& FileName) const;

  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }
  void SetCapacity(int32_t Value);
  std::string Text() const;
  void SetText(const std::string& Value);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }

 protected:
  explicit TZadevOREStringList(bool CaseSensitive);

 private:
  int Compare(std::string_view S1, std::string_view S2) const;
  bool InRange(int32_t Index) const { return Index >= 0 && Index < FCount; }
  void Grow();
  // S is taken by value: it may be an item of this list.
  void InsertItem(int32_t Index, std::string S, void* AObject);
  void QuickSort(int32_t L, int32_t R);

  std::unique_ptr<TZadevOREStringItem[]> FList;
  int32_t FCount = 0;
  int32_t FCapacity = 0;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
};

class TZadevORECaseSensitiveStringList : public TZadevOREStringList {
 public:
  TZadevORECaseSensitiveStringList() : TZadevOREStringList(true) {}
};

}  // namespace pdf
