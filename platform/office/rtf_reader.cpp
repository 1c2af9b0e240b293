/*
 * Turns rich text bytes into paragraphs of styled runs in one pass. RTF goes token by token
 * through a reader: control words change the format and destination held in the current group's
 * state, braces save and restore that state, and characters go by destination into the text, the
 * font table, the colour table or nowhere. Fonts and colours are looked up as a character is
 * added, so the tables must stand before the text that uses them. RTF and plain text fill the same
 * paragraph builder, which keeps the bounds and ends the reading when one is met.
 */
#include "platform/office/rtf_reader.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

#include "platform/office/rtf_tokenizer.h"
#include "platform/runtime/codepage1252.h"
#include "platform/runtime/fonts.h"
#include "platform/runtime/unicode_transcoders.h"

namespace platform {

namespace {

// Bounds of a readable document; hostile input meets them long before memory
// or the layout's time runs out.
constexpr size_t kMaxDepth = 256;
constexpr size_t kMaxParagraphs = size_t{1} << 14;
constexpr size_t kMaxRuns = size_t{1} << 16;
// The layout of a paragraph takes time in the square of its runs; past this
// many, text keeps the format of the paragraph's last run.
constexpr size_t kMaxParagraphRuns = 1024;
constexpr size_t kMaxCharacters = size_t{1} << 20;
// The layout breaks a word longer than a line in time that grows with the
// square of the word; a paragraph longer than this goes on in a new one.
constexpr size_t kMaxParagraphCharacters = size_t{1} << 14;

// Font sizes in half points: RTF's default, and the largest a word processor
// sets.
constexpr int32_t kDefaultHalfPoints = 24;
constexpr int32_t kMaxHalfPoints = 3276;

// Where a group's characters go. An inner group inherits it, and dSkip ends only when a closing
// brace restores an earlier state, since ControlWord heeds no word in between.
enum class TDestination { dText, dFontTable, dColorTable, dSkip };

// What a group saves and restores.
struct TGroupState {
  TDestination Destination = TDestination::dText;
  int32_t FontNumber = -1;  // -1: the document's default font
  int32_t HalfPoints = kDefaultHalfPoints;
  TFontStyles Style;
  int32_t ColorIndex = 0;
  bool Hidden = false;
  TRichTextAlignment Alignment = TRichTextAlignment::taLeft;
  int32_t FallbackChars = 1;  // characters that stand in for each \u
};

// Destinations whose text is not part of the document's text.
bool IsSkippedDestination(std::string_view Word) {
  // clang-format off
  static constexpr std::string_view kWords[] = {
      "stylesheet", "info",      "pict",        "object",  "header",  "headerl",  "headerr",  "headerf",
      "footer",     "footerl",   "footerr",     "footerf", "footnote", "fldinst", "listtable", "listoverridetable",
      "revtbl",     "rsidtbl",   "generator",   "xmlnstbl", "themedata", "colorschememapping", "datastore",
      "latentstyles", "filetbl", "private",     "nonshppict", "shppict", "bkmkstart", "bkmkend"};
  // clang-format on
  return std::find(std::begin(kWords), std::end(kWords), Word) != std::end(kWords);
}

char16_t SpecialCharacter(std::string_view Word) {
  static constexpr std::pair<std::string_view, char16_t> kChars[] = {
      {"tab", u'\t'},           {"cell", u'\t'},       {"line", u'\u2028'},    {"emdash", u'\u2014'},
      {"endash", u'\u2013'},    {"lquote", u'\u2018'}, {"rquote", u'\u2019'},  {"ldblquote", u'\u201C'},
      {"rdblquote", u'\u201D'}, {"bullet", u'\u2022'}, {"emspace", u'\u2003'}, {"enspace", u'\u2002'},
      {"qmspace", u'\u2005'}};
  for (const auto& [name, ch] : kChars)
    if (name == Word) return ch;
  return 0;
}

// Paragraphs of runs, within the bounds of a readable document. Once a bound
// is met, Full is set and nothing more is taken.
class TParagraphBuilder {
 public:
  bool Full() const { return FFull; }
  void Add(char16_t C, const TFont& Font, TRichTextAlignment Alignment);
  void Break(TRichTextAlignment Alignment);
  // Alignment is the last paragraph's. The mark that closes the text stands
  // for a final break, when TrailingBreak says that the text has one.
  std::vector<TRichTextParagraph> Finish(TRichTextAlignment Alignment, bool TrailingBreak);

