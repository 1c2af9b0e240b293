#include "pdf/document/page_tree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_warnings.h"
#include "pdf/core/structure.h"
#include "pdf/document/document_fonts.h"

namespace pdf {
namespace {

// Indirect objects parsed from text and resolved through the structure's lookup
// event, as a document would; new objects get the next free number.
class ObjectStore {
 public:
  ObjectStore() {
    S.OnIndObjLookup = [this](void*, int32_t ObjNum, int32_t GenNum, TPDFObject*& Obj) {
      ++Lookups;
      auto it = Objects.find(ObjNum);
      Obj = it != Objects.end() && GenNum == 0 ? it->second : nullptr;
    };
    S.OnNewIndObj = [this](void*, int32_t& ObjNum, int32_t& GenNum, TPDFObject* Obj) {
      ObjNum = Objects.empty() ? 1 : Objects.rbegin()->first + 1;
      GenNum = 0;
      Put(ObjNum, Obj);
    };
  }

  TPDFObject* Set(int32_t Num, const std::string& Text) { return Put(Num, S.Decode(Text)); }
  TPDFStream* SetStream(int32_t Num, const std::string& Dict, const std::string& Data) {
    auto* dict = static_cast<TPDFDictionary*>(S.Decode(Dict));
    TPDFStream* stream = S.NewStreamWithDict(Data, dict);
    Put(Num, stream);
    return stream;
  }
  TPDFDictionary* Dict(int32_t Num) { return dynamic_cast<TPDFDictionary*>(Objects.at(Num)); }
  TPDFObject* Put(int32_t Num, TPDFObject* Obj) {
    Obj->Own(Num, 0);
    Objects[Num] = Obj;
    return Obj;
  }

