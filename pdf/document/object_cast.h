// Checked views of a PDF object as one kind, for the readers of the catalog:
// each gives null when the object is null or of another kind.
#pragma once

#include <cstdint>

#include "pdf/core/pdf_objects.h"

namespace pdf {

inline TPDFDictionary* DictionaryOf(TPDFObject* Obj) {
  return Obj != nullptr && Obj->SpyType() == 'D' ? static_cast<TPDFDictionary*>(Obj) : nullptr;
}

inline TPDFArray* ArrayOf(TPDFObject* Obj) {
  return Obj != nullptr && Obj->SpyType() == 'A' ? static_cast<TPDFArray*>(Obj) : nullptr;
}

inline TPDFIndRef* IndRefOf(TPDFObject* Obj) {
  return Obj != nullptr && Obj->SpyType() == 'I' ? static_cast<TPDFIndRef*>(Obj) : nullptr;
}

inline TPDFString* StringOf(TPDFObject* Obj) {
  return Obj != nullptr && Obj->SpyType() == 's' ? static_cast<TPDFString*>(Obj) : nullptr;
}

inline TPDFName* NameOf(TPDFObject* Obj) {
  return Obj != nullptr && Obj->SpyType() == 'N' ? static_cast<TPDFName*>(Obj) : nullptr;
}

inline TPDFNumeric* NumericOf(TPDFObject* Obj) {
  return Obj != nullptr && Obj->SpyType() == 'n' ? static_cast<TPDFNumeric*>(Obj) : nullptr;
}

inline TPDFStream* StreamOf(TPDFObject* Obj) {
  return Obj != nullptr && Obj->SpyType() == 'S' ? static_cast<TPDFStream*>(Obj) : nullptr;
}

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
