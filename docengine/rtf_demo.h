// A fixed ten-page document drawn through the RTF writer, over a background
// picture: three pages with the calls a PDF conversion makes (a custom page
// size, runs of text and pictures, one of them written as PNG), then
// formatted paragraphs, a text box, tab blocks, a bookmark and a table with
// a title row and a picture running over two pages, then a page of every
// shape with its pen and brush, a page of tagged text, a right-to-left line
// and a picture handed over as a stream, a page of text, pictures and shapes
// drawn on the page canvas with a Windows metafile played into a rectangle,
// and rich text from a stream and from a file flowing over two pages, with
// the page number and count in the footer.
#pragma once

#include "docengine/rtf_engine.h"

namespace de {

// Sets up Engine as a conversion does (page size, margins, image settings,
// hyperlinks; the output target is the caller's) and writes the document.
void WriteDemoDocument(TdeRTFEngine& Engine);

}  // namespace de
