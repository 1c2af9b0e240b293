/*
 * Exercises the string lists: plain and sorted storage, lookup, duplicates, attached objects, text
 * and file output, and capacity. A list is filled through Add, SetText or AddStrings and then read
 * back by index, so most checks compare its items in order. Sorting and case handling decide both
 * where Add puts a string and what IndexOf, Find and the name lookups match. Several tests
 * therefore set the sort flag and duplicate mode before adding anything.
 */
#include "pdf/core/string_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "pdf/core/compare_text.h"
#include "pdf/core/wide_file_stream.h"
#include "platform/runtime/stream.h"

using pdf::TDuplicates;
using pdf::TZadevORECaseSensitiveStringList;
using pdf::TZadevOREStringList;

namespace {

std::vector<std::string> Items(const TZadevOREStringList& list) {
  std::vector<std::string> items;
  for (int32_t i = 0; i < list.Count(); ++i) items.push_back(list.GetString(i));
  return items;
}

void AddAll(TZadevOREStringList& list, const std::vector<std::string>& items) {
  for (const std::string& s : items) list.Add(s);
}

}  // namespace

TEST(StringList, LookUpFollowsTheListsCaseRule) {
  struct Case {
    bool caseSensitive;
    bool sorted;
    std::vector<std::string> items;
    std::string wanted;
    int32_t index;
  };
  const Case cases[] = {
      {false, false, {"Arial", "HELVETICA"}, "Helvetica", 1},
      {false, true, {"HELVETICA", "Arial", "Times"}, "helvetica", 1},
      {true, false, {"Arial", "HELVETICA"}, "Helvetica", -1},
      {true, true, {"HELVETICA", "Arial"}, "Helvetica", -1},
      {true, false, {"Arial", "Helvetica", "HELVETICA"}, "HELVETICA", 2},
      // Empty items are compared even when the first bytes rule items out.
      {true, false, {"x", "", "y"}, "", 1},
      {true, false, {"", "ab", "Ab"}, "Ab", 2},
  };
  for (const Case& c : cases) {
    TZadevORECaseSensitiveStringList sensitive;
    TZadevOREStringList insensitive;
    // The list is used through a reference to the base type, so these cases also show that the
    // case-sensitive rule holds for code that knows just the base class.
    TZadevOREStringList& list = c.caseSensitive ? sensitive : insensitive;
    // Sorting is on before the items arrive, so the expected index is the sorted place: HELVETICA,
    // Arial, Times becomes Arial, HELVETICA, Times, and "helvetica" is found at 1.
    list.SetSorted(c.sorted);
    AddAll(list, c.items);
    EXPECT_EQ(list.IndexOf(c.wanted), c.index)
        << c.wanted << " sensitive=" << c.caseSensitive << " sorted=" << c.sorted;
  }
}

TEST(StringList, SortedAddHandlesDuplicatesByMode) {
  // No duplicate mode is set here, so this pins the default. Adding "a" returns 0 and pushes "B"
  // to 1; adding "b" then stores nothing and returns 1, the index of the equal item already there.
  TZadevOREStringList ignore;
  ignore.SetSorted(true);
  EXPECT_EQ(ignore.Add("B"), 0);
  EXPECT_EQ(ignore.Add("a"), 0);
  EXPECT_EQ(ignore.Add("b"), 1);
  EXPECT_EQ(Items(ignore), (std::vector<std::string>{"a", "B"}));

  for (TDuplicates mode : {TDuplicates::dupAccept, TDuplicates::dupError}) {
    TZadevOREStringList list;
    list.SetSorted(true);
    list.SetDuplicates(mode);
    // The strings equal to "b" end up at 1 to 3 between "a" and "c". Neither mode drops one, and
    // dupError does not throw from Add.
    AddAll(list, {"c", "a", "b", "B", "b"});
    EXPECT_EQ(list.Count(), 5);
    int32_t index = -1;
    EXPECT_TRUE(list.Find("b", index));
    // Find gives the first of equal items only when duplicates are accepted.
    if (mode == TDuplicates::dupAccept) {
      EXPECT_EQ(index, 1);
    }
    EXPECT_EQ(list.GetString(0), "a");
    EXPECT_EQ(list.GetString(4), "c");
  }
}

TEST(StringList, FindGivesTheInsertionPlaceWhenAbsent) {
  TZadevOREStringList list;
  list.SetSorted(true);
  AddAll(list, {"b", "d", "f"});
  // The index reported on failure is where the string would have to be inserted to keep the order:
  // "c" belongs at 1, between "b" and "d", and "g" at 3, which equals Count.
  const std::pair<std::string, int32_t> cases[] = {{"a", 0}, {"c", 1}, {"e", 2}, {"g", 3}};
  for (const auto& [s, place] : cases) {
    int32_t index = -1;
    EXPECT_FALSE(list.Find(s, index));
    EXPECT_EQ(index, place) << s;
  }
  TZadevOREStringList empty;
  int32_t index = -1;
  EXPECT_FALSE(empty.Find("x", index));
  EXPECT_EQ(index, 0);
}

