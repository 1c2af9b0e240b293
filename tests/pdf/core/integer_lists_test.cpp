/*
 * Drives five integer containers through short literal lists whose results can be worked out by
 * hand, then three of them through thousands of generated values checked against a std::vector
 * filled alongside. RADOSortedInt64List and RADOIntegerPairList are sorted after the last Add and
 * before the first lookup. The containers answer a miss differently: TZadevOREIntegerList throws
 * on a bad position, while TZadevOREIntegerList2 returns 0 for one and the pair list returns 0 for
 * an unknown key.
 */
#include "pdf/core/integer_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

using pdf::RADOIntegerPairList;
using pdf::RADOSortedInt64List;
using pdf::RADOSortedUniqueIntegerList;
using pdf::TZadevOREIntegerList;
using pdf::TZadevOREIntegerList2;

TEST(IntegerList, FindsSortsAndRaisesOutsideTheList) {
  TZadevOREIntegerList list;
  for (int32_t v : {5, -3, 9, 5}) list.Add(v);
  // The list is now 7, 5, -3, 9, 5, so IndexOf(5) has to report the first of the two fives, at
  // position 1. Sorted, it becomes -3, 5, 5, 7, 9.
  list.Insert(0, 7);
  EXPECT_EQ(list.IndexOf(5), 1);
  EXPECT_TRUE(list.Find(-3));
  EXPECT_FALSE(list.Find(4));
  list.SortList();
  EXPECT_EQ(list.GetItem(0), -3);
  EXPECT_EQ(list.GetItem(4), 9);
  list.SortListReverse();
  EXPECT_EQ(list.GetItem(0), 9);
  EXPECT_EQ(list.GetItem(4), -3);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 4);

  // Four items are left, so positions 0 to 3 are valid and 4 is the first one past the end. The
  // message is compared as well, index included.
  for (int32_t index : {-1, 4}) {
    try {
      list.GetItem(index);
      ADD_FAILURE() << index;
    } catch (const std::out_of_range& e) {
      EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
  EXPECT_THROW(list.Insert(5, 1), std::out_of_range);
  EXPECT_THROW(list.Delete(4), std::out_of_range);
}

TEST(IntegerList2, KeepsOrderAndAnswersMembershipOverTheWholeRange) {
  TZadevOREIntegerList2 list;
  std::vector<int32_t> added;
  for (int32_t i = 0; i < 2500; ++i) added.push_back(i * 7);
  // Both ends of the 32-bit range and a value just past 16 bits. The absent values probed below
  // sit directly beside stored ones.
  for (int32_t v : {-1, INT32_MIN, INT32_MAX, 65536}) added.push_back(v);
  for (int32_t v : added) list.Add(v);
  ASSERT_EQ(list.Count(), static_cast<int32_t>(added.size()));
  for (size_t i = 0; i < added.size(); ++i) {
    EXPECT_EQ(list.GetValue(static_cast<int32_t>(i)), added[i]);
    EXPECT_TRUE(list.Contains(added[i]));
  }
  for (int32_t v : {1, -2, 65535, 65537, INT32_MAX - 1}) EXPECT_FALSE(list.Contains(v)) << v;
  EXPECT_EQ(list.GetValue(-1), 0);
  EXPECT_EQ(list.GetValue(list.Count()), 0);
  EXPECT_FALSE(TZadevOREIntegerList2().Contains(-1));
}

TEST(SortedInt64List, GetNextNumGivesTheNextLargerValueOrTheLast) {
  RADOSortedInt64List list;
  for (int64_t v : {30, 20, 10, 20}) list.Add(v);
  list.Sort();
  // The stored order is 10, 20, 20, 30. Asking for 20 passes both copies and gives 30; 15 need not
  // be stored to give 20; 30 and 99 have nothing larger and give the last value.
  const std::pair<int64_t, int64_t> cases[] = {{20, 30}, {15, 20}, {30, 30}, {99, 30}, {10, 20}, {-5, 10}};
  for (const auto& [value, next] : cases) EXPECT_EQ(list.GetNextNum(value), next) << value;

  RADOSortedInt64List single;
  single.Add(int64_t{1} << 40);
  single.Sort();
  EXPECT_EQ(single.GetNextNum(0), int64_t{1} << 40);
  // With nothing stored the value itself comes back.
  EXPECT_EQ(RADOSortedInt64List().GetNextNum(42), 42);
}

TEST(SortedInt64List, SortsLargeInputsThroughEveryGap) {
  std::mt19937_64 random(3);
  RADOSortedInt64List list;
  std::vector<int64_t> values;
  for (int i = 0; i < 5000; ++i) values.push_back(static_cast<int64_t>(random()) >> (random() % 40));
  for (int64_t v : values) list.Add(v);
  list.Sort();
  std::sort(values.begin(), values.end());
  for (size_t i = 0; i + 1 < values.size(); ++i) {
    // Equal neighbours are skipped because GetNextNum answers with a strictly larger value, which
    // lies further on.
    if (values[i] < values[i + 1]) {
      ASSERT_EQ(list.GetNextNum(values[i]), values[i + 1]) << i;
    }
  }
  EXPECT_EQ(list.GetNextNum(values.back()), values.back());
}

TEST(IntegerPairList, LooksUpEveryKeyAfterSorting) {
  std::vector<int32_t> keys(2500);
  // Keys run from -1000 to 6497 in steps of 3, so -999 and 1 fall in gaps and -1001 and 7000 lie
  // outside. The stored values, key * 2 + 1, are odd and so cannot be mistaken for the 0 of a
  // missing key.
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<int32_t>(i * 3) - 1000;
  std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
  RADOIntegerPairList list;
  for (int32_t key : keys) list.Add(key, key * 2 + 1);
  list.Sort();
  for (int32_t key : keys) ASSERT_EQ(list.GetValue(key), key * 2 + 1) << key;
  for (int32_t key : {-1001, -999, 1, 7000, INT32_MAX}) EXPECT_EQ(list.GetValue(key), 0) << key;
  EXPECT_EQ(RADOIntegerPairList().GetValue(0), 0);
}

TEST(SortedUniqueIntegerList, AddsEachValueOnce) {
  RADOSortedUniqueIntegerList list;
  EXPECT_FALSE(list.Contains(65536));
  EXPECT_TRUE(list.AddUnique(65536));
  EXPECT_FALSE(list.AddUnique(65536));
  EXPECT_TRUE(list.Contains(65536));
  EXPECT_FALSE(list.Contains(65535));
  EXPECT_TRUE(list.AddUnique(-1));
  EXPECT_FALSE(list.AddUnique(-1));
  EXPECT_TRUE(list.Contains(-1));
  EXPECT_TRUE(list.AddUnique(INT32_MIN));
  EXPECT_FALSE(list.Contains(INT32_MIN + 1));
  // Clear has to reset membership too, or -1 would be refused below as a duplicate.
  list.Clear();
  EXPECT_FALSE(list.Contains(-1));
  EXPECT_TRUE(list.AddUnique(-1));
}
