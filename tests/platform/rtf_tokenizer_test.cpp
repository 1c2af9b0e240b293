// The tokens of RTF, from bytes held whole and from a stream read in blocks.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/office/rtf_tokenizer.h"

namespace platform {
namespace {

template <typename Tokenizer>
std::vector<std::string> Tokens(Tokenizer& Source) {
  std::vector<std::string> out;
  for (TRtfToken t = Source.Next(); t.Kind != TRtfTokenKind::tkEnd; t = Source.Next())
    out.push_back(std::to_string(static_cast<int>(t.Kind)) + "|" + std::string(t.Word) + "|" +
                  std::to_string(t.HasParam) + "|" + std::to_string(t.Param) + "|" + std::string(1, t.Char));
  return out;
}

TEST(RtfTokenizer, AStreamReadInBlocksGivesTheTokensOfTheBytesHeldWhole) {
  // Every kind of token, with numbers, signs, escapes, raw bytes and line
  // breaks that a block may cut anywhere.
  const std::string rtf =
      "{\\rtf1\\ansi\\par-12 \\posx1440\\'e9\\'4\r\n\\u8217?\\bin5 a}b{c\\~\\\n\\li-\\fi-3x"
      "\\abcdefghijklmnopqrstuvwxyzabcdefghijklm123456789012 x\\-\\bin99 ab";
  TRtfStreamTokenizer whole(rtf);
  const std::vector<std::string> expected = Tokens(whole);
  ASSERT_EQ(expected.size(), 20u);
  for (size_t block = 1; block <= 9; ++block) {
    std::istringstream in(rtf);
    TRtfStreamTokenizer stream(in, block);
    EXPECT_EQ(Tokens(stream), expected) << "blocks of " << block;
  }
}

TEST(RtfTokenizer, PlainRunsTakenBetweenTokensLeaveTheTokensAsTheyWere) {
  // A picture's hex digits, with line breaks, read a run at a time wherever
  // a block ends; the run stops at the next brace or backslash.
  const std::string rtf = "{\\pict\\pngblip 89504e\r\n470d0a{\\*\\x}1a0a}tail";
  TRtfStreamTokenizer whole(rtf);
  std::vector<std::string> expected;
  std::string expectedRuns;
  for (TRtfToken t = whole.Next(); t.Kind != TRtfTokenKind::tkEnd; t = whole.Next()) {
    if (t.Kind == TRtfTokenKind::tkText) expectedRuns += t.Char;
  }
  for (size_t block = 1; block <= 7; ++block) {
    std::istringstream in(rtf);
    TRtfStreamTokenizer stream(in, block);
    std::string runs;
    size_t tokens = 0;
    for (;;) {
      for (std::string_view run = stream.PlainRun(); !run.empty(); run = stream.PlainRun()) {
        for (const char c : run)
          if (c != '\r' && c != '\n') runs += c;
      }
      const TRtfToken t = stream.Next();
      if (t.Kind == TRtfTokenKind::tkEnd) break;
      EXPECT_NE(t.Kind, TRtfTokenKind::tkText) << "blocks of " << block;
      ++tokens;
    }
    EXPECT_EQ(runs, expectedRuns) << "blocks of " << block;
    EXPECT_EQ(tokens, 8u) << "blocks of " << block;
  }
}

}  // namespace
}  // namespace platform
