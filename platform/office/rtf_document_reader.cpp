/*
 * Reads an RTF token stream into the Word document model in one pass, handing pictures and
 * sections to a sink as each is completed. Every token is judged by the state of the current
 * group: an opening brace saves that state, a closing one restores the outer state and completes
 * what the group held. Characters gather into the open paragraph, and paragraphs go into cells,
 * text boxes or blocks of the section. A control word that the current destination does not know
 * ends the read with a reason. Font and colour tables must precede the text using them, because
 * both are looked up at the keyword.
 */
#include "platform/office/rtf_document_reader.h"

#include <algorithm>
#include <map>
#include <stop_token>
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

// The destination picks both the handlers that may take a control word (in Word) and the place
// where characters go (in Text). Groups inside a group inherit it, so nested braces in a field
// instruction still add to the same instruction.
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

// The part of the reader's state that braces scope. It is copied whole at each opening brace and
// put back at the closing one, which is how formatting set inside a group ends with it. Whatever
// must outlive a group, such as the paragraph's content, is kept in the reader instead.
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

// The picture being read. One is enough, since \pict is not known inside a picture and so a second
// cannot open before the first is finished.
struct TPictureData {
  TWordPicture::TFormat Format = TWordPicture::TFormat::pfPNG;
  bool HasFormat = false;
  int64_t Width = 0, Height = 0;
  int64_t ScaleX = 100, ScaleY = 100;
  std::string Bytes;
  // The first digit of a pair still waiting for its second, or -1. It is kept between calls
  // because a pair may be split over two runs of digits.
  int HighNibble = -1;
};

// Takes both letter cases; -1 marks a character that is no hex digit, which the caller passes
// over.
int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Brings a colour component into a byte, so that 300 becomes 255 and -5 becomes 0 instead of
// wrapping round.
uint8_t Component(int32_t Value) { return static_cast<uint8_t>(std::clamp(Value, 0, 255)); }

// Holds at most one unfinished section at a time; finished ones leave through the sink. An object
// reads a single document, as nothing resets its tables and counters afterwards.
class TDocumentReader {
 public:
  // Tokens, Document and Sink are kept by reference and must outlive the reader.
  TDocumentReader(TRtfStreamTokenizer& Tokens, TWordDocument& Document, TWordDocumentSink& Sink, std::stop_token Stop)
      : FTokens(Tokens), FDocument(Document), FSink(Sink), FStop(std::move(Stop)) {}
  bool Read(std::string& Why);

 private:
  bool Token(const TRtfToken& Token);
  bool OpenGroup();
  bool CloseGroup();
  bool Word(std::string_view Word, bool HasParam, int32_t Param);
  bool Symbol(char C);
  void Text(char16_t C);
  // A picture's hex digits; anything else in them is passed over.
  void PictureHex(std::string_view Digits);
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

  TRtfStreamTokenizer& FTokens;
  TWordDocument& FDocument;
  TWordDocumentSink& FSink;
  std::stop_token FStop;
  // Pictures handed to the sink so far, which is also the index the next one gets in its inline.
  size_t FPictures = 0;
  size_t FSections = 0;
  // The reason for a failure. A handler that knows a precise one sets it before returning false,
  // and Word fills in a general one only when it is still empty.
  std::string FWhy;
  std::vector<TState> FStack;
  TState FState;
  bool FIgnorable = false;
  int32_t FSkip = 0;  // fallback characters of the last \u still to pass over
  // Tables.
  std::map<int32_t, std::string> FFonts;
  // A font number, turned into a name only at the end of Read, because \deff stands before the
  // font table that defines it.
  int32_t FDefaultFont = 0;
  int32_t FTableFont = 0;
  std::string FFontName;
  // Entry 0 is there from the start, so the table's first, empty entry adds nothing and the later
  // ones get the indexes that \cf and its like use.
  std::vector<TColor> FColors{clBlack};
  bool FFirstColor = true;
  int32_t FRed = 0, FGreen = 0, FBlue = 0;
  // Page setup: the document's, and the section's being read.
  TWordSection FDefaults;
  TWordSection FSection;
  // Set once a block, a header or a footer has gone into the current section. It stops page setup
  // words from changing FDefaults, and tells Read whether a last section is left to hand over.
  bool FSectionTouched = false;
  // The open paragraph.
  std::vector<TWordInline> FContent;
  // Tables: the row definition, the cells filled so far, the open table.
  TWordRow FRow;
  // Gathers the borders, shading and alignment of one cell until \cellx gives its right edge and
  // moves it into FRow.
  TWordCell FCellDefinition;
  std::vector<TWordCell> FCells;
  std::vector<TWordParagraph> FCellParagraphs;
  // True while the last block added is a table that a further row may join; any other block clears
  // it.
  bool FTableOpen = false;
  // The border and shading the next keywords describe.
  TWordBorder* FBorder = nullptr;
  std::optional<TWordShading>* FShading = nullptr;
  // Set by \tqr for the next \tx alone: \tqr\tx9000\tx10000 gives a right tab at 9000 and an
  // ordinary one at 10000.
  bool FTabRight = false;
  TPictureData FPicture;
  std::u16string FInstruction;
  std::u16string FBookmark;
  // Holds a value from \do until the end of its group. ShapeWord and the text box branch of
  // EndParagraph depend on that.
  std::optional<TWordShape> FShape;
};

