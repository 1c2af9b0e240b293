// A word document written as a DOCX package: WordprocessingML parts for the
// body, headers and footers, styles and settings, the pictures as parts of
// their own, content types and relationships, in a ZIP archive.
#pragma once

#include <string>

#include "platform/office/word_document.h"

namespace platform {

std::string WriteDocxPackage(const TWordDocument& Document);

}  // namespace platform
