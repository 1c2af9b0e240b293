/*
 * Reads the text of a CMap program and fills a map from it. A lexer splits the text into tokens,
 * and the parser reacts to the section keywords, collecting mappings as entries while codespace
 * ranges and the map's name go directly into the map. A usecmap runs the same parser on another
 * text, one level deeper, adding to the same entry list. Finish must come after all parsing: it
 * sorts the entries, settles duplicates and builds the sections.
 */
#include "pdf/core/cmap_parser.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <utility>
#include <vector>

namespace pdf {

namespace {

// tkOther covers what the parser only steps over: dictionary brackets, literal strings and stray
// delimiters.
enum class TTokenKind { tkHex, tkName, tkWord, tkArrayOpen, tkArrayClose, tkOther };

struct TToken {
  TTokenKind Kind = TTokenKind::tkOther;
  std::string Text;   // bytes of a hex string, a name without its slash, a word
  bool Valid = true;  // false for a hex string with foreign characters or no end
};

bool IsWhite(char C) { return C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\f' || C == '\0'; }
bool IsDelimiter(char C) { return std::string_view("()<>[]{}/%").find(C) != std::string_view::npos; }

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// The PostScript tokens of a CMap program, as far as a CMap needs them.
class TCMapLexer {
 public:
  // The lexer keeps a reference, so the text must outlive it.
  explicit TCMapLexer(const std::string& Text) : FText(Text) {}

  bool Next(TToken& Token) {
    SkipWhiteAndComments();
    if (FPos >= FText.size()) return false;
    Token = TToken();
    char c = FText[FPos];
    // Double brackets are tested before the single one, otherwise "<<" would be read as the start
    // of a hex string.
    if (c == '<' && Peek(1) == '<') return Simple(Token, 2);
    if (c == '>' && Peek(1) == '>') return Simple(Token, 2);
    if (c == '<') return ReadHex(Token);
    if (c == '(') return SkipLiteral(Token);
    if (c == '[') return Simple(Token, 1, TTokenKind::tkArrayOpen);
    if (c == ']') return Simple(Token, 1, TTokenKind::tkArrayClose);
    if (c == '/') {
      ++FPos;
      Token.Kind = TTokenKind::tkName;
      // A slash followed directly by white space or a delimiter gives an empty name, which is
      // still a token.
      Token.Text = Regular();
      return true;
    }
    // This consumes a stray delimiter such as "{" or ")". Regular would stop at it without
    // advancing, and the caller would then get empty words forever.
    if (IsDelimiter(c)) return Simple(Token, 1);
    Token.Kind = TTokenKind::tkWord;
    Token.Text = Regular();
    return true;
  }

 private:
  // Past the end it gives NUL, which matches none of the brackets compared against.
  char Peek(size_t Offset) const { return FPos + Offset < FText.size() ? FText[FPos + Offset] : '\0'; }

  void SkipWhiteAndComments() {
    // White space and comments may alternate, so both are handled in one loop. A comment stops
    // before its line end, which the next pass skips as white space.
    while (FPos < FText.size()) {
      if (IsWhite(FText[FPos])) {
        ++FPos;
      } else if (FText[FPos] == '%') {
        while (FPos < FText.size() && FText[FPos] != '\n' && FText[FPos] != '\r') ++FPos;
      } else {
        return;
      }
    }
  }

  bool Simple(TToken& Token, size_t Length, TTokenKind Kind = TTokenKind::tkOther) {
    Token.Kind = Kind;
    Token.Text = FText.substr(FPos, Length);
    FPos += Length;
    return true;
  }

  std::string Regular() {
    size_t start = FPos;
    while (FPos < FText.size() && !IsWhite(FText[FPos]) && !IsDelimiter(FText[FPos])) ++FPos;
    return FText.substr(start, FPos - start);
  }

  // An odd digit count reads as if a 0 followed, as in PDF hex strings.
  bool ReadHex(TToken& Token) {
    Token.Kind = TTokenKind::tkHex;
    int high = -1;
    // White space between digits is skipped. A foreign character marks the token invalid but
    // reading goes on to ">", so that the rest of the string is not taken for further tokens.
    for (++FPos; FPos < FText.size() && FText[FPos] != '>'; ++FPos) {
      if (IsWhite(FText[FPos])) continue;
      int value = HexValue(FText[FPos]);
      if (value < 0) {
        Token.Valid = false;
      } else if (high < 0) {
        high = value;
      } else {
        Token.Text += static_cast<char>((high << 4) | value);
        high = -1;
      }
    }
    if (FPos >= FText.size()) Token.Valid = false;
    // Steps over the ">". In an unclosed string this moves FPos beyond the end, which Next covers
    // by testing with >=.
    ++FPos;
    // A digit left over becomes a high half: "<004>" gives the bytes 00 40.
    if (high >= 0) Token.Text += static_cast<char>(high << 4);
    return true;
  }

  bool SkipLiteral(TToken& Token) {
    Token.Kind = TTokenKind::tkOther;
    // Parentheses nest, so "(a(b)c)" is one token. A backslash skips the byte after it, which
    // keeps an escaped parenthesis from changing the depth. The content is dropped, and an
    // unclosed string takes in the rest of the text.
    int depth = 0;
    for (; FPos < FText.size(); ++FPos) {
      char c = FText[FPos];
      if (c == '\\') {
        ++FPos;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        ++FPos;
        break;
      }
    }
    return true;
  }

  const std::string& FText;
  size_t FPos = 0;
};

// Bytes are read big-endian, so 01 23 gives 0x0123. More than four bytes would push the first ones
// out. The unsigned cast stops bytes of 128 and up from sign-extending over the earlier ones.
uint32_t CodeOf(const std::string& Bytes) {
  uint32_t code = 0;
  for (char c : Bytes) code = (code << 8) | static_cast<unsigned char>(c);
  return code;
}

// One to four bytes, the input sizes that a section can be loaded with.
bool IsCode(const TToken& Token) {
  return Token.Kind == TTokenKind::tkHex && Token.Valid && !Token.Text.empty() && Token.Text.size() <= 4;
}

// The upper limit matches the one checked when a packed section is loaded.
bool IsDestination(const TToken& Token) {
  return Token.Kind == TTokenKind::tkHex && Token.Valid && !Token.Text.empty() &&
         Token.Text.size() <= kMaxCMapTargetSize;
}

// The number of codes from Low to High when both are codes of one size.
uint64_t RangeCount(const TToken& Low, const TToken& High) {
  if (!IsCode(Low) || !IsCode(High) || Low.Text.size() != High.Text.size()) return 0;
  uint32_t low = CodeOf(Low.Text), high = CodeOf(High.Text);
  // The count is 64-bit because a range over all 4-byte codes has 2^32 members. "<20> <7E>" gives
  // 95; a reversed range gives 0, which callers treat as invalid.
  return high < low ? 0 : uint64_t{high} - low + 1;
}

bool ReadCID(const TToken& Token, uint32_t& CID) {
  if (Token.Kind != TTokenKind::tkWord) return false;
  const char* end = Token.Text.data() + Token.Text.size();
  auto [ptr, ec] = std::from_chars(Token.Text.data(), end, CID);
  // The whole word must be decimal digits: "12a" stops before the end and is refused, as is a
  // sign. The limit of 0xFFFF lets CIDTarget store the number in two bytes.
  return ec == std::errc() && ptr == end && CID <= 0xFFFF;
}

// Big-endian, as GetMappingToWord reads it back: 300 becomes 01 2C.
RADOByteArray CIDTarget(uint32_t CID) { return {static_cast<char>(CID >> 8), static_cast<char>(CID & 0xFF)}; }

// A bfrange string destination for the code Offset places after the range's
// start: its last unit (or its only byte) counts up, wrapping.
RADOByteArray CountedTarget(const RADOByteArray& Base, uint32_t Offset) {
  RADOByteArray target = Base;
  if (target.size() == 1) {
    target[0] = static_cast<char>((static_cast<unsigned char>(target[0]) + Offset) & 0xFF);
    return target;
  }
  // Base must not be empty, which IsDestination ensures, or this subtraction would wrap. Only the
  // last two bytes count: 00 41 with Offset 2 gives 00 43, and FF FF with Offset 1 gives 00 00
  // without carrying into bytes before them.
  size_t last = target.size() - 2;
  uint32_t unit = (CodeOf(target.substr(last)) + Offset) & 0xFFFF;
  target[last] = static_cast<char>(unit >> 8);
  target[last + 1] = static_cast<char>(unit & 0xFF);
  return target;
}

// One mapping as collected, before duplicates are settled.
struct TEntry {
  uint32_t Code;
  uint8_t Size;
  uint8_t Depth;  // 0 for the text itself, deeper for what usecmap brought in
  // Order of arrival over all nested texts; it decides between entries of the same code and depth.
  uint32_t Sequence;
  RADOByteArray Target;
};

// Holds the state shared by a text and the texts it pulls in: one entry list, one sequence counter
// and one usecmap counter. The map and the text source are kept by reference and must outlive the
// parser.
class TCMapTextParser {
 public:
  TCMapTextParser(TRaderiPDFLibraryCMap& CMap, const TCMapTextSource& UseCMap) : FCMap(CMap), FUseCMap(UseCMap) {}

  void Parse(const std::string& Text, int Depth) {
    TCMapLexer lexer(Text);
    // Operands come before their operator, as in "/Name usecmap" or "/CMapName /Name def", so the
    // last two tokens are remembered. The section readers use the same lexer, and the loop resumes
    // behind whatever they consumed. Only the outermost text may set the map's name.
    TToken token, previous, beforePrevious;
    while (lexer.Next(token)) {
      if (token.Kind == TTokenKind::tkWord) {
        const std::string& word = token.Text;
        if (word == "begincodespacerange")
          ReadCodespaceRanges(lexer);
        else if (word == "begincidrange")
          ReadCIDRanges(lexer, Depth);
        else if (word == "begincidchar")
          ReadCIDChars(lexer, Depth);
        else if (word == "beginbfrange")
          ReadBFRanges(lexer, Depth);
        else if (word == "beginbfchar")
          ReadBFChars(lexer, Depth);
        else if (word == "usecmap" && previous.Kind == TTokenKind::tkName)
          Use(previous.Text, Depth);
        else if (word == "def" && Depth == 0 && beforePrevious.Kind == TTokenKind::tkName &&
                 beforePrevious.Text == "CMapName" && previous.Kind == TTokenKind::tkName)
          FCMap.SetCMapName(previous.Text);
      }
      // The older token must be shifted first, before previous is overwritten. Moving out of token
      // is fine because Next assigns it afresh.
      beforePrevious = std::move(previous);
      previous = std::move(token);
    }
  }

  // Sorted by code; for a code mapped more than once the shallowest, latest
  // entry wins. Sections fill in code order and split at the packed limit.
  bool Finish() {
    // Input size is compared first because codes of different lengths are distinct even when
    // numerically equal, such as <41> and <0041>. The lower depth then puts a text's own mapping
    // before one from usecmap, wherever the usecmap stood.
    std::sort(FEntries.begin(), FEntries.end(), [](const TEntry& A, const TEntry& B) {
      if (A.Size != B.Size) return A.Size < B.Size;
      if (A.Code != B.Code) return A.Code < B.Code;
      if (A.Depth != B.Depth) return A.Depth < B.Depth;
      return A.Sequence > B.Sequence;
    });
    std::map<std::pair<uint32_t, uint32_t>, size_t> open;  // (input size, target size) -> section
    auto& sections = FCMap.Sections();
    for (size_t i = 0; i < FEntries.size(); ++i) {
      const TEntry& entry = FEntries[i];
      // The winner sorts first, so the rest of its group is skipped. If a code was mapped at depth
      // 0 with sequences 3 and 9, entry 9 is kept and entry 3 dropped.
      if (i > 0 && FEntries[i - 1].Size == entry.Size && FEntries[i - 1].Code == entry.Code) continue;
      std::pair<uint32_t, uint32_t> key{entry.Size, static_cast<uint32_t>(entry.Target.size())};
      auto slot = open.find(key);
      // A full section is replaced in the lookup by a new one of the same sizes, so mapping 65536
      // of a kind starts a second section.
      if (slot == open.end() || sections[slot->second].Inputs.size() >= kMaxCMapSectionCount) {
        TRaderiPDFLibraryCMapSection& section = sections.emplace_back();
        section.InputSize = key.first;
        section.TargetSize = key.second;
        // An index is stored, not a pointer, because adding a section can move the whole vector.
        open[key] = sections.size() - 1;
        slot = open.find(key);
      }
      TRaderiPDFLibraryCMapSection& section = sections[slot->second];
      // Appending is enough to keep Inputs ascending, since the entries arrive sorted and without
      // duplicates.
      section.Inputs.push_back(entry.Code);
      section.Targets += entry.Target;
    }
    // A text that defines only codespace ranges still counts as a usable map.
    return !FEntries.empty() || !FCMap.CodespaceRanges().empty();
  }

 private:
  // The next token inside a section; false at its end keyword, at "endcmap"
  // (a section left open) and at the end of the text.
  static bool NextIn(TCMapLexer& Lexer, const char* EndKeyword, TToken& Token) {
    if (!Lexer.Next(Token)) return false;
    return !(Token.Kind == TTokenKind::tkWord && (Token.Text == EndKeyword || Token.Text == "endcmap"));
  }

  // The cap applies to the whole parse, including everything usecmap brings in.
  bool Full() const { return FEntries.size() >= kMaxCMapMappings; }

  void Add(const std::string& CodeBytes, uint32_t Offset, RADOByteArray Target, int Depth) {
    if (Full()) return;
    // The size comes from the byte count, so leading zeros matter: <0041> is a 2-byte code. The
    // sum cannot overflow, because callers keep Offset within a range that RangeCount accepted.
    FEntries.push_back({CodeOf(CodeBytes) + Offset, static_cast<uint8_t>(CodeBytes.size()), static_cast<uint8_t>(Depth),
                        FSequence++, std::move(Target)});
  }

  void ReadCodespaceRanges(TCMapLexer& Lexer) {
    TToken low, high;
    // Tokens are taken in pairs, low before high, and an invalid pair is skipped as a whole so
    // that the next one stays aligned.
    while (NextIn(Lexer, "endcodespacerange", low) && NextIn(Lexer, "endcodespacerange", high))
      if (RangeCount(low, high) > 0)
        FCMap.AddCodespaceRange(CodeOf(low.Text), CodeOf(high.Text), static_cast<uint32_t>(low.Text.size()));
  }

  // A range never runs past CID 0xFFFF, so it yields at most 65536 entries.
  void ReadCIDRanges(TCMapLexer& Lexer, int Depth) {
    TToken low, high, first;
    uint32_t cid = 0;
    while (NextIn(Lexer, "endcidrange", low) && NextIn(Lexer, "endcidrange", high) &&
           NextIn(Lexer, "endcidrange", first)) {
      uint64_t count = RangeCount(low, high);
      if (count == 0 || !ReadCID(first, cid)) continue;
      // With a first CID of 65530, a range of 10 codes is cut to 6, ending at 65535. Without the
      // cut the CID would need a third byte.
      count = std::min<uint64_t>(count, uint64_t{0x10000} - cid);
      for (uint32_t k = 0; k < count && !Full(); ++k) Add(low.Text, k, CIDTarget(cid + k), Depth);
    }
  }

  void ReadCIDChars(TCMapLexer& Lexer, int Depth) {
    TToken code, value;
    uint32_t cid = 0;
    while (NextIn(Lexer, "endcidchar", code) && NextIn(Lexer, "endcidchar", value))
      if (IsCode(code) && ReadCID(value, cid)) Add(code.Text, 0, CIDTarget(cid), Depth);
  }

  // A string destination counts up through at most 65536 codes (its last unit
  // wraps after that); an array gives as many codes as it has items.
  void ReadBFRanges(TCMapLexer& Lexer, int Depth) {
    TToken low, high, destination;
    while (NextIn(Lexer, "endbfrange", low) && NextIn(Lexer, "endbfrange", high) &&
           NextIn(Lexer, "endbfrange", destination)) {
      uint64_t count = RangeCount(low, high);
      if (destination.Kind == TTokenKind::tkArrayOpen) {
        // The array is read even when the range is invalid and count is 0; otherwise its items
        // would be taken for the bounds of the next range.
        if (!ReadBFArray(Lexer, low.Text, count, Depth)) return;
      } else if (count > 0 && IsDestination(destination)) {
        count = std::min<uint64_t>(count, 0x10000);
        for (uint32_t k = 0; k < count && !Full(); ++k) Add(low.Text, k, CountedTarget(destination.Text, k), Depth);
      }
    }
  }

  // False when the section ended inside the array.
  bool ReadBFArray(TCMapLexer& Lexer, const std::string& Low, uint64_t Count, int Depth) {
    TToken item;
    // For "<20> <22> [<0041> <0042> <0043>]" the codes 20, 21 and 22 get one item each. An
    // unusable item still uses up its place, so later items keep their codes, and items beyond
    // Count are read but ignored.
    for (uint64_t k = 0;; ++k) {
      if (!NextIn(Lexer, "endbfrange", item)) return false;
      if (item.Kind == TTokenKind::tkArrayClose) return true;
      if (k < Count && IsDestination(item)) Add(Low, static_cast<uint32_t>(k), item.Text, Depth);
    }
  }

  void ReadBFChars(TCMapLexer& Lexer, int Depth) {
    TToken code, destination;
    while (NextIn(Lexer, "endbfchar", code) && NextIn(Lexer, "endbfchar", destination))
      if (IsCode(code) && IsDestination(destination)) Add(code.Text, 0, destination.Text, Depth);
  }

  void Use(const std::string& Name, int Depth) {
    std::string text;
    // The counter covers the whole parse rather than one nesting path, so a text that names
    // itself, directly or through others, stops at the limit. An empty source function or an
    // unknown name leaves the usecmap without effect.
    if (FUsed >= kMaxUseCMaps || !FUseCMap || !FUseCMap(Name, text)) return;
    ++FUsed;
    // The nested text is parsed at once, while this local string is alive; its greater depth, not
    // its position, makes its mappings yield.
    Parse(text, Depth + 1);
  }

  TRaderiPDFLibraryCMap& FCMap;
  const TCMapTextSource& FUseCMap;
  std::vector<TEntry> FEntries;
  uint32_t FSequence = 0;
  int FUsed = 0;
};

}  // namespace

bool ParseCMapText(const std::string& Text, TRaderiPDFLibraryCMap& CMap, const TCMapTextSource& UseCMap) {
  // Whatever the map held is dropped first, even if nothing usable is then found and the result is
  // false.
  CMap.Clear();
  TCMapTextParser parser(CMap, UseCMap);
  parser.Parse(Text, 0);
  return parser.Finish();
}

}  // namespace pdf