TEST(StringList, SwitchingSortedSortsOnlyWhenTurnedOn) {
  TZadevOREStringList list;
  AddAll(list, {"c", "A", "b"});
  list.SetSorted(true);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"A", "b", "c"}));
  // Turning sorting off leaves the present order, and the next Add appends. The lookup then takes
  // the first match from the front, so "a" finds "A" at 0 and not its own entry at 3.
  list.SetSorted(false);
  list.Add("a");
  EXPECT_EQ(Items(list), (std::vector<std::string>{"A", "b", "c", "a"}));
  EXPECT_EQ(list.IndexOf("a"), 0);
}

TEST(StringList, SortKeepsObjectsWithTheirStrings) {
  std::mt19937 random(7);
  TZadevOREStringList list;
  // Sized up front because the list keeps pointers to these elements; growing the vector later
  // would leave them dangling.
  std::vector<int> tags(3000);
  for (size_t i = 0; i < tags.size(); ++i) {
    tags[i] = static_cast<int>(random() % 50);  // many equal strings
    list.AddObject("k" + std::to_string(tags[i]), &tags[i]);
  }
  list.Sort();
  ASSERT_EQ(list.Count(), 3000);
  for (int32_t i = 0; i < list.Count(); ++i) {
    // Each object is the number its string was built from, so a sort that moved strings without
    // their objects would show up as a mismatch here.
    EXPECT_EQ(list.GetString(i), "k" + std::to_string(*list.GetObjectAs<int>(i)));
    if (i > 0) {
      EXPECT_LE(pdf::CompareTextA(list.GetString(i - 1), list.GetString(i)), 0);
    }
  }
}

TEST(StringList, WritingTextCutsLines) {
  struct Case {
    std::string text;
    std::vector<std::string> items;
  };
  // CR, LF, CR LF and NUL each end one line, and a final line end adds no further item. The order
  // matters: "\r\n" is one break, while "\n\r" is two and leaves an empty item between. Empty text
  // still gives one empty item.
  const Case cases[] = {
      {"", {""}},
      {"x", {"x"}},
      {"ab\r", {"ab"}},
      {"a\r\nb", {"a", "b"}},
      {"ab\r\n\r\ncd", {"ab", "", "cd"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\n\rb", {"a", "", "b"}},
      {std::string("a\0b", 3), {"a", "b"}},
      {std::string("a\0\0", 3), {"a", ""}},
      {"\r\n", {""}},
  };
  for (const Case& c : cases) {
    TZadevOREStringList list;
    // This item must be gone afterwards, since SetText replaces the content.
    list.Add("old");
    list.SetText(c.text);
    EXPECT_EQ(Items(list), c.items) << testing::PrintToString(c.text);
  }
  // On a sorted list the lines follow the same rules as Add: they are ordered, and "B" is dropped
  // because "b" is already present.
  TZadevOREStringList sorted;
  sorted.SetSorted(true);
  sorted.SetText("b\r\na\r\nB\r\n");
  EXPECT_EQ(Items(sorted), (std::vector<std::string>{"a", "b"}));
}

TEST(StringList, TextAndStreamEndEveryItemWithCrLf) {
  TZadevOREStringList list;
  AddAll(list, {"a", "", "b"});
  EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
  platform::TMemoryStream stream;
  list.SaveToStream(stream);
  EXPECT_EQ(stream.Data(), list.Text());
  // A list without items writes nothing, yet setting that empty text gives one empty item, so an
  // empty list does not survive the round trip.
  EXPECT_EQ(TZadevOREStringList().Text(), "");
}

TEST(StringList, SaveToFileTruncatesAndFailsWithError) {
  TZadevOREStringList list;
  AddAll(list, {"x", "y"});
  // The process id keeps concurrent runs of the suite apart.
  const std::string path = testing::TempDir() + "docovia-list-" + std::to_string(getpid()) + ".txt";
  { std::ofstream(path) << "longer old content"; }
  // Widening the path byte by byte is right for ASCII paths alone.
  list.SaveToFile(std::u16string(path.begin(), path.end()));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x\r\ny\r\n");
  std::remove(path.c_str());
  EXPECT_THROW(list.SaveToFile(u"/nonexistent-folder/list.txt"), pdf::EFCreateError);
}

TEST(StringList, NameValueItems) {
  TZadevOREStringList list;
  AddAll(list, {"Width", "height=5", "width=12", "Width=99", "w=", "=7"});
  // "Width" at 0 has no equals sign and so has no name. The first match, ignoring case, is
  // "width=12" at 2, which also hides "Width=99".
  EXPECT_EQ(list.IndexOfName("Width"), 2);
  EXPECT_EQ(list.GetValue("Width"), "12");
  EXPECT_EQ(list.GetValue("w"), "");
  EXPECT_EQ(list.GetValue(""), "7");
  EXPECT_EQ(list.IndexOfName("depth"), -1);
  // A missing name and an empty value both read as an empty string; IndexOfName tells them apart,
  // giving -1 for the missing one.
  EXPECT_EQ(list.GetValue("depth"), "");

  TZadevORECaseSensitiveStringList sensitive;
  AddAll(sensitive, {"width=12", "Width=99"});
  EXPECT_EQ(sensitive.GetValue("Width"), "99");
}

TEST(StringList, OutOfRangeIndexesChangeNothing) {
  TZadevOREStringList list;
  int object = 0;
  list.AddObject("a", &object);
  list.Add("b");
  // With two items, -1 and 2 are the nearest indexes outside the list. Reads there give null or an
  // empty string, and writes are ignored.
  for (int32_t index : {-1, 2}) {
    list.Delete(index);
    list.SetString(index, "x");
    list.SetObject(index, &object);
    EXPECT_EQ(list.GetObject(index), nullptr);
    EXPECT_EQ(list.GetString(index), "");
  }
  list.Insert(-1, "x");
  list.Insert(3, "x");
  EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list.GetObject(0), &object);

  // Inserting at Count is allowed and appends, whereas 3 was ignored above.
  list.Insert(2, "c");
  list.InsertObject(0, "z", &object);
  list.Delete(1);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"z", "b", "c"}));
  EXPECT_EQ(list.IndexOfObject(&object), 0);
  // Searching for null finds the first item without an object, here "b".
  EXPECT_EQ(list.IndexOfObject(nullptr), 1);
}