// Drives the whole read. On false, Why holds the reason, and whatever was already given to the
// document and the sink stays there.
bool TDocumentReader::Read(std::string& Why) {
  const TRtfToken first = FTokens.Next();
  const TRtfToken second = FTokens.Next();
  if (first.Kind != TRtfTokenKind::tkOpen || second.Kind != TRtfTokenKind::tkWord || second.Word != "rtf") {
    Why = "not RTF";
    return false;
  }
  // The outer brace was taken above and not by OpenGroup, so its state is pushed here. The
  // matching closing brace then leaves the stack empty.
  FStack.push_back(FState);
  // While fallback characters are still owed, the digits go one by one through Text, which counts
  // them off; otherwise a whole run is decoded at once.
  for (;;) {
    // Pictures are most of a long document's bytes.
    if (FState.Destination == TDestination::dPicture && FSkip == 0) PictureHex(FTokens.PlainRun());
    const TRtfToken next = FTokens.Next();
    // An empty stack means the outer group has closed. Leaving here ignores anything after it and
    // keeps CloseGroup from popping an empty stack.
    if (next.Kind == TRtfTokenKind::tkEnd || FStack.empty()) break;
    if (FStop.stop_requested()) {
      Why = "interrupted";
      return false;
    }
    if (!Token(next)) {
      Why = FWhy;
      return false;
    }
  }
  // Text after the last \par still makes a paragraph, and this has to come before the section is
  // handed over.
  if (!FContent.empty()) EndParagraph();
  // A document without any content still gives one section, while a \sect at the very end does not
  // leave an empty one behind it.
  if (FSectionTouched || FSections == 0) EndSection();
  if (const auto found = FFonts.find(FDefaultFont); found != FFonts.end()) FDocument.DefaultFont = found->second;
  return true;
}

bool TDocumentReader::Token(const TRtfToken& T) {
  switch (T.Kind) {
    case TRtfTokenKind::tkOpen: return OpenGroup();
    case TRtfTokenKind::tkClose: return CloseGroup();
    case TRtfTokenKind::tkWord: return Word(T.Word, T.HasParam, T.Param);
    case TRtfTokenKind::tkSymbol: return Symbol(T.Char);
    // Bytes are read as code page 1252, which is why DocumentWord accepts no other \ansicpg.
    case TRtfTokenKind::tkText: Text(CodePage1252ToChar(static_cast<unsigned char>(T.Char))); return true;
    // Binary data goes in as it is, past the hex decoding; outside a picture it is dropped.
    case TRtfTokenKind::tkBinary:
      if (FState.Destination == TDestination::dPicture) FPicture.Bytes.append(T.Word);
      return true;
    case TRtfTokenKind::tkEnd: return true;
  }
  return true;
}

bool TDocumentReader::OpenGroup() {
  // The outer group counts too: Read has already pushed one state, so 255 more groups can be open
  // inside it.
  if (FStack.size() >= kMaxDepth) {
    FWhy = "groups nested too deep";
    return false;
  }
  FIgnorable = false;
  // Fallback characters do not reach across a brace, so an unfinished count ends here and in
  // CloseGroup.
  FSkip = 0;
  // The border is addressed by pointer, often into FState. Dropping the pointer at each brace
  // keeps later border words from changing a paragraph they were not meant for.
  FBorder = nullptr;
  FShading = nullptr;
  FStack.push_back(FState);
  // The copy inherits the outer group's duty. Without this reset, a plain group inside a picture
  // or a field would complete it too early and a second time.
  FState.Closes = TCloses::cNothing;
  return true;
}

bool TDocumentReader::CloseGroup() {
  FIgnorable = false;
  FSkip = 0;
  FBorder = nullptr;
  FShading = nullptr;
  // A last font name without its semicolon is finished as if it had one. This must happen while
  // the font table is still the destination, and after FSkip is cleared, or the semicolon would be
  // swallowed.
  if (FState.Destination == TDestination::dFontTable && !FFontName.empty()) Text(u';');
  // The duty is read before the outer state returns, but carried out after it. The new inline
  // therefore takes the format of the surrounding text, and a shape lands in the header, footer or
  // body that holds its group.
  const TCloses closes = FState.Closes;
  FState = FStack.back();
  FStack.pop_back();
  switch (closes) {
    case TCloses::cNothing:
    case TCloses::cInfoText: break;
    case TCloses::cPicture: return FinishPicture();
    // The instruction's group yields both the begin and the separator, and \field's own group
    // yields the end. So {\field{\*\fldinst PAGE}{\fldrslt 3}} becomes begin with PAGE, separate,
    // the text 3, end.
    case TCloses::cInstruction: {
      TWordInline begin{TWordInline::TKind::ikFieldBegin, FInstruction, FState.Run};
      AddInline(std::move(begin));
      AddInline({TWordInline::TKind::ikFieldSeparate, {}, FState.Run});
      FInstruction.clear();
      break;
    }
    case TCloses::cField: AddInline({TWordInline::TKind::ikFieldEnd, {}, FState.Run}); break;
    case TCloses::cBookmarkStart:
    case TCloses::cBookmarkEnd: {
      const auto kind = closes == TCloses::cBookmarkStart ? TWordInline::TKind::ikBookmarkStart
                                                          : TWordInline::TKind::ikBookmarkEnd;
      AddInline({kind, FBookmark, FState.Run});
      FBookmark.clear();
      break;
    }
    case TCloses::cShape: FinishShape(); break;
  }
  return true;
}

