// The colour spaces that need more than a formula: CIE-based Lab (white point
// and a/b range from a dictionary), Separation (one spot colorant) and DeviceN
// (several colorants). Each reads its colour-space array once and then turns
// colour values into a platform colour (red in the low byte) through a colour
// manager. Separation and DeviceN run a tint transform into their alternate
// space and also build the PostScript text that sets the current colour.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/pdf_objects.h"
#include "pdf/graphics/color_manager.h"

namespace pdf {

class TPDFFunction;

// One tint per colorant of a DeviceN space.
using TPDFDeviceNColor = std::vector<double>;

class TPDFLabColorSpace {
 public:
  // For [/Lab dict]: WhitePoint when it holds exactly three numbers; Range when it holds
  // exactly four, else (-100, 100, -100, 100). Arrays of another shape change nothing.
  void LoadFromArray(TPDFArray* Source);
  // aMin + (aMax - aMin)·Input / MaxInput: an a sample of MaxInput steps. MaxInput 0 gives aMin.
  double ScaleA(int32_t Input, double MaxInput) const;
  double ScaleB(int32_t Input, double MaxInput) const;
  // Lab2RGB with this space's white point and range; on a TPDFSimpleColorManager they are
  // set first (an unusable white point gives the manager's default white).
  TPDFRGBColor GetRGB(const TPDFLabColor& Input, TPDFColorManager& ColorManager) const;
  uint32_t GetColor(const TPDFLabColor& Input, TPDFColorManager& ColorManager) const;

  const TPDFWhitePoint& WhitePoint() const { return FWhitePoint; }
  const TPDFLabRange& LabRange() const { return FLabRange; }

  TPDFFindObjectEvent OnFindObject;

 private:
  TPDFWhitePoint FWhitePoint;
  TPDFLabRange FLabRange;
};

// What Separation and DeviceN share: the alternate space, the tint transform and
// the conversion of the transform's outputs.
class TPDFTintColorSpace {
 public:
  TPDFTintColorSpace(const TPDFTintColorSpace&) = delete;
  TPDFTintColorSpace& operator=(const TPDFTintColorSpace&) = delete;

  const std::string& ResName() const { return FResName; }
  const std::string& Alternate() const { return FAlternate; }
  // Black and "0.5 setgray" until a conversion succeeds.
  uint32_t ResultColor() const { return FResultColor; }
  const std::string& ResultName() const { return FResultName; }

  // Resolves the references met while loading; without it a reference resolves through its owner.
  TPDFFindObjectEvent OnFindObject;

 protected:
  explicit TPDFTintColorSpace(TPDFColorManager& ColorManager);
  ~TPDFTintColorSpace();

  // Clears the common fields and reads items 2 (alternate) and 3 (tint transform).
  void LoadCommon(TPDFArray* Source, const std::string& AResName);
  TPDFObject* Resolve(TPDFObject* Obj) const;
  // Runs the transform on Input and converts its outputs in the alternate space; with
  // Fast the PostScript text stays at its fallback. Colorants is the text put in parentheses.
  // A Separation names the full-tint CMYK of its colorant (NameFullTint), a DeviceN
  // the CMYK of Input.
  void Convert(const std::vector<double>& Input, const std::string& Colorants, bool NameFullTint, bool Fast);

  TPDFCMYKColor FCMYKColor;
  TPDFRGBColor FRGBColor;

 private:
  void LoadAlternate(TPDFObject* Item);
  void ConvertCMYK(const std::vector<double>& Input, const std::vector<double>& Outputs, const std::string& Colorants,
                   bool NameFullTint, bool Fast);
  void ConvertRGB(const TPDFRGBColor& RGB, bool Fast);
  std::vector<double> Run(const std::vector<double>& Input) const;

  std::string FAlternate;
  std::unique_ptr<TPDFLabColorSpace> FLabColorSpace;
  std::unique_ptr<TPDFFunction> FTintTransform;
  std::string FResName;
  uint32_t FResultColor = 0;
  std::string FResultName;
  TPDFColorManager* FColorManager;
};

class TPDFSeparationColorSpace : public TPDFTintColorSpace {
 public:
  explicit TPDFSeparationColorSpace(TPDFColorManager& ColorManager) : TPDFTintColorSpace(ColorManager) {}

  // For [/Separation name alternate tintTransform]; missing or ill-typed items are skipped.
  void LoadFromArray(TPDFArray* Source, const std::string& AResName);
  // Sets ResultColor and ResultName; with Fast the name stays "0.5 setgray".
  void GetColor(double Input, bool Fast);

  const std::string& SeparationName() const { return FSeparationName; }
  // The alternate-space values of the last CMYK or Lab conversion.
  const TPDFCMYKColor& CMYKColor() const { return FCMYKColor; }
  const TPDFRGBColor& RGBColor() const { return FRGBColor; }

 private:
  std::string FSeparationName;
};

class TPDFDeviceNColorSpace : public TPDFTintColorSpace {
 public:
  explicit TPDFDeviceNColorSpace(TPDFColorManager& ColorManager) : TPDFTintColorSpace(ColorManager) {}

  // For [/DeviceN names alternate tintTransform]; missing or ill-typed items are skipped.
  void LoadFromArray(TPDFArray* Source, const std::string& AResName);
  // As Separation; black unless Input has as many tints as the transform has inputs.
  void GetColor(const TPDFDeviceNColor& Input, bool Fast);

  // The colorant names as "[A,B]".
  const std::string& ColorNames() const { return FColorNames; }
  int32_t ComponentCount() const { return FComponentCount; }

 private:
  std::string FColorNames;
  int32_t FComponentCount = 0;
};

}  // namespace pdf
