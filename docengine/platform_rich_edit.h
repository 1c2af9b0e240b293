// The platform's rich-edit control behind the engine's interface. It lives
// apart from the engine's rich-text drawing so that only a program that hands
// it to an engine links the GUI toolkit the control lays text out with.
#pragma once

#include <memory>

#include "docengine/rich_text.h"

namespace de {

// A new platform control, or null where it cannot run in this process.
std::unique_ptr<TdeLoadableRichEdit> CreatePlatformRichEdit();

}  // namespace de
