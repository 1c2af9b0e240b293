// The font collection of one rendering or extraction pass: it analyses each
// font dictionary a page's content selects into a font record (glyph names,
// widths, Unicode texts, CID data and the rasterizer that draws the glyphs),
// keeps the records by object number for the life of the pass, and answers
// the code and Unicode questions of the current record.
//
// Every entry that may be an indirect reference is resolved before its type
// is tested, and every stream reached through a reference is decoded between
// the decryption hook and the encryption hook. A font program that cannot be
// used is replaced by an installed font chosen from the font's name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/core/cmap.h"
#include "pdf/core/font_const.h"
#include "pdf/core/pdf_objects.h"
#include "pdf/fonts/cid_widths.h"
#include "pdf/fonts/font_rasterizer.h"
#include "pdf/fonts/font_store.h"
#include "pdf/fonts/glyph_texts.h"
#include "pdf/fonts/installed_font_cache.h"
#include "pdf/fonts/to_unicode_map.h"
#include "platform/runtime/fonts.h"

namespace pdf {

// A font box in whole units: Left = llx, Top = ury, Right = urx, Bottom = lly.
struct TPDFFontBound {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

// What the renderer and text extraction read of one font. Records are held
// through shared pointers; what is kept of a record elsewhere (its glyph
// masks) follows its life through a weak one.
struct TPDFFontCollectionData : std::enable_shared_from_this<TPDFFontCollectionData> {
  // The font's object number; 0 for a font given as a direct dictionary.
  int32_t ObjNum = 0;
  // Simple fonts: the advance of each code in 1/1000 of the text size (a
  // Type 3 font's in its glyph space).
  TPDFCharsetWidths Widths{};
  // CID fonts: vertical origin offset and vertical advance (DW2).
  int32_t DW2_v = 0;
  int32_t DW2_w1 = 0;
  // CID fonts: the vertical metrics of single CIDs (W2), in place of DW2.
  TPDFCIDVerticalMetrics W2;
  // The name reported with the font's text.
  std::string FontName;
  // The glyph drawer; null when none was made.
  std::unique_ptr<TPDFFontRasterizer> Rasterizer;
  // Simple fonts: the glyph name of each code (see ParseGlyphName).
  TPDFCharsetNames Encoding;
  bool IsComposite = false;
  // CID fonts: the widths by CID; null for simple fonts.
  std::unique_ptr<TPDFCIDWidths> CIDWidths;
  // The widths are the built-in table's, which is measured per Unicode
  // character rather than per CID.
  bool CIDWidthsByCharacter = false;
  double Ascent = 0;
  double Descent = 0;
  TPDFFontBound Bound;
  // Simple fonts: the Unicode text of each code.
  TPDFCharsetWide DisplayCSW;
  // The entries of the font's ToUnicode map, then those of the embedded maps
  // it uses; empty without one.
  TPDFCMap DisplayCS2;
  // The predefined CMap the ToUnicode map uses ("usecmap") for the codes
  // its own entries do not cover; empty for none.
  std::string DisplayCS2Base;
  int32_t FirstChar = 0;
  int32_t LastChar = 0;
  // CID fonts: two bytes per code, big-endian, at offset 2 x code: glyph
  // numbers, or Unicode values when an installed CJK font stands in.
  std::string CIDToGIDMap;
  // The glyph a code of a composite font draws: its word of CIDToGIDMap
  // when the map holds one, else the code itself.
  uint32_t GlyphOfCode(uint16_t Code) const;
  // Composite fonts whose codes would read as themselves: the texts of the
  // glyphs of their TrueType program, which the codes read as in their
  // place; empty otherwise.
  TPDFGlyphTexts GlyphTexts;
  // The font's codes are one byte each.
  bool SingleByteCMap = false;
  // Composite fonts: the embedded CMap writes vertically (WMode 1).
  bool VerticalCMap = false;
  // Composite fonts: the name of the Type 0 font's encoding, for example
  // "Identity-H"; empty for an embedded CMap.
  std::string CIDEncoding;
  // CID fonts: Registry-Ordering-Supplement, for example "Adobe-Japan1-4".
  std::string CIDSystemInfo;
  // The installed font that draws the glyphs in place of the document's
  // program; nothing when the document's own program (or none) is used, and
  // when a stand-in (TPDFStandInRasterizer) chooses it at the first glyph.
  std::optional<platform::Font> SystemFont;
  // SystemFont, or the font the stand-in chooses (now, if not yet).
  std::optional<platform::Font> DrawingFont() const;
  // A composite font whose CMap writes down the page (a predefined one whose
  // name ends in -V, or an embedded one of WMode 1): each glyph stands below
  // the one before.
  bool IsVertical() const;
  // The glyph names depend on whether the pass feeds the text funnel (a
  // symbolic TrueType font), so the record serves passes of its kind only.
  bool PassSpecific = false;
};

class TPDFFontCollection {
 public:
  TPDFFontCollection() = default;
  TPDFFontCollection(const TPDFFontCollection&) = delete;
  TPDFFontCollection& operator=(const TPDFFontCollection&) = delete;
  ~TPDFFontCollection();

