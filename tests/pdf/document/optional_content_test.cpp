/*
 * Loads one-page documents with an OCProperties dictionary and checks how groups are listed, named
 * and found visible. LayeredDocument takes the default configuration as text, so each visibility
 * case is one string, and States turns the list from GetViewOCGList into one character per entry:
 * 1 for shown, 0 for hidden, - for an entry without a group. The last test loads a document
 * without that dictionary, where the count is 0 and the list empty.
 */
#include "pdf/document/optional_content.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/pdf/document/catalog_fixture.h"

using namespace pdf;
using catalogtest::FlatPages;
using catalogtest::Load;

namespace {

// Groups 20 "Shown", 21 "Hidden", 22 "Usage" (UTF-16BE name); the OCGs array
// also holds a direct null. Config is the default configuration D.
testsupport::PdfBuilder LayeredDocument(const std::string& Config) {
  testsupport::PdfBuilder pdf = FlatPages(1, "/OCProperties << /OCGs 30 0 R /D " + Config + " >>");
  pdf.SetObject(20, "<< /Type /OCG /Name (Shown) >>");
  pdf.SetObject(21, "<< /Type /OCG /Name (Hidden) >>");
  pdf.SetObject(22, "<< /Type /OCG /Name <FEFF0055007300610067006500DF> /Usage << /View << /ViewState /ON >> >> >>");
  pdf.SetObject(30, "[20 0 R 21 0 R null 22 0 R]");
  pdf.SetObject(31, "[21 0 R]");
  return pdf;
}

std::string States(TPDFDocument& Doc) {
  std::string states;
  for (const TPDFOCGState& state : GetViewOCGList(Doc)) {
    states += state.OCGIndRef == nullptr ? '-' : (state.Show ? '1' : '0');
  }
  return states;
}

TEST(OptionalContent, GroupsAndNames) {
  auto doc = Load(LayeredDocument("<< /OFF [21 0 R] >>"));
  // The null in the array keeps its place and is counted, so index 4 is group 22; indexes run from
  // 1.
  ASSERT_EQ(OCGCount(*doc), 4);
  EXPECT_EQ(OCGRef(*doc, 1)->ObjNum, 20);
  EXPECT_EQ(OCGRef(*doc, 3), nullptr);
  EXPECT_EQ(OCGRef(*doc, 0), nullptr);
  EXPECT_EQ(OCGRef(*doc, 5), nullptr);
  EXPECT_EQ(OCGName(OCGRef(*doc, 2)), u"Hidden");
  EXPECT_EQ(OCGName(OCGRef(*doc, 4)), u"Usage\u00DF");
  EXPECT_EQ(OCGName(nullptr), u"");
  EXPECT_FALSE(GetOCGPrintable(OCGRef(*doc, 1)));
}

TEST(OptionalContent, VisibilityFromTheDefaultConfiguration) {
  struct Case {
    std::string Config;
    std::string States;
  };
  // BaseState sets the groups first, and then only the list for the opposite state matters. With
  // /OFF as base, group 20 stands in both ON and OFF and is still shown, while 21 stays hidden,
  // which gives "10-1".
  const Case cases[] = {
      {"<< /OFF [21 0 R] >>", "10-1"},
      {"<< /OFF 31 0 R >>", "10-1"},
      {"<< /BaseState /ON /ON [21 0 R] >>", "11-1"},
      {"<< /BaseState /OFF /ON [20 0 R] >>", "10-0"},
      {"<< /BaseState /OFF /ON [20 0 R 22 0 R] /OFF [20 0 R] >>", "10-1"},
      // A View usage application listing only group 22 leaves the others as configured.
      {"<< /OFF [21 0 R] /AS [<< /Event /View /OCGs [22 0 R] /Category [/View] >>] >>", "10-1"},
      // No default configuration: nothing is shown.
      {"(not a dictionary)", "00-0"},
  };
  for (const Case& c : cases) {
    auto doc = Load(LayeredDocument(c.Config));
    EXPECT_EQ(States(*doc), c.States) << c.Config;
  }
}

TEST(OptionalContent, DocumentWithoutOptionalContent) {
  auto doc = Load(FlatPages(1, ""));
  EXPECT_EQ(OCGCount(*doc), 0);
  EXPECT_EQ(OCGRef(*doc, 1), nullptr);
  EXPECT_TRUE(GetViewOCGList(*doc).empty());
  EXPECT_FALSE(GetOCGVisible(*doc, doc->Structure()->NewIndirectRef(20, 0)));
}

}  // namespace
