// The RC4 stream cipher of the standard security handler.
#pragma once

#include <string>

namespace pdf {

// RC4 of Data under Key: as long as Data, and the same call encrypts and
// decrypts. Raises std::invalid_argument for an empty key.
std::string RC4Crypt(const std::string& Key, const std::string& Data);

}  // namespace pdf
