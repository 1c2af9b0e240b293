#include "docengine/plain_sheet_engine.h"

#include <gtest/gtest.h>

namespace de {
namespace {

class PlainSheet : public TdeCustomPlainSheetEngine {
 public:
  PlainSheet() {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
  }
};

TEST(PlainSheetEngine, TableOfContentsEntriesLiveForOneDocument) {
  PlainSheet Engine;
  EXPECT_EQ(Engine.AddTOCEntry(u"early", -1, 1, 0), -1);
  EXPECT_EQ(Engine.TOCItemList(), nullptr);
  Engine.BeginDoc();
  ASSERT_NE(Engine.TOCItemList(), nullptr);
  struct Case {
    int32_t ParentNode;
    int32_t PageNumber;
    int32_t Result;
  };
  const Case Entries[] = {
      {0, 1, -1},   // no entry 0 yet
      {-1, 2, -1},  // one page only
      {-1, 0, -1},
      {-2, 1, -1},
      {-1, 1, 0},
      {0, 1, 1},
      {2, 1, -1},
  };
  for (const Case& C : Entries) {
    EXPECT_EQ(Engine.AddTOCEntry(u"entry", C.ParentNode, C.PageNumber, 1.5), C.Result)
        << C.ParentNode << ", " << C.PageNumber;
  }
  EXPECT_EQ(Engine.AddTOCLink(u"link", -2, "http://x"), -1);
  EXPECT_EQ(Engine.AddTOCLink(u"link", 1, "http://x"), 2);
  Engine.NewPage();
  EXPECT_EQ(Engine.AddTOCEntry(u"second", 2, 2, 3.0), 3);
  // A second BeginDoc changes nothing, the entries included.
  Engine.BeginDoc();
  ASSERT_EQ(Engine.TOCItemList()->size(), 4u);
  const TdeTOCItem& Entry = (*Engine.TOCItemList())[1];
  EXPECT_EQ(Entry.Title, u"entry");
  EXPECT_EQ(Entry.PageNumber, 1);
  EXPECT_EQ(Entry.ParentNode, 0);
  EXPECT_EQ(Entry.X, 0.0);
  EXPECT_EQ(Entry.Y, 1.5);  // kept in the caller's unit
  const TdeTOCItem& Link = (*Engine.TOCItemList())[2];
  EXPECT_EQ(Link.PageNumber, 0);
  EXPECT_EQ(Link.URL, "http://x");
  Engine.EndDoc();
  EXPECT_EQ(Engine.TOCItemList(), nullptr);
  EXPECT_EQ(Engine.AddTOCEntry(u"late", -1, 1, 0), -1);
  EXPECT_EQ(Engine.AddTOCLink(u"late", -1, "http://x"), -1);
}

TEST(PlainSheetEngine, PreferencesCarryActiveHyperLinks) {
  PlainSheet Engine;
  EXPECT_TRUE(Engine.Preferences().ActiveHyperLinks());
  TdePlainSheetPreferences Other;
  Other.SetActiveHyperLinks(false);
  Other.SetCalculateVariables(false);
  Engine.SetPreferences(Other);
  EXPECT_FALSE(Engine.Preferences().ActiveHyperLinks());
  EXPECT_FALSE(Engine.Preferences().CalculateVariables());
  TdeCustomDocumentEngine& Base = Engine;
  EXPECT_EQ(&Base.Preferences(), &Engine.Preferences());
}

}  // namespace
}  // namespace de
