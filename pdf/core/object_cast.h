// Checked views of a PDF object as one kind, for every reader of objects:
// each gives null when the object is null or of another kind, and a const
// object gives a const view.
#pragma once

#include <cstdint>

#include "pdf/core/pdf_objects.h"

namespace pdf {

// The kind tag (SpyType) of each object class.
template <class T>
inline constexpr char kSpyTypeOf = '\0';
template <>
inline constexpr char kSpyTypeOf<TPDFBoolean> = 'B';
template <>
inline constexpr char kSpyTypeOf<TPDFNumeric> = 'n';
template <>
inline constexpr char kSpyTypeOf<TPDFString> = 's';
template <>
inline constexpr char kSpyTypeOf<TPDFName> = 'N';
template <>
inline constexpr char kSpyTypeOf<TPDFArray> = 'A';
template <>
inline constexpr char kSpyTypeOf<TPDFDictionary> = 'D';
template <>
inline constexpr char kSpyTypeOf<TPDFStream> = 'S';
template <>
inline constexpr char kSpyTypeOf<TPDFIndRef> = 'I';

template <class T>
T* ObjectAs(TPDFObject* Obj) {
  static_assert(kSpyTypeOf<T> != '\0', "not an object class with a kind tag");
  return Obj != nullptr && Obj->SpyType() == kSpyTypeOf<T> ? static_cast<T*>(Obj) : nullptr;
}

template <class T>
const T* ObjectAs(const TPDFObject* Obj) {
  static_assert(kSpyTypeOf<T> != '\0', "not an object class with a kind tag");
  return Obj != nullptr && Obj->SpyType() == kSpyTypeOf<T> ? static_cast<const T*>(Obj) : nullptr;
}

inline TPDFBoolean* BooleanOf(TPDFObject* Obj) { return ObjectAs<TPDFBoolean>(Obj); }
inline const TPDFBoolean* BooleanOf(const TPDFObject* Obj) { return ObjectAs<TPDFBoolean>(Obj); }
inline TPDFNumeric* NumericOf(TPDFObject* Obj) { return ObjectAs<TPDFNumeric>(Obj); }
inline const TPDFNumeric* NumericOf(const TPDFObject* Obj) { return ObjectAs<TPDFNumeric>(Obj); }
inline TPDFString* StringOf(TPDFObject* Obj) { return ObjectAs<TPDFString>(Obj); }
inline const TPDFString* StringOf(const TPDFObject* Obj) { return ObjectAs<TPDFString>(Obj); }
inline TPDFName* NameOf(TPDFObject* Obj) { return ObjectAs<TPDFName>(Obj); }
inline const TPDFName* NameOf(const TPDFObject* Obj) { return ObjectAs<TPDFName>(Obj); }
inline TPDFArray* ArrayOf(TPDFObject* Obj) { return ObjectAs<TPDFArray>(Obj); }
inline const TPDFArray* ArrayOf(const TPDFObject* Obj) { return ObjectAs<TPDFArray>(Obj); }
inline TPDFDictionary* DictionaryOf(TPDFObject* Obj) { return ObjectAs<TPDFDictionary>(Obj); }
inline const TPDFDictionary* DictionaryOf(const TPDFObject* Obj) { return ObjectAs<TPDFDictionary>(Obj); }
inline TPDFStream* StreamOf(TPDFObject* Obj) { return ObjectAs<TPDFStream>(Obj); }
inline const TPDFStream* StreamOf(const TPDFObject* Obj) { return ObjectAs<TPDFStream>(Obj); }
inline TPDFIndRef* IndRefOf(TPDFObject* Obj) { return ObjectAs<TPDFIndRef>(Obj); }
inline const TPDFIndRef* IndRefOf(const TPDFObject* Obj) { return ObjectAs<TPDFIndRef>(Obj); }

// A reference is followed one step; anything else is the object itself.
inline TPDFObject* Resolved(TPDFObject* Obj) {
  TPDFIndRef* ref = IndRefOf(Obj);
  return ref != nullptr ? ref->Obj() : Obj;
}

// Whether both references name the same object and generation.
inline bool SameRef(const TPDFIndRef* A, const TPDFIndRef* B) {
  return A != nullptr && B != nullptr && A->ObjNum == B->ObjNum && A->GenNum == B->GenNum;
}

// One key for an object and generation number, for sets of visited objects.
inline int64_t RefKey(const TPDFIndRef* Ref) {
  return (static_cast<int64_t>(Ref->ObjNum) << 32) | static_cast<uint32_t>(Ref->GenNum);
}

}  // namespace pdf
