/*
 * Builds a PDF as one growing string and formats the pieces that go into it. Append and Object
 * return the offset at which their bytes start, which the caller passes on to ClassicEntry,
 * StreamEntry or StartXRef. Offsets and numbers are written as given, so a test can also produce a
 * damaged file.
 */
#include "tests/support/pdf_assembler.h"

#include <cstdio>

#include "pdf/core/flate.h"

namespace testsupport {

int64_t PdfAssembler::Append(const std::string& bytes) {
  const int64_t at = Size();
  FText += bytes;
  return at;
}

int64_t PdfAssembler::Object(int num, const std::string& body, int gen) {
  return Append(std::to_string(num) + " " + std::to_string(gen) + " obj\n" + body + "\nendobj\n");
}

void PdfAssembler::StartXRef(int64_t pos) { FText += "startxref\n" + std::to_string(pos) + "\n%%EOF\n"; }

std::string ClassicEntry(int64_t offset, int gen, char type, const std::string& eol) {
  char line[32];
  // The text is 18 characters for values that fit their fields, so a two-byte line end makes the
  // standard 20.
  std::snprintf(line, sizeof line, "%010lld %05d %c", static_cast<long long>(offset), gen, type);
  return line + eol;
}

std::string StreamEntry(const std::vector<int>& widths, const std::vector<uint64_t>& fields) {
  std::string out;
  for (size_t k = 0; k < widths.size(); ++k) {
    // Widths 1, 2, 1 with fields 1, 300, 0 give 01 01 2C 00; a zero width writes nothing.
    for (int b = widths[k] - 1; b >= 0; --b) out += static_cast<char>((fields[k] >> (8 * b)) & 0xFF);
  }
  return out;
}

std::string StreamBody(const std::string& dict, const std::string& data) {
  // The length covers the data alone, not the line end before endstream.
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string PngUpRows(const std::string& data, int columns) {
  std::string out;
  std::string previous(static_cast<size_t>(columns), '\0');
  // Columns must be positive and the data a whole number of rows.
  for (size_t row = 0; row < data.size(); row += static_cast<size_t>(columns)) {
    out += '\x02';
    for (int c = 0; c < columns; ++c) {
      const char byte = data[row + static_cast<size_t>(c)];
      // Differences wrap at 256 and the first row is taken against zeros: rows 10 20 and 11 25
      // become 2 10 20 and 2 1 5.
      out += static_cast<char>(byte - previous[static_cast<size_t>(c)]);
      previous[static_cast<size_t>(c)] = byte;
    }
  }
  return out;
}

std::string ObjectStreamBody(const std::vector<std::pair<int, std::string>>& members, bool compress) {
  std::string pairs;
  std::string objects;
  for (const auto& [number, text] : members) {
    // The offset is read before the text is added and counts from /First: members 4 "12" and 5
    // "<<>>" give "4 0 5 3 " and a /First of 8.
    pairs += std::to_string(number) + " " + std::to_string(objects.size()) + " ";
    objects += text + "\n";
  }
  const std::string dict = "/Type /ObjStm /N " + std::to_string(members.size()) + " /First " +
                           std::to_string(pairs.size()) + (compress ? " /Filter /FlateDecode" : "");
  const std::string data = pairs + objects;
  return StreamBody(dict, compress ? pdf::FlateEncodeString(data) : data);
}

}  // namespace testsupport
