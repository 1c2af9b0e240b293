// A ZIP archive that the ZIP library writes into a file already open, so
// that the archive needs no name of its own while it is made: the file may
// be one without a name.
#pragma once

#include <zip.h>

#include <string>

#include "platform/codecs/zip_library.h"
#include "platform/runtime/file.h"

namespace platform {

// A new, empty archive that Zip.Close writes into File from its start,
// cutting off whatever the file held; File stays open and the caller's.
// Null, with Error saying why, when the library refuses it.
zip_t* OpenArchiveInFile(const TZipLibrary& Zip, TFileHandle File, std::string& Error);

}  // namespace platform