 private:
  std::vector<TRichTextParagraph> FParagraphs{1};
  bool FFull = false;
  size_t FRuns = 0;
  size_t FCharacters = 0;
  size_t FParagraphCharacters = 0;
};

void TParagraphBuilder::Add(char16_t C, const TFont& Font, TRichTextAlignment Alignment) {
  if (FFull) return;
  if (FCharacters >= kMaxCharacters) {
    FFull = true;
    return;
  }
  // The 16385th character of a paragraph opens a new one. That break can itself meet the paragraph
  // bound, hence the second look at FFull.
  if (FParagraphCharacters >= kMaxParagraphCharacters) {
    Break(Alignment);
    if (FFull) return;
  }
  FParagraphs.back().Alignment = Alignment;
  std::vector<TRichTextRun>& runs = FParagraphs.back().Runs;
  // Neighbouring characters of equal font share a run. Once a paragraph has 1024 runs, a change of
  // font no longer starts another and the text joins the last run.
  if (runs.empty() || (runs.back().Font != Font && runs.size() < kMaxParagraphRuns)) {
    if (FRuns >= kMaxRuns) {
      FFull = true;
      return;
    }
    ++FRuns;
    runs.push_back(TRichTextRun{{}, Font});
  }
  runs.back().Text += C;
  ++FCharacters;
  ++FParagraphCharacters;
}

// The alignment in force at the break replaces the one Add set, so \qc between a text and its \par
// still centres the whole paragraph. FParagraphs starts with one entry and Break only adds to it,
// so back() is valid until Finish moves the list out.
void TParagraphBuilder::Break(TRichTextAlignment Alignment) {
  if (FFull) return;
  if (FParagraphs.size() >= kMaxParagraphs) {
    FFull = true;
    return;
  }
  FParagraphs.back().Alignment = Alignment;
  FParagraphs.emplace_back();
  FParagraphCharacters = 0;
}

std::vector<TRichTextParagraph> TParagraphBuilder::Finish(TRichTextAlignment Alignment, bool TrailingBreak) {
  // Once a bound is met, the alignment passed in may belong to text that was not taken, so the
  // last paragraph keeps its own.
  if (!FFull) FParagraphs.back().Alignment = Alignment;
  // RTF text "a\par" thus gives one paragraph, not two. The size test keeps the one paragraph that
  // even an empty text must give.
  if (TrailingBreak && FParagraphs.size() > 1 && FParagraphs.back().Runs.empty()) FParagraphs.pop_back();
  return std::move(FParagraphs);
}

// FState holds what a brace saves and restores; the tables and the text belong to the whole
// document. The tokenizer only views Bytes, which must outlive the reader.
class TRtfReader {
 public:
  explicit TRtfReader(const std::string& Bytes) : FTokens(Bytes) {}
  std::vector<TRichTextParagraph> Read();

 private:
  void OpenGroup();
  // False once the document's outer group has closed.
  bool CloseGroup();
  void Symbol(char C);
  void ControlWord(std::string_view Word, bool HasParam, int32_t Param);
  bool CharacterFormat(std::string_view Word, bool HasParam, int32_t Param);
  bool ParagraphFormat(std::string_view Word);
  void Character(char16_t C);
  void TableCharacter(char16_t C);
  void TextCharacter(char16_t C);
  void EndParagraph();
  TFont CurrentFont() const;

