// The analysis of one font dictionary into a font record.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <tuple>

#include "pdf/core/byte_string.h"
#include "pdf/core/cmap_parser.h"
#include "pdf/core/glyph_list.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_warnings.h"
#include "pdf/core/predefined_cmaps.h"
#include "pdf/core/standard_font_tables.h"
#include "pdf/core/stream_use.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/fonts/font_names.h"
#include "pdf/fonts/glyph_texts.h"
#include "pdf/fonts/installed_cff_rasterizer.h"
#include "pdf/fonts/simple_truetype_rasterizer.h"
#include "pdf/fonts/stand_in_rasterizer.h"
#include "pdf/fonts/truetype_rasterizer.h"
#include "pdf/fonts/type1_decoder.h"
#include "pdf/fonts/type3_rasterizer.h"
#include "platform/runtime/stream.h"

namespace pdf {

namespace {

constexpr int32_t kSymbolic = 4;
// A map of glyph numbers by 16-bit code never needs more.
constexpr size_t kMaxCIDToGIDMapSize = 2 * 65536;

// An embedded CMap writes vertically when it says so (/WMode 1) or takes its
// codes from a predefined vertical one (/Identity-V usecmap).
bool WritesVertically(std::string_view CMap) {
  const auto blank = [](char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; };
  for (size_t at = CMap.find("/WMode"); at != std::string_view::npos; at = CMap.find("/WMode", at + 1)) {
    size_t p = at + 6;
    while (p < CMap.size() && blank(CMap[p])) ++p;
    if (p < CMap.size() && CMap[p] == '1' && (p + 1 == CMap.size() || !std::isdigit(static_cast<uint8_t>(CMap[p + 1]))))
      return true;
  }
  std::string_view used = CMap.substr(0, CMap.find("usecmap"));
  if (used.size() == CMap.size()) return false;
  while (!used.empty() && blank(used.back())) used.remove_suffix(1);
  return used.ends_with("-V");
}

std::string NameText(const TPDFObject* Obj) {
  const TPDFName* name = NameOf(Obj);
  return name != nullptr ? name->Name() : std::string();
}
std::string StringText(const TPDFObject* Obj) {
  const TPDFString* text = StringOf(Obj);
  return text != nullptr ? text->AsString() : std::string();
}

// A descriptor's Ascent, Descent or CapHeight, rounded; one that rounds to
// at most 1 in magnitude is taken as written in em units (0.8 gives 800).
double DescriptorMetric(const TPDFNumeric* N) {
  if (N == nullptr) return 0;
  const int32_t rounded = N->AsInteger();
  return std::abs(rounded) <= 1 ? N->AsDouble() * 1000 : rounded;
}

// The glyph-list text of each name; a "U+" name (the Symbol standard font's)
// is the character it names.
TPDFCharsetWide NamesToUnicode(const TPDFCharsetNames& Names) {
  TPDFCharsetWide texts = CharsetNamesToUnicode(Names);
  for (size_t code = 0; code < Names.size(); ++code) {
    const TPDFGlyphName glyph = ParseGlyphName(Names[code]);
    if (glyph.Kind == TPDFGlyphNameKind::gnUnicode) texts[code] = std::u16string(1, static_cast<char16_t>(glyph.Value));
  }
  return texts;
}

// The standard dingbats font draws the glyph its installed program holds for
// a code (see TPDFInstalledCFFRasterizer::FontGlyphName); the text is that
// glyph's character from the dingbats glyph list, not the letter of a Latin
// name. Without the installed program the names are looked up as they are.
void DingbatsToUnicode(const TPDFFontRasterizer* Rasterizer, const TPDFCharsetNames& Names, TPDFCharsetWide& Texts) {
  const auto* dingbats = dynamic_cast<const TPDFInstalledCFFRasterizer*>(Rasterizer);
  const bool installed = dingbats != nullptr && dingbats->CharStringCount() > 0;
  for (size_t code = 0; code < Texts.size(); ++code) {
    const char16_t u = DingbatsGlyphNameToUnicode(installed ? dingbats->FontGlyphName(Names[code]) : Names[code]);
    if (u != 0) Texts[code] = std::u16string(1, u);
  }
}

// The names the standard widths are looked up by: the Symbol font's "U+"
// names stand for the Symbol glyph of their code, which the width table
// knows by its plain name.
TPDFCharsetNames WidthNames(const TPDFCharsetNames& Names, int32_t StandardIndex) {
  if (StandardIndex != SymbolFontIndex) return Names;
  TPDFCharsetNames plain;
  GetCharsetNames(TPDFEncodingVector::peSymbol, plain);
  TPDFCharsetNames names = Names;
  for (size_t code = 0; code < names.size(); ++code)
    if (ParseGlyphName(names[code]).Kind == TPDFGlyphNameKind::gnUnicode) names[code] = plain[code];
  return names;
}

// A FontBBox of exactly four numbers replaces Bound.
void ReadFontBox(const TPDFArray* Box, TPDFFontBound& Bound) {
  if (Box == nullptr || Box->Count() != 4 || !Box->AllItemsNumeric()) return;
  auto item = [Box](int32_t I) { return static_cast<const TPDFNumeric*>(Box->GetItem(I))->AsInteger(); };
  Bound = {item(0), item(3), item(2), item(1)};
}

bool IsCIDFont(const std::string& Subtype) { return Subtype == "CIDFontType0" || Subtype == "CIDFontType2"; }

// A font whose descriptor embeds a program that gave no usable font.
void ReportUnusableProgram(const TPDFDictionary* Font, const TPDFDictionary* Descriptor, const std::string& FontName) {
  for (const char* key : {"FontFile", "FontFile2", "FontFile3"}) {
    if (Descriptor->FindValueByKeyName(key, false) == nullptr) continue;
    AddWarning(Font, TPDFWarningKind::wkFont,
               std::string(key) + " program of " + FontName + " unusable; an installed font stands in");
    return;
  }
}

// A symbolic TrueType font draws each code as the glyph its cmap gives the
// code, whatever its encoding says. A code that no Differences name gives a
// character (Named) reads as the character of the glyph shown, where the
// program tells it; the rest keep their texts, the code itself where no
// name gives one.
void ReadDrawnGlyphTexts(const TPDFCharsetWide& Named, TPDFFontCollectionData& Record) {
  const auto* trueType = dynamic_cast<const TPDFTrueTypeRasterizer2*>(Record.Rasterizer.get());
  if (trueType == nullptr) return;
  const TPDFGlyphTexts glyphs(trueType->Tables());
  if (glyphs.Empty()) return;
  for (size_t code = 0; code < Record.DisplayCSW.size(); ++code) {
    if (Named[code] != std::u16string(1, u'\0')) continue;
    std::u16string text = glyphs.Text(static_cast<uint32_t>(trueType->FindGlyph("CID:" + std::to_string(code))));
    if (!text.empty()) Record.DisplayCSW[code] = std::move(text);
  }
}

// A composite font without a ToUnicode map whose Identity codes name CIDs
// without characters would read its glyph numbers as characters; with a
// TrueType program it reads the characters of the glyphs it draws instead.
void ReadCompositeGlyphTexts(TPDFFontCollectionData& Record) {
  if (!Record.DisplayCS2.empty() || !Record.DisplayCS2Base.empty()) return;
  if (!IdentityCodesReadAsThemselves(Record.CIDEncoding, Record.CIDSystemInfo)) return;
  if (const auto* trueType = dynamic_cast<const TPDFTrueTypeRasterizer2*>(Record.Rasterizer.get()))
    Record.GlyphTexts = TPDFGlyphTexts(trueType->Tables());
}

}  // namespace

struct TPDFFontCollection::TAnalysis {
  TPDFObject* Ref = nullptr;  // the reference analysed, when it was one
  TPDFDictionary* Font = nullptr;
  TPDFDictionary* Descriptor = nullptr;
  TPDFDictionary* Parent = nullptr;
  std::string Subtype;
  std::string FontName = "Arial";
  TPDFCharsetNames Names;
  TPDFEncodingVector BaseEncoding = TPDFEncodingVector::peStandard;
  std::string EncodingName;
  bool EmbeddedCMap = false;
  bool CMapSingleByte = false;
  bool CMapVertical = false;
  TPDFArray* Differences = nullptr;       // still to be applied to Names
  TPDFArray* SavedDifferences = nullptr;  // symbolic TrueType: for the texts only
  double MissingWidth = 0;
  int32_t Flags = 0;
  double Ascent = 0;
  double Descent = 0;
  double CapHeight = 0;
  TPDFFontBound Bound;
  int32_t StandardIndex = 0;
  bool Symbolic = false;
  std::unique_ptr<TPDFFontRasterizer> Rasterizer;
  std::optional<platform::Font> SystemFont;
  TPDFCharsetWidths Widths{};
  std::unique_ptr<TPDFCIDWidths> CIDWidths;
  bool CIDWidthsByCharacter = false;
  int32_t DW2_v = 880;
  int32_t DW2_w1 = -1000;
  TPDFCIDVerticalMetrics W2;
  int32_t FirstChar = 0;
  int32_t LastChar = 0;
  std::string CIDToGIDMap;
  std::string CIDSystemInfo;