TEST(StringList, CapacityGrowsInStepsAndIsKeptByAnEmptyClear) {
  TZadevOREStringList list;
  std::vector<int32_t> capacities;
  for (int i = 0; i < 100; ++i) {
    list.Add("s" + std::to_string(i));
    if (capacities.empty() || capacities.back() != list.Capacity()) capacities.push_back(list.Capacity());
  }
  // Growth adds 4 up to a capacity of 8, then 16 up to 64, and beyond that a quarter, rounded
  // down: 76 + 19 = 95 and 95 + 23 = 118.
  EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 12, 28, 44, 60, 76, 95, 118}));

  list.SetCapacity(10);  // below Count: nothing is lost
  EXPECT_EQ(list.Capacity(), 100);
  EXPECT_EQ(list.GetString(99), "s99");
  // Clearing a filled list gives its storage back, but a list that is already empty keeps what was
  // reserved for it.
  list.Clear();
  EXPECT_EQ(list.Capacity(), 0);

  TZadevOREStringList empty;
  empty.SetCapacity(50);
  empty.Clear();
  EXPECT_EQ(empty.Capacity(), 50);
}

TEST(StringList, AddStringsAppendsWithObjectsAlsoFromItself) {
  int object = 0;
  TZadevOREStringList source;
  source.AddObject("b", &object);
  source.Add("a");
  TZadevOREStringList target;
  target.AddStrings(source);
  // Appending a list to itself has to stop at the count it started with; following the growing
  // count would never end.
  target.AddStrings(target);
  EXPECT_EQ(Items(target), (std::vector<std::string>{"b", "a", "b", "a"}));
  EXPECT_EQ(target.GetObject(2), &object);

  TZadevOREStringList moved(std::move(target));
  EXPECT_EQ(moved.Count(), 4);
  EXPECT_EQ(target.Count(), 0);  // NOLINT(bugprone-use-after-move): a moved-from list is empty
  target.Add("again");
  EXPECT_EQ(target.GetString(0), "again");
}

TEST(StringList, SortedAddOfManyRandomStringsKeepsOrder) {
  std::mt19937 random(1);
  TZadevOREStringList list;
  list.SetSorted(true);
  // Accepting duplicates is needed for the count check below: with one-letter strings drawn from
  // five letters in two cases, equal items are certain.
  list.SetDuplicates(TDuplicates::dupAccept);
  constexpr int kCount = 10000;
  for (int i = 0; i < kCount; ++i) {
    std::string s(1 + random() % 12, ' ');
    for (char& c : s) c = static_cast<char>("aAbBcCdDeE"[random() % 10]);
    list.Add(s);
  }
  ASSERT_EQ(list.Count(), kCount);
  for (int32_t i = 1; i < list.Count(); ++i) {
    ASSERT_LE(pdf::CompareTextA(list.GetString(i - 1), list.GetString(i)), 0) << i;
  }
}
