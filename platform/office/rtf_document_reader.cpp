#include "platform/office/rtf_document_reader.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "platform/office/rtf_tokenizer.h"
#include "platform/runtime/codepage1252.h"
#include "platform/runtime/unicode_transcoders.h"

namespace platform {

namespace {

// Deeper nesting than any file our writer makes is no document to promise.
constexpr size_t kMaxDepth = 256;
// RTF's default font size in half points.
constexpr int32_t kDefaultHalfPoints = 24;

enum class TDestination {
  dBody,
  dFontTable,
  dColorTable,
  dInfo,
  dInfoText,
  dSkip,
  dPicture,
  dFieldInstruction,
  dBookmark,
  dShape
};

// Where finished paragraphs go.
enum class TTarget { tBody, tHeader, tFooter, tTextBox };

// What a group, once closed, completes.
enum class TCloses { cNothing, cPicture, cInstruction, cField, cBookmarkStart, cBookmarkEnd, cShape, cInfoText };

struct TState {
  TDestination Destination = TDestination::dBody;
  TTarget Target = TTarget::tBody;
  TCloses Closes = TCloses::cNothing;
  TWordRunFormat Run;
  TWordParagraph Paragraph;
  bool InTable = false;
  int32_t FallbackChars = 1;
  std::u16string* InfoText = nullptr;
};

struct TPictureData {
  TWordPicture::TFormat Format = TWordPicture::TFormat::pfPNG;
  bool HasFormat = false;
  int64_t Width = 0, Height = 0;
  int64_t ScaleX = 100, ScaleY = 100;
  std::string Bytes;
  int HighNibble = -1;
};

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

uint8_t Component(int32_t Value) { return static_cast<uint8_t>(std::clamp(Value, 0, 255)); }

class TDocumentReader {
 public:
  TDocumentReader(const std::string& Bytes, TWordDocument& Document) : FTokens(Bytes), FDocument(Document) {}
  bool Read(std::string& Why);

 private:
  bool Token(const TRtfToken& Token);
  bool OpenGroup();
  bool CloseGroup();
  bool Word(std::string_view Word, bool HasParam, int32_t Param);
  bool Symbol(char C);
  void Text(char16_t C);
  void BodyText(char16_t C);

  bool DestinationWord(std::string_view Word);
  bool DocumentWord(std::string_view Word, int32_t Param);
  bool SectionWord(std::string_view Word, int32_t Param);
  bool ParagraphWord(std::string_view Word, bool HasParam, int32_t Param);
  bool BorderWord(std::string_view Word, int32_t Param);
  bool ShadingWord(std::string_view Word, int32_t Param);
  bool CharacterWord(std::string_view Word, bool HasParam, int32_t Param);
  bool TableWord(std::string_view Word, int32_t Param);
  bool PictureWord(std::string_view Word, int32_t Param);
  bool ShapeWord(std::string_view Word, int32_t Param);
  bool FontTableWord(std::string_view Word, int32_t Param);
  bool InfoWord(std::string_view Word);

  void AddInline(TWordInline Inline);
  TWordParagraph TakeParagraph();
  void EndParagraph();
  void EndCell();
  void EndRow();
  void EndSection();
  void AddBlock(TWordBlock Block);
  std::vector<TWordBlock>& Blocks();
  bool FinishPicture();
  void FinishShape();
  TColor Color(int32_t Index) const;

