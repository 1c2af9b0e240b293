/*
 * Mixes the key into a permutation of 256 bytes and XORs the data with the bytes drawn from it;
 * each call starts afresh.
 */
#include "pdf/document/rc4.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace pdf {

std::string RC4Crypt(const std::string& Key, const std::string& Data) {
  if (Key.empty()) throw std::invalid_argument("RC4Crypt: the key is empty");
  std::uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
  // Byte-sized indices wrap modulo 256, which keeps them inside s: 250 + 10 gives 4.
  std::uint8_t j = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    j = static_cast<std::uint8_t>(j + s[i] + static_cast<std::uint8_t>(Key[i % Key.size()]));
    std::swap(s[i], s[j]);
  }
  std::string out(Data.size(), '\0');
  std::uint8_t i = 0;
  j = 0;
  for (std::size_t n = 0; n < Data.size(); ++n) {
    ++i;
    j = static_cast<std::uint8_t>(j + s[i]);
    std::swap(s[i], s[j]);
    out[n] = static_cast<char>(Data[n] ^ s[static_cast<std::uint8_t>(s[i] + s[j])]);
  }
  return out;
}

}  // namespace pdf
