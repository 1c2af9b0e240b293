// The loading side of the decoder: CFF programs handed to the CFF reader,
// and for Type 1 the PFB segments, the portions of a FontFile stream, the
// PostScript tokenizer, the clear-text font dictionary and the
// eexec-enciphered private portion with its Subrs and CharStrings.
#include "pdf/fonts/type1_decoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>

#include "pdf/core/byte_string.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/wide_file_stream.h"
#include "pdf/fonts/cff_reader.h"
#include "pdf/fonts/charstring_ops.h"

namespace pdf {

namespace {

// The eexec portion and the charstrings use the same running-key cipher with the same two
// multiplier constants; just the starting key differs.
constexpr uint16_t kEexecKey = 55665;
constexpr uint16_t kCharStringKey = 4330;
constexpr uint16_t kCipherC1 = 52845;
constexpr uint16_t kCipherC2 = 22719;
// A PFB segment beyond this is malformed data rather than a font.
constexpr uint32_t kMaxSegmentSize = 256u << 20;

bool IsWhite(char C) { return C == 0 || C == '\t' || C == '\n' || C == '\f' || C == '\r' || C == ' '; }

bool IsDelimiter(char C) {
  switch (C) {
    case '%':
    case '(':
    case ')':
    case '/':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}': return true;
    default: return false;
  }
}

bool IsHexDigit(char C) { return std::isxdigit(static_cast<unsigned char>(C)) != 0; }

// Expects a character that IsHexDigit accepts; others give a meaningless number. For 'C' the
// lower-case letter is 2 past 'a', so the value is 12.
int32_t HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  return (std::tolower(static_cast<unsigned char>(C)) - 'a') + 10;
}

bool SameTextNoCase(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return std::tolower(static_cast<unsigned char>(X)) == std::tolower(static_cast<unsigned char>(Y));
         });
}

int32_t FindTokenNoCase(const std::vector<std::string>& Tokens, std::string_view Token) {
  for (size_t i = 0; i < Tokens.size(); ++i)
    if (SameTextNoCase(Tokens[i], Token)) return static_cast<int32_t>(i);
  return -1;
}

// Value is written on success only, so callers that need a default must set it themselves when
// this answers false. Numbers that do not fit 32 bits are refused rather than cut.
bool IntegerToken(const std::string& Token, int32_t& Value) {
  int64_t v = 0;
  if (!TryStrToInt64A(Token, v) || v < INT32_MIN || v > INT32_MAX) return false;
  Value = static_cast<int32_t>(v);
  return true;
}

// Reads up to Count bytes; false when the stream had fewer.
bool ReadExactly(platform::TStream& Stream, std::string& Into, int64_t Count) {
  Into.resize(static_cast<size_t>(Count));
  const int64_t got = Count == 0 ? 0 : Stream.Read(Into.data(), Count);
  // Into shrinks to what actually arrived, so a truncated stream still leaves its partial bytes
  // with the caller. An error result below zero counts as no bytes.
  Into.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
  return got == Count;
}

// Length1/2/3 of a FontFile stream: a number, or a reference to one.
int64_t LengthEntry(const TPDFDictionary& Dict, const std::string& Key, const TPDFFindObjectEvent& Resolver) {
  TPDFObject* value = Dict.FindValueByKeyName(Key, false);
  if (TPDFIndRef* ref = IndRefOf(value)) value = Resolver ? Resolver(ref) : ref->Obj();
  const TPDFNumeric* length = NumericOf(value);
  if (length == nullptr) return 0;
  // The negated comparison also rejects NaN, and the cap keeps the conversion to an integer in
  // range. A missing, non-numeric or non-positive entry therefore comes back as 0.
  const double number = length->AsDouble();
  if (!(number > 0)) return 0;
  return number >= 9.0e15 ? static_cast<int64_t>(9.0e15) : static_cast<int64_t>(number);
}

}  // namespace

TPDFType1Decoder::TPDFType1Decoder()
    : FStructure(std::make_unique<TPDFStructure>()), FWorkLeft(charstring::kMaxDecoderWork) {
  // FFontDict points to a dictionary of the structure from the start, so ApplyFontDictionary has
  // an object to replace even on its first call.
  FFontDict = FStructure->NewDictionary();
}

TPDFType1Decoder::~TPDFType1Decoder() = default;

