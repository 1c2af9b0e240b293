// RTF read into a word-processing document, for the DOCX our own layer
// writes. It understands the control words our RTF writer emits (frames,
// pictures, drawing objects, tables, paragraphs, fields, bookmarks, page
// setup, headers and footers) and no others: a file holding another word is
// one it cannot promise to carry whole, and is left to the office program.
#pragma once

#include <istream>
#include <stop_token>
#include <string>

#include "platform/office/word_document.h"

namespace platform {

// False, with Why naming the first word or construct not understood, when
// Bytes are not RTF in that set, or with Why "interrupted" once Stop is
// requested; Document is then incomplete.
bool ReadRtfDocument(const std::string& Bytes, TWordDocument& Document, std::string& Why, std::stop_token Stop = {});

// The same from a stream read a block at a time, for documents too long to
// hold whole: Document receives the document's own settings (default tab
// and font, summary) and Sink its pictures and sections as they are read.
bool ReadRtfDocument(std::istream& In, TWordDocument& Document, TWordDocumentSink& Sink, std::string& Why,
                     std::stop_token Stop = {});

}  // namespace platform