bool TDocumentReader::Symbol(char C) {
  // Only marks the next control word; Word decides whether that destination is one it takes.
  if (C == '*') {
    FIgnorable = true;
  } else if (C == '\\' || C == '{' || C == '}') {
    Text(static_cast<char16_t>(C));
  } else if (C == '~') {
    Text(u'\u00A0');
  } else if (C == '_') {
    Text(u'\u2011');
  } else if (C == '\n') {
    // A backslash before a line break means \par. Going through Word keeps it subject to the
    // destination, so it does nothing in a skipped group.
    return Word("par", false, 0);
  } else if (C != '-') {
    FWhy = std::string("the control symbol \\") + C;
    return false;
  }
  return true;
}

// Joins digits in pairs across calls: a 4 at the end of one run and an A at the start of the next
// give 4 * 16 + 10 = 74. A single digit left at the end is lost when FinishPicture resets the
// picture.
void TDocumentReader::PictureHex(std::string_view Digits) {
  for (const char c : Digits) {
    const int value = HexValue(c);
    if (value < 0) continue;
    if (FPicture.HighNibble < 0) {
      FPicture.HighNibble = value;
    } else {
      FPicture.Bytes += static_cast<char>(FPicture.HighNibble * 16 + value);
      FPicture.HighNibble = -1;
    }
  }
}

void TDocumentReader::Text(char16_t C) {
  if (FSkip > 0) {
    --FSkip;
    return;
  }
  switch (FState.Destination) {
    case TDestination::dBody: BodyText(C); break;
    case TDestination::dFontTable:
      // A name grows until its semicolon and takes nothing more once it holds 256 bytes.
      // Characters beyond ASCII are stored as UTF-8.
      if (C != u';') {
        if (FFontName.size() < 256 && C < 0x80)
          FFontName += static_cast<char>(C);
        else if (FFontName.size() < 256)
          FFontName += Utf16ToUtf8(std::u16string(1, C));
        break;
      }
      {
        // Spaces around the name are trimmed, and a name of nothing but spaces is not entered. A
        // font number defined twice keeps the later name.
        const size_t first = FFontName.find_first_not_of(' ');
        const size_t last = FFontName.find_last_not_of(' ');
        if (first != std::string::npos) FFonts[FTableFont] = FFontName.substr(first, last - first + 1);
        FFontName.clear();
      }
      break;
    case TDestination::dColorTable:
      // The semicolon closes an entry. {\colortbl;\red255\green0\blue0;} passes here twice: the
      // first only clears FFirstColor, the second adds red as index 1.
      if (C != u';') break;
      // The first entry, empty, stands for the automatic colour.
      if (!FFirstColor) FColors.push_back(RGB(Component(FRed), Component(FGreen), Component(FBlue)));
      FFirstColor = false;
      // A component that the next entry leaves out counts as 0, not as the value of the entry
      // before.
      FRed = FGreen = FBlue = 0;
      break;
    case TDestination::dInfoText:
      // Appends straight to the document's field, since the text arrives a character at a time.
      if (FState.InfoText) *FState.InfoText += C;
      break;
    case TDestination::dPicture:
      if (C < 0x80) {
        const char c = static_cast<char>(C);
        PictureHex(std::string_view(&c, 1));
      }
      break;
    case TDestination::dFieldInstruction: FInstruction += C; break;
    case TDestination::dBookmark: FBookmark += C; break;
    case TDestination::dInfo:
    case TDestination::dSkip:
    case TDestination::dShape: break;
  }
}

// Control characters other than the tab carry no text and are dropped.
void TDocumentReader::BodyText(char16_t C) {
  if (C < u' ' && C != u'\t') return;
  if (C == u'\t') {
    AddInline({TWordInline::TKind::ikTab, {}, FState.Run});
    return;
  }
  // Characters come singly, so one in the same format joins the last text inline. A change of
  // format, or a tab, picture or field mark in between, starts a new inline.
  if (!FContent.empty()) {
    TWordInline& last = FContent.back();
    if (last.Kind == TWordInline::TKind::ikText && last.Format == FState.Run) {
      last.Text += C;
      return;
    }
  }
  AddInline({TWordInline::TKind::ikText, std::u16string(1, C), FState.Run});
}

void TDocumentReader::AddInline(TWordInline Inline) { FContent.push_back(std::move(Inline)); }

