/*
 * Keeps the fonts of a document in one owning list. A font enters through AddFont, which gives it
 * its resource name, and is then filled either by SetStandardFont with a built-in name and number
 * or by SetFontRef from a dictionary in the file. FindFonts may run again at any time, as
 * FontExists keeps a listed object from entering twice. HasFontResources leaves the list alone and
 * walks the page tree instead.
 */
#include "pdf/document/document_fonts.h"

#include <algorithm>
#include <array>
#include <exception>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "pdf/core/unique_id.h"
#include "pdf/document/document.h"
#include "pdf/document/page_tree.h"

namespace pdf {

namespace {

// The order must match TPDFStdFont, whose value is the index: sfTimesRoman is 8 and finds
// "Times-Roman".
constexpr std::array<const char*, 14> kStdFontNames = {
    "Courier",     "Courier-Bold",   "Courier-BoldOblique",   "Courier-Oblique",
    "Helvetica",   "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",          "Times-BoldItalic",
    "Symbol",      "ZapfDingbats"};

// Whether page PageNum's resources, its own or inherited, hold a Font dictionary.
bool PageHasFonts(TPDFDocument& Doc, int32_t PageNum) {
  TPDFIndRef* ref = Doc.PageTree()->GetPageRef(PageNum);
  TPDFDictionary* page = ref != nullptr ? DictionaryOf(ref->Obj()) : nullptr;
  if (page == nullptr) return false;
  const TPDFDictionary* resources = DictionaryOf(FindInheritedValue(page, "Resources"));
  return resources != nullptr && DictionaryOf(resources->FindValueByKeyName("Font", true)) != nullptr;
}

}  // namespace

std::string StdFontBaseName(TPDFStdFont StdFont) {
  // The unsigned cast turns a negative value into a huge one, so the single comparison below
  // rejects both ends.
  const auto index = static_cast<size_t>(StdFont);
  return index < kStdFontNames.size() ? kStdFontNames[index] : std::string();
}

void TPDFFont::SetStandardFont(std::string ABaseFont, int32_t Number) {
  FBaseFont = std::move(ABaseFont);
  FStandardFont = Number;
  FFontRef = nullptr;
}

// A null reference, a target that is no dictionary or a missing BaseFont name leaves the base font
// empty.
void TPDFFont::SetFontRef(TPDFIndRef* Ref) {
  FFontRef = Ref;
  FStandardFont = 0;
  const TPDFDictionary* dict = Ref != nullptr ? DictionaryOf(Ref->Obj()) : nullptr;
  const TPDFName* baseFont = dict != nullptr ? NameOf(dict->FindValueByKeyName("BaseFont", true)) : nullptr;
  FBaseFont = baseFont != nullptr ? baseFont->Name() : std::string();
}

TPDFFont* TPDFFontList::Font(int32_t Index) const {
  return Index >= 0 && Index < FontCount() ? FFonts[static_cast<size_t>(Index)].get() : nullptr;
}

bool TPDFFontList::IsFont(const TPDFFont* Font) const {
  return Font != nullptr &&
         std::any_of(FFonts.begin(), FFonts.end(), [Font](const auto& Listed) { return Listed.get() == Font; });
}

// Standard fonts hold no reference and so never match.
bool TPDFFontList::FontExists(int32_t ObjNum, int32_t GenNum) const {
  return std::any_of(FFonts.begin(), FFonts.end(), [&](const auto& Listed) {
    const TPDFIndRef* ref = Listed->FontRef();
    return ref != nullptr && ref->ObjNum == ObjNum && ref->GenNum == GenNum;
  });
}

// The list holds pointers, so the returned font stays where it is when the vector grows.
TPDFFont* TPDFFontList::AddFont() {
  ++IndexCount;
  FFonts.push_back(std::make_unique<TPDFFont>("ZadevOREF" + NewUniqueID()));
  return FFonts.back().get();
}

TPDFFont* TPDFFontList::NewStdFont(TPDFStdFont StdFont) {
  const std::string baseFont = StdFontBaseName(StdFont);
  if (baseFont.empty()) return nullptr;
  TPDFFont* font = AddFont();
  // The enumeration counts from 0 but the font number from 1, as 0 means not standard:
  // sfHelvetica, 4, becomes 5.
  font->SetStandardFont(baseFont, static_cast<int32_t>(StdFont) + 1);
  return font;
}

int32_t TPDFFontList::FindFonts(TPDFDocument& Doc) {
  int32_t added = 0;
  const int32_t count = Doc.ObjCount();
  for (int32_t i = 0; i < count; ++i) {
    TPDFIndObj* indObj = Doc.IndObjAt(i);
    const TPDFDictionary* dict = indObj != nullptr ? DictionaryOf(indObj->Obj()) : nullptr;
    // A repair scan can index several copies of one object; the first adds the font and the others
    // stop here.
    if (dict == nullptr || dict->DictType() != "Font" || FontExists(indObj->ObjNum(), indObj->GenNum())) continue;
    AddFont()->SetFontRef(Doc.Structure()->NewIndirectRef(indObj->ObjNum(), indObj->GenNum()));
    ++added;
  }
  return added;
}

// IndexCount is not reset, so it goes on counting across clears.
void TPDFFontList::Clear() { FFonts.clear(); }

bool HasFontResources(TPDFDocument& Doc) {
  // Every page is an indirect object of its own, so a /Count above the number
  // of objects cannot be true and is not followed.
  const int32_t pages = std::min(Doc.PageCount(), Doc.ObjCount());
  // A /Count of 1000000 in a file of 12 objects gives 12 rounds; a count of 0 or less gives none,
  // hence false.
  for (int32_t page = 1; page <= pages; ++page) {
    try {
      if (PageHasFonts(Doc, page)) return true;
    } catch (const std::exception&) {
      // An unreadable page says nothing about the others.
    }
  }
  return false;
}

}  // namespace pdf
