// The PDF syntax writer. Every object kind writes itself through Output
// (declared with the objects in pdf_objects.h, defined in pdf_writer.cpp):
// arrays and dictionaries break their lines as the object writer always has,
// and a container that holds itself is cut off rather than followed. The
// token forms below are the ones those objects write, appended to Result.
#pragma once

#include <string>
#include <string_view>

namespace pdf {

// "/" and Name, with white space, delimiters, "#" and the bytes outside
// 33-126 as "#XX".
void WritePDFName(std::string& Result, std::string_view Name);
// "<" and two upper-case hexadecimal digits per byte, then ">".
void WritePDFHexString(std::string& Result, std::string_view Bytes);
// "(" and Bytes with backspace, tab, line feed, form feed, carriage return,
// parentheses and backslashes escaped, then ")".
void WritePDFLiteralString(std::string& Result, std::string_view Bytes);

}  // namespace pdf
