// A PostScript-outline font program as its loaders leave it and its
// charstring interpreters read it: the glyphs by name, the subroutines, the
// font dictionaries of a CID-keyed program, and the encoding. The Type 1
// decoder and the CFF reader fill it; the interpreters only read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/core/font_const.h"

namespace pdf {

// Font-dictionary index of each glyph of a CID-keyed CFF program.
using TFDSelect = std::vector<int32_t>;
// Charstrings or subroutines in index order.
using TCharStringList = std::vector<std::string>;

struct TPDFCharStringProgram {
  void AddCharString(const std::string& Name, std::string Value);
  void ClearCharStrings();
  // Exact name first; a "GID:" name then tries "CID:" with the same number
  // and last the glyph index itself. -1 when none matches.
  int32_t FindCharString(const std::string& Name) const;
  // The font dictionary of glyph Index of a CID-keyed program, else -1.
  int32_t FontDictOf(int32_t Index) const;
  int32_t CharStringCount() const { return static_cast<int32_t>(CharStringNames.size()); }

  // Type 1: the Subrs entries (still enciphered) and their numbers; CFF: the
  // local Subrs INDEX of the top font, numbered by position.
  TCharStringList Subrs;
  std::vector<int32_t> SubrNumbers;
  TCharStringList GlobalSubrs;
  // Local Subrs of each FDArray font dictionary; dictionaries naming the same
  // INDEX share one list.
  std::vector<std::shared_ptr<const TCharStringList>> CIDSubrs;
  TFDSelect CIDSelect;
  std::vector<std::string> CharStringNames;
  TCharStringList CharStringValues;
  // First index of each name of CharStringNames.
  std::unordered_map<std::string, int32_t> CharStringIndex;
  int32_t CharStringType = 1;
  TPDFCharsetNames Encoding;
  double FontMatrixScaling = 1.0;
  bool IsCIDFont = false;
};

}  // namespace pdf
