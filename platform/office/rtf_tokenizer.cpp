/*
 * Cuts RTF bytes into tokens whose words are views of those bytes, not copies. A backslash leads
 * to the escape reader, which hands letters on to the control word reader. For a stream, the same
 * tokenizer runs over a buffer that is refilled whenever a token ends too near its end to be known
 * whole.
 */
#include "platform/office/rtf_tokenizer.h"

#include <algorithm>
#include <climits>

namespace platform {

namespace {

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

TRtfToken Of(TRtfTokenKind Kind, char C = 0) {
  TRtfToken token;
  token.Kind = Kind;
  token.Char = C;
  return token;
}

bool IsLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

}  // namespace

TRtfToken TRtfTokenizer::Next() {
  while (FPos < FBytes.size()) {
    const char c = FBytes[FPos++];
    if (c == '{') return Of(TRtfTokenKind::tkOpen);
    if (c == '}') return Of(TRtfTokenKind::tkClose);
    if (c == '\\') {
      if (FPos >= FBytes.size()) break;
      TRtfToken token = Escape();
      if (token.Kind != TRtfTokenKind::tkEnd) return token;
      continue;
    }
    if (c == '\r' || c == '\n') continue;
    return Of(TRtfTokenKind::tkText, c);
  }
  return {};
}

std::string_view TRtfTokenizer::PlainRun() {
  const size_t start = FPos;
  while (FPos < FBytes.size() && FBytes[FPos] != '{' && FBytes[FPos] != '}' && FBytes[FPos] != '\\') ++FPos;
  return FBytes.substr(start, FPos - start);
}

// After a backslash: a control word, a symbol, or a hex escape. A hex escape
// cut short gives what digits it has; one with none gives nothing (tkEnd,
// which the caller passes over).
TRtfToken TRtfTokenizer::Escape() {
  const char c = FBytes[FPos];
  if (IsLetter(c)) return ControlWord();
  ++FPos;
  if (c != '\'') {
    // CR LF after a backslash gives one symbol: CR becomes '\n' here, and Next passes over the LF
    // as a raw line break.
    return Of(TRtfTokenKind::tkSymbol, c == '\r' ? '\n' : c);
  }
  int value = 0, digits = 0;
  for (; digits < 2 && FPos < FBytes.size() && HexValue(FBytes[FPos]) >= 0; ++digits)
    value = value * 16 + HexValue(FBytes[FPos++]);
  if (digits == 0) return {};
  // \'e9 gives 14 * 16 + 9 = 233, which is negative where char is signed, so a reader must cast to
  // unsigned char before a code page lookup.
  return Of(TRtfTokenKind::tkText, static_cast<char>(value));
}

TRtfToken TRtfTokenizer::ControlWord() {
  const size_t start = FPos;
  while (FPos < FBytes.size() && IsLetter(FBytes[FPos])) ++FPos;
  TRtfToken token = Of(TRtfTokenKind::tkWord);
  token.Word = FBytes.substr(start, std::min(FPos - start, kMaxRtfWordLetters));
  bool negative = false;
  // A minus belongs to the word only before a digit; otherwise it is left as text.
  if (FPos + 1 < FBytes.size() && FBytes[FPos] == '-' && IsDigit(FBytes[FPos + 1])) {
    negative = true;
    ++FPos;
  }
  token.HasParam = FPos < FBytes.size() && IsDigit(FBytes[FPos]);
  int64_t value = 0;
  while (FPos < FBytes.size() && IsDigit(FBytes[FPos])) {
    // Held at INT32_MAX after each digit, so a long number overflows neither here nor when
    // negated.
    value = std::min<int64_t>(value * 10 + (FBytes[FPos] - '0'), INT32_MAX);
    ++FPos;
  }
  token.Param = static_cast<int32_t>(negative ? -value : value);
  // One space ends the word and is part of it; a second one is text.
  if (FPos < FBytes.size() && FBytes[FPos] == ' ') ++FPos;
  if (token.Word == "bin") {
    // Raw bytes follow, whatever destination holds them.
    const size_t count = std::min<size_t>(static_cast<size_t>(std::max(token.Param, 0)), FBytes.size() - FPos);
    token.Kind = TRtfTokenKind::tkBinary;
    token.Word = FBytes.substr(FPos, count);
    FPos += count;
  }
  return token;
}

TRtfToken TRtfStreamTokenizer::Next() {
  // A token is whole once the tokenizer could look at the bytes after it: it
  // looks two at most (the sign and first digit of a number).
  static constexpr size_t kLookAhead = 2;
  for (;;) {
    const size_t start = FTokens.Position();
    const TRtfToken token = FTokens.Next();
    if (FEnd || FTokens.Position() + kLookAhead <= FBuffer.size()) return token;
    // The token is read again from its start with one more block behind it. A \bin longer than a
    // block takes several rounds.
    Refill(start);
  }
}

std::string_view TRtfStreamTokenizer::PlainRun() {
  if (!FEnd && FTokens.Position() >= FBuffer.size()) Refill(FTokens.Position());
  return FTokens.PlainRun();
}

void TRtfStreamTokenizer::Refill(size_t Keep) {
  FBuffer.erase(0, Keep);
  const size_t kept = FBuffer.size();
  FBuffer.resize(kept + FBlock);
  FIn->read(FBuffer.data() + kept, static_cast<std::streamsize>(FBlock));
  const size_t got = static_cast<size_t>(FIn->gcount());
  FBuffer.resize(kept + got);
  // A short read marks the end; a stream that fills its last block exactly ends with an empty
  // read.
  FEnd = got < FBlock;
  // The buffer may have moved and now begins at Keep, so the tokenizer needs a new view and starts
  // again at position 0.
  FTokens = TRtfTokenizer(FBuffer);
}

}  // namespace platform
