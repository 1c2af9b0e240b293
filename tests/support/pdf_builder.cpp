/*
 * Keeps object bodies in a map by number and writes them out in ascending order. Build notes each
 * object's offset in FOffsets, from which it writes the cross-reference table and OffsetOf later
 * answers, so OffsetOf needs a Build first.
 */
#include "tests/support/pdf_builder.h"

#include <cstdio>

namespace testsupport {

void PdfBuilder::SetObject(int number, const std::string& body) { FObjects[number] = body; }

void PdfBuilder::SetStream(int number, const std::string& dict, const std::string& data) {
  FObjects[number] = "<< /Length " + std::to_string(data.size()) + (dict.empty() ? "" : " " + dict) + " >>\nstream\n" +
                     data + "\nendstream";
}

int PdfBuilder::AddObject(const std::string& body) {
  // One past the highest number, so gaps are not reused: after 1 and 5 comes 6.
  const int number = FObjects.empty() ? 1 : FObjects.rbegin()->first + 1;
  FObjects[number] = body;
  return number;
}

std::string PdfBuilder::Build() const {
  std::string out = FHeader;
  FOffsets.clear();
  for (const auto& [number, body] : FObjects) {
    FOffsets[number] = static_cast<long>(out.size());
    out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  // Entry 0 counts too: objects 1 and 3 give a size of 4, with entry 2 free.
  const int size = FObjects.empty() ? 1 : FObjects.rbegin()->first + 1;
  const long xref = static_cast<long>(out.size());
  out += "xref\n0 " + std::to_string(size) + "\n";
  char line[32];
  for (int n = 0; n < size; ++n) {
    const auto it = FOffsets.find(n);
    // Entry 0 heads the free list with generation 65535; other gaps get 0.
    if (it == FOffsets.end())
      std::snprintf(line, sizeof line, "%010d %05d f\r\n", 0, n == 0 ? 65535 : 0);
    else
      std::snprintf(line, sizeof line, "%010ld 00000 n\r\n", it->second);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(size) + (FTrailer.empty() ? "" : " " + FTrailer) + " >>\n";
  out += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

long PdfBuilder::OffsetOf(int number) const {
  // Gives -1 for a number absent from the last build.
  const auto it = FOffsets.find(number);
  return it == FOffsets.end() ? -1 : it->second;
}

}  // namespace testsupport
