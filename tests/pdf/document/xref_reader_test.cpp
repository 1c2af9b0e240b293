/*
 * Assembles small PDFs byte by byte and checks which entries, trailers and positions the
 * cross-reference reader reports for them. PdfAssembler returns the offset of each piece it
 * appends, and the tests use those offsets both inside the tables and as expected values, so
 * objects are appended before the section that lists them. Read connects the reader's callbacks to
 * a Reading, whose vectors keep the order of the calls. That order is part of what is tested: a
 * section's own entries come first, then its XRefStm, then its Prev. Broken and hostile files must
 * end with a plain failure or a bounded number of entries.
 */
#include "pdf/document/xref_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/core/flate.h"
#include "platform/runtime/stream.h"
#include "tests/support/pdf_assembler.h"

using pdf::TPDFXRefReader;
using testsupport::ClassicEntry;
using testsupport::PdfAssembler;
using testsupport::StreamBody;
using testsupport::StreamEntry;

namespace {

// The fields stand in the order of the OnXRefItem arguments, so a callback can be stored as it
// comes. The defaulted comparison lets a test compare a whole vector of entries at once.
struct Item {
  int32_t o;
  int64_t n;
  int32_t g;
  char t;
  bool operator==(const Item&) const = default;
};

// Lets GoogleTest print an entry as readable numbers when two lists differ.
std::ostream& operator<<(std::ostream& os, const Item& i) {
  return os << "(" << i.o << " " << i.n << " " << i.g << " '" << i.t << "')";
}

struct Reading {
  bool ok = false;
  bool loop = false;
  bool hybrid = false;
  std::vector<Item> items;
  std::vector<std::string> trailers;
  // The positions passed to OnXRefRead, in order. A section that fails is reported again with its
  // start negated, so the last value shows where reading gave up.
  std::vector<int64_t> reads;
};

// Reads the file's cross-reference from Start, or from its startxref when Start is -1.
Reading Read(const std::string& file, int64_t start = -1) {
  platform::TMemoryStream stream;
  stream.LoadFromString(file);
  TPDFXRefReader reader(stream);
  Reading r;
  // The callbacks must be set before ReadXRef, which reports through them while it reads. They
  // write into the local result, which outlives the reader's use of it.
  reader.OnXRefItem = [&](int32_t o, int64_t n, int32_t g, char t) { r.items.push_back({o, n, g, t}); };
  reader.OnXRefTrailer = [&](const std::string& t) { r.trailers.push_back(t); };
  reader.OnXRefRead = [&](int64_t pos) { r.reads.push_back(pos); };
  // A start of 0 or more is used as given, even a wrong one, which is how tests aim the reader at
  // bad positions.
  r.ok = reader.ReadXRef(start >= 0 ? start : reader.FindXRefPos());
  r.loop = reader.LoopDetected();
  r.hybrid = reader.Hybrid();
  return r;
}

int64_t FindXRefPos(const std::string& file) {
  platform::TMemoryStream stream;
  stream.LoadFromString(file);
  return TPDFXRefReader(stream).FindXRefPos();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Objects 1, 2, 7 and 8, an older table with subsections 0-2 and 7-8, and an
// update of object 2 whose table names the older one as Prev.
struct TwoRevisions {
  std::string file;
  int64_t o1, o2, o7, o8, o2b, x1, x2;
};

// The line ending is appended to the 18 characters of each entry, so "\r\n" gives the standard 20
// bytes and "\n" gives 19.
TwoRevisions BuildTwoRevisions(const std::string& eol) {
  TwoRevisions t;
  PdfAssembler a;
  t.o1 = a.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  t.o2 = a.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  t.o7 = a.Object(7, "(seven)");
  t.o8 = a.Object(8, "(eight)");
  // Object 8 is listed with generation 1 and all other objects in use with 0, so a generation that
  // gets lost or shifted shows up in the comparison.
  t.x1 = a.Append("xref\n0 3\n" + ClassicEntry(0, 65535, 'f', eol) + ClassicEntry(t.o1, 0, 'n', eol) +
                  ClassicEntry(t.o2, 0, 'n', eol) + "7 2\n" + ClassicEntry(t.o7, 0, 'n', eol) +
                  ClassicEntry(t.o8, 1, 'n', eol) + "trailer\n<< /Size 9 /Root 1 0 R >>\n");
  a.StartXRef(t.x1);
  // The second copy of object 2 goes behind the first revision, as an incremental update does, and
  // its offset is the one the newer table lists.
  t.o2b = a.Object(2, "<< /Type /Pages /Kids [] /Count 0 /Changed true >>");
  t.x2 = a.Append("xref\n2 1\n" + ClassicEntry(t.o2b, 0, 'n', eol) + "trailer\n<< /Size 9 /Root 1 0 R /Prev " +
                  std::to_string(t.x1) + " >>\n");
  a.StartXRef(t.x2);
  t.file = a.Text();
  return t;
}

}  // namespace

TEST(XRefReader, ClassicTablesWithSubsectionsAndPrevChain) {
  struct Case {
    const char* name;
    std::string eol;
    int64_t startShift;
  };
  // 19-byte entries read without drift; a start 5 bytes before "xref" still finds it.
  for (const Case& c : {Case{"20-byte entries", "\r\n", 0}, Case{"19-byte entries", "\n", 0},
                        Case{"start before keyword", " \n", -5}}) {
    SCOPED_TRACE(c.name);
    const TwoRevisions t = BuildTwoRevisions(c.eol);
    ASSERT_EQ(FindXRefPos(t.file), t.x2);
    // Only the start passed in is shifted; the file itself stays correct, as the check of its
    // startxref above shows.
    const Reading r = Read(t.file, t.x2 + c.startShift);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.loop);
    EXPECT_FALSE(r.hybrid);
    // Object 2 is reported twice, the new offset first. The reader does not drop the older entry,
    // so whoever collects the entries has to let the first one win.
    const std::vector<Item> expected = {{2, t.o2b, 0, 'n'}, {0, 0, 65535, 'f'}, {1, t.o1, 0, 'n'},
                                        {2, t.o2, 0, 'n'},  {7, t.o7, 0, 'n'},  {8, t.o8, 1, 'n'}};
    EXPECT_EQ(r.items, expected);
    ASSERT_EQ(r.trailers.size(), 2u);
    EXPECT_TRUE(Contains(r.trailers[0], "/Prev"));
    EXPECT_TRUE(Contains(r.trailers[1], "/Root 1 0 R"));
    // The first position is the one asked for, including the shift, and not the place where the
    // keyword was found.
    EXPECT_EQ(r.reads, (std::vector<int64_t>{t.x2 + c.startShift, t.x1}));
  }
}

