// Rich text read into paragraphs of styled runs, as the rich-edit control
// loads it. RTF is read for what a plain layout of its text shows: the font
// and colour tables, character formatting (font, size, bold, italic,
// underline, strike-out, colour, hidden text), paragraph alignment, breaks
// and tabs, special characters, \' and \u escapes, and groups. Pictures,
// objects, headers and other destinations are passed over. Bytes that do not
// begin as RTF does are plain text in code page 1252.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/graphics_types.h"

namespace platform {

enum class TRichTextAlignment { taLeft, taCenter, taRight, taJustify };

// Text in one format. Line breaks within a paragraph are U+2028; the font's
// height is its em height in screen pixels.
struct TRichTextRun {
  std::u16string Text;
  TFont Font;
  bool operator==(const TRichTextRun&) const = default;
};

struct TRichTextParagraph {
  TRichTextAlignment Alignment = TRichTextAlignment::taLeft;
  std::vector<TRichTextRun> Runs;
  bool operator==(const TRichTextParagraph&) const = default;
};

// Text in a format that no control word changed: the control's font.
TFont DefaultRichTextFont();

// At least one paragraph. Malformed RTF gives what was read up to the fault;
// a text past the bounds of a readable document (nesting, paragraphs, runs,
// characters) ends at the bound.
std::vector<TRichTextParagraph> ReadRichText(const std::string& Bytes);

}  // namespace platform