  // Makes the font of Ref current: the record analysed before under its
  // object number (by this pass, else by another pass sharing Store), else a
  // new analysis keyed by it.
  void GetFontData(TPDFIndRef* Ref);
  // Makes the record of ObjNum current when there is one; otherwise the
  // current record stays.
  void FastGetFontData(int32_t ObjNum);
  // Makes the font given as a direct dictionary current: the record analysed
  // before from a dictionary of the same text, else a new analysis. A page
  // that switches between direct fonts at every string would otherwise add
  // a record per string.
  void GetFontDataFromDict(TPDFDictionary* Dict);
  // Analyses one font dictionary (or a reference to one) and appends its
  // record; ParentDict is the Type 0 font when its descendant is analysed.
  // The index of the record, which for a Type 0 font is its descendant's,
  // completed as the composite font's record.
  int32_t AnalyseFont(TPDFObject* RefOrDict, TPDFDictionary* ParentDict);

  // The codes of a shown string under the current record.
  void GetCodeList(const std::string& Text, TZadevORECodeList& CodeList) const;
  // The Unicode text of one code of the current record; may be empty.
  std::u16string GetWideMap(int32_t CharCode) const;
  // GetWideMap as extracted text shows it: control characters read as
  // blanks (they would otherwise reach text runs and the files written from
  // them raw), and a code of a composite record without text reads as a
  // blank too, so that it parts words rather than joining them.
  std::u16string GetShownText(int32_t CharCode) const;
  // The advance of one code of the current composite record in 1/1000 em:
  // the width of the code's CID, reached through the font's CMap (a CMap
  // whose CIDs are not known leaves the code as its own CID), or for the
  // built-in width table the width of the code's character. Nothing when
  // the record has no width for it.
  std::optional<int32_t> GetCIDWidth(uint16_t Code) const;
  // The W2 metrics of a code of the current composite record; none when
  // DW2 stands for it.
  std::optional<TPDFCIDVerticalMetric> GetCIDVerticalMetric(uint16_t Code) const;

  // The current record; null until a look-up succeeds.
  TPDFFontCollectionData* FoundFontData() const { return FFoundFontData; }
  int32_t Count() const { return static_cast<int32_t>(FFontData.size()); }
  TPDFFontCollectionData& Data(int32_t Index) const { return *FFontData[static_cast<size_t>(Index)]; }

  // Resolver of indirect references; unassigned, a reference resolves itself.
  TPDFFindObjectEvent OnFindObject;
  // Called around the decoding of every stream reached through a reference.
  TPDFCryptStreamEvent OnDecrypt;
  TPDFCryptStreamEvent OnEncrypt;
  // Rasterizers are made (and installed fonts chosen) only when set.
  bool InstallFonts = false;
  // Where installed fonts are read once for many passes; unassigned, every
  // pass reads them itself.
  TPDFInstalledFontCache* InstalledFonts = nullptr;
  // Where the records of a document's fonts are kept for every pass over
  // it; unassigned, each pass analyses its fonts itself.
  TPDFFontStore* Store = nullptr;
  // A pass over a document's page: rasterizers made, installed fonts read
  // through Installed and records shared through Shared (either may be null).
  void UseDocumentFonts(TPDFInstalledFontCache* Installed, TPDFFontStore* Shared) {
    InstallFonts = true;
    InstalledFonts = Installed;
    Store = Shared;
  }
  // How many fonts this pass analysed (records taken from Store aside).
  int32_t AnalysedCount() const { return FAnalysedCount; }
  // The pass feeds the text funnel: symbolic TrueType fonts keep their
  // Differences in their glyph names.
  bool UsingTextFunnel = false;