  TRtfTokenizer FTokens;
  std::vector<TGroupState> FStack;
  TGroupState FState;
  size_t FExcessDepth = 0;  // groups opened past kMaxDepth
  int32_t FSkip = 0;        // fallback characters of the last \u still to pass over
  bool FIgnorable = false;  // a \* began the group
  int32_t FDefaultFont = 0;
  std::map<int32_t, std::string> FFonts;
  // The latest \f number in the font table, under which the name gathered in FFontName is stored
  // at its semicolon.
  int32_t FTableFont = 0;
  std::u16string FFontName;
  std::vector<TColor> FColors;
  int32_t FRed = 0, FGreen = 0, FBlue = 0;
  bool FColorGiven = false;
  TParagraphBuilder FText;
};

// Ends at the close of the outer group, at the end of the bytes or at a bound; bytes after the
// outer group are not read.
std::vector<TRichTextParagraph> TRtfReader::Read() {
  while (!FText.Full()) {
    const TRtfToken token = FTokens.Next();
    if (token.Kind == TRtfTokenKind::tkEnd) break;
    switch (token.Kind) {
      case TRtfTokenKind::tkOpen: OpenGroup(); break;
      case TRtfTokenKind::tkClose:
        if (!CloseGroup()) return FText.Finish(FState.Alignment, true);
        break;
      case TRtfTokenKind::tkWord: ControlWord(token.Word, token.HasParam, token.Param); break;
      case TRtfTokenKind::tkSymbol: Symbol(token.Char); break;
      case TRtfTokenKind::tkText: Character(CodePage1252ToChar(static_cast<unsigned char>(token.Char))); break;
      case TRtfTokenKind::tkBinary:
      case TRtfTokenKind::tkEnd: break;
    }
  }
  return FText.Finish(FState.Alignment, true);
}

void TRtfReader::OpenGroup() {
  FSkip = 0;
  FIgnorable = false;
  if (FStack.size() >= kMaxDepth) {
    ++FExcessDepth;
    return;
  }
  FStack.push_back(FState);
}

bool TRtfReader::CloseGroup() {
  FSkip = 0;
  FIgnorable = false;
  if (FExcessDepth > 0) {
    --FExcessDepth;
    return true;
  }
  if (FStack.empty()) return false;
  // A font or colour entry may end with its group instead of a semicolon.
  if (FState.Destination == TDestination::dFontTable && !FFontName.empty()) TableCharacter(u';');
  // This must follow the storing of the entry above, as TableCharacter goes by the destination of
  // the group that is closing.
  FState = FStack.back();
  FStack.pop_back();
  return !FStack.empty();
}

void TRtfReader::Symbol(char C) {
  if (C == '*') {
    FIgnorable = true;
  } else if (C == '\\' || C == '{' || C == '}') {
    Character(static_cast<char16_t>(C));
  } else if (C == '~') {
    Character(u'\u00A0');
  } else if (C == '_') {
    Character(u'\u2011');
  } else if (C == '\n') {
    ControlWord("par", false, 0);
  }
}

// The order of the tests matters. Skipped destinations come first, then the tables, so that \f
// inside the font table names the entry being defined instead of changing the font of the text. A
// word that no test knows is ignored.
void TRtfReader::ControlWord(std::string_view Word, bool HasParam, int32_t Param) {
  if (FIgnorable || IsSkippedDestination(Word)) {
    FIgnorable = false;
    FState.Destination = TDestination::dSkip;
    return;
  }
  if (FState.Destination == TDestination::dSkip) return;
  if (Word == "fonttbl") {
    FState.Destination = TDestination::dFontTable;
  } else if (Word == "colortbl") {
    FState.Destination = TDestination::dColorTable;
  } else if (FState.Destination == TDestination::dFontTable) {
    if (Word == "f") FTableFont = Param;
  } else if (FState.Destination == TDestination::dColorTable) {
    const int32_t component = std::clamp(Param, 0, 255);
    if (Word == "red") FRed = component;
    if (Word == "green") FGreen = component;
    if (Word == "blue") FBlue = component;
    FColorGiven = FColorGiven || Word == "red" || Word == "green" || Word == "blue";
  } else if (Word == "deff") {
    FDefaultFont = Param;
  } else if (Word == "u") {
    Character(static_cast<char16_t>(Param));
    FSkip = FState.FallbackChars;
  } else if (Word == "uc") {
    FState.FallbackChars = std::clamp(Param, 0, 16);
  } else if (Word == "par" || Word == "sect" || Word == "page" || Word == "row") {
    EndParagraph();
  } else if (const char16_t special = SpecialCharacter(Word)) {
    Character(special);
  } else if (!CharacterFormat(Word, HasParam, Param)) {
    ParagraphFormat(Word);
  }
}

bool TRtfReader::CharacterFormat(std::string_view Word, bool HasParam, int32_t Param) {
  const bool on = !HasParam || Param != 0;
  auto setStyle = [&](TFontStyle Style, bool Value) {
    if (Value) {
      FState.Style.Include(Style);
    } else {
      FState.Style.Exclude(Style);
    }
  };
  if (Word == "plain") {
    FState.FontNumber = -1;
    FState.HalfPoints = kDefaultHalfPoints;
    FState.Style = {};
    FState.ColorIndex = 0;
    FState.Hidden = false;
  } else if (Word == "f") {
    FState.FontNumber = Param;
  } else if (Word == "fs") {
    FState.HalfPoints = Param <= 0 ? kDefaultHalfPoints : std::min(Param, kMaxHalfPoints);
  } else if (Word == "cf") {
    FState.ColorIndex = Param;
  } else if (Word == "b") {
    setStyle(TFontStyle::fsBold, on);
  } else if (Word == "i") {
    setStyle(TFontStyle::fsItalic, on);
  } else if (Word == "strike" || Word == "striked") {
    setStyle(TFontStyle::fsStrikeOut, on);
  } else if (Word == "ulnone") {
    setStyle(TFontStyle::fsUnderline, false);
  } else if (Word == "ul" || Word == "uld" || Word == "uldb" || Word == "ulw" || Word == "uldash" || Word == "ulth" ||
             Word == "ulwave") {
    setStyle(TFontStyle::fsUnderline, on);
  } else if (Word == "v") {
    FState.Hidden = on;
  } else {
    return false;
  }
  return true;
}

bool TRtfReader::ParagraphFormat(std::string_view Word) {
  if (Word == "pard" || Word == "ql") {
    FState.Alignment = TRichTextAlignment::taLeft;
  } else if (Word == "qc") {
    FState.Alignment = TRichTextAlignment::taCenter;
  } else if (Word == "qr") {
    FState.Alignment = TRichTextAlignment::taRight;
  } else if (Word == "qj") {
    FState.Alignment = TRichTextAlignment::taJustify;
  } else {
    return false;
  }
  return true;
}

// Fallback is counted before the destination is looked at, so a text byte, an escaped brace or a
// named character such as \emdash each uses up one.
void TRtfReader::Character(char16_t C) {
  if (FSkip > 0) {
    --FSkip;
    return;
  }
  switch (FState.Destination) {
    case TDestination::dText: TextCharacter(C); break;
    case TDestination::dFontTable:
    case TDestination::dColorTable: TableCharacter(C); break;
    case TDestination::dSkip: break;
  }
}

void TRtfReader::TableCharacter(char16_t C) {
  if (FState.Destination == TDestination::dColorTable) {
    if (C != u';') return;
    // In "\colortbl;\red255\green0\blue0;" the first semicolon has no component before it and
    // stores clBlack as entry 0; the second stores red as entry 1, the one \cf1 picks.
    FColors.push_back(FColorGiven
                          ? RGB(static_cast<uint8_t>(FRed), static_cast<uint8_t>(FGreen), static_cast<uint8_t>(FBlue))
                          : clBlack);
    FRed = FGreen = FBlue = 0;
    FColorGiven = false;
    return;
  }
  if (C != u';') {
    if (FFontName.size() < 256) FFontName += C;
    return;
  }
  const size_t first = FFontName.find_first_not_of(u' ');
  const size_t last = FFontName.find_last_not_of(u' ');
  // A later entry of the same number replaces the earlier one, and a name of spaces alone stores
  // nothing.
  if (first != std::u16string::npos) FFonts[FTableFont] = Utf16ToUtf8(FFontName.substr(first, last - first + 1));
  FFontName.clear();
}

void TRtfReader::TextCharacter(char16_t C) {
  if (FState.Hidden || (C < u' ' && C != u'\t')) return;
  FText.Add(C, CurrentFont(), FState.Alignment);
}

void TRtfReader::EndParagraph() {
  // A \par inside a table must not break the text.
  if (FState.Destination == TDestination::dText) FText.Break(FState.Alignment);
}

TFont TRtfReader::CurrentFont() const {
  TFont font = DefaultRichTextFont();
  const int32_t number = FState.FontNumber < 0 ? FDefaultFont : FState.FontNumber;
  if (const auto found = FFonts.find(number); found != FFonts.end()) font.Name = found->second;
  // Half points to pixels of the screen, rounded.
  font.SetHeight(-std::max(1, (FState.HalfPoints * ScreenPixelsPerInch + 72) / 144));
  font.Style = FState.Style;
  // Index 0 stands for the automatic colour; it and an index outside the table keep the default
  // font's colour.
  if (FState.ColorIndex > 0 && static_cast<size_t>(FState.ColorIndex) < FColors.size())
    font.Color = FColors[static_cast<size_t>(FState.ColorIndex)];
  return font;
}

// CR LF, a lone CR and a lone LF each make one break. Unlike in RTF, a final break counts: "a" and
// a line break give two paragraphs, the second empty.
std::vector<TRichTextParagraph> ReadPlainText(const std::string& Bytes) {
  TParagraphBuilder text;
  const TFont font = DefaultRichTextFont();
  for (size_t i = 0; i < Bytes.size() && !text.Full(); ++i) {
    const char16_t c = CodePage1252ToChar(static_cast<unsigned char>(Bytes[i]));
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < Bytes.size() && Bytes[i + 1] == '\n') ++i;
      text.Break(TRichTextAlignment::taLeft);
    } else if (c >= u' ' || c == u'\t') {
      text.Add(c, font, TRichTextAlignment::taLeft);
    }
  }
  return text.Finish(TRichTextAlignment::taLeft, false);
}

}  // namespace

TFont DefaultRichTextFont() {
  TFont font;
  font.Name = "Tahoma";
  return font;
}

// Bytes shorter than the signature simply compare unequal, so an empty text goes to the plain
// reader and gives one empty paragraph.
std::vector<TRichTextParagraph> ReadRichText(const std::string& Bytes) {
  if (Bytes.compare(0, 5, "{\\rtf") != 0) return ReadPlainText(Bytes);
  return TRtfReader(Bytes).Read();
}

}  // namespace platform
