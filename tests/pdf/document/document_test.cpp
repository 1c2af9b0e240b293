/*
 * Makes small PDF files in memory, with a builder or by hand, and checks what TPDFDocument reads
 * from them. Many tests start from OnePage, add objects or patch the finished bytes, load them,
 * and then look objects up by number through ObjectOf, Text and StreamData. Patches keep the
 * length or sit behind the objects, so offsets stay right except where a test wants them wrong.
 * Repaired tells whether the object index was rebuilt by a scan, and page numbers count from 1,
 * with 0 for no page.
 */
#include "pdf/document/document.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/core/numbers.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/wide_file_stream.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/sample_pdfs.h"

using namespace pdf;

namespace {

// A one-page document with catalog 1, pages 2, page 3; Extra objects from 4 on.
testsupport::PdfBuilder OnePage() {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
  pdf.SetTrailer("/Root 1 0 R");
  return pdf;
}

// Writes the object out in PDF syntax, so one comparison covers type and value. A null pointer
// gives an empty text, and the comparison fails without a crash.
std::string Text(const TPDFObject* Obj) {
  std::string text;
  if (Obj != nullptr) Obj->Output(text);
  return text;
}

TPDFObject* ObjectOf(TPDFDocument& Doc, int32_t ObjNum) {
  TPDFIndObj* indObj = Doc.FindObj(ObjNum);
  return indObj != nullptr ? indObj->Obj() : nullptr;
}

// The data of stream object ObjNum, or "(no stream)".
std::string StreamData(TPDFDocument& Doc, int32_t ObjNum) {
  const TPDFStream* stream = StreamOf(ObjectOf(Doc, ObjNum));
  return stream != nullptr ? stream->Stream() : "(no stream)";
}

std::string Cut(const std::string& Bytes, const std::string& From) { return Bytes.substr(0, Bytes.find(From)); }

TEST(DocumentHeader, VersionAndTheRetryAfterLeadingJunk) {
  struct Case {
    std::string Prefix;
    std::string Header;
    RADOLoadResult Result;
    std::string Version;
  };
  const Case cases[] = {
      {"", "%PDF-1.6\n", RADOLoadResult::lrOkay, "1.6"},
      {std::string(2000, 'x'), "%PDF-1.5\n", RADOLoadResult::lrOkay, "1.5"},
      {"junk\n", "%PDF-1.3\n", RADOLoadResult::lrOkay, "1.3"},
      {"", "%!PS-Adobe-3.0 PDF-1.2\n", RADOLoadResult::lrOkay, "1.2"},
      {"", "%PDF-1.4.1\n", RADOLoadResult::lrError, ""},
      {"", "%PDX-1.4\n", RADOLoadResult::lrError, ""},
  };
  for (const Case& c : cases) {
    testsupport::PdfBuilder pdf = OnePage();
    pdf.SetHeader(c.Header);
    TPDFDocument doc;
    // The prefix is put on after Build has written the offsets, so with "junk\n" every offset is 5
    // bytes short and with the 2000 x's 2000 bytes short. The page must be found all the same.
    EXPECT_EQ(doc.LoadFromString(c.Prefix + pdf.Build(), u""), c.Result) << c.Header;
    EXPECT_EQ(doc.Version(), c.Version) << c.Header;
    if (c.Result == RADOLoadResult::lrOkay) {
      EXPECT_EQ(doc.PageCount(), 1) << c.Header;
    }
  }
}

TEST(DocumentLoad, OpeningIsLazyBeyondThePageTree) {
  // With 10000 pages the bound below is 2 + 100 + 10000 + 1 = 10103 objects, so parsing even a
  // second object per page would break it.
  constexpr int64_t pages = 10000;
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(testsupport::BuildManyPagesPdf(pages), u""), RADOLoadResult::lrOkay);
  EXPECT_EQ(doc.PageCount(), pages);
  EXPECT_FALSE(doc.Repaired());
  // Catalog, root, the 100 nodes and the pages, which are counted by walking
  // to each, and page 1's content stream: no other page's content.
  EXPECT_LE(doc.ParsedObjCount(), 2 + 100 + pages + 1);
  const int64_t opened = doc.ParsedObjCount();
  // A later page costs its own content stream.
  doc.PageTree()->SetPage(7777);
  EXPECT_EQ(doc.PageTree()->Page(), 7777);
  EXPECT_EQ(doc.PageTree()->PageWidth(), 612);
  EXPECT_LE(doc.ParsedObjCount() - opened, 2);
}

