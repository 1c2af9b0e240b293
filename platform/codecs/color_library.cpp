#include "platform/codecs/color_library.h"

#include "platform/runtime/shared_library.h"

namespace platform {

namespace {

struct TLoaded {
  TColorLibrary Library;
  std::string Error;  // empty when every entry point was found
};

TLoaded Load() {
  TLoaded loaded;
  TSharedLibrary library(DOCOVIA_LCMS2_SONAME, "the colour library");
  TColorLibrary& c = loaded.Library;
  library.Bind("cmsOpenProfileFromMem", c.OpenProfileFromMem);
  library.Bind("cmsCreate_sRGBProfile", c.CreateSRGBProfile);
  library.Bind("cmsCloseProfile", c.CloseProfile);
  library.Bind("cmsGetColorSpace", c.GetColorSpace);
  library.Bind("cmsCreateTransform", c.CreateTransform);
  library.Bind("cmsDeleteTransform", c.DeleteTransform);
  library.Bind("cmsDoTransform", c.DoTransform);
  loaded.Error = library.Error();
  return loaded;
}

}  // namespace

const TColorLibrary* ColorLibrary(std::string& Error) {
  // Set once under the language's guard for local statics, read-only after.
  static const TLoaded loaded = Load();
  if (!loaded.Error.empty()) {
    Error = loaded.Error;
    return nullptr;
  }
  return &loaded.Library;
}

}  // namespace platform
