/*
 * Loads Lab, Separation and DeviceN colour spaces from their PDF arrays and converts colour values
 * through a colour manager. Loading resolves references through OnFindObject, so that handler has
 * to be set first. For the two tint spaces, LoadCommon keeps the alternate space's name and a tint
 * transform; GetColor then goes through Convert, which runs the transform and picks a conversion
 * by output count and alternate name. Results stay in the object's fields until the next
 * conversion overwrites them. Lab conversions also change the white point and range of a shared
 * simple manager.
 */
#include "pdf/graphics/color_spaces.h"

#include <algorithm>
#include <utility>

#include "pdf/core/numbers.h"
#include "pdf/core/object_cast.h"
#include "pdf/graphics/pdf_function.h"

namespace pdf {

namespace {

constexpr char kNoColorName[] = "0.5 setgray";

// One step: a reference goes through Find when it is set, else through its owner.
TPDFObject* ResolveWith(TPDFObject* Obj, const TPDFFindObjectEvent& Find) {
  TPDFIndRef* ref = IndRefOf(Obj);
  if (ref == nullptr) return Obj;
  return Find ? Find(ref) : ref->Obj();
}

// The numbers of Dict's array entry Key when it holds exactly Count numbers.
bool ReadNumbers(TPDFDictionary* Dict, const char* Key, size_t Count, const TPDFFindObjectEvent& Find, double* Values) {
  TPDFArray* array = ArrayOf(ResolveWith(Dict->FindValueByKeyName(Key, false), Find));
  if (array == nullptr || static_cast<size_t>(array->Count()) != Count) return false;
  // Numbers are gathered here first, so an item that is not a number leaves Values untouched. The
  // Lab loader relies on this to keep its preset default range.
  std::vector<double> read;
  for (int32_t i = 0; i < array->Count(); ++i) {
    TPDFNumeric* number = NumericOf(ResolveWith(array->GetItem(i), Find));
    if (number == nullptr) return false;
    read.push_back(number->AsDouble());
  }
  std::copy(read.begin(), read.end(), Values);
  return true;
}

// NaN and everything below 0 give 0; a value above 1 gives 1.
double ClampUnit(double V) {
  // The negated test is what catches NaN, since each comparison with NaN is false; V < 0.0 would
  // let it through.
  if (!(V >= 0.0)) return 0.0;
  return V > 1.0 ? 1.0 : V;
}

// The number text of the PostScript colour texts: at most three decimals, then a blank.
void AppendNumber(std::string& Text, double Value) {
  Text += PDFFloatToStr(Value, 3);
  Text += ' ';
}

// The bytes of a PostScript literal string, so that a colorant name cannot end it early.
std::string PostScriptString(const std::string& Bytes) {
  std::string text = "(";
  for (char c : Bytes) {
    // A colorant called A(B comes out as (A\(B), with the inner parenthesis escaped.
    if (c == '(' || c == ')' || c == '\\') text += '\\';
    text += c;
  }
  return text + ")";
}

// ICCBased counts as RGB because LoadAlternate leaves that name in place when the profile yields
// no device space; three outputs are then read as red, green and blue.
bool IsRGBFamily(const std::string& Name) { return Name == "DeviceRGB" || Name == "CalRGB" || Name == "ICCBased"; }

bool IsGrayFamily(const std::string& Name) { return Name == "DeviceGray" || Name == "CalGray"; }

// The device space an ICC profile stream stands in for: its Alternate name, else by its
// component count N; empty when neither tells.
std::string ICCAlternate(TPDFStream* Profile, const TPDFFindObjectEvent& Find) {
  TPDFDictionary* dict = Profile->Dictionary();
  // An Alternate that is not a name, such as an array, falls through to the component count.
  if (TPDFName* name = NameOf(ResolveWith(dict->FindValueByKeyName("Alternate", false), Find))) return name->Name();
  TPDFNumeric* n = NumericOf(ResolveWith(dict->FindValueByKeyName("N", false), Find));
  if (n == nullptr) return {};
  switch (n->AsInteger()) {
    case 1: return "DeviceGray";
    case 3: return "DeviceRGB";
    case 4: return "DeviceCMYK";
    default: return {};
  }
}

}  // namespace

// --- Lab ---

void TPDFLabColorSpace::LoadFromArray(TPDFArray* Source) {
  if (Source == nullptr || Source->Count() < 2) return;
  TPDFDictionary* dict = DictionaryOf(ResolveWith(Source->GetItem(1), OnFindObject));
  if (dict == nullptr) return;
  double white[3];
  if (ReadNumbers(dict, "WhitePoint", 3, OnFindObject, white)) FWhitePoint = {white[0], white[1], white[2]};
  // A dictionary without a usable Range resets the range to these defaults, whereas one without a
  // usable WhitePoint leaves the earlier white point standing.
  double range[4] = {-100.0, 100.0, -100.0, 100.0};
  ReadNumbers(dict, "Range", 4, OnFindObject, range);
  FLabRange = {range[0], range[1], range[2], range[3]};
}

// With a range of -100 to 100 and MaxInput 255, Input 51 gives -100 + 200 * 51 / 255 = -60. Input
// is not clamped, so a sample above MaxInput lands beyond aMax; Lab2RGB clamps it later.
double TPDFLabColorSpace::ScaleA(int32_t Input, double MaxInput) const {
  if (MaxInput == 0.0) return FLabRange.aMin;
  return FLabRange.aMin + (FLabRange.aMax - FLabRange.aMin) * Input / MaxInput;
}

double TPDFLabColorSpace::ScaleB(int32_t Input, double MaxInput) const {
  if (MaxInput == 0.0) return FLabRange.bMin;
  return FLabRange.bMin + (FLabRange.bMax - FLabRange.bMin) * Input / MaxInput;
}

TPDFRGBColor TPDFLabColorSpace::GetRGB(const TPDFLabColor& Input, TPDFColorManager& ColorManager) const {
  // The settings are applied on each call because spaces with different white points may share one
  // manager. They remain in the manager afterwards.
  if (auto* simple = dynamic_cast<TPDFSimpleColorManager*>(&ColorManager)) {
    simple->SetWhitePoint(FWhitePoint.X, FWhitePoint.Y, FWhitePoint.Z);
    simple->SetLabRange(FLabRange.aMin, FLabRange.aMax, FLabRange.bMin, FLabRange.bMax);
  }
  // Lab2RGB clamps its argument in place, so it gets a copy and the caller's colour stays as it
  // was.
  TPDFLabColor lab = Input;
  return ColorManager.Lab2RGB(lab);
}

uint32_t TPDFLabColorSpace::GetColor(const TPDFLabColor& Input, TPDFColorManager& ColorManager) const {
  TPDFRGBColor rgb = GetRGB(Input, ColorManager);
  return ColorManager.RGB2Color(rgb);
}

// --- Separation and DeviceN ---

TPDFTintColorSpace::TPDFTintColorSpace(TPDFColorManager& ColorManager)
    : FResultName(kNoColorName), FColorManager(&ColorManager) {}

// Defined here because destroying the unique_ptr needs the complete TPDFFunction, which the header
// merely forward-declares.
TPDFTintColorSpace::~TPDFTintColorSpace() = default;

TPDFObject* TPDFTintColorSpace::Resolve(TPDFObject* Obj) const { return ResolveWith(Obj, OnFindObject); }

void TPDFTintColorSpace::LoadCommon(TPDFArray* Source, const std::string& AResName) {
  FResName = AResName;
  // The old state goes first, so reloading from a null or ill-formed array cannot leave the
  // previous alternate or transform in use.
  FAlternate.clear();
  FLabColorSpace.reset();
  FTintTransform.reset();
  if (Source == nullptr) return;
  LoadAlternate(Resolve(Source->GetItem(2)));
  if (Source->Count() == 4) FTintTransform = TPDFFunction::FunctionFactory(Resolve(Source->GetItem(3)), OnFindObject);
}

void TPDFTintColorSpace::LoadAlternate(TPDFObject* Item) {
  if (TPDFName* name = NameOf(Item)) {
    FAlternate = name->Name();
    return;
  }
  TPDFArray* array = ArrayOf(Item);
  TPDFName* family = array != nullptr ? NameOf(Resolve(array->GetItem(0))) : nullptr;
  if (family == nullptr) return;
  FAlternate = family->Name();
  if (FAlternate == "ICCBased") {
    if (TPDFStream* profile = StreamOf(Resolve(array->GetItem(1)))) {
      // The profile itself is not applied: the space is treated as the device space it names, so
      // an ICC stream with N = 4 and no Alternate name converts as DeviceCMYK.
      std::string device = ICCAlternate(profile, OnFindObject);
      if (!device.empty()) FAlternate = std::move(device);
    }
  } else if (FAlternate == "Lab" && array->Count() > 1) {
    FLabColorSpace = std::make_unique<TPDFLabColorSpace>();
    // The handler must be passed on before loading, since LoadFromArray uses it to resolve the
    // dictionary and its entries.
    FLabColorSpace->OnFindObject = OnFindObject;
    FLabColorSpace->LoadFromArray(array);
  }
}

// Needs a loaded transform; Convert checks for one before getting here. The result has exactly the
// declared number of outputs, so callers can index it after testing that count.
std::vector<double> TPDFTintColorSpace::Run(const std::vector<double>& Input) const {
  TPDFDoubleArray y;
  // A failed evaluation leaves zeros, which convert like any other outputs.
  FTintTransform->RunFunction(Input, y);
  // The cases below index the declared outputs; never read past what the function gave.
  y.resize(static_cast<size_t>(FTintTransform->OutputValueCount()), 0.0);
  return y;
}

void TPDFTintColorSpace::Convert(const std::vector<double>& Input, const std::string& Colorants, bool NameFullTint,
                                 bool Fast) {
  // Resetting first means that each path without a matching case, including a missing transform or
  // a wrong number of tints, ends in black with the fallback text.
  FResultColor = 0;
  FResultName = kNoColorName;
  if (FTintTransform == nullptr || FTintTransform->InputValueCount() != static_cast<int32_t>(Input.size())) return;
  const int32_t outputs = FTintTransform->OutputValueCount();
  // Both the output count and the alternate must match. Three outputs with a DeviceCMYK alternate,
  // for example, fit no case and keep the fallback.
  if (outputs == 4 && FAlternate == "DeviceCMYK") {
    ConvertCMYK(Input, Run(Input), Colorants, NameFullTint, Fast);
  } else if (outputs == 3 && IsRGBFamily(FAlternate)) {
    const std::vector<double> y = Run(Input);
    ConvertRGB({y[0], y[1], y[2]}, Fast);
  } else if (outputs == 3 && FAlternate == "Lab") {
    const std::vector<double> y = Run(Input);
    TPDFLabColor lab{y[0], y[1], y[2]};
    // There is no Lab object when the alternate was given as a bare name or an array without a
    // dictionary item; the manager's current white point and range then apply.
    FRGBColor = FLabColorSpace != nullptr ? FLabColorSpace->GetRGB(lab, *FColorManager) : FColorManager->Lab2RGB(lab);
    ConvertRGB(FRGBColor, Fast);
  } else if (outputs == 1 && IsGrayFamily(FAlternate)) {
    const double g = Run(Input)[0];
    // Equal components make the gray. FRGBColor is not updated here or in the plain RGB case.
    ConvertRGB({g, g, g}, Fast);
  }
}

void TPDFTintColorSpace::ConvertCMYK(const std::vector<double>& Input, const std::vector<double>& Outputs,
                                     const std::string& Colorants, bool NameFullTint, bool Fast) {
  FCMYKColor = {ClampUnit(Outputs[0]), ClampUnit(Outputs[1]), ClampUnit(Outputs[2]), ClampUnit(Outputs[3])};
  FRGBColor = FColorManager->CMYK2RGB(FCMYKColor);
  // RGB2Color writes its clamped values back, so FRGBColor ends up within 0 to 1 even where
  // CMYK2RGB went outside.
  FResultColor = FColorManager->RGB2Color(FRGBColor);
  if (Fast) return;
  // The custom colour is defined by its CMYK at full strength, and the tint follows separately.
  // For a Separation at tint 0.5, the text therefore holds the transform's result for 1.0, then
  // the name, then 0.5. The single input is valid because Convert has already matched the
  // transform's input count to the one tint passed.
  const std::vector<double> named = NameFullTint ? Run({1.0}) : Outputs;
  std::string text;
  for (double v : named) AppendNumber(text, ClampUnit(v));
  text += PostScriptString(Colorants);
  text += " findcmykcustomcolor ";
  for (double tint : Input) AppendNumber(text, tint);
  FResultName = text + "setcustomcolor";
}

void TPDFTintColorSpace::ConvertRGB(const TPDFRGBColor& RGB, bool Fast) {
  // The manager clamps into 0..1, which the text then repeats.
  TPDFRGBColor clamped = RGB;
  // This has to precede the text, which uses the clamped copy: 1.2, 0.5, -0.1 is written as 1, 0.5
  // and 0.
  FResultColor = FColorManager->RGB2Color(clamped);
  if (Fast) return;
  std::string text;
  AppendNumber(text, clamped.Red);
  AppendNumber(text, clamped.Green);
  AppendNumber(text, clamped.Blue);
  FResultName = text + "setrgbcolor";
}

void TPDFSeparationColorSpace::LoadFromArray(TPDFArray* Source, const std::string& AResName) {
  LoadCommon(Source, AResName);
  FSeparationName.clear();
  if (Source == nullptr) return;
  if (TPDFName* name = NameOf(Resolve(Source->GetItem(1)))) FSeparationName = name->Name();
}

void TPDFSeparationColorSpace::GetColor(double Input, bool Fast) { Convert({Input}, FSeparationName, true, Fast); }

void TPDFDeviceNColorSpace::LoadFromArray(TPDFArray* Source, const std::string& AResName) {
  LoadCommon(Source, AResName);
  FColorNames.clear();
  FComponentCount = 0;
  TPDFArray* names = Source != nullptr ? ArrayOf(Resolve(Source->GetItem(1))) : nullptr;
  if (names == nullptr) return;
  // Counts each item of the array, even one that is not a name and so is missing from FColorNames.
  FComponentCount = names->Count();
  FColorNames = "[";
  for (int32_t i = 0; i < names->Count(); ++i) {
    TPDFName* name = NameOf(Resolve(names->GetItem(i)));
    if (name == nullptr) continue;
    FColorNames += name->Name();
    if (i + 1 < names->Count()) FColorNames += ',';
  }
  FColorNames += ']';
}

// The bracketed list serves as one colorant name, so the text for A and B contains ([A,B]). Its
// CMYK is that of the given tints, as no single full tint exists for several colorants.
void TPDFDeviceNColorSpace::GetColor(const TPDFDeviceNColor& Input, bool Fast) {
  Convert(Input, FColorNames, false, Fast);
}

}  // namespace pdf
