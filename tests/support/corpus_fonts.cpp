#include "tests/support/corpus_fonts.h"

#include "pdf/core/pdf_objects.h"
#include "tests/support/corpus.h"
#include "tests/support/pdf_object_reader.h"

namespace testsupport {

namespace {

pdf::TPDFStream* FontFile2(PdfObjectReader& Reader, const pdf::TPDFDictionary& Descriptor) {
  pdf::TPDFObject* value = Descriptor.FindValueByKeyName("FontFile2", false);
  if (value != nullptr && value->SpyType() == 'I') value = Reader.Object(static_cast<pdf::TPDFIndRef*>(value)->ObjNum);
  return value != nullptr && value->SpyType() == 'S' ? static_cast<pdf::TPDFStream*>(value) : nullptr;
}

}  // namespace

std::vector<CorpusFont> CorpusTrueTypeFonts() {
  std::vector<CorpusFont> fonts;
  for (const auto& path : CorpusPdfs()) {
    PdfObjectReader reader(ReadFileBytes(path));
    const pdf::TPDFDictionary* trailer = reader.Trailer();
    if (trailer != nullptr && trailer->FindValueByKeyName("Encrypt", false) != nullptr) continue;
    for (int num : reader.ObjectNumbers()) {
      pdf::TPDFObject* obj = reader.Object(num);
      if (obj == nullptr || obj->SpyType() != 'D') continue;
      pdf::TPDFStream* stream = FontFile2(reader, *static_cast<pdf::TPDFDictionary*>(obj));
      if (stream == nullptr) continue;
      fonts.push_back({path.filename().string() + " " + std::to_string(num), stream->GetDecodedStream()});
    }
  }
  return fonts;
}

std::vector<int32_t> FontObjectNumbers(pdf::TPDFDocument& Document) {
  std::vector<int32_t> numbers;
  for (int32_t num = 1; num <= Document.MaxObjNum(); ++num) {
    pdf::TPDFIndObj* indirect = Document.FindObj(num);
    pdf::TPDFObject* obj = indirect == nullptr ? nullptr : indirect->Obj();
    if (obj == nullptr || obj->SpyType() != 'D') continue;
    const auto* dict = static_cast<pdf::TPDFDictionary*>(obj);
    const std::string subtype = dict->StringValue("Subtype");
    if (dict->DictType() == "Font" && subtype != "CIDFontType0" && subtype != "CIDFontType2") numbers.push_back(num);
  }
  return numbers;
}

}  // namespace testsupport
