// How many processors the program may run on.
#pragma once

#include <cstdint>

namespace platform {

// The processors this process is allowed to run on (its affinity, which a
// pinned run narrows), at least 1.
int32_t UsableProcessors();

}  // namespace platform
