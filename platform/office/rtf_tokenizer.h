// The tokens of RTF: group braces, control words with their numeric
// parameter, control symbols, text bytes and the raw bytes of \bin. Every
// reader of RTF shares them; what a word means is the reader's own business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace platform {

enum class TRtfTokenKind {
  tkEnd,     // no bytes left
  tkOpen,    // {
  tkClose,   // }
  tkWord,    // \letters with an optional signed number
  tkSymbol,  // \ and one character that is not a letter (\' excepted)
  tkText,    // one byte of text, written as itself or as \'hh
  tkBinary   // the bytes a \binN carries
};

struct TRtfToken {
  TRtfTokenKind Kind = TRtfTokenKind::tkEnd;
  // The control word's letters (at most kMaxRtfWordLetters of them), or the
  // bytes of \bin.
  std::string_view Word;
  bool HasParam = false;
  int32_t Param = 0;
  // The symbol's character, or the text byte. A line break after a backslash
  // is the symbol '\n'.
  char Char = 0;
};

inline constexpr size_t kMaxRtfWordLetters = 32;

class TRtfTokenizer {
 public:
  // Bytes must outlive the tokenizer and every token it gives.
  explicit TRtfTokenizer(std::string_view Bytes) : FBytes(Bytes) {}
  // The next token. Raw line breaks are not text in RTF and are passed over.
  TRtfToken Next();
  // The bytes from here up to the next brace or backslash, passed over: a
  // picture's hex digits are read a run at a time, not a token a byte.
  std::string_view PlainRun();
  size_t Position() const { return FPos; }

 private:
  TRtfToken Escape();
  TRtfToken ControlWord();

  std::string_view FBytes;
  size_t FPos = 0;
};

// The same tokens from bytes held whole or from a stream read a block at a
// time, for files too large to hold whole. A token of a stream stays valid
// until the next call.
class TRtfStreamTokenizer {
 public:
  // Bytes must outlive the tokenizer and every token it gives.
  explicit TRtfStreamTokenizer(std::string_view Bytes) : FTokens(Bytes), FEnd(true) {}
  // Block: the bytes read at a time.
  explicit TRtfStreamTokenizer(std::istream& In, size_t Block = size_t{1} << 20)
      : FIn(&In), FBlock(Block > 0 ? Block : 1) {}
  TRtfToken Next();
  // As TRtfTokenizer::PlainRun, within the block read; empty only where a
  // token follows (or the end). Valid until the next call.
  std::string_view PlainRun();

 private:
  // Drops the bytes before Keep and reads a block more after the rest.
  void Refill(size_t Keep);

  std::istream* FIn = nullptr;
  size_t FBlock = 0;
  std::string FBuffer;
  TRtfTokenizer FTokens{std::string_view()};
  bool FEnd = false;
};

}  // namespace platform
