// Temporary files and folders in the system's temporary folder.
#pragma once

#include <string>

namespace platform {

// A new, empty file named by the system, ending in ".tmp"; empty on failure.
std::u16string CreateTempFile();
// A new, empty folder named by the system; empty on failure.
std::u16string CreateTempFolder();
// Removes Folder with everything in it; nothing for an empty name.
void RemoveFolderTree(const std::u16string& Folder);

}  // namespace platform
