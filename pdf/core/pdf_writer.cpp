// Writing objects as PDF syntax: the token forms, and the Output of every
// object kind (declared with the objects).
#include "pdf/core/pdf_writer.h"

#include <cstring>
#include <exception>
#include <string>

#include "pdf/core/numbers.h"
#include "pdf/core/pdf_objects.h"
#include "pdf/core/structure.h"

namespace pdf {

namespace {

// Deeper than anything the parser builds; only a container that holds itself gets here.
constexpr int kMaxWriteDepth = 1024;
// An array breaks its line after the item that takes the line past this length.
constexpr size_t kArrayLineLength = 80;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Thrown by CheckDepth to unwind a nesting that is too deep. A dictionary catches it for the entry
// being written; outside a dictionary it ends the writing in Output.
class ETooDeep : public std::exception {
 public:
  const char* what() const noexcept override { return "objects nested too deeply"; }
};

void CheckDepth(int Depth) {
  if (Depth >= kMaxWriteDepth) throw ETooDeep();
}

void AppendHexByte(std::string& Result, unsigned char Byte) {
  Result += kHexDigits[Byte >> 4];
  Result += kHexDigits[Byte & 15];
}

bool NameByteNeedsEscape(unsigned char Byte) {
  // The range tests come first for a reason: strchr also matches the terminating zero, but byte 0
  // is already settled by the first test.
  return Byte <= 32 || Byte >= 127 || std::strchr("#%()/<>[]{}", Byte) != nullptr;
}

// Null means that the byte is written as it is. The carriage return needs its escape because PDF
// readers take a raw one inside a literal string for a line feed.
const char* LiteralEscape(char Byte) {
  switch (Byte) {
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\f': return "\\f";
    case '\r': return "\\r";
    case '(': return "\\(";
    case ')': return "\\)";
    case '\\': return "\\\\";
    default: return nullptr;
  }
}

}  // namespace

void TPDFObject::Output(std::string& Result) const {
  // Output replaces what Result held, whereas the WriteTo methods append to it.
  Result.clear();
  try {
    WriteTo(Result, 0);
  } catch (const std::exception&) {
    // The writer never fails: what was written so far stands.
  }
}

void TPDFNull::WriteTo(std::string& Result, int) const { Result += "null"; }

void TPDFBoolean::WriteTo(std::string& Result, int) const { Result += FValue ? "true" : "false"; }

void TPDFNumeric::WriteTo(std::string& Result, int) const {
  // A number without a structure has no precision setting to ask, so 4 is passed instead.
  Result += PDFFloatToStr(FValue, Owner() != nullptr ? Owner()->PDFPrecNum : 4);
}

void TPDFIndRef::WriteTo(std::string& Result, int) const {
  Result += std::to_string(ObjNum);
  Result += ' ';
  Result += std::to_string(GenNum);
  Result += " R";
}

void WritePDFName(std::string& Result, std::string_view Name) {
  Result += '/';
  for (char c : Name) {
    const auto byte = static_cast<unsigned char>(c);
    // The name "A B" is written as /A#20B.
    if (NameByteNeedsEscape(byte)) {
      Result += '#';
      AppendHexByte(Result, byte);
    } else {
      Result += c;
    }
  }
}

void WritePDFHexString(std::string& Result, std::string_view Bytes) {
  Result += '<';
  for (char c : Bytes) AppendHexByte(Result, static_cast<unsigned char>(c));
  Result += '>';
}

void WritePDFLiteralString(std::string& Result, std::string_view Bytes) {
  Result += '(';
  for (char c : Bytes) {
    if (const char* escape = LiteralEscape(c)) {
      Result += escape;
    } else {
      Result += c;
    }
  }
  Result += ')';
}

void TPDFName::WriteTo(std::string& Result, int) const { WritePDFName(Result, FValue); }

void TPDFString::WriteTo(std::string& Result, int) const {
  if (StringMode == TPDFStringMode::smHex) {
    WritePDFHexString(Result, FValue);
    return;
  }
  WritePDFLiteralString(Result, FValue);
}

void TPDFArray::WriteTo(std::string& Result, int Depth) const {
  CheckDepth(Depth);
  // The line length is counted from this array's bracket or its own last break, not from the start
  // of an enclosing line.
  size_t lineStart = Result.size();
  Result += "[ ";
  for (const TPDFObject* item : Items) {
    WriteChild(item, Result, Depth + 1);
    // A dictionary ends with a line break, which already separates it from the next item.
    if (Result.back() != '\n') Result += ' ';
    if (Result.size() - lineStart > kArrayLineLength) {
      Result += '\n';
      lineStart = Result.size();
    }
  }
  Result += ']';
}

void TPDFDictionary::WriteEntry(std::string& Result, const TPDFEntry& Entry, int Depth) const {
  WriteChild(Entry.Key, Result, Depth + 1);
  Result += ' ';
  WriteChild(Entry.Value, Result, Depth + 1);
}

void TPDFDictionary::WriteTo(std::string& Result, int Depth) const {
  CheckDepth(Depth);
  // A dictionary without a structure is written in the old format, which puts even a single entry
  // on a line of its own.
  const bool oldFormat = Owner() == nullptr || Owner()->OldFormat;
  const bool lineByLine = Entries.size() > 1 || oldFormat;
  Result += "<<";
  Result += lineByLine ? '\n' : ' ';
  for (const TPDFEntry& entry : Entries) {
    const size_t start = Result.size();
    try {
      WriteEntry(Result, entry, Depth);
    } catch (const std::exception&) {
      // Cutting back to the start removes the key together with its unfinished value, so the
      // remaining keys and values stay paired. The marker is a PDF comment, and its line break
      // keeps it from swallowing the next entry or the closing brackets.
      Result.resize(start);
      Result += "% bug \n";
    }
    if (lineByLine && Result.back() != '\n') Result += '\n';
  }
  // A lone entry stays on the line of its brackets, as in << /Length 5 >>, and needs this space
  // before the closing pair.
  if (Entries.size() == 1 && !oldFormat) Result += ' ';
  Result += ">>\n";
}

void TPDFStream::WriteTo(std::string& Result, int Depth) const {
  CheckDepth(Depth);
  // The dictionary's text ends with a line break, so the stream keyword starts a new line without
  // one being added here.
  WriteChild(FDictionary, Result, Depth + 1);
  Result += "stream\n";
  // The bytes go out exactly as held: no filter is applied and no length is worked out at this
  // point.
  Result += FStream;
  Result += "\nendstream";
}

}  // namespace pdf
