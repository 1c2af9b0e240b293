// Writes PDF files piece by piece for tests of cross-reference reading and
// repair: objects, classic tables, cross-reference streams and object streams
// at known offsets, in any order and in any state of damage.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class PdfAssembler {
 public:
  explicit PdfAssembler(std::string header = "%PDF-1.7\n") : FText(std::move(header)) {}

  // Appends raw bytes; returns their offset.
  int64_t Append(const std::string& bytes);
  // Appends "num gen obj\n" body "\nendobj\n"; returns the object's offset.
  int64_t Object(int num, const std::string& body, int gen = 0);
  // Appends "startxref\n" pos "\n%%EOF\n".
  void StartXRef(int64_t pos);

  int64_t Size() const { return static_cast<int64_t>(FText.size()); }
  const std::string& Text() const { return FText; }

 private:
  std::string FText;
};

// One classic entry: "nnnnnnnnnn ggggg t" and the line end (2 bytes, or 1 for 19-byte entries).
std::string ClassicEntry(int64_t offset, int gen, char type, const std::string& eol = "\r\n");

// The big-endian fields of one cross-reference stream entry.
std::string StreamEntry(const std::vector<int>& widths, const std::vector<uint64_t>& fields);

// A stream object body: "<< dict /Length n >>\nstream\n" data "\nendstream".
std::string StreamBody(const std::string& dict, const std::string& data);

// Rows of Columns bytes encoded with the PNG Up predictor (each row prefixed by 2).
std::string PngUpRows(const std::string& data, int columns);

// An object stream body holding (number, text) members; Flate-compressed when asked.
std::string ObjectStreamBody(const std::vector<std::pair<int, std::string>>& members, bool compress);

}  // namespace testsupport
