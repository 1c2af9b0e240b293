// RunLengthDecode as PDF defines it.
#pragma once

#include <string>
#include <string_view>

namespace pdf {

// A length byte n below 128 copies the next n + 1 bytes (fewer at the end of
// the data), 128 ends the data, above 128 repeats the next byte 257 - n times;
// a final repeat without its data byte adds nothing.
std::string RunLengthDecodeString(std::string_view Data);

}  // namespace pdf
