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
  TRtfToken Token;
  Token.Kind = Kind;
  Token.Char = C;
  return Token;
}

bool IsLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

}  // namespace

TRtfToken TRtfTokenizer::Next() {
  while (FPos < FBytes.size()) {
    const char C = FBytes[FPos++];
    if (C == '{') return Of(TRtfTokenKind::tkOpen);
    if (C == '}') return Of(TRtfTokenKind::tkClose);
    if (C == '\\') {
      if (FPos >= FBytes.size()) break;
      TRtfToken Token = Escape();
      if (Token.Kind != TRtfTokenKind::tkEnd) return Token;
      continue;
    }
    if (C == '\r' || C == '\n') continue;
    return Of(TRtfTokenKind::tkText, C);
  }
  return {};
}

// After a backslash: a control word, a symbol, or a hex escape. A hex escape
// cut short gives what digits it has; one with none gives nothing (tkEnd,
// which the caller passes over).
TRtfToken TRtfTokenizer::Escape() {
  const char C = FBytes[FPos];
  if (IsLetter(C)) return ControlWord();
  ++FPos;
  if (C != '\'') {
    return Of(TRtfTokenKind::tkSymbol, C == '\r' ? '\n' : C);
  }
  int Value = 0, Digits = 0;
  for (; Digits < 2 && FPos < FBytes.size() && HexValue(FBytes[FPos]) >= 0; ++Digits)
    Value = Value * 16 + HexValue(FBytes[FPos++]);
  if (Digits == 0) return {};
  return Of(TRtfTokenKind::tkText, static_cast<char>(Value));
}

TRtfToken TRtfTokenizer::ControlWord() {
  const size_t Start = FPos;
  while (FPos < FBytes.size() && IsLetter(FBytes[FPos])) ++FPos;
  TRtfToken Token = Of(TRtfTokenKind::tkWord);
  Token.Word = FBytes.substr(Start, std::min(FPos - Start, kMaxRtfWordLetters));
  bool Negative = false;
  if (FPos + 1 < FBytes.size() && FBytes[FPos] == '-' && IsDigit(FBytes[FPos + 1])) {
    Negative = true;
    ++FPos;
  }
  Token.HasParam = FPos < FBytes.size() && IsDigit(FBytes[FPos]);
  int64_t Value = 0;
  while (FPos < FBytes.size() && IsDigit(FBytes[FPos])) {
    Value = std::min<int64_t>(Value * 10 + (FBytes[FPos] - '0'), INT32_MAX);
    ++FPos;
  }
  Token.Param = static_cast<int32_t>(Negative ? -Value : Value);
  if (FPos < FBytes.size() && FBytes[FPos] == ' ') ++FPos;
  if (Token.Word == "bin") {
    // Raw bytes follow, whatever destination holds them.
    const size_t Count = std::min<size_t>(static_cast<size_t>(std::max(Token.Param, 0)), FBytes.size() - FPos);
    Token.Kind = TRtfTokenKind::tkBinary;
    Token.Word = FBytes.substr(FPos, Count);
    FPos += Count;
  }
  return Token;
}

}  // namespace platform
