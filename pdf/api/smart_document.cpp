/*
 * Serves pages, inherited entries, content and text from a file whose objects a reader parses on
 * demand. The structure passed along decides where a fetched object lives: null means the reader's
 * cache, while page searches and text extraction use a temporary structure that dies with the
 * call. References that must outlive such a call are therefore copied into FLocalStructure.
 * FindPage remembers its last result, so reading in order steps to the next sibling and descends
 * from the root only when that fails. ExtractPageText keeps its per-call cache in members, so one
 * extraction must end before another begins on the same document.
 */
#include "pdf/api/smart_document.h"

#include <algorithm>
#include <set>

#include "pdf/core/content_limits.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_rectangle.h"
#include "pdf/document/optional_content.h"
#include "pdf/document/page_tree.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/render/page_text.h"
#include "pdf/render/plain_text.h"
#include "pdf/text/text_funnel.h"

namespace pdf {

TSmartPDFDocument::TSmartPDFDocument(TSmartPDFReader& Reader) : FReader(Reader) {
  // References resolved inside FLocalStructure take the same path as direct requests, so they see
  // in-memory replacements too.
  FLocalStructure.OnIndObjLookup = [this](void*, int32_t ObjNum, int32_t, TPDFObject*& Obj) {
    Obj = GetObject(ObjNum, nullptr);
  };
  // The catalog comes first, because the form is looked up in FRootDict and may replace it.
  LoadCatalog();
  LoadAcroForm();
}

TSmartPDFDocument::~TSmartPDFDocument() = default;

void TSmartPDFDocument::LoadCatalog() {
  if (FReader.TrailerDict() == nullptr) return;
  FRootRef = FReader.FindDictRef("Root");
  FRootDict = FReader.FindDict("Root");
  FInfoRef = FReader.FindDictRef("Info");
  FInfoDict = FReader.FindDict("Info");
  if (FRootDict == nullptr) return;
  // Only a Pages entry held by reference is taken. Without one FPagesDict stays null and page
  // searches find nothing.
  if (TPDFIndRef* pages = IndRefOf(FRootDict->FindValueByKeyName("Pages", false))) {
    FPagesRef = pages;
    FPagesDict = DictionaryOf(GetObject(pages->ObjNum, nullptr));
  }
}

// A form written into the catalog gets a number of its own, so that it is
// reached by reference like any other. The change is made on a copy of the
// catalog: the reader's catalog stays as the file has it for the
// information object and for the cache.
void TSmartPDFDocument::LoadAcroForm() {
  if (FRootDict == nullptr) return;
  TPDFObject* form = FRootDict->FindValueByKeyName("AcroForm", false);
  if (DictionaryOf(form) != nullptr) {
    std::string text;
    // Writing the catalog out and parsing the text again yields a copy owned by FLocalStructure,
    // whose form can be detached without touching the reader's dictionary.
    FRootDict->Output(text);
    TPDFDictionary* root = DictionaryOf(FLocalStructure.Decode(text));
    form = root != nullptr ? root->FindValueByKeyName("AcroForm", false) : nullptr;
    if (DictionaryOf(form) == nullptr) return;
    // With 120 objects in the file and none in memory, the form becomes object 121.
    FAcroFormRef = AddNewObject(form);
    root->SetEntry(FLocalStructure.NewCommonName("AcroForm"), FAcroFormRef);
    // Registering the copy under the catalog's own number makes GetObject return the same catalog
    // that FRootDict points to.
    if (FRootRef != nullptr) SetNewObject(FRootRef->ObjNum, root);
    FRootDict = root;
  } else if (TPDFIndRef* ref = IndRefOf(form)) {
    FAcroFormRef = ref;
    form = GetObject(ref->ObjNum, nullptr);
  }
  FAcroFormDict = DictionaryOf(form);
}

TPDFObject* TSmartPDFDocument::GetObject(int32_t ObjectNumber, TPDFStructure* Structure) {
  const int32_t index = FNewObjNums.IndexOf(ObjectNumber);
  if (index >= 0) return FNewObjects[static_cast<size_t>(index)];
  return FReader.GetObject(ObjectNumber, Structure);
}

void TSmartPDFDocument::SetNewObject(int32_t ObjNum, TPDFObject* Obj) {
  if (Obj == nullptr || ObjNum < 1) return;
  // The object takes the generation the reader reports for this number.
  Obj->Own(ObjNum, FReader.GetGenNum(ObjNum));
  const int32_t index = FNewObjNums.IndexOf(ObjNum);
  if (index >= 0) {
    FNewObjects[static_cast<size_t>(index)] = Obj;
    return;
  }
  // Both lists grow in the same step, so an index found in FNewObjNums is valid in FNewObjects.
  FNewObjNums.Add(ObjNum);
  FNewObjects.push_back(Obj);
}

TPDFIndRef* TSmartPDFDocument::AddNewObject(TPDFObject* Obj) {
  if (Obj == nullptr) return nullptr;
  // Counting in-memory numbers as well avoids reuse: with 50 objects in the file and an in-memory
  // object 53, the next is 54.
  const int32_t number = ObjectCount() + 1;
  SetNewObject(number, Obj);
  return FLocalStructure.NewIndirectRef(number, 0);
}

int32_t TSmartPDFDocument::ObjectCount() const {
  int32_t result = FReader.ObjectCount();
  for (int32_t i = 0; i < FNewObjNums.Count(); ++i) result = std::max(result, FNewObjNums.GetItem(i));
  return result;
}

TPDFObject* TSmartPDFDocument::FindObject(TPDFIndRef* Ref) {
  return Ref != nullptr ? GetObject(Ref->ObjNum, nullptr) : nullptr;
}

// Works only during an extraction, while FTempStruct is set. A failed lookup is stored as null as
// well, so it is not repeated.
TPDFObject* TSmartPDFDocument::FindTempObject(TPDFIndRef* Ref) {
  if (FTempStruct == nullptr || Ref == nullptr) return nullptr;
  auto found = FTempObjects.find(Ref->ObjNum);
  if (found != FTempObjects.end()) return found->second;
  TPDFObject* obj = GetObject(Ref->ObjNum, FTempStruct);
  FTempObjects[Ref->ObjNum] = obj;
  return obj;
}

// Follows a single reference and does no caching of its own; a direct value is returned unchanged
// and stays in the structure it came from.
TPDFObject* TSmartPDFDocument::Fetch(TPDFObject* Value, TPDFStructure& Into) {
  if (const TPDFIndRef* ref = IndRefOf(Value)) return GetObject(ref->ObjNum, &Into);
  return Value;
}

TPDFIndRef* TSmartPDFDocument::CopyRef(const TPDFIndRef* Ref) {
  return Ref != nullptr ? FLocalStructure.NewIndirectRef(Ref->ObjNum, Ref->GenNum) : nullptr;
}

TPDFDictionary* TSmartPDFDocument::RefToDict(TPDFIndRef* Ref) { return DictionaryOf(FindObject(Ref)); }

bool TSmartPDFDocument::IsPage(TPDFIndRef* Ref) {
  const TPDFDictionary* dict = RefToDict(Ref);
  return dict != nullptr && dict->DictType() == "Page";
}

TPDFIndRef* TSmartPDFDocument::FindPage(int32_t Page) {
  // LastPage starts at 0 with a null reference, so a first request for page 1 goes through
  // GetNextPageRef and falls back to the full search. The same happens after a page that was not
  // found.
  TPDFIndRef* result = Page == LastPage + 1 ? GetNextPageRef(Page, LastPageRef) : FindPageRef(Page);
  LastPage = Page;
  LastPageRef = result;
  return result;
}

// Looks up the previous page among its parent's kids and takes the one after it. Page serves only
// the fallback, used when the previous page was the last kid, the next kid is not a page (a nested
// Pages node, say), or a link is missing.
TPDFIndRef* TSmartPDFDocument::GetNextPageRef(int32_t Page, TPDFIndRef* PrevRef) {
  const TPDFDictionary* prev = RefToDict(PrevRef);
  TPDFIndRef* parentRef = prev != nullptr ? IndRefOf(prev->FindValueByKeyName("Parent", false)) : nullptr;
  const TPDFDictionary* parent = DictionaryOf(FindObject(parentRef));
  TPDFObject* kidsValue = parent != nullptr ? parent->FindValueByKeyName("Kids", false) : nullptr;
  if (TPDFIndRef* ref = IndRefOf(kidsValue)) kidsValue = FindObject(ref);
  if (const TPDFArray* kids = ArrayOf(kidsValue)) {
    const int32_t index = kids->ItemIndexMatch(PrevRef);
    if (index >= 0 && index + 1 < kids->Count()) {
      TPDFIndRef* next = IndRefOf(kids->GetItem(index + 1));
      if (next != nullptr && IsPage(next)) return CopyRef(next);
    }
  }
  return FindPageRef(Page);
}

// Adds up page counts over the kids of a node until the sum reaches N, then enters the kid that
// reached it. With kids of 3 and 4 pages and N = 5, the sum goes 3, 7; the second kid's 4 is taken
// back off and the search enters it with 3, where its pages bring the sum to 4 and 5. The second
// of them is the answer. An N below 1 scans no kid and gives null.
TPDFIndRef* TSmartPDFDocument::FindPageRef(int32_t N) {
  TPDFStructure temp;
  temp.OnIndObjLookup = FLocalStructure.OnIndObjLookup;
  // Wider than a single Count, so that adding large counts from a damaged file does not overflow.
  int64_t count = 0;
  TPDFDictionary* node = FPagesDict;
  FLastPageNode = FPagesDict;
  FLastPageNodeRef = FPagesRef;
  TPDFObject* lastKid = nullptr;
  bool scanned = false;
  std::set<int32_t> descended;
  const TPDFIndRef* nodeRef = nullptr;
  // The way down has no depth limit: each Pages node is entered once.
  while (node != nullptr) {
    const TPDFArray* kids = ArrayOf(Fetch(node->FindValueByKeyName("Kids", false), temp));
    if (kids == nullptr) break;
    scanned = false;
    int64_t kidCount = 0;
    bool leaf = false;
    for (int32_t i = 0; i < kids->Count() && count < N; ++i) {
      lastKid = kids->GetItem(i);
      scanned = true;
      kidCount = 0;
      leaf = false;
      if (IndRefOf(lastKid) != nullptr) {
        if (const TPDFDictionary* kid = DictionaryOf(Fetch(lastKid, temp))) {
          const std::string type = kid->DictType();
          if (type == "Pages") {
            const TPDFNumeric* c = NumericOf(Fetch(kid->FindValueByKeyName("Count", false), temp));
            // A missing or negative Count adds nothing, so the sum never goes down and that kid is
            // passed over.
            kidCount = c != nullptr ? std::max(0, c->AsInteger()) : 0;
          } else if (type == "Page") {
            kidCount = 1;
            leaf = true;
          }
        }
      }
      count += kidCount;
    }
    // The search ends when the kids run out before N or when a page itself reached it. A Pages
    // node with a Count of 1 is not a leaf and is still entered.
    if (count < N || !scanned || (kidCount == 1 && leaf)) break;
    count -= kidCount;
    const TPDFIndRef* kidRef = IndRefOf(lastKid);
    // A Pages node met again leads back into the part of the tree being searched.
    if (kidRef == nullptr || !descended.insert(kidRef->ObjNum).second) {
      // Clearing the flag makes the check after the loop answer null.
      scanned = false;
      break;
    }
    node = DictionaryOf(Fetch(lastKid, temp));
    if (node != nullptr) nodeRef = kidRef;
  }
  // Copied once, as the document keeps every reference it makes.
  if (nodeRef != nullptr) {
    // The reference found lives in temp, which is destroyed on return; the copy and the node
    // fetched through it do not.
    FLastPageNodeRef = CopyRef(nodeRef);
    FLastPageNode = DictionaryOf(FindObject(FLastPageNodeRef));
  }
  // Both must hold: the sum landed exactly on N, and lastKid comes from the node scanned last
  // rather than from its parent.
  if (count != N || !scanned) return nullptr;
  TPDFIndRef* result = IndRefOf(lastKid);
  if (result == nullptr) return nullptr;
  if (const TPDFDictionary* dict = DictionaryOf(Fetch(result, temp)); dict != nullptr && dict->DictType() == "Pages") {
    const TPDFArray* kids = ArrayOf(Fetch(dict->FindValueByKeyName("Kids", false), temp));
    if (TPDFIndRef* first = kids != nullptr ? IndRefOf(kids->GetItem(0)) : nullptr) result = first;
  }
  return CopyRef(result);
}

// Contents may be a reference to one stream, a reference to an array, or an array in the page
// itself. All three are reduced to a list of stream references, decoded in order.
std::string TSmartPDFDocument::GetPageContents(TPDFIndRef* PageRef, TPDFStructure* Structure) {
  TPDFStructure& into = Structure != nullptr ? *Structure : FLocalStructure;
  const TPDFDictionary* page = RefToDict(PageRef);
  if (page == nullptr) return {};
  TPDFObject* contents = page->FindValueByKeyName("Contents", false);
  std::vector<TPDFIndRef*> refs;
  if (TPDFIndRef* ref = IndRefOf(contents)) {
    TPDFObject* fetched = GetObject(ref->ObjNum, &into);
    if (StreamOf(fetched) != nullptr || fetched == nullptr) {
      refs.push_back(ref);
    } else {
      // The array behind the reference takes its place, and the loop below reads its items.
      contents = fetched;
    }
  }
  if (const TPDFArray* array = ArrayOf(contents)) {
    for (int32_t i = 0; i < array->Count(); ++i)
      if (TPDFIndRef* ref = IndRefOf(array->GetItem(i))) refs.push_back(ref);
  }
  // Objects reach us decrypted (the reader's hook decrypts each fresh
  // parse), so the content is only decoded here.
  std::string result;
  for (TPDFIndRef* ref : refs) {
    TPDFStream* stream = StreamOf(GetObject(ref->ObjNum, &into));
    // An item that is missing or not a stream is skipped, and the remaining ones still count.
    if (stream == nullptr) continue;
    // Nothing past what the page may hold is decoded.
    result += stream->GetDecodedStream(std::min(kMaxContentStreamSize, kMaxPageContentSize - result.size()));
    // Stopping here also keeps the unsigned subtraction above from wrapping for the next stream.
    if (result.size() >= kMaxPageContentSize) break;
  }
  return result;
}

// The nearest value wins, starting with the page itself. A reference that leads to nothing counts
// as absent, so the climb goes on to the parent.
TPDFObject* TSmartPDFDocument::GetPageInheritedValue(TPDFIndRef* PageRef, const std::string& Name) {
  const auto followed = [this](TPDFObject* Value) {
    TPDFIndRef* ref = IndRefOf(Value);
    return ref != nullptr ? FindObject(ref) : Value;
  };
  TPDFObject* value = nullptr;
  ClimbParentChain(
      RefToDict(PageRef),
      [&](TPDFDictionary* Node) { return DictionaryOf(followed(Node->FindValueByKeyName("Parent", false))); },
      [&](TPDFDictionary* Node) {
        value = followed(Node->FindValueByKeyName(Name, false));
        return value != nullptr;
      });
  return value;
}

// Unlike GetPageInheritedValue, a reference ends the climb even when its target is missing, since
// it is returned unfetched. The caller can then choose the structure to parse it into.
TPDFObject* TSmartPDFDocument::ReadInheritedValue(TPDFDictionary* Dict, const std::string& Key) {
  TPDFObject* value = nullptr;
  ClimbParentChain(
      Dict, [this](TPDFDictionary* Node) { return RefToDict(IndRefOf(Node->FindValueByKeyName("Parent", false))); },
      [&](TPDFDictionary* Node) {
        value = Node->FindValueByKeyName(Key, false);
        return value != nullptr;
      });
  return value;
}

// Uses the MediaBox alone; neither a CropBox nor the page's rotation is considered.
double TSmartPDFDocument::GetPageWidth(TPDFIndRef* PageRef) {
  const TPDFRectangle box(ArrayOf(GetPageInheritedValue(PageRef, "MediaBox")));
  return box.Width();
}

double TSmartPDFDocument::GetPageHeight(TPDFIndRef* PageRef) {
  const TPDFRectangle box(ArrayOf(GetPageInheritedValue(PageRef, "MediaBox")));
  return box.Height();
}

std::u16string TSmartPDFDocument::ExtractPageText(TPDFIndRef* PageRef, int32_t Options,
                                                  const RADOExtractionOptions& ExtractOptions) {
  TPDFDictionary* page = RefToDict(PageRef);
  if (page == nullptr) return {};
  TPDFStructure temp;
  FTempStruct = &temp;
  FTempObjects.clear();
  // Declared after temp and so destroyed before it: every return clears the pointer and the cached
  // objects while the structure they belong to still exists.
  struct TEnd {
    TSmartPDFDocument& D;
    ~TEnd() {
      D.FTempStruct = nullptr;
      D.FTempObjects.clear();
    }
  } end{*this};
  // The sender is the reference being resolved. Going through FindTempObject means an object used
  // repeatedly on the page is parsed once.
  temp.OnIndObjLookup = [this](void* Sender, int32_t, int32_t, TPDFObject*& Obj) {
    Obj = FindTempObject(static_cast<TPDFIndRef*>(Sender));
  };
  const TPDFFindObjectEvent findTemp = [this](TPDFIndRef* Ref) { return FindTempObject(Ref); };
  // A page with empty content has no text, whatever its annotations show.
  std::string content = GetPageContents(PageRef, &temp);
  if (content.empty()) return {};
  if (Options < 3 || Options > 8) {
    TPDFFontCollection fonts;
    fonts.UseDocumentFonts(FInstalledFonts, nullptr);
    fonts.OnFindObject = findTemp;
    // Resources may be inherited from an ancestor; they are fetched into temp so that they are
    // released with the extraction.
    return ExtractPlainText(DictionaryOf(Fetch(ReadInheritedValue(page, "Resources"), temp)), fonts, content);
  }
  // The interpreter reads the streams itself: the joined copy can go.
  std::string().swap(content);
  TPDFTextFunnel funnel;
  // The funnel gets the page size and the caller's options before the interpreter starts sending
  // it text.
  funnel.SetPageWidth(GetPageWidth(PageRef));
  funnel.SetPageHeight(GetPageHeight(PageRef));
  ApplyExtractionOptions(funnel, ExtractOptions, Options);
  // Text on a layer that a viewer hides is left out, as from a loaded document.
  return ExtractPageDictText(page, Options, &funnel, findTemp, FInstalledFonts, GetViewOCGList(FRootDict));
}

}  // namespace pdf
