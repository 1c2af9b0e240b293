// Temporary files and folders: in the system's temporary folder, and beside
// an output in the making.
#pragma once

#include <string>

#include "platform/file.h"

namespace platform {

// A new, empty file named by the system, ending in ".tmp"; empty on failure.
std::u16string CreateTempFile();
// A new, empty hidden file in Folder, ".dcv" and six random characters with
// the extension ".part", where an output is made before it is renamed into
// place; open for writing in Handle, with the permissions of any new file.
// Empty on failure, errno set.
std::u16string CreateTempFileIn(const std::u16string& Folder, TFileHandle& Handle);
// A new, empty folder named by the system; empty on failure.
std::u16string CreateTempFolder();
// Removes Folder with everything in it; nothing for an empty name.
void RemoveFolderTree(const std::u16string& Folder);

}  // namespace platform
