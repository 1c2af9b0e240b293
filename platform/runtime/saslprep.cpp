/*
 * Prepares a password with ICU's SASLprep profile and encodes the outcome as UTF-8, falling back
 * to the unprepared text when the profile refuses it. Preparing and encoding each call ICU twice:
 * once without a buffer to learn the length, then into a string of exactly that size.
 */
#include "platform/runtime/saslprep.h"

#include <memory>

#include <unicode/usprep.h>
#include <unicode/ustring.h>

namespace platform {

namespace {

std::string ToUTF8(const std::u16string& Text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  const auto* src = reinterpret_cast<const UChar*>(Text.data());
  const auto srcLength = static_cast<int32_t>(Text.size());
  u_strToUTF8WithSub(nullptr, 0, &length, src, srcLength, 0xFFFD, nullptr, &status);
  // With no buffer to write to, an overflow is the expected answer here and still delivers the
  // length.
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  std::string result(static_cast<size_t>(length), '\0');
  // ICU functions do nothing when handed a status that already holds a failure, so the overflow
  // must be cleared first.
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(result.data(), length, &length, src, srcLength, 0xFFFD, nullptr, &status);
  // The exact fit leaves no room for a terminator; ICU reports that as a warning, which U_FAILURE
  // does not count.
  if (U_FAILURE(status)) return {};
  return result;
}

struct ProfileCloser {
  void operator()(UStringPrepProfile* Profile) const { usprep_close(Profile); }
};

// The prepared text, or false when the profile refuses it.
bool Prepare(const std::u16string& Text, std::u16string& Prepared) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UStringPrepProfile, ProfileCloser> profile(usprep_openByType(USPREP_RFC4013_SASLPREP, &status));
  if (U_FAILURE(status) || profile == nullptr) return false;
  const auto* src = reinterpret_cast<const UChar*>(Text.data());
  const auto srcLength = static_cast<int32_t>(Text.size());
  // Mapping and NFKC can lengthen the text; ask for the size first.
  UParseError parseError;
  const int32_t length = usprep_prepare(profile.get(), src, srcLength, nullptr, 0, USPREP_ALLOW_UNASSIGNED, &parseError,
                                        &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  Prepared.assign(static_cast<size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  usprep_prepare(profile.get(), src, srcLength, reinterpret_cast<UChar*>(Prepared.data()), length,
                 USPREP_ALLOW_UNASSIGNED, &parseError, &status);
  return U_SUCCESS(status);
}

}  // namespace

std::string SASLprepToUTF8(const std::u16string& Text) {
  if (Text.empty()) return {};
  std::u16string prepared;
  if (!Prepare(Text, prepared)) return ToUTF8(Text);
  return ToUTF8(prepared);
}

}  // namespace platform