TEST(DocumentLoad, FailuresReportedAndTheDocumentReset) {
  TPDFDocument doc;
  EXPECT_EQ(doc.LoadFromString("", u""), RADOLoadResult::lrError);
  EXPECT_EQ(doc.LoadFromString("%PDF-1.4\nno objects at all\n%%EOF\n", u""), RADOLoadResult::lrError);
  EXPECT_TRUE(doc.NoPagesDict());
  EXPECT_EQ(doc.ObjCount(), 0);
  EXPECT_EQ(doc.PageCount(), 0);
  // A second load on the same document finds every object again.
  ASSERT_EQ(doc.LoadFromString(OnePage().Build(), u""), RADOLoadResult::lrOkay);
  ASSERT_EQ(doc.LoadFromString(OnePage().Build(), u""), RADOLoadResult::lrOkay);
  for (int32_t n = 1; n <= 3; ++n) EXPECT_NE(ObjectOf(doc, n), nullptr) << n;
  EXPECT_EQ(doc.PageCount(), 1);
  // A path that cannot be opened throws, where unusable bytes return lrError. The document loaded
  // before is not given up for it, so its one page is still there afterwards.
  EXPECT_THROW(doc.LoadFromFile(u"/nonexistent/file.pdf", u""), EFCreateError);
  EXPECT_EQ(doc.PageCount(), 1);
}

TEST(DocumentObjects, StreamDataAndItsLength) {
  const std::string a40(40, 'A');
  struct Case {
    std::string Body;
    std::string Data;
  };
  // Length 10 against 40 letters is extended to 42 bytes, carriage return and line feed counted
  // in. Length 6 against "abcd" is kept and takes in the line feed and the "e" of "endstream".
  // With no usable Length the line end before "endstream" is left out, so "ab\ncd\r\n" gives five
  // bytes, but a negative Length keeps it and gives six.
  const Case cases[] = {
      {"<< /Length 4 >>\nstream\nabcd\nendstream", "abcd"},
      // Too short: extended up to "endstream", the line end included.
      {"<< /Length 10 >>\nstream\r\n" + a40 + "\r\nendstream", a40 + "\r\n"},
      // Two bytes too long: the declared length stands.
      {"<< /Length 6 >>\nstream\nabcd\nendstream", "abcd\ne"},
      {"<< /Length 4 >>\nstream abcd\nendstream", "(no stream)"},
      {"<< /Length 6 0 R >>\nstream\nabcdefgh\nendstream", "abcdefgh"},
      // Without a usable Length the data runs to the first "endstream".
      {"<< >>\nstream\nabcd\nendstream", "abcd"},
      {"<< /Length /Four >>\nstream\r\nab\ncd\r\nendstream endstream", "ab\ncd"},
      {"<< >>\nstream\nabcd", "(no stream)"},
      {"<< >> endobj 9 0 obj << >>\nstream\nabcd\nendstream", "(no stream)"},
      // Past the object's bytes: the data ends before "endstream", never with it.
      {"<< /Length 999 >>\nstream\nabcd\nendstream", "abcd"},
      {"<< /Length -5 >>\nstream\nabcd\r\nendstream", "abcd\r\n"},
      // A Length that is the stream itself is no number either.
      {"<< /Length 4 0 R >>\nstream\nabcd\nendstream", "abcd"},
  };
  for (const Case& c : cases) {
    testsupport::PdfBuilder pdf = OnePage();
    pdf.SetObject(4, c.Body);
    pdf.SetObject(6, "8");
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(pdf.Build(), u""), RADOLoadResult::lrOkay);
    EXPECT_EQ(StreamData(doc, 4), c.Data) << c.Body;
    if (c.Data != "(no stream)") {
      // The Length entry is brought in line with the data held: 42 where 10 was declared, 4 where
      // 999 was or where the entry was missing. The cast needs the check above, as "(no stream)"
      // means there is no stream object.
      EXPECT_EQ(static_cast<TPDFStream*>(ObjectOf(doc, 4))->Dictionary()->IntValue("Length", -1),
                static_cast<int32_t>(c.Data.size()));
    }
  }
}

