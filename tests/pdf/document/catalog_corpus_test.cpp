// The catalog services on the corpus. Outlines are checked against the
// bookmarks another reader lists for them: the expected titles and pages come
// from
//   qpdf --password= --json --json-key=outlines FILE
// (qpdf 11), its "title" and "destpageposfrom1" read in pre-order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/document/destinations.h"
#include "pdf/document/document.h"
#include "pdf/document/document_fonts.h"
#include "pdf/document/document_info.h"
#include "pdf/document/optional_content.h"
#include "pdf/document/outlines.h"
#include "pdf/document/page_labels.h"
#include "tests/support/corpus.h"

using namespace pdf;

namespace {

// One expected outline item. Page counts from 1, and the item's place in the list, plus one, is
// the index it is looked up by.
struct Bookmark {
  std::u16string Title;
  int32_t Page;
};

// Opens File with an empty password and compares its outline with Expected, item by item. It
// returns void because the ASSERT macros need that; a failed ASSERT leaves only this function,
// which does no harm as the tests that call it do nothing afterwards.
void ExpectOutline(const std::string& File, const std::vector<Bookmark>& Expected) {
  DOCOVIA_CORPUS_OR_SKIP();
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(testsupport::ReadFileBytes(testsupport::CorpusDir() / File), u""),
            RADOLoadResult::lrOkay);
  // Nested items are counted along with the top level: the report with three items under its first
  // one has to give 5. The check is fatal, so the loop below does not ask for an index past the
  // end.
  ASSERT_EQ(OutlineCount(doc), static_cast<int32_t>(Expected.size()));
  for (size_t i = 0; i < Expected.size(); ++i) {
    // Outline indexes start at 1, so Expected[0] belongs to index 1.
    TPDFIndRef* item = GetOutlineFromIndex(doc, static_cast<int32_t>(i + 1));
    // The index also fixes the order, since a title is compared with the one at the same place in
    // the list.
    EXPECT_EQ(OutlineTitle(item), Expected[i].Title) << File << " item " << i + 1;
    EXPECT_EQ(GetOutlinePage(doc, item), Expected[i].Page) << File << " item " << i + 1;
  }
}

// Nested items (three under the first) written by a word processor.
TEST(OutlinesCorpus, NestedBookmarks) {
  // In pre-order the three nested items come straight after their parent, and "Second page", which
  // is not one of them, comes last.
  ExpectOutline("gen-libreoffice-report.pdf", {
                                                  {u"Quarterly Field Report", 1},
                                                  {u"1. Summary", 1},
                                                  {u"2. Figures by region", 1},
                                                  {u"3. Chart", 1},
                                                  {u"Second page", 2},
                                              });
}

// Read through the repair scan; the titles hold PDFDocEncoding dashes.
TEST(OutlinesCorpus, RepairedFileWithManyBookmarks) {
  // In PDFDocEncoding the long dash is a single byte whose value is not its Unicode number, so the
  // titles match only if they are decoded through that encoding and not just widened. Several
  // items may share a page, and a page may have none: four point to page 11 and none to page 17.
  ExpectOutline(
      "268346.pdf",
      {
          {u"No. 1017. Retail Trade\u2014Establishments, Employees, and Payroll: 1998 and 1999", 3},
          {u"No. 1018. Retail Trade\u2014Establishments, Sales, Payroll, and Employees by Kind of Business: 1997", 4},
          {u"No. 1018. Retail Trade\u2014Establishments, Sales, Payroll, and Employees by Kind of Business: "
           u"1997\u2014Con.",
           5},
          {u"No. 1019. Retail Trade and Food Service\u2014Estimated Per Capita Sales by Selected Kinds of Business: "
           u"1992 to 2000",
           5},
          {u"No. 1020. Retail Trade and Food Services\u2014Sales by Kind of Business: 1992 to 2000", 6},
          {u"No. 1021. Retail Trade\u2014Merchandise Inventories and Inventory/Sales Ratio by Kind of Business: 1992 "
           u"to 2000",
           6},
          {u"No. 1022. Retail Trade\u2014Estimated Purchases by Kind of Business: 1992 to 1999", 7},
          {u"No. 1023. Retail Trade\u2014Establishments and Sales by Merchandise Lines: 1997", 7},
          {u"No. 1024. Retail Trade and Food Services\u2014Sales by Type of Store and State: 2000", 8},
          {u"No. 1024. Retail Trade and Food Services\u2014Sales by Type of Store and State: 2000\u2014Con.", 9},
          {u"No. 1025. Retail and Wholesale Trade-Establishments, Employees, and Payroll by State: 1999", 10},
          {u"No. 1026. Franchised New Car Dealerships\u2014Summary: 1980 to 2000", 11},
          {u"No. 1027. Motor Vehicle Retail Sales: 1980 to 2000", 11},
          {u"No. 1028. Selected Motor Vehicle Indicators by Model Year: 1990 to 1999", 11},
          {u"No. 1029. New and Used Car Sales and Leases: 1990 to 1999", 11},
          {u"No. 1030. Toy Industry\u2014Shipments and Quantity by Type of Product: 1995 to 2000", 12},
          {u"No. 1031. Retail Foodstores\u2014Number and Sales by Type: 1990 to 1999", 12},
          {u"No. 1032. Food Sales by Nontraditional Retailers: 1997", 12},
          {u"No. 1033. Percent of Supermarkets Offering Selected Services and Product Lines: 1990 to 2000", 13},
          {u"No. 1034. Food and Alcoholic Beverage Sales by Sales Outlet: 1990 to 1999", 13},
          {u"No. 1035. Online Consumer Spending Forecast by Kind of Business: 1999 to 2001", 14},
          {u"No. 1036. U.S. Online Retail E-Commerce With Projections: 2000 to 2002", 14},
          {u"No. 1037. Retail E-Commerce Sales, Number of Orders, and Average Purchase Amount in Key Categories: "
           u"1999 and 2000",
           15},
          {u"No. 1038. Retail Trade Sales\u2014Total and E-Commerce by Kind of Business: 1999", 15},
          {u"No. 1039. U.S. Merchant Wholesale Trade Sales\u2014Total and E-Commerce: 1999", 15},
          {u"No. 1040. Electronic Shopping and Mail-Order Houses\u2014Total and E-Commerce Sales by Merchandise "
           u"Line: 1999",
           16},
          {u"No. 1041. U.S. Mail Order Sales by Kind of Business: 1997 and 1998", 16},
          {u"No. 1045. Shopping Centers\u2014Number, Gross Leasable Area, and Retail Sales by Gross Leasable Area: "
           u"1990 to 2000",
           18},
          {u"No. 1046. Shopping Centers\u2014Number, Gross Leasable Area, and Retail Sales by State: 2000", 18},
          {u"No. 1047. Merchant Wholesalers\u2014Summary: 1992 to 2000", 19},
          {u"No. 1048. Wholesale Trade\u2014Establishments, Sales, Payroll, and Employees by Kind of Business: 1997",
           20},
          {u"No. 1049. Wholesale Trade\u2014Establishments, Employees, and Payroll: 1999", 20},
      });
}

