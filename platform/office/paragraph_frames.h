// Paragraph frames in place of text boxes in the Word documents the office
// program writes. It saves every positioned frame of an RTF file as a floating
// text box anchored in the page's one body paragraph; a page of some hundred
// boxes then takes minutes to lay out, and one of several hundred opens blank.
// Paragraphs that carry their own frame position hold the same text at the
// same place and open in a fraction of the time.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A text box placed against the page (twips), and the node whose w:p
// children it holds.
struct TFramedBox {
  long long X = 0;
  long long Y = 0;
  long long Width = 0;
  std::optional<long long> Height;  // none: the box grows with its text
  pugi::xml_node Content;
};

// Gives Paragraph a frame at X, Y against the page (twips), of Width (none
// when 0) and of exact Height, that lets the text around it run through.
void SetParagraphFrame(pugi::xml_node Paragraph, long long X, long long Y, long long Width,
                       std::optional<long long> Height);

// Inserts before Anchor the paragraphs of Boxes, each with a frame of its
// box's place; boxes side by side on one line that follow one another in
// Boxes share one paragraph, each after a tab to a stop at its own place, and
// lines of one block of text, one under the other, share one frame (see
// TextBoxesToParagraphFrames).
void InsertFramedParagraphs(const std::vector<TFramedBox>& Boxes, pugi::xml_node Anchor);

// Rewrites the main part of a WordprocessingML document (word/document.xml,
// with the prefixes the office program writes): each text box positioned
// against the page, unrotated and holding only paragraphs, becomes those
// paragraphs, each with a frame of the box's position and width (and of its
// height, where the box does not grow with its text) that lets the text
// around it run through, put before the paragraph that anchored the box.
// Boxes side by side on one line that follow one another in the document,
// from left to right, share one such paragraph, each after a tab to a stop at
// its own place: the document's order is kept. Lines of one block of text
// that follow one another, one under the other, share one frame, each line
// of exact height below the one before and indented to its own left edge.
// Anything else is left as it is. Returns false on XML that cannot be read;
// Replaced counts the text boxes rewritten.
bool TextBoxesToParagraphFrames(std::string& DocumentXml, size_t& Replaced);

// The same over a document package (.docx) on disk, replaced in one step and
// only when it held text boxes to rewrite. False, with Error saying why, when
// the package could not be read or written; the file is then unchanged.
bool TextBoxesToParagraphFramesInPackage(const std::u16string& File, std::string& Error);

}  // namespace platform
