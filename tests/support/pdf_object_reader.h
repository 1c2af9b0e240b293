// A minimal reader of a whole PDF file for tests that need its trailer and a
// few objects without the engine document: objects are found by scanning for
// "N G obj", the trailer as the last "trailer" dictionary or else the
// dictionary of the cross-reference stream the last startxref points at. Objects inside object streams are not
// found. Nothing is decrypted.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pdf/core/structure.h"

namespace testsupport {

class PdfObjectReader {
 public:
  explicit PdfObjectReader(std::string Bytes);

  pdf::TPDFStructure& Structure() { return FStructure; }
  // Null when the file has neither kind of trailer.
  pdf::TPDFDictionary* Trailer();
  // Object Num, parsed once (a stream with its raw data); null when absent.
  pdf::TPDFObject* Object(int Num);
  int Generation(int Num) const;
  // The numbers of the objects found, ascending.
  std::vector<int> ObjectNumbers() const;

 private:
  struct Location {
    int Gen = 0;
    size_t Body = 0;  // just after "obj"
  };
  void IndexObjects();
  pdf::TPDFObject* ParseAt(size_t Body, int Depth);
  std::string StreamData(const pdf::TPDFDictionary* Dict, size_t After, int Depth);
  pdf::TPDFObject* ObjectAtDepth(int Num, int Depth);

  std::string FBytes;
  pdf::TPDFStructure FStructure;
  std::map<int, Location> FLocations;
  std::map<int, pdf::TPDFObject*> FParsed;
};

}  // namespace testsupport
