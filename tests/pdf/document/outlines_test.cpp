#include "pdf/document/outlines.h"

#include <gtest/gtest.h>

#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "pdf/core/object_cast.h"
#include "pdf/document/destinations.h"
#include "pdf/document/name_tree.h"
#include "tests/pdf/document/catalog_fixture.h"

using namespace pdf;
using catalogtest::FlatPages;
using catalogtest::Load;
using catalogtest::PageObj;

namespace {

std::string Text(const TPDFObject* Obj) {
  std::string text;
  if (Obj != nullptr) Obj->Output(text);
  return text;
}

std::string Ref(int ObjNum) { return std::to_string(ObjNum) + " 0 R"; }

// Five pages (objects 100..104) and an outline:
//   A "Part—one" (PDFDocEncoding), Dest array to page 3
//     A1 "Ä1 П" (UTF-16BE), Dest the name /Chapter of the Dests dictionary (page 4)
//   B, GoTo action to (tree.dest) of the Dests name tree (page 5)
//   C, Dest [3 /XYZ 0 792 0]: page index 3 as a number (page 4)
//   D, Dest (no.such.name)
//   E, URI action
//   F, Dest (beta), a name-tree value held as a reference (page 2)
testsupport::PdfBuilder OutlineDocument() {
  testsupport::PdfBuilder pdf = FlatPages(5, "/Outlines 20 0 R /Dests 30 0 R /Names << /Dests 31 0 R >>");
  pdf.SetObject(20, "<< /Type /Outlines /First 21 0 R /Last 27 0 R /Count 7 >>");
  pdf.SetObject(21, "<< /Title (Part\\204one) /Parent 20 0 R /First 22 0 R /Last 22 0 R /Next 23 0 R /Dest [" +
                        Ref(PageObj(3)) + " /XYZ 0 792 0] >>");
  pdf.SetObject(22, "<< /Title <FEFF00C400310020041F> /Parent 21 0 R /Dest /Chapter >>");
  pdf.SetObject(23, "<< /Title (B) /Parent 20 0 R /Prev 21 0 R /Next 24 0 R /A << /S /GoTo /D (tree.dest) >> >>");
  pdf.SetObject(24, "<< /Title 40 0 R /Parent 20 0 R /Next 25 0 R /Dest [3 /XYZ 0 792 0] >>");
  pdf.SetObject(25, "<< /Title (D) /Parent 20 0 R /Next 26 0 R /Dest (no.such.name) >>");
  pdf.SetObject(26, "<< /Title (E) /Parent 20 0 R /Next 27 0 R /A << /S /URI /URI (http://example.org) >> >>");
  pdf.SetObject(27, "<< /Title (F) /Parent 20 0 R /Dest 41 0 R >>");
  pdf.SetObject(30, "<< /Chapter [" + Ref(PageObj(4)) + " /Fit] /Boxed << /D [" + Ref(PageObj(1)) + " /Fit] >> >>");
  pdf.SetObject(31, "<< /Kids [32 0 R 33 0 R] >>");
  pdf.SetObject(32, "<< /Limits [(a) (m)] /Names [(alpha) [" + Ref(PageObj(1)) + " /Fit] (beta) 34 0 R] >>");
  pdf.SetObject(33, "<< /Limits [(n) (z)] /Kids [35 0 R] >>");
  pdf.SetObject(34, "[ " + Ref(PageObj(2)) + " /Fit ]");
  pdf.SetObject(35, "<< /Limits [(n) (z)] /Names [(tree.dest) [" + Ref(PageObj(5)) + " /Fit]] >>");
  pdf.SetObject(40, "(C)");
  pdf.SetObject(41, "(beta)");
  return pdf;
}

TEST(Outlines, ItemsInPreOrderWithTitlesAndPages) {
  auto doc = Load(OutlineDocument());
  ASSERT_EQ(OutlineCount(*doc), 7);
  const std::vector<std::u16string> titles = {u"Part\u2014one", u"\u00C41 \u041F", u"B", u"C", u"D", u"E", u"F"};
  const std::vector<int32_t> pages = {3, 4, 5, 4, 0, 0, 2};
  for (int32_t i = 1; i <= 7; ++i) {
    TPDFIndRef* item = GetOutlineFromIndex(*doc, i);
    ASSERT_NE(item, nullptr) << i;
    EXPECT_EQ(OutlineTitle(item), titles[static_cast<size_t>(i - 1)]) << i;
    EXPECT_EQ(GetOutlinePage(*doc, item), pages[static_cast<size_t>(i - 1)]) << i;
  }
  EXPECT_EQ(GetOutlineFromIndex(*doc, 0), nullptr);
  EXPECT_EQ(GetOutlineFromIndex(*doc, 8), nullptr);
  EXPECT_EQ(GetOutlineFromIndex(*doc, -1), nullptr);
  EXPECT_EQ(OutlineTitle(nullptr), u"");
  EXPECT_EQ(GetOutlinePage(*doc, nullptr), 0);
}

TEST(Outlines, ActionsAndNumberedPagesInDestinations) {
  auto doc = Load(OutlineDocument());
  TPDFDictionary* action = GetOutlineAction(GetOutlineFromIndex(*doc, 3));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(Text(GetActionDest(action)), "(tree.dest)");
  EXPECT_EQ(GetOutlineAction(GetOutlineFromIndex(*doc, 1)), nullptr);
  // A page given by its number is replaced by a reference to the page.
  TPDFObject* dest = GetOutlineDest(GetOutlineFromIndex(*doc, 4));
  EXPECT_EQ(GetDestPage(*doc, dest), 4);
  EXPECT_EQ(Text(ArrayOf(dest)->GetItem(0)), Ref(PageObj(4)));
  EXPECT_EQ(GetDestPage(*doc, dest), 4);
}

TEST(Destinations, PagesOfDestinationForms) {
  testsupport::PdfBuilder pdf = OutlineDocument();
  pdf.SetObject(60, "[7 /Fit]");
  pdf.SetObject(61, "[-1 /Fit]");
  pdf.SetObject(62, "[/XYZ 0 0 0]");
  pdf.SetObject(63, "[]");
  pdf.SetObject(64, "[30 0 R /Fit]");
  pdf.SetObject(65, "<< /D [" + Ref(PageObj(2)) + " /Fit] >>");
  auto doc = Load(pdf);
  struct Case {
    int ObjNum;
    int32_t Page;
  };
  // Beyond the pages, before them, no page item, empty, a reference to no page, a dictionary's D.
  const Case cases[] = {{60, 0}, {61, 0}, {62, 0}, {63, 0}, {64, 0}, {65, 2}};
  for (const Case& c : cases) {
    TPDFIndRef* ref = doc->Structure()->NewIndirectRef(c.ObjNum, 0);
    EXPECT_EQ(GetDestPage(*doc, ref), c.Page) << c.ObjNum;
  }
  EXPECT_EQ(GetDestPage(*doc, nullptr), 0);
  // Names and strings both name destinations; a dictionary value gives its D.
  EXPECT_EQ(GetDestPage(*doc, doc->Structure()->NewName("Boxed")), 1);
  EXPECT_EQ(GetDestPage(*doc, doc->Structure()->NewString("alpha", TPDFStringMode::smLiteral)), 1);
  EXPECT_EQ(GetDestPage(*doc, doc->Structure()->NewString("Chapter", TPDFStringMode::smLiteral)), 4);
}

TEST(Destinations, NameTreeLookupByLimits) {
  auto doc = Load(OutlineDocument());
  TPDFDictionary* tree = GetNamesTreeRoot(*doc, "Dests");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(Text(NameTreeLookup(tree, "alpha")), "[ " + Ref(PageObj(1)) + " /Fit ]");
  // A value held as a reference comes as stored; the named destination follows it.
  EXPECT_EQ(Text(NameTreeLookup(tree, "beta")), "34 0 R");
  EXPECT_EQ(Text(GetNamedDestination(*doc, "beta")), "[ " + Ref(PageObj(2)) + " /Fit ]");
  EXPECT_EQ(Text(NameTreeLookup(tree, "tree.dest")), "[ " + Ref(PageObj(5)) + " /Fit ]");
  // Between the kids' limits, beyond them, and in limits but not in the leaf.
  EXPECT_EQ(NameTreeLookup(tree, "m0"), nullptr);
  EXPECT_EQ(NameTreeLookup(tree, "zz"), nullptr);
  EXPECT_EQ(NameTreeLookup(tree, "gamma"), nullptr);
  EXPECT_EQ(GetNamesTreeRoot(*doc, "JavaScript"), nullptr);
}

TEST(Destinations, MalformedNameTrees) {
  testsupport::PdfBuilder pdf = FlatPages(1, "");
  // Both Kids and Names; a leaf that names "x" twice (the last wins); a kid
  // that is its own kid; a chain of 100 levels.
  pdf.SetObject(40, "<< /Kids [41 0 R] /Names [(x) 1] >>");
  pdf.SetObject(41, "<< /Names [(x) 1 (y) 2 (x) 3 (z)] >>");
  pdf.SetObject(42, "<< /Kids [43 0 R] >>");
  pdf.SetObject(43, "<< /Limits [(a) (z)] /Kids [43 0 R] >>");
  for (int level = 0; level < 100; ++level) {
    pdf.SetObject(200 + level, "<< /Limits [(a) (z)] /Kids [" + Ref(201 + level) + "] >>");
  }
  pdf.SetObject(300, "<< /Limits [(a) (z)] /Names [(deep) 1] >>");
  pdf.SetObject(301, "<< /Kids [299 0 R] >>");
  auto doc = Load(pdf);
  auto node = [&](int ObjNum) { return DictionaryOf(doc->FindObj(ObjNum)->Obj()); };
  EXPECT_EQ(NameTreeLookup(node(40), "x"), nullptr);
  EXPECT_EQ(Text(NameTreeLookup(node(41), "x")), "3");
  EXPECT_EQ(NameTreeLookup(node(41), "z"), nullptr);
  EXPECT_EQ(NameTreeLookup(node(42), "m"), nullptr);
  EXPECT_EQ(NameTreeLookup(node(200), "deep"), nullptr);
  // The last levels of the chain are within reach.
  EXPECT_EQ(Text(NameTreeLookup(node(280), "deep")), "1");
}

TEST(Destinations, PageFromReferenceInNestedTree) {
  // Root 2: [node 3 (pages 10, 11), page 12, node 4 (node 5 (page 13), page 14)].
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Count 5 /Kids [3 0 R 12 0 R 4 0 R] >>");
  pdf.SetObject(3, "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [10 0 R 11 0 R] >>");
  pdf.SetObject(4, "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [5 0 R 14 0 R] >>");
  pdf.SetObject(5, "<< /Type /Pages /Parent 4 0 R /Count 1 /Kids [13 0 R] >>");
  for (int page : {10, 11}) pdf.SetObject(page, "<< /Type /Page /Parent 3 0 R >>");
  pdf.SetObject(12, "<< /Type /Page /Parent 2 0 R >>");
  pdf.SetObject(13, "<< /Type /Page /Parent 5 0 R >>");
  pdf.SetObject(14, "<< /Type /Page /Parent 4 0 R >>");
  // Pages whose Parent chain loops, or that are not among their parent's kids.
  pdf.SetObject(20, "<< /Type /Page /Parent 21 0 R >>");
  pdf.SetObject(21, "<< /Type /Pages /Parent 22 0 R /Kids [20 0 R] >>");
  pdf.SetObject(22, "<< /Type /Pages /Parent 21 0 R /Kids [21 0 R] >>");
  pdf.SetObject(23, "<< /Type /Page /Parent 3 0 R >>");
  pdf.SetTrailer("/Root 1 0 R");
  auto doc = Load(pdf);
  TPDFStructure& s = *doc->Structure();
  int32_t expected = 0;
  for (int page : {10, 11, 12, 13, 14}) {
    TPDFIndRef* ref = s.NewIndirectRef(page, 0);
    EXPECT_EQ(GetPageFromRef(*doc, ref), expected) << page;
    TPDFArray* dest = s.NewArray({ref, s.NewName("Fit")});
    EXPECT_EQ(GetDestPage(*doc, dest), ++expected) << page;
  }
  for (int bad : {20, 23, 99}) {
    EXPECT_EQ(GetPageFromRef(*doc, s.NewIndirectRef(bad, 0)), 0) << bad;
    EXPECT_EQ(GetDestPage(*doc, s.NewArray({s.NewIndirectRef(bad, 0)})), 0) << bad;
  }
}

TEST(Destinations, PageAfterANodeThatClaimsMorePagesThanItHolds) {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Count 2000000000 /Kids [3 0 R 5 0 R] >>");
  pdf.SetObject(3, "<< /Type /Pages /Parent 2 0 R /Count 2000000000 /Kids [4 0 R] >>");
  pdf.SetObject(4, "<< /Type /Page /Parent 3 0 R >>");
  pdf.SetObject(5, "<< /Type /Page /Parent 2 0 R >>");
  pdf.SetTrailer("/Root 1 0 R");
  auto doc = Load(pdf);
  TPDFStructure& s = *doc->Structure();
  EXPECT_EQ(doc->PageCount(), 2);
  EXPECT_EQ(GetPageFromRef(*doc, s.NewIndirectRef(5, 0)), 1);
  EXPECT_EQ(GetDestPage(*doc, s.NewArray({s.NewIndirectRef(5, 0), s.NewName("Fit")})), 2);
}

TEST(OutlineRoot, MissingTypedOutlineAndDirectRoots) {
  {
    // No Outlines: an empty root is made and registered.
    auto doc = Load(FlatPages(1, ""));
    EXPECT_EQ(OutlineCount(*doc), 0);
    TPDFIndRef* root = GetOutlinesRoot(*doc);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(doc->FindObj(root->ObjNum), nullptr);
    EXPECT_EQ(Text(doc->RootDict()->FindValueByKeyName("Outlines", false)), Text(root));
  }
  {
    // Typed "Outline": accepted and renamed.
    testsupport::PdfBuilder pdf = FlatPages(1, "/Outlines 20 0 R");
    pdf.SetObject(20, "<< /Type /Outline /First 21 0 R >>");
    pdf.SetObject(21, "<< /Title (Only) >>");
    auto doc = Load(pdf);
    EXPECT_EQ(OutlineCount(*doc), 1);
    EXPECT_EQ(DictionaryOf(doc->FindObj(20)->Obj())->DictType(), "Outlines");
  }
  {
    // Held directly in the catalog: kept, as a new indirect object.
    testsupport::PdfBuilder pdf = FlatPages(1, "/Outlines << /First 21 0 R >>");
    pdf.SetObject(21, "<< /Title (Direct) >>");
    auto doc = Load(pdf);
    EXPECT_EQ(OutlineCount(*doc), 1);
    EXPECT_EQ(OutlineTitle(GetOutlineFromIndex(*doc, 1)), u"Direct");
  }
  {
    // Another type: replaced by an empty root.
    testsupport::PdfBuilder pdf = FlatPages(1, "/Outlines 20 0 R");
    pdf.SetObject(20, "<< /Type /Annot /First 21 0 R >>");
    pdf.SetObject(21, "<< /Title (Lost) >>");
    auto doc = Load(pdf);
    EXPECT_EQ(OutlineCount(*doc), 0);
  }
}

TEST(OutlineWalk, LoopsLongChainsAndDeepNesting) {
  {
    // 21 -> 22 -> 21 by Next, 22's First is the root, 23 is its own First.
    testsupport::PdfBuilder pdf = FlatPages(1, "/Outlines 20 0 R");
    pdf.SetObject(20, "<< /Type /Outlines /First 21 0 R >>");
    pdf.SetObject(21, "<< /Title (a) /Next 22 0 R >>");
    pdf.SetObject(22, "<< /Title (b) /Next 21 0 R /First 20 0 R /Last 23 0 R >>");
    pdf.SetObject(23, "<< /Title (never reached) /First 23 0 R >>");
    auto doc = Load(pdf);
    EXPECT_EQ(OutlineCount(*doc), 2);
    EXPECT_EQ(OutlineTitle(GetOutlineFromIndex(*doc, 2)), u"b");
    EXPECT_EQ(GetOutlineFromIndex(*doc, 3), nullptr);
    // A reference to a missing object still counts as one item.
    EXPECT_EQ(CountOutlineItems(doc->Structure()->NewIndirectRef(23, 0)), 1);
    EXPECT_EQ(CountOutlineItems(doc->Structure()->NewIndirectRef(999, 0)), 1);
  }
  {
    // 20000 siblings, and 1000 levels nested by First: the nesting is cut at its limit.
    constexpr int kSiblings = 20000;
    constexpr int kLevels = 1000;
    testsupport::PdfBuilder pdf = FlatPages(1, "/Outlines 1000 0 R");
    pdf.SetObject(1000, "<< /First 1001 0 R >>");
    for (int i = 1; i <= kSiblings; ++i) {
      pdf.SetObject(1000 + i, i < kSiblings ? "<< /Next " + Ref(1001 + i) + " >>" : "<< /First 30000 0 R >>");
    }
    for (int i = 0; i < kLevels; ++i) pdf.SetObject(30000 + i, "<< /First " + Ref(30001 + i) + " >>");
    auto doc = Load(pdf);
    EXPECT_EQ(OutlineCount(*doc), kSiblings + MaxOutlineDepth - 1);
  }
}

// GetOutlineItems gives in one walk what GetOutlineFromIndex gives item by
// item, each item once, cut at MaxItems, and nothing once the stop request is made.
TEST(OutlineWalk, OneWalkListsEachItemOnceInIndexOrder) {
  {
    auto doc = Load(OutlineDocument());
    std::vector<TPDFIndRef*> byIndex;
    for (int32_t i = 1; i <= OutlineCount(*doc); ++i) byIndex.push_back(GetOutlineFromIndex(*doc, i));
    EXPECT_EQ(GetOutlineItems(*doc, 100), byIndex);
    EXPECT_EQ(GetOutlineItems(*doc, 3), std::vector<TPDFIndRef*>(byIndex.begin(), byIndex.begin() + 3));
    EXPECT_TRUE(GetOutlineItems(*doc, 0).empty());
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(GetOutlineItems(*doc, 100, stop.get_token()).empty());
    EXPECT_EQ(OutlineCount(*doc, stop.get_token()), 0);
  }
  {
    // 3000 siblings, every tenth with two children; the last sibling's Next
    // leads back to the first, and a child's First to its parent.
    constexpr int kSiblings = 3000;
    testsupport::PdfBuilder pdf = FlatPages(1, "/Outlines 1000 0 R");
    pdf.SetObject(1000, "<< /First 1001 0 R >>");
    std::vector<int> preOrder;
    int child = 1001 + kSiblings;
    for (int i = 1; i <= kSiblings; ++i) {
      const int item = 1000 + i;
      std::string body = "<< /Next " + Ref(i < kSiblings ? item + 1 : 1001);
      preOrder.push_back(item);
      if (i % 10 == 0) {
        body += " /First " + Ref(child);
        pdf.SetObject(child, "<< /Next " + Ref(child + 1) + " >>");
        pdf.SetObject(child + 1, "<< /First " + Ref(item) + " >>");
        preOrder.push_back(child);
        preOrder.push_back(child + 1);
        child += 2;
      }
      pdf.SetObject(item, body + " >>");
    }
    auto doc = Load(pdf);
    const std::vector<TPDFIndRef*> items = GetOutlineItems(*doc, 100000);
    ASSERT_EQ(items.size(), preOrder.size());
    EXPECT_EQ(OutlineCount(*doc), static_cast<int32_t>(preOrder.size()));
    std::set<int32_t> seen;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i]->ObjNum, preOrder[i]) << i;
      seen.insert(items[i]->ObjNum);
    }
    EXPECT_EQ(seen.size(), items.size());
    for (const int32_t index : {1, 2, 11, 12, 13, static_cast<int32_t>(preOrder.size())})
      EXPECT_EQ(items[static_cast<size_t>(index - 1)], GetOutlineFromIndex(*doc, index)) << index;
    EXPECT_EQ(GetOutlineItems(*doc, 1500).size(), 1500u);
  }
}

