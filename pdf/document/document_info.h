// The document information dictionary and the XMP metadata of an engine
// document, and the information texts the engine API hands out by number.
#pragma once

#include <cstdint>
#include <string>

namespace pdf {

class TPDFDocument;

// How a caller would like a value stored; entries are always written as strings.
enum class TPDFStorageMode { smString, smStream, smCompressedStream };

// The Info entry Key: a string's raw bytes, a stream's decoded bytes, else
// empty. A document without an Info dictionary gets an empty one.
std::string GetRawInfo(TPDFDocument& Doc, const std::string& Key);
// GetRawInfo read as a PDF text string (UTF-16BE or UTF-16LE after a mark,
// else PDFDocEncoding).
std::u16string GetInfo(TPDFDocument& Doc, const std::string& Key);
// A present string takes the bytes; anything else (a stream is emptied first)
// is replaced by a new literal string.
void SetRawInfo(TPDFDocument& Doc, const std::string& Key, const std::string& Value, TPDFStorageMode Mode);
// Value as a PDF text string (PDFDocEncoding when every character has a
// code, else UTF-16BE with its mark), stored by SetRawInfo.
void SetInfo(TPDFDocument& Doc, const std::string& Key, const std::u16string& Value, TPDFStorageMode Mode);

// The catalog's Lang entry as text (a PDF text string like the Info
// entries), else empty. It is not checked to be a language tag.
std::u16string GetLanguage(TPDFDocument& Doc);

// The decoded bytes of the catalog's XMP stream (Type /Metadata, Subtype /XML),
// else empty.
std::string GetMetadata(TPDFDocument& Doc);

// Information by number: 0 the PDF version (bytes above 126 replaced), 1
// Author, 2 Title, 3 Subject, 4 Keywords, 5 Creator, 6 Producer, 7
// CreationDate, 8 ModDate; any other number gives empty text.
std::u16string GetInformation(TPDFDocument& Doc, int32_t Key);
// Writes the entry of information key 1 to 8 (as GetInformation numbers
// them) as a text string; false for any other key.
bool SetInformation(TPDFDocument& Doc, int32_t Key, const std::u16string& Value);

}  // namespace pdf