TEST(XRefReader, FindXRefPosReadsTheLastStartXRef) {
  const std::string body = "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n";
  struct Case {
    const char* name;
    std::string file;
    int64_t expected;
  };
  // A position of 0 stands for failure: a number with trailing letters is refused as a whole, and
  // both startxref and an end marker are needed. The marker may be cut short, and blanks or a
  // comment may stand around the number. Of two revisions the last counts, so 456 is found and not
  // 9.
  const Case cases[] = {
      {"plain", body + "startxref\n123\n%%EOF\n", 123},
      {"blanks after the marker", body + "startxref\n123\n%%EOF\r\n   ", 123},
      {"truncated marker", body + "startxref\n123\n%%EO", 123},
      {"comment after the number", body + "startxref\r\n123 % offset\r\n%%EOF", 123},
      {"blank line before the marker", body + "startxref\n123\n\n%%EOF\n", 123},
      {"number far before the marker", body + "startxref\n123\n" + std::string(3000, ' ') + "\n%%EOF", 123},
      {"marker far before the end", body + "startxref\n123\n%%EOF\n" + std::string(5000, '\n'), 123},
      {"two revisions", body + "startxref\n9\n%%EOF\n" + body + "startxref\n456\n%%EOF\n", 456},
      {"not a number", body + "startxref\n12x\n%%EOF\n", 0},
      {"no end marker", body + "startxref\n123\n", 0},
      {"no startxref", body + "%%EOF\n", 0},
      {"empty file", "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FindXRefPos(c.file), c.expected) << c.name;
}

TEST(XRefReader, CrossReferenceStreamWithIndexAndAllEntryTypes) {
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "flate with PNG predictor" : "uncompressed");
    PdfAssembler a;
    const int64_t o1 = a.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    const int64_t o2 = a.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    // The stream lists itself as object 12, so its offset has to be known before its data is
    // built. Nothing may be appended between here and that object.
    const int64_t x = a.Size();
    const std::vector<int> w = {1, 2, 1};
    // Six entries meet an Index of [0 3 10 1 11 2], which numbers them 0, 1, 2, 10, 11 and 12. The
    // type 2 entry {2, 12, 3} means index 3 in object stream 12. Type 7 is unknown and is reported
    // as a blank with zeros, yet it still uses up number 11.
    const std::string entries = StreamEntry(w, {0, 0, 255}) + StreamEntry(w, {1, uint64_t(o1), 0}) +
                                StreamEntry(w, {1, uint64_t(o2), 0}) + StreamEntry(w, {2, 12, 3}) +
                                StreamEntry(w, {7, 9, 9}) + StreamEntry(w, {1, uint64_t(x), 0});
    std::string dict = "/Type /XRef /Size 14 /W [1 2 1] /Index [0 3 10 1 11 2] /Root 1 0 R";
    std::string data = entries;
    if (compressed) {
      // The widths 1 + 2 + 1 make rows of 4 bytes, hence Columns 4. The predictor puts one more
      // byte before each row, which must be removed before the entries are split.
      dict += " /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >>";
      data = pdf::FlateEncodeString(testsupport::PngUpRows(entries, 4));
    }
    a.Object(12, StreamBody(dict, data));
    a.StartXRef(x);
    const Reading r = Read(a.Text());
    EXPECT_TRUE(r.ok);
    const std::vector<Item> expected = {{0, 0, 255, 'f'}, {1, o1, 0, 'n'}, {2, o2, 0, 'n'},
                                        {10, 12, 3, 'c'}, {11, 0, 0, ' '}, {12, x, 0, 'n'}};
    // The same list is expected for both forms, since compression must not affect the entries.
    EXPECT_EQ(r.items, expected);
    ASSERT_EQ(r.trailers.size(), 1u);
    EXPECT_TRUE(Contains(r.trailers[0], "/Root 1 0 R"));
    EXPECT_EQ(r.reads, std::vector<int64_t>{x});
  }
}

