/*
 * Fills one table with the ZIP library's functions on the first call and answers each later call
 * from that same result. The function-local static makes threads that arrive together wait for a
 * single load. A symbol found by name carries no type, so name and field must be paired correctly
 * here.
 */
#include "platform/codecs/zip_library.h"

#include "platform/runtime/shared_library.h"

namespace platform {

const TZipLibrary* ZipLibrary(std::string& Error) {
  static const auto loaded = BindTable<TZipLibrary>(
      DOCOVIA_LIBZIP_SONAME, "the ZIP library", [](TSharedLibrary& Library, TZipLibrary& Z) {
        Library.Bind("zip_open", Z.Open);
        Library.Bind("zip_open_from_source", Z.OpenFromSource);
        Library.Bind("zip_source_function_create", Z.SourceFunctionCreate);
        Library.Bind("zip_source_file", Z.SourceFile);
        Library.Bind("zip_source_free", Z.SourceFree);
        Library.Bind("zip_file_add", Z.FileAdd);
        Library.Bind("zip_set_file_compression", Z.SetFileCompression);
        Library.Bind("zip_register_cancel_callback_with_state", Z.RegisterCancelCallback);
        Library.Bind("zip_close", Z.Close);
        Library.Bind("zip_discard", Z.Discard);
        Library.Bind("zip_strerror", Z.StrError);
      });
  return loaded.Get(Error);
}

}  // namespace platform
