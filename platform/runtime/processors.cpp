/*
 * Counts the calling thread's affinity mask, else takes the standard library's figure.
 */
#include "platform/runtime/processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace platform {

int32_t UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(CPU_COUNT(&set), 1);
  // Reached when the kernel's mask outgrows cpu_set_t, say; hardware_concurrency may return 0.
  return std::max(static_cast<int32_t>(std::thread::hardware_concurrency()), 1);
}

}  // namespace platform
