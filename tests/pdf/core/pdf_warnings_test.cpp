/*
 * Checks the list that collects warnings and the way objects reach it. AddWarning goes from an
 * object to its structure and from there to the attached list, which looks up the file offset
 * through a callback if none was given. The list drops repeats and, once full, counts new entries
 * without storing them.
 */
#include "pdf/core/pdf_warnings.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/core/structure.h"

using namespace pdf;

TEST(PDFWarnings, RepeatsAreListedOnceAndTheCapCountsWhatItDrops) {
  TPDFWarningList list;
  list.Add(TPDFWarningKind::wkFont, 7, -1, "font unusable");
  list.Add(TPDFWarningKind::wkFont, 7, -1, "font unusable");
  list.Add(TPDFWarningKind::wkImage, 7, -1, "font unusable");
  list.Add(TPDFWarningKind::wkFont, 8, -1, "font unusable");
  ASSERT_EQ(list.Items().size(), 3u) << "the same entry again adds nothing; another kind or object does";
  EXPECT_EQ(list.Dropped(), 0);

  // The object number changes with i, so each round adds a new entry until the list is full.
  for (int i = 0; list.Items().size() < TPDFWarningList::kMaxWarnings; ++i)
    list.Add(TPDFWarningKind::wkFilter, i, -1, "damaged");
  // The list is full here, so this shows that a repeat is recognised before the cap counts a loss.
  list.Add(TPDFWarningKind::wkFilter, 0, -1, "damaged");
  EXPECT_EQ(list.Dropped(), 0) << "a repeat of a listed entry is no loss";
  list.Add(TPDFWarningKind::wkFilter, -1, -1, "one more");
  list.Add(TPDFWarningKind::wkXRef, 0, 5, "and another");
  EXPECT_EQ(list.Items().size(), TPDFWarningList::kMaxWarnings);
  EXPECT_EQ(list.Dropped(), 2);
  EXPECT_EQ(list.Items().front().Message, "font unusable");

  list.Clear();
  EXPECT_TRUE(list.Items().empty());
  EXPECT_EQ(list.Dropped(), 0);
}

TEST(PDFWarnings, ObjectsReachTheirStructuresListAndItsOffsets) {
  TPDFStructure structure;
  TPDFObject* indirect = structure.NewDictionary();
  // Gives the dictionary object number 12; the other one stays direct and is reported with number
  // 0.
  indirect->Own(12, 0);
  TPDFObject* direct = structure.NewDictionary();
  // Without a list (a scratch parse) nothing is told.
  AddWarning(indirect, TPDFWarningKind::wkFont, "lost");

  TPDFWarningList list;
  list.OnLocateObject = [](int32_t ObjNum) { return ObjNum == 12 ? int64_t{345} : int64_t{-1}; };
  structure.Warnings = &list;
  AddWarning(indirect, TPDFWarningKind::wkFont, "font");
  AddWarning(direct, TPDFWarningKind::wkContent, "content");
  AddWarning(nullptr, TPDFWarningKind::wkContent, "nothing");
  list.Add(TPDFWarningKind::wkXRef, 12, 99, "an offset given stays");

  // Font, content and the entry added directly. The early warning had no list to go to, and a null
  // object adds nothing.
  ASSERT_EQ(list.Items().size(), 3u);
  const TPDFWarning& font = list.Items()[0];
  EXPECT_EQ(font.Kind, TPDFWarningKind::wkFont);
  EXPECT_EQ(font.ObjNum, 12);
  EXPECT_EQ(font.Offset, 345);
  EXPECT_EQ(font.Message, "font");
  EXPECT_EQ(list.Items()[1].ObjNum, 0);
  // A direct object has no place of its own in the file, so its offset stays -1.
  EXPECT_EQ(list.Items()[1].Offset, -1);
  EXPECT_EQ(list.Items()[2].Offset, 99);
  EXPECT_STREQ(WarningKindName(TPDFWarningKind::wkRepair), "repair");
}
