/*
 * Opens a library and looks up its entry points, keeping the first failure as the error.
 */
#include "platform/runtime/shared_library.h"

#include <dlfcn.h>

namespace platform {

TSharedLibrary::TSharedLibrary(const char* Soname, const std::string& What) : FWhat(What) {
  // RTLD_NOW makes an unresolved symbol fail here rather than at a later call.
  FHandle = dlopen(Soname, RTLD_NOW | RTLD_LOCAL);
  if (FHandle != nullptr) return;
  const char* reason = dlerror();
  FError = "cannot load " + FWhat + ": " + (reason != nullptr ? reason : Soname);
}

void* TSharedLibrary::Symbol(const char* Name) {
  if (FHandle == nullptr) return nullptr;
  void* entry = dlsym(FHandle, Name);
  if (entry == nullptr && FError.empty()) FError = FWhat + " lacks " + Name;
  return entry;
}

}  // namespace platform
