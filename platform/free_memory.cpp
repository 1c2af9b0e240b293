/*
 * Hands free heap memory back to the system under glibc; does nothing elsewhere.
 */
#include "platform/free_memory.h"

#include <malloc.h>

namespace platform {

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace platform
