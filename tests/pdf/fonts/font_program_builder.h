// Small Type 1 and CFF font programs written in code for the decoder tests
// and the fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A charstring written number by number and operator by operator. Numbers
// use the short forms shared by Type 1 and Type 2; Big uses the long form
// of the charstring type (Type 1: 255 and 32 bits; Type 2: 28 and 16 bits).
class CharString {
 public:
  CharString& N(int32_t Value);
  CharString& Big(int32_t Value, bool Type2);
  // Type 2 only: 255 and a 16.16 fixed-point value.
  CharString& Fixed(double Value);
  CharString& Op(int32_t Code);
  CharString& Esc(int32_t Code);
  CharString& Raw(const std::string& Bytes);
  const std::string& Bytes() const { return FBytes; }

 private:
  std::string FBytes;
};

// Type 1 encryption of Plain with Key, after Leading zero bytes.
std::string Type1Encrypt(const std::string& Plain, uint16_t Key, int Leading);

struct Type1Font {
  // Names the Private dictionary gives its procedures.
  std::string RD = "RD", ND = "ND", NP = "NP";
  std::string EncodingText = "/Encoding StandardEncoding def";
  std::string PrivateExtra;                                      // e.g. "/lenIV 4 def"
  int LenIV = 4;                                                 // leading bytes written before each charstring
  std::vector<std::string> Subrs;                                // plain charstrings
  std::vector<std::pair<std::string, std::string>> CharStrings;  // name, plain charstring

  std::string ClearText() const;
  std::string PrivatePlainText() const;
  // The enciphered private portion (binary eexec).
  std::string EncryptedPortion() const;
  std::string FixedPortion() const;
  // The three portions as PFB segments.
  std::string Pfb() const;
};

struct CFFFont {
  std::vector<std::string> Glyphs;  // Type 2 charstrings, glyph 0 first
  // Custom charset (format 0): SIDs, or CIDs when CID-keyed, of glyphs 1...
  std::vector<int32_t> Charset;
  std::vector<std::string> Strings;  // String INDEX
  std::vector<std::string> GlobalSubrs;
  std::vector<std::string> LocalSubrs;
  bool CIDKeyed = false;
  std::vector<std::vector<std::string>> FontDictSubrs;  // FDArray, CID-keyed only
  std::vector<uint8_t> FDSelect;                        // format 0, one per glyph
  std::string Encoding;                                 // custom encoding bytes, empty for none
  std::string TopExtra;                                 // DICT bytes put first in the Top DICT

  std::string Build() const;
};

// CFF INDEX of the objects, offsets of OffSize bytes.
std::string CFFIndex(const std::vector<std::string>& Objects, int OffSize = 4);
// A DICT integer in its five-byte form.
std::string CFFInt(int32_t Value);

}  // namespace testsupport
