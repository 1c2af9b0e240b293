#include "pdf/fonts/type3_rasterizer.h"

#include <algorithm>
#include <cstdint>

#include "pdf/core/object_cast.h"

namespace pdf {

TPDFObject* TPDFType3Rasterizer::Resolve(TPDFObject* Obj) const {
  TPDFIndRef* ref = IndRefOf(Obj);
  if (ref == nullptr) return Obj;
  return OnFindObject ? OnFindObject(ref) : ref->Obj();
}

std::string TPDFType3Rasterizer::ReadCharProc(TPDFObject* Value, size_t& Budget) const {
  TPDFIndRef* ref = IndRefOf(Value);
  if (ref == nullptr) return {};
  TPDFStream* stream = StreamOf(Resolve(ref));
  if (stream == nullptr) return {};
  if (OnDecrypt) OnDecrypt(stream, ref);
  // A procedure past the budget is dropped whole: one byte more than the
  // budget shows that without decoding the rest.
  std::string text = stream->GetDecodedStream(Budget + 1);
  if (OnEncrypt) OnEncrypt(stream, ref);
  if (text.size() > Budget) return {};
  Budget -= text.size();
  return text;
}

void TPDFType3Rasterizer::LoadFromPDFDict(TPDFDictionary* Dict) {
  FDict = Dict;
  FontMatrix = {1, 0, 0, 1, 0, 0};
  CharNames.clear();
  CharProcs.clear();
  if (Dict == nullptr) return;

  TPDFArray* matrix = ArrayOf(Resolve(Dict->FindValueByKeyName("FontMatrix", false)));
  if (matrix != nullptr && matrix->Count() == 6) {
    double* entries[6] = {&FontMatrix.eM11, &FontMatrix.eM12, &FontMatrix.eM21,
                          &FontMatrix.eM22, &FontMatrix.eDx,  &FontMatrix.eDy};
    for (int32_t i = 0; i < 6; ++i) {
      if (const TPDFNumeric* item = NumericOf(matrix->GetItem(i))) *entries[i] = item->AsDouble();
    }
  }

  TPDFDictionary* charProcs = DictionaryOf(Resolve(Dict->FindValueByKeyName("CharProcs", false)));
  if (charProcs == nullptr) return;
  size_t budget = kMaxType3ProcedureBytes;
  for (int32_t i = 0; i < charProcs->Count(); ++i) {
    TPDFEntry entry = charProcs->GetEntry(i);
    if (entry.Key == nullptr) continue;
    CharNames.push_back(entry.Key->Name());
    CharProcs.push_back(ReadCharProc(entry.Value, budget));
  }
}

std::string TPDFType3Rasterizer::GetCharProc(const std::string& CharName) const {
  auto name = std::find(CharNames.begin(), CharNames.end(), CharName);
  return name == CharNames.end() ? std::string() : CharProcs[static_cast<size_t>(name - CharNames.begin())];
}

}  // namespace pdf
