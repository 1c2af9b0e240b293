// The style sheet of the books the ePub writer makes.
#pragma once

#include <string_view>

namespace app {

// UTF-8 text of "main.css".
std::string_view MainCss();

}  // namespace app
