#include "pdf/document/page_tree.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_warnings.h"
#include "pdf/core/structure.h"
#include "pdf/document/document_fonts.h"

namespace pdf {

namespace {

double NumberAt(const TPDFArray* Arr, int32_t Index) {
  const TPDFNumeric* item = NumericOf(Arr->GetItem(Index));
  return item != nullptr ? item->AsDouble() : 0;
}

// A box's width and height; false when it has no area, as when its numbers
// are too large for the reader and read as 0.
bool BoxSize(const TPDFArray* Box, double& Width, double& Height) {
  Width = std::fabs(NumberAt(Box, 2) - NumberAt(Box, 0));
  Height = std::fabs(NumberAt(Box, 3) - NumberAt(Box, 1));
  return Width > 0 && Height > 0;
}

// Dict and the nodes above it over /Parent, as ClimbParentChain visits them.
template <class F>
TPDFDictionary* ClimbParents(TPDFDictionary* Dict, F Visit) {
  return ClimbParentChain(
      Dict, [](TPDFDictionary* Node) { return DictionaryOf(Node->FindValueByKeyName("Parent", true)); }, Visit);
}

// "Pages" also for a node that lacks /Type but has Kids, and "Page" for one
// that lacks both: a leaf whose dictionary lost its entries to damage (a bad
// byte in an earlier entry ends the parse there) is still a page.
std::string NodeType(const TPDFDictionary* Node) {
  std::string type = Node->DictType();
  if (type.empty()) return Node->FindIndexByKeyName("Kids") >= 0 ? "Pages" : "Page";
  return type;
}

// The number of pages a Pages node claims; never negative.
int64_t ClaimedCount(const TPDFDictionary* Node) {
  const TPDFNumeric* count = NumericOf(Node->FindValueByKeyName("Count", false));
  if (count == nullptr) return 0;
  return std::max<int64_t>(count->AsInteger(), 0);
}

// Levels of images within images that UseImage names.
constexpr int32_t kMaxImageNesting = 64;

bool IsOwnLayer(const TPDFStream* Stream) {
  const TPDFName* mark = NameOf(Stream->Dictionary()->FindValueByKeyName("LC", false));
  return mark != nullptr && mark->Name() == "iSQP";
}

}  // namespace

void WarnParentChainCut(const TPDFDictionary* Page) {
  AddWarning(Page, TPDFWarningKind::wkContent,
             "the page's Parent chain is longer than " + std::to_string(MaxParentChain) +
                 " nodes; what the nodes above it hold is not inherited");
}

TPDFObject* FindInheritedValue(TPDFDictionary* Dict, const std::string& Key) {
  TPDFObject* value = nullptr;
  ClimbParents(Dict, [&](TPDFDictionary* Node) {
    value = Node->FindValueByKeyName(Key, true);
    return value != nullptr;
  });
  return value;
}

TPDFPageTree::TPDFPageTree(TPDFDictionary* APages, TObjectList* AImages, TObjectList* AImageLists)
    : FPainter(std::make_unique<TPDFPainter>(this)),
      FAnnots(std::make_unique<TPDFAnnots>([this](TPDFIndRef* PageRef) { return FindPage(PageRef); })),
      FImages(AImages),
      FImageLists(AImageLists) {
  FPainter->OnChange = [this](void*) { PainterChanged(); };
  if (APages != nullptr) {
    FStructure = APages->Owner();
    FPagesDict = APages;
    SetPage(1);
  }
  FPainter->PDFPrecNum = FStructure != nullptr ? FStructure->PDFPrecNum : 4;
}

TPDFPageTree::~TPDFPageTree() = default;

int32_t TPDFPageTree::PageCount() {
  const int32_t claimed = FPagesDict != nullptr ? std::max(FPagesDict->IntValue("Count", 0), 0) : 0;
  if (claimed != FListedCount) ListPages(claimed);
  return static_cast<int32_t>(FPageSlots.size());
}

int32_t TPDFPageTree::NodePageCount(const TPDFDictionary* Node) {
  PageCount();
  auto found = FNodePages.find(Node);
  return found != FNodePages.end() ? found->second : 0;
}

TPDFDictionary* TPDFPageTree::GetPage(int32_t PageNum) {
  if (PageNum < 1 || PageNum > PageCount()) return nullptr;
  const TPageSlot slot = FPageSlots[static_cast<size_t>(PageNum - 1)];
  TPDFIndRef* kid = slot.Index < slot.Kids->Count() ? IndRefOf(slot.Kids->GetItem(slot.Index)) : nullptr;
  if (kid == nullptr) return nullptr;
  FParentNode = slot.Parent;
  VisitKid(slot.Kids, kid);
  TPDFDictionary* page = DictionaryOf(kid->Obj());
  return page != nullptr ? page : RepairKid(slot.Kids, slot.Index);
}

void TPDFPageTree::VisitKid(TPDFArray* Kids, TPDFIndRef* Kid) {
  FPagePointerArray = Kids;
  FPagePointer = Kid;
  PageObjNum = Kid->ObjNum;
  PageGenNum = Kid->GenNum;
}

// The /Count of a file can claim any number; the pages are what the walk finds.
void TPDFPageTree::ListPages(int32_t Claimed) {
  FListedCount = Claimed;
  FPageSlots.clear();
  FNodePages.clear();
  TPDFArray* kids = Claimed > 0 ? ArrayOf(FPagesDict->FindValueByKeyName("Kids", true)) : nullptr;
  if (kids != nullptr) ListKids(kids, Claimed);
}

// Lists the pages below the root's Kids in order, at most Budget of them. A
// Pages node adds at most its own /Count, so a node claiming fewer pages than
// it holds keeps its first ones, and one claiming more adds only those it
// holds. Each node is entered once, which bounds the walk by the size of the
// file, and the nodes on the way down wait on a stack rather than the call
// stack, so that no depth is too deep to read. A kid that resolves to no
// dictionary counts as the blank page it becomes when it is looked up.
void TPDFPageTree::ListKids(TPDFArray* Kids, int64_t Budget) {
  struct TLevel {
    TPDFDictionary* Node;
    TPDFArray* Kids;
    int32_t Next;
    size_t First;
    int64_t Budget;
  };
  std::unordered_set<const TPDFDictionary*> entered{FPagesDict};
  std::vector<TLevel> levels{{FPagesDict, Kids, 0, 0, Budget}};
  while (!levels.empty()) {
    TLevel& level = levels.back();
    const auto listed = static_cast<int64_t>(FPageSlots.size() - level.First);
    if (level.Next >= level.Kids->Count() || listed >= level.Budget) {
      FNodePages[level.Node] = static_cast<int32_t>(listed);
      levels.pop_back();
      continue;
    }
    const int32_t i = level.Next++;
    TPDFIndRef* kid = IndRefOf(level.Kids->GetItem(i));
    if (kid == nullptr) continue;
    TPDFDictionary* dict = DictionaryOf(kid->Obj());
    if (dict == nullptr) {
      if (FStructure->OnNewIndObj) FPageSlots.push_back({level.Kids, i, level.Node});
      continue;
    }
    const std::string type = NodeType(dict);
    if (type == "Page") {
      FPageSlots.push_back({level.Kids, i, level.Node});
    } else if (type == "Pages" && entered.insert(dict).second) {
      TPDFArray* nodeKids = ArrayOf(dict->FindValueByKeyName("Kids", true));
      const int64_t budget = std::min(level.Budget - listed, ClaimedCount(dict));
      if (nodeKids != nullptr) levels.push_back({dict, nodeKids, 0, FPageSlots.size(), budget});
    }
  }
}

// A kid that stands for no dictionary becomes a blank page of the default size
// in the node that holds it (FParentNode).
TPDFDictionary* TPDFPageTree::RepairKid(TPDFArray* Kids, int32_t Index) {
  TPDFStructure* s = FStructure;
  if (!s->OnNewIndObj) return nullptr;
  TPDFDictionary* page = s->NewDictionary();
  page->Add("Type", s->NewName("Page"));
  if (FParentNode->IsIndirect()) {
    page->Add("Parent", s->NewIndirectRef(FParentNode->IndObjNum(), FParentNode->IndGenNum()));
  }
  page->Add("Resources", s->NewDictionary());
  page->Add("MediaBox", s->NewDoubleArray({0, 0, DefaultMediaWidth, DefaultMediaHeight}));
  page->Add("CropBox", s->NewDoubleArray({0, 0, DefaultMediaWidth, DefaultMediaHeight}));
  page->Add("Rotate", s->NewNumeric(0));
  TPDFIndRef* ref = RegisterNew(page);
  if (ref == nullptr) return nullptr;
  Kids->Replace(Index, ref);
  VisitKid(Kids, ref);
  return page;
}

TPDFIndRef* TPDFPageTree::RegisterNew(TPDFObject* Obj) {
  if (FStructure == nullptr || !FStructure->OnNewIndObj) return nullptr;
  int32_t objNum = 0;
  int32_t genNum = 0;
  FStructure->OnNewIndObj(this, objNum, genNum, Obj);
  if (objNum <= 0) return nullptr;
  return FStructure->NewIndirectRef(objNum, genNum);
}

TPDFPageTree::TLookupState TPDFPageTree::SaveLookup() const {
  return {FPagePointer, FPagePointerArray, FParentNode, PageObjNum, PageGenNum};
}

void TPDFPageTree::RestoreLookup(const TLookupState& State) {
  FPagePointer = State.PagePointer;
  FPagePointerArray = State.PagePointerArray;
  FParentNode = State.ParentNode;
  PageObjNum = State.ObjNum;
  PageGenNum = State.GenNum;
}

TPDFIndRef* TPDFPageTree::GetPageRef(int32_t PageNumber) {
  const TLookupState selected = SaveLookup();
  TPDFIndRef* ref = GetPage(PageNumber) != nullptr ? FPagePointer : nullptr;
  RestoreLookup(selected);
  return ref;
}

int32_t TPDFPageTree::FindPage(TPDFIndRef* PageRef) {
  if (PageRef == nullptr) return 0;
  TPDFArray* kids = FPagesDict != nullptr ? ArrayOf(FPagesDict->FindValueByKeyName("Kids", true)) : nullptr;
  for (int32_t i = 0; kids != nullptr && i < kids->Count(); ++i) {
    const TPDFIndRef* kid = IndRefOf(kids->GetItem(i));
    if (kid != nullptr && kid->ObjNum == PageRef->ObjNum && kid->GenNum == PageRef->GenNum) return i + 1;
  }
  return OnFindPage ? OnFindPage(PageRef) : 0;
}

void TPDFPageTree::SetPage(int32_t Value) {
  GotPageWidth = false;
  GotPageHeight = false;
  if (Value < 1 || Value > PageCount()) Value = FPage;
  FCanDraw = false;
  FPageDict = GetPage(Value);
  if (FPageDict != nullptr) {
    FPage = Value;
    FPageContent.clear();
    FLayer = 0;
    FAnnots->Attach(ArrayOf(FPageDict->FindValueByKeyName("Annots", true)));
    PrepareLayers();
  }
  if (OnPageAccess) OnPageAccess(FPageDict);
}

void TPDFPageTree::PrepareLayers() {
  TPDFArray* contents = ContentsArray();
  if (contents == nullptr) return;
  if (NeedsNewLayer(contents)) {
    TPDFIndRef* layer = RegisterNew(NewLayerStream());
    if (layer == nullptr) return;
    contents->Add(layer);
  }
  if (!CollectLayers(contents)) return;
  LoadPainter();
  FLayer = static_cast<int32_t>(FPageContent.size());
  FCanDraw = true;
}

// The page's Contents as an array of layers, made into one where needed; null
// when the page keeps its content in a direct stream or another direct value.
TPDFArray* TPDFPageTree::ContentsArray() {
  TPDFObject* contents = FPageDict->FindValueByKeyName("Contents", false);
  if (contents == nullptr) {
    TPDFIndRef* layer = RegisterNew(NewLayerStream());
    if (layer == nullptr) return nullptr;
    TPDFArray* made = FStructure->NewArray();
    made->Add(layer);
    FPageDict->Add("Contents", made);
    return made;
  }
  if (TPDFIndRef* ref = IndRefOf(contents)) {
    if (TPDFArray* target = ArrayOf(ref->Obj())) return target;
    TPDFArray* made = FStructure->NewArray();
    made->Add(ref);
    FPageDict->Add("Contents", made);
    return made;
  }
  return ArrayOf(contents);
}

bool TPDFPageTree::NeedsNewLayer(const TPDFArray* Contents) const {
  const TPDFStream* last = StreamOf(Resolved(Contents->GetItem(Contents->Count() - 1)));
  if (last == nullptr) return true;
  if (!FUseUnsafeLayers && !IsOwnLayer(last)) return true;
  return last->Stream().size() > MaxLayerBytes && !LayersCombined;
}

// One layer per Contents item; an item that is no stream is replaced by an empty one.
bool TPDFPageTree::CollectLayers(TPDFArray* Contents) {
  for (int32_t i = 0; i < Contents->Count(); ++i) {
    TPDFStream* layer = StreamOf(Resolved(Contents->GetItem(i)));
    if (layer == nullptr) {
      layer = FStructure->NewStream(std::string(), false);
      TPDFIndRef* ref = RegisterNew(layer);
      if (ref == nullptr) {
        FPageContent.clear();
        return false;
      }
      Contents->Replace(i, ref);
    }
    FPageContent.push_back(layer);
    if (!FUseUnsafeLayers && !IsOwnLayer(layer)) {
      const TPDFIndRef* ref = IndRefOf(Contents->GetItem(i));
      if (ref != nullptr && std::find(FLayersRead.begin(), FLayersRead.end(), ref->ObjNum) == FLayersRead.end())
        FLayersRead.push_back(ref->ObjNum);
    }
  }
  return !FPageContent.empty();
}

std::vector<int32_t> TPDFPageTree::TakeLayersLeft() {
  std::vector<int32_t> left;
  std::vector<int32_t> kept;
  for (const int32_t objNum : FLayersRead) {
    const bool selected = std::any_of(FPageContent.begin(), FPageContent.end(),
                                      [objNum](const TPDFStream* S) { return S->IndObjNum() == objNum; });
    (selected ? kept : left).push_back(objNum);
  }
  FLayersRead = std::move(kept);
  return left;
}

TPDFStream* TPDFPageTree::NewLayerStream() {
  TPDFStream* layer = FStructure->NewStream(std::string(), false);
  layer->Dictionary()->Add("LC", FStructure->NewName("iSQP"));
  return layer;
}

void TPDFPageTree::LoadPainter() {
  FPainter->PDFPrecNum = FStructure->PDFPrecNum;
  // Clearing must not write the empty buffer over the layer about to be loaded.
  FPainter->OnChange = nullptr;
  FPainter->Clear();
  FPainter->OnChange = [this](void*) { PainterChanged(); };
  FPainter->SetSource(FPageContent.back()->GetDecodedStream());
}

void TPDFPageTree::PainterChanged() {
  if (FLayer > 0 && FLayer <= static_cast<int32_t>(FPageContent.size())) {
    FPageContent[static_cast<size_t>(FLayer - 1)]->SetTo(FPainter->Source(), false);
  }
}

void TPDFPageTree::SetLayer(int32_t Value) {
  if (Value >= 0 && Value <= static_cast<int32_t>(FPageContent.size())) FLayer = Value;
}

std::string TPDFPageTree::ExtractContent(size_t MaxSize) {
  if (FLayer < 1 || FLayer > static_cast<int32_t>(FPageContent.size())) return {};
  TPDFStream* layer = FPageContent[static_cast<size_t>(FLayer - 1)];
  return layer != nullptr ? layer->GetDecodedStream(MaxSize) : std::string();
}

void TPDFPageTree::SetContent(const std::string& S) {
  if (FLayer < 1 || FLayer > static_cast<int32_t>(FPageContent.size())) return;
  FPageContent[static_cast<size_t>(FLayer - 1)]->SetTo(S, false);
}

void TPDFPageTree::Decrypt() {
  if (OnDecrypt) OnDecrypt(PageObjNum, PageGenNum);
}

double TPDFPageTree::PageWidth() {
  if (!GotPageWidth) {
    FPageWidth = PageExtent(true);
    GotPageWidth = true;
  }
  return FPageWidth;
}

double TPDFPageTree::PageHeight() {
  if (!GotPageHeight) {
    FPageHeight = PageExtent(false);
    GotPageHeight = true;
  }
  return FPageHeight;
}

// Width or height of the first MediaBox array on the page or up its Parent
// chain; without one, or with one of no area, the default size, which the
// page then keeps as its MediaBox. A page of no area would show nothing and
// lose every word on it; viewers give such a page the default size too.
double TPDFPageTree::PageExtent(bool Horizontal) {
  TPDFArray* box = nullptr;
  ClimbParents(FPageDict, [&box](TPDFDictionary* Node) {
    box = ArrayOf(Node->FindValueByKeyName("MediaBox", true));
    return box != nullptr;
  });
  double width = 0, height = 0;
  if (box != nullptr) {
    if (BoxSize(box, width, height)) return Horizontal ? width : height;
    AddWarning(FPageDict, TPDFWarningKind::wkContent, "the page's MediaBox has no area; the default page size is used");
  }
  LoadDefaultPageSize();
  if (FPageDict != nullptr) {
    FPageDict->PurgeKey("MediaBox");
    FPageDict->Add("MediaBox", FStructure->NewDoubleArray({0, 0, DefaultPageWidth, DefaultPageHeight}));
  }
  return Horizontal ? DefaultPageWidth : DefaultPageHeight;
}

void TPDFPageTree::LoadDefaultPageSize() {
  DefaultPageWidth = DefaultMediaWidth;
  DefaultPageHeight = DefaultMediaHeight;
  const TPDFArray* rootBox = FPagesDict != nullptr ? ArrayOf(FPagesDict->FindValueByKeyName("MediaBox", false))
                                                   : nullptr;
  double width = 0, height = 0;
  if (rootBox != nullptr && BoxSize(rootBox, width, height)) {
    DefaultPageWidth = width;
    DefaultPageHeight = height;
  }
}

void TPDFPageTree::SetPageWidth(double Value) {
  const double height = PageHeight();
  GotPageWidth = true;
  FPageWidth = Value;
  SetPageBoxes(Value, height);
}

void TPDFPageTree::SetPageHeight(double Value) {
  const double width = PageWidth();
  GotPageHeight = true;
  FPageHeight = Value;
  SetPageBoxes(width, Value);
}

void TPDFPageTree::SetPageBoxes(double Width, double Height) {
  if (FPageDict == nullptr) return;
  FPageDict->PurgeKey("MediaBox");
  FPageDict->PurgeKey("CropBox");
  FPageDict->Add("MediaBox", FStructure->NewDoubleArray({0, 0, Width, Height}));
  FPageDict->Add("CropBox", FStructure->NewDoubleArray({0, 0, Width, Height}));
}

// The page's own resources, else the nearest ones up its Parent chain, else
// those of the node the page was found in; a page with none, or with a value
// that is not a dictionary, gets a new empty dictionary.
TPDFDictionary* TPDFPageTree::Resources() {
  if (FPageDict == nullptr) return nullptr;
  TPDFObject* value = FindInheritedValue(FPageDict, "Resources");
  if (value == nullptr && GetPage(FPage) != nullptr) {
    value = Resolved(FParentNode->FindValueByKeyName("Resources", false));
  }
  if (TPDFDictionary* resources = DictionaryOf(value)) return resources;
  FPageDict->DeleteEntryByKeyName("Resources");
  TPDFDictionary* made = FStructure->NewDictionary();
  FPageDict->Add("Resources", made);
  return made;
}

TPDFDictionary* TPDFPageTree::ResourceCategory(const std::string& Category) {
  TPDFDictionary* resources = Resources();
  if (resources == nullptr) return nullptr;
  TPDFDictionary* dict = DictionaryOf(Resolved(resources->FindValueByKeyName(Category, false)));
  if (dict == nullptr) {
    resources->DeleteEntryByKeyName(Category);
    dict = FStructure->NewDictionary();
    resources->Add(Category, dict);
  }
  return dict;
}

void TPDFPageTree::UseFont(const TPDFFont* Font) {
  if (Font == nullptr) return;
  if (const TPDFIndRef* ref = Font->FontRef()) {
    UseResource("Font", {Font->Name(), ref->ObjNum, ref->GenNum});
    return;
  }
  TPDFDictionary* fonts = ResourceCategory("Font");
  if (fonts == nullptr || fonts->FindValueByKeyName(Font->Name(), false) != nullptr) return;
  TPDFDictionary* dict = FStructure->NewDictionary();
  dict->Add("Type", FStructure->NewName("Font"));
  dict->Add("Subtype", FStructure->NewName("Type1"));
  dict->Add("BaseFont", FStructure->NewName(Font->BaseFont()));
  fonts->Add(Font->Name(), dict);
}

void TPDFPageTree::UseResource(const std::string& Category, const TPDFNamedResource& Item) {
  TPDFDictionary* dict = ResourceCategory(Category);
  if (dict == nullptr || Item.Name.empty()) return;
  if (const TPDFObject* existing = dict->FindValueByKeyName(Item.Name, false)) {
    const TPDFIndRef* ref = IndRefOf(existing);
    if (ref == nullptr || (ref->ObjNum == Item.ObjNum && ref->GenNum == Item.GenNum)) return;
    dict->DeleteEntryByKeyName(Item.Name);
  }
  dict->Add(Item.Name, FStructure->NewIndirectRef(Item.ObjNum, Item.GenNum));
}

void TPDFPageTree::UseImage(const TPDFImageResource* Image) {
  std::unordered_set<const TPDFImageResource*> visited;
  UseImageAt(Image, 0, visited);
}

// An image that includes itself, directly or further down, is named once.
void TPDFPageTree::UseImageAt(const TPDFImageResource* Image, int32_t Depth,
                              std::unordered_set<const TPDFImageResource*>& Visited) {
  if (Image == nullptr || Depth > kMaxImageNesting || !Visited.insert(Image).second) return;
  for (const TPDFFont* font : Image->Fonts) UseFont(font);
  for (const TPDFImageResource* inner : Image->Images) UseImageAt(inner, Depth + 1, Visited);
  for (const TPDFNamedResource& state : Image->GraphicStates) UseResource("ExtGState", state);
  for (const TPDFNamedResource& pattern : Image->Patterns) UseResource("Pattern", pattern);
  UseResource("XObject", Image->Image);
}

}  // namespace pdf
