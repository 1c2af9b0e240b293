/*
 * Adds brackets to the name before searching the list, so part of a listed name does not match.
 */
#include "pdf/core/common_names.h"

#include <string>

namespace pdf {

bool IsCommonName(std::string_view Name) {
  std::string bracketed;
  bracketed.reserve(Name.size() + 2);
  bracketed += '[';
  bracketed += Name;
  bracketed += ']';
  return kCommonNames.find(bracketed) != std::string_view::npos;
}

}  // namespace pdf
