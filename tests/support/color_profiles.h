// ICC profiles that colour packages install, for the colour-management tests.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// The bytes of the first installed profile (by path, under /usr/share/color)
// of a device class whose data space is Space as its header spells it
// ("GRAY", "RGB ", "CMYK"); empty when there is none.
std::string InstalledProfile(std::string_view Space);

}  // namespace testsupport
