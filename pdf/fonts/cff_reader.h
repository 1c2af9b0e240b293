// The CFF reader: a bare, CID-keyed or OpenType-wrapped CFF program into the
// glyph table, subroutines, font dictionaries and encoding of a charstring
// program. The header, INDEXes, DICTs (turned into PDF dictionaries),
// charsets, encodings and the CID-keyed structures are read here; every
// offset is taken from the start of the CFF data and checked against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/core/pdf_objects.h"
#include "pdf/core/structure.h"
#include "pdf/fonts/charstring_program.h"
#include "platform/runtime/stream.h"

namespace pdf {

class TPDFCFFReader {
 public:
  // The dictionaries read from the program live in Structure; the glyphs go
  // into Program.
  TPDFCFFReader(TPDFStructure& Structure, TPDFCharStringProgram& Program) : FStructure(Structure), FProgram(Program) {}

  // The CFF program from the stream's position, through an OpenType wrapper
  // when there is one; false only for an OpenType file without a CFF table.
  static bool ReadProgramBytes(platform::TStream& Stream, std::string& Data);
  // Seeks Stream to the CFF table of the OpenType file it holds, when there
  // is one.
  static void SeekOpenTypeCFF(platform::TStream& Stream);

  // Reads the CFF program; ForceCID treats it as CID-keyed even without ROS.
  void Read(std::string Data, bool ForceCID);

 private:
  void ReadCFFFont(const std::string& TopDict);
  TPDFDictionary* ParseDict(std::string_view Bytes, bool Private);
  TPDFDictionary* ReadPrivateDict(const TPDFDictionary* Dict, size_t& Offset);
  bool SubrsOffset(const TPDFDictionary* Dict, size_t& Offset);
  std::string SIDToName(int32_t SID) const;
  void SetPredefinedCharset(const TCharStringList& CharStrings);
  void ReadCustomCharset(size_t Offset, TCharStringList& CharStrings);
  void ReadCustomEncoding(size_t Offset);
  void ReadFDSelect(size_t Offset, int32_t GlyphCount);
  void ReadFDArray(size_t Offset);

  TPDFStructure& FStructure;
  TPDFCharStringProgram& FProgram;
  bool FForceCIDFont = false;
  // The CFF program while it is read, and its String INDEX.
  std::string FCFFData;
  TCharStringList FCFFStrings;
};

}  // namespace pdf