// Returns false for a word nobody knows, which ends the read.
bool TDocumentReader::Word(std::string_view W, bool HasParam, int32_t Param) {
  if (FIgnorable) {
    FIgnorable = false;
    // RTF lets a reader skip an unknown \* destination. This one refuses it instead, so its
    // content is not lost without notice.
    if (W != "do" && W != "fldinst" && W != "bkmkstart" && W != "bkmkend") {
      FWhy = "the destination \\*\\" + std::string(W);
      return false;
    }
  }
  bool known = false;
  switch (FState.Destination) {
    // In a skipped group every word counts as known, whatever it is.
    case TDestination::dSkip: return true;
    case TDestination::dFontTable: known = FontTableWord(W, Param); break;
    case TDestination::dColorTable:
      known = W == "red" || W == "green" || W == "blue";
      if (W == "red") FRed = Param;
      if (W == "green") FGreen = Param;
      if (W == "blue") FBlue = Param;
      break;
    case TDestination::dInfo:
    case TDestination::dInfoText: known = InfoWord(W); break;
    case TDestination::dPicture: known = PictureWord(W, Param); break;
    case TDestination::dShape: known = ShapeWord(W, Param) || BorderWord(W, Param); break;
    case TDestination::dFieldInstruction:
    case TDestination::dBookmark:
    case TDestination::dBody:
      // The handlers are tried in turn until one knows the word. Those that do not know it leave
      // the state alone, so the next can still take it.
      known = DestinationWord(W) || DocumentWord(W, Param) || SectionWord(W, Param) ||
              ParagraphWord(W, HasParam, Param) || CharacterWord(W, HasParam, Param) || TableWord(W, Param);
      break;
  }
  if (!known && FWhy.empty()) FWhy = "the control word \\" + std::string(W);
  return known;
}

// These words turn the group they stand in into a destination by changing its state, which the
// closing brace undoes. Being reached only from body, instruction and bookmark text, they cannot
// open a picture or shape straight inside another.
bool TDocumentReader::DestinationWord(std::string_view W) {
  auto opens = [&](TDestination Destination, TCloses Closes) {
    FState.Destination = Destination;
    FState.Closes = Closes;
    return true;
  };
  if (W == "fonttbl") return opens(TDestination::dFontTable, TCloses::cNothing);
  if (W == "colortbl") return opens(TDestination::dColorTable, TCloses::cNothing);
  if (W == "info") return opens(TDestination::dInfo, TCloses::cNothing);
  if (W == "fldinst") return opens(TDestination::dFieldInstruction, TCloses::cInstruction);
  if (W == "bkmkstart") return opens(TDestination::dBookmark, TCloses::cBookmarkStart);
  if (W == "bkmkend") return opens(TDestination::dBookmark, TCloses::cBookmarkEnd);
  if (W == "field") {
    // Only the duty changes: \field holds its instruction and result in groups of their own, and
    // the destination stays that of the text around it.
    FState.Closes = TCloses::cField;
    return true;
  }
  if (W == "fldrslt") return opens(TDestination::dBody, TCloses::cNothing);
  if (W == "pict") {
    FPicture = {};
    return opens(TDestination::dPicture, TCloses::cPicture);
  }
  if (W == "do") {
    // There is one FShape, and it stays open while its text box is read, so a \do in that text
    // would overwrite it.
    if (FShape) {
      FWhy = "a drawing object inside another";
      return false;
    }
    FShape.emplace();
    return opens(TDestination::dShape, TCloses::cShape);
  }
  if (W == "header" || W == "footer") {
    FState.Target = W == "header" ? TTarget::tHeader : TTarget::tFooter;
    // A section holding only a header or footer must be handed over at the end too.
    FSectionTouched = true;
    return opens(TDestination::dBody, TCloses::cNothing);
  }
  return false;
}

bool TDocumentReader::FontTableWord(std::string_view W, int32_t Param) {
  // The number applies to the name that follows; Text enters the name under it.
  if (W == "f") FTableFont = Param;
  return W == "f" || W == "fcharset";
}

bool TDocumentReader::InfoWord(std::string_view W) {
  std::u16string* text = nullptr;
  // The chosen string is written later by Text through the pointer in the state, so it must stay
  // in place while the group is open.
  if (W == "title") text = &FDocument.Title;
  if (W == "subject") text = &FDocument.Subject;
  if (W == "author") text = &FDocument.Author;
  if (W == "keywords") text = &FDocument.Keywords;
  if (text) {
    FState.Destination = TDestination::dInfoText;
    FState.InfoText = text;
    return true;
  }
  // The comment and the creation time are recognised but not kept.
  if (W == "doccomm" || W == "creatim") {
    FState.Destination = TDestination::dSkip;
    return true;
  }
  return false;
}

bool TDocumentReader::DocumentWord(std::string_view W, int32_t Param) {
  if (W == "ansi" || W == "viewkind" || W == "lang" || W == "sectdefaultcl" || W == "overlay" || W == "binfsxn" ||
      W == "binsxn" || W == "pgbrdrhead" || W == "pgbrdrfoot" || W == "dobxpage" || W == "dobypage")
    return true;
  // False lets the word fall through to the general failure.
  if (W == "ansicpg") return Param == 1252;
  if (W == "deff") {
    FDefaultFont = Param;
    return true;
  }
  if (W == "deftab") {
    if (Param > 0) FDocument.DefaultTab = Param;
    return true;
  }
  int64_t TWordSection::*field = nullptr;
  if (W == "paperw") field = &TWordSection::PageWidth;
  if (W == "paperh") field = &TWordSection::PageHeight;
  if (W == "margl") field = &TWordSection::MarginLeft;
  if (W == "margr") field = &TWordSection::MarginRight;
  if (W == "margt") field = &TWordSection::MarginTop;
  if (W == "margb") field = &TWordSection::MarginBottom;
  if (W == "headery") field = &TWordSection::HeaderDistance;
  if (W == "footery") field = &TWordSection::FooterDistance;
  if (!field) return false;
  // Written in the document's settings and again in each section's.
  if (FSections == 0 && !FSectionTouched) FDefaults.*field = Param;
  FSection.*field = Param;
  return true;
}