TEST(DocumentObjects, WhatTheIndexFinds) {
  testsupport::PdfBuilder pdf = OnePage();
  pdf.SetObject(4, "(four)");
  pdf.SetObject(5, "(five)");
  pdf.SetObject(12, "(twelve)");
  std::string bytes = pdf.Build();
  // Entry 13 points at the bytes of object 12; entries 4 and 5 share one position.
  const long at12 = pdf.OffsetOf(12);
  const long at5 = pdf.OffsetOf(5);
  auto entry = [](long Pos) {
    char line[21];
    std::snprintf(line, sizeof line, "%010ld 00000 n\r\n", Pos);
    return std::string(line);
  };
  // Objects run up to 12, so the table has 13 entries with the free entry 0. Its two header lines
  // take 10 bytes and an entry takes 20, which puts entry 4 at entries + 80.
  const size_t table = bytes.find("xref\n0 13\n");
  ASSERT_NE(table, std::string::npos);
  const size_t entries = table + 10;
  bytes.replace(entries + 4 * 20, 20, entry(at5));
  // Replacing zero bytes inserts a second subsection in front of the trailer. It lies behind the
  // objects and the start of the table, so their offsets and startxref still hold.
  bytes.replace(bytes.find("trailer"), 0, "13 1\n" + entry(at12));
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(bytes, u""), RADOLoadResult::lrOkay);
  // Entry 4 points at object 5's header while its own lies elsewhere in the
  // file: the entry is moved to it.
  EXPECT_EQ(Text(ObjectOf(doc, 4)), "(four)");
  EXPECT_EQ(Text(ObjectOf(doc, 5)), "(five)");
  // Of two entries at one position the lower number gets no bytes; the
  // higher one gets them, and they must start with its own header.
  EXPECT_EQ(ObjectOf(doc, 12)->SpyType(), '0');
  EXPECT_EQ(ObjectOf(doc, 13)->SpyType(), '0');
  EXPECT_EQ(doc.FindObj(99), nullptr);
  EXPECT_EQ(doc.FindObj(5)->Obj()->IndObjNum(), 5);
  // Generations are not compared.
  TPDFIndRef* ref = doc.Structure()->NewIndirectRef(5, 1);
  EXPECT_EQ(Text(ref->Obj()), "(five)");
  EXPECT_EQ(doc.GetObjectSource(5), "(five)");
  // The source is empty both for an entry that got no bytes and for a number that is not listed,
  // so the result does not tell the two apart.
  EXPECT_EQ(doc.GetObjectSource(12), "");
  EXPECT_EQ(doc.GetObjectSource(99), "");
}

// Taken literally, the table would make the free entry object 1 and give object 1's offset to
// number 2, so the root reference would lead nowhere. The numbers are shifted back without a
// repair scan.
TEST(DocumentObjects, FirstSubsectionOneNumberTooHigh) {
  std::string bytes = OnePage().Build();
  const size_t table = bytes.find("xref\n0 4\n");
  ASSERT_NE(table, std::string::npos);
  // The header names 1 where it should name 0: every entry one number too high.
  bytes.replace(table, 9, "xref\n1 4\n");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(bytes, u""), RADOLoadResult::lrOkay);
  EXPECT_FALSE(doc.Repaired());
  EXPECT_EQ(doc.PageCount(), 1);
  EXPECT_EQ(ObjectOf(doc, 1)->IndObjNum(), 1);
  EXPECT_EQ(static_cast<TPDFDictionary*>(ObjectOf(doc, 3))->DictType(), "Page");
}

// The newest section marks object 7 free, yet its Prev leads to the table that has it in use, and
// that older definition is the one found.
TEST(DocumentObjects, AnOlderDefinitionBehindAFreeEntry) {
  testsupport::PdfBuilder pdf = OnePage();
  pdf.SetObject(7, "(seven)");
  std::string bytes = pdf.Build();
  const std::string startxref = bytes.substr(bytes.rfind("startxref\n") + 10);
  const long prev = std::stol(startxref);
  const long update = static_cast<long>(bytes.size());
  bytes += "xref\n7 1\n0000000000 00001 f\r\ntrailer\n<< /Size 8 /Root 1 0 R /Prev " + std::to_string(prev) +
           " >>\nstartxref\n" + std::to_string(update) + "\n%%EOF\n";
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(bytes, u""), RADOLoadResult::lrOkay);
  EXPECT_EQ(Text(ObjectOf(doc, 7)), "(seven)");
}