TEST(XRefReader, CrossReferenceStreamFieldWidths) {
  // Without an Index the numbers run from 0. A type field of width 0 means in use. Values keep
  // their low 32 bits and are read as signed, so 80000000 hex becomes -2147483648 and 100000005
  // hex becomes 5. In the short entry the bytes 01 01 give type 1 and a high offset byte of 1; the
  // missing low byte reads as 0, which makes 256.
  struct Case {
    const char* name;
    std::string dict;
    std::string data;
    std::vector<Item> expected;
  };
  // clang-format off
  const Case cases[] = {
      {"no type field: all in use, generation 0", "/Size 3 /W [0 3 0]",
       StreamEntry({3}, {10}) + StreamEntry({3}, {20}) + StreamEntry({3}, {30}),
       {{0, 10, 0, 'n'}, {1, 20, 0, 'n'}, {2, 30, 0, 'n'}}},
      {"4-byte offset from 2^31 is negative", "/Size 1 /W [1 4 1]", StreamEntry({1, 4, 1}, {1, 0x80000000u, 0}),
       {{0, -2147483647 - 1, 0, 'n'}}},
      {"8-byte fields keep the low 32 bits", "/Size 1 /W [1 8 2]",
       StreamEntry({1, 8, 2}, {1, 0x0000000100000005ull, 7}), {{0, 5, 7, 'n'}}},
      {"a short last entry reads zeros", "/Size 2 /W [1 2 1]", StreamEntry({1, 2, 1}, {1, 40, 0}) + "\x01\x01",
       {{0, 40, 0, 'n'}, {1, 256, 0, 'n'}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfAssembler a;
    // The returned offset of the object is also the start of the section, as a cross-reference
    // stream is an ordinary object.
    const int64_t x = a.Object(1, StreamBody("/Type /XRef " + c.dict, c.data));
    a.StartXRef(x);
    const Reading r = Read(a.Text());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.items, c.expected);
  }
}

TEST(XRefReader, HybridFileReadsTableThenXRefStmThenPrev) {
  for (const bool dagPrev : {false, true}) {
    // With dagPrev the hidden stream names the same Prev as the table: that
    // older section is met twice without a loop and read once.
    SCOPED_TRACE(dagPrev ? "stream with Prev" : "stream without Prev");
    PdfAssembler a;
    const int64_t o1 = a.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    const int64_t o2 = a.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    const int64_t x1 = a.Append("xref\n0 3\n" + ClassicEntry(0, 65535, 'f') + ClassicEntry(o1, 0, 'n') +
                                ClassicEntry(o2, 0, 'n') + "trailer\n<< /Size 3 /Root 1 0 R >>\n");
    a.StartXRef(x1);
    const int64_t o3 = a.Object(3, "(three)");
    // Listed only in the hidden stream, while object 3 is listed only in the table. A reader that
    // skipped either section would miss one of them.
    const int64_t o4 = a.Object(4, "(four)");
    const int64_t xs = a.Object(5, StreamBody("/Type /XRef /Size 6 /W [1 2 1] /Index [4 1]" +
                                                  (dagPrev ? " /Prev " + std::to_string(x1) : std::string()),
                                              StreamEntry({1, 2, 1}, {1, uint64_t(o4), 0})));
    // The trailer names both Prev and XRefStm, which is what makes the file hybrid.
    const int64_t x2 = a.Append("xref\n3 1\n" + ClassicEntry(o3, 0, 'n') + "trailer\n<< /Size 6 /Root 1 0 R /Prev " +
                                std::to_string(x1) + " /XRefStm " + std::to_string(xs) + " >>\n");
    a.StartXRef(x2);
    const Reading r = Read(a.Text());
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.loop);
    EXPECT_TRUE(r.hybrid);
    // The hidden stream's entry for object 4 comes before the entries of the older table, so it
    // takes precedence over older data.
    const std::vector<Item> expected = {
        {3, o3, 0, 'n'}, {4, o4, 0, 'n'}, {0, 0, 65535, 'f'}, {1, o1, 0, 'n'}, {2, o2, 0, 'n'}};
    EXPECT_EQ(r.items, expected);
    // One trailer for each of the three sections, also when two of them name the same Prev.
    EXPECT_EQ(r.trailers.size(), 3u);
    EXPECT_EQ(r.reads, (std::vector<int64_t>{x2, xs, x1}));
  }
}

