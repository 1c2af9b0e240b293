/*
 * Hashes sixteen random bytes followed by the current time and keeps the first eight hexadecimal
 * digits, 32 bits of the digest.
 */
#include "pdf/core/unique_id.h"

#include "pdf/core/byte_string.h"
#include "pdf/core/md5.h"
#include "pdf/core/pdf_date.h"
#include "platform/runtime/random.h"

namespace pdf {

std::string NewUniqueID() {
  std::string seed(16, '\0');
  platform::RandomBytes(seed.data(), seed.size());
  seed += FloatToStrA(NowDateTime());
  return MD5DigestToHex(MD5OfString(seed)).substr(0, 8);
}

}  // namespace pdf
