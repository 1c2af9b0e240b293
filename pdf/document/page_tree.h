// TPDFPageTree: the pages of one engine document. It counts them, finds the
// dictionary of a 1-based page number by walking the Kids arrays, selects a
// page (preparing its content streams as drawing layers and loading the last
// one into the painter), reports the page size and hands out the resources.
//
// The tree edits the document while it reads it: a kid that resolves to
// nothing becomes a blank page, a page without any MediaBox gets one when its
// size is asked for, and a selected page gets a drawing layer of its own.
//
// The pages are listed by one walk over the Kids arrays, in which every Pages
// node holds at most the pages its /Count claims and never more than the walk
// finds below it; a node met a second time (a loop, or a subtree shared by two
// parents) holds none. The walk keeps its way down on a stack of its own, so
// a tree of any depth is read whole; every climb over Parent is bounded, so a
// tree whose links loop or whose /Count lies never hangs or exhausts memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pdf/core/pdf_objects.h"
#include "pdf/document/annots.h"
#include "pdf/document/painter.h"

namespace pdf {

class TPDFStructure;
// The document's owning lists (its images, and the image lists of its pages)
// are TObjectLists; the page tree only keeps them for the page operations.
class TObjectList;
class TPDFFont;

// An indirect object of the page-editing side under its resource name.
struct TPDFNamedResource {
  std::string Name;
  int32_t ObjNum = 0;
  int32_t GenNum = 0;
};

// An image of the page-editing side as UseImage names it in a page's
// resources: the image itself and what it draws with.
struct TPDFImageResource {
  TPDFNamedResource Image;
  std::vector<const TPDFFont*> Fonts;
  std::vector<const TPDFImageResource*> Images;
  std::vector<TPDFNamedResource> GraphicStates;
  std::vector<TPDFNamedResource> Patterns;
};

using TPDFDecryptEvent = std::function<void(int32_t ObjNum, int32_t GenNum)>;
using TPDFDeleteObjEvent = std::function<void(int32_t ObjNum, int32_t GenNum)>;
// Page is null when the selection found no page.
using TPDFPageAccessEvent = std::function<void(TPDFDictionary* Page)>;

// Nodes of a Parent chain climbed for an inherited entry. The walk down the
// Kids has no such limit, as it enters each node once; climbs run several
// times for every page, so their bound keeps each of many pages deep in a
// hostile tree cheap. Real trees are a few levels deep.
inline constexpr int32_t MaxParentChain = 1024;
// Size of a page that has no MediaBox anywhere (points).
inline constexpr double DefaultMediaWidth = 612;
inline constexpr double DefaultMediaHeight = 792;
// Stored bytes above which the tree's own last layer is not drawn on further.
inline constexpr size_t MaxLayerBytes = 500000;

// Leaves the warning that Page's Parent chain was cut off at MaxParentChain.
void WarnParentChainCut(const TPDFDictionary* Page);

// Visits Dict and then each node ParentOf gives above it until Visit answers
// true; the node it stopped at, or null. A chain that loops ends there; one
// longer than MaxParentChain is cut off with a warning. A loop is caught by
// comparing each node with the one met after the last power of two steps, so
// that a climb allocates nothing: the renderer climbs several times a page.
template <class TParentOf, class TVisit>
TPDFDictionary* ClimbParentChain(TPDFDictionary* Dict, TParentOf ParentOf, TVisit Visit) {
  const TPDFDictionary* mark = nullptr;
  int32_t steps = 0;
  for (TPDFDictionary* node = Dict; node != nullptr && node != mark; node = ParentOf(node)) {
    if (steps == MaxParentChain) {
      WarnParentChainCut(Dict);
      break;
    }
    if (Visit(node)) return node;
    ++steps;
    if ((steps & (steps - 1)) == 0) mark = node;
  }
  return nullptr;
}

// The value of Key in Dict (a reference followed), else in Dict's /Parent and
// so on up the chain; null when no node has it. A reference that resolves to
// nothing counts as absent. A chain longer than MaxParentChain is read that
// far, with a warning.
TPDFObject* FindInheritedValue(TPDFDictionary* Dict, const std::string& Key);

class TPDFPageTree {
 public:
  // With a root, page 1 is selected; without one the tree has no pages.
  TPDFPageTree(TPDFDictionary* APages, TObjectList* AImages, TObjectList* AImageLists);
  TPDFPageTree(const TPDFPageTree&) = delete;
  TPDFPageTree& operator=(const TPDFPageTree&) = delete;
  ~TPDFPageTree();

