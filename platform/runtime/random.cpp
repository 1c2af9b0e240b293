#include "platform/runtime/random.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace platform {

void RandomBytes(void* buffer, std::size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    // Large requests may be served in parts, and a signal may cut one short.
    const ssize_t got = getrandom(out, count, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    out += got;
    count -= static_cast<std::size_t>(got);
  }
}

std::uint32_t RandomBelow(std::uint32_t bound) {
  if (bound == 0) throw std::invalid_argument("RandomBelow: bound must be positive");
  // Values from the incomplete last stretch of the 32-bit range would favour
  // the low results; drawing again keeps the distribution uniform.
  const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % bound + 1) % bound;
  std::uint32_t value;
  do {
    RandomBytes(&value, sizeof value);
  } while (value > limit);
  return value % bound;
}

}  // namespace platform
