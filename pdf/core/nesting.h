// Counts one level deeper for as long as it lives, so that a depth goes back
// however the nested call ends, exceptions included.
#pragma once

#include <cstdint>

namespace pdf {

class TNesting {
 public:
  explicit TNesting(int32_t& Depth) : FDepth(Depth) { ++FDepth; }
  ~TNesting() { --FDepth; }
  TNesting(const TNesting&) = delete;
  TNesting& operator=(const TNesting&) = delete;

 private:
  int32_t& FDepth;
};

}  // namespace pdf