bool TDocumentReader::SectionWord(std::string_view W, int32_t Param) {
  int64_t TWordSection::*field = nullptr;
  if (W == "pgwsxn") field = &TWordSection::PageWidth;
  if (W == "pghsxn") field = &TWordSection::PageHeight;
  if (W == "marglsxn") field = &TWordSection::MarginLeft;
  if (W == "margrsxn") field = &TWordSection::MarginRight;
  if (W == "margtsxn") field = &TWordSection::MarginTop;
  if (W == "margbsxn") field = &TWordSection::MarginBottom;
  if (field) {
    FSection.*field = Param;
    return true;
  }
  if (W == "sectd") {
    // Section properties start again from the document's; what the
    // section holds so far stays.
    std::vector<TWordBlock> body = std::move(FSection.Body), header = std::move(FSection.Header),
                            footer = std::move(FSection.Footer);
    FSection = FDefaults;
    FSection.Body = std::move(body);
    FSection.Header = std::move(header);
    FSection.Footer = std::move(footer);
    return true;
  }
  if (W == "lndscpsxn") {
    FSection.Landscape = true;
    return true;
  }
  static constexpr std::string_view kSides[] = {"pgbrdrt", "pgbrdrl", "pgbrdrb", "pgbrdrr"};
  for (size_t i = 0; i < 4; ++i) {
    if (W != kSides[i]) continue;
    FBorder = &FSection.PageBorders[i];
    *FBorder = TWordBorder{TWordLineStyle::lsSolid};
    return true;
  }
  if (W == "sect") {
    // Text not yet closed by \par belongs to the section that ends here, not to the next.
    if (!FContent.empty()) EndParagraph();
    EndSection();
    return true;
  }
  return false;
}

bool TDocumentReader::ParagraphWord(std::string_view W, bool HasParam, int32_t Param) {
  TWordParagraph& p = FState.Paragraph;
  // Any positioning word makes the frame on first use, so the words may come in any order, and a
  // paragraph without them has none.
  auto frame = [&]() -> TWordFrame& {
    if (!p.Frame) p.Frame.emplace();
    return *p.Frame;
  };
  if (W == "pard") {
    // Resets the paragraph's properties and its place in a table, but not the run format, which
    // \plain resets.
    p = TWordParagraph{};
    FState.InTable = false;
  } else if (W == "par") {
    EndParagraph();
  } else if (W == "pvpg" || W == "phpg") {
    frame();
  } else if (W == "posx") {
    frame().X = Param;
  } else if (W == "posy") {
    frame().Y = Param;
  } else if (W == "absw") {
    // Zero or less leaves the width open, while a height may be negative and is kept with its
    // sign; only 0 leaves it open.
    frame().Width = Param > 0 ? std::optional<int64_t>(Param) : std::nullopt;
  } else if (W == "absh") {
    frame().Height = Param != 0 ? std::optional<int64_t>(Param) : std::nullopt;
  } else if (W == "rtlpar" || W == "ltrpar") {
    p.RightToLeft = W == "rtlpar";
  } else if (W == "ql" || W == "qc" || W == "qr" || W == "qj") {
    p.Alignment = W == "qc"   ? TWordAlignment::waCenter
                  : W == "qr" ? TWordAlignment::waRight
                  : W == "qj" ? TWordAlignment::waJustify
                              : TWordAlignment::waLeft;
  } else if (W == "fi") {
    p.FirstIndent = Param;
  } else if (W == "li") {
    p.LeftIndent = Param;
  } else if (W == "ri") {
    p.RightIndent = Param;
  } else if (W == "sb") {
    p.SpaceBefore = Param;
  } else if (W == "sl") {
    p.LineSpacing = Param;
  } else if (W == "slmult") {
    // Unlike \b and its like, a bare \slmult counts as off.
    p.LineMultiple = HasParam && Param != 0;
  } else if (W == "keep") {
    p.Keep = true;
  } else if (W == "keepn") {
    p.KeepNext = true;
  } else if (W == "tqr") {
    FTabRight = true;
  } else if (W == "tx") {
    p.Tabs.push_back({Param, FTabRight});
    FTabRight = false;
  } else if (W == "intbl") {
    FState.InTable = true;
  } else {
    return BorderWord(W, Param) || ShadingWord(W, Param);
  }
  return true;
}

