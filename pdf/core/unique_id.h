// Short identifiers that differ from run to run and call to call.
#pragma once

#include <string>

namespace pdf {

// Eight lower-case hexadecimal digits: the head of the MD5 digest of a fresh
// random GUID and the current local time.
std::string NewUniqueID();

}  // namespace pdf