  // The pages the walk finds, at most the root's /Count (0 when missing or
  // negative). The /Count is read on every call and the pages are listed
  // again when it has changed.
  int32_t PageCount();
  // The pages listed under Pages node Node, 0 for a node the walk did not enter.
  int32_t NodePageCount(const TPDFDictionary* Node);
  // The dictionary of page PageNum, null outside 1..PageCount.
  TPDFDictionary* GetPage(int32_t PageNum);
  // The Kids reference of page PageNumber, null when there is none; the lookup
  // state of the selected page is kept.
  TPDFIndRef* GetPageRef(int32_t PageNumber);
  // The 1-based number of the root kid PageRef names, else what OnFindPage answers, else 0.
  int32_t FindPage(TPDFIndRef* PageRef);

  int32_t Page() const { return FPage; }
  // Selects page Value; a number out of range selects the current page again.
  void SetPage(int32_t Value);
  TPDFDictionary* ThisPage() const { return FPageDict; }

  // Size of the selected page's MediaBox (inherited), cached until the next selection.
  double PageWidth();
  double PageHeight();
  // Sets both MediaBox and CropBox of the page to [0 0 Value height] (width for the height).
  void SetPageWidth(double Value);
  void SetPageHeight(double Value);

  // The resources of the selected page; a page without any gets an empty dictionary.
  TPDFDictionary* Resources();
  // Lists Font in the selected page's font resources under its name, unless
  // a font of that name is there already.
  void UseFont(const TPDFFont* Font);
  // Lists Image under /XObject, after what it includes: its fonts, its
  // images (in turn), its graphics states under /ExtGState and its patterns
  // under /Pattern. A name already listed for another object is listed anew.
  void UseImage(const TPDFImageResource* Image);
  // The annotations of the selected page.
  TPDFAnnots& Annots() { return *FAnnots; }

  // The decoded bytes of layer Layer(), empty when there is none.
  // At most MaxSize bytes of the selected layer's decoded content.
  std::string ExtractContent(size_t MaxSize = SIZE_MAX);
  // Stores S uncompressed into layer Layer().
  void SetContent(const std::string& S);
  // Fires OnDecrypt with the selected page's numbers.
  void Decrypt();

  TPDFPainter& Painter() { return *FPainter; }
  bool CanDraw() const { return FCanDraw; }
  // The stop request of the run the pages are read for: their interpretation
  // ends early once it is made.
  const std::stop_token& Stop() const { return FStop; }
  void SetStop(std::stop_token Value) { FStop = std::move(Value); }
  bool UseUnsafeLayers() const { return FUseUnsafeLayers; }
  void SetUseUnsafeLayers(bool Value) { FUseUnsafeLayers = Value; }
  // The selected page's content streams in Contents order.
  const std::vector<TPDFStream*>& Layers() const { return FPageContent; }
  // The object numbers of the content streams read from the file by the
  // selections so far, taken: the selected page's stay for the next call.
  // Never any while unsafe layers are used, as drawing then changes them.
  std::vector<int32_t> TakeLayersLeft();
  // 1-based index into Layers(), 0 when there is none.
  int32_t Layer() const { return FLayer; }
  // Ignored outside 0..Layers().size().
  void SetLayer(int32_t Value);
  TPDFStructure* Structure() const { return FStructure; }
  TPDFDictionary* PagesDict() const { return FPagesDict; }
  // The Pages node that holds the page found last (the root on the direct path).
  TPDFDictionary* ParentNode() const { return FParentNode; }
  TObjectList* Images() const { return FImages; }
  TObjectList* ImageLists() const { return FImageLists; }

