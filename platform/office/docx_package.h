// A word document written as a DOCX package: WordprocessingML parts for the
// body, headers and footers, styles and settings, the pictures as parts of
// their own, content types and relationships, in a ZIP archive.
#pragma once

#include <stop_token>
#include <string>

#include "platform/office/word_document.h"

namespace platform {

// The package's bytes; empty once Stop is requested, whose request is looked
// at often enough that a large document stops within a fraction of a second.
std::string WriteDocxPackage(const TWordDocument& Document, std::stop_token Stop = {});

}  // namespace platform
