#include "platform/codecs/zip_library.h"

#include "platform/runtime/shared_library.h"

namespace platform {

namespace {

struct TLoaded {
  TZipLibrary Library;
  std::string Error;  // empty when every entry point was found
};

TLoaded Load() {
  TLoaded loaded;
  TSharedLibrary library(DOCOVIA_LIBZIP_SONAME, "the ZIP library");
  TZipLibrary& z = loaded.Library;
  library.Bind("zip_open", z.Open);
  library.Bind("zip_source_file", z.SourceFile);
  library.Bind("zip_source_free", z.SourceFree);
  library.Bind("zip_file_add", z.FileAdd);
  library.Bind("zip_set_file_compression", z.SetFileCompression);
  library.Bind("zip_close", z.Close);
  library.Bind("zip_discard", z.Discard);
  library.Bind("zip_strerror", z.StrError);
  loaded.Error = library.Error();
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