  bool HasEncodingName() const { return !EncodingName.empty(); }
};

template <class F>
bool TPDFFontCollection::WithStream(const TPDFDictionary* Dict, const std::string& Key, F&& Action) const {
  if (Dict == nullptr) return false;
  TPDFObject* value = Dict->FindValueByKeyName(Key, false);
  TPDFStream* stream = StreamOf(ResolveRef(value));
  if (stream == nullptr) return false;
  TPDFIndRef* ref = IndRefOf(value);
  // The encryption hook restores the stream even when the action fails.
  struct TRestore {
    const TPDFFontCollection& Owner;
    TPDFStream* Stream;
    TPDFIndRef* Ref;
    ~TRestore() {
      if (Ref != nullptr && Owner.OnEncrypt) Owner.OnEncrypt(Stream, Ref);
    }
  };
  if (ref != nullptr && OnDecrypt) OnDecrypt(stream, ref);
  const TRestore restore{*this, stream, ref};
  FDecodedBytes += stream->Stream().size();
  Action(*stream);
  return true;
}

std::string TPDFFontCollection::ReadStream(const TPDFDictionary* Dict, const std::string& Key) const {
  std::string data;
  WithStream(Dict, Key, [&](TPDFStream& S) { data = S.GetDecodedStream(); });
  FDecodedBytes += data.size();
  return data;
}

int32_t TPDFFontCollection::AnalyseFont(TPDFObject* RefOrDict, TPDFDictionary* ParentDict) {
  TAnalysis a;
  GetCharsetNames(TPDFEncodingVector::peStandard, a.Names);
  a.Ref = RefOrDict;
  a.Parent = ParentDict;
  a.Font = DictionaryOf(ResolveRef(RefOrDict));
  if (a.Font == nullptr) return AppendRecord(a);
  a.Descriptor = DictionaryOf(Entry(a.Font, "FontDescriptor"));
  if (a.Descriptor != nullptr) {
    if (const TPDFNumeric* missing = NumericOf(Entry(a.Descriptor, "MissingWidth")))
      a.MissingWidth = missing->AsDouble();
  }
  a.Widths.fill(a.MissingWidth);
  const std::string baseFont = NameText(Entry(a.Font, "BaseFont"));
  if (!baseFont.empty()) a.FontName = baseFont;
  ReadEncoding(a);
  ReadFontBox(ArrayOf(Entry(a.Font, "FontBBox")), a.Bound);
  a.Subtype = NameText(Entry(a.Font, "Subtype"));
  if (a.Subtype == "Type1" || a.Subtype == "MMType1" || a.Subtype == "CIDFontType0") {
    if (a.Descriptor != nullptr) {
      ReadType1Family(a);
    } else {
      ReadStandardFont(a);
    }
  } else if (a.Subtype == "TrueType" || a.Subtype == "CIDFontType2") {
    ReadTrueTypeFamily(a);
  } else if (a.Subtype == "Type3") {
    if (InstallFonts) ReadType3(a);
  } else if (a.Subtype == "Type0") {
    return ReadType0(a);
  }
  ReadCIDSystemInfo(a);
  if (InstallFonts && a.Rasterizer == nullptr) SubstituteSystemFont(a);
  if (a.Differences != nullptr) ApplyDifferences(a.Names, *a.Differences);
  if (a.StandardIndex > 0) GetStandardFontWidths(a.StandardIndex, WidthNames(a.Names, a.StandardIndex), a.Widths);
  if (IsCIDFont(a.Subtype)) {
    ReadCIDWidths(a);
  } else {
    ReadSimpleWidths(a);
  }
  const int32_t index = AppendRecord(a);
  ReadToUnicode(a, *FFontData[static_cast<size_t>(index)]);
  return index;
}

void TPDFFontCollection::ReadType3(TAnalysis& A) {
  auto type3 = std::make_unique<TPDFType3Rasterizer>();
  type3->OnFindObject = OnFindObject;
  type3->OnDecrypt = OnDecrypt;
  type3->OnEncrypt = OnEncrypt;
  type3->LoadFromPDFDict(A.Font);
  A.Rasterizer = std::move(type3);
}

void TPDFFontCollection::ReadEncoding(TAnalysis& A) {
  auto takeName = [&A](const std::string& Name) {
    A.EncodingName = Name;
    if (Name == "StandardEncoding") A.BaseEncoding = TPDFEncodingVector::peStandard;
    if (Name == "WinAnsiEncoding") A.BaseEncoding = TPDFEncodingVector::peWinAnsi;
    if (Name == "MacRomanEncoding") A.BaseEncoding = TPDFEncodingVector::peMacRoman;
    if (Name == "PDFDocEncoding") A.BaseEncoding = TPDFEncodingVector::pePDFDoc;
    if (Name == "MacExpertEncoding") A.BaseEncoding = TPDFEncodingVector::peMacExpertEncoding;
  };
  TPDFObject* encoding = Entry(A.Font, "Encoding");
  if (encoding == nullptr) return;
  if (const TPDFName* name = NameOf(encoding)) {
    takeName(name->Name());
  } else if (const TPDFDictionary* dict = DictionaryOf(encoding)) {
    takeName(NameText(Entry(dict, "BaseEncoding")));
    A.Differences = ArrayOf(Entry(dict, "Differences"));
  } else if (const TPDFStream* stream = StreamOf(encoding)) {
    TPDFCMap ignored;
    const std::string cmap = ReadStream(A.Font, "Encoding");
    ParseToUnicodeCMap(cmap, A.CMapSingleByte, ignored);
    A.EmbeddedCMap = true;
    const TPDFNumeric* wmode = NumericOf(ResolveRef(Entry(stream->Dictionary(), "WMode")));
    A.CMapVertical = wmode != nullptr ? wmode->AsInteger() == 1 : WritesVertically(cmap);
    A.EncodingName.clear();
  }
  GetCharsetNames(A.BaseEncoding, A.Names);
}

void TPDFFontCollection::ReadDescriptor(TAnalysis& A) {
  A.Ascent = DescriptorMetric(NumericOf(Entry(A.Descriptor, "Ascent")));
  A.Descent = DescriptorMetric(NumericOf(Entry(A.Descriptor, "Descent")));
  A.CapHeight = DescriptorMetric(NumericOf(Entry(A.Descriptor, "CapHeight")));
  if (const TPDFNumeric* flags = NumericOf(Entry(A.Descriptor, "Flags"))) A.Flags = flags->AsInteger();
  // Every family keeps the box: text runs take their height from it when a
  // descriptor gives Ascent and Descent as 0, as some producers write them.
  ReadFontBox(ArrayOf(Entry(A.Descriptor, "FontBBox")), A.Bound);
}

void TPDFFontCollection::ReadType1Family(TAnalysis& A) {
  ReadDescriptor(A);
  std::unique_ptr<TPDFType1Decoder> type1;
  if (InstallFonts) {
    WithStream(A.Descriptor, "FontFile", [&](TPDFStream& S) {
      type1 = std::make_unique<TPDFType1Decoder>();
      type1->OnFindObject = Resolver();
      type1->LoadPFBFromPDFStream(S);
    });
  }
  if (type1 != nullptr) {
    type1->DecodeFontDict();
    if (type1->DecodeEncryptedPortion()) {
      if (!A.HasEncodingName() || (A.Flags & kSymbolic) != 0) A.Names = type1->GetEncoding();
      A.Rasterizer = std::move(type1);
    }
  }
  std::unique_ptr<TPDFType1Decoder> cff;
  WithStream(A.Descriptor, "FontFile3", [&](TPDFStream& S) {
    cff = std::make_unique<TPDFType1Decoder>();
    cff->LoadCFFFromPDFStream(S);
  });
  // A program without glyphs cannot be used, and its encoding means nothing.
  if (cff != nullptr && cff->CharStringCount() > 0) {
    if (!A.HasEncodingName()) A.Names = cff->GetEncoding();
    A.Rasterizer = std::move(cff);
  }
  if (InstallFonts && A.Rasterizer == nullptr) ReportUnusableProgram(A.Font, A.Descriptor, A.FontName);
  if (InstallFonts && A.Rasterizer == nullptr && !SubstituteCJKByName(A)) SubstituteCJKByParent(A);
}

void TPDFFontCollection::ReadStandardFont(TAnalysis& A) {
  A.StandardIndex = StandardFontIndex(A.FontName);
  if (A.StandardIndex == 0) return;
  const TPDFStandardFontMetrics& metrics = StandardFontMetrics(A.StandardIndex);
  A.Ascent = metrics.Ascent;
  A.Descent = metrics.Descent;
  if (A.StandardIndex == SymbolFontIndex) {
    A.BaseEncoding = TPDFEncodingVector::peSymbol;
    GetCharsetUnicodeNames(TPDFEncodingVector::peSymbol, A.Names);
  }
  // The dingbats have no letters: every code takes the font's own encoding,
  // whatever Latin encoding the font names (Differences still apply), so
  // that codes beyond the standard encoding's reach draw their dingbats and
  // read as them.
  if (A.StandardIndex == DingbatsFontIndex) GetDingbatsCharsetNames(A.Names);
  if (!InstallFonts) return;
  if (A.StandardIndex == DingbatsFontIndex) {
    A.FontName = "DBNDingbats";
    auto dingbats = std::make_unique<TPDFInstalledCFFRasterizer>();
    // A missing dingbats font draws nothing rather than letters in its place.
    dingbats->LoadDingbats();
    A.Rasterizer = std::move(dingbats);
    A.SystemFont = platform::Font{.Name = "D050000L"};
    return;
  }
  A.FontName = StandardFontName(A.StandardIndex);
  // The standard metrics give the widths: the installed font only draws.
  A.Rasterizer = std::make_unique<TPDFStandInRasterizer>(A.FontName, A.Flags, InstalledFonts);
}

// Loads the installed font chosen for Name into a TrueType rasterizer, or
// into the CFF decoder when the font has CFF outlines.
void TPDFFontCollection::LoadSystemFont(TAnalysis& A, const std::string& Name) {
  platform::Font chosen;
  A.Rasterizer = MakeInstalledFontRasterizer(Name, A.Flags, InstalledFonts, chosen);
  A.SystemFont = chosen;
}

void TPDFFontCollection::ReadTrueTypeFamily(TAnalysis& A) {
  A.Descriptor = DictionaryOf(Entry(A.Font, "FontDescriptor"));
  if (A.Descriptor == nullptr) return;
  ReadDescriptor(A);
  if (A.Ascent < A.Descent) {
    A.Ascent = A.CapHeight - A.Ascent;
    A.Descent = -A.Descent;
  }
  if (!InstallFonts) return;
  std::string program = ReadStream(A.Descriptor, "FontFile2");
  if (program.empty()) {
    ReportUnusableProgram(A.Font, A.Descriptor, A.FontName);
    SubstituteCJKByParent(A);
    return;
  }
  ReadTrueTypeProgram(A, std::move(program));
  if (A.Rasterizer == nullptr) ReportUnusableProgram(A.Font, A.Descriptor, A.FontName);
}

void TPDFFontCollection::ReadTrueTypeProgram(TAnalysis& A, std::string Program) {
  if (Program.substr(0, 100).find("!PS-AdobeFont") != std::string::npos) {
    auto decoder = std::make_unique<TPDFType1Decoder>();
    decoder->OnFindObject = Resolver();
    decoder->LoadPFBFromString(Program);
    decoder->DecodeFontDict();
    // As for a FontFile program: one whose glyphs cannot be deciphered is
    // replaced by an installed font.
    if (!decoder->DecodeEncryptedPortion()) return;
    if (!A.HasEncodingName() || (A.Flags & kSymbolic) != 0) A.Names = decoder->GetEncoding();
    A.Rasterizer = std::move(decoder);
    return;
  }
  auto trueType = std::make_unique<TPDFTrueTypeRasterizer2>();
  trueType->Parser().LoadFromString(Program);
  if (trueType->Parser().GetCFFDataPosition() > 0) {
    auto cff = std::make_unique<TPDFType1Decoder>();
    platform::TMemoryStream stream;
    stream.LoadFromString(Program);
    stream.SetPosition(0);
    cff->LoadCFFFromStream(stream);
    A.Rasterizer = std::move(cff);
    return;
  }
  // Data that holds no glyphs is no usable program.
  if (trueType->Parser().GlyphCount() <= 0) return;
  trueType->SetFlags(A.Flags);
  if (trueType->Symbolic()) {
    A.Symbolic = true;
    for (size_t code = 0; code < A.Names.size(); ++code) A.Names[code] = "CID:" + std::to_string(code);
    A.SavedDifferences = A.Differences;
    if (!UsingTextFunnel) A.Differences = nullptr;
  }
  A.Rasterizer = std::move(trueType);
}

int32_t TPDFFontCollection::ReadType0(TAnalysis& A) {
  int32_t index = -1;
  const TPDFArray* descendants = ArrayOf(Entry(A.Font, "DescendantFonts"));
  if (descendants != nullptr && descendants->Count() == 1) {
    TPDFObject* item = descendants->GetItem(0);
    // Only a CID font can descend from a Type 0 font; anything else (another
    // Type 0 font among them) is malformed and never analysed from here.
    if (const TPDFDictionary* descendant = DictionaryOf(ResolveRef(item));
        descendant != nullptr && IsCIDFont(NameText(Entry(descendant, "Subtype"))))
      index = AnalyseFont(item, A.Font);
  }
  // Without a usable descendant the font gets a record of its own, with the
  // defaults, so that no other font's record is taken for it.
  if (index < 0) {
    TAnalysis defaults;
    GetCharsetNames(TPDFEncodingVector::peStandard, defaults.Names);
    defaults.Ref = A.Ref;
    defaults.FontName = A.FontName;
    index = AppendRecord(defaults);
  }
  TPDFFontCollectionData& record = *FFontData[static_cast<size_t>(index)];
  record.IsComposite = true;
  record.CIDEncoding = A.EncodingName;
  record.SingleByteCMap = A.EmbeddedCMap && A.CMapSingleByte;
  record.VerticalCMap = A.CMapVertical;
  ReadToUnicode(A, record);
  ReadCompositeGlyphTexts(record);
  return index;
}

void TPDFFontCollection::ReadCIDSystemInfo(TAnalysis& A) {
  if (!IsCIDFont(A.Subtype)) return;
  const TPDFDictionary* info = DictionaryOf(Entry(A.Font, "CIDSystemInfo"));
  if (info == nullptr) return;
  std::string supplement;
  if (const TPDFNumeric* n = NumericOf(Entry(info, "Supplement"))) supplement = std::to_string(n->AsInteger());
  A.CIDSystemInfo = StringText(Entry(info, "Registry")) + "-" + StringText(Entry(info, "Ordering")) + "-" + supplement;
}

void TPDFFontCollection::SubstituteSystemFont(TAnalysis& A) {
  if (StartsWithA(A.CIDSystemInfo, "Adobe-Japan1-") || A.CIDSystemInfo == "Adobe-GB1-2") {
    BuildJapan1UnicodeMap(A.CIDToGIDMap);
    SetCJKFont(A, platform::SHIFTJIS_CHARSET, true);
    return;
  }
  // Widths the document gives in full leave the installed font nothing to
  // measure: its choice waits for the first glyph drawn.
  if (IsCIDFont(A.Subtype) || HasWidthsArray(A.Font)) {
    A.Rasterizer = std::make_unique<TPDFStandInRasterizer>(A.FontName, A.Flags, InstalledFonts);
    return;
  }
  LoadSystemFont(A, A.FontName);
  if (auto* trueType = dynamic_cast<TPDFTrueTypeRasterizer2*>(A.Rasterizer.get())) {
    if (A.Differences != nullptr) ApplyDifferences(A.Names, *A.Differences);
    A.Differences = nullptr;
    trueType->GetWidths(A.Names, A.Widths);
  }
}

bool TPDFFontCollection::SubstituteCJKByName(TAnalysis& A) {
  if (StartsWithA(A.FontName, "HeiseiKakuGo-W5")) {
    SetCJKFont(A, platform::SHIFTJIS_CHARSET, true);
  } else if (StartsWithA(A.FontName, "HYGoThic-Medium")) {
    SetCJKFont(A, platform::HANGUL_CHARSET, false);
  } else if (StartsWithA(A.FontName, "STSongStd-Light-Acro")) {
    SetCJKFont(A, platform::GB2312_CHARSET, false);
  } else {
    return false;
  }
  return true;
}

bool TPDFFontCollection::SubstituteCJKByParent(TAnalysis& A) {
  const std::string encoding = A.Parent == nullptr ? std::string() : NameText(Entry(A.Parent, "Encoding"));
  if (encoding == "90ms-RKSJ-H") {
    SetCJKFont(A, platform::SHIFTJIS_CHARSET, true);
    BuildShiftJISUnicodeMap(A.CIDToGIDMap);
  } else if (encoding == "GBK-EUC-H") {
    SetCJKFont(A, platform::GB2312_CHARSET, false);
    BuildGBKUnicodeMap(A.CIDToGIDMap);
  } else if (encoding == "UniGB-UCS2-H" || encoding == "UniCNS-UCS2-H") {
    SetCJKFont(A, platform::GB2312_CHARSET, false);
    A.CIDToGIDMap.clear();
  } else if (const std::string_view ordering = PredefinedCMapOrdering(encoding); !ordering.empty()) {
    // Every other predefined CMap: an installed font of its collection's
    // script draws each code as the character its CID stands for.
    const uint8_t charset = ordering == "Japan1"   ? platform::SHIFTJIS_CHARSET
                            : ordering == "Korea1" ? platform::HANGUL_CHARSET
                            : ordering == "CNS1"   ? platform::CHINESEBIG5_CHARSET
                                                   : platform::GB2312_CHARSET;
    SetCJKFont(A, charset, ordering == "Japan1");
    if (IsPredefinedUnicodeCMap(encoding)) {
      A.CIDToGIDMap.clear();
    } else {
      BuildCMapUnicodeMap(encoding, A.CIDToGIDMap);
    }
  } else {
    return false;
  }
  return true;
}

// An installed CJK font draws the codes as Unicode characters. Its family
// is chosen when a glyph is first drawn: the text never depends on it.
void TPDFFontCollection::SetCJKFont(TAnalysis& A, uint8_t Charset, bool Japanese) {
  platform::Font style;
  style.Charset = Charset;
  for (const auto& [suffix, bold, italic] :
       {std::tuple{",Bold", true, false}, std::tuple{",Italic", false, true}, std::tuple{",BoldItalic", true, true}}) {
    if (!EndsWithA(A.FontName, suffix)) continue;
    style.Bold = bold;
    style.Italic = italic;
  }
  A.Rasterizer = std::make_unique<TPDFStandInRasterizer>([style, Japanese](platform::Font& Chosen) {
    auto simple = std::make_unique<TPDFSimpleTrueTypeRasterizer>();
    platform::Font& font = simple->Font();
    font = style;
    const uint8_t charset = style.Charset;
    const std::string family = Japanese ? CJKSubstituteFamily(charset, {"MS UI Gothic", "MS Mincho"})
                               : charset == platform::HANGUL_CHARSET
                                   ? CJKSubstituteFamily(charset, {"Dotum", "HYGoThic-Medium"})
                                   : CJKSubstituteFamily(charset, {"MS Mincho", "MS UI Gothic"});
    if (!family.empty()) font.Name = family;
    Chosen = font;
    return simple;
  });
}

bool TPDFFontCollection::HasWidthsArray(const TPDFDictionary* Font) const {
  return NumericOf(Entry(Font, "FirstChar")) != nullptr && NumericOf(Entry(Font, "LastChar")) != nullptr &&
         ArrayOf(Entry(Font, "Widths")) != nullptr;
}

void TPDFFontCollection::ReadSimpleWidths(TAnalysis& A) {
  const TPDFNumeric* first = NumericOf(Entry(A.Font, "FirstChar"));
  const TPDFNumeric* last = NumericOf(Entry(A.Font, "LastChar"));
  if (first != nullptr) A.FirstChar = first->AsInteger();
  if (last != nullptr) A.LastChar = std::min(last->AsInteger(), 255);
  const TPDFArray* widths = ArrayOf(Entry(A.Font, "Widths"));
  if (first == nullptr || last == nullptr || widths == nullptr) return;
  A.Widths.fill(A.MissingWidth);
  // Codes run from FirstChar; those below 0 have no place in the table and
  // their widths are dropped.
  const int64_t count = std::min<int64_t>(widths->Count(), int64_t{A.LastChar} - A.FirstChar + 1);
  for (int64_t i = std::max<int64_t>(0, -int64_t{A.FirstChar}); i < count; ++i) {
    const TPDFNumeric* width = NumericOf(widths->GetItem(static_cast<int32_t>(i)));
    A.Widths[static_cast<size_t>(A.FirstChar + i)] = width != nullptr ? width->AsDouble() : 0;
  }
}

void TPDFFontCollection::ReadCIDWidths(TAnalysis& A) {
  const TPDFNumeric* dw = NumericOf(Entry(A.Font, "DW"));
  const int32_t defaultWidth = dw != nullptr ? dw->AsInteger() : 1000;
  if (A.Subtype == "CIDFontType0" && StartsWithA(A.FontName, "HeiseiKakuGo-W5")) {
    A.CIDWidths = std::make_unique<TPDFCIDWidths>(LoadBuiltInCIDWidths(HeiseiKakuGoW5Widths()));
    A.CIDWidths->AddDefault(defaultWidth, true);
    A.CIDWidthsByCharacter = true;
  } else if (const TPDFArray* w = ArrayOf(Entry(A.Font, "W"))) {
    A.CIDWidths = std::make_unique<TPDFCIDWidths>(
        ParseCIDWidths(*w, defaultWidth, [this](TPDFObject* Obj) { return ResolveRef(Obj); }));
  } else {
    A.CIDWidths = std::make_unique<TPDFCIDWidths>();
    A.CIDWidths->AddDefault(defaultWidth);
  }
  A.DW2_v = 880;
  A.DW2_w1 = -1000;
  if (const TPDFArray* dw2 = ArrayOf(Entry(A.Font, "DW2")); dw2 != nullptr && dw2->Count() == 2) {
    const TPDFNumeric* v = NumericOf(ResolveRef(dw2->GetItem(0)));
    const TPDFNumeric* w1 = NumericOf(ResolveRef(dw2->GetItem(1)));
    if (v != nullptr && w1 != nullptr) {
      A.DW2_v = v->AsInteger();
      A.DW2_w1 = w1->AsInteger();
    }
  }
  if (const TPDFArray* w2 = ArrayOf(Entry(A.Font, "W2")))
    A.W2 = ParseCIDVerticalMetrics(*w2, [this](TPDFObject* Obj) { return ResolveRef(Obj); });
  if (A.Subtype != "CIDFontType2") return;
  WithStream(A.Font, "CIDToGIDMap",
             [&](TPDFStream& S) { A.CIDToGIDMap = DecodeUsedPart(S, kMaxCIDToGIDMapSize, "CIDToGIDMap"); });
}

int32_t TPDFFontCollection::AppendRecord(TAnalysis& A) {
  auto record = std::make_shared<TPDFFontCollectionData>();
  const TPDFIndRef* ref = IndRefOf(A.Ref);
  record->ObjNum = ref != nullptr ? ref->ObjNum : 0;
  record->Widths = A.Widths;
  record->DW2_v = A.DW2_v;
  record->DW2_w1 = A.DW2_w1;
  record->W2 = std::move(A.W2);
  record->FontName = A.FontName;
  record->Rasterizer = std::move(A.Rasterizer);
  record->Encoding = A.Names;
  record->CIDWidths = std::move(A.CIDWidths);
  record->CIDWidthsByCharacter = A.CIDWidthsByCharacter;
  record->Ascent = A.Ascent;
  record->Descent = A.Descent;
  record->Bound = A.Bound;
  record->FirstChar = A.FirstChar;
  record->LastChar = A.LastChar;
  record->CIDToGIDMap = std::move(A.CIDToGIDMap);
  record->CIDSystemInfo = A.CIDSystemInfo;
  record->SystemFont = A.SystemFont;
  record->PassSpecific = A.Symbolic;
  FFontData.push_back(std::move(record));
  return static_cast<int32_t>(FFontData.size()) - 1;
}

bool TPDFFontCollection::ReadUnicodeMaps(const TPDFDictionary* Font, std::vector<TPDFCMap>& Parts, std::string& Base,
                                         bool& SingleByte) const {
  const TPDFDictionary* holder = Font;
  std::string key = "ToUnicode";
  std::vector<const TPDFStream*> visited;
  // A chain of embedded maps is cut after a few, and one that comes back to
  // a map already read ends there.
  for (int depth = 0; depth < kMaxUseCMaps && holder != nullptr; ++depth) {
    TPDFObject* value = Entry(holder, key);
    const TPDFStream* stream = StreamOf(value);
    if (std::find(visited.begin(), visited.end(), stream) != visited.end()) break;
    visited.push_back(stream);
    if (stream == nullptr) {
      // A map may name the predefined map it uses in its dictionary too.
      if (depth > 0 && !NameText(value).empty()) Base = NameText(value);
      break;
    }
    const std::string text = ReadStream(holder, key);
    if (text.empty()) break;
    bool singleByte = false;
    ParseToUnicodeCMap(text, singleByte, Parts.emplace_back());
    if (depth == 0) SingleByte = singleByte;
    if (Base.empty()) Base = UseCMapName(text);
    holder = stream->Dictionary();
    key = "UseCMap";
  }
  return !Parts.empty();
}

void TPDFFontCollection::ReadToUnicode(TAnalysis& A, TPDFFontCollectionData& Record) {
  std::vector<TPDFCMap> parts;
  std::string base;
  bool singleByte = false;
  if (ReadUnicodeMaps(A.Font, parts, base, singleByte)) {
    if (!(Record.IsComposite && A.EmbeddedCMap)) Record.SingleByteCMap = singleByte;
    Record.DisplayCS2Base = base;
    // A composite font takes the first entry that covers a code, a simple
    // font the last: either way a map's own entries win over what it uses.
    TPDFCharsetWide texts = NamesToUnicode(A.Names);
    if (!base.empty()) {
      for (size_t code = 0; code < texts.size(); ++code) {
        std::u16string used = UsedCMapToUnicode(base, static_cast<uint16_t>(code));
        if (!used.empty()) texts[code] = std::move(used);
      }
    }
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) texts = ApplyToUnicodeMap(*part, texts);
    Record.DisplayCSW = std::move(texts);
    Record.DisplayCS2.clear();
    for (TPDFCMap& part : parts) std::move(part.begin(), part.end(), std::back_inserter(Record.DisplayCS2));
    return;
  }
  if (A.Symbolic && !IsCIDFont(A.Subtype)) {
    TPDFCharsetNames names = A.Names;
    TPDFCharsetNames named;  // the names the Differences give, empty elsewhere
    if (A.SavedDifferences != nullptr) {
      GetCharsetNames(A.BaseEncoding, names);
      ApplyDifferences(names, *A.SavedDifferences);
      ApplyDifferences(named, *A.SavedDifferences);
    }
    Record.DisplayCSW = NamesToUnicode(names);
    ReadDrawnGlyphTexts(NamesToUnicode(named), Record);
    return;
  }
  Record.DisplayCSW = NamesToUnicode(A.Names);
  if (A.StandardIndex == DingbatsFontIndex) DingbatsToUnicode(Record.Rasterizer.get(), A.Names, Record.DisplayCSW);
}

}  // namespace pdf