TEST(XRefReader, PrevAndXRefStmLoopsAreDetected) {
  struct Case {
    const char* name;
    std::string file;
  };
  std::vector<Case> cases;
  {
    PdfAssembler a;
    const int64_t o1 = a.Object(1, "<< /Type /Catalog >>");
    // Taken before the table is appended, because the table has to contain its own offset.
    const int64_t x = a.Size();
    a.Append("xref\n0 2\n" + ClassicEntry(0, 65535, 'f') + ClassicEntry(o1, 0, 'n') +
             "trailer\n<< /Size 2 /Root 1 0 R /Prev " + std::to_string(x) + " >>\n");
    a.StartXRef(x);
    cases.push_back({"table is its own Prev", a.Text()});
  }
  {
    // Two tables naming each other; the Prev values point a few bytes off the
    // keywords, so only the sections themselves show the loop.
    PdfAssembler a;
    const int64_t o1 = a.Object(1, "<< /Type /Catalog >>");
    const std::string trailerA = "trailer\n<< /Size 2 /Root 1 0 R /Prev ";
    const int64_t xa = a.Size();
    // The first table is padded to exactly 200 bytes below, so the offset of the second is known
    // before either is written. The text must stay shorter than 200 bytes, or the resize would cut
    // it.
    const int64_t xb = xa + 200;
    std::string tableA = "xref\n0 2\n" + ClassicEntry(0, 65535, 'f') + ClassicEntry(o1, 0, 'n') + trailerA +
                         std::to_string(xb - 3) + " >>\n";
    tableA.resize(200, ' ');
    a.Append(tableA);
    // This Prev points 2 bytes into the first table's keyword and the other one 3 bytes before the
    // second's, so neither number equals the real start of its section.
    a.Append("xref\n1 1\n" + ClassicEntry(o1, 0, 'n') + trailerA + std::to_string(xa + 2) + " >>\n");
    a.StartXRef(xb);
    cases.push_back({"two tables name each other", a.Text()});
  }
  {
    PdfAssembler a;
    const int64_t x = a.Size();
    a.Object(
        1, StreamBody("/Type /XRef /Size 2 /W [1 2 1] /Prev " + std::to_string(x), StreamEntry({1, 2, 1}, {1, 9, 0})));
    a.StartXRef(x);
    cases.push_back({"stream is its own Prev", a.Text()});
  }
  {
    PdfAssembler a;
    const int64_t o1 = a.Object(1, "<< /Type /Catalog >>");
    // Here the loop goes through XRefStm instead of Prev; both links need the check.
    const int64_t x = a.Size();
    a.Append("xref\n0 2\n" + ClassicEntry(0, 65535, 'f') + ClassicEntry(o1, 0, 'n') +
             "trailer\n<< /Size 2 /Root 1 0 R /XRefStm " + std::to_string(x) + " >>\n");
    a.StartXRef(x);
    cases.push_back({"XRefStm names the table itself", a.Text()});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading r = Read(c.file);
    EXPECT_FALSE(r.ok);
    // The flag separates a loop from other failures, where it stays false.
    EXPECT_TRUE(r.loop);
    // Entries read before the loop was noticed have already been delivered, so a caller must not
    // take entries as a sign of success.
    EXPECT_FALSE(r.items.empty());
  }
}

