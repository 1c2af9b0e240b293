/*
 * Checks the command line reader and its two text helpers with tables of input and expected
 * result. Arguments are read from left to right against a set of known options, and the first
 * error or a request for help ends the reading. Page ranges and lower-casing are tested apart from
 * that, as plain functions of a string.
 */
#include "platform/runtime/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::ReadCommandLine;
using platform::ReadPageRange;
using platform::TCommandLine;

namespace {

// The first list holds options that need a value, the second those that refuse one.
const platform::TCommandOptions kOptions = {{"--out", "--pages"}, {"--raw"}};

}  // namespace

TEST(CommandLine, ValuesInEitherFormFlagsWordsAndErrorsInOrder) {
  struct Case {
    std::vector<std::string> Args;
    std::string Error;  // empty when the line is read
    bool Help;
    std::string Out;  // the value of --out
    std::vector<std::string> Words;
  };
  // A repeated option keeps its last value, so d then e gives e. In the row with --bogus and -h
  // the error comes first, so Help stays false; with -h before --bogus there is no error, and the
  // word read earlier is kept.
  const Case cases[] = {
      {{"--out", "d", "a.pdf"}, "", false, "d", {"a.pdf"}},
      {{"a.pdf", "--out=d", "b.pdf"}, "", false, "d", {"a.pdf", "b.pdf"}},
      // The word after a valued option is its value, dash or not; "=" may
      // give an empty value or one holding "=".
      {{"--out", "-x"}, "", false, "-x", {}},
      {{"--out="}, "", false, "", {}},
      {{"--out=a=b"}, "", false, "a=b", {}},
      {{"--out", "d", "--out", "e"}, "", false, "e", {}},
      {{"--out"}, "option \"--out\" needs a value", false, "", {}},
      {{"--raw=1"}, "option \"--raw\" takes no value", false, "", {}},
      {{"--help=1"}, "option \"--help\" takes no value", false, "", {}},
      {{"--bogus", "-h"}, "unknown option \"--bogus\"", false, "", {}},
      {{"-", "a.pdf"}, "unknown option \"-\"", false, "", {}},
      {{"-o=d"}, "unknown option \"-o=d\"", false, "", {}},
      // Help ends the reading: what follows it is not looked at.
      {{"a.pdf", "-h", "--bogus"}, "", true, "", {"a.pdf"}},
      {{"--help"}, "", true, "", {}},
  };
  for (const Case& c : cases) {
    const TCommandLine line = ReadCommandLine(c.Args, kOptions);
    // front() needs at least one argument, so a row with empty Args cannot go in this table.
    const std::string what = c.Args.front() + " ...";
    EXPECT_EQ(line.Error, c.Error) << what;
    EXPECT_EQ(line.Help, c.Help) << what;
    EXPECT_EQ(line.Value("--out"), c.Out) << what;
    EXPECT_EQ(line.Words, c.Words) << what;
  }
  const TCommandLine line = ReadCommandLine({"--raw", "x", "--pages=2"}, kOptions);
  EXPECT_TRUE(line.Flag("--raw"));
  EXPECT_TRUE(line.Has("--pages"));
  // Has tells an option that was not given from one given an empty value; Value is empty for both.
  EXPECT_FALSE(line.Has("--out"));
}

TEST(CommandLine, PageRangesAndNamesInAnyCase) {
  struct Case {
    std::string Text;
    bool Read;
    int32_t First, Last;
  };
  // Pages count from 1, a single number is a range of one page, and both ends must be plain digits
  // that fit int32_t: 2147483647 is read, 2147483648 is refused.
  const Case cases[] = {
      {"2", true, 2, 2},           {"2-9", true, 2, 9},
      {"3-3", true, 3, 3},         {"2147483647", true, 2147483647, 2147483647},
      {"0", false, 0, 0},          {"0-3", false, 0, 0},
      {"5-3", false, 0, 0},        {"2-", false, 0, 0},
      {"-2", false, 0, 0},         {"+2", false, 0, 0},
      {" 2", false, 0, 0},         {"2-x", false, 0, 0},
      {"2-3-4", false, 0, 0},      {"2--3", false, 0, 0},
      {"2147483648", false, 0, 0}, {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    // A refused text must leave both at 0: for 2-x the valid 2 must not remain in first.
    int32_t first = 0, last = 0;
    EXPECT_EQ(ReadPageRange(c.Text, first, last), c.Read) << c.Text;
    EXPECT_EQ(first, c.First) << c.Text;
    EXPECT_EQ(last, c.Last) << c.Text;
  }
  EXPECT_EQ(platform::AsciiLowerCase("DocX ALL-9"), "docx all-9");
  // These two bytes are a capital E with acute in UTF-8; only A to Z are folded, so they stay as
  // they are.
  EXPECT_EQ(platform::AsciiLowerCase("\xC3\x89"), "\xC3\x89");
}
