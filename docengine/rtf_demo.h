// A fixed three-page document drawn through the RTF writer with the calls a
// PDF conversion makes: a custom page size, runs of text and pictures.
#pragma once

#include "docengine/rtf_engine.h"

namespace de {

// Sets up Engine as a conversion does (page size, margins, image settings,
// hyperlinks; the output target is the caller's) and writes the document.
void WriteDemoDocument(TdeRTFEngine& Engine);

}  // namespace de