TEST(XRefReader, BrokenSectionsFail) {
  PdfAssembler a;
  const int64_t o1 = a.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // A well-formed stream object of another type, to show that the reader checks for XRef and does
  // not accept just any stream.
  const int64_t s = a.Object(2, StreamBody("/Type /Metadata", "abc"));
  const std::string base = a.Text();
  struct Case {
    const char* name;
    std::string file;
    int64_t start;
  };
  const std::string table = "xref\n0 2\n" + ClassicEntry(0, 65535, 'f') + ClassicEntry(o1, 0, 'n');
  // The offset at which the table lands once it is appended to base.
  const int64_t x = static_cast<int64_t>(base.size());
  const Case cases[] = {
      {"start inside an object", base, o1 + 20},
      {"start past the end", base, 1 << 30},
      {"start at a stream that is not XRef", base, s},
      {"table without trailer", base + table, x},
      {"trailer without dictionary", base + table + "trailer\n5 0 obj\n", x},
      {"Prev to nowhere", base + table + "trailer\n<< /Size 2 /Prev 3 >>\n", x},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading r = Read(c.file, c.start);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.loop);
    ASSERT_FALSE(r.reads.empty());
    EXPECT_EQ(r.reads.front(), c.start);
    // The failure is reported for the starting section, also when only its Prev is bad: with Prev
    // 3 the table itself reads well, yet the last report is its own start negated.
    EXPECT_EQ(r.reads.back(), -c.start);
  }
}

TEST(XRefReader, HostileCountsAndWidthsAreBoundedByTheData) {
  struct Case {
    const char* name;
    std::string body;
    size_t items;
  };
  // One entry of 4 bytes, in use at offset 9. The counts in the cases follow from how many of
  // these the data holds, not from Size or Index.
  const std::string one = StreamEntry({1, 2, 1}, {1, 9, 0});
  const auto xref = [](const std::string& dict, const std::string& data) {
    return StreamBody("/Type /XRef " + dict, data);
  };
  // The third case has data for two entries but yields one: after object 2147483647 the next
  // number would not fit in 32 bits. Unusable widths and an indirect Length yield no entries at
  // all.
  const Case cases[] = {
      {"Size 2^31 without Index", xref("/Size 2147483647 /W [1 2 1]", one), 1},
      {"huge Index ranges", xref("/Size 5 /W [1 2 1] /Index [0 2147483647 2147483640 99999999999]", one + one), 2},
      {"object numbers past the 32-bit range", xref("/Size 5 /W [1 2 1] /Index [2147483647 3]", one + one), 1},
      {"field wider than 8 bytes", xref("/Size 5 /W [1 100 1]", one), 0},
      {"negative width", xref("/Size 5 /W [1 -2 1]", one), 0},
      {"all widths 0", xref("/Size 2147483647 /W [0 0 0]", one), 0},
      {"indirect Length", "<< /Type /XRef /Size 2 /W [1 2 1] /Length 5 0 R >>\nstream\n" + one + "\nendstream", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfAssembler a;
    const int64_t x = a.Object(1, c.body);
    a.StartXRef(x);
    const Reading r = Read(a.Text());
    // These sections still count as read, and their trailer is delivered, even when no entry could
    // be used.
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.items.size(), c.items);
    EXPECT_EQ(r.trailers.size(), 1u);
  }
  // A Length past the end of the file reads to the end: the bytes after the
  // entries are read as entries too, and nothing beyond the file.
  PdfAssembler a;
  const std::string head = "1 0 obj\n<< /Type /XRef /Size 100 /W [1 2 1] /Length 99999999999 >>\nstream\n";
  const int64_t x = a.Append(head + one + "\nendstream\nendobj\n");
  a.StartXRef(x);
  const Reading r = Read(a.Text());
  EXPECT_TRUE(r.ok);
  // Everything behind the head up to the end of the file, so the endstream line and the startxref
  // part are included.
  const int64_t dataBytes = a.Size() - x - static_cast<int64_t>(head.size());
  // Four bytes make an entry, and a short rest counts as one more, so 41 bytes would give (41 + 3)
  // / 4 = 11. Size 100 must stay above the result, or it would set the limit instead of the data.
  EXPECT_EQ(static_cast<int64_t>(r.items.size()), (dataBytes + 3) / 4);
  EXPECT_EQ(r.items.front(), (Item{0, 9, 0, 'n'}));
}