// Catalog 1 and pages 2 in object stream 10, page 3 outside; the only
// cross-reference is stream 11.
std::string ObjectStreamFile(const std::string& Startxref) {
  const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
  const std::string pages = "<< /Type /Pages /Count 1 /Kids [3 0 R] >>";
  // The index holds pairs of object number and offset, the offsets counted from First. The catalog
  // is 33 bytes long and one space follows it, so object 2 starts at 34; the index "1 0 2 34 " is
  // then 9 bytes, the value of First.
  const std::string index = "1 0 2 " + std::to_string(catalog.size() + 1) + " ";
  const std::string members = index + catalog + " " + pages;
  std::string out = "%PDF-1.5\n";
  const size_t at3 = out.size();
  out += "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>\nendobj\n";
  const size_t at10 = out.size();
  out += "10 0 obj\n<< /Type /ObjStm /N 2 /First " + std::to_string(index.size()) + " /Length " +
         std::to_string(members.size()) + " >>\nstream\n" + members + "\nendstream\nendobj\n";
  const size_t at11 = out.size();
  // Packs one row in the widths of /W [1 4 2], high byte first. Object 3 at offset 9 becomes 1,
  // then 0 0 0 9, then 0 0.
  auto field = [](int Type, size_t Value, int Index) {
    std::string row(1, static_cast<char>(Type));
    for (int shift = 24; shift >= 0; shift -= 8) row += static_cast<char>((Value >> shift) & 0xFF);
    row += static_cast<char>(Index >> 8);
    row += static_cast<char>(Index & 0xFF);
    return row;
  };
  // A row's place is its object number, so the six zero rows fill 4 to 9 and keep 10 and 11 in
  // place. In rows of type 2 the fields are the object stream's number and the position in it.
  // Twelve rows match the Size of 12 and take 84 bytes.
  std::string rows = field(0, 0, 0) + field(2, 10, 0) + field(2, 10, 1) + field(1, at3, 0);
  rows += field(0, 0, 0) + field(0, 0, 0) + field(0, 0, 0) + field(0, 0, 0) + field(0, 0, 0) + field(0, 0, 0);
  rows += field(1, at10, 0) + field(1, at11, 0);
  out += "11 0 obj\n<< /Type /XRef /Size 12 /W [1 4 2] /Root 1 0 R /Length " + std::to_string(rows.size()) +
         " >>\nstream\n" + rows + "\nendstream\nendobj\n";
  out += "startxref\n" + (Startxref.empty() ? std::to_string(at11) : Startxref) + "\n%%EOF\n";
  return out;
}

TEST(DocumentObjects, ObjectStreamMembers) {
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(ObjectStreamFile(""), u""), RADOLoadResult::lrOkay);
  EXPECT_FALSE(doc.Repaired());
  EXPECT_EQ(doc.PageCount(), 1);
  EXPECT_TRUE(doc.FindObj(1)->Compact());
  EXPECT_EQ(doc.PageTree()->PageWidth(), 200);
  EXPECT_EQ(static_cast<TPDFDictionary*>(ObjectOf(doc, 2))->IntValue("Count", 0), 1);
}