bool TPDFType1Decoder::LoadCFFFromPDFStream(TPDFStream& Stream) {
  platform::TMemoryStream memory;
  memory.LoadFromString(Stream.GetDecodedStream());
  memory.SetPosition(0);
  return LoadCFFFromStream(memory);
}

// True means that program bytes were obtained; what the reader makes of them goes into FStructure
// and FProgram. ForceCIDFont has to be called earlier, since its flag is read here.
bool TPDFType1Decoder::LoadCFFFromStream(platform::TStream& Stream) {
  std::string data;
  if (!TPDFCFFReader::ReadProgramBytes(Stream, data)) return false;
  TPDFCFFReader(*FStructure, FProgram).Read(std::move(data), FForceCIDFont);
  return true;
}

bool TPDFType1Decoder::LoadOpenTypeFromStream(platform::TStream& Stream) {
  TPDFCFFReader::SeekOpenTypeCFF(Stream);
  return false;
}

void TPDFType1Decoder::ForceCIDFont() { FForceCIDFont = true; }

// Walks the segments, each a marker byte of 128, a type byte and a four-byte length with the low
// byte first: the bytes 0, 16, 0, 0 mean 4096. Segments fill the three portions by their position,
// not by their type byte; any after the third are read past and dropped.
bool TPDFType1Decoder::LoadPFBFromStream(platform::TStream& Stream) {
  std::string* const portions[] = {&FClearTextPortion, &FEncryptedPortion, &FFixedContentPortion};
  for (int32_t segment = 0;; ++segment) {
    uint8_t head[2] = {0, 0};
    if (Stream.Read(head, 2) != 2 || head[0] != 128) return false;
    // The end marker carries no length, so it must be recognised before the four size bytes are
    // read.
    if (head[1] == 3) return true;
    uint8_t size[4] = {0, 0, 0, 0};
    if (Stream.Read(size, 4) != 4) return false;
    const uint32_t length = size[0] | (size[1] << 8) | (size[2] << 16) | (static_cast<uint32_t>(size[3]) << 24);
    // Checked before ReadExactly, which allocates the full declared length up front.
    if (length > kMaxSegmentSize) return false;
    std::string bytes;
    const bool complete = ReadExactly(Stream, bytes, length);
    // Stored before the completeness test, so a file cut short still leaves the bytes of its last
    // segment in place although the result is false.
    if (segment < 3) *portions[segment] = std::move(bytes);
    if (!complete) return false;
  }
}

bool TPDFType1Decoder::LoadPFBFromString(const std::string& Source) {
  if (Source.empty()) return false;
  platform::TMemoryStream stream;
  stream.LoadFromString(Source);
  stream.SetPosition(0);
  return LoadPFBFromStream(stream);
}

