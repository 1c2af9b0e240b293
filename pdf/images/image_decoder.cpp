// Loading of an image: the image dictionary (or inline image record), its
// colour space, masks and filter chain, then the dispatch to a decode path
// of the samples or codecs part; and the outputs the image list, the image
// search and the drawing code read.
#include "pdf/images/image_decoder.h"

#include <algorithm>
#include <cmath>

#include "pdf/core/ascii85.h"
#include "pdf/core/ascii_hex.h"
#include "pdf/core/byte_string.h"
#include "pdf/core/flate.h"
#include "pdf/core/lzw.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_warnings.h"
#include "pdf/core/stream_use.h"
#include "pdf/core/structure.h"
#include "pdf/images/image_codecs.h"
#include "pdf/images/image_drawable.h"
#include "pdf/images/image_samples.h"
#include "pdf/images/run_length.h"

namespace pdf {

namespace {

// Indexed spaces whose base is again Indexed (invalid) stop here.
constexpr int32_t kMaxColorSpaceDepth = 4;

// Gives the text form that FDecode, FDecodeParms and FFilter are kept in; a null object gives
// empty text.
std::string TextOf(const TPDFObject* Obj) {
  std::string text;
  if (Obj != nullptr) Obj->Output(text);
  return text;
}

// Text made up of blanks alone gives an empty string, so callers need not test for it first.
std::string Trimmed(std::string_view S) {
  const size_t first = S.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const size_t last = S.find_last_not_of(" \t\r\n");
  return std::string(S.substr(first, last - first + 1));
}

// The search resumes behind the inserted text, so a To that contains From is not replaced again
// and the loop ends. From must not be empty, since an empty text is found at every position.
void ReplaceAll(std::string& S, std::string_view From, std::string_view To) {
  for (size_t at = S.find(From); at != std::string::npos; at = S.find(From, at + To.size())) {
    S.replace(at, From.size(), To);
  }
}

}  // namespace

// Only the first pair is looked at, so "[ 1 0 1 0 1 0 ]" counts as inverted just as "[ 1 0 ]"
// does. The blanks matter: the text has to come from the object writer or be spaced the same way.
bool DecodeInverted(std::string_view Decode) { return Decode.substr(0, 5) == "[ 1 0"; }

// FOwnColorManager is declared before FColorManager in the class, so it already exists when its
// pointer is taken. FBitmap starts as an empty bitmap and not as null, which is why LoadMask tests
// for both.
TPDFImageDecoder::TPDFImageDecoder()
    : FOwnColorManager(std::make_unique<TPDFSimpleColorManager>()),
      FColorManager(FOwnColorManager.get()),
      FBitmap(std::make_unique<platform::Bitmap>()) {}

TPDFImageDecoder::~TPDFImageDecoder() {
  // The colour spaces convert through the colour manager; they go first.
  FLabColorSpace.reset();
  FSeparationColorSpace.reset();
  FDeviceNColorSpace.reset();
}

// Runs before any colour space is loaded, because the Separation and DeviceN spaces are built on
// *FColorManager and would keep using the manager that was current then. A manager given by the
// caller is not owned and has to outlive the decoder.
void TPDFImageDecoder::UseOptions(const TPDFImageDecodeOptions& Options) {
  FOptions = Options;
  if (Options.ColorManager == nullptr) return;
  FColorManager = Options.ColorManager;
  // Released after FColorManager has been pointed elsewhere, so the pointer does not dangle.
  FOwnColorManager.reset();
}

TPDFObject* TPDFImageDecoder::FindObject(TPDFIndRef* IndRef) const {
  if (IndRef == nullptr) return nullptr;
  return FOptions.OnFindObject ? FOptions.OnFindObject(IndRef) : IndRef->Obj();
}

// A direct object comes back unchanged and a reference is followed one step through FindObject, so
// callers can pass either kind, or the null of a missing key.
TPDFObject* TPDFImageDecoder::Resolve(TPDFObject* Obj) const {
  TPDFIndRef* ref = IndRefOf(Obj);
  return ref != nullptr ? FindObject(ref) : Obj;
}

// Warnings are decided after the load, from the flags the decode paths leave behind. The text
// starts with the codec when one was met, as in "JPXDecode image undecodable; left out", and with
// "image" for raw samples.
void TPDFImageDecoder::LoadFromPDFStream(TPDFStream* Source, const TPDFImageDecodeOptions& Options) {
  FSharedNativeData.reset();
  UseOptions(Options);
  FSource = Source;
  FParentStructure = Source != nullptr ? Source->Dictionary()->Owner() : nullptr;
  LoadImageDict();
  // A mask that fails leaves its image shown unmasked; an image that fails is missing from every output.
  if (FLoadException || FDamagedData)
    AddWarning(Source, FLoadException && !FChildMask ? TPDFWarningKind::wkPictureLeftOut : TPDFWarningKind::wkImage,
               (FCodec.empty() ? std::string("image") : FCodec + " image") +
                   (FLoadException ? " undecodable; left out" : " damaged; the decoded part is kept"));
}

// OnDecrypt and OnEncrypt come as a pair around the read, and only when Value is itself a
// reference. The bytes are taken between the two calls, so no return may be put there.
std::string TPDFImageDecoder::StreamBytes(TPDFObject* Value, size_t MaxSize) {
  TPDFIndRef* ref = IndRefOf(Value);
  TPDFStream* stream = StreamOf(Resolve(Value));
  if (stream == nullptr) return {};
  if (ref != nullptr && FOptions.OnDecrypt) FOptions.OnDecrypt(stream, ref);
  std::string bytes = stream->GetDecodedStream(MaxSize);
  if (ref != nullptr && FOptions.OnEncrypt) FOptions.OnEncrypt(stream, ref);
  return bytes;
}

// The stream is looked up here as well because KeepUsedPart needs the stream object, while
// StreamBytes needs Value with its reference for the crypt events.
std::string TPDFImageDecoder::UsedStreamBytes(TPDFObject* Value, size_t Used, std::string_view What) {
  TPDFStream* stream = StreamOf(Resolve(Value));
  return stream != nullptr ? KeepUsedPart(StreamBytes(Value, UseRequest(Used)), Used, *stream, What) : std::string();
}

// The order of the steps matters. The colour space comes before the masks because LoadMatte
// compares against FColorSpace, and the mask type comes before ApplyFilters because the decode
// paths choose colours by it. A missing dictionary leaves the image invalid without setting
// FLoadException.
void TPDFImageDecoder::LoadImageDict() {
  TPDFDictionary* dict = FSource != nullptr ? FSource->Dictionary() : nullptr;
  if (dict == nullptr) return;
  const auto value = [&](const char* Key) { return Resolve(dict->FindValueByKeyName(Key, false)); };
  // A missing or non-numeric entry reads as 0; for BitsPerComponent the JPEG 2000 path takes that
  // 0 as "not given".
  const auto integer = [&](const char* Key) {
    TPDFNumeric* n = NumericOf(value(Key));
    return n != nullptr ? n->AsInteger() : 0;
  };
  FWidth = integer("Width");
  FHeight = integer("Height");
  TPDFObject* decode = value("Decode");
  FDecode = ArrayOf(decode) != nullptr ? TextOf(decode) : std::string();
  TPDFObject* parms = value("DecodeParms");
  // A single dictionary is wrapped into an array of one, so ApplyFilters can pair parameters with
  // filters by index: "<< /K -1 >>" becomes "[ << /K -1 >> ]".
  if (DictionaryOf(parms) != nullptr) {
    FDecodeParms = "[ " + TextOf(parms) + " ]";
  } else if (ArrayOf(parms) != nullptr) {
    FDecodeParms = TextOf(parms);
  }
  if (TPDFObject* space = value("ColorSpace")) LoadColorSpace(space, FColorSpace);
  FBitsPerComponent = integer("BitsPerComponent");
  TPDFBoolean* imageMask = dynamic_cast<TPDFBoolean*>(dict->FindValueByKeyName("ImageMask", false));
  if (FBitsPerComponent == 1 && imageMask != nullptr && imageMask->AsBoolean()) {
    // A stencil paints where its sample is 0, while a mask bitmap is white where the image shows.
    // A stencil used as a mask is therefore read as grey with its Decode turned round: without a
    // Decode it gets "[ 1 0 ]" and sample 0 becomes white, and with "[ 1 0 ]" it gets none and
    // sample 1 becomes white.
    if (FChildMask) {
      FColorSpace = "DeviceGray";
      FDecode = DecodeInverted(FDecode) ? "" : "[ 1 0 ]";
    } else {
      FMaskType = TPDFMaskType::mtStencil;
    }
  }
  if (TPDFObject* filter = value("Filter")) FFilter = TextOf(filter);
  // These are the stream's undecoded bytes, read without crypt events. Whoever reaches the stream
  // through a reference has to decrypt it first, as LoadMask does around its child.
  FImageData = FSource->Stream();
  // A mask image does not load masks of its own, which also ends the recursion through LoadMask.
  // SMask is tried first; if it yields nothing, FMaskType is still mtNone and Mask gets its turn.
  // A stencil takes neither.
  if (!FChildMask) {
    if (FMaskType == TPDFMaskType::mtNone) LoadMask(dict, "SMask", TPDFMaskType::mtSoft);
    if (FMaskType == TPDFMaskType::mtNone) LoadMask(dict, "Mask", TPDFMaskType::mtExplicit);
  }
  ApplyFilters();
}

// A stream is decoded by a child decoder into FMaskBitmap, and an array under Mask becomes colour
// key ranges. In every other case the image's mask state stays as it was, so the image is shown
// unmasked.
void TPDFImageDecoder::LoadMask(TPDFDictionary* Dict, const std::string& Key, TPDFMaskType Type) {
  TPDFObject* entry = Dict->FindValueByKeyName(Key, false);
  TPDFIndRef* ref = IndRefOf(entry);
  TPDFObject* mask = Resolve(entry);
  if (TPDFStream* stream = StreamOf(mask)) {
    // The mask is decoded whole, for drawing; it reaches its objects as the
    // image does.
    TPDFImageDecodeOptions options;
    options.OnFindObject = FOptions.OnFindObject;
    options.OnDecrypt = FOptions.OnDecrypt;
    options.OnEncrypt = FOptions.OnEncrypt;
    TPDFImageDecoder child;
    // Has to be set before the load, since LoadImageDict and the decode paths behave differently
    // for a mask.
    child.FChildMask = true;
    // The crypt events enclose the whole child load, because the child copies the stream's bytes
    // inside it and raises no events for that stream itself.
    if (ref != nullptr && FOptions.OnDecrypt) FOptions.OnDecrypt(stream, ref);
    child.LoadFromPDFStream(stream, options);
    if (ref != nullptr && FOptions.OnEncrypt) FOptions.OnEncrypt(stream, ref);
    // A child that failed may still hold the empty bitmap from its constructor, so a null test
    // alone would accept it as a mask.
    if (child.FBitmap != nullptr && !child.FBitmap->Empty()) {
      FMaskBitmap = std::move(child.FBitmap);
      FMaskDecode = child.FDecode;
      FMaskType = Type;
      // Matte stands in the mask's dictionary but is given in the image's colour space, so it is
      // read here, where both are known.
      if (Type == TPDFMaskType::mtSoft) LoadMatte(stream->Dictionary());
    }
    return;
  }
  TPDFArray* keys = ArrayOf(mask);
  if (keys == nullptr || Type != TPDFMaskType::mtExplicit) return;
  // One value for each array item, in order; an item that is not a number keeps 0. "[ 250 255 ]"
  // gives 250.0 and 255.0, the range of a one-component image.
  FMaskColor.assign(static_cast<size_t>(keys->Count()), 0.0);
  for (int32_t i = 0; i < keys->Count(); ++i) {
    if (TPDFNumeric* n = NumericOf(Resolve(keys->GetItem(i)))) FMaskColor[static_cast<size_t>(i)] = n->AsDouble();
  }
  FMaskType = TPDFMaskType::mtColorKey;
}

// FMatte is set only when every item is a number and their count fits the colour space. CalGray
// and CalRGB images match here too, as LoadColorSpace has already given them a device name;
// ICCBased ones do when their profile led to one.
void TPDFImageDecoder::LoadMatte(TPDFDictionary* MaskDict) {
  TPDFArray* matte = ArrayOf(Resolve(MaskDict->FindValueByKeyName("Matte", false)));
  if (matte == nullptr) return;
  std::vector<double> c;
  for (int32_t i = 0; i < matte->Count(); ++i) {
    TPDFNumeric* n = NumericOf(Resolve(matte->GetItem(i)));
    if (n == nullptr) return;
    c.push_back(n->AsDouble());
  }
  // Only the device families name a colour here without the image's own
  // conversion; the matte of any other space is left unapplied.
  TPDFRGBColor rgb;
  if (FColorSpace == "DeviceGray" && c.size() == 1) {
    rgb = {c[0], c[0], c[0]};
  } else if (FColorSpace == "DeviceRGB" && c.size() == 3) {
    rgb = {c[0], c[1], c[2]};
  } else if (FColorSpace == "DeviceCMYK" && c.size() == 4) {
    rgb = FColorManager->CMYK2RGB({c[0], c[1], c[2], c[3]});
  } else {
    return;
  }
  FMatte = FColorManager->RGB2Color(rgb);
}

// Value must already be resolved; this method does not follow a reference in Value itself. An
// unknown or malformed space leaves Name as it was. Depth counts how many Indexed spaces enclose
// this one.
void TPDFImageDecoder::LoadColorSpace(TPDFObject* Value, std::string& Name, int32_t Depth) {
  if (TPDFName* name = NameOf(Value)) {
    Name = name->Name();
    return;
  }
  TPDFArray* array = ArrayOf(Value);
  TPDFName* family = array != nullptr && array->Count() > 0 ? NameOf(array->GetItem(0)) : nullptr;
  if (family == nullptr) return;
  const std::string& f = family->Name();
  if (f == "DeviceGray" || f == "DeviceRGB" || f == "DeviceCMYK") {
    Name = f;
  } else if (f == "CalGray") {
    // The calibrated spaces are treated as their device counterparts; their white point and gamma
    // are not read.
    Name = "DeviceGray";
  } else if (f == "CalRGB") {
    Name = "DeviceRGB";
  } else if (f == "Indexed") {
    // Depths 0 to 3 are loaded. A fifth nested Indexed space, at depth 4, is only named, which
    // stops an array that names itself as its base.
    if (Depth < kMaxColorSpaceDepth) LoadIndexed(array, Depth);
    Name = "Indexed";
  } else if (f == "DeviceN") {
    Name = "DeviceN";
    // Also reached for the base of an Indexed space, where LoadIndexed then asks this object for
    // its component count.
    FDeviceNColorSpace = std::make_unique<TPDFDeviceNColorSpace>(*FColorManager);
    FDeviceNColorSpace->OnFindObject = FOptions.OnFindObject;
    FDeviceNColorSpace->LoadFromArray(array, "");
  } else if (f == "Lab") {
    Name = "Lab";
    FLabColorSpace = std::make_unique<TPDFLabColorSpace>();
    FLabColorSpace->OnFindObject = FOptions.OnFindObject;
    FLabColorSpace->LoadFromArray(array);
  } else if (f == "Separation") {
    Name = "Separation";
    FSeparationColorSpace = std::make_unique<TPDFSeparationColorSpace>(*FColorManager);
    FSeparationColorSpace->OnFindObject = FOptions.OnFindObject;
    FSeparationColorSpace->LoadFromArray(array, "");
  } else if (f == "ICCBased" && array->Count() >= 2) {
    LoadICCBased(array, Name);
  }
}

// The base is loaded before the lookup because the size of a palette entry depends on it.
void TPDFImageDecoder::LoadIndexed(TPDFArray* Array, int32_t Depth) {
  std::string base;
  LoadColorSpace(Resolve(Array->GetItem(1)), base, Depth + 1);
  // Stored after the recursive call, since a nested Indexed base writes the same member; this way
  // the outermost space has the last word.
  FIndexedBaseColorSpace = base;
  TPDFNumeric* hival = NumericOf(Resolve(Array->GetItem(2)));
  // A missing hival becomes -1, which makes zero entries below, so no lookup stream is read.
  FIndexedHival = hival != nullptr ? hival->AsInteger() : -1;
  TPDFObject* lookup = Array->GetItem(3);
  if (TPDFString* bytes = StringOf(Resolve(lookup))) {
    FIndexedData = bytes->AsString();
  } else {
    // The palette holds 256 entries at most, whatever hival says.
    const size_t entries = static_cast<size_t>(std::clamp(FIndexedHival, -1, 255) + 1);
    // For example, hival 15 over DeviceRGB gives 16 entries of 3 bytes, 48 in all; hival 300 is
    // clamped to 255 and gives 256 entries, 768 bytes. A base without a palette form has 0 bytes
    // per entry and its stream is left unread.
    const size_t used = entries * IndexedEntryBytes(base, FDeviceNColorSpace.get());
    FIndexedData = used > 0 ? UsedStreamBytes(lookup, used, "Indexed lookup") : std::string();
  }
}

// The profile is kept for the colour conversion, while Name becomes a space the sample code knows.
// A name under Alternate wins over the component count N.
void TPDFImageDecoder::LoadICCBased(TPDFArray* Array, std::string& Name) {
  TPDFObject* item = Array->GetItem(1);
  TPDFStream* profile = StreamOf(Resolve(item));
  if (profile == nullptr) return;
  // The profile's header declares how much of the stream is the profile.
  const size_t used = platform::ColorProfile::ReadSize(StreamBytes(item, platform::ColorProfile::kSizeFieldBytes));
  FICCProfile = UsedStreamBytes(item, used, "ICC profile");
  TPDFDictionary* dict = profile->Dictionary();
  if (TPDFName* alternate = NameOf(Resolve(dict->FindValueByKeyName("Alternate", false)))) {
    Name = alternate->Name();
  }
  // N is consulted when Alternate is missing or is not a plain name, such as an array. Any count
  // other than 1, 3 or 4 leaves Name empty.
  if (!Name.empty()) return;
  TPDFNumeric* n = NumericOf(Resolve(dict->FindValueByKeyName("N", false)));
  const int32_t components = n != nullptr ? n->AsInteger() : 0;
  if (components == 1) Name = "DeviceGray";
  if (components == 3) Name = "DeviceRGB";
  if (components == 4) Name = "DeviceCMYK";
}

// Brings the inline image's text forms to what LoadImageDict would leave, then shares ApplyFilters
// with it. The colour space goes through fixed steps: short names are expanded, a space object
// replaces the text if there is one, slashes are dropped, and an Indexed text is taken apart.
void TPDFImageDecoder::LoadFromInlineImage(const TPDFInlineImage& Img, TPDFStructure* ParentStructure,
                                           const TPDFImageDecodeOptions& Options) {
  FSharedNativeData.reset();
  UseOptions(Options);
  FParentStructure = ParentStructure;
  FWidth = Img.Width;
  FHeight = Img.Height;
  FBitsPerComponent = Img.BitsPerComponent;
  FColorSpace = Img.ColorSpace;
  FFilter = Img.Filter;
  FImageData = Img.ImageData;
  FDecodeParms = Img.DecodeParms;
  FDecode = Img.Decode;
  // The expansions need the slash, which marks where a name starts: "/G" does not occur in
  // "/DeviceGray", so a full name stays as it is. Erasing the slashes first would lose that
  // distinction.
  ReplaceAll(FColorSpace, "/G", "/DeviceGray");
  ReplaceAll(FColorSpace, "/RGB", "/DeviceRGB");
  ReplaceAll(FColorSpace, "/CMYK", "/DeviceCMYK");
  // The blank after "/I" keeps a space already written as "/Indexed" from matching.
  ReplaceAll(FColorSpace, "/I ", "/Indexed ");
  if (Img.ColorSpaceObj != nullptr) {
    // The object's space replaces the text, which holds its family name at most.
    FColorSpace.clear();
    // An Indexed object leaves just "Indexed" here, so the text parsing below is skipped and the
    // palette loaded from the object stays.
    LoadColorSpace(Img.ColorSpaceObj, FColorSpace);
  }
  if (Img.ImageMask) FMaskType = TPDFMaskType::mtStencil;
  std::erase(FColorSpace, '/');
  // The opening "[ Indexed " takes 10 characters and the closing " ]" takes 2, so a shorter text
  // would make the length below wrap round.
  if (FColorSpace.rfind("[ Indexed ", 0) == 0 && FColorSpace.size() >= 12) {
    // "[ Indexed DeviceRGB 1 <FF0000000000> ]" leaves "DeviceRGB 1 <FF0000000000>": base
    // DeviceRGB, hival 1 and a lookup of six bytes, which is red and then black.
    const std::string inner = FColorSpace.substr(10, FColorSpace.size() - 12);
    const size_t blank = inner.find(' ');
    FIndexedBaseColorSpace = inner.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : inner.substr(blank + 1);
    const size_t blank2 = rest.find(' ');
    FIndexedHival = StrToIntDefA(rest.substr(0, blank2), 0);
    const std::string lookup = blank2 == std::string::npos ? std::string() : Trimmed(rest.substr(blank2 + 1));
    // The first character tells the form of the lookup: "<" for hexadecimal, "(" for a literal
    // string with its escapes, and anything else is taken as the bytes themselves.
    if (lookup.rfind('<', 0) == 0) {
      FIndexedData = ASCIIHexDecodeString(lookup);
    } else if (lookup.rfind('(', 0) == 0) {
      FIndexedData = TPDFStructure::DecodeString(lookup);
    } else {
      FIndexedData = lookup;
    }
    FColorSpace = "Indexed";
  }
  ApplyFilters();
}

// Replaces FParms with one "Key=value" text for each entry, such as "Predictor=12". A null
// dictionary leaves the list empty, and ApplyFilters reads a count of 0 as "no parameters". The
// list is shared, so it describes the filter it was last filled for.
void TPDFImageDecoder::DecodeParmsToList(TPDFDictionary* Parms) {
  FParms.Clear();
  if (Parms == nullptr) return;
  for (int32_t i = 0; i < Parms->Count(); ++i) {
    const TPDFEntry entry = Parms->GetEntry(i);
    TPDFObject* v = Resolve(entry.Value);
    if (entry.Key != nullptr && v != nullptr) FParms.Add(entry.Key->Name() + "=" + TextOf(v));
  }
}

namespace {

// Missing parameters take the defaults of the PDF format: no prediction, one colour, 8 bits and
// one column.
TPDFFlateParms PredictorParms(const TZadevOREStringList& Parms, const std::string& ColorSpace) {
  const auto integer = [&](const char* Name, int32_t Default) { return StrToIntDefA(Parms.GetValue(Name), Default); };
  TPDFFlateParms result;
  result.Predictor = integer("Predictor", 1);
  result.Colors = integer("Colors", 1);
  result.BitsPerComponent = integer("BitsPerComponent", 8);
  result.Columns = integer("Columns", 1);
  result.ColorSpace = ColorSpace;
  return result;
}

}  // namespace

size_t IndexedEntryBytes(const std::string& Base, const TPDFDeviceNColorSpace* DeviceN) {
  if (Base == "DeviceRGB" || Base == "Lab") return 3;
  if (Base == "DeviceGray") return 1;
  if (Base == "DeviceCMYK") return 4;
  // A negative component count would turn into a huge size once cast, so it is raised to 0 first.
  return Base == "DeviceN" && DeviceN != nullptr ? static_cast<size_t>(std::max(DeviceN->ComponentCount(), 0)) : 0;
}

// The limit is applied in 64 bits before the cast, so very large declared dimensions cannot wrap
// to a small size or ask for more than a stream may decode to.
size_t TPDFImageDecoder::DeclaredSampleBytes() {
  return static_cast<size_t>(std::min<uint64_t>(TPDFImageSamples(*this).DeclaredBytes(), kMaxDecodedStreamSize));
}

// Runs the filter chain over FImageData in array order. General filters transform the bytes at
// once; an image codec is only noted in FCodec with its parameters, and its data is decoded after
// the loop, when FParms holds what that codec needs.
void TPDFImageDecoder::ApplyFilters() {
  // A single filter name becomes an array of one, "/FlateDecode" turning into "[ /FlateDecode ]".
  // An empty text becomes an empty array, and the data then goes to DecodeSamples as it is.
  if (FFilter.find('[') == std::string::npos) FFilter = "[ " + Trimmed(FFilter) + " ]";
  TPDFStructure parser;
  // Parameters may contain references, which this temporary parser can resolve only through the
  // lookup of the structure the image came from.
  if (FParentStructure != nullptr) parser.OnIndObjLookup = FParentStructure->OnIndObjLookup;
  TPDFArray* filters = ArrayOf(parser.Decode(FFilter));
  TPDFArray* parms = ArrayOf(parser.Decode(FDecodeParms));
  TPDFDictionary* codecParms = nullptr;
  if (filters != nullptr) {
    for (int32_t i = 0; i < filters->Count(); ++i) {
      TPDFName* name = NameOf(filters->GetItem(i));
      // Parameters belong to the filter at the same index; an entry that is not a dictionary means
      // this filter has none.
      TPDFDictionary* p = parms != nullptr ? DictionaryOf(Resolve(parms->GetItem(i))) : nullptr;
      if (name == nullptr) continue;
      const std::string& n = name->Name();
      if (n == "LZWDecode" || n == "LZW") {
        DecodeParmsToList(p);
        TPDFLZWDecompressor lzw;
        lzw.FillOrder = TPDFLZWFillOrder::foTop;
        lzw.InitialCodeSize = 9;
        // Early change is on unless the parameters give a value other than 1.
        lzw.EarlyChange = StrToIntDefA(FParms.GetValue("EarlyChange"), 1) == 1;
        if (StrToIntDefA(FParms.GetValue("Predictor"), 0) < 1) {
          FImageData = lzw.Decompress(FImageData);
        } else {
          FImageData = lzw.Decompress(FImageData, PredictorParms(FParms, FColorSpace));
        }
      } else if (n == "RunLengthDecode" || n == "RL") {
        FImageData = RunLengthDecodeString(FImageData);
      } else if (n == "FlateDecode" || n == "Fl") {
        DecodeParmsToList(p);
        // The last filter gives the samples, whose size the image declares.
        const bool last = i + 1 == filters->Count();
        // Parameters such as a predictor need the data inflated here, so only a final filter
        // without them is put off. FImageData then stays compressed, and FSamplesDeflated tells
        // the samples part so.
        if (last && FParms.Count() == 0 && FCodec.empty()) {
          // Plain samples are inflated as their rows are read.
          FSamplesDeflated = true;
          continue;
        }
        // The declared size describes the finished samples, so it says nothing about the output of
        // a filter that others follow; 0 is passed for those.
        const size_t expected = last ? DeclaredSampleBytes() : 0;
        FImageData = FParms.Count() == 0 ? FlateDecodeString(FImageData, nullptr, kMaxDecodedStreamSize, expected)
                                         : FlateDecodeWithPredictor(FImageData, PredictorParms(FParms, FColorSpace),
                                                                    nullptr, kMaxDecodedStreamSize, expected);
      } else if (n == "ASCIIHexDecode" || n == "AHx") {
        // The decoder takes a hexadecimal string with its angle brackets, as the Indexed lookup is
        // passed to it, but stream data comes without the opening one.
        FImageData = ASCIIHexDecodeString("<" + FImageData + ">");
      } else if (n == "ASCII85Decode" || n == "A85") {
        FImageData = ASCII85DecodeString(FImageData);
      } else if (n == "DCTDecode" || n == "DCT" || n == "JPEGDecode") {
        FCodec = "DCTDecode";
        codecParms = p;
      } else if (n == "CCITTFaxDecode" || n == "CCF") {
        FCodec = "CCITTFaxDecode";
        codecParms = p;
      } else if (n == "JBIG2Decode") {
        FCodec = "JBIG2Decode";
        // Only the reference is kept. DecodeJBIG2 reads the segments through StreamBytes, so the
        // crypt events are raised for them there.
        if (p != nullptr) FGlobalsRef = IndRefOf(p->FindValueByKeyName("JBIG2Globals", false));
      } else if (n == "JPXDecode") {
        FCodec = "JPXDecode";
        codecParms = p;
      }
    }
  }
  // FParms may still hold the values of an earlier LZW or Flate filter. It is refilled for the
  // codec, or emptied when the codec has no parameters.
  DecodeParmsToList(codecParms);
  if (FCodec.empty()) {
    TPDFImageSamples(*this).DecodeSamples();
  } else if (FCodec == "DCTDecode") {
    TPDFImageCodecs(*this).DecodeDCT();
  } else if (FCodec == "CCITTFaxDecode") {
    TPDFImageCodecs(*this).DecodeCCITT();
  } else if (FCodec == "JPXDecode") {
    TPDFImageCodecs(*this).DecodeJPX();
  } else if (FCodec == "JBIG2Decode") {
    TPDFImageCodecs(*this).DecodeJBIG2();
  }
  // Data of any other kind has no decoder here: the image stays invalid, so it is
  // neither drawn nor listed.
}

std::string TPDFImageDecoder::NativeImageData() const { return FImageStream ? *FImageStream : ImageData(); }

// The first call makes the copy and later calls share it, and a holder may keep it longer than the
// decoder lives. Both load methods drop it at their start, so it must not be asked for before a
// load has finished.
std::shared_ptr<const std::string> TPDFImageDecoder::SharedNativeImageData() const {
  if (!FSharedNativeData) FSharedNativeData = std::make_shared<const std::string>(NativeImageData());
  return FSharedNativeData;
}

// FBitmap can be null after a load, for instance once the picture is held in FImageStream, so the
// test is needed.
std::string TPDFImageDecoder::ImageData() const { return FBitmap != nullptr ? FBitmap->SaveToBMP() : std::string(); }

platform::TColor TPDFImageDecoder::GetCenterColor() const {
  // The bitmap's own centre: a JPEG picture may keep a size of its own.
  return FBitmap != nullptr ? FBitmap->Pixel(FBitmap->Width() / 2, FBitmap->Height() / 2) : 0;
}

bool TPDFImageDecoder::DrawableBitmap(platform::TColor FillColor, platform::Bitmap& Out, double DrawnWidth,
                                      double DrawnHeight) const {
  return TPDFImageDrawable(*this).DrawableBitmap(FillColor, Out, DrawnWidth, DrawnHeight);
}

bool TPDFImageDecoder::DrawableRows(platform::TColor FillColor, TPDFDrawableRowSink& Sink, double DrawnWidth,
                                    double DrawnHeight) const {
  return TPDFImageDrawable(*this).DrawableRows(FillColor, Sink, DrawnWidth, DrawnHeight);
}

const platform::Bitmap* TPDFImageDecoder::SourceBitmap(platform::Bitmap& Decoded) const {
  return TPDFImageDrawable(*this).SourceBitmap(Decoded);
}

std::shared_ptr<const platform::Bitmap> TPDFImageDecoder::SharedOpaqueBitmap(double DrawnWidth,
                                                                             double DrawnHeight) const {
  return TPDFImageDrawable(*this).SharedOpaqueBitmap(DrawnWidth, DrawnHeight);
}

const std::string* TPDFImageDecoder::PhotoRows(double DrawnWidth, double DrawnHeight) const {
  return TPDFImageDrawable(*this).PhotoRows(DrawnWidth, DrawnHeight);
}

// The bitmap's size is worked out in 64 bits, since a stride of 60000 bytes over 40000 rows is
// already 2.4 billion and beyond 32 bits. The mask bitmap is not part of the figure.
int64_t TPDFImageDecoder::ImageDataSize() const {
  if (FImageStream) return static_cast<int64_t>(FImageStream->size());
  // A bitmap decoded from samples holds what their bytes held.
  const int64_t bitmap = FBitmap != nullptr ? static_cast<int64_t>(FBitmap->Stride()) * FBitmap->Height() : 0;
  // The larger of the two is taken, not the sum, so an image held in a single form is not counted
  // twice.
  return std::max(static_cast<int64_t>(FImageData.size()), bitmap);
}

}  // namespace pdf