  TPDFStructure S;
  std::map<int32_t, TPDFObject*> Objects;
  int Lookups = 0;
};

std::string Text(const TPDFObject* Obj) {
  std::string text;
  if (Obj != nullptr) Obj->Output(text);
  return text;
}

std::string Entry(const TPDFDictionary* Dict, const std::string& Key) {
  return Text(Dict->FindValueByKeyName(Key, false));
}

// Root 1 holding two Pages nodes (2, 3) of two pages each (4..7).
void BuildNestedTree(ObjectStore& Store) {
  Store.Set(1, "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 4 >>");
  Store.Set(2, "<< /Type /Pages /Parent 1 0 R /Kids [4 0 R 5 0 R] /Count 2 >>");
  Store.Set(3, "<< /Parent 1 0 R /Kids [6 0 R 7 0 R] /Count 2 >>");
  for (int32_t num = 4; num <= 7; ++num) {
    Store.Set(num, "<< /Type /Page /Parent " + std::to_string(num < 6 ? 2 : 3) + " 0 R /Contents [] >>");
  }
}

TEST(PageTreeTest, WalksNestedTreeAndFindsPagesByNumber) {
  ObjectStore store;
  BuildNestedTree(store);
  TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
  EXPECT_EQ(tree.PageCount(), 4);
  EXPECT_EQ(tree.Page(), 1);
  EXPECT_EQ(tree.ThisPage(), store.Dict(4));
  for (int32_t page = 1; page <= 4; ++page) {
    EXPECT_EQ(tree.GetPage(page), store.Dict(page + 3)) << page;
    EXPECT_EQ(tree.PageObjNum, page + 3);
  }
  EXPECT_EQ(tree.GetPage(3), store.Dict(6));
  // The node without /Type but with Kids counts as a Pages node.
  EXPECT_EQ(tree.ParentNode(), store.Dict(3));
  EXPECT_EQ(tree.GetPage(0), nullptr);
  EXPECT_EQ(tree.GetPage(5), nullptr);
}

TEST(PageTreeTest, FlatTreeIsIndexedDirectlyAndSkipsWhatIsNoPage) {
  ObjectStore store;
  store.Set(1, "<< /Type /Pages /Kids [2 0 R 3 0 R 4 0 R] /Count 3 >>");
  store.Set(2, "<< /Type /Page >>");
  store.Set(3, "<< /Type /Page >>");
  store.Set(4, "<< /Type /Page >>");
  TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
  store.Lookups = 0;
  EXPECT_EQ(tree.GetPage(3), store.Dict(4));
  EXPECT_EQ(tree.ParentNode(), store.Dict(1));
  EXPECT_LE(store.Lookups, 2);

  // Direct items, dictionaries of another type and a count that differs from
  // the Kids send the lookup through the walk, which skips what is no page.
  store.Set(1, "<< /Type /Pages /Kids [7 /x 8 0 R 2 0 R 3 0 R] /Count 2 >>");
  store.Set(8, "<< /Type /Catalog >>");
  TPDFPageTree walked(store.Dict(1), nullptr, nullptr);
  EXPECT_EQ(walked.GetPage(1), store.Dict(2));
  EXPECT_EQ(walked.GetPage(2), store.Dict(3));
}

// One bad byte in a page's first entry ends the parse of its dictionary
// there, /Type with the rest: a leaf of the tree is still a page. A node
// without /Type but with Kids stays a node.
TEST(PageTreeTest, KidThatLostItsTypeToDamageIsStillAPage) {
  for (const char* bad : {"6x12", "6]12", "6)12", "6{12", "6%12"}) {
    ObjectStore store;
    store.Set(1, "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 3 >>");
    store.Set(2, std::string("<< /CropBox [0 0 ") + bad + " 792] /Type /Page /MediaBox [0 0 612 792] >>");
    store.Set(3, "<< /Kids [4 0 R] /Count 1 >>");
    store.Set(4, "<< /Type /Page >>");
    TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
    EXPECT_EQ(tree.PageCount(), 2) << bad;
    EXPECT_EQ(tree.GetPage(1), store.Dict(2)) << bad;
    EXPECT_EQ(tree.GetPage(2), store.Dict(4)) << bad;
  }
}

TEST(PageTreeTest, PageRefAndFindPage) {
  ObjectStore store;
  BuildNestedTree(store);
  TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
  tree.SetPage(2);
  ASSERT_NE(tree.GetPageRef(3), nullptr);
  EXPECT_EQ(tree.GetPageRef(3)->ObjNum, 6);
  EXPECT_EQ(tree.GetPageRef(9), nullptr);
  // The lookup state of the selected page survives.
  EXPECT_EQ(tree.PageObjNum, 5);
  EXPECT_EQ(tree.ParentNode(), store.Dict(2));

  // Root kids are found by the tree itself, anything else by the document.
  TPDFIndRef* node = store.S.NewIndirectRef(3, 0);
  TPDFIndRef* page = store.S.NewIndirectRef(6, 0);
  EXPECT_EQ(tree.FindPage(node), 2);
  EXPECT_EQ(tree.FindPage(page), 0);
  tree.OnFindPage = [](TPDFIndRef* Ref) { return Ref->ObjNum == 6 ? 3 : 0; };
  EXPECT_EQ(tree.FindPage(page), 3);
}

TEST(PageTreeTest, KidThatResolvesToNothingBecomesABlankPageCountedAtOnce) {
  ObjectStore store;
  store.Set(1, "<< /Type /Pages /Kids [2 0 R 99 0 R 4 0 R] /Count 3 >>");
  store.Set(2, "<< /Type /Page >>");
  store.Set(3, "<< /Type /Page >>");
  store.Set(4, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
  // Asked first, page 3 must still be the page below the third kid, not the repaired second.
  EXPECT_EQ(tree.GetPage(3), store.Dict(3));
  TPDFDictionary* blank = tree.GetPage(2);
  auto* kids = static_cast<TPDFArray*>(store.Dict(1)->FindValueByKeyName("Kids", false));
  const auto* ref = dynamic_cast<TPDFIndRef*>(kids->GetItem(1));
  ASSERT_NE(ref, nullptr);
  ASSERT_NE(ref->ObjNum, 99);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank, store.Dict(ref->ObjNum));
  EXPECT_EQ(blank->DictType(), "Page");
  EXPECT_EQ(Entry(blank, "Parent"), "1 0 R");
  EXPECT_EQ(Entry(blank, "MediaBox"), Entry(blank, "CropBox"));
  EXPECT_EQ(blank->IntValue("Rotate", -1), 0);
  tree.SetPage(2);
  EXPECT_EQ(tree.PageWidth(), 612);
  EXPECT_EQ(tree.PageHeight(), 792);
  EXPECT_EQ(tree.PageObjNum, ref->ObjNum);
}

TEST(PageTreeTest, InheritedMediaBoxResourcesCropBoxAndRotate) {
  ObjectStore store;
  store.Set(1,
            "<< /Type /Pages /Kids [2 0 R] /Count 1 /MediaBox 9 0 R /Resources << /Font << /F1 5 0 R >> >> "
            "/CropBox [10 10 300 400] /Rotate 90 >>");
  store.Set(9, "[ 0 0 500 700 ]");
  store.Set(2, "<< /Type /Pages /Parent 1 0 R /Kids [3 0 R] /Count 1 /MediaBox /NotABox >>");
  store.Set(3, "<< /Type /Page /Parent 2 0 R >>");
  TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
  EXPECT_EQ(tree.PageWidth(), 500);
  EXPECT_EQ(tree.PageHeight(), 700);
  // Found two levels up, not in the node that holds the page.
  EXPECT_EQ(tree.Resources(), store.Dict(1)->FindValueByKeyName("Resources", false));
  EXPECT_EQ(Text(FindInheritedValue(store.Dict(3), "CropBox")), "[ 10 10 300 400 ]");
  EXPECT_EQ(Text(FindInheritedValue(store.Dict(3), "Rotate")), "90");
  EXPECT_EQ(FindInheritedValue(store.Dict(3), "ArtBox"), nullptr);
  EXPECT_EQ(FindInheritedValue(nullptr, "Rotate"), nullptr);
  EXPECT_EQ(store.Dict(3)->FindIndexByKeyName("MediaBox"), -1);
}

TEST(PageTreeTest, ResourcesThatAreMissingOrNoDictionaryAreMadeOnThePage) {
  ObjectStore store;
  store.Set(1, "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>");
  store.Set(2, "<< /Type /Page /Resources 7 >>");
  store.Set(3, "<< /Type /Page >>");
  TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
  TPDFDictionary* made = tree.Resources();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(store.Dict(2)->FindValueByKeyName("Resources", false), made);
  EXPECT_EQ(tree.Resources(), made);
  tree.SetPage(2);
  TPDFDictionary* second = tree.Resources();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(store.Dict(3)->FindValueByKeyName("Resources", false), second);
}

TEST(PageTreeTest, AnnotationsAreAttachedAtEachSelection) {
  ObjectStore store;
  store.Set(1, "<< /Type /Pages /Kids [2 0 R 3 0 R 4 0 R] /Count 3 >>");
  // Page 1: a link to page 3 by its Dest, a text note, a GoTo link to page 2,
  // an item that is no dictionary and a link to a named destination.
  store.Set(2, "<< /Type /Page /Annots [5 0 R << /Subtype /Text >> 6 0 R 9 0 R << /Subtype /Link /Dest (n) >>] >>");
  store.Set(3, "<< /Type /Page /Annots 7 0 R >>");
  store.Set(4, "<< /Type /Page >>");
  store.Set(5, "<< /Subtype /Link /Dest [4 0 R /Fit] >>");
  store.Set(6, "<< /Subtype /Link /A << /S /GoTo /D [3 0 R /XYZ 0 0 0] >> >>");
  store.Set(7, "[5 0 R]");
  store.Set(9, "42");
  TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
  TPDFAnnots& annots = tree.Annots();
  ASSERT_EQ(annots.Count(), 4);
  const std::string subtypes[] = {"Link", "Text", "Link", "Link"};
  const int32_t pages[] = {3, 0, 2, 0};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(annots.Subtype(i), subtypes[i]) << i;
    EXPECT_EQ(annots.LinkPage(i), pages[i]) << i;
  }
  EXPECT_EQ(annots.Annot(4), nullptr);
  EXPECT_EQ(annots.Annot(-1), nullptr);
  tree.SetPage(2);  // Annots through a reference
  ASSERT_EQ(annots.Count(), 1);
  EXPECT_EQ(annots.Annot(0), store.Dict(5));
  tree.SetPage(3);  // none: the holder is cleared
  EXPECT_EQ(annots.Count(), 0);
  tree.SetPage(2);
  tree.SetPage(9);  // out of range: page 2 stays, with its annotations
  EXPECT_EQ(annots.Count(), 1);
}

TEST(PageTreeTest, UseImageNamesTheImageAndWhatItDrawsWith) {
  ObjectStore store;
  store.Set(1, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>");
  store.Set(2, "<< /Type /Page /Resources << /XObject << /Im1 30 0 R /Im2 (direct) >> /Pattern 5 >> >>");
  TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
  TPDFFontList fonts;
  TPDFFont* standard = fonts.NewStdFont(TPDFStdFont::sfHelvetica);
  TPDFImageResource inner{{"Im1", 21, 0}, {standard}, {}, {{"GS1", 22, 0}}, {}};
  TPDFImageResource outer{{"Im0", 20, 0}, {}, {&inner}, {}, {{"P1", 23, 1}}};
  TPDFImageResource unchanged{{"Im2", 24, 0}, {}, {}, {}, {}};
  // An image that includes itself is named once.
  inner.Images.push_back(&outer);
  tree.UseImage(&outer);
  tree.UseImage(&unchanged);
  tree.UseImage(nullptr);
  // Im1 named another object and is listed anew (at the end); a direct Im2
  // stays; a Pattern entry that is no dictionary is replaced.
  const TPDFDictionary* resources = tree.Resources();
  EXPECT_EQ(Text(resources->FindValueByKeyName("XObject", false)), "<<\n/Im2 (direct)\n/Im1 21 0 R\n/Im0 20 0 R\n>>\n");
  EXPECT_EQ(Text(resources->FindValueByKeyName("ExtGState", false)), "<<\n/GS1 22 0 R\n>>\n");
  EXPECT_EQ(Text(resources->FindValueByKeyName("Pattern", false)), "<<\n/P1 23 1 R\n>>\n");
  const TPDFDictionary* fontDict = DictionaryOf(resources->FindValueByKeyName("Font", false));
  ASSERT_NE(fontDict, nullptr);
  EXPECT_NE(fontDict->FindValueByKeyName(standard->Name(), false), nullptr);
}

TEST(PageTreeTest, PageSizeFromBoxesInAnyCornerOrderAndDefaults) {
  struct Case {
    std::string PageBox;  // empty: none on the page
    std::string RootBox;  // empty: none on the root
    double Width;
    double Height;
    std::string StoredBox;  // the page's MediaBox afterwards
    bool Warned = false;    // told that the page's box has no area
  };
  const std::string huge = "1000000000000000000000000000000";
  const Case cases[] = {
      {"[ 612 792 0 0 ]", "", 612, 792, "[ 612 792 0 0 ]"},
      {"[ -10 50 200 -100 ]", "", 210, 150, "[ -10 50 200 -100 ]"},
      {"", "", 612, 792, "[ 0 0 612 792 ]"},
      {"/Broken", "", 612, 792, "[ 0 0 612 792 ]"},
      // The page has no Parent, so the root's box is only the default size.
      {"", "[ 0 0 300 400 ]", 300, 400, "[ 0 0 300 400 ]"},
      // A box of no area, its numbers unreadable or too large for the
      // reader, is a page of the default size; so is a root box of no area.
      {"[ 0 0 /x 100 ]", "", 612, 792, "[ 0 0 612 792 ]", true},
      {"[ 0 0 612 0 ]", "[ 0 0 300 400 ]", 300, 400, "[ 0 0 300 400 ]", true},
      {"[ 0 0 " + huge + " " + huge + " ]", "", 612, 792, "[ 0 0 612 792 ]", true},
      {"", "[ 0 0 0 0 ]", 612, 792, "[ 0 0 612 792 ]"},
  };
  for (const Case& c : cases) {
    ObjectStore store;
    TPDFWarningList warnings;
    store.S.Warnings = &warnings;
    store.Set(1,
              "<< /Type /Pages /Kids [2 0 R] /Count 1 " + (c.RootBox.empty() ? "" : "/MediaBox " + c.RootBox) + " >>");
    store.Set(2, "<< /Type /Page " + (c.PageBox.empty() ? "" : "/MediaBox " + c.PageBox) + " >>");
    TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
    EXPECT_EQ(tree.PageWidth(), c.Width) << c.PageBox << c.RootBox;
    EXPECT_EQ(tree.PageHeight(), c.Height) << c.PageBox << c.RootBox;
    EXPECT_EQ(Entry(store.Dict(2), "MediaBox"), c.StoredBox) << c.PageBox << c.RootBox;
    ASSERT_EQ(warnings.Items().size(), c.Warned ? 1u : 0u) << c.PageBox << c.RootBox;
    if (c.Warned) {
      EXPECT_EQ(warnings.Items()[0].Message, "the page's MediaBox has no area; the default page size is used");
    }
  }
}

TEST(PageTreeTest, PageSizeIsCachedUntilTheNextSelectionAndWritableAsBoxes) {
  ObjectStore store;
  store.Set(1, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>");
  store.Set(2, "<< /Type /Page /MediaBox [0 0 612 792] >>");
  TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
  EXPECT_EQ(tree.PageWidth(), 612);
  store.Dict(2)->Add("MediaBox", store.S.Decode("[0 0 100 100]"));
  EXPECT_EQ(tree.PageWidth(), 612);
  tree.SetPage(1);
  EXPECT_EQ(tree.PageWidth(), 100);

  tree.SetPageWidth(500);
  EXPECT_EQ(tree.PageWidth(), 500);
  EXPECT_EQ(Entry(store.Dict(2), "MediaBox"), "[ 0 0 500 100 ]");
  EXPECT_EQ(Entry(store.Dict(2), "CropBox"), "[ 0 0 500 100 ]");
  tree.SetPageHeight(300);
  EXPECT_EQ(Entry(store.Dict(2), "MediaBox"), "[ 0 0 500 300 ]");
  EXPECT_EQ(Entry(store.Dict(2), "CropBox"), "[ 0 0 500 300 ]");
}

TEST(PageTreeTest, SelectionOutOfRangeKeepsTheCurrentPage) {
  ObjectStore store;
  BuildNestedTree(store);
  store.Set(1, "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 3 >>");
  TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
  std::vector<TPDFDictionary*> accessed;
  tree.OnPageAccess = [&](TPDFDictionary* Page) { accessed.push_back(Page); };
  tree.SetPage(2);
  tree.SetPage(9);
  tree.SetPage(0);
  EXPECT_EQ(tree.Page(), 2);
  EXPECT_EQ(tree.ThisPage(), store.Dict(5));
  EXPECT_EQ(accessed, std::vector<TPDFDictionary*>(3, store.Dict(5)));
  EXPECT_TRUE(tree.CanDraw());

  TPDFPageTree empty(nullptr, nullptr, nullptr);
  empty.SetPage(1);
  EXPECT_EQ(empty.Page(), 0);
  EXPECT_EQ(empty.ThisPage(), nullptr);
  EXPECT_EQ(empty.PageCount(), 0);
  EXPECT_EQ(empty.PageWidth(), 612);
  EXPECT_EQ(empty.Resources(), nullptr);
}

TEST(PageTreeTest, SelectionFromKnownPagesStillReportsTheSelectedPageNumbers) {
  ObjectStore store;
  BuildNestedTree(store);
  TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
  std::vector<int32_t> decrypted;
  tree.OnDecrypt = [&](int32_t ObjNum, int32_t) { decrypted.push_back(ObjNum); };
  tree.SetPage(2);
  tree.GetPage(4);
  tree.SetPage(2);
  tree.Decrypt();
  EXPECT_EQ(decrypted, std::vector<int32_t>{5});
}

TEST(PageTreeTest, CyclesInKidsAndParentEnd) {
  ObjectStore store;
  // Kids that lead back to the root and to the node itself.
  store.Set(1, "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 10 >>");
  store.Set(2, "<< /Type /Pages /Kids [1 0 R 2 0 R] /Count 5 >>");
  store.Set(3, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 5 >>");
  // A page whose Parent chain loops without any MediaBox.
  store.Set(4, "<< /Type /Page /Parent 5 0 R >>");
  store.Set(5, "<< /Type /Pages /Parent 4 0 R >>");
  // A Parent chain that loops back after three hundred nodes.
  for (int32_t n = 100; n < 400; ++n) {
    store.Set(n, "<< /Type /Pages /Parent " + std::to_string(n + 1 < 400 ? n + 1 : 100) + " 0 R >>");
  }
  TPDFWarningList warnings;
  store.S.Warnings = &warnings;
  TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
  // A node met again on the way down holds no pages.
  EXPECT_EQ(tree.PageCount(), 1);
  EXPECT_EQ(tree.GetPage(1), store.Dict(4));
  EXPECT_EQ(FindInheritedValue(store.Dict(4), "Rotate"), nullptr);
  EXPECT_EQ(FindInheritedValue(store.Dict(100), "Rotate"), nullptr);
  EXPECT_TRUE(warnings.Items().empty());
  tree.SetPage(1);
  EXPECT_EQ(tree.PageWidth(), 612);
  EXPECT_NE(tree.Resources(), nullptr);
}

// Node n (1 .. Depth) holds node n + 1, the deepest node holds page
// Depth + 1, and the root holds page Depth + 2 after its subtree; the root
// alone has a /Rotate for its pages to inherit.
void BuildDeepTree(ObjectStore& Store, int32_t Depth) {
  const std::string shallow = std::to_string(Depth + 2) + " 0 R";
  for (int32_t n = 1; n <= Depth; ++n) {
    const std::string kid = std::to_string(n + 1) + " 0 R" + (n == 1 ? " " + shallow : "");
    const std::string parent = n > 1 ? " /Parent " + std::to_string(n - 1) + " 0 R" : " /Rotate 180";
    Store.Set(n, "<< /Type /Pages /Count " + std::to_string(n == 1 ? 2 : 1) + " /Kids [" + kid + "]" + parent + " >>");
  }
  Store.Set(Depth + 1, "<< /Type /Page /Parent " + std::to_string(Depth) + " 0 R >>");
  Store.Set(Depth + 2, "<< /Type /Page /Parent 1 0 R >>");
}

TEST(PageTreeTest, PagesAtAnyDepthAreFoundAndCounted) {
  for (const int32_t depth : {64, 65, 200, 5000}) {
    ObjectStore store;
    TPDFWarningList warnings;
    store.S.Warnings = &warnings;
    BuildDeepTree(store, depth);
    TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
    ASSERT_EQ(tree.PageCount(), 2) << depth;
    EXPECT_EQ(tree.ThisPage(), store.Dict(depth + 1)) << depth;
    EXPECT_EQ(tree.ParentNode(), store.Dict(depth)) << depth;
    EXPECT_EQ(tree.GetPage(2), store.Dict(depth + 2)) << depth;
    EXPECT_EQ(tree.NodePageCount(store.Dict(depth / 2)), 1) << depth;
    // A climb reads the root's entries up to its bound, and says where it
    // stopped short of them.
    const bool reached = depth < MaxParentChain;
    EXPECT_EQ(Text(FindInheritedValue(store.Dict(depth + 1), "Rotate")), reached ? "180" : "") << depth;
    EXPECT_EQ(warnings.Items().empty(), reached) << depth;
  }
}

TEST(PageTreeTest, DeepTreeWithPagesAtEveryLevelAndLoopsListsEachPageOnceInOrder) {
  // Node n holds page A(n), node n + 1 and page B(n); the deepest node holds
  // its pages and Kids back to the root, to itself and to a middle node.
  constexpr int32_t depth = 3000;
  const auto pageA = [](int32_t N) { return 10000 + N; };
  const auto pageB = [](int32_t N) { return 20000 + N; };
  ObjectStore store;
  for (int32_t n = 1; n <= depth; ++n) {
    const std::string next = n < depth ? std::to_string(n + 1) + " 0 R" : "1 0 R " + std::to_string(n) + " 0 R 7 0 R";
    store.Set(n, "<< /Type /Pages /Count 2000000000 /Kids [" + std::to_string(pageA(n)) + " 0 R " + next + " " +
                     std::to_string(pageB(n)) + " 0 R] >>");
    store.Set(pageA(n), "<< /Type /Page >>");
    store.Set(pageB(n), "<< /Type /Page >>");
  }
  store.Set(1, "<< /Type /Pages /Count " + std::to_string(2 * depth) + " /Kids [10001 0 R 2 0 R 20001 0 R] >>");
  TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
  ASSERT_EQ(tree.PageCount(), 2 * depth);
  for (int32_t n = 1; n <= depth; ++n) {
    ASSERT_EQ(tree.GetPage(n), store.Dict(pageA(n))) << n;
    ASSERT_EQ(tree.GetPage(2 * depth + 1 - n), store.Dict(pageB(n))) << n;
  }
  EXPECT_EQ(tree.NodePageCount(store.Dict(depth)), 2);
}

TEST(PageTreeTest, LyingCountsGiveAtMostThePagesTheWalkFinds) {
  // Root 1 holds node 2 (pages 4 and 5) and page 3; each node holds at most
  // what its /Count claims and never more than it has.
  struct Case {
    std::string RootCount;
    std::string NodeCount;
    std::vector<int32_t> Pages;
  };
  const Case cases[] = {
      {"2147483647", "2000000000", {4, 5, 3}},
      {"99999999999", "2", {4, 5, 3}},
      {"9 0 R", "2000000000", {4, 5, 3}},
      {"2", "2000000000", {4, 5}},
      {"3", "1", {4, 3}},
      {"3", "0", {3}},
      {"3", "/Two", {3}},
      {"-1", "2", {}},
      {"/Two", "2", {}},
  };
  for (const Case& c : cases) {
    ObjectStore store;
    store.Set(1, "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count " + c.RootCount + " >>");
    store.Set(2, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count " + c.NodeCount + " >>");
    store.Set(3, "<< /Type /Page >>");
    store.Set(4, "<< /Type /Page >>");
    store.Set(5, "<< /Type /Page >>");
    store.Set(9, "3");
    TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
    const auto count = static_cast<int32_t>(c.Pages.size());
    ASSERT_EQ(tree.PageCount(), count) << c.RootCount << " " << c.NodeCount;
    for (int32_t page = 1; page <= count; ++page) {
      EXPECT_EQ(tree.GetPage(page), store.Dict(c.Pages[page - 1])) << c.RootCount << " " << c.NodeCount;
    }
    EXPECT_EQ(tree.GetPage(count + 1), nullptr);
    tree.SetPage(count + 1);
    EXPECT_EQ(tree.Page(), count > 0 ? 1 : 0);
  }
}

TEST(PageTreeTest, NodeSharedByManyParentsHoldsItsPagesOnce) {
  // Every node lists the next one twice and claims two billion pages: walked
  // as a tree this would be 2^40 pages of one dictionary.
  constexpr int32_t levels = 40;
  ObjectStore store;
  for (int32_t n = 1; n <= levels; ++n) {
    const std::string next = std::to_string(n + 1) + " 0 R ";
    store.Set(n, "<< /Type /Pages /Count 2000000000 /Kids [" + next + next + "] >>");
  }
  store.Set(levels + 1, "<< /Type /Page >>");
  TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
  EXPECT_EQ(tree.PageCount(), 2);
  EXPECT_EQ(tree.GetPage(2), store.Dict(levels + 1));
  EXPECT_EQ(tree.NodePageCount(store.Dict(2)), 2);
}

TEST(PageTreeTest, TenThousandPagesAreCountedInOneWalkAndFoundWithoutAnother) {
  constexpr int32_t nodes = 100;
  constexpr int32_t perNode = 100;
  ObjectStore store;
  std::string rootKids;
  for (int32_t n = 0; n < nodes; ++n) {
    const int32_t nodeNum = 2 + n;
    rootKids += std::to_string(nodeNum) + " 0 R ";
    std::string kids;
    for (int32_t p = 0; p < perNode; ++p) {
      const int32_t pageNum = 1000 + n * perNode + p;
      kids += std::to_string(pageNum) + " 0 R ";
      store.Set(pageNum, "<< /Type /Page /Parent " + std::to_string(nodeNum) + " 0 R /Contents [] >>");
    }
    store.Set(nodeNum, "<< /Type /Pages /Parent 1 0 R /Count 100 /Kids [" + kids + "] >>");
  }
  store.Set(1, "<< /Type /Pages /Count 10000 /Kids [" + rootKids + "] >>");

  store.Lookups = 0;
  TPDFPageTree tree(store.Dict(1), nullptr, nullptr);
  EXPECT_EQ(tree.PageCount(), 10000);
  EXPECT_LE(store.Lookups, nodes * perNode + nodes + 8);

  store.Lookups = 0;
  EXPECT_EQ(tree.GetPage(10000), store.Dict(1000 + 9999));
  EXPECT_EQ(tree.ParentNode(), store.Dict(1 + nodes));
  EXPECT_LE(store.Lookups, 2);

  for (int32_t page = 1; page <= nodes * perNode; page += 97) {
    ASSERT_EQ(tree.GetPage(page), store.Dict(999 + page)) << page;
  }
}

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override { store.Set(1, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"); }
  TPDFPageTree& Select(const std::string& Page) {
    store.Set(2, Page);
    tree = std::make_unique<TPDFPageTree>(store.Dict(1), nullptr, nullptr);
    return *tree;
  }
  TPDFArray* Contents() { return dynamic_cast<TPDFArray*>(store.Dict(2)->FindValueByKeyName("Contents", true)); }
  static bool OwnLayer(const TPDFStream* Stream) { return Entry(Stream->Dictionary(), "LC") == "/iSQP"; }

  ObjectStore store;
  std::unique_ptr<TPDFPageTree> tree;
};

TEST_F(LayerTest, PageWithoutContentsGetsOneOwnLayerOnce) {
  TPDFPageTree& t = Select("<< /Type /Page >>");
  ASSERT_NE(Contents(), nullptr);
  EXPECT_EQ(Contents()->Count(), 1);
  ASSERT_EQ(t.Layers().size(), 1u);
  EXPECT_TRUE(OwnLayer(t.Layers()[0]));
  EXPECT_EQ(t.Layer(), 1);
  EXPECT_TRUE(t.CanDraw());
  t.SetPage(1);
  EXPECT_EQ(Contents()->Count(), 1);
  EXPECT_EQ(t.Layers().size(), 1u);
}

TEST_F(LayerTest, ForeignStreamGetsANewLayerAppended) {
  store.SetStream(3, "<< >>", "BT /F1 12 Tf (a) Tj ET");
  TPDFPageTree& t = Select("<< /Type /Page /Contents 3 0 R >>");
  ASSERT_EQ(t.Layers().size(), 2u);
  EXPECT_EQ(t.Layers()[0], store.Objects.at(3));
  EXPECT_TRUE(OwnLayer(t.Layers()[1]));
  EXPECT_EQ(t.Layer(), 2);
  EXPECT_EQ(Text(store.Dict(2)->FindValueByKeyName("Contents", false)).substr(0, 6), "[ 3 0 ");
  t.SetLayer(1);
  EXPECT_EQ(t.ExtractContent(), "BT /F1 12 Tf (a) Tj ET");
}

TEST_F(LayerTest, OwnLastLayerIsReusedUnlessTooBig) {
  struct Case {
    size_t Bytes;
    bool Combined;
    size_t Layers;
  };
  const Case cases[] = {{MaxLayerBytes, false, 1}, {MaxLayerBytes + 1, false, 2}, {MaxLayerBytes + 1, true, 1}};
  for (const Case& c : cases) {
    store.SetStream(3, "<< /LC /iSQP >>", std::string(c.Bytes, ' '));
    store.Set(2, "<< /Type /Page /Contents [3 0 R] >>");
    store.Set(4, "<< /Type /Page >>");
    store.Set(1, "<< /Type /Pages /Kids [4 0 R 2 0 R] /Count 2 >>");
    TPDFPageTree t(store.Dict(1), nullptr, nullptr);
    t.LayersCombined = c.Combined;
    t.SetPage(2);
    EXPECT_EQ(t.Layers().size(), c.Layers) << c.Bytes << c.Combined;
  }
}

TEST_F(LayerTest, ItemsThatAreNoStreamsBecomeEmptyLayers) {
  store.SetStream(3, "<< /LC /iSQP >>", "q");
  TPDFPageTree& t = Select("<< /Type /Page /Contents [42 0 R 3 0 R] >>");
  ASSERT_EQ(t.Layers().size(), 2u);
  const auto* replaced = dynamic_cast<TPDFIndRef*>(Contents()->GetItem(0));
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(store.Objects.at(replaced->ObjNum), t.Layers()[0]);
  EXPECT_EQ(t.Painter().Source(), "q \n");
}

TEST_F(LayerTest, PainterIsClearedLoadedAndWrittenBack) {
  store.SetStream(3, "<< /LC /iSQP >>", "0 0 m");
  TPDFPageTree& t = Select("<< /Type /Page /Contents [3 0 R] >>");
  auto* layer = static_cast<TPDFStream*>(store.Objects.at(3));
  // Loading the layer must not write the cleared buffer over it.
  EXPECT_EQ(layer->Stream(), "0 0 m");
  EXPECT_EQ(t.Painter().TextSize(), 0);
  EXPECT_EQ(t.Painter().SelFont(), nullptr);
  EXPECT_EQ(t.Painter().Parent(), &t);
  t.Painter().WriteRaw("10 10 l S", '\n');
  t.Painter().NotifyChange();
  EXPECT_EQ(layer->Stream(), "0 0 m 10 10 l S\n");
  t.SetContent("q Q");
  EXPECT_EQ(t.ExtractContent(), "q Q");
}

TEST_F(LayerTest, DirectContentStreamPreparesNoLayers) {
  store.SetStream(3, "<< /LC /iSQP >>", "q");
  store.Set(1, "<< /Type /Pages /Kids [2 0 R 4 0 R] /Count 2 >>");
  store.Set(4, "<< /Type /Page /Contents 5 >>");
  TPDFPageTree& t = Select("<< /Type /Page /Contents [3 0 R] >>");
  EXPECT_EQ(t.Layer(), 1);
  t.SetPage(2);
  EXPECT_EQ(t.Page(), 2);
  EXPECT_FALSE(t.CanDraw());
  EXPECT_TRUE(t.Layers().empty());
  EXPECT_EQ(t.Layer(), 0);
  EXPECT_EQ(t.ExtractContent(), "");
}

}  // namespace
}  // namespace pdf