bool TPDFType1Decoder::LoadPFBFromFile(const std::u16string& FileName) {
  if (!WideFileExists(FileName)) return false;
  try {
    TZadevOREWideFileStream stream(FileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    return LoadPFBFromStream(stream);
  } catch (const std::exception&) {
    return false;
  }
}

// Cuts the decoded stream into three consecutive portions. With lengths 600, 300 and 200 but only
// 1000 bytes of data, the portions get 600, 300 and 100 bytes and the result is false. Length3 may
// be 0, as a font need not carry the fixed trailer.
bool TPDFType1Decoder::LoadPFBFromPDFStream(TPDFStream& Stream) {
  const TPDFDictionary& dict = *Stream.Dictionary();
  const int64_t lengths[3] = {LengthEntry(dict, "Length1", OnFindObject), LengthEntry(dict, "Length2", OnFindObject),
                              LengthEntry(dict, "Length3", OnFindObject)};
  if (lengths[0] <= 0 || lengths[1] <= 0) return false;
  const std::string data = Stream.GetDecodedStream();
  std::string* const portions[] = {&FClearTextPortion, &FEncryptedPortion, &FFixedContentPortion};
  size_t at = 0;
  bool complete = true;
  for (int i = 0; i < 3; ++i) {
    const size_t take = static_cast<size_t>(std::min<int64_t>(lengths[i], static_cast<int64_t>(data.size() - at)));
    *portions[i] = data.substr(at, take);
    at += take;
    complete = complete && static_cast<int64_t>(take) == lengths[i];
  }
  return complete;
}

// One token per item. Besides splitting, it learns the names under which the
// Private dictionary defines its RD, ND and NP procedures, moves the binary
// Subrs entries into the program's Subrs, and keeps the binary CharStrings
// bytes as single tokens right after their RD token.
std::vector<std::string> TPDFType1Decoder::TokenizePostScript(std::string_view Text) {
  std::vector<std::string> tokens;
  // Work starts from the names learned by an earlier call and they are stored again at the end, so
  // definitions met in one portion remain known when the next is tokenized.
  std::string rd = FRD, nd = FND, np = FNP;
  const auto isRD = [&](const std::string& T) {
    return T == rd || T == "RD" || T == "-|" || T == "/RD" || T == "/-|" || T == "/ps:RD";
  };
  const auto isND = [&](const std::string& T) {
    return T == nd || T == "ND" || T == "|-" || T == "/ND" || T == "/|-" || T == "/ps:ND";
  };
  // A match must be followed by white space, a delimiter or the end of the text, so that ND is not
  // found at the front of a longer word. An empty name never matches.
  const auto nameAt = [&](size_t At, const std::string& Name) {
    if (Name.empty() || Text.compare(At, Name.size(), Name) != 0) return false;
    const size_t after = At + Name.size();
    return after >= Text.size() || IsWhite(Text[after]) || IsDelimiter(Text[after]);
  };
  const auto nameEnd = [&](size_t From) {
    while (From < Text.size() && !IsWhite(Text[From]) && !IsDelimiter(Text[From])) ++From;
    return From;
  };

  // learning runs from /Private until the NP procedure is recognised. The two section flags tell
  // where an RD token is followed by binary data, and the two Next flags make the following token
  // be read as a number.
  bool learning = false, inSubrs = false, inCharStrings = false, subrCountNext = false, subrNumberNext = false;
  int32_t braces = 0, subrsDeclared = 0, subrNumber = 0;
  std::string remembered;
  size_t i = 0;
  while (i < Text.size()) {
    const char c = Text[i];
    if (IsWhite(c)) {
      ++i;
      continue;
    }
    if (c == '%') {
      while (i < Text.size() && Text[i] != '\n' && Text[i] != '\r') ++i;
      continue;
    }
    std::string token;
    if (c == '[' || c == ']' || c == '{' || c == '}') {
      token.assign(1, c);
      ++i;
    } else if (nameAt(i, rd) || nameAt(i, nd) || nameAt(i, np)) {
      // The learned names are tried before numbers and words, because a name such as -| begins
      // with a minus sign and would otherwise be taken as a number.
      token = nameAt(i, rd) ? rd : nameAt(i, nd) ? nd : np;
      i += token.size();
    } else if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
      size_t end = i + 1;
      // One decimal point is allowed per number, so 1.2.3 splits into 1.2 and .3.
      bool point = c == '.';
      while (end < Text.size() && ((Text[end] >= '0' && Text[end] <= '9') || (Text[end] == '.' && !point))) {
        point = point || Text[end] == '.';
        ++end;
      }
      token.assign(Text.substr(i, end - i));
      i = end;
    } else if (c == '(') {
      // Parentheses nest, and a backslash skips the character after it, so an escaped parenthesis
      // does not change the depth. An unclosed string ends the tokenizing, with the earlier tokens
      // kept.
      int32_t depth = 0;
      size_t end = i;
      for (; end < Text.size(); ++end) {
        if (Text[end] == '\\') {
          ++end;
        } else if (Text[end] == '(') {
          ++depth;
        } else if (Text[end] == ')' && --depth == 0) {
          break;
        }
      }
      if (end >= Text.size()) break;
      token.assign(Text.substr(i, end + 1 - i));
      i = end + 1;
    } else if (c == '<' && i + 2 < Text.size()) {
      const size_t close = Text.find('>', i + 1);
      if (close == std::string_view::npos) break;
      token.assign(Text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == '/') {
      const size_t end = nameEnd(i + 1);
      token.assign(Text.substr(i, end - i));
      i = end;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      const size_t end = nameEnd(i);
      // The prefix keeps executable words apart from literal names: def becomes /ps:def, while
      // /def stays as it is. It also gives leftover operators the form of a PDF name when
      // DecodeFontDict hands the text to the object parser.
      token = "/ps:";
      token.append(Text.substr(i, end - i));
      i = end;
    } else {
      break;
    }

    // A procedure is recognised by an operator inside its braces and takes the last literal name
    // seen before it. In "/RD {string currentfile exch readstring pop} executeonly def" the name
    // RD is remembered and readstring makes it rd; the final def lies outside the braces and is
    // ignored.
    if (learning) {
      if (token == "{") {
        ++braces;
      } else if (token == "}") {
        braces = std::max(braces - 1, 0);
      } else if (token[0] == '/' && !StartsWithA(token, "/ps:")) {
        remembered = token.substr(1);
      } else if (braces > 0 && !remembered.empty()) {
        if (token == "/ps:readstring") rd = remembered;
        if (token == "/ps:def") nd = remembered;
        if (token == "/ps:put") {
          np = remembered;
          learning = false;
        }
      }
    }
    if (token == "/Private") learning = true;

    if (inSubrs || inCharStrings) {
      // The token before RD is the byte count, and exactly one separator follows RD. For "dup 5 31
      // RD " the data starts one past the position after RD and runs for 31 bytes, then scanning
      // resumes behind it. Binary bytes must be skipped this way, as they would otherwise be split
      // into false tokens. A bad count is taken as 0, and a count past the end is cut.
      if (isRD(token)) {
        int32_t count = 0;
        if (tokens.empty() || !IntegerToken(tokens.back(), count) || count < 0) count = 0;
        const size_t start = std::min(i + 1, Text.size());
        const size_t take = std::min(static_cast<size_t>(count), Text.size() - start);
        if (inSubrs) {
          FProgram.Subrs.emplace_back(Text.substr(start, take));
          // Subrs and SubrNumbers grow together, entry for entry. The bytes are stored still
          // enciphered.
          FProgram.SubrNumbers.push_back(subrNumber);
          // Without a usable declared count, the section is left at an ND token or at /CharStrings
          // instead.
          if (subrsDeclared > 0 && static_cast<int32_t>(FProgram.Subrs.size()) >= subrsDeclared) inSubrs = false;
        } else {
          tokens.push_back(token);
          tokens.emplace_back(Text.substr(start, take));
        }
        i = start + take;
        continue;
      }
      // Tested before dup sets the flag, so the number is taken from the token after dup. If that
      // is no integer, the entry gets the next free position as its number.
      if (inSubrs && subrNumberNext) {
        if (!IntegerToken(token, subrNumber)) subrNumber = static_cast<int32_t>(FProgram.Subrs.size());
        subrNumberNext = false;
      }
      if (inSubrs && token == "/ps:dup") subrNumberNext = true;
      if (inSubrs && isND(token)) inSubrs = false;
    }
    if (subrCountNext) {
      if (!IntegerToken(token, subrsDeclared)) subrsDeclared = 0;
      subrCountNext = false;
    }
    if (token == "/Subrs") {
      inSubrs = true;
      subrCountNext = true;
    } else if (token == "/CharStrings") {
      inSubrs = false;
      inCharStrings = true;
    }
    tokens.push_back(std::move(token));
  }
  FRD = rd;
  FND = nd;
  FNP = np;
  return tokens;
}

// Rewrites the PostScript tokens as PDF object syntax and lets the structure parse the result.
// "/FontInfo 9 dict dup begin ... end readonly def" becomes "/FontInfo << ... >>", and braces
// become array brackets. If no dictionary results, FFontDict stays as it was, but the encoding has
// already been reset to the standard names.
bool TPDFType1Decoder::DecodeFontDict() {
  GetCharsetNames(TPDFEncodingVector::peStandard, FProgram.Encoding);
  std::vector<std::string> tokens = TokenizePostScript(FClearTextPortion);
  const size_t n = tokens.size();
  const auto blankUpTo = [&](size_t From, std::string_view Stop) {
    for (; From < n && tokens[From] != Stop; ++From) tokens[From].clear();
    return From;
  };
  for (size_t i = 0; i < n; ++i) {
    std::string& t = tokens[i];
    if (t == "/ps:FontDirectory") {
      // Blanks the test for an already defined font, braces included, since its tokens would
      // otherwise land in the rewritten dictionary. The dict token itself remains and is handled
      // when the loop reaches it.
      blankUpTo(i, "/ps:dict");
    } else if (t == "/ps:readonly" || t == "/ps:def" || t == "/ps:currentdict" || t == "/ps:currentfile" ||
               t == "/ps:dup" || t == "/ps:put") {
      t.clear();
    } else if (t == "/ps:end") {
      t = ">>";
    } else if (t == "{") {
      t = "[";
    } else if (t == "}") {
      t = "]";
    } else if (t == "/ps:dict") {
      t.clear();
      // The token before dict is its capacity, which has no place in a PDF dictionary.
      if (i > 0) tokens[i - 1].clear();
      for (size_t j = i + 1; j < n; ++j) {
        if (tokens[j] == "/ps:begin") {
          tokens[j] = "<<";
          break;
        }
      }
    } else if (t == "/Encoding" && i + 2 < n) {
      if (tokens[i + 1] == "/ps:StandardEncoding") {
        tokens[i + 1] = "/StandardEncoding";
      } else if (tokens[i + 2] == "/ps:array") {
        // "256 array 0 1 255 {...} for dup 65 /A put ... readonly def" becomes "[ 65 /A ... ]":
        // the filling loop is blanked up to the first dup, and the dup and put words are cleared
        // later by the outer loop.
        tokens[i + 1] = "[";
        for (size_t j = blankUpTo(i + 2, "/ps:dup"); j < n; ++j) {
          if (tokens[j] == "/ps:def" || tokens[j] == "/ps:readonly") {
            tokens[j] = "]";
            break;
          }
        }
      }
    }
  }
  std::string text;
  for (const std::string& t : tokens) {
    if (t.empty()) continue;
    text += t;
    text += ' ';
  }
  TPDFDictionary* parsed = DictionaryOf(FStructure->Decode(text));
  if (parsed == nullptr) return false;
  ApplyFontDictionary(parsed);
  return true;
}

// FFontBBox is looked up anew because it refers into the dictionary being replaced; it is null
// when the font has no such array. An Encoding that is a name rather than an array leaves the
// standard names in place.
void TPDFType1Decoder::ApplyFontDictionary(TPDFDictionary* Dict) {
  TPDFDictionary* old = FFontDict;
  FFontDict = Dict;
  FStructure->RemoveObject(old);
  FFontBBox = ArrayOf(Dict->FindValueByKeyName("FontBBox", false));
  const TPDFArray* items = ArrayOf(Dict->FindValueByKeyName("Encoding", false));
  if (items == nullptr) return;
  int32_t code = 0;
  for (int32_t k = 0; k < items->Count(); ++k) {
    const TPDFObject* item = items->GetItem(k);
    if (const TPDFNumeric* number = NumericOf(item)) {
      // A number selects the slot for the name after it, so [65 /A 66 /B] sets codes 65 and 66.
      // The code does not advance by itself, and names at codes outside 0 to 255 are passed over.
      code = number->AsInteger();
    } else if (const TPDFName* name = NameOf(item); name != nullptr && code >= 0 && code <= 255) {
      FProgram.Encoding[static_cast<size_t>(code)] = name->Name();
    }
  }
}

// The Type 1 encryption. A section that starts with four hexadecimal digits
// is taken as the hexadecimal form of eexec data and read as such first.
std::string TPDFType1Decoder::DecryptPortion(std::string_view Data, uint16_t Key, int32_t Drop) const {
  size_t start = 0;
  const size_t eexec = Data.find("eexec");
  // Six covers the five letters of eexec and one separator; data without the word is read from its
  // first byte.
  if (eexec != std::string_view::npos) start = std::min(eexec + 6, Data.size());
  // White space is skipped for the hexadecimal test alone. Binary data is still taken from start,
  // because a byte that looks like white space may be cipher data there.
  size_t hexStart = start;
  while (hexStart < Data.size() && IsWhite(Data[hexStart])) ++hexStart;
  std::string cipher;
  if (hexStart + 4 <= Data.size() &&
      std::all_of(Data.begin() + static_cast<std::ptrdiff_t>(hexStart),
                  Data.begin() + static_cast<std::ptrdiff_t>(hexStart + 4), IsHexDigit)) {
    cipher.reserve((Data.size() - hexStart) / 2);
    // Holds the first digit of a pair, or -1 between pairs. An odd last digit is dropped.
    int32_t high = -1;
    for (size_t k = hexStart; k < Data.size(); ++k) {
      if (IsWhite(Data[k])) continue;
      if (!IsHexDigit(Data[k])) break;
      if (high < 0) {
        high = HexValue(Data[k]);
      } else {
        cipher.push_back(static_cast<char>(high * 16 + HexValue(Data[k])));
        high = -1;
      }
    }
  } else {
    cipher.assign(Data.substr(start));
  }
  std::string plain(cipher.size(), '\0');
  uint16_t r = Key;
  for (size_t k = 0; k < cipher.size(); ++k) {
    const auto b = static_cast<uint8_t>(cipher[k]);
    plain[k] = static_cast<char>(b ^ (r >> 8));
    // The next key depends on the cipher byte, not the plain one, so bytes must be processed in
    // order from the first. Unsigned 32-bit arithmetic holds the whole product before it is cut to
    // 16 bits.
    r = static_cast<uint16_t>((uint32_t{b} + r) * kCipherC1 + kCipherC2);
  }
  const size_t drop = static_cast<uint16_t>(Drop);
  return drop >= plain.size() ? std::string() : plain.substr(drop);
}

// A charstring or Subrs entry. A negative lenIV marks charstrings that are
// not enciphered at all.
std::string TPDFType1Decoder::DecryptCharString(const std::string& Data) const {
  if (FLenIV < 0) return Data;
  std::string plain;
  const size_t drop = static_cast<size_t>(std::min(FLenIV, 65535));
  if (drop >= Data.size()) return plain;
  plain.resize(Data.size() - drop);
  uint16_t r = kCharStringKey;
  for (size_t k = 0; k < Data.size(); ++k) {
    const auto b = static_cast<uint8_t>(Data[k]);
    // The leading bytes are not kept but still advance the key. With FLenIV 4, a 10-byte entry
    // gives 6 plain bytes.
    if (k >= drop) plain[k - drop] = static_cast<char>(b ^ (r >> 8));
    r = static_cast<uint16_t>((uint32_t{b} + r) * kCipherC1 + kCipherC2);
  }
  return plain;
}

std::string TPDFType1Decoder::DecryptedEncryptionPortion() const {
  return DecryptPortion(FEncryptedPortion, kEexecKey, FLenIV);
}

bool TPDFType1Decoder::DecodeEncryptedPortion() {
  // The eexec layer is opened with a fixed 4 leading bytes, since lenIV is itself inside this
  // portion and governs the charstrings.
  const std::vector<std::string> tokens = TokenizePostScript(DecryptPortion(FEncryptedPortion, kEexecKey, 4));
  FLenIV = 4;
  const int32_t lenIV = FindTokenNoCase(tokens, "/lenIV");
  if (lenIV >= 0 && static_cast<size_t>(lenIV) + 1 < tokens.size() && !IntegerToken(tokens[lenIV + 1], FLenIV))
    FLenIV = 4;
  const int32_t at = FindTokenNoCase(tokens, "/CharStrings");
  // Position 0 is refused too, because the loop below looks one token back.
  if (at <= 0) return false;
  FProgram.ClearCharStrings();
  int32_t declared = 0;
  if (static_cast<size_t>(at) + 1 >= tokens.size() || !IntegerToken(tokens[at + 1], declared)) declared = 0;
  const auto isRD = [this](const std::string& T) {
    return T == FRD || T == "RD" || T == "-|" || T == "/RD" || T == "/-|" || T == "/ps:RD";
  };
  int32_t found = 0;
  // The window spans four tokens: glyph name at i - 1, byte count at i, RD at i + 1 and the data
  // at i + 2. Charstrings are stored still enciphered, under the name without its slash.
  for (size_t i = static_cast<size_t>(at); i + 2 < tokens.size(); ++i) {
    if (!isRD(tokens[i + 1])) continue;
    FProgram.AddCharString(tokens[i - 1].empty() ? std::string() : tokens[i - 1].substr(1), tokens[i + 2]);
    // A missing or unreadable count is 0, which found never equals, so reading then goes on to the
    // last token.
    if (++found == declared) break;
    // Together with the loop's own step this moves past the data token, so bytes that happen to
    // spell RD are not taken for the operator.
    i += 2;
  }
  return true;
}

}  // namespace pdf
