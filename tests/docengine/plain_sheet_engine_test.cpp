/*
 * Checks the table of contents and the preferences of a plain sheet engine. Entries are accepted
 * only between BeginDoc and EndDoc, and each accepted one returns its index, which later entries
 * can name as their parent.
 */
#include "docengine/plain_sheet_engine.h"

#include <gtest/gtest.h>

namespace de {
namespace {

// Adds nothing but quiet preferences, so the tests see the behaviour of the base class.
class PlainSheet : public TdeCustomPlainSheetEngine {
 public:
  PlainSheet() {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
  }
};

TEST(PlainSheetEngine, TableOfContentsEntriesLiveForOneDocument) {
  PlainSheet engine;
  EXPECT_EQ(engine.AddTOCEntry(u"early", -1, 1, 0), -1);
  EXPECT_EQ(engine.TOCItemList(), nullptr);
  engine.BeginDoc();
  ASSERT_NE(engine.TOCItemList(), nullptr);
  struct Case {
    int32_t ParentNode;
    int32_t PageNumber;
    int32_t Result;
  };
  // Parent -1 means top level; any other parent must be the index of an existing entry. Refused
  // calls use up no index, so the two accepted rows get 0 and 1, and parent 2 fails.
  const Case entries[] = {
      {0, 1, -1},   // no entry 0 yet
      {-1, 2, -1},  // one page only
      {-1, 0, -1}, {-2, 1, -1}, {-1, 1, 0}, {0, 1, 1}, {2, 1, -1},
  };
  for (const Case& c : entries) {
    EXPECT_EQ(engine.AddTOCEntry(u"entry", c.ParentNode, c.PageNumber, 1.5), c.Result)
        << c.ParentNode << ", " << c.PageNumber;
  }
  EXPECT_EQ(engine.AddTOCLink(u"link", -2, "http://x"), -1);
  EXPECT_EQ(engine.AddTOCLink(u"link", 1, "http://x"), 2);
  engine.NewPage();
  // Page 2 exists now, and the link at index 2 can serve as a parent.
  EXPECT_EQ(engine.AddTOCEntry(u"second", 2, 2, 3.0), 3);
  // A second BeginDoc changes nothing, the entries included.
  engine.BeginDoc();
  ASSERT_EQ(engine.TOCItemList()->size(), 4u);
  // These references point into the list, so they are read before EndDoc drops it.
  const TdeTOCItem& entry = (*engine.TOCItemList())[1];
  EXPECT_EQ(entry.Title, u"entry");
  EXPECT_EQ(entry.PageNumber, 1);
  EXPECT_EQ(entry.ParentNode, 0);
  EXPECT_EQ(entry.X, 0.0);
  EXPECT_EQ(entry.Y, 1.5);  // kept in the caller's unit
  const TdeTOCItem& link = (*engine.TOCItemList())[2];
  EXPECT_EQ(link.PageNumber, 0);
  EXPECT_EQ(link.URL, "http://x");
  engine.EndDoc();
  EXPECT_EQ(engine.TOCItemList(), nullptr);
  EXPECT_EQ(engine.AddTOCEntry(u"late", -1, 1, 0), -1);
  EXPECT_EQ(engine.AddTOCLink(u"late", -1, "http://x"), -1);
}

TEST(PlainSheetEngine, PreferencesCarryActiveHyperLinks) {
  PlainSheet engine;
  EXPECT_TRUE(engine.Preferences().ActiveHyperLinks());
  TdePlainSheetPreferences other;
  other.SetActiveHyperLinks(false);
  other.SetCalculateVariables(false);
  engine.SetPreferences(other);
  EXPECT_FALSE(engine.Preferences().ActiveHyperLinks());
  EXPECT_FALSE(engine.Preferences().CalculateVariables());
  // Both accessors must give the same object, or settings made through the base class would be
  // lost.
  TdeCustomDocumentEngine& base = engine;
  EXPECT_EQ(&base.Preferences(), &engine.Preferences());
}

}  // namespace
}  // namespace de
