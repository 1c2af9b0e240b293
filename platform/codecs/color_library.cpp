/*
 * Fills one table of LittleCMS function pointers, looked up by name, which the profile code calls
 * through. The table lives in a function-local static, so the first caller does the loading and
 * later callers get the same result, a failure included.
 */
#include "platform/codecs/color_library.h"

#include "platform/runtime/shared_library.h"

namespace platform {

const TColorLibrary* ColorLibrary(std::string& Error) {
  static const auto loaded = BindTable<TColorLibrary>(DOCOVIA_LCMS2_SONAME, "the colour library",
                                                      [](TSharedLibrary& Library, TColorLibrary& C) {
                                                        // The compiler cannot check these strings: each must
                                                        // name the function whose declaration gives the
                                                        // field beside it its type.
                                                        Library.Bind("cmsOpenProfileFromMem", C.OpenProfileFromMem);
                                                        Library.Bind("cmsCreate_sRGBProfile", C.CreateSRGBProfile);
                                                        Library.Bind("cmsCloseProfile", C.CloseProfile);
                                                        Library.Bind("cmsGetColorSpace", C.GetColorSpace);
                                                        Library.Bind("cmsCreateTransform", C.CreateTransform);
                                                        Library.Bind("cmsDeleteTransform", C.DeleteTransform);
                                                        Library.Bind("cmsDoTransform", C.DoTransform);
                                                      });
  return loaded.Get(Error);
}

}  // namespace platform
