// A set over the values of a small enum class, as the engine's option sets
// (font styles, capabilities, kinds of items) need one.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace platform {

template <typename E>
class EnumSet {
 public:
  constexpr EnumSet() = default;
  constexpr EnumSet(std::initializer_list<E> Values) {
    for (E v : Values) Include(v);
  }

  constexpr bool Contains(E V) const { return (FBits & Bit(V)) != 0; }
  constexpr void Include(E V) { FBits |= Bit(V); }
  constexpr void Exclude(E V) { FBits &= ~Bit(V); }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr bool operator==(const EnumSet&) const = default;

 private:
  static constexpr uint64_t Bit(E V) { return uint64_t{1} << static_cast<unsigned>(V); }
  uint64_t FBits = 0;
};

}  // namespace platform
