// The program's version, as the about window and the command line show it.
#pragma once

namespace app {

inline constexpr const char* kVersion = "1.0";

}  // namespace app
