// The PDF syntax parser: one object (and the objects it contains) read from
// PDF text into a structure, which owns them. TPDFStructure::Decode and
// DecodeWithLength are its entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pdf {

class TPDFDictionary;
class TPDFName;
class TPDFObject;
class TPDFStructure;

// One parse: the source text, the position in it and the structure that
// receives the objects. Positions are 0-based here.
class TPDFParser {
 public:
  TPDFParser(TPDFStructure& Structure, std::string_view Text) : FStructure(Structure), T(Text), N(Text.size()) {}

  size_t Position() const { return P; }

  // Skips whitespace and comments, never the last character of the text.
  void Skip();

  // The object at P, or null (P unchanged) when none starts there.
  TPDFObject* ParseObject(int Depth);

 private:
  // A keyword is followed by the end of the text, whitespace or a delimiter; P moves past it.
  bool MatchesKeyword(std::string_view Word);

  TPDFObject* ParseDictionary(int Depth);

  // A repeated key keeps its first place and takes the later key object and value.
  static void StoreEntry(TPDFDictionary* Dict, TPDFName* Key, TPDFObject* Value,
                         std::unordered_map<std::string_view, int32_t>& Index);

  TPDFObject* ParseArray(int Depth);

  // The "R" characters up to the end of the array (or the next nested one), so
  // that /Kids and /Annots arrays grow without repeated reallocation.
  int32_t CountReferencesAhead() const;

  // Scans a number from From (a sign, point or digit): digits and at most one
  // point. Returns its text with a bare point completed by "0".
  std::string ScanNumber(size_t From, size_t& End, bool& HasPoint) const;

  // "N G R" is a reference; anything else leaves only the first number read.
  TPDFObject* ParseNumberOrReference();

  TPDFObject* ParseLiteralString();

  TPDFObject* ParseHexString();

  TPDFObject* ParseName();

  TPDFStructure& FStructure;
  std::string_view T;
  size_t N;
  size_t P = 0;
  size_t FUnclosedString = std::string_view::npos;
};

}  // namespace pdf
