/*
 * Finds the images of a document and adds them to its image list, decoded and ready for the API
 * object. One search walks the pages and follows resources through forms, patterns and annotation
 * appearances; the other scans the indirect objects directly. Both hand each image stream to
 * AddImageFromStream, which stores it under its object and generation number. The small functions
 * at the end count, fetch, check and remove entries of the document's lists, which own what they
 * hold.
 */
#include "pdf/api/image_search.h"

#include <set>
#include <utility>
#include <vector>

#include "pdf/core/object_cast.h"
#include "pdf/core/unique_id.h"
#include "pdf/images/image_decoder.h"

namespace pdf {

namespace {

// The first search's walk: image references in the order met, each once,
// and the containers (forms, patterns, appearances) already searched.
class TImageWalk {
 public:
  void Resources(const TPDFDictionary* D);
  void Annotations(const TPDFDictionary* Page);
  const std::vector<std::pair<int32_t, int32_t>>& Found() const { return FFound; }

 private:
  // Searches the dictionary of the stream Ref stands for once.
  void Container(const TPDFIndRef* Ref, const TPDFStream* Stream);

  // Object and generation numbers rather than pointers; FindImagesMode1 looks the objects up again
  // after the walk.
  std::vector<std::pair<int32_t, int32_t>> FFound;
  std::set<int64_t> FFoundKeys;
  // Also what ends the recursion: a form whose resources lead back to itself is entered only once.
  std::set<int64_t> FSearched;
};

// The key is recorded before descending, so a cycle met further down finds it already there.
void TImageWalk::Container(const TPDFIndRef* Ref, const TPDFStream* Stream) {
  if (FSearched.insert(RefKey(Ref)).second) Resources(Stream->Dictionary());
}

// D is whatever carries a Resources entry: a page, form, pattern or appearance. Images are
// recorded and containers searched in turn, so nested forms are reached by recursion.
void TImageWalk::Resources(const TPDFDictionary* D) {
  const TPDFDictionary* r = D != nullptr ? DictionaryOf(D->FindValueByKeyName("Resources", true)) : nullptr;
  if (r == nullptr) return;
  if (const TPDFDictionary* xobjects = DictionaryOf(r->FindValueByKeyName("XObject", true))) {
    for (int32_t i = 0; i < xobjects->Count(); ++i) {
      // Entries that aren't indirect references are skipped, as both the key and the recorded
      // numbers come from the reference.
      TPDFIndRef* ref = IndRefOf(xobjects->GetEntry(i).Value);
      const TPDFStream* stream = ref != nullptr ? StreamOf(ref->Obj()) : nullptr;
      if (stream == nullptr) continue;
      const TPDFName* subtype = NameOf(stream->Dictionary()->FindValueByKeyName("Subtype", true));
      const std::string kind = subtype != nullptr ? subtype->Name() : std::string();
      // An image shared by several pages or listed under two names is recorded once.
      if (kind == "Image" && FFoundKeys.insert(RefKey(ref)).second) FFound.emplace_back(ref->ObjNum, ref->GenNum);
      if (kind == "Form") Container(ref, stream);
    }
  }
  if (const TPDFDictionary* patterns = DictionaryOf(r->FindValueByKeyName("Pattern", true))) {
    for (int32_t i = 0; i < patterns->Count(); ++i) {
      TPDFIndRef* ref = IndRefOf(patterns->GetEntry(i).Value);
      const TPDFStream* stream = ref != nullptr ? StreamOf(ref->Obj()) : nullptr;
      // Only patterns that are streams can hold content with resources of their own; shading
      // patterns are plain dictionaries and drop out here.
      if (stream != nullptr && stream->Dictionary()->DictType() == "Pattern") Container(ref, stream);
    }
  }
}

void TImageWalk::Annotations(const TPDFDictionary* Page) {
  const TPDFArray* annots = ArrayOf(Page->FindValueByKeyName("Annots", true));
  for (int32_t i = 0; annots != nullptr && i < annots->Count(); ++i) {
    TPDFIndRef* ref = IndRefOf(annots->GetItem(i));
    const TPDFDictionary* annot = ref != nullptr ? DictionaryOf(ref->Obj()) : nullptr;
    const TPDFDictionary* ap = annot != nullptr ? DictionaryOf(annot->FindValueByKeyName("AP", true)) : nullptr;
    // Fetched unresolved, because the reference itself is needed for the key; Resolved below then
    // reaches the stream.
    TPDFObject* normal = ap != nullptr ? ap->FindValueByKeyName("N", false) : nullptr;
    const TPDFIndRef* normalRef = IndRefOf(normal);
    const TPDFStream* stream = StreamOf(Resolved(normal));
    // An N entry that is a dictionary of states instead of a single stream is passed over.
    if (stream == nullptr) continue;
    // An appearance without a reference has no key to remember, so it is searched directly.
    if (normalRef == nullptr || FSearched.insert(RefKey(normalRef)).second) Resources(stream->Dictionary());
  }
}

TPDFImageType ImageTypeOf(TPDFImageListItemType Native) {
  switch (Native) {
    case TPDFImageListItemType::nitJPEG: return TPDFImageType::itJPEG;
    case TPDFImageListItemType::nitTIFF: return TPDFImageType::itTIFF;
    case TPDFImageListItemType::nitPNG: return TPDFImageType::itPNG;
    // BMP stands for every other native type, and it makes AddImageFromStream store the decoded
    // bitmap.
    default: return TPDFImageType::itBMP;
  }
}

}  // namespace

// Works in two steps: the walk over all pages only collects numbers, and images are decoded and
// added afterwards. Moves the page tree's position, which FindImages restores.
int32_t FindImagesMode1(TPDFDocument& Doc, bool FullConvert) {
  TPDFPageTree* tree = Doc.PageTree();
  if (tree == nullptr) return 0;
  TImageWalk walk;
  const int32_t pages = tree->PageCount();
  for (int32_t page = 1; page <= pages; ++page) {
    const TPDFDictionary* dict = tree->GetPage(page);
    if (dict == nullptr) continue;
    walk.Resources(dict);
    walk.Annotations(dict);
  }
  int32_t added = 0;
  for (const auto& [num, gen] : walk.Found()) {
    TPDFIndObj* obj = Doc.FindObj(num, gen);
    TPDFStream* stream = obj != nullptr ? StreamOf(obj->Obj()) : nullptr;
    if (stream == nullptr) continue;
    AddImageFromStream(Doc, stream, num, gen, FullConvert);
    ++added;
  }
  return added;
}

// Needs no page tree and also finds images that no page refers to, since each indirect object is
// examined.
int32_t FindImagesMode2(TPDFDocument& Doc, bool FullConvert) {
  int32_t added = 0;
  for (int32_t i = 0; i < Doc.ObjCount(); ++i) {
    TPDFIndObj* obj = Doc.IndObjAt(i);
    TPDFStream* stream = obj != nullptr ? StreamOf(obj->Obj()) : nullptr;
    if (stream == nullptr) continue;
    const std::string type = stream->Dictionary()->DictType();
    const TPDFName* subtype = NameOf(stream->Dictionary()->FindValueByKeyName("Subtype", false));
    // Type may be absent, but if present it must be XObject; Subtype must be there and say Image.
    if ((!type.empty() && type != "XObject") || subtype == nullptr || subtype->Name() != "Image") continue;
    AddImageFromStream(Doc, stream, obj->ObjNum(), obj->GenNum(), FullConvert);
    ++added;
  }
  return added;
}

void AddImageFromStream(TPDFDocument& Doc, TPDFStream* ImageStream, int32_t ObjNum, int32_t GenNum, bool FullConvert) {
  TPDFImageDecodeOptions options;
  options.DecodeMode = FullConvert ? TPDFImageDecodeMode::dmToBitmap : TPDFImageDecodeMode::dmToNative;
  TPDFImageDecoder decoder;
  decoder.LoadFromPDFStream(ImageStream, options);
  ++Doc.IndexCount;
  auto image = std::make_unique<TPDFImage>("ZadevOREIm" + NewUniqueID());
  const TPDFImageType type = ImageTypeOf(decoder.NativeType());
  // JPEG, TIFF and PNG keep their native bytes; BMP takes the decoder's bitmap.
  image->SetImage(type, type == TPDFImageType::itBMP ? decoder.BitmapAsString() : decoder.NativeImageData());
  image->SetFillColor(decoder.GetCenterColor());
  image->Populate(ObjNum, GenNum, decoder.Width(), decoder.Height());
  // Ownership passes to the document here, so pointers handed out by Image are borrowed and end
  // with ReleaseImage.
  Doc.Images().Add(std::move(image));
}

int32_t ImageCount(TPDFDocument& Doc) { return Doc.Images().Count(); }

// Index counts from 0; GetImageID subtracts 1 from the caller's number.
TPDFImage* Image(TPDFDocument& Doc, int32_t Index) { return static_cast<TPDFImage*>(Doc.Images().Item(Index)); }

bool IsImage(TPDFDocument& Doc, const TPDFImage* Image) { return Doc.Images().Contains(Image); }

bool IsImageList(TPDFDocument& Doc, const TListedObject* ImageList) { return Doc.ImageLists().Contains(ImageList); }

bool ReleaseImage(TPDFDocument& Doc, const TPDFImage* Image) { return Doc.Images().Remove(Image); }

bool ReleaseImageList(TPDFDocument& Doc, const TListedObject* ImageList) { return Doc.ImageLists().Remove(ImageList); }

}  // namespace pdf