TEST(XRefReader, HostileClassicCountReadsOnlyWhatIsThere) {
  PdfAssembler a;
  const int64_t o1 = a.Object(1, "<< /Type /Catalog >>");
  const int64_t x = a.Append("xref\n0 2147483647\n" + ClassicEntry(0, 65535, 'f') + ClassicEntry(o1, 0, 'n') +
                             "trailer\n<< /Size 2 /Root 1 0 R >>\n");
  a.StartXRef(x);
  const Reading r = Read(a.Text());
  // Text after the two real entries may be taken for further ones, so only a lower and an upper
  // limit are checked, and not whether the read succeeds.
  ASSERT_GE(r.items.size(), 2u);
  // An entry has at least 18 characters without its line ending, so the file cannot hold more than
  // its size divided by 18.
  EXPECT_LE(r.items.size(), a.Text().size() / 18);
  EXPECT_EQ(r.items[1], (Item{1, o1, 0, 'n'}));
}

TEST(XRefReader, DecompressionBombStopsAtTheEntryBudget) {
  PdfAssembler a;
  // One byte per entry and 16 << 20 zero bytes make 16777216 entries, which compress to a very
  // small file. Size is large enough not to stop the reader first.
  const int64_t x = a.Object(1, StreamBody("/Type /XRef /Size 2147483647 /W [0 1 0] /Filter /FlateDecode",
                                           pdf::FlateEncodeString(std::string(16 << 20, '\0'))));
  a.StartXRef(x);
  const Reading r = Read(a.Text());
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.loop);
  // The budget is computed from the size of the file, not of the unpacked data, and the entries up
  // to it are delivered before the read fails.
  EXPECT_EQ(static_cast<int64_t>(r.items.size()), pdf::XRefEntryBudget(static_cast<int64_t>(a.Text().size())));
}

TEST(XRefReader, LongPrevChains) {
  // Each revision re-lists object 1 and names the previous table.
  const auto build = [](int revisions) {
    PdfAssembler a;
    const int64_t o1 = a.Object(1, "<< /Type /Catalog >>");
    int64_t prev = -1;
    // Each table is linked to the one before it; the first has no Prev and ends the chain. The
    // startxref names the last table, so reading goes through all of them.
    for (int k = 0; k < revisions; ++k) {
      const int64_t x = a.Append("xref\n1 1\n" + ClassicEntry(o1, 0, 'n') + "trailer\n<< /Size 2 /Root 1 0 R" +
                                 (prev >= 0 ? " /Prev " + std::to_string(prev) : std::string()) + " >>\n");
      prev = x;
    }
    a.StartXRef(prev);
    return a.Text();
  };
  const Reading fine = Read(build(300));
  EXPECT_TRUE(fine.ok);
  // Each section holds one entry, so the number of entries equals the number of sections read.
  EXPECT_EQ(fine.items.size(), 300u);
  // A chain longer than any real file's fails (and the caller repairs) instead of exhausting the stack.
  const Reading hostile = Read(build(pdf::kMaxXRefSections + 50));
  EXPECT_FALSE(hostile.ok);
  // All the offsets differ, so this is a limit on length and must not be reported as a loop.
  EXPECT_FALSE(hostile.loop);
  // The sections up to the limit are read and delivered in full; the 50 beyond it add nothing.
  EXPECT_EQ(hostile.items.size(), static_cast<size_t>(pdf::kMaxXRefSections));
}