// AES-256 with an empty user password: the title is decrypted when read.
TEST(OutlinesCorpus, EncryptedTitle) { ExpectOutline("secHandler.pdf", {{u"Blank Page", 1}}); }

// Every catalog service on every file that opens without a password: none
// may fail, and a page label exists for each page.
TEST(CatalogCorpus, EveryServiceOnEveryFile) {
  DOCOVIA_CORPUS_OR_SKIP();
  for (const auto& path : testsupport::CorpusPdfs()) {
    // A new document for each file, so that fonts or outline items found in one cannot count for
    // the next.
    TPDFDocument doc;
    // A file that does not load with the empty password is passed over here. That the corpus files
    // open with their own passwords is checked in document_corpus_test.cpp.
    if (doc.LoadFromString(testsupport::ReadFileBytes(path), u"") != RADOLoadResult::lrOkay) continue;
    const std::string file = path.filename().string();
    // The values are dropped, here and for the metadata, the labels and the group names: what
    // counts is that the calls come back, as an exception would fail the test.
    for (int32_t key = 0; key <= 8; ++key) GetInformation(doc, key);
    GetMetadata(doc);
    const int32_t outlines = OutlineCount(doc);
    for (int32_t i = 1; i <= outlines; ++i) {
      const int32_t page = GetOutlinePage(doc, GetOutlineFromIndex(doc, i));
      // Page 0 is accepted next to the real pages, which start at 1, so an item need not lead to a
      // page.
      EXPECT_TRUE(page >= 0 && page <= doc.PageCount()) << file << " item " << i;
    }
    for (int32_t page = 1; page <= doc.PageCount(); ++page) GetPageLabel(doc, page);
    // OCGIndRef can be null, as the last entry of NestedLayers.pdf shows, so OCGName has to cope
    // with a null reference.
    for (const TPDFOCGState& state : GetViewOCGList(doc)) OCGName(state.OCGIndRef);
    HasFontResources(doc);
    // FindFonts runs once on a new document, so the number it returns and the number of fonts then
    // held have to be equal.
    const int32_t found = doc.Fonts().FindFonts(doc);
    EXPECT_EQ(found, doc.Fonts().FontCount()) << file;
  }
}

// A layered file: page labels from a one-range tree, and its groups.
TEST(CatalogCorpus, LayeredFileLabelsAndGroups) {
  DOCOVIA_CORPUS_OR_SKIP();
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(testsupport::ReadFileBytes(testsupport::CorpusDir() / "NestedLayers.pdf"), u""),
            RADOLoadResult::lrOkay);
  EXPECT_EQ(GetPageLabel(doc, 1), u"1");
  // A document without bookmarks gives a count of 0, not an error.
  EXPECT_EQ(OutlineCount(doc), 0);
  const TPDFOCGStateList groups = GetViewOCGList(doc);
  // Fatal, because the next line reads the sixth entry.
  ASSERT_EQ(groups.size(), 6u);
  // The list is not made up of groups alone: its last entry has no object behind it. Code that
  // walks the list must test the reference before it follows it.
  EXPECT_EQ(groups[5].OCGIndRef, nullptr);
}

}  // namespace
