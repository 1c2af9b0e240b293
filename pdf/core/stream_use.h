// Streams of which a reader can use only so many bytes, known before it
// reads them: the lookup of an Indexed colour space, a font's glyph map, a
// colour profile, a function's samples. A few kilobytes of Flate data
// inflate to gigabytes, and a stream costs what it decodes to: such a stream
// is decoded only as far as its use reaches.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pdf {

class TPDFStream;

// What to ask a stream's filters for when Used bytes are all a reader can
// use: one byte more, which tells a stream that goes on past them from one
// that ends there.
size_t UseRequest(size_t Used);
// Data decoded with UseRequest(Used), cut to Used bytes. A stream that went
// on past them is left a warning that names it as What; shorter data stays
// as it is.
std::string KeepUsedPart(std::string Data, size_t Used, const TPDFStream& Stream, std::string_view What);
// Both, for a stream whose data needs no decryption around its decoding.
std::string DecodeUsedPart(TPDFStream& Stream, size_t Used, std::string_view What);

}  // namespace pdf