TEST(DocumentObjects, BrokenObjectStreamMembersReadAsNull) {
  testsupport::PdfBuilder pdf = OnePage();
  // Member 5 is named 6 in the index; 8 lies in a stream that is not an
  // object stream; 9 lies in itself.
  pdf.SetStream(4, "/Type /ObjStm /N 1 /First 4", "6 0 (five)");
  pdf.SetObject(7, "<< /Type /Whatever >>");
  std::string bytes = pdf.Build();
  // The builder writes a classic table; a cross-reference stream on top marks 5 and 8 as members.
  const std::string startxref = bytes.substr(bytes.rfind("startxref\n") + 10);
  std::string rows;
  auto row = [&rows](int Type, int Field2, int Field3) {
    rows += static_cast<char>(Type);
    rows += static_cast<char>(Field2);
    rows += static_cast<char>(Field3);
  };
  // One byte per field is enough, as the numbers stay small. The rows place 5 in stream 4, 8 in
  // object 7 and 9 in object 9, each at position 0.
  row(2, 4, 0);
  row(2, 7, 0);
  row(2, 9, 0);
  const size_t at = bytes.size();
  // Index pairs give a first number and a count, so the three rows go to 5, 8 and 9 alone; Prev
  // leads to the table for the other objects. Object 20 has no row and is reached through
  // startxref.
  bytes += "20 0 obj\n<< /Type /XRef /Size 21 /W [1 1 1] /Index [5 1 8 1 9 1] /Root 1 0 R /Prev " +
           std::to_string(std::stol(startxref)) + " /Length " + std::to_string(rows.size()) + " >>\nstream\n" + rows +
           "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(bytes, u""), RADOLoadResult::lrOkay);
  EXPECT_EQ(ObjectOf(doc, 5)->SpyType(), '0');
  EXPECT_EQ(ObjectOf(doc, 8)->SpyType(), '0');
  EXPECT_EQ(ObjectOf(doc, 9)->SpyType(), '0');
}

TEST(DocumentRepair, DamagedCrossReferencesStillOpen) {
  testsupport::PdfBuilder four;
  four.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  four.SetObject(2, "<< /Type /Pages /Count 4 /Kids [3 0 R 4 0 R 5 0 R 6 0 R] >>");
  four.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] >>");
  four.SetObject(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
  four.SetObject(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 600] >>");
  four.SetObject(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 700 800] >>");
  four.SetTrailer("/Root 1 0 R");
  const std::string whole = four.Build();
  // The cut drops objects 5 and 6, the table and the trailer. Node 2 still lists four kids, and
  // the repaired document must count all of them.
  const std::string cut = Cut(whole, "5 0 obj");

  std::string prevLoop = OnePage().Build();
  const std::string startxref = prevLoop.substr(prevLoop.rfind("startxref\n") + 10);
  // Prev names the very table it belongs to, so following it without a check would never end. The
  // trailer grows behind the table, and startxref stays right.
  prevLoop.replace(prevLoop.find("/Root 1 0 R"), 11, "/Root 1 0 R /Prev " + std::to_string(std::stol(startxref)));

  std::string lostRoot = OnePage().Build();
  lostRoot.replace(lostRoot.find("/Root 1 0 R"), 11, "/Root 9 0 R");

  struct Case {
    const char* Name;
    std::string Bytes;
    int32_t Pages;
  };
  // In the last case 300 line feeds and a header of 9 bytes replace the first 9 bytes of the
  // build, so each object lies 300 bytes behind its listed offset.
  const Case cases[] = {
      {"Prev loop", prevLoop, 1},
      {"root not a dictionary", lostRoot, 1},
      {"cut after page 2", cut, 4},
      {"object streams, broken startxref", ObjectStreamFile("99999"), 1},
      {"shifted offsets", std::string(300, '\n') + "%PDF-1.4\n" + OnePage().Build().substr(9), 1},
  };
  for (const Case& c : cases) {
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(c.Bytes, u""), RADOLoadResult::lrOkay) << c.Name;
    EXPECT_TRUE(doc.Repaired()) << c.Name;
    EXPECT_EQ(doc.PageCount(), c.Pages) << c.Name;
  }
  // A startxref short of its section, inside the stream before it, leaves the stream whole.
  testsupport::PdfBuilder streamed = OnePage();
  streamed.SetObject(4, "<< /Length 12 >>\nstream\nstream bytes\nendstream");
  std::string early = streamed.Build();
  // Three bytes into "endstream" begins its "stream" part, so startxref points into the end mark
  // of object 4 and at no section.
  const size_t inside = early.rfind("endstream") + 3;
  early.replace(early.rfind("startxref\n") + 10, std::string::npos, std::to_string(inside) + "\n%%EOF\n");
  TPDFDocument streamDoc;
  ASSERT_EQ(streamDoc.LoadFromString(early, u""), RADOLoadResult::lrOkay);
  EXPECT_EQ(StreamData(streamDoc, 4), "stream bytes");

  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(cut, u""), RADOLoadResult::lrOkay);
  TPDFPageTree& tree = *doc.PageTree();
  tree.SetPage(1);
  EXPECT_EQ(tree.PageWidth(), 100);
  EXPECT_EQ(tree.PageHeight(), 200);
  tree.SetPage(2);
  EXPECT_EQ(tree.PageWidth(), 300);
  EXPECT_EQ(tree.PageHeight(), 400);
}

