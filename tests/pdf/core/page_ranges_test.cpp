/*
 * Feeds page range texts to ParsePageRanges and checks both the returned success flag and the
 * resulting page list. The list keeps the order of the text, descending ranges included, unless
 * sorting is requested. Five switches decide whether pages out of range, bad characters and
 * duplicates are dropped, kept or treated as failure; a failed call leaves the list empty.
 */
#include "pdf/core/page_ranges.h"

#include <gtest/gtest.h>

using namespace pdf;

namespace {

struct Flags {
  bool failOnOutOfRange = false, failOnBadChar = false, failOnDuplicate = false, allowDuplicates = false,
       sortResult = false;
};

struct Case {
  const char* text;
  Flags flags;
  bool ok;
  TZadevOREPageList expected;
};

}  // namespace

TEST(ParsePageRanges, TableOfCases) {
  // In "4-2,1-5" the first range gives 4, 3, 2, and the second adds just 1 and 5, because a
  // repeated page keeps its first position. When both duplicate switches are set, failing wins
  // over allowing.
  const Case cases[] = {
      {"1-3,5", {}, true, {1, 2, 3, 5}},
      {"5-3", {}, true, {5, 4, 3}},
      {"2,x,4", {}, true, {2, 4}},
      {"2,x,4", {.failOnBadChar = true}, false, {}},
      {"0-2", {}, true, {1, 2}},
      {"0-2", {.failOnOutOfRange = true}, false, {}},
      {"3,3", {}, true, {3}},
      {"3,3", {.allowDuplicates = true}, true, {3, 3}},
      {"3,3", {.failOnDuplicate = true}, false, {}},
      {"3,3", {.failOnDuplicate = true, .allowDuplicates = true}, false, {}},
      {",,,", {}, true, {}},
      {"", {}, false, {}},
      {"abc", {}, false, {}},
      {"5,1-2,9", {.sortResult = true}, true, {1, 2, 5, 9}},
      {"4-2,1-5", {}, true, {4, 3, 2, 1, 5}},
      {"-3,7-,1-2-3,2", {}, true, {2}},  // malformed parts are skipped
      {"12-8", {}, true, {10, 9, 8}},
      {"11", {}, true, {}},
      {"1 - 2", {}, true, {1, 2}},
      {"99999999999,2", {}, true, {2}},
  };
  for (const auto& c : cases) {
    // The leftover 42 shows that the list is replaced on success and emptied on failure.
    TZadevOREPageList pages{42};
    const bool ok = ParsePageRanges(c.text, 1, 10, c.flags.failOnOutOfRange, c.flags.failOnBadChar,
                                    c.flags.failOnDuplicate, c.flags.allowDuplicates, c.flags.sortResult, pages);
    EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
    EXPECT_EQ(pages, c.expected) << '"' << c.text << '"';
  }
}

// Huge ranges walk only the pages in MinPage..MaxPage, so they end at once.
TEST(ParsePageRanges, HugeRangesStayBounded) {
  TZadevOREPageList pages;
  EXPECT_TRUE(ParsePageRanges("1-2000000000,2000000000-1", 1, 3, false, false, false, false, false, pages));
  EXPECT_EQ(pages, (TZadevOREPageList{1, 2, 3}));
  EXPECT_FALSE(ParsePageRanges("1-2000000000", 1, 3, true, false, false, false, false, pages));
  EXPECT_TRUE(pages.empty());
  // Repeating a large range with duplicates allowed fails once the list would grow past its cap.
  std::string text = "1-2000000";
  // Ten copies of the range would make 20 million entries, which has to exceed the cap.
  for (int i = 0; i < 9; ++i) text += ",1-2000000";
  EXPECT_FALSE(ParsePageRanges(text, 1, 2000000, false, false, false, true, false, pages));
  EXPECT_TRUE(pages.empty());
}
