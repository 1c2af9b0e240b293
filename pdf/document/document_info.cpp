/*
 * Reads and writes document properties held as PDF text, reached by entry name or by a small
 * number. The numbered calls turn numbers from 1 up into a name and go through GetInfo and
 * SetInfo, which only convert between UTF-16 and PDF text bytes, while GetRawInfo and SetRawInfo
 * do the dictionary work. Language and metadata come from the catalog instead and are only read
 * here.
 */
#include "pdf/document/document_info.h"

#include <array>

#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_text_string.h"
#include "pdf/core/structure.h"
#include "pdf/core/unicode_transcoders.h"
#include "pdf/document/document.h"

namespace pdf {

namespace {

// The index is the information number less one, so number 5 reads index 4, Creator. Reordering the
// names would change which entry GetInformation and SetInformation touch.
constexpr std::array<const char*, 8> kInformationKeys = {"Author",  "Title",    "Subject",      "Keywords",
                                                         "Creator", "Producer", "CreationDate", "ModDate"};

}  // namespace

std::string GetRawInfo(TPDFDocument& Doc, const std::string& Key) {
  TPDFObject* value = Doc.InfoDict()->FindValueByKeyName(Key, true);
  if (const TPDFString* text = StringOf(value)) return text->AsString();
  if (TPDFStream* stream = StreamOf(value)) return stream->GetDecodedStream();
  return {};
}

std::u16string GetInfo(TPDFDocument& Doc, const std::string& Key) {
  return PDFTextStringToUnicode(GetRawInfo(Doc, Key));
}

// The mode is accepted for callers that pass one, but every value is stored as a string.
void SetRawInfo(TPDFDocument& Doc, const std::string& Key, const std::string& Value, TPDFStorageMode /*Mode*/) {
  TPDFDictionary* info = Doc.InfoDict();
  TPDFObject* present = info->FindValueByKeyName(Key, true);
  if (TPDFString* text = StringOf(present)) {
    text->SetTo(Value);
    return;
  }
  if (TPDFStream* stream = StreamOf(present)) stream->SetStream({});
  info->Add(Key, Doc.Structure()->NewString(Value, TPDFStringMode::smLiteral));
}

void SetInfo(TPDFDocument& Doc, const std::string& Key, const std::u16string& Value, TPDFStorageMode Mode) {
  SetRawInfo(Doc, Key, UnicodeToPDFTextString(Value), Mode);
}

std::u16string GetLanguage(TPDFDocument& Doc) {
  const TPDFString* text = StringOf(Doc.RootDict()->FindValueByKeyName("Lang", true));
  return text != nullptr ? PDFTextStringToUnicode(text->AsString()) : std::u16string();
}

std::string GetMetadata(TPDFDocument& Doc) {
  TPDFStream* metadata = StreamOf(Doc.RootDict()->FindValueByKeyName("Metadata", true));
  if (metadata == nullptr) return {};
  const TPDFDictionary* dict = metadata->Dictionary();
  if (dict->DictType() != "Metadata") return {};
  const TPDFName* subtype = NameOf(dict->FindValueByKeyName("Subtype", true));
  // The second spelling is tried only when the first gives no name; a Subtype that is a name other
  // than XML is refused without looking further.
  if (subtype == nullptr) subtype = NameOf(dict->FindValueByKeyName("SubType", true));
  if (subtype == nullptr || subtype->Name() != "XML") return {};
  return metadata->GetDecodedStream();
}

std::u16string GetInformation(TPDFDocument& Doc, int32_t Key) {
  if (Key == 0) return ASCIIToWide(Doc.Version());
  if (Key < 1 || Key > static_cast<int32_t>(kInformationKeys.size())) return {};
  return GetInfo(Doc, kInformationKeys[static_cast<size_t>(Key - 1)]);
}

bool SetInformation(TPDFDocument& Doc, int32_t Key, const std::u16string& Value) {
  // Number 0, the version, can be read but not written, so it fails here together with negatives
  // and 9 upwards.
  if (Key < 1 || Key > static_cast<int32_t>(kInformationKeys.size())) return false;
  SetInfo(Doc, kInformationKeys[static_cast<size_t>(Key - 1)], Value, TPDFStorageMode::smString);
  return true;
}

}  // namespace pdf
