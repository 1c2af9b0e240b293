// The colour-management library, opened when an ICC profile is first used.
#pragma once

#include <lcms2.h>

#include <string>

namespace platform {

// The library's entry points the colour profiles are converted with. The
// library is mapped and bound only on first use: most documents carry no ICC
// profile, and a run would otherwise pay for its loading on every file.
struct TColorLibrary {
  decltype(&::cmsOpenProfileFromMem) OpenProfileFromMem = nullptr;
  decltype(&::cmsCreate_sRGBProfile) CreateSRGBProfile = nullptr;
  decltype(&::cmsCloseProfile) CloseProfile = nullptr;
  decltype(&::cmsGetColorSpace) GetColorSpace = nullptr;
  decltype(&::cmsCreateTransform) CreateTransform = nullptr;
  decltype(&::cmsDeleteTransform) DeleteTransform = nullptr;
  decltype(&::cmsDoTransform) DoTransform = nullptr;
};

// The loaded entry points, or nullptr with Error saying why where the library
// or one of its entry points is missing. Loaded once per process; safe from
// any thread.
const TColorLibrary* ColorLibrary(std::string& Error);

}  // namespace platform
