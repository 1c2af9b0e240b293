#include "platform/codecs/color_library.h"

#include <dlfcn.h>

namespace platform {

namespace {

struct TLoaded {
  TColorLibrary Library;
  std::string Error;  // empty when every entry point was found
};

template <typename T>
void Bind(void* Handle, const char* Name, T& Entry, std::string& Error) {
  Entry = reinterpret_cast<T>(dlsym(Handle, Name));
  if (Entry == nullptr && Error.empty()) Error = std::string("the colour library lacks ") + Name;
}

TLoaded Load() {
  TLoaded loaded;
  // The handle stays open for the process's life: the entry points are kept.
  void* handle = dlopen(DOCOVIA_LCMS2_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    loaded.Error = std::string("cannot load the colour library: ") +
                   (reason != nullptr ? reason : DOCOVIA_LCMS2_SONAME);
    return loaded;
  }
  TColorLibrary& c = loaded.Library;
  std::string& e = loaded.Error;
  Bind(handle, "cmsOpenProfileFromMem", c.OpenProfileFromMem, e);
  Bind(handle, "cmsCreate_sRGBProfile", c.CreateSRGBProfile, e);
  Bind(handle, "cmsCloseProfile", c.CloseProfile, e);
  Bind(handle, "cmsGetColorSpace", c.GetColorSpace, e);
  Bind(handle, "cmsCreateTransform", c.CreateTransform, e);
  Bind(handle, "cmsDeleteTransform", c.DeleteTransform, e);
  Bind(handle, "cmsDoTransform", c.DoTransform, e);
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
