// SASLprep (RFC 4013): the string preparation that AES-256 document
// passwords go through before they are hashed, so that the same password
// typed in different Unicode forms opens the same file.
#pragma once

#include <string>

namespace platform {

// Text prepared with the SASLprep profile and encoded as UTF-8. Unassigned
// code points are allowed, as for a query string. When the profile refuses
// the text (prohibited characters, a bidirectional rule broken), the plain
// UTF-8 of Text is returned so that such passwords still reach the check;
// unpaired surrogates become U+FFFD.
std::string SASLprepToUTF8(const std::u16string& Text);

}  // namespace platform