  // Numbers of the page reference visited last; after a selection, the selected page's.
  int32_t PageObjNum = 0;
  int32_t PageGenNum = 0;
  double DefaultPageWidth = DefaultMediaWidth;
  double DefaultPageHeight = DefaultMediaHeight;
  // Lets a big own layer be drawn on instead of starting a new one.
  bool LayersCombined = false;

  TPDFPageAccessEvent OnPageAccess;
  TPDFDecryptEvent OnDecrypt;
  TPDFDeleteObjEvent OnDeleteObj;
  TFindPageEvent OnFindPage;

 private:
  // Where one page hangs in the tree: its place in a Kids array and the node
  // holding that array.
  struct TPageSlot {
    TPDFArray* Kids;
    int32_t Index;
    TPDFDictionary* Parent;
  };
  struct TLookupState {
    TPDFIndRef* PagePointer;
    TPDFArray* PagePointerArray;
    TPDFDictionary* ParentNode;
    int32_t ObjNum;
    int32_t GenNum;
  };

  TLookupState SaveLookup() const;
  void RestoreLookup(const TLookupState& State);
  void VisitKid(TPDFArray* Kids, TPDFIndRef* Kid);
  void ListPages(int32_t Claimed);
  void ListKids(TPDFArray* Kids, int64_t Budget);
  TPDFDictionary* RepairKid(TPDFArray* Kids, int32_t Index);
  // Makes Obj a new indirect object of the document; null when the document cannot.
  TPDFIndRef* RegisterNew(TPDFObject* Obj);
  TPDFStream* NewLayerStream();
  // Lists Item under Name in the resources' Category dictionary.
  void UseResource(const std::string& Category, const TPDFNamedResource& Item);
  void UseImageAt(const TPDFImageResource* Image, int32_t Depth, std::unordered_set<const TPDFImageResource*>& Visited);
  // The dictionary of Category in the page's resources, made when missing or no dictionary.
  TPDFDictionary* ResourceCategory(const std::string& Category);

  void PrepareLayers();
  TPDFArray* ContentsArray();
  bool NeedsNewLayer(const TPDFArray* Contents) const;
  bool CollectLayers(TPDFArray* Contents);
  void LoadPainter();
  void PainterChanged();

  double PageExtent(bool Horizontal);
  void LoadDefaultPageSize();
  void SetPageBoxes(double Width, double Height);

  TPDFIndRef* FPagePointer = nullptr;
  TPDFArray* FPagePointerArray = nullptr;
  int32_t FLayer = 0;
  TPDFStructure* FStructure = nullptr;
  TPDFDictionary* FPagesDict = nullptr;
  int32_t FPage = 0;
  TPDFDictionary* FParentNode = nullptr;
  TPDFDictionary* FPageDict = nullptr;
  std::vector<TPDFStream*> FPageContent;
  // Object numbers of the file's content streams the selections have read.
  std::vector<int32_t> FLayersRead;
  std::unique_ptr<TPDFPainter> FPainter;
  std::unique_ptr<TPDFAnnots> FAnnots;
  bool FCanDraw = false;
  TObjectList* FImages;
  TObjectList* FImageLists;
  double FPageWidth = 0;
  double FPageHeight = 0;
  bool FUseUnsafeLayers = false;
  std::stop_token FStop;
  bool GotPageWidth = false;
  bool GotPageHeight = false;
  // The pages in order, as the last walk listed them for the root's /Count
  // FListedCount (-1 before the first walk).
  std::vector<TPageSlot> FPageSlots;
  std::unordered_map<const TPDFDictionary*, int32_t> FNodePages;
  int32_t FListedCount = -1;
};

}  // namespace pdf
