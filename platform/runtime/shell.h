// Handing a file to the desktop's own program for its type.
#pragma once

#include <string>

namespace platform {

// Opens FileName with the program the desktop associates with it and waits
// only for the hand-over. False when no such program could be started.
bool ShellOpenFile(const std::u16string& FileName);

}  // namespace platform
