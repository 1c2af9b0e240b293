#include "pdf/core/content_tokenizer.h"

namespace pdf {

bool IsContentBlank(char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }

namespace {

bool EndsWord(char C) { return IsContentBlank(C) || C == '(' || C == '/' || C == '<' || C == '[' || C == ']'; }

// End (exclusive) of the literal string starting at Start; the text's end when unbalanced.
size_t LiteralEnd(std::string_view Text, size_t Start) {
  int depth = 0;
  for (size_t q = Start; q < Text.size(); ++q) {
    const char c = Text[q];
    if (c == '\\') {
      ++q;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return q + 1;
    }
  }
  return Text.size();
}

}  // namespace

// The last byte of the text never starts a token of its own unless blanks lead up to it:
// the reader has always stopped one byte early, and content relies on nothing after it.
std::string_view TPDFContentTokenizer::NextToken() {
  const size_t n = FText.size();
  if (FPos + 1 >= n) return {};
  while (FPos + 1 < n && IsContentBlank(FText[FPos])) ++FPos;
  if (FPos + 1 == n) {
    FPos = n;
    return FText.substr(n - 1, 1);
  }
  const size_t start = FPos;
  const char first = FText[start];
  size_t end;
  if (first == '(') {
    end = LiteralEnd(FText, start);
  } else if (first == '<') {
    const size_t close = FText.find('>', start + 1);
    end = close == std::string_view::npos ? n : close + 1;
  } else if (first == '[' || first == ']' || first == '\'') {
    end = start + 1;
  } else {
    end = start + 1;
    while (end < n && !EndsWord(FText[end])) ++end;
    FPos = end + 1 == n ? n : end;
    return FText.substr(start, end - start);
  }
  FPos = end;
  return FText.substr(start, end - start);
}

}  // namespace pdf
