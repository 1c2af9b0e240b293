// Splits content-stream text into the interpreter's tokens. Comments are not
// recognised and dictionaries are cut at their first ">", exactly as the
// interpreter has always read content.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pdf {

class TPDFContentTokenizer {
 public:
  explicit TPDFContentTokenizer(std::string_view Text) : FText(Text) {}

  // The next token; empty at the end of the text.
  std::string_view NextToken();
  // 0-based offset of the next unread byte.
  size_t Position() const { return FPos; }
  void SetPosition(size_t Pos) { FPos = Pos < FText.size() ? Pos : FText.size(); }
  std::string_view Text() const { return FText; }

 private:
  std::string_view FText;
  size_t FPos = 0;
};

// The whitespace bytes the interpreter skips between tokens (vertical tab is not one).
bool IsContentBlank(char C);

}  // namespace pdf
