// A colour manager for the samples of one image whose ICC profile is a CMYK
// one: its CMYK colours are the profile's, converted to sRGB; everything else
// is left to the manager it stands in front of.
#pragma once

#include <memory>

#include "pdf/graphics/color_manager.h"
#include "platform/codecs/color_profile.h"

namespace pdf {

class TPDFICCColorManager : public TPDFColorManager {
 public:
  // Base must outlive this manager; Profile is a CMYK one.
  TPDFICCColorManager(TPDFColorManager& Base, std::shared_ptr<const platform::ColorProfile> Profile);

  // The inks are taken to the 8 bits of the samples they came from.
  TPDFRGBColor CMYK2RGB(const TPDFCMYKColor& C) override;
  uint32_t RGB2Color(TPDFRGBColor& C) override { return FBase.RGB2Color(C); }
  TPDFRGBColor Lab2RGB(TPDFLabColor& C) override { return FBase.Lab2RGB(C); }
  // For whole rows of samples, which the profile converts faster at once.
  const platform::ColorProfile& Profile() const { return *FProfile; }

 private:
  TPDFColorManager& FBase;
  std::shared_ptr<const platform::ColorProfile> FProfile;
};

}  // namespace pdf
