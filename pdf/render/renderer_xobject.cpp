// XObjects and inline images: forms run as nested content; images are
// decoded (image XObjects once per renderer, through the cache) for the
// sinks that take them, and passed over undecoded otherwise.
#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>

#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_warnings.h"
#include "pdf/images/image_reduction.h"
#include "pdf/images/inline_image.h"
#include "pdf/render/listed_picture.h"
#include "pdf/render/renderer_run.h"

namespace pdf {

namespace {

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

// A name token as the object parser reads it: ended by a delimiter the
// tokenizer lets through, #XX escapes decoded. Parsed here rather than by the
// document's structure, which would keep a new object for every Do.
std::string NameText(std::string_view Token) {
  if (Token.empty() || Token[0] != '/') return std::string(Token);
  std::string name = "/";
  for (size_t i = 1; i < Token.size(); ++i) {
    const char c = Token[i];
    if (c == ')' || c == '>' || c == '{' || c == '}' || c == '%') break;
    if (c == '#' && i + 2 < Token.size() && HexDigit(Token[i + 1]) >= 0 && HexDigit(Token[i + 2]) >= 0) {
      name += static_cast<char>(HexDigit(Token[i + 1]) * 16 + HexDigit(Token[i + 2]));
      i += 2;
    } else {
      name += c;
    }
  }
  return name;
}

// The warning for an image whose decoding failed with E.
std::string LeftOutMessage(const TPDFImageDecoder& Decoder, const std::exception& E) {
  const bool memory = dynamic_cast<const std::bad_alloc*>(&E) != nullptr;
  return "image of " + std::to_string(Decoder.Width()) + " x " + std::to_string(Decoder.Height()) +
         " left out: " + (memory ? std::string("not enough memory to decode it") : std::string(E.what()));
}

}  // namespace

void TPDFRenderer::DoXObject(TRun& Run, std::string_view Name) {
  if ((!Run.Visible && !FTextOnly) || Run.Resources == nullptr) return;
  const std::string name = NameText(Name);
  TPDFDictionary* xobjects = ResourceDict(Run, "XObject");
  if (xobjects == nullptr || name.size() < 2 || name[0] != '/') return;
  TPDFObject* entry = xobjects->FindValueByKeyName(name.substr(1), false);
  TPDFIndRef* ref = IndRefOf(entry);
  TPDFStream* stream = StreamOf(Follow(entry));
  if (stream == nullptr) return;
  TPDFDictionary* dict = stream->Dictionary();
  TPDFIndRef* ocRef = FTextOnly ? nullptr : IndRefOf(dict->FindValueByKeyName("OC", false));
  if (TPDFDictionary* oc = DictionaryOf(FindObject(ocRef))) {
    const std::string type = oc->DictType();
    bool show = true;
    if (type == "OCMD") {
      show = EvaluateOCMD(oc);
    } else if (type == "OCG") {
      for (const TPDFOCGState& state : FOCGStateList) {
        if (SameRef(state.OCGIndRef, ocRef)) show = state.Show;
      }
    }
    if (!show) return;
  }
  TPDFName* subtype = NameOf(Follow(dict->FindValueByKeyName("Subtype", false)));
  if (subtype == nullptr) return;
  if (subtype->Name() == "Form") DoForm(Run, stream, ref);
  if (subtype->Name() != "Image") return;
  if (FSink->Needs().ImageXObjects) {
    DoImage(Run, stream, ref);
  } else {
    FSink->PassImageOver();
  }
}

void TPDFRenderer::DoForm(TRun& Run, TPDFStream* Form, TPDFIndRef* Ref) {
  // A form without a reference has no data to read (its content needs a
  // container), so only referenced forms can nest.
  if (Ref == nullptr || FFormDepth >= kMaxFormDepth) return;
  const int64_t key = RefKey(Ref);
  if (!FActiveForms.insert(key).second) return;
  TPDFDictionary* dict = Form->Dictionary();
  if (TPDFArray* matrix = ArrayOf(Follow(dict->FindValueByKeyName("Matrix", false)))) {
    double m[6];
    bool numbers = matrix->Count() == 6;
    for (int32_t i = 0; numbers && i < 6; ++i) {
      TPDFNumeric* n = NumericOf(Follow(matrix->GetItem(i)));
      numbers = n != nullptr;
      if (numbers) m[i] = n->AsDouble();
    }
    if (numbers) MultiplyXForm(CanvasMat, TPDFXForm{m[0], m[1], m[2], m[3], m[4], m[5]}, CanvasMat);
  }
  ParentResources = Run.Resources;
  SaveGraphicsState(Run);
  FUseInitialState = true;
  FInitialState = Run.State;
  // Text is read whether the form's box clips it or not.
  TPDFArray* box = FTextOnly ? nullptr : ArrayOf(Follow(dict->FindValueByKeyName("BBox", false)));
  if (box != nullptr) {
    double b[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < std::min<int32_t>(box->Count(), 4); ++i) {
      if (TPDFNumeric* n = NumericOf(Follow(box->GetItem(i)))) b[i] = n->AsDouble();
    }
    if (box->Count() >= 4) ClipRectangle(Run, b[0], b[1], b[2], b[3]);
    FSink->EndPath();
    Run.PathOpen = false;
  }
  ++FFormDepth;
  InterpretContent(*FSink, Form, nullptr, Ref);
  --FFormDepth;
  FActiveForms.erase(key);
  FUseInitialState = false;
  RestoreGraphicsState(Run, true);
}

TPDFImageDecodeOptions TPDFRenderer::ImageDecodeOptions(double ShownWidth, double ShownHeight) {
  TPDFImageDecodeOptions options;
  options.ColorManager = &FColorManager;
  options.ColorProfiles = &FColorProfiles;
  options.Stop = FBudget->Stop();
  options.OnFindObject = OnFindObject;
  if (FSink->Needs().NativeImages) options.DecodeMode = TPDFImageDecodeMode::dmToNative;
  options.OpaqueFourBytes = FSink->Needs().SharedOpaqueImages;
  options.PhotoRows = FSink->Needs().PhotoRows;
  // Every image decoded here is drawn or listed at once.
  options.KeepBitmapForDrawing = true;
  options.DrawnWidth = ShownWidth;
  options.DrawnHeight = ShownHeight;
  return options;
}

namespace {

// Decoded images at least this large are not kept by a list of pictures.
constexpr int64_t kLargestListedImageKept = int64_t{1} << 20;

// A list of a page's pictures makes a picture of its own for each showing
// of an image: a large decoded image kept for a later showing would only
// lie beside the pictures the list holds, and a page's pictures would all be
// held twice at once. Drawing keeps them all: a page drawn in bands shows
// each image again in every band.
bool KeptForLaterShows(const TPDFSinkNeeds& Needs, const TPDFImageDecoder& Decoder) {
  return !Needs.NativeImages || Decoder.ImageDataSize() < kLargestListedImageKept;
}

}  // namespace

void TPDFRenderer::DoImage(TRun& Run, TPDFStream* Image, TPDFIndRef* Ref) {
  const int64_t hash = Ref != nullptr ? (int64_t{Ref->GenNum} << 32) + static_cast<uint32_t>(Ref->ObjNum) : 0;
  double shownWidth = 0, shownHeight = 0;
  FSink->ImageShownSize(CanvasMat, shownWidth, shownHeight);
  TPDFImageDecoder* decoder = nullptr;
  if (Ref != nullptr) {
    for (auto cached = FImageCollection.begin(); cached != FImageCollection.end(); ++cached) {
      if (cached->Hash != hash) continue;
      // An image decoded smaller for another size is decoded anew for this one.
      if (!DecodedFor(*cached->ID, shownWidth, shownHeight)) {
        FImageCollection.erase(cached);
        break;
      }
      decoder = cached->ID.get();
    }
  }
  std::unique_ptr<TPDFImageDecoder> once;
  if (decoder == nullptr) {
    auto made = std::make_unique<TPDFImageDecoder>();
    TPDFImageDecodeOptions options = ImageDecodeOptions(shownWidth, shownHeight);
    options.OnDecrypt = OnDecrypt;
    options.OnEncrypt = OnEncrypt;
    if (Ref != nullptr && OnDecrypt) OnDecrypt(Image, Ref);
    bool failed = false;
    try {
      made->LoadFromPDFStream(Image, options);
      failed = made->LoadException();
    } catch (const std::exception& e) {
      failed = true;
      AddWarning(Image, TPDFWarningKind::wkPictureLeftOut, LeftOutMessage(*made, e));
    }
    if (Ref != nullptr && OnEncrypt) OnEncrypt(Image, Ref);
    // An image that cannot be decoded is left out; the rest of the page goes on.
    if (failed) {
      FErrorDesc = "Error rendering image";
      return;
    }
    // Damaged data that still gave part of the image: drawn and reported.
    if (made->DamagedData()) FErrorDesc = "Error rendering image";
    if (Ref != nullptr && KeptForLaterShows(FSink->Needs(), *made)) {
      TrimImageCache();
      FTotalImageCollectionSize += made->ImageDataSize();
      decoder = made.get();
      FImageCollection.push_back({hash, std::move(made)});
    } else {
      once = std::move(made);
      decoder = once.get();
    }
  }
  ChargeImagePaint();
  FSink->DrawImage(*decoder, CanvasMat, Run.State.FillColor);
}

bool TPDFRenderer::DecodedFor(const TPDFImageDecoder& Decoder, double ShownWidth, double ShownHeight) {
  // A whole bitmap serves any size. A smaller one serves only the size whose
  // blocks it was made in: other blocks would show the image otherwise than
  // a bitmap decoded for that size.
  if (Decoder.ReductionX() == 1 && Decoder.ReductionY() == 1) return true;
  return Decoder.ReductionX() == ReductionFactor(Decoder.Width(), ShownWidth) &&
         Decoder.ReductionY() == ReductionFactor(Decoder.Height(), ShownHeight);
}

void TPDFRenderer::ChargeImagePaint() {
  // An image fills the unit square of its matrix.
  ChargeDeviceArea(std::fabs(CanvasMat.eM11 * CanvasMat.eM22 - CanvasMat.eM12 * CanvasMat.eM21));
}

void TPDFRenderer::TrimImageCache() {
  FTotalImageCollectionSize = 0;
  for (const TPDFDecodedImage& cached : FImageCollection) FTotalImageCollectionSize += cached.ID->ImageDataSize();
  if (FTotalImageCollectionSize <= kMaxImageCacheSize) return;
  FImageCollection.clear();
  FTotalImageCollectionSize = 0;
}

bool TPDFRenderer::TakesInlineImage() const {
  const TPDFSinkNeeds needs = FSink->Needs();
  if (needs.InlineImages) return true;
  // A list of the page's pictures holds inline images as it holds image
  // XObjects: a page whose one picture is inline would otherwise lose it.
  return needs.ImageXObjects && FGlyphProcedureDepth == 0;
}

void TPDFRenderer::DoInlineImage(TRun& Run) {
  size_t pos = Run.Tokens.Position();
  TPDFInlineImage image;
  const bool parsed = ParseInlineImage(Run.Tokens.Text(), pos, image, OnFindObject, Run.Resources);
  Run.Tokens.SetPosition(pos);
  if (!parsed) return;
  if (!TakesInlineImage()) {
    FSink->PassImageOver();
    return;
  }
  // A named space is loaded from its object, as an image XObject's is: the
  // record's text keeps only what a family name and an Indexed array say.
  TPDFDictionary* spaces = ResourceDict(Run, "ColorSpace");
  if (spaces != nullptr && !image.ColorSpaceResource.empty()) {
    image.ColorSpaceObj = Follow(spaces->FindValueByKeyName(image.ColorSpaceResource, false));
  }
  double shownWidth = 0, shownHeight = 0;
  FSink->ImageShownSize(CanvasMat, shownWidth, shownHeight);
  auto decoder = std::make_unique<TPDFImageDecoder>();
  try {
    decoder->LoadFromInlineImage(image, Run.Resources != nullptr ? Run.Resources->Owner() : nullptr,
                                 ImageDecodeOptions(shownWidth, shownHeight));
  } catch (const std::exception& e) {
    // Told against the resources: an inline image is no object of its own.
    AddWarning(Run.Resources, TPDFWarningKind::wkPictureLeftOut, "inline " + LeftOutMessage(*decoder, e));
    return;
  }
  ChargeImagePaint();
  FSink->DrawImage(*decoder, CanvasMat, Run.State.FillColor);
}

}  // namespace pdf