 private:
  struct TAnalysis;

  // The object Obj stands for: a reference resolved, anything else as is.
  TPDFObject* ResolveRef(TPDFObject* Obj) const;
  // Dict's entry Key, resolved; null when absent.
  TPDFObject* Entry(const TPDFDictionary* Dict, const std::string& Key) const;
  // The decoded data of the stream Dict's entry Key stands for; empty when
  // it is no stream.
  std::string ReadStream(const TPDFDictionary* Dict, const std::string& Key) const;
  // Runs Action on the stream of Dict's entry Key between the crypt hooks;
  // false when the entry is no stream.
  template <class F>
  bool WithStream(const TPDFDictionary* Dict, const std::string& Key, F&& Action) const;
  TPDFFindObjectEvent Resolver();

  int32_t FindFontIndex(int32_t ObjNum) const;
  void SortFontMap();

  // The steps of the analysis (font_collection_analysis.cpp).
  void ReadDescriptor(TAnalysis& A);
  void ReadEncoding(TAnalysis& A);
  void ReadType1Family(TAnalysis& A);
  void ReadStandardFont(TAnalysis& A);
  void ReadType3(TAnalysis& A);
  void ReadTrueTypeFamily(TAnalysis& A);
  void ReadTrueTypeProgram(TAnalysis& A, std::string Program);
  int32_t ReadType0(TAnalysis& A);
  void ReadCIDSystemInfo(TAnalysis& A);
  void SubstituteSystemFont(TAnalysis& A);
  void LoadSystemFont(TAnalysis& A, const std::string& Name);
  bool SubstituteCJKByName(TAnalysis& A);
  bool SubstituteCJKByParent(TAnalysis& A);
  void SetCJKFont(TAnalysis& A, uint8_t Charset, bool Japanese);
  // Whether Font gives FirstChar, LastChar and Widths, which set every width.
  bool HasWidthsArray(const TPDFDictionary* Font) const;
  void ReadSimpleWidths(TAnalysis& A);
  void ReadCIDWidths(TAnalysis& A);
  int32_t AppendRecord(TAnalysis& A);
  void ReadToUnicode(TAnalysis& A, TPDFFontCollectionData& Record);
  // Reads the ToUnicode map of Font and the embedded maps it uses, nearest
  // first, into Parts; Base is the predefined map the last of them uses.
  // False when the font has no ToUnicode data.
  bool ReadUnicodeMaps(const TPDFDictionary* Font, std::vector<TPDFCMap>& Parts, std::string& Base,
                       bool& SingleByte) const;

  // What a record costs to keep, estimated: the streams its analysis read
  // (raw, and decoded where the record keeps the decoded data) and its own
  // tables.
  size_t RecordBytes(const TPDFFontCollectionData& Record, size_t DecodedBytes) const;

  std::vector<int32_t> FMapObjNum;
  std::vector<int32_t> FMapIndex;
  // The records before this index have been placed in the map (or left out).
  size_t FMapped = 0;
  // Shared with Store, which may keep a record beyond this pass.
  std::vector<std::shared_ptr<TPDFFontCollectionData>> FFontData;
  TPDFFontCollectionData* FFoundFontData = nullptr;
  // The record index of each direct font dictionary analysed, by its text
  // and the pass it was analysed for.
  std::unordered_map<std::string, size_t> FDirectFonts;
  int32_t FAnalysedCount = 0;
  // The bytes of the streams read so far, for RecordBytes.
  mutable size_t FDecodedBytes = 0;
};

}  // namespace pdf
