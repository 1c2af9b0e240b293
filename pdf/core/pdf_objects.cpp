/*
 * Holds the conversions of numbers and strings, the lookup and renumbering of references, and the
 * upkeep of streams. The setters of a stream's content all end in SetStream, so /Length follows
 * the raw bytes, while /Filter is rewritten separately. Removal is asked of the owner, which
 * refuses held objects, so a stream must give up its dictionary before that can go.
 */
#include "pdf/core/pdf_objects.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pdf/core/flate.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_text_string.h"
#include "pdf/core/structure.h"

namespace pdf {

void TPDFObject::Purge() {
  // The owner may free this object here, so nothing may touch it after the call.
  if (FOwner != nullptr) FOwner->RemoveObject(this);
}

void TPDFObject::ShiftIndRef(int32_t) {}

bool TPDFObject::HasChild(const TPDFObject*) const { return false; }

void TPDFObject::Own(int32_t ObjNum, int32_t GenNum) {
  FIndObjNum = ObjNum;
  FIndGenNum = GenNum;
  FIsIndirect = true;
}

int32_t TPDFNumeric::AsInteger() const {
  // NaN has to go first: it would fail both range tests below and reach a cast that is undefined
  // for it. The range tests likewise come before the cast.
  if (std::isnan(FValue)) return 0;
  const double rounded = std::nearbyint(FValue);
  if (rounded <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

std::u16string TPDFString::AsTextString() const { return PDFTextStringToUnicode(FValue); }

void TPDFString::SetToTextString(const std::u16string& Value) {
  FValue = UnicodeToPDFTextString(Value);
  StringMode = TPDFStringMode::smLiteral;
}

TPDFObject* TPDFIndRef::Obj() {
  TPDFObject* result = nullptr;
  // The result starts as null, so a handler that leaves it alone reports no object.
  if (Owner() != nullptr && Owner()->OnIndObjLookup) Owner()->OnIndObjLookup(this, ObjNum, GenNum, result);
  return result;
}

void TPDFIndRef::CopyRef(const TPDFIndRef* Source) {
  if (Source == nullptr) return;
  ObjNum = Source->ObjNum;
  GenNum = Source->GenNum;
}

void TPDFIndRef::ShiftIndRef(int32_t Offset) {
  // Saturates rather than wrapping into an unrelated object number.
  const int64_t shifted = int64_t{ObjNum} + Offset;
  ObjNum = static_cast<int32_t>(
      std::clamp<int64_t>(shifted, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

TPDFStream::TPDFStream(TPDFStructure* AOwner) : TPDFObject(AOwner, 'S'), FDictionary(AOwner->NewDictionary()) {
  Hold(FDictionary);
}

TPDFStream::TPDFStream(TPDFStructure* AOwner, std::string Content, TPDFDictionary* StreamDict)
    : TPDFObject(AOwner, 'S'),
      FDictionary(StreamDict != nullptr ? StreamDict : AOwner->NewDictionary()),
      FStream(std::move(Content)) {
  Hold(FDictionary);
}

void TPDFStream::SetStream(std::string Value) {
  FStream = std::move(Value);
  const auto length = static_cast<double>(FStream.size());
  // The lookup does not follow a reference, so a number behind an indirect /Length is left alone.
  // A direct number is changed in place, and any other container holding that object sees the new
  // length.
  TPDFNumeric* entry = NumericOf(FDictionary->FindValueByKeyName("Length", false));
  if (entry != nullptr) {
    entry->SetTo(length);
  } else {
    FDictionary->Add("Length", Owner()->NewNumeric(length));
  }
}

void TPDFStream::SetFlateFilter(bool Compress) {
  FDictionary->PurgeKey("Filter");
  if (Compress) FDictionary->Add("Filter", Owner()->NewName("FlateDecode"));
}

void TPDFStream::SetTo(const std::string& NewStream, bool Compress) {
  // Compression comes before storing, so /Length counts the encoded bytes.
  SetStream(Compress ? FlateEncodeString(NewStream) : NewStream);
  SetFlateFilter(Compress);
}

void TPDFStream::SetToTextString(const std::u16string& NewStream, bool Compress) {
  SetTo(UnicodeToPDFTextString(NewStream), Compress);
}

void TPDFStream::ReadFromStream(platform::TStream& Source, bool Deflate) {
  Source.SetPosition(0);
  const int64_t size = Source.GetSize();
  std::string content;
  if (size > 0) {
    content.resize(static_cast<size_t>(size));
    const int64_t got = Source.Read(content.data(), size);
    // A short read trims the buffer to the bytes received, and a negative result leaves it empty.
    content.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    if (Deflate) content = FlateEncodeString(content);
    SetFlateFilter(Deflate);
  }
  SetStream(std::move(content));
}

std::u16string TPDFStream::GetDecodedTextStream() { return PDFTextStringToUnicode(GetDecodedStream()); }

void TPDFStream::SetDict(TPDFDictionary* NewDictionary) {
  if (NewDictionary == nullptr) return;
  // The stream holds its dictionary, so it lets go before asking for the old one's removal.
  TPDFDictionary* old = FDictionary;
  // The new dictionary is held before the old one is released. When both are the same, its count
  // goes up by one and back, and the removal below is refused because the stream still holds it.
  Hold(NewDictionary);
  FDictionary = NewDictionary;
  Unhold(old);
  Owner()->RemoveObject(old);
}

void TPDFStream::Purge() {
  // The dictionary can go only once the stream no longer holds it.
  TPDFDictionary* dict = FDictionary;
  // The owner and the dictionary are copied first because removing the stream may free it. If some
  // container still holds the stream, it stays, and so does its dictionary.
  TPDFStructure* owner = Owner();
  owner->RemoveObject(this);
  owner->RemoveObject(dict);
}

void TPDFStream::ShiftIndRef(int32_t Offset) {
  // A stream reached again through its own dictionary returns here, which ends the recursion.
  if (!EnterWalk()) return;
  FDictionary->ShiftIndRef(Offset);
  LeaveWalk();
}

bool TPDFStream::HasChild(const TPDFObject* AObject) const { return FDictionary->HasChild(AObject); }

void TPDFStream::ReleaseChildren() { Unhold(FDictionary); }

}  // namespace pdf
