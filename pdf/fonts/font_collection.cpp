#include "pdf/fonts/font_collection.h"

#include <algorithm>

#include "pdf/core/object_cast.h"
#include "pdf/core/predefined_cmaps.h"
#include "pdf/fonts/stand_in_rasterizer.h"
#include "platform/runtime/byte_order.h"

namespace pdf {

TPDFFontCollection::~TPDFFontCollection() = default;

TPDFObject* TPDFFontCollection::ResolveRef(TPDFObject* Obj) const {
  TPDFIndRef* ref = IndRefOf(Obj);
  if (ref == nullptr) return Obj;
  return OnFindObject ? OnFindObject(ref) : ref->Obj();
}

TPDFObject* TPDFFontCollection::Entry(const TPDFDictionary* Dict, const std::string& Key) const {
  return Dict == nullptr ? nullptr : ResolveRef(Dict->FindValueByKeyName(Key, false));
}

TPDFFindObjectEvent TPDFFontCollection::Resolver() {
  return [this](TPDFIndRef* Ref) { return ResolveRef(Ref); };
}

int32_t TPDFFontCollection::FindFontIndex(int32_t ObjNum) const {
  const auto it = std::lower_bound(FMapObjNum.begin(), FMapObjNum.end(), ObjNum);
  if (it == FMapObjNum.end() || *it != ObjNum) return -1;
  return FMapIndex[static_cast<size_t>(it - FMapObjNum.begin())];
}

// Records join the map under the object number they carry. A record of a
// direct dictionary (number 0) never does: its number names no object, so a
// look-up by number must not find it in place of another font. Each record
// is placed once, after the entries of its number, so that the first record
// of a number keeps answering for it, and the map is never sorted whole: a
// page of many fonts costs each font a move of the map, not a sort of it.
void TPDFFontCollection::SortFontMap() {
  for (; FMapped < FFontData.size(); ++FMapped) {
    const int32_t objNum = FFontData[FMapped]->ObjNum;
    if (objNum <= 0) continue;
    const auto at = std::upper_bound(FMapObjNum.begin(), FMapObjNum.end(), objNum);
    FMapIndex.insert(FMapIndex.begin() + (at - FMapObjNum.begin()), static_cast<int32_t>(FMapped));
    FMapObjNum.insert(at, objNum);
  }
}

std::optional<platform::Font> TPDFFontCollectionData::DrawingFont() const {
  if (auto* standIn = dynamic_cast<TPDFStandInRasterizer*>(Rasterizer.get())) return standIn->SystemFont();
  return SystemFont;
}

uint32_t TPDFFontCollectionData::GlyphOfCode(uint16_t Code) const {
  const size_t at = size_t{2} * Code;
  if (CIDToGIDMap.size() < at + 2) return Code;
  return platform::ReadBE16(CIDToGIDMap, at);
}

bool TPDFFontCollectionData::IsVertical() const {
  return IsComposite &&
         (VerticalCMap || (CIDEncoding.size() >= 2 && CIDEncoding.compare(CIDEncoding.size() - 2, 2, "-V") == 0));
}

void TPDFFontCollection::GetFontData(TPDFIndRef* Ref) {
  if (Ref == nullptr) return;
  const int32_t known = FindFontIndex(Ref->ObjNum);
  if (known >= 0) {
    FFoundFontData = FFontData[static_cast<size_t>(known)].get();
    return;
  }
  // The record a shared store holds takes the place the analysis's record
  // would take, so the records of this pass keep the same order.
  TPDFFontStoreKey key{Ref->ObjNum, ResolveRef(Ref), InstallFonts, TPDFFontPass::fpAny};
  const TPDFFontPass pass = UsingTextFunnel ? TPDFFontPass::fpTextFunnel : TPDFFontPass::fpDrawing;
  if (Store != nullptr) {
    std::shared_ptr<TPDFFontCollectionData> kept = Store->Find(key);
    if (kept == nullptr) {
      key.Pass = pass;
      kept = Store->Find(key);
    }
    if (kept != nullptr) {
      FFoundFontData = kept.get();
      FFontData.push_back(std::move(kept));
      SortFontMap();
      return;
    }
  }
  const size_t decodedBefore = FDecodedBytes;
  const int32_t index = AnalyseFont(Ref, nullptr);
  ++FAnalysedCount;
  TPDFFontCollectionData& record = *FFontData[static_cast<size_t>(index)];
  record.ObjNum = Ref->ObjNum;
  SortFontMap();
  FFoundFontData = &record;
  key.Pass = record.PassSpecific ? pass : TPDFFontPass::fpAny;
  if (Store != nullptr)
    Store->Add(key, FFontData[static_cast<size_t>(index)], RecordBytes(record, FDecodedBytes - decodedBefore));
}

size_t TPDFFontCollection::RecordBytes(const TPDFFontCollectionData& Record, size_t DecodedBytes) const {
  size_t bytes = sizeof(TPDFFontCollectionData) + DecodedBytes + Record.CIDToGIDMap.size();
  for (const std::string& name : Record.Encoding) bytes += name.size();
  for (const std::u16string& text : Record.DisplayCSW) bytes += text.size() * sizeof(char16_t);
  bytes += Record.DisplayCS2.size() * sizeof(TPDFCMapEntry) + Record.GlyphTexts.Bytes();
  return bytes;
}

void TPDFFontCollection::FastGetFontData(int32_t ObjNum) {
  const int32_t known = FindFontIndex(ObjNum);
  if (known >= 0) FFoundFontData = FFontData[static_cast<size_t>(known)].get();
}

void TPDFFontCollection::GetFontDataFromDict(TPDFDictionary* Dict) {
  if (Dict == nullptr) return;
  std::string key{static_cast<char>(InstallFonts), static_cast<char>(UsingTextFunnel)};
  Dict->Output(key);
  if (const auto known = FDirectFonts.find(key); known != FDirectFonts.end()) {
    FFoundFontData = FFontData[known->second].get();
    return;
  }
  AnalyseFont(Dict, nullptr);
  ++FAnalysedCount;
  if (FFontData.empty()) return;
  FFoundFontData = FFontData.back().get();
  FDirectFonts.emplace(std::move(key), FFontData.size() - 1);
}

void TPDFFontCollection::GetCodeList(const std::string& Text, TZadevORECodeList& CodeList) const {
  CodeList.clear();
  const TPDFFontCollectionData* data = FFoundFontData;
  if (Text.empty() || data == nullptr) return;
  if (data->SingleByteCMap) {
    CodeList.reserve(Text.size());
    for (char c : Text) CodeList.push_back(static_cast<uint8_t>(c));
    return;
  }
  // A predefined CMap splits by its own code lengths, with or without a
  // ToUnicode map (whose codes are the same). A CMap the predefined ones do
  // not include (an embedded one among them) still gives two-byte codes
  // below, rather than no text at all.
  if (SplitCMapCodes(data->CIDEncoding, data->CIDSystemInfo, Text, CodeList)) return;
  CodeList.reserve(Text.size() / 2);
  for (size_t i = 0; i + 1 < Text.size(); i += 2)
    CodeList.push_back(static_cast<uint16_t>((static_cast<uint8_t>(Text[i]) << 8) | static_cast<uint8_t>(Text[i + 1])));
}

std::u16string TPDFFontCollection::GetWideMap(int32_t CharCode) const {
  const TPDFFontCollectionData* data = FFoundFontData;
  if (data == nullptr) return {};
  if (data->IsComposite) {
    for (const TPDFCMapEntry& entry : data->DisplayCS2) {
      if (entry.StartCode <= CharCode && CharCode <= entry.EndCode)
        return CMapEntryText(entry, static_cast<uint32_t>(CharCode));
    }
    const auto code = static_cast<uint16_t>(CharCode);
    if (!data->DisplayCS2Base.empty()) return UsedCMapToUnicode(data->DisplayCS2Base, code);
    if (std::u16string drawn = data->GlyphTexts.Text(data->GlyphOfCode(code)); !drawn.empty()) return drawn;
    if (!data->DisplayCS2.empty() || data->CIDSystemInfo.empty()) return {};
    std::u16string text = PredefinedCMapToUnicode(data->CIDEncoding, data->CIDSystemInfo, code);
    return text.empty() ? std::u16string(1, static_cast<char16_t>(code)) : text;
  }
  if (CharCode < 0 || CharCode > 255) return {};
  const std::u16string& text = data->DisplayCSW[static_cast<size_t>(CharCode)];
  if (text == std::u16string(1, u'\0')) return std::u16string(1, static_cast<char16_t>(CharCode));
  return text;
}

std::u16string TPDFFontCollection::GetShownText(int32_t CharCode) const {
  std::u16string text = GetWideMap(CharCode);
  for (char16_t& c : text) {
    if (c < u' ') c = u' ';
  }
  if (text.empty() && FFoundFontData != nullptr && FFoundFontData->IsComposite) text.assign(1, u' ');
  return text;
}

std::optional<int32_t> TPDFFontCollection::GetCIDWidth(uint16_t Code) const {
  const TPDFFontCollectionData* data = FFoundFontData;
  if (data == nullptr || data->CIDWidths == nullptr) return std::nullopt;
  int32_t key = Code;
  if (data->CIDWidthsByCharacter) {
    const std::u16string text = GetWideMap(Code);
    if (text.size() == 1) key = text[0];
  } else {
    key = PredefinedCMapToCID(data->CIDEncoding, Code).value_or(Code);
  }
  const int32_t width = data->CIDWidths->Width(key);
  // Without a default, the list's fallback of one em is no width of the font.
  if (!data->CIDWidths->HasDefault() && width == 1000) return std::nullopt;
  return width;
}

std::optional<TPDFCIDVerticalMetric> TPDFFontCollection::GetCIDVerticalMetric(uint16_t Code) const {
  const TPDFFontCollectionData* data = FFoundFontData;
  if (data == nullptr || data->W2.empty()) return std::nullopt;
  const auto found = data->W2.find(PredefinedCMapToCID(data->CIDEncoding, Code).value_or(Code));
  if (found == data->W2.end()) return std::nullopt;
  return found->second;
}

}  // namespace pdf
