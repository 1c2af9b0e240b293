// Writes small PDF files for tests: numbered objects, a trailer and a
// cross-reference table whose offsets are right.
#pragma once

#include <map>
#include <string>

namespace testsupport {

class PdfBuilder {
 public:
  // Sets object `number` to `body` (the text between "obj" and "endobj").
  void SetObject(int number, const std::string& body);
  // Adds a stream object with a /Length entry; `dict` holds further entries.
  void SetStream(int number, const std::string& dict, const std::string& data);
  // Adds the next free object number with `body`; returns its number.
  int AddObject(const std::string& body);
  // Entries of the trailer dictionary beside /Size, e.g. "/Root 1 0 R".
  void SetTrailer(const std::string& entries) { FTrailer = entries; }
  void SetHeader(const std::string& header) { FHeader = header; }

  // The whole file. Free numbers between used ones get free entries.
  std::string Build() const;
  // Byte offset of object `number` in the last Build() result.
  long OffsetOf(int number) const;

 private:
  std::map<int, std::string> FObjects;
  std::string FTrailer;
  std::string FHeader = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  mutable std::map<int, long> FOffsets;
};

}  // namespace testsupport
