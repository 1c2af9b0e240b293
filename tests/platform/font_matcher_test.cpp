/*
 * Checks that font answers kept in a store file equal those worked out from the font
 * configuration, and that a store which is stale, damaged or impossible to write costs time but
 * never changes an answer. Most tests take a fresh set of answers first, let one matcher fill the
 * store, tamper with the file or its stamps, and then ask a second matcher. Whether the
 * configuration had to be loaded tells which way an answer came. The remaining tests call the
 * store's reading, writing, stamping and path functions directly.
 */
#include "platform/runtime/font_matcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace platform;

namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class FontMatcherTest : public ::testing::Test {
 protected:
  // The process id keeps concurrent runs apart and the test name keeps the tests of one run apart.
  // The folder is removed before it is made, because a run that was broken off may have left one
  // under the same process id.
  void SetUp() override {
    FFolder = fs::temp_directory_path() / ("docovia-font-matches-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
  }
  void TearDown() override { fs::remove_all(FFolder); }
  // In a folder that does not exist yet: the matcher makes it.
  std::string StorePath() const { return (FFolder / "docovia" / "font-matches").string(); }

  fs::path FFolder;
};

Font Request(const char* Name, bool Bold, bool Italic, uint8_t Charset) {
  Font font;
  font.Name = Name;
  font.Bold = Bold;
  font.Italic = Italic;
  font.Charset = Charset;
  return font;
}

// Requests of each kind: an installed family, a stand-in, a family in
// another letter case, one that is not there at all, and a CJK fallback.
const std::vector<Font>& Requests() {
  // Built once and kept in a fixed order, so that two lists of answers can be compared position by
  // position.
  static const std::vector<Font> requests{
      Request("Liberation Sans", false, false, ANSI_CHARSET),   Request("Arial", true, true, ANSI_CHARSET),
      Request("times new roman", false, true, DEFAULT_CHARSET), Request("No Such Family", false, false, 0),
      Request("MS Mincho", false, false, SHIFTJIS_CHARSET),
  };
  return requests;
}

// Joins path, face index and family into one string, so a difference in any of them shows in a
// plain comparison. The index matters for collection files, where several faces share a path.
std::string Describe(const std::optional<FontFile>& File) {
  return File ? File->Path + "#" + std::to_string(File->Index) + " " + File->Family : "(none)";
}

// What every request and enumeration answers.
std::vector<std::string> Answers(TFontMatcher& Matcher) {
  // Gives seven strings: five matches, then the family lists of two character sets, with a bar
  // behind each name. The order of the families counts as well, so a store that shuffled them
  // would not compare equal.
  std::vector<std::string> answers;
  for (const Font& font : Requests()) answers.push_back(Describe(Matcher.Match(font)));
  for (const uint8_t charset : {DEFAULT_CHARSET, SHIFTJIS_CHARSET}) {
    std::string families;
    for (const std::string& family : Matcher.Families(charset)) families += family + "|";
    answers.push_back(families);
  }
  return answers;
}

std::vector<std::string> FreshAnswers() {
  TFontMatcher matcher("");
  return Answers(matcher);
}

TEST_F(FontMatcherTest, StoredAnswersEqualFreshOnesWithoutLoadingTheConfiguration) {
  const std::vector<std::string> fresh = FreshAnswers();
  // This matcher is still alive when the second one is made, so the store has to reach the disk
  // while answers are given and not when the matcher is destroyed.
  TFontMatcher first(StorePath());
  EXPECT_EQ(Answers(first), fresh);
  EXPECT_TRUE(first.LoadedConfiguration());
  TFontMatcher second(StorePath());
  EXPECT_EQ(Answers(second), fresh);
  EXPECT_FALSE(second.LoadedConfiguration());
  // A request the store has no answer to still gets the fresh one.
  const Font other = Request("Courier", true, false, ANSI_CHARSET);
  // A new matcher is needed here: it starts with a filled store and no loaded configuration, so
  // the load seen below can only come from the request that the store lacks.
  TFontMatcher third(StorePath());
  EXPECT_EQ(Describe(third.Match(other)), Describe(TFontMatcher("").Match(other)));
  EXPECT_TRUE(third.LoadedConfiguration());
}

TEST_F(FontMatcherTest, AChangedPathOrSetupMakesTheStoreStale) {
  const fs::path fonts = FFolder / "fonts";
  fs::create_directories(fonts);
  TFontMatches matches;
  matches.Setup = "setup";
  // A path that does not exist gets a stamp too, with Exists false, so that its later appearance
  // counts as a change.
  matches.Stamps = StampFiles({fonts.string(), (FFolder / "absent.conf").string()});
  ASSERT_TRUE(matches.Stamps[0].Exists);
  EXPECT_FALSE(matches.Stamps[1].Exists);
  EXPECT_TRUE(FontMatchesCurrent(matches, "setup"));
  EXPECT_FALSE(FontMatchesCurrent(matches, "other setup"));
  // The time is moved backwards: any difference makes the store stale, not just a newer file.
  // Setting it explicitly also avoids waiting for the file system's clock to tick.
  fs::last_write_time(fonts, fs::last_write_time(fonts) - std::chrono::seconds(5));
  EXPECT_FALSE(FontMatchesCurrent(matches, "setup"));
  // Stamped again so that the folder is current once more. The new file below goes beside that
  // folder, not into it, so the last check can fail only through the path that was absent.
  matches.Stamps = StampFiles({fonts.string(), (FFolder / "absent.conf").string()});
  std::ofstream(FFolder / "absent.conf") << "<fontconfig/>";
  EXPECT_FALSE(FontMatchesCurrent(matches, "setup"));
}

TEST_F(FontMatcherTest, AStaleStoreIsAnsweredAfreshAndRewritten) {
  const std::vector<std::string> fresh = FreshAnswers();
  {
    // The inner scope ends this matcher before its store is read and altered.
    TFontMatcher first(StorePath());
    Answers(first);
  }
  std::optional<TFontMatches> stored = ReadFontMatches(StorePath());
  ASSERT_TRUE(stored);
  ASSERT_FALSE(stored->Stamps.empty());
  // A wrong answer under a stamp that no longer holds must not come back.
  stored->Stamps.front().ModifiedNs += 1;
  // The entry belongs to one of the requests asked again below, so a matcher that believed the
  // stale store would return this path and differ from the fresh answers.
  stored->Answers.begin()->second = FontFile{"/nowhere/wrong.ttf", 0, "Wrong"};
  ASSERT_TRUE(WriteFontMatches(StorePath(), *stored));
  TFontMatcher second(StorePath());
  EXPECT_EQ(Answers(second), fresh);
  EXPECT_TRUE(second.LoadedConfiguration());
  // Right answers alone would not show that the store was renewed; its stamps and setup must be
  // current again as well.
  const std::optional<TFontMatches> rewritten = ReadFontMatches(StorePath());
  ASSERT_TRUE(rewritten);
  EXPECT_TRUE(FontMatchesCurrent(*rewritten, TFontConfiguration::Setup()));
}

TEST_F(FontMatcherTest, ACorruptStoreIsIgnoredAndReplaced) {
  const std::vector<std::string> fresh = FreshAnswers();
  {
    TFontMatcher first(StorePath());
    Answers(first);
  }
  std::string whole;
  {
    std::ifstream file(StorePath(), std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(file), {});
  }
  // The closing line is four bytes long, and the third corruption removes exactly those, leaving a
  // store whose content is whole but whose end is missing.
  ASSERT_TRUE(whole.ends_with("end\n"));
  const size_t firstMatch = whole.find("match ");
  ASSERT_NE(firstMatch, std::string::npos);
  // Names are stored as a length, a colon and that many bytes. "match 999999:x" thus promises far
  // more bytes than follow, and "match 3:abc 2" is sound up to its flag.
  const std::string corruptions[] = {
      "",
      "garbage\n",
      whole.substr(0, whole.size() - 4),                                              // cut short
      whole + "match ",                                                               // data past the end
      whole.substr(0, firstMatch) + "match 999999:x" + whole.substr(firstMatch + 6),  // length past the data
      whole.substr(0, firstMatch) + "match 3:abc 2" + whole.substr(firstMatch + 6),   // a flag of 2
  };
  for (const std::string& corrupt : corruptions) {
    std::ofstream(StorePath(), std::ios::binary | std::ios::trunc) << corrupt;
    // The reader must reject the text before the matcher runs, since the matcher replaces the
    // file. The last check of the loop sees that replacement.
    EXPECT_FALSE(ReadFontMatches(StorePath())) << corrupt.substr(0, 40);
    TFontMatcher matcher(StorePath());
    EXPECT_EQ(Answers(matcher), fresh);
    EXPECT_TRUE(ReadFontMatches(StorePath()));
  }
}

TEST_F(FontMatcherTest, AnyBytesInNamesSurviveTheStore) {
  TFontMatches matches;
  // Spaces and line breaks also separate the parts of the store, so this text survives only if its
  // length decides where it ends.
  matches.Setup = "a b\nc";
  matches.Stamps = {{"/with space/and\nline", true, -5, 7}, {"/x:1", false, 0, 0}};
  // The name looks like a length prefix itself, and a reader that searched for the pattern instead
  // of counting bytes would split it wrongly.
  matches.Answers[{"name 12:x", true, false, 134}] = FontFile{"/f\n1.ttc", 3, "Fam ily"};
  // "No font matches" is an answer worth keeping and must come back as such, distinct from a
  // request that was never stored.
  matches.Answers[{"", false, true, 0}] = std::nullopt;
  matches.Families[2] = {"one", "two words", ""};
  ASSERT_TRUE(WriteFontMatches(StorePath(), matches));
  const std::optional<TFontMatches> read = ReadFontMatches(StorePath());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Setup, matches.Setup);
  EXPECT_EQ(read->Stamps, matches.Stamps);
  EXPECT_EQ(read->Families, matches.Families);
  // The equal count together with the lookups below proves that no request was lost, added or
  // merged with another.
  ASSERT_EQ(read->Answers.size(), 2u);
  for (const auto& [request, answer] : matches.Answers) {
    ASSERT_TRUE(read->Answers.contains(request)) << request.Name;
    EXPECT_EQ(Describe(read->Answers.at(request)), Describe(answer));
  }
  // Nothing but the file itself is left in its folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(StorePath()).parent_path()), fs::directory_iterator()), 1);
}

