// The ZIP archive library, opened when an archive is first written.
#pragma once

#include <zip.h>

#include <string>

namespace platform {

// The library's entry points the ePub package is written with. The library
// and the crypto library it needs are mapped and bound only on first use: a
// run that writes no archive would otherwise pay for their start-up on every
// file, more than a small page's whole conversion.
struct TZipLibrary {
  decltype(&::zip_open) Open = nullptr;
  decltype(&::zip_open_from_source) OpenFromSource = nullptr;
  decltype(&::zip_source_function_create) SourceFunctionCreate = nullptr;
  decltype(&::zip_source_file) SourceFile = nullptr;
  decltype(&::zip_source_free) SourceFree = nullptr;
  decltype(&::zip_file_add) FileAdd = nullptr;
  decltype(&::zip_set_file_compression) SetFileCompression = nullptr;
  decltype(&::zip_register_cancel_callback_with_state) RegisterCancelCallback = nullptr;
  decltype(&::zip_close) Close = nullptr;
  decltype(&::zip_discard) Discard = nullptr;
  decltype(&::zip_strerror) StrError = nullptr;
};

// The loaded entry points, or nullptr with Error saying why where the library
// or one of its entry points is missing. Loaded once per process; safe from
// any thread.
const TZipLibrary* ZipLibrary(std::string& Error);

}  // namespace platform
