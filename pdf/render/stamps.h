// The built-in drawings of Stamp annotations that come without an appearance
// stream: content text made of cm, rg, m, l, c, h and f* only, a grey shadow
// under filled lettering in a rounded frame.
#pragma once

#include <string>

namespace pdf {

// The content text of the stamp called Name (compared byte for byte); an
// unknown name gives the "Draft" stamp.
std::string GetStampAppearance(const std::string& Name);

}  // namespace pdf