TEST_F(FontMatcherTest, AStoreThatCannotBeWrittenOrReadStillAnswers) {
  const std::vector<std::string> fresh = FreshAnswers();
  // A file where the store's folder would be: nothing can be made below it.
  std::ofstream(FFolder / "docovia") << "not a folder";
  EXPECT_FALSE(WriteFontMatches(StorePath(), TFontMatches{}));
  TFontMatcher matcher(StorePath());
  EXPECT_EQ(Answers(matcher), fresh);
  // The file standing in the way must be left alone and not be replaced by a folder.
  EXPECT_TRUE(fs::is_regular_file(FFolder / "docovia"));
}

TEST(FontMatchesPath, FollowsTheCacheHome) {
  // The value is copied into a string before setenv is called, because a later change of the
  // environment may invalidate the pointer. Afterwards the pointer serves only to tell whether the
  // variable was set.
  const char* savedCache = std::getenv("XDG_CACHE_HOME");
  const std::string cache = savedCache != nullptr ? savedCache : "";
  const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  setenv("XDG_CACHE_HOME", "/var/cache/me", 1);
  EXPECT_EQ(FontMatchesPath(), "/var/cache/me/docovia/font-matches");
  // A relative cache home is not one.
  setenv("XDG_CACHE_HOME", "relative", 1);
  if (!home.empty()) {
    EXPECT_EQ(FontMatchesPath(), home + "/.cache/docovia/font-matches");
  }
  // The environment belongs to the whole process. An unset variable is unset again rather than set
  // to nothing, so later tests find it as it was.
  if (savedCache != nullptr)
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
}

}  // namespace
