// Whole numbers from doubles, each function named after its rule for a value
// that the target range does not hold. Rounding is half to even (the default
// rounding mode); NaN gives 0 under every rule.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

inline constexpr double kInt32Low = -2147483648.0;
inline constexpr double kInt32High = 2147483647.0;

// Rounded; 0 when the rounded value lies outside int32, so that a wild value
// drops out rather than pinning something to the edge.
inline int32_t RoundOrZero(double V) {
  const double r = std::nearbyint(V);
  return r >= kInt32Low && r <= kInt32High ? static_cast<int32_t>(r) : 0;
}

// Clamped into [Low, High], then rounded. Low and High lie within int32;
// callers pick a range narrower than int32 where later arithmetic needs room.
inline int32_t RoundClamped(double V, double Low, double High) {
  if (std::isnan(V)) return 0;
  return static_cast<int32_t>(std::nearbyint(std::clamp(V, Low, High)));
}

// Rounded; beyond int32 the nearer end.
inline int32_t RoundSaturated(double V) { return RoundClamped(V, kInt32Low, kInt32High); }

// Cut towards zero; beyond int32 the nearer end.
inline int32_t TruncSaturated(double V) {
  if (std::isnan(V)) return 0;
  return static_cast<int32_t>(std::clamp(V, kInt32Low, kInt32High));
}

}  // namespace platform