// A side word starts a fresh solid border and points FBorder at it; the words after it fill that
// border in. \brdrb\brdrdash\brdrw15 makes Borders[2] dashed with width 15. Page and cell borders
// set the same pointer, so their style and width words also end up here.
bool TDocumentReader::BorderWord(std::string_view W, int32_t Param) {
  static constexpr std::string_view kSides[] = {"brdrt", "brdrl", "brdrb", "brdrr"};
  for (size_t i = 0; i < 4; ++i) {
    if (W != kSides[i]) continue;
    FBorder = &FState.Paragraph.Borders[i];
    *FBorder = TWordBorder{TWordLineStyle::lsSolid};
    return true;
  }
  if (W == "brdrbtw") {
    // Between paragraphs of one border: each of ours has its own.
    FBorder = nullptr;
    return true;
  }
  static constexpr std::pair<std::string_view, TWordLineStyle> kStyles[] = {
      {"brdrs", TWordLineStyle::lsSolid},
      {"brdrdash", TWordLineStyle::lsDash},
      {"brdrdot", TWordLineStyle::lsDot},
      {"brdrdashd", TWordLineStyle::lsDashDot},
      {"brdrdashdd", TWordLineStyle::lsDashDotDot}};
  for (const auto& [name, style] : kStyles) {
    if (W != name) continue;
    if (FBorder) FBorder->Style = style;
    return true;
  }
  if (W == "brdrw") {
    // With no border open, the words are accepted and have no effect.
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
  std::optional<TWordShading>* target = &FState.Paragraph.Shading;
  // This prefix must be tested before the shorter "ch", which it also matches. The pattern word
  // starts the run's shading afresh, so colours have to follow it to be kept.
  if (W.starts_with("chbgdk")) {
    target = &FState.Run.Shading;
    W.remove_prefix(6);
    for (const auto& [name, pattern] : kPatterns)
      if (W == name) return (target->emplace().Pattern = pattern, true);
    return false;
  }
  if (W.starts_with("ch")) {
    target = &FState.Run.Shading;
    // W is the method's own copy. Cutting it leaves the caller's word whole for the later
    // handlers, which need it for \charscalex or \clvertalc.
    W.remove_prefix(2);
  } else if (W.starts_with("cl")) {
    target = &FCellDefinition.Shading;
    W.remove_prefix(2);
  }
  auto shading = [&]() -> TWordShading& {
    if (!*target) target->emplace();
    return **target;
  };
  if (W == "shading" || W == "shdng") {
    // The percentage is reduced to a choice: any positive value gives a solid pattern, 0 a clear
    // one.
    shading().Pattern = Param > 0 ? TWordPattern::wpSolid : TWordPattern::wpClear;
  } else if (W == "cfpat") {
    shading().Color = Color(Param);
  } else if (W == "cbpat") {
    shading().Background = Color(Param);
  } else if (W.starts_with("bg")) {
    W.remove_prefix(2);
    for (const auto& [name, pattern] : kPatterns)
      if (W == name) return (shading().Pattern = pattern, true);
    return false;
  } else {
    return false;
  }
  return true;
}

bool TDocumentReader::CharacterWord(std::string_view W, bool HasParam, int32_t Param) {
  TWordRunFormat& r = FState.Run;
  // A bare \b switches on, as does \b1, and \b0 switches off.
  const bool on = !HasParam || Param != 0;
  if (W == "plain") {
    r = TWordRunFormat{};
  } else if (W == "f") {
    const auto found = FFonts.find(Param);
    // The name is copied into the run. A number missing from the table gives an empty name.
    r.Font = found == FFonts.end() ? std::string() : found->second;
  } else if (W == "fs") {
    // Sizes are in half points: \fs20 is 10 points, and zero or less falls back to 24, that is 12
    // points.
    r.HalfPoints = Param > 0 ? std::min(Param, 3276) : kDefaultHalfPoints;
  } else if (W == "afs" || W == "rtlch" || W == "ltrch") {
    // Our writer gives complex-script text (\afs, between \rtlch and
    // \ltrch) the size of its run, which the package writes for those
    // scripts too.
  } else if (W == "cf") {
    // \cf0 means no colour of its own, which is not the same as an explicit black.
    r.Color = Param > 0 ? std::optional<TColor>(Color(Param)) : std::nullopt;
  } else if (W == "b") {
    r.Bold = on;
  } else if (W == "i") {
    r.Italic = on;
  } else if (W == "ul") {
    r.Underline = on;
  } else if (W == "strike") {
    r.Strike = on;
  } else if (W == "charscalex") {
    r.Scale = std::clamp(Param, 1, 600);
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

// A row is described first (\trowd, then each cell's words up to its \cellx) and filled afterwards
// by \cell and \row. The two halves are matched by position in EndRow.
bool TDocumentReader::TableWord(std::string_view W, int32_t Param) {
  static constexpr std::string_view kSides[] = {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr"};
  for (size_t i = 0; i < 4; ++i) {
    if (W != kSides[i]) continue;
    FBorder = &FCellDefinition.Borders[i];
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
    // The definition was moved from, so it needs a fresh value, and the next cell must not inherit
    // borders or shading.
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
  auto format = [&](F Value) {
    FPicture.Format = Value;
    FPicture.HasFormat = true;
    return true;
  };
  if (W == "jpegblip") return format(F::pfJPEG);
  if (W == "pngblip") return format(F::pfPNG);
  if (W == "emfblip") return format(F::pfEMF);
  if (W == "wmetafile") return format(F::pfWMF);
  if (W == "picw")
    FPicture.Width = Param;
  else if (W == "pich")
    FPicture.Height = Param;
  else if (W == "picscalex")
    FPicture.ScaleX = Param;
  else if (W == "picscaley")
    FPicture.ScaleY = Param;
  else if (W != "picbmp" && W != "picbpp")
    return false;
  return true;
}

// Needs FShape to be set. That holds because the shape destination is entered only by \do, which
// creates it, and left before FinishShape clears it.
bool TDocumentReader::ShapeWord(std::string_view W, int32_t Param) {
  TWordShape& s = *FShape;
  using K = TWordShape::TKind;
  static constexpr std::pair<std::string_view, K> kKinds[] = {
      {"dprect", K::skRectangle},  {"dpellipse", K::skEllipse},   {"dpline", K::skLine},
      {"dppolygon", K::skPolygon}, {"dppolyline", K::skPolyline}, {"dptxbx", K::skTextBox}};
  for (const auto& [name, kind] : kKinds)
    if (W == name) return (s.Kind = kind, true);
  static constexpr std::pair<std::string_view, TWordLineStyle> kLines[] = {
      {"dplinesolid", TWordLineStyle::lsSolid},       {"dplinedash", TWordLineStyle::lsDash},
      {"dplinedot", TWordLineStyle::lsDot},           {"dplinedado", TWordLineStyle::lsDashDot},
      {"dplinedadodo", TWordLineStyle::lsDashDotDot}, {"dplinehollow", TWordLineStyle::lsNone}};
  for (const auto& [name, style] : kLines)
    if (W == name) return (s.Line = style, true);
  // A colour is given by its components, each by a keyword of its own.
  auto part = [&](TColor& Target, int Shift) {
    // Replaces one byte and keeps the others, red being the lowest: \dplinecog255 turns 0x112233
    // into 0x11FF33.
    Target = (Target & ~(TColor{0xFF} << Shift)) | (TColor{Component(Param)} << Shift);
    return true;
  };
  if (W == "dplinecor") return part(s.LineColor, 0);
  if (W == "dplinecog") return part(s.LineColor, 8);
  if (W == "dplinecob") return part(s.LineColor, 16);
  if (W == "dpfillbgcr") return part(s.FillBackground, 0);
  if (W == "dpfillbgcg") return part(s.FillBackground, 8);
  if (W == "dpfillbgcb") return part(s.FillBackground, 16);
  if (W == "dpfillfgcr") return part(s.FillForeground, 0);
  if (W == "dpfillfgcg") return part(s.FillForeground, 8);
  if (W == "dpfillfgcb") return part(s.FillForeground, 16);
  if (W == "dproundr") {
    s.Kind = K::skRoundRectangle;
  } else if (W == "dpx") {
    s.X = Param;
  } else if (W == "dpy") {
    s.Y = Param;
  } else if (W == "dpxsize") {
    s.Width = Param;
  } else if (W == "dpysize") {
    s.Height = Param;
  } else if (W == "dplinew") {
    s.LineWidth = Param;
  } else if (W == "dppolycount") {
    // The count only reserves room. Its limit keeps a huge number in the file from claiming
    // memory, and points beyond it are still added.
    s.Points.reserve(static_cast<size_t>(std::clamp(Param, 0, 4096)));
  } else if (W == "dpptx") {
    // \dpptx starts a point and \dppty completes it: \dpptx100\dppty50 gives (100, 50). A \dppty
    // before any point is ignored.
    s.Points.emplace_back(Param, 0);
  } else if (W == "dppty") {
    if (!s.Points.empty()) s.Points.back().second = Param;
  } else if (W == "dpfillpat") {
    s.FillPattern = Param;
  } else if (W == "dptxbxmar") {
    s.TextMargin = Param;
  } else if (W == "dptxbxtext") {
    // From here to the end of the group, words and characters are treated as body text, and
    // finished paragraphs go to the shape.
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
  TWordPicture picture;
  picture.Format = FPicture.Format;
  picture.Bytes = std::move(FPicture.Bytes);
  // Our writer gives the picture's size in twips, scaled in percent.
  picture.Width = std::max<int64_t>(1, FPicture.Width * FPicture.ScaleX / 100);
  picture.Height = std::max<int64_t>(1, FPicture.Height * FPicture.ScaleY / 100);
  FSink.AddPicture(std::move(picture));
  TWordInline inlined{TWordInline::TKind::ikPicture, {}, FState.Run};
  // The inline refers to its picture by number, so a sink has to keep pictures in the order it
  // receives them.
  inlined.Picture = FPictures++;
  AddInline(std::move(inlined));
  FPicture = {};
  return true;
}

void TDocumentReader::FinishShape() {
  TWordBlock block;
  block.Kind = TWordBlock::TKind::bkShape;
  block.Shape = std::move(*FShape);
  FShape.reset();
  AddBlock(std::move(block));
}

// Any new block ends the open table, so a row after an ordinary paragraph starts another table.
// EndRow sets the flag again after adding its own.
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
  // Copied, not moved: paragraph properties hold for the following paragraphs until \pard. The
  // content is moved out and starts empty.
  TWordParagraph paragraph = FState.Paragraph;
  paragraph.Content = std::move(FContent);
  paragraph.MarkFormat = FState.Run;
  FContent.clear();
  return paragraph;
}

// An empty paragraph is kept as well. Those marked \intbl wait in FCellParagraphs until \cell or
// \row collects them.
void TDocumentReader::EndParagraph() {
  if (FState.InTable) {
    FCellParagraphs.push_back(TakeParagraph());
    return;
  }
  if (FState.Target == TTarget::tTextBox && FShape) {
    FShape->Text.push_back(TakeParagraph());
    return;
  }
  TWordBlock block;
  block.Paragraph = TakeParagraph();
  AddBlock(std::move(block));
}

// The text before \cell is the cell's last paragraph, so a\par b\cell gives two, and an empty cell
// still has one.
void TDocumentReader::EndCell() {
  FCellParagraphs.push_back(TakeParagraph());
  TWordCell cell;
  cell.Paragraphs = std::move(FCellParagraphs);
  FCellParagraphs.clear();
  FCells.push_back(std::move(cell));
}

void TDocumentReader::EndRow() {
  // Text left without its \cell still becomes a cell before the row is put together.
  if (!FContent.empty() || !FCellParagraphs.empty()) EndCell();
  // A copy, so that a next row without \trowd can use the same definition again, free of this
  // row's text.
  TWordRow row = FRow;
  for (size_t i = 0; i < FCells.size(); ++i) {
    if (i >= row.Cells.size()) {
      // A cell with no definition of its own gets an inch.
      TWordCell extra;
      // With edges at 2000 and 4000, a third cell ends at 4000 + 1440 = 5440. Defined cells
      // without content stay in the row, empty.
      extra.Right = (row.Cells.empty() ? 0 : row.Cells.back().Right) + 1440;
      row.Cells.push_back(std::move(extra));
    }
    row.Cells[i].Paragraphs = std::move(FCells[i].Paragraphs);
  }
  FCells.clear();
  // The place our writer gives a row's first cell is the row's, and the row
  // flows with the text as the office program lays it out: no cell's
  // paragraph is framed on its own.
  for (TWordCell& cell : row.Cells)
    for (TWordParagraph& paragraph : cell.Paragraphs) paragraph.Frame.reset();
  const std::vector<TWordBlock>& target = Blocks();
  // The flag is shared by body, header and footer, so the last block of the current target is
  // checked as well before a row is added to it.
  if (!FTableOpen || target.empty() || target.back().Kind != TWordBlock::TKind::bkTable) {
    TWordBlock table;
    table.Kind = TWordBlock::TKind::bkTable;
    AddBlock(std::move(table));
  }
  Blocks().back().Rows.push_back(std::move(row));
  FTableOpen = true;
}

void TDocumentReader::EndSection() {
  // The next section starts from this one's page setup, without its blocks.
  std::vector<TWordBlock> body = std::move(FSection.Body), header = std::move(FSection.Header),
                          footer = std::move(FSection.Footer);
  // The copy is taken while the block lists are moved out, so it carries page setup alone.
  TWordSection next = FSection;
  FSection.Body = std::move(body);
  FSection.Header = std::move(header);
  FSection.Footer = std::move(footer);
  FSink.AddSection(std::move(FSection));
  FSection = std::move(next);
  ++FSections;
  FSectionTouched = false;
  FTableOpen = false;
}

TColor TDocumentReader::Color(int32_t Index) const {
  // An index outside the table gives black, so a bad colour number does not stop the read.
  return Index >= 0 && static_cast<size_t>(Index) < FColors.size() ? FColors[static_cast<size_t>(Index)] : clBlack;
}

}  // namespace

bool ReadRtfDocument(const std::string& Bytes, TWordDocument& Document, std::string& Why, std::stop_token Stop) {
  // The whole document is kept: its pictures and sections go into it.
  class TKeep : public TWordDocumentSink {
   public:
    explicit TKeep(TWordDocument& Document) : FDocument(Document) {}
    void AddPicture(TWordPicture Picture) override { FDocument.Pictures.push_back(std::move(Picture)); }
    void AddSection(TWordSection Section) override { FDocument.Sections.push_back(std::move(Section)); }

   private:
    TWordDocument& FDocument;
  };
  // Starting from an empty document makes a picture's number equal to its position in
  // Document.Pictures.
  Document = TWordDocument{};
  TKeep keep(Document);
  TRtfStreamTokenizer tokens(Bytes);
  return TDocumentReader(tokens, Document, keep, std::move(Stop)).Read(Why);
}

bool ReadRtfDocument(std::istream& In, TWordDocument& Document, TWordDocumentSink& Sink, std::string& Why,
                     std::stop_token Stop) {
  // Document is not emptied here, so title, author and the like are added to what it already
  // holds. Pictures and sections go to Sink alone, each picture before the section that refers to
  // it.
  TRtfStreamTokenizer tokens(In);
  return TDocumentReader(tokens, Document, Sink, std::move(Stop)).Read(Why);
}

}  // namespace platform
