/*
 * Turns a pattern or shading dictionary into plain numbers that a painter reads through
 * bounds-checked getters. Populate clears what was read before and hands the dictionary to the
 * tiling or the shading reader. The shading reader settles the colour space, the end points and
 * the function in turn, and then samples the function into a list of RGB colours. The pattern type
 * is set only once the required entries have proved usable, so a reader that gives up leaves it
 * unknown even if some fields are already filled. A resolver in OnFindObject has to be set before
 * Populate, because references are followed while reading.
 */
#include "pdf/graphics/pattern.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "pdf/core/object_cast.h"
#include "pdf/graphics/color_spaces.h"
#include "pdf/graphics/pdf_function.h"

namespace pdf {

namespace {

// A dictionary, or the dictionary of a stream.
TPDFDictionary* DictionaryOrStreamDict(TPDFObject* Obj) {
  if (TPDFStream* stream = StreamOf(Obj)) return stream->Dictionary();
  return DictionaryOf(Obj);
}

// Function outputs are neither clipped nor guaranteed finite; NaN becomes 0.
double ClampUnit(double V) { return V > 0.0 ? std::min(V, 1.0) : 0.0; }

TPDFRGBColor ClampRGB(const TPDFRGBColor& C) { return {ClampUnit(C.Red), ClampUnit(C.Green), ClampUnit(C.Blue)}; }

// The lowest byte is red: 0x0080FF gives red 1, green 128 / 255 (about 0.5) and blue 0.
TPDFRGBColor ColorToRGB(uint32_t Color) {
  return {static_cast<double>(Color & 0xFF) / 255.0, static_cast<double>((Color >> 8) & 0xFF) / 255.0,
          static_cast<double>((Color >> 16) & 0xFF) / 255.0};
}

template <size_t N, class T>
T ItemOr(const std::array<T, N>& Values, int32_t Index, T Default) {
  // The sign is tested before the cast, since a negative index would become a huge unsigned one.
  return Index >= 0 && static_cast<size_t>(Index) < N ? Values[static_cast<size_t>(Index)] : Default;
}

}  // namespace

// How the outputs of a shading's function become RGB.
struct RADOPattern::TShadingSpace {
  enum class TKind { skRGB, skCMYK, skSeparation, skDeviceN };
  TKind Kind = TKind::skRGB;
  // How many outputs the function must give for one colour; Accepts checks it and Sample sizes its
  // buffer by it.
  int32_t Components = 0;
  // Each of these two is set only for its own Kind, and Sample dereferences it on the strength of
  // Kind alone.
  std::unique_ptr<TPDFSeparationColorSpace> Separation;
  std::unique_ptr<TPDFDeviceNColorSpace> DeviceN;
};

RADOPattern::RADOPattern(TPDFColorManager& ColorManager) : FColorManager(&ColorManager) {}

RADOPattern::~RADOPattern() = default;

// Every value read from a dictionary returns to its default here, because the readers leave a
// field alone when its entry is missing or malformed. The colour manager and OnFindObject belong
// to the pattern rather than to the dictionary, and stay.
void RADOPattern::Reset() {
  FSource = nullptr;
  FPatternType = RADOPatternType::ptUnknown;
  // The identity, which remains in force when the dictionary has no valid Matrix.
  FPatternMatrix = {1, 0, 0, 1, 0, 0};
  // A tile rendered for the previous dictionary does not belong to the next one.
  FTileImageData.Clear();
  FTileScale = 1.0;
  FTileResolution = 0.0;
  FCellImage = {};
  FCellImageRead = false;
  FCoords = {};
  FDomain = {0, 1};
  FExtend = {};
  FRGBList.clear();
  FBBox = {};
  FXStep = 0.0;
  FYStep = 0.0;
}

void RADOPattern::Populate(TPDFDictionary* Source, TPDFStream* /*Stream*/) {
  Reset();
  FSource = Source;
  if (Source == nullptr) return;
  ReadNumbers(Source, "Matrix", FPatternMatrix.data(), FPatternMatrix.size());
  // A numeric PatternType settles the matter: with a value other than 1 or 2 the pattern stays
  // unknown, and ShadingType is not consulted.
  if (TPDFNumeric* type = NumericOf(Resolve(Source->FindValueByKeyName("PatternType", false)))) {
    if (type->AsInteger() == 1) {
      ReadTiling(Source);
    } else if (type->AsInteger() == 2) {
      if (TPDFDictionary* shading = DictionaryOrStreamDict(Resolve(Source->FindValueByKeyName("Shading", false))))
        ReadShading(shading);
    }
  } else if (NumericOf(Resolve(Source->FindValueByKeyName("ShadingType", false))) != nullptr) {
    ReadShading(Source);
  }
}

// Follows a single reference; what it yields is returned as it is, even if that is another
// reference.
TPDFObject* RADOPattern::Resolve(TPDFObject* Obj) const {
  TPDFIndRef* ref = IndRefOf(Obj);
  if (ref == nullptr) return Obj;
  return OnFindObject ? OnFindObject(ref) : ref->Obj();
}

bool RADOPattern::ReadNumbers(TPDFDictionary* Dict, const char* Key, double* Values, size_t Count) const {
  TPDFArray* array = ArrayOf(Resolve(Dict->FindValueByKeyName(Key, false)));
  if (array == nullptr || static_cast<size_t>(array->Count()) != Count) return false;
  // Collected aside first, so that a bad item late in the array leaves Values wholly unchanged. A
  // Domain whose second item is a name thus keeps both defaults, 0 and 1.
  std::vector<double> read(Count);
  for (size_t i = 0; i < Count; ++i) {
    TPDFNumeric* number = NumericOf(Resolve(array->GetItem(static_cast<int32_t>(i))));
    if (number == nullptr || !std::isfinite(number->AsDouble())) return false;
    read[i] = number->AsDouble();
  }
  std::copy(read.begin(), read.end(), Values);
  return true;
}

void RADOPattern::ReadTiling(TPDFDictionary* Dict) {
  TPDFNumeric* tiling = NumericOf(Resolve(Dict->FindValueByKeyName("TilingType", false)));
  if (tiling == nullptr || tiling->AsInteger() < 1 || tiling->AsInteger() > 3) return;
  std::array<double, 4> box{};
  if (!ReadNumbers(Dict, "BBox", box.data(), box.size())) return;
  // The box may name any two opposite corners: [10 20 0 0] becomes [0 0 10 20], which makes width
  // and height positive below.
  if (box[0] > box[2]) std::swap(box[0], box[2]);
  if (box[1] > box[3]) std::swap(box[1], box[3]);
  const double width = box[2] - box[0];
  const double height = box[3] - box[1];
  // An empty or unbounded cell paints nothing, and its size would be a step of zero.
  if (!(width > 0.0 && height > 0.0 && std::isfinite(width) && std::isfinite(height))) return;
  FBBox = box;
  FPatternType = RADOPatternType::ptColorTile;
  // A zero step would never advance the tiling; the cell's own size is used instead.
  auto step = [&](const char* Key, double Fallback) {
    TPDFNumeric* number = NumericOf(Resolve(Dict->FindValueByKeyName(Key, false)));
    if (number == nullptr || !std::isfinite(number->AsDouble()) || number->AsDouble() == 0.0) return Fallback;
    // A negative step is passed on with its sign.
    return number->AsDouble();
  };
  FXStep = step("XStep", width);
  FYStep = step("YStep", height);
}

void RADOPattern::ReadShading(TPDFDictionary* Dict) {
  TPDFNumeric* type = NumericOf(Resolve(Dict->FindValueByKeyName("ShadingType", false)));
  if (type == nullptr || type->AsInteger() != 2) return;
  TShadingSpace space;
  if (!ReadSpace(Resolve(Dict->FindValueByKeyName("ColorSpace", false)), space)) return;
  if (!ReadNumbers(Dict, "Coords", FCoords.data(), FCoords.size())) return;
  // Domain is optional, so the result is ignored; on failure the 0 to 1 set by Reset stays.
  ReadNumbers(Dict, "Domain", FDomain.data(), FDomain.size());
  ReadExtend(Dict);
  TPDFObject* source = Resolve(Dict->FindValueByKeyName("Function", false));
  // An array of functions, one for each component, is not supported and leaves the pattern
  // unknown.
  if (source == nullptr || ArrayOf(source) != nullptr) return;
  std::unique_ptr<TPDFFunction> function = TPDFFunction::FunctionFactory(source, OnFindObject);
  // The output count has to match the colour space before sampling, or components would be missing
  // or left over.
  if (function == nullptr || !Accepts(*function, space.Components)) return;
  FPatternType = RADOPatternType::ptAxial;
  Sample(*function, space);
}

// Works out how many components the function must deliver and how they become RGB. False means the
// space is not supported, and the shading is then dropped. A space may be a bare device name or an
// array whose first item names its family.
bool RADOPattern::ReadSpace(TPDFObject* ColorSpace, TShadingSpace& Space) const {
  using TKind = TShadingSpace::TKind;
  // Only these two device spaces are taken; another name, DeviceGray included, is refused.
  auto device = [&Space](const std::string& Name) {
    if (Name == "DeviceRGB") {
      Space = {TKind::skRGB, 3, nullptr, nullptr};
      return true;
    }
    if (Name == "DeviceCMYK") {
      Space = {TKind::skCMYK, 4, nullptr, nullptr};
      return true;
    }
    return false;
  };
  if (TPDFName* name = NameOf(ColorSpace)) return device(name->Name());
  TPDFArray* array = ArrayOf(ColorSpace);
  // Requiring two items also covers the read of item 1 in the ICCBased case below.
  TPDFName* family = array != nullptr && array->Count() >= 2 ? NameOf(Resolve(array->GetItem(0))) : nullptr;
  if (family == nullptr) return false;
  if (family->Name() == "DeviceN") {
    Space.Kind = TKind::skDeviceN;
    Space.DeviceN = std::make_unique<TPDFDeviceNColorSpace>(*FColorManager);
    // Handed over before LoadFromArray, so that the resolver is in place while the array is read.
    Space.DeviceN->OnFindObject = OnFindObject;
    Space.DeviceN->LoadFromArray(array, "");
    Space.Components = Space.DeviceN->ComponentCount();
    return Space.Components > 0;
  }
  if (family->Name() == "Separation") {
    Space.Kind = TKind::skSeparation;
    Space.Separation = std::make_unique<TPDFSeparationColorSpace>(*FColorManager);
    Space.Separation->OnFindObject = OnFindObject;
    Space.Separation->LoadFromArray(array, "");
    // A Separation space has a single tint, whatever its alternate space holds.
    Space.Components = 1;
    return true;
  }
  if (family->Name() != "ICCBased") return false;
  TPDFDictionary* profile = DictionaryOrStreamDict(Resolve(array->GetItem(1)));
  if (profile == nullptr) return false;
  // The profile itself is not applied; its Alternate stands in for it. When that entry is present
  // it decides alone, so one that is not DeviceRGB or DeviceCMYK refuses the space even if N is 3.
  if (TPDFObject* alternate = profile->FindValueByKeyName("Alternate", false)) {
    TPDFName* alternateName = NameOf(Resolve(alternate));
    return alternateName != nullptr && device(alternateName->Name());
  }
  TPDFNumeric* n = NumericOf(Resolve(profile->FindValueByKeyName("N", false)));
  return n != nullptr && n->AsInteger() == 3 && device("DeviceRGB");
}

void RADOPattern::ReadExtend(TPDFDictionary* Dict) {
  TPDFArray* array = ArrayOf(Resolve(Dict->FindValueByKeyName("Extend", false)));
  if (array == nullptr || array->Count() != 2) return;
  auto* first = BooleanOf(Resolve(array->GetItem(0)));
  if (first == nullptr) return;
  auto* second = BooleanOf(Resolve(array->GetItem(1)));
  if (second == nullptr) return;
  // Both flags are set together; an array with one bad item leaves both ends unextended.
  FExtend = {first->AsBoolean(), second->AsBoolean()};
}

bool RADOPattern::Accepts(TPDFFunction& Function, int32_t Components) const {
  if (Function.InputValueCount() != 1) return false;
  if (Function.OutputValueCount() == Components) return true;
  // With a Range the declared output count is final. Without one the function is run once at 0 and
  // the values it really returns are counted.
  if (!Function.Range().empty()) return false;
  TPDFDoubleArray y;
  Function.RunFunction({0.0}, y);
  return y.size() == static_cast<size_t>(Components);
}

void RADOPattern::Sample(TPDFFunction& Function, TShadingSpace& Space) {
  using TKind = TShadingSpace::TKind;
  // At least one colour and at most kMaxRGBCount: a function reporting 0 steps gives 1 sample, one
  // reporting 10000 gives 4096.
  const int32_t count = std::clamp(Function.Steps(), 1, kMaxRGBCount);
  FRGBList.reserve(static_cast<size_t>(count));
  TPDFDoubleArray y;
  for (int32_t i = 0; i < count; ++i) {
    // Weighted this way t stays finite for any finite domain; a single sample takes t0.
    const double f = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
    // With the domain 0 to 2 and 5 samples, f runs 0, 0.25, 0.5, 0.75, 1 and t runs 0, 0.5, 1,
    // 1.5, 2, so both ends are hit exactly.
    const double t = FDomain[0] * (1.0 - f) + FDomain[1] * f;
    // A failed evaluation leaves zeros: a defined colour, like any other outputs.
    if (!Function.RunFunction({t}, y)) y.assign(y.size(), 0.0);
    // Whatever the function returned, y now has one value per component, which the fixed indexes
    // below rely on.
    y.resize(static_cast<size_t>(Space.Components), 0.0);
    for (double& v : y) v = ClampUnit(v);
    switch (Space.Kind) {
      case TKind::skRGB: FRGBList.push_back({y[0], y[1], y[2]}); break;
      case TKind::skCMYK: FRGBList.push_back(ClampRGB(FColorManager->CMYK2RGB({y[0], y[1], y[2], y[3]}))); break;
      case TKind::skSeparation:
        // GetColor leaves its result in the space object, so ResultColor has to be read before the
        // next sample.
        Space.Separation->GetColor(y[0], false);
        FRGBList.push_back(ColorToRGB(Space.Separation->ResultColor()));
        break;
      case TKind::skDeviceN:
        Space.DeviceN->GetColor(y, false);
        FRGBList.push_back(ColorToRGB(Space.DeviceN->ResultColor()));
        break;
    }
  }
}

double RADOPattern::GetBBox(int32_t Index) const { return ItemOr(FBBox, Index, 0.0); }

double RADOPattern::GetCoords(int32_t Index) const { return ItemOr(FCoords, Index, 0.0); }

bool RADOPattern::GetExtend(int32_t Index) const { return ItemOr(FExtend, Index, false); }

double RADOPattern::GetRGB(int32_t Part, int32_t Index) const {
  // Part is checked here because FRGBList varies in length and is empty for anything but an axial
  // shading; Index is checked by ItemOr.
  if (Part < 0 || Part >= GetRGBCount()) return 0.0;
  const TPDFRGBColor& c = FRGBList[static_cast<size_t>(Part)];
  return ItemOr(std::array<double, 3>{c.Red, c.Green, c.Blue}, Index, 0.0);
}

double RADOPattern::GetStep(int32_t Index) const {
  if (Index == 0) return FXStep;
  if (Index == 1) return FYStep;
  return 1.0;
}

double RADOPattern::GetMatrix(int32_t Index) const { return ItemOr(FPatternMatrix, Index, 0.0); }

}  // namespace pdf