  TRtfTokenizer FTokens;
  TWordDocument& FDocument;
  std::string FWhy;
  std::vector<TState> FStack;
  TState FState;
  bool FIgnorable = false;
  int32_t FSkip = 0;  // fallback characters of the last \u still to pass over
  // Tables.
  std::map<int32_t, std::string> FFonts;
  int32_t FDefaultFont = 0;
  int32_t FTableFont = 0;
  std::string FFontName;
  std::vector<TColor> FColors{clBlack};
  bool FFirstColor = true;
  int32_t FRed = 0, FGreen = 0, FBlue = 0;
  // Page setup: the document's, and the section's being read.
  TWordSection FDefaults;
  TWordSection FSection;
  bool FSectionTouched = false;
  // The open paragraph.
  std::vector<TWordInline> FContent;
  // Tables: the row definition, the cells filled so far, the open table.
  TWordRow FRow;
  TWordCell FCellDefinition;
  std::vector<TWordCell> FCells;
  std::vector<TWordParagraph> FCellParagraphs;
  bool FTableOpen = false;
  // The border and shading the next keywords describe.
  TWordBorder* FBorder = nullptr;
  std::optional<TWordShading>* FShading = nullptr;
  bool FTabRight = false;
  TPictureData FPicture;
  std::u16string FInstruction;
  std::u16string FBookmark;
  std::optional<TWordShape> FShape;
};

bool TDocumentReader::Read(std::string& Why) {
  const TRtfToken First = FTokens.Next();
  const TRtfToken Second = FTokens.Next();
  if (First.Kind != TRtfTokenKind::tkOpen || Second.Kind != TRtfTokenKind::tkWord || Second.Word != "rtf") {
    Why = "not RTF";
    return false;
  }
  FStack.push_back(FState);
  for (;;) {
    const TRtfToken Next = FTokens.Next();
    if (Next.Kind == TRtfTokenKind::tkEnd || FStack.empty()) break;
    if (!Token(Next)) {
      Why = FWhy;
      return false;
    }
  }
  if (!FContent.empty()) EndParagraph();
  if (FSectionTouched || FDocument.Sections.empty()) EndSection();
  if (const auto Found = FFonts.find(FDefaultFont); Found != FFonts.end()) FDocument.DefaultFont = Found->second;
  return true;
}

bool TDocumentReader::Token(const TRtfToken& T) {
  switch (T.Kind) {
    case TRtfTokenKind::tkOpen: return OpenGroup();
    case TRtfTokenKind::tkClose: return CloseGroup();
    case TRtfTokenKind::tkWord: return Word(T.Word, T.HasParam, T.Param);
    case TRtfTokenKind::tkSymbol: return Symbol(T.Char);
    case TRtfTokenKind::tkText: Text(CodePage1252ToChar(static_cast<unsigned char>(T.Char))); return true;
    case TRtfTokenKind::tkBinary:
      if (FState.Destination == TDestination::dPicture) FPicture.Bytes.append(T.Word);
      return true;
    case TRtfTokenKind::tkEnd: return true;
  }
  return true;
}

bool TDocumentReader::OpenGroup() {
  if (FStack.size() >= kMaxDepth) {
    FWhy = "groups nested too deep";
    return false;
  }
  FIgnorable = false;
  FSkip = 0;
  FBorder = nullptr;
  FShading = nullptr;
  FStack.push_back(FState);
  FState.Closes = TCloses::cNothing;
  return true;
}

bool TDocumentReader::CloseGroup() {
  FIgnorable = false;
  FSkip = 0;
  FBorder = nullptr;
  FShading = nullptr;
  if (FState.Destination == TDestination::dFontTable && !FFontName.empty()) Text(u';');
  const TCloses Closes = FState.Closes;
  FState = FStack.back();
  FStack.pop_back();
  switch (Closes) {
    case TCloses::cNothing:
    case TCloses::cInfoText: break;
    case TCloses::cPicture: return FinishPicture();
    case TCloses::cInstruction: {
      TWordInline Begin{TWordInline::TKind::ikFieldBegin, FInstruction, FState.Run};
      AddInline(std::move(Begin));
      AddInline({TWordInline::TKind::ikFieldSeparate, {}, FState.Run});
      FInstruction.clear();
      break;
    }
    case TCloses::cField: AddInline({TWordInline::TKind::ikFieldEnd, {}, FState.Run}); break;
    case TCloses::cBookmarkStart:
    case TCloses::cBookmarkEnd: {
      const auto Kind =
          Closes == TCloses::cBookmarkStart ? TWordInline::TKind::ikBookmarkStart : TWordInline::TKind::ikBookmarkEnd;
      AddInline({Kind, FBookmark, FState.Run});
      FBookmark.clear();
      break;
    }
    case TCloses::cShape: FinishShape(); break;
  }
  return true;
}

bool TDocumentReader::Symbol(char C) {
  if (C == '*') {
    FIgnorable = true;
  } else if (C == '\\' || C == '{' || C == '}') {
    Text(static_cast<char16_t>(C));
  } else if (C == '~') {
    Text(u'\u00A0');
  } else if (C == '_') {
    Text(u'\u2011');
  } else if (C == '\n') {
    return Word("par", false, 0);
  } else if (C != '-') {
    FWhy = std::string("the control symbol \\") + C;
    return false;
  }
  return true;
}

void TDocumentReader::Text(char16_t C) {
  if (FSkip > 0) {
    --FSkip;
    return;
  }
  switch (FState.Destination) {
    case TDestination::dBody: BodyText(C); break;
    case TDestination::dFontTable:
      if (C != u';') {
        if (FFontName.size() < 256 && C < 0x80) FFontName += static_cast<char>(C);
        else if (FFontName.size() < 256) FFontName += Utf16ToUtf8(std::u16string(1, C));
        break;
      }
      {
        const size_t First = FFontName.find_first_not_of(' ');
        const size_t Last = FFontName.find_last_not_of(' ');
        if (First != std::string::npos) FFonts[FTableFont] = FFontName.substr(First, Last - First + 1);
        FFontName.clear();
      }
      break;
    case TDestination::dColorTable:
      if (C != u';') break;
      // The first entry, empty, stands for the automatic colour.
      if (!FFirstColor) FColors.push_back(RGB(Component(FRed), Component(FGreen), Component(FBlue)));
      FFirstColor = false;
      FRed = FGreen = FBlue = 0;
      break;
    case TDestination::dInfoText:
      if (FState.InfoText) *FState.InfoText += C;
      break;
    case TDestination::dPicture: {
      const int Value = C < 0x80 ? HexValue(static_cast<char>(C)) : -1;
      if (Value < 0) break;
      if (FPicture.HighNibble < 0) {
        FPicture.HighNibble = Value;
      } else {
        FPicture.Bytes += static_cast<char>(FPicture.HighNibble * 16 + Value);
        FPicture.HighNibble = -1;
      }
      break;
    }
    case TDestination::dFieldInstruction: FInstruction += C; break;
    case TDestination::dBookmark: FBookmark += C; break;
    case TDestination::dInfo:
    case TDestination::dSkip:
    case TDestination::dShape: break;
  }
}

void TDocumentReader::BodyText(char16_t C) {
  if (C < u' ' && C != u'\t') return;
  if (C == u'\t') {
    AddInline({TWordInline::TKind::ikTab, {}, FState.Run});
    return;
  }
  if (!FContent.empty()) {
    TWordInline& Last = FContent.back();
    if (Last.Kind == TWordInline::TKind::ikText && Last.Format == FState.Run) {
      Last.Text += C;
      return;
    }
  }
  AddInline({TWordInline::TKind::ikText, std::u16string(1, C), FState.Run});
}

void TDocumentReader::AddInline(TWordInline Inline) {
  FContent.push_back(std::move(Inline));
}

bool TDocumentReader::Word(std::string_view W, bool HasParam, int32_t Param) {
  if (FIgnorable) {
    FIgnorable = false;
    if (W != "do" && W != "fldinst" && W != "bkmkstart" && W != "bkmkend") {
      FWhy = "the destination \\*\\" + std::string(W);
      return false;
    }
  }
  bool Known = false;
  switch (FState.Destination) {
    case TDestination::dSkip: return true;
    case TDestination::dFontTable: Known = FontTableWord(W, Param); break;
    case TDestination::dColorTable:
      Known = W == "red" || W == "green" || W == "blue";
      if (W == "red") FRed = Param;
      if (W == "green") FGreen = Param;
      if (W == "blue") FBlue = Param;
      break;
    case TDestination::dInfo:
    case TDestination::dInfoText: Known = InfoWord(W); break;
    case TDestination::dPicture: Known = PictureWord(W, Param); break;
    case TDestination::dShape: Known = ShapeWord(W, Param) || BorderWord(W, Param); break;
    case TDestination::dFieldInstruction:
    case TDestination::dBookmark:
    case TDestination::dBody:
      Known = DestinationWord(W) || DocumentWord(W, Param) || SectionWord(W, Param) ||
              ParagraphWord(W, HasParam, Param) || CharacterWord(W, HasParam, Param) || TableWord(W, Param);
      break;
  }
  if (!Known && FWhy.empty()) FWhy = "the control word \\" + std::string(W);
  return Known;
}

bool TDocumentReader::DestinationWord(std::string_view W) {
  auto Opens = [&](TDestination Destination, TCloses Closes) {
    FState.Destination = Destination;
    FState.Closes = Closes;
    return true;
  };
  if (W == "fonttbl") return Opens(TDestination::dFontTable, TCloses::cNothing);
  if (W == "colortbl") return Opens(TDestination::dColorTable, TCloses::cNothing);
  if (W == "info") return Opens(TDestination::dInfo, TCloses::cNothing);
  if (W == "fldinst") return Opens(TDestination::dFieldInstruction, TCloses::cInstruction);
  if (W == "bkmkstart") return Opens(TDestination::dBookmark, TCloses::cBookmarkStart);
  if (W == "bkmkend") return Opens(TDestination::dBookmark, TCloses::cBookmarkEnd);
  if (W == "field") {
    FState.Closes = TCloses::cField;
    return true;
  }
  if (W == "fldrslt") return Opens(TDestination::dBody, TCloses::cNothing);
  if (W == "pict") {
    FPicture = {};
    return Opens(TDestination::dPicture, TCloses::cPicture);
  }
  if (W == "do") {
    if (FShape) {
      FWhy = "a drawing object inside another";
      return false;
    }
    FShape.emplace();
    return Opens(TDestination::dShape, TCloses::cShape);
  }
  if (W == "header" || W == "footer") {
    FState.Target = W == "header" ? TTarget::tHeader : TTarget::tFooter;
    FSectionTouched = true;
    return Opens(TDestination::dBody, TCloses::cNothing);
  }
  return false;
}

bool TDocumentReader::FontTableWord(std::string_view W, int32_t Param) {
  if (W == "f") FTableFont = Param;
  return W == "f" || W == "fcharset";
}

bool TDocumentReader::InfoWord(std::string_view W) {
  std::u16string* Text = nullptr;
  if (W == "title") Text = &FDocument.Title;
  if (W == "subject") Text = &FDocument.Subject;
  if (W == "author") Text = &FDocument.Author;
  if (W == "keywords") Text = &FDocument.Keywords;
  if (Text) {
    FState.Destination = TDestination::dInfoText;
    FState.InfoText = Text;
    return true;
  }
  if (W == "doccomm" || W == "creatim") {
    FState.Destination = TDestination::dSkip;
    return true;
  }
  return false;
}

bool TDocumentReader::DocumentWord(std::string_view W, int32_t Param) {
  if (W == "ansi" || W == "viewkind" || W == "lang" || W == "ltrpar" || W == "sectdefaultcl" || W == "overlay" ||
      W == "binfsxn" || W == "binsxn" || W == "pgbrdrhead" || W == "pgbrdrfoot" || W == "dobxpage" ||
      W == "dobypage")
    return true;
  if (W == "ansicpg") return Param == 1252;
  if (W == "deff") {
    FDefaultFont = Param;
    return true;
  }
  if (W == "deftab") {
    if (Param > 0) FDocument.DefaultTab = Param;
    return true;
  }
  int64_t TWordSection::*Field = nullptr;
  if (W == "paperw") Field = &TWordSection::PageWidth;
  if (W == "paperh") Field = &TWordSection::PageHeight;
  if (W == "margl") Field = &TWordSection::MarginLeft;
  if (W == "margr") Field = &TWordSection::MarginRight;
  if (W == "margt") Field = &TWordSection::MarginTop;
  if (W == "margb") Field = &TWordSection::MarginBottom;
  if (W == "headery") Field = &TWordSection::HeaderDistance;
  if (W == "footery") Field = &TWordSection::FooterDistance;
  if (!Field) return false;
  // Written in the document's settings and again in each section's.
  if (FDocument.Sections.empty() && !FSectionTouched) FDefaults.*Field = Param;
  FSection.*Field = Param;
  return true;
}

bool TDocumentReader::SectionWord(std::string_view W, int32_t Param) {
  int64_t TWordSection::*Field = nullptr;
  if (W == "pgwsxn") Field = &TWordSection::PageWidth;
  if (W == "pghsxn") Field = &TWordSection::PageHeight;
  if (W == "marglsxn") Field = &TWordSection::MarginLeft;
  if (W == "margrsxn") Field = &TWordSection::MarginRight;
  if (W == "margtsxn") Field = &TWordSection::MarginTop;
  if (W == "margbsxn") Field = &TWordSection::MarginBottom;
  if (Field) {
    FSection.*Field = Param;
    return true;
  }
  if (W == "sectd") {
    // Section properties start again from the document's; what the
    // section holds so far stays.
    std::vector<TWordBlock> Body = std::move(FSection.Body), Header = std::move(FSection.Header),
                            Footer = std::move(FSection.Footer);
    FSection = FDefaults;
    FSection.Body = std::move(Body);
    FSection.Header = std::move(Header);
    FSection.Footer = std::move(Footer);
    return true;
  }
  if (W == "lndscpsxn") {
    FSection.Landscape = true;
    return true;
  }
  static constexpr std::string_view kSides[] = {"pgbrdrt", "pgbrdrl", "pgbrdrb", "pgbrdrr"};
  for (size_t I = 0; I < 4; ++I) {
    if (W != kSides[I]) continue;
    FBorder = &FSection.PageBorders[I];
    *FBorder = TWordBorder{TWordLineStyle::lsSolid};
    return true;
  }
  if (W == "sect") {
    if (!FContent.empty()) EndParagraph();
    EndSection();
    return true;
  }
  return false;
}

bool TDocumentReader::ParagraphWord(std::string_view W, bool HasParam, int32_t Param) {
  TWordParagraph& P = FState.Paragraph;
  auto Frame = [&]() -> TWordFrame& {
    if (!P.Frame) P.Frame.emplace();
    return *P.Frame;
  };
  if (W == "pard") {
    P = TWordParagraph{};
    FState.InTable = false;
  } else if (W == "par") {
    EndParagraph();
  } else if (W == "pvpg" || W == "phpg") {
    Frame();
  } else if (W == "posx") {
    Frame().X = Param;
  } else if (W == "posy") {
    Frame().Y = Param;
  } else if (W == "absw") {
    Frame().Width = Param > 0 ? std::optional<int64_t>(Param) : std::nullopt;
  } else if (W == "absh") {
    Frame().Height = Param != 0 ? std::optional<int64_t>(Param) : std::nullopt;
  } else if (W == "ql" || W == "qc" || W == "qr" || W == "qj") {
    P.Alignment = W == "qc"   ? TWordAlignment::waCenter
                  : W == "qr" ? TWordAlignment::waRight
                  : W == "qj" ? TWordAlignment::waJustify
                              : TWordAlignment::waLeft;
  } else if (W == "fi") {
    P.FirstIndent = Param;
  } else if (W == "li") {
    P.LeftIndent = Param;
  } else if (W == "ri") {
    P.RightIndent = Param;
  } else if (W == "sb") {
    P.SpaceBefore = Param;
  } else if (W == "sl") {
    P.LineSpacing = Param;
  } else if (W == "slmult") {
    P.LineMultiple = HasParam && Param != 0;
  } else if (W == "keep") {
    P.Keep = true;
  } else if (W == "keepn") {
    P.KeepNext = true;
  } else if (W == "tqr") {
    FTabRight = true;
  } else if (W == "tx") {
    P.Tabs.push_back({Param, FTabRight});
    FTabRight = false;
  } else if (W == "intbl") {
    FState.InTable = true;
  } else {
    return BorderWord(W, Param) || ShadingWord(W, Param);
  }
  return true;
}

bool TDocumentReader::BorderWord(std::string_view W, int32_t Param) {
  static constexpr std::string_view kSides[] = {"brdrt", "brdrl", "brdrb", "brdrr"};
  for (size_t I = 0; I < 4; ++I) {
    if (W != kSides[I]) continue;
    FBorder = &FState.Paragraph.Borders[I];
    *FBorder = TWordBorder{TWordLineStyle::lsSolid};
    return true;
  }
  if (W == "brdrbtw") {
    // Between paragraphs of one border: each of ours has its own.
    FBorder = nullptr;
    return true;
  }
  static constexpr std::pair<std::string_view, TWordLineStyle> kStyles[] = {
      {"brdrs", TWordLineStyle::lsSolid},         {"brdrdash", TWordLineStyle::lsDash},
      {"brdrdot", TWordLineStyle::lsDot},         {"brdrdashd", TWordLineStyle::lsDashDot},
      {"brdrdashdd", TWordLineStyle::lsDashDotDot}};
  for (const auto& [Name, Style] : kStyles) {
    if (W != Name) continue;
    if (FBorder) FBorder->Style = Style;
    return true;
  }
  if (W == "brdrw") {
    if (FBorder) FBorder->Width = Param;
  } else if (W == "brdrcf") {
    if (FBorder) FBorder->Color = Color(Param);
  } else if (W == "brsp") {
    if (FBorder) FBorder->Space = Param;
  } else {
    return false;
  }
  return true;
}

// The shading keywords of paragraphs (no prefix), runs (ch, chbgdk) and cell
// definitions (cl).
bool TDocumentReader::ShadingWord(std::string_view W, int32_t Param) {
  static constexpr std::pair<std::string_view, TWordPattern> kPatterns[] = {
      {"horiz", TWordPattern::wpHorizontal},      {"vert", TWordPattern::wpVertical},
      {"fdiag", TWordPattern::wpForwardDiagonal}, {"bdiag", TWordPattern::wpBackwardDiagonal},
      {"cross", TWordPattern::wpCross},           {"dcross", TWordPattern::wpDiagonalCross}};
  std::optional<TWordShading>* Target = &FState.Paragraph.Shading;
  if (W.starts_with("chbgdk")) {
    Target = &FState.Run.Shading;
    W.remove_prefix(6);
    for (const auto& [Name, Pattern] : kPatterns)
      if (W == Name) return (Target->emplace().Pattern = Pattern, true);
    return false;
  }
  if (W.starts_with("ch")) {
    Target = &FState.Run.Shading;
    W.remove_prefix(2);
  } else if (W.starts_with("cl")) {
    Target = &FCellDefinition.Shading;
    W.remove_prefix(2);
  }
  auto Shading = [&]() -> TWordShading& {
    if (!*Target) Target->emplace();
    return **Target;
  };
  if (W == "shading" || W == "shdng") {
    Shading().Pattern = Param > 0 ? TWordPattern::wpSolid : TWordPattern::wpClear;
  } else if (W == "cfpat") {
    Shading().Color = Color(Param);
  } else if (W == "cbpat") {
    Shading().Background = Color(Param);
  } else if (W.starts_with("bg")) {
    W.remove_prefix(2);
    for (const auto& [Name, Pattern] : kPatterns)
      if (W == Name) return (Shading().Pattern = Pattern, true);
    return false;
  } else {
    return false;
  }
  return true;
}

bool TDocumentReader::CharacterWord(std::string_view W, bool HasParam, int32_t Param) {
  TWordRunFormat& R = FState.Run;
  const bool On = !HasParam || Param != 0;
  if (W == "plain") {
    R = TWordRunFormat{};
  } else if (W == "f") {
    const auto Found = FFonts.find(Param);
    R.Font = Found == FFonts.end() ? std::string() : Found->second;
  } else if (W == "fs") {
    R.HalfPoints = Param > 0 ? std::min(Param, 3276) : kDefaultHalfPoints;
  } else if (W == "cf") {
    R.Color = Param > 0 ? std::optional<TColor>(Color(Param)) : std::nullopt;
  } else if (W == "b") {
    R.Bold = On;
  } else if (W == "i") {
    R.Italic = On;
  } else if (W == "ul") {
    R.Underline = On;
  } else if (W == "strike") {
    R.Strike = On;
  } else if (W == "charscalex") {
    R.Scale = std::clamp(Param, 1, 600);
  } else if (W == "u") {
    Text(static_cast<char16_t>(Param < 0 ? Param + 65536 : Param));
    FSkip = FState.FallbackChars;
  } else if (W == "tab") {
    Text(u'\t');
  } else {
    return false;
  }
  return true;
}

bool TDocumentReader::TableWord(std::string_view W, int32_t Param) {
  static constexpr std::string_view kSides[] = {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr"};
  for (size_t I = 0; I < 4; ++I) {
    if (W != kSides[I]) continue;
    FBorder = &FCellDefinition.Borders[I];
    *FBorder = TWordBorder{TWordLineStyle::lsSolid};
    return true;
  }
  if (W == "trowd") {
    FRow = TWordRow{};
    FCellDefinition = TWordCell{};
  } else if (W == "trgaph") {
    FRow.Gap = Param;
  } else if (W == "trrh") {
    FRow.Height = Param;
  } else if (W == "trqc" || W == "trql") {
    FRow.Centered = W == "trqc";
  } else if (W == "trkeep") {
    FRow.Keep = true;
  } else if (W == "clvertalc") {
    FCellDefinition.CenteredVertically = true;
  } else if (W == "cellx") {
    FCellDefinition.Right = Param;
    FRow.Cells.push_back(std::move(FCellDefinition));
    FCellDefinition = TWordCell{};
  } else if (W == "cell") {
    EndCell();
  } else if (W == "row") {
    EndRow();
  } else {
    return false;
  }
  return true;
}

bool TDocumentReader::PictureWord(std::string_view W, int32_t Param) {
  using F = TWordPicture::TFormat;
  auto Format = [&](F Value) {
    FPicture.Format = Value;
    FPicture.HasFormat = true;
    return true;
  };
  if (W == "jpegblip") return Format(F::pfJPEG);
  if (W == "pngblip") return Format(F::pfPNG);
  if (W == "emfblip") return Format(F::pfEMF);
  if (W == "wmetafile") return Format(F::pfWMF);
  if (W == "picw") FPicture.Width = Param;
  else if (W == "pich") FPicture.Height = Param;
  else if (W == "picscalex") FPicture.ScaleX = Param;
  else if (W == "picscaley") FPicture.ScaleY = Param;
  else if (W != "picbmp" && W != "picbpp") return false;
  return true;
}

bool TDocumentReader::ShapeWord(std::string_view W, int32_t Param) {
  TWordShape& S = *FShape;
  using K = TWordShape::TKind;
  static constexpr std::pair<std::string_view, K> kKinds[] = {
      {"dprect", K::skRectangle},  {"dpellipse", K::skEllipse},   {"dpline", K::skLine},
      {"dppolygon", K::skPolygon}, {"dppolyline", K::skPolyline}, {"dptxbx", K::skTextBox}};
  for (const auto& [Name, Kind] : kKinds)
    if (W == Name) return (S.Kind = Kind, true);
  static constexpr std::pair<std::string_view, TWordLineStyle> kLines[] = {
      {"dplinesolid", TWordLineStyle::lsSolid},       {"dplinedash", TWordLineStyle::lsDash},
      {"dplinedot", TWordLineStyle::lsDot},           {"dplinedado", TWordLineStyle::lsDashDot},
      {"dplinedadodo", TWordLineStyle::lsDashDotDot}, {"dplinehollow", TWordLineStyle::lsNone}};
  for (const auto& [Name, Style] : kLines)
    if (W == Name) return (S.Line = Style, true);
  // A colour is given by its components, each by a keyword of its own.
  auto Part = [&](TColor& Target, int Shift) {
    Target = (Target & ~(TColor{0xFF} << Shift)) | (TColor{Component(Param)} << Shift);
    return true;
  };
  if (W == "dplinecor") return Part(S.LineColor, 0);
  if (W == "dplinecog") return Part(S.LineColor, 8);
  if (W == "dplinecob") return Part(S.LineColor, 16);
  if (W == "dpfillbgcr") return Part(S.FillBackground, 0);
  if (W == "dpfillbgcg") return Part(S.FillBackground, 8);
  if (W == "dpfillbgcb") return Part(S.FillBackground, 16);
  if (W == "dpfillfgcr") return Part(S.FillForeground, 0);
  if (W == "dpfillfgcg") return Part(S.FillForeground, 8);
  if (W == "dpfillfgcb") return Part(S.FillForeground, 16);
  if (W == "dproundr") {
    S.Kind = K::skRoundRectangle;
  } else if (W == "dpx") {
    S.X = Param;
  } else if (W == "dpy") {
    S.Y = Param;
  } else if (W == "dpxsize") {
    S.Width = Param;
  } else if (W == "dpysize") {
    S.Height = Param;
  } else if (W == "dplinew") {
    S.LineWidth = Param;
  } else if (W == "dppolycount") {
    S.Points.reserve(static_cast<size_t>(std::clamp(Param, 0, 4096)));
  } else if (W == "dpptx") {
    S.Points.emplace_back(Param, 0);
  } else if (W == "dppty") {
    if (!S.Points.empty()) S.Points.back().second = Param;
  } else if (W == "dpfillpat") {
    S.FillPattern = Param;
  } else if (W == "dptxbxmar") {
    S.TextMargin = Param;
  } else if (W == "dptxbxtext") {
    FState.Destination = TDestination::dBody;
    FState.Target = TTarget::tTextBox;
    FState.Paragraph = TWordParagraph{};
  } else if (W != "dobxpage" && W != "dobypage") {
    return false;
  }
  return true;
}

bool TDocumentReader::FinishPicture() {
  if (!FPicture.HasFormat) {
    FWhy = "a picture in a format not named";
    return false;
  }
  TWordPicture Picture;
  Picture.Format = FPicture.Format;
  Picture.Bytes = std::move(FPicture.Bytes);
  // Our writer gives the picture's size in twips, scaled in percent.
  Picture.Width = std::max<int64_t>(1, FPicture.Width * FPicture.ScaleX / 100);
  Picture.Height = std::max<int64_t>(1, FPicture.Height * FPicture.ScaleY / 100);
  FDocument.Pictures.push_back(std::move(Picture));
  TWordInline Inline{TWordInline::TKind::ikPicture, {}, FState.Run};
  Inline.Picture = FDocument.Pictures.size() - 1;
  AddInline(std::move(Inline));
  FPicture = {};
  return true;
}

void TDocumentReader::FinishShape() {
  TWordBlock Block;
  Block.Kind = TWordBlock::TKind::bkShape;
  Block.Shape = std::move(*FShape);
  FShape.reset();
  AddBlock(std::move(Block));
}

void TDocumentReader::AddBlock(TWordBlock Block) {
  FTableOpen = false;
  FSectionTouched = true;
  Blocks().push_back(std::move(Block));
}

std::vector<TWordBlock>& TDocumentReader::Blocks() {
  switch (FState.Target) {
    case TTarget::tHeader: return FSection.Header;
    case TTarget::tFooter: return FSection.Footer;
    default: return FSection.Body;
  }
}

TWordParagraph TDocumentReader::TakeParagraph() {
  TWordParagraph Paragraph = FState.Paragraph;
  Paragraph.Content = std::move(FContent);
  Paragraph.MarkFormat = FState.Run;
  FContent.clear();
  return Paragraph;
}

void TDocumentReader::EndParagraph() {
  if (FState.InTable) {
    FCellParagraphs.push_back(TakeParagraph());
    return;
  }
  if (FState.Target == TTarget::tTextBox && FShape) {
    FShape->Text.push_back(TakeParagraph());
    return;
  }
  TWordBlock Block;
  Block.Paragraph = TakeParagraph();
  AddBlock(std::move(Block));
}

void TDocumentReader::EndCell() {
  FCellParagraphs.push_back(TakeParagraph());
  TWordCell Cell;
  Cell.Paragraphs = std::move(FCellParagraphs);
  FCellParagraphs.clear();
  FCells.push_back(std::move(Cell));
}

void TDocumentReader::EndRow() {
  if (!FContent.empty() || !FCellParagraphs.empty()) EndCell();
  TWordRow Row = FRow;
  for (size_t I = 0; I < FCells.size(); ++I) {
    if (I >= Row.Cells.size()) {
      // A cell with no definition of its own gets an inch.
      TWordCell Extra;
      Extra.Right = (Row.Cells.empty() ? 0 : Row.Cells.back().Right) + 1440;
      Row.Cells.push_back(std::move(Extra));
    }
    Row.Cells[I].Paragraphs = std::move(FCells[I].Paragraphs);
  }
  FCells.clear();
  // The place our writer gives a row's first cell is the row's, and the row
  // flows with the text as the office program lays it out: no cell's
  // paragraph is framed on its own.
  for (TWordCell& Cell : Row.Cells)
    for (TWordParagraph& Paragraph : Cell.Paragraphs) Paragraph.Frame.reset();
  const std::vector<TWordBlock>& Target = Blocks();
  if (!FTableOpen || Target.empty() || Target.back().Kind != TWordBlock::TKind::bkTable) {
    TWordBlock Table;
    Table.Kind = TWordBlock::TKind::bkTable;
    AddBlock(std::move(Table));
  }
  Blocks().back().Rows.push_back(std::move(Row));
  FTableOpen = true;
}

void TDocumentReader::EndSection() {
  TWordSection Next = FSection;
  Next.Body.clear();
  Next.Header.clear();
  Next.Footer.clear();
  FDocument.Sections.push_back(std::move(FSection));
  FSection = std::move(Next);
  FSectionTouched = false;
  FTableOpen = false;
}

TColor TDocumentReader::Color(int32_t Index) const {
  return Index >= 0 && static_cast<size_t>(Index) < FColors.size() ? FColors[static_cast<size_t>(Index)] : clBlack;
}

}  // namespace

bool ReadRtfDocument(const std::string& Bytes, TWordDocument& Document, std::string& Why) {
  Document = TWordDocument{};
  return TDocumentReader(Bytes, Document).Read(Why);
}

}  // namespace platform