TEST(DocumentCatalog, RootInfoAndPages) {
  TPDFDocument doc;
  EXPECT_EQ(doc.PagesDict(), nullptr);
  EXPECT_EQ(doc.FindPage(doc.Structure()->NewIndirectRef(3, 0)), 0);
  ASSERT_EQ(doc.LoadFromString(OnePage().Build(), u""), RADOLoadResult::lrOkay);
  EXPECT_EQ(doc.RootDict()->DictType(), "Catalog");
  EXPECT_EQ(doc.PagesDict()->DictType(), "Pages");
  EXPECT_FALSE(doc.IsTaggedPDF());
  EXPECT_EQ(doc.FindPage(doc.Structure()->NewIndirectRef(3, 0)), 1);
  EXPECT_EQ(doc.FindPage(doc.Structure()->NewIndirectRef(2, 0)), 0);
  // A missing information dictionary is made as a new object.
  const int32_t before = doc.ObjCount();
  // The trailer names no Info, so the first call makes the dictionary and adds one object, and the
  // second gives the same pointer. Size must follow the new number.
  TPDFDictionary* info = doc.InfoDict();
  EXPECT_EQ(doc.ObjCount(), before + 1);
  EXPECT_EQ(doc.InfoDict(), info);
  EXPECT_EQ(doc.Trailer()->IntValue("Size", 0), doc.MaxObjNum());
}

TEST(DocumentCatalog, BlankDocumentAndItsID) {
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  // Pages, page, catalog, information dictionary, and the drawing layer the
  // page tree gives the selected page.
  EXPECT_EQ(doc.ObjCount(), 5);
  EXPECT_EQ(doc.PageCount(), 1);
  // Size is one above the highest number: objects 1 to 5 give 6, which is also the number
  // NewStream hands out further down.
  EXPECT_EQ(doc.Trailer()->IntValue("Size", 0), 6);
  EXPECT_EQ(doc.Version(), "1.4");
  EXPECT_EQ(doc.PageTree()->PageWidth(), 612);
  EXPECT_EQ(doc.PageTree()->PageHeight(), 792);
  EXPECT_EQ(doc.FindPage(doc.Structure()->NewIndirectRef(2, 0)), 1);
  TPDFArray* id = doc.GetID();
  ASSERT_EQ(id->Count(), 2);
  ASSERT_EQ(id->GetItem(0)->SpyType(), 's');
  EXPECT_EQ(static_cast<TPDFString*>(id->GetItem(0))->AsString().size(), 16u);
  // Both parts of the identifier are one shared object, compared by pointer, and a later GetID
  // gives back the same array instead of a new one.
  EXPECT_EQ(id->GetItem(0), id->GetItem(1));
  EXPECT_EQ(doc.GetID(), id);
  const int32_t stream = doc.NewStream("<< /Type /Test >>", "data");
  EXPECT_EQ(stream, 6);
  EXPECT_EQ(StreamData(doc, stream), "data");
  EXPECT_EQ(static_cast<TPDFStream*>(ObjectOf(doc, stream))->Dictionary()->DictType(), "Test");
}

TEST(DocumentCatalog, LinearizationDictionary) {
  testsupport::PdfBuilder pdf = OnePage();
  // Object 1 now holds the linearization dictionary, so the catalog moves to 4 and the trailer
  // must name it there.
  pdf.SetObject(1, "<< /Linearized 1 /L 1000 >>");
  pdf.SetObject(4, "<< /Type /Catalog /Pages 2 0 R /MarkInfo << /Marked true >> >>");
  pdf.SetTrailer("/Root 4 0 R");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(pdf.Build(), u""), RADOLoadResult::lrOkay);
  EXPECT_TRUE(doc.Linearized());
  EXPECT_TRUE(doc.IsTaggedPDF());
  TPDFDocument plain;
  ASSERT_EQ(plain.LoadFromString(OnePage().Build(), u""), RADOLoadResult::lrOkay);
  EXPECT_FALSE(plain.Linearized());
}

}  // namespace
