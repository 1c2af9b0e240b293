// The glyph drawer of embedded PostScript-outline font programs: Type 1
// programs (PFB files and the three portions of a FontFile stream) and CFF
// programs (bare, CID-keyed, or wrapped in an OpenType "OTTO" file).
//
// The decoder is the face of three parts: it loads Type 1 programs and
// interprets their charstrings itself, reads CFF programs through the CFF
// reader (cff_reader.h) and interprets their charstrings through the Type 2
// interpreter (type2_interpreter.h); all three share one charstring program
// (charstring_program.h).
//
// Both charstring interpreters translate a glyph into one list of textual
// drawing operations (CharStack), for example "rmoveto(10,20)" or
// "rrcurveto(1,2,3,4,5,6) rr"; RenderToCanvas replays that list into a shape,
// keeps the shape per glyph name and draws it through the caller's matrix.
// A decoder serves one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/font_const.h"
#include "pdf/core/pdf_objects.h"
#include "pdf/core/structure.h"
#include "pdf/fonts/charstring_ops.h"
#include "pdf/fonts/charstring_program.h"
#include "pdf/fonts/font_rasterizer.h"
#include "pdf/graphics/generic_shape.h"
#include "platform/runtime/stream.h"

namespace pdf {

class TPDFType1Decoder : public TPDFFontRasterizer {
 public:
  TPDFType1Decoder();
  ~TPDFType1Decoder() override;
  TPDFType1Decoder(const TPDFType1Decoder&) = delete;
  TPDFType1Decoder& operator=(const TPDFType1Decoder&) = delete;

  // Type 1 loading. The PFB loaders read segments of marker 128: the first
  // three segments become the clear-text, encrypted and fixed-content
  // portions; false on a bad marker or a short read.
  bool LoadPFBFromStream(platform::TStream& Stream);
  bool LoadPFBFromString(const std::string& Source);
  bool LoadPFBFromFile(const std::u16string& FileName);
  // Cuts the decoded FontFile stream by Length1, Length2 and Length3; the
  // portions are kept even when the result is false (a length did not match).
  bool LoadPFBFromPDFStream(TPDFStream& Stream);
  // The clear-text PostScript font dictionary as a PDF dictionary (FontDict),
  // with the built-in encoding taken from it.
  bool DecodeFontDict();
  // Deciphers the private portion and collects its Subrs and CharStrings.
  bool DecodeEncryptedPortion();
  // The eexec plaintext of the encrypted portion less lenIV leading bytes.
  std::string DecryptedEncryptionPortion() const;

  // CFF loading. LoadCFFFromStream reads from the stream's position; it is
  // false only for an OpenType file without a CFF table.
  bool LoadCFFFromStream(platform::TStream& Stream);
  bool LoadCFFFromPDFStream(TPDFStream& Stream);
  // Seeks Stream to the CFF table of the OpenType file it holds, when there
  // is one; always false.
  bool LoadOpenTypeFromStream(platform::TStream& Stream);
  // Treats the next CFF program as CID-keyed even without ROS.
  void ForceCIDFont();

  TPDFCharsetNames GetEncoding() const { return FProgram.Encoding; }
  // Empty outside 0..CharStringCount()-1.
  std::string GetCharStringName(int32_t Index) const;
  // Fills CharStack with the glyph's operation list, interpreting it once
  // per name; false when the glyph has no charstring.
  bool DecodeCharstring(const std::string& Name);
  bool DecodeType1Charstring(const std::string& Name);
  bool DecodeType2Charstring(const std::string& Name);

  // RX and RY place the glyph's origin in glyph units of 1/1000 em; they are
  // read, never written. True when the glyph's operations reached endchar.
  bool RenderToCanvas(double& RX, double& RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                      const std::string& CharName) override;
  double FontMatrixScaling() override { return FProgram.FontMatrixScaling; }

  int32_t CharStringCount() const { return FProgram.CharStringCount(); }
  const std::string& ClearTextPortion() const { return FClearTextPortion; }
  const std::string& EncryptedPortion() const { return FEncryptedPortion; }
  const std::string& FixedContentPortion() const { return FFixedContentPortion; }
  TPDFDictionary* FontDict() const { return FFontDict; }
  TPDFArray* FontBBox() const { return FFontBBox; }
  const std::vector<std::string>& CharStack() const { return FCharStack; }
  bool IsCIDFont() const { return FProgram.IsCIDFont; }
  int32_t LenIV() const { return FLenIV; }
  // Type 1: the Subrs entries collected so far (still enciphered).
  int32_t SubrCount() const { return static_cast<int32_t>(FProgram.Subrs.size()); }

 private:
  struct TType1State;
  using TRunEnd = charstring::TRunEnd;
  struct TCachedOperations {
    std::vector<std::string> Operations;
    bool Found = false;
  };
  struct TCachedShape {
    TPDFGenericShape Shape;
    bool Drawn = false;  // the replay reached endchar
  };

  // Type 1 (type1_decoder.cpp).
  std::vector<std::string> TokenizePostScript(std::string_view Text);
  std::string DecryptPortion(std::string_view Data, uint16_t Key, int32_t Drop) const;
  std::string DecryptCharString(const std::string& Data) const;
  void ApplyFontDictionary(TPDFDictionary* Dict);

  // Type 1 charstrings, the caches and the replay (type1_decoder_charstrings.cpp).
  void ReplayOperations(TPDFGenericShape& Shape, bool& Complete) const;
  TRunEnd RunType1(TType1State& S, const std::string& Plain, int32_t Level);
  bool Type1Operator(TType1State& S, int32_t Op, const std::string& Plain, size_t& Pos, int32_t Level, TRunEnd& End);
  void Type1Escape(TType1State& S, int32_t Op);
  void Type1Seac(TType1State& S);
  void Type1OtherSubr(TType1State& S);
  const std::string* FindSubr(int32_t Number) const;

  // The step limit of the next glyph, and the charge for the last one.
  int64_t GlyphStepLimit() const;
  void ChargeGlyph(int64_t Steps);
  // Keeps the caches within a fixed budget so that a hostile font cannot
  // exhaust memory one glyph at a time.
  bool CacheHasRoom(size_t Bytes);

  TPDFCharStringProgram FProgram;
  std::unique_ptr<TPDFStructure> FStructure;
  TPDFDictionary* FFontDict = nullptr;
  std::string FClearTextPortion;
  std::string FEncryptedPortion;
  std::string FFixedContentPortion;
  std::vector<std::string> FCharStack;
  std::string FRD = "RD";
  std::string FND = "ND";
  std::string FNP = "NP";
  TPDFArray* FFontBBox = nullptr;
  std::map<std::string, TCachedOperations, std::less<>> FDecodedCharStrings;
  bool FForceCIDFont = false;
  int32_t FLenIV = 0;
  std::map<std::string, std::unique_ptr<TCachedShape>, std::less<>> FCharShapes;
  size_t FCacheBytes = 0;
  int64_t FWorkLeft;
};

}  // namespace pdf
