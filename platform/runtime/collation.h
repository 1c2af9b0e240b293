// The locale comparison of 8-bit strings that the engine's string lists use.
// One fixed order whatever the process locale: bytes compared with ASCII
// letters folded to lower case; when case matters, strings that fold equal
// are then told apart by their raw bytes.
#pragma once

#include <string_view>

namespace platform {

// Returns 1 (less), 2 (equal) or 3 (greater), like the system call it replaces.
int CompareStringA(std::string_view s1, std::string_view s2, bool ignoreCase);

}  // namespace platform