TEST(Destinations, PagesOfOutlineEntriesInALongFlatTree) {
  // Root 2 lists 3000 pages (objects 1000..3999) in one Kids array, with node
  // 10 (pages 11, 12, 13) after the 1500th and a kid without an object (99)
  // after the 2500th, which the tree lists as a page it makes when asked for.
  constexpr int kFlat = 3000;
  auto flat = [](int Index) { return 1000 + Index; };
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 20 0 R >>");
  std::string kids;
  for (int i = 0; i < kFlat; ++i) {
    if (i == 1500) kids += "10 0 R ";
    if (i == 2500) kids += "99 0 R ";
    kids += Ref(flat(i)) + " ";
    pdf.SetObject(flat(i), "<< /Type /Page /Parent 2 0 R >>");
  }
  pdf.SetObject(2, "<< /Type /Pages /Count " + std::to_string(kFlat + 4) + " /Kids [" + kids + "] >>");
  pdf.SetObject(10, "<< /Type /Pages /Parent 2 0 R /Count 3 /Kids [11 0 R 12 0 R 13 0 R] >>");
  for (int page : {11, 12, 13}) pdf.SetObject(page, "<< /Type /Page /Parent 10 0 R >>");
  pdf.SetObject(40, "<< /Type /Page >>");
  struct Case {
    std::string Target;
    int32_t Page;
  };
  const Case cases[] = {
      {Ref(flat(0)), 1},
      {Ref(flat(1499)), 1500},
      {"12 0 R", 1502},
      {"13 0 R", 1503},
      {Ref(flat(1500)), 1504},
      {Ref(flat(2000)), 2004},
      {Ref(flat(2500)), 2504},
      {Ref(flat(2999)), 3003},
      {"10 0 R", 1501},
      {"40 0 R", 0},
      {"99 0 R", 0},
      {"98 0 R", 0},
      {"2 0 R", 0},
      {Ref(flat(0)), 1},
  };
  const int count = static_cast<int>(std::size(cases));
  pdf.SetObject(20, "<< /Type /Outlines /First 21 0 R /Last " + Ref(20 + count) + " >>");
  for (int i = 0; i < count; ++i) {
    const std::string next = i + 1 < count ? " /Next " + Ref(22 + i) : "";
    pdf.SetObject(21 + i, "<< /Title (E) /Parent 20 0 R" + next + " /Dest [" + cases[i].Target + " /Fit] >>");
  }
  pdf.SetTrailer("/Root 1 0 R");
  auto doc = Load(pdf);
  ASSERT_EQ(doc->PageCount(), kFlat + 4);
  const std::vector<TPDFIndRef*> items = GetOutlineItems(*doc, 100);
  ASSERT_EQ(items.size(), std::size(cases));
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(GetOutlinePage(*doc, items[i]), cases[i].Page) << i;
  }
  // Asking for the missing kid's page by its number makes the page, which
  // then counts before the pages after it.
  TPDFStructure& s = *doc->Structure();
  EXPECT_EQ(GetDestPage(*doc, s.NewArray({s.NewNumeric(2503), s.NewName("Fit")})), 2504);
  EXPECT_EQ(GetPageFromRef(*doc, IndRefOf(ArrayOf(GetOutlineDest(items[6]))->GetItem(0))), 2504);
  EXPECT_EQ(GetOutlinePage(*doc, items[7]), 3004);
  EXPECT_EQ(GetOutlinePage(*doc, items[4]), 1504);
  // Kids edited in place count as they stand: the first page taken out,
  // then the next one moved to the end.
  TPDFArray* rootKids = ArrayOf(doc->PageTree()->PagesDict()->FindValueByKeyName("Kids", true));
  rootKids->Delete(0);
  EXPECT_EQ(GetOutlinePage(*doc, items[0]), 0);
  EXPECT_EQ(GetOutlinePage(*doc, items[7]), 3003);
  rootKids->Move(0, rootKids->Count() - 1);
  EXPECT_EQ(GetPageFromRef(*doc, s.NewIndirectRef(flat(1), 0)), 3002);
  EXPECT_EQ(GetOutlinePage(*doc, items[7]), 3002);
}

}  // namespace
