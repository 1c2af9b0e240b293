// Paragraph frames in place of text boxes in the Word documents the office
// program writes. It saves every positioned frame of an RTF file as a floating
// text box anchored in the page's one body paragraph; a page of some hundred
// boxes then takes minutes to lay out, and one of several hundred opens blank.
// Paragraphs that carry their own frame position hold the same text at the
// same place and open in a fraction of the time.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Rewrites the main part of a WordprocessingML document (word/document.xml,
// with the prefixes the office program writes): each text box positioned
// against the page, unrotated and holding only paragraphs, becomes those
// paragraphs, each with a frame of the box's position and width (and of its
// height, where the box does not grow with its text) that lets the text
// around it run through, put before the paragraph that anchored the box.
// Boxes side by side on one line share one such paragraph, each after a tab
// to a stop at its own place. Anything else is left as it is. Returns false on XML that cannot be read;
// Replaced counts the text boxes rewritten.
bool TextBoxesToParagraphFrames(std::string& DocumentXml, size_t& Replaced);

// The same over a document package (.docx) on disk, replaced in one step and
// only when it held text boxes to rewrite. False, with Error saying why, when
// the package could not be read or written; the file is then unchanged.
bool TextBoxesToParagraphFramesInPackage(const std::u16string& File, std::string& Error);

}  // namespace platform
