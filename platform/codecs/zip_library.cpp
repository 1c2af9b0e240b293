#include "platform/codecs/zip_library.h"

#include <dlfcn.h>

namespace platform {

namespace {

struct TLoaded {
  TZipLibrary Library;
  std::string Error;  // empty when every entry point was found
};

template <typename T>
bool Bind(void* Handle, const char* Name, T& Entry, std::string& Error) {
  Entry = reinterpret_cast<T>(dlsym(Handle, Name));
  if (Entry == nullptr && Error.empty()) Error = std::string("the ZIP library lacks ") + Name;
  return Entry != nullptr;
}

TLoaded Load() {
  TLoaded loaded;
  // The handle stays open for the process's life: the entry points are kept.
  void* handle = dlopen(DOCOVIA_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    loaded.Error = std::string("cannot load the ZIP library: ") + (reason != nullptr ? reason : DOCOVIA_LIBZIP_SONAME);
    return loaded;
  }
  TZipLibrary& z = loaded.Library;
  std::string& e = loaded.Error;
  Bind(handle, "zip_open", z.Open, e);
  Bind(handle, "zip_source_file", z.SourceFile, e);
  Bind(handle, "zip_source_free", z.SourceFree, e);
  Bind(handle, "zip_file_add", z.FileAdd, e);
  Bind(handle, "zip_set_file_compression", z.SetFileCompression, e);
  Bind(handle, "zip_close", z.Close, e);
  Bind(handle, "zip_discard", z.Discard, e);
  Bind(handle, "zip_strerror", z.StrError, e);
  return loaded;
}

}  // namespace

const TZipLibrary* ZipLibrary(std::string& Error) {
  // Set once under the language's guard for local statics, read-only after.
  static const TLoaded loaded = Load();
  if (!loaded.Error.empty()) {
    Error = loaded.Error;
    return nullptr;
  }
  return &loaded.Library;
}

}  // namespace platform
