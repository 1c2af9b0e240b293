/*
 * Checks the scan that recovers objects and a trailer from a PDF file by reading its bytes,
 * without using the cross-reference table. A test assembles a file in memory and keeps the offsets
 * the assembler returns, Scan feeds the text to an analyser, and Objects or Trailer gives the
 * result to compare. The object list covers headers found in the file and members of object
 * streams, with one entry per object number. The trailer is either taken from the file or built
 * from the objects, so many expected trailers depend on which objects the same file holds.
 */
#include "pdf/document/raw_analyser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_objects.h"
#include "pdf/core/structure.h"
#include "pdf/document/xref_reader.h"
#include "platform/runtime/stream.h"
#include "tests/support/pdf_assembler.h"

using pdf::RADORawAnalyser;
using testsupport::ObjectStreamBody;
using testsupport::PdfAssembler;
using testsupport::StreamBody;

namespace {

// One entry of the analyser's list. The defaulted comparison lets whole vectors be checked at
// once, so the order of the list is tested along with its content.
struct Found {
  int32_t obj;
  int32_t gen;
  int64_t location;
  bool operator==(const Found&) const = default;
};

// Lets GoogleTest print an entry readably when a comparison fails. It is found through the
// namespace of Found, so the two must stay in the same one.
std::ostream& operator<<(std::ostream& os, const Found& f) {
  return os << "(" << f.obj << " " << f.gen << " @" << f.location << ")";
}

// The stream is gone when this returns, so whatever the tests read afterwards has to be held by
// the analyser itself.
void Scan(const std::string& file, RADORawAnalyser& analyser) {
  platform::TMemoryStream stream;
  stream.LoadFromString(file);
  analyser.LoadFromStream(stream);
}

std::vector<Found> Objects(const RADORawAnalyser& a) {
  std::vector<Found> out;
  for (int32_t i = 0; i < a.ObjectCount(); ++i) out.push_back({a.GetObjNum(i), a.GetGenNum(i), a.GetLocation(i)});
  return out;
}

// The trailer text parsed as the document parses it; entries written as PDF syntax.
std::string TrailerEntry(const RADORawAnalyser& a, const std::string& key) {
  pdf::TPDFStructure s;
  const pdf::TPDFDictionary* dict = pdf::DictionaryOf(s.Decode(a.Trailer()));
  // A distinct text for a trailer that does not parse keeps it apart from a missing key, which
  // gives "". Without it, the checks that a key is absent would pass on a broken trailer.
  if (dict == nullptr) return "<not a dictionary>";
  const pdf::TPDFObject* value = dict->FindValueByKeyName(key, false);
  if (value == nullptr) return "";
  std::string text;
  value->Output(text);
  return text;
}

}  // namespace

TEST(RawAnalyser, FindsObjectHeadersAndTheLastTrailer) {
  PdfAssembler a;
  const int64_t o1 = a.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  const int64_t o2 = a.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  // The string holds the word endobj and a real endobj follows, so both must be passed over;
  // generation 3 shows that the second number is read as well.
  const int64_t o12 = a.Append("12 3 obj (after endobj and LF)\nendobj\n");
  // This trailer has a Root too, so only its position makes it lose to the one appended below.
  a.Append("xref\nthis table is damaged\ntrailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n9\n%%EOF\n");
  const std::string lastTrailer =
      "<< /Size 13 /Root 1 0 R /Info << /Title (Direct) >>"
      " /Encrypt << /Filter /Standard /V 1 /O (x>>y) >> >>";
  a.Append("trailer\n" + lastTrailer + "\nstartxref\n9\n%%EOF\n");

  // The cross-reference cannot be read; the scan takes over.
  platform::TMemoryStream stream;
  stream.LoadFromString(a.Text());
  pdf::TPDFXRefReader reader(stream);
  EXPECT_FALSE(reader.ReadXRef(reader.FindXRefPos()));

  RADORawAnalyser scan;
  Scan(a.Text(), scan);
  EXPECT_EQ(Objects(scan), (std::vector<Found>{{1, 0, o1}, {2, 0, o2}, {12, 3, o12}}));
  // The whole dictionary, direct dictionaries and a ">>" inside a string included.
  EXPECT_EQ(scan.Trailer(), lastTrailer);
  const std::string debug = scan.Debug();
  const std::string os = std::to_string(std::count(a.Text().begin(), a.Text().end(), 'o'));
  EXPECT_EQ(debug.rfind(os + " \"o\" characters in the file\r\n", 0), 0u) << debug;
  EXPECT_NE(debug.find("Object (12 3 obj) found at " + std::to_string(o12) + "\r\n"), std::string::npos) << debug;
  // The closing count covers the three headers only; the "obj" inside each endobj is left out of
  // it.
  EXPECT_TRUE(debug.ends_with("\r\n3 \"obj\" tokens in the file\r\n")) << debug;
}

TEST(RawAnalyser, TrailerWithARootIsPreferred) {
  struct Case {
    const char* name;
    std::string file;
    std::string trailer;
  };
  const std::string catalog = "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  // A trailer with a Root wins even if a later one has none. Next comes a trailer built around the
  // catalog, and only then the text of a trailer without Root. In a built one, Size is the highest
  // object number plus one: object 1 alone gives 2, although the trailers say 3. Encrypt and ID
  // come from the last place that has them, so 6 0 R beats 5 0 R and the final trailer, which has
  // neither, does not drop them. The texts must match exactly, spacing and key order included.
  const Case cases[] = {
      // A linearized file: the first-page trailer names the Root, the last one does not.
      {"first-page trailer",
       "%PDF-1.4\n" + catalog + "trailer\n<< /Size 3 /Root 1 0 R /Prev 900 >>\n" +
           "2 0 obj\n(x)\nendobj\ntrailer\n<< /Size 3 >>\n",
       "<< /Size 3 /Root 1 0 R /Prev 900 >>"},
      {"catalog rather than a trailer without Root", "%PDF-1.4\n" + catalog + "trailer\n<< /Size 3 >>\n",
       "<< /Size 2 /Root 1 0 R >>"},
      {"trailer without Root and nothing else", "%PDF-1.4\ntrailer\n<< /Size 3 /Encrypt 5 0 R >>\n",
       "<< /Size 3 /Encrypt 5 0 R >>"},
      // An encrypted file stays encrypted: the last Encrypt and ID in the file go with the catalog.
      {"catalog with the Encrypt and ID of a trailer without Root",
       "%PDF-1.4\n" + catalog + "trailer\n<< /Size 3 /Encrypt 5 0 R /ID [<01> <02>] >>\n" +
           "trailer\n<< /Size 3 /Encrypt 6 0 R /ID [<03> <04>] >>\ntrailer\n<< /Size 3 >>\n",
       "<< /Size 2 /Root 1 0 R /Encrypt 6 0 R /ID [ <03> <04> ] >>"},
      {"catalog with the Encrypt and ID of a cross-reference stream",
       "%PDF-1.4\n" + catalog + "trailer\n<< /Size 3 /Encrypt 5 0 R /ID [<01> <02>] >>\n" + "2 0 obj\n" +
           StreamBody("/Type /XRef /Size 3 /W [1 2 1] /Encrypt << /V 1 >> /ID [<05> <06>]", "") + "\nendobj\n",
       "<< /Size 3 /Root 1 0 R /Encrypt <<\n/V 1\n>>\n /ID [ <05> <06> ] >>"},
      {"keyword without dictionary", "%PDF-1.4\ntrailer\n", ""},
      {"dictionary never closed", "%PDF-1.4\ntrailer\n<< /Size 3 /Root 1 0 R", ""},
  };
  for (const Case& c : cases) {
    RADORawAnalyser scan;
    Scan(c.file, scan);
    EXPECT_EQ(scan.Trailer(), c.trailer) << c.name;
  }
}

TEST(RawAnalyser, HeaderRecognition) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Found> expected;
  };
  // Nine bytes long, so a header directly behind it has location 9, the offset of its object
  // number.
  const std::string h = "%PDF-1.4\n";
  // A header needs white space before the object number, which is why one at offset 0 is not
  // found, and white space before obj. Runs of blanks and line ends between the parts are
  // accepted. A number that does not fit still yields an entry, with -1 as its object number,
  // rather than hiding the object.
  const Case cases[] = {
      {"spaces and line ends between the parts", h + "1  0 \r\n obj\n", {{1, 0, 9}}},
      {"number at the very start of the file", "1 0 obj\n", {}},
      {"no white space before the object number", h + "x1 0 obj\n", {}},
      {"no white space before obj", h + "1 0obj\n", {}},
      {"endobj is no header", h + "1 0 obj 5 endobj\n", {{1, 0, 9}}},
      {"one number only", h + "/A 7 obj\n", {}},
      {"number too long for an integer", h + "99999999999 0 obj\n", {{-1, 0, 9}}},
      {"cut before b and j", h + "1 0 o", {}},
  };
  for (const Case& c : cases) {
    RADORawAnalyser scan;
    Scan(c.text, scan);
    EXPECT_EQ(Objects(scan), c.expected) << c.name;
  }
}

TEST(RawAnalyser, TrailerFromTheLastCrossReferenceStream) {
  PdfAssembler a;
  a.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  a.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  // This earlier stream names a Root that is not in the file, and object 4 is a catalog nearer the
  // end than object 1. Root 1 0 R can therefore come only from the dictionary of object 5. The
  // data is garbage, so the dictionary alone has to be enough.
  a.Object(3, StreamBody("/Type /XRef /Size 4 /Root 9 0 R /W [1 2 1]", "garbage"));
  a.Object(4, "<< /Type /Catalog /Pages 2 0 R >>");
  a.Object(5, StreamBody("/Type /XRef /Size 6 /Root 1 0 R /Info 4 0 R /ID [<01> <02>] /W [1 2 1] /Index [0 6]"
                         " /Filter /FlateDecode /DecodeParms << /Predictor 12 >> /Prev 99",
                         "garbage"));
  a.Append("startxref\n9\n%%EOF\n");
  RADORawAnalyser scan;
  Scan(a.Text(), scan);
  EXPECT_EQ(scan.ObjectCount(), 5);
  EXPECT_EQ(TrailerEntry(scan, "Root"), "1 0 R");
  EXPECT_EQ(TrailerEntry(scan, "Info"), "4 0 R");
  EXPECT_EQ(TrailerEntry(scan, "Size"), "6");
  EXPECT_FALSE(TrailerEntry(scan, "ID").empty());
  // Entries that describe the stream, its table layout or an older section must not be carried
  // over into the trailer.
  for (const char* key : {"Type", "W", "Index", "Length", "Filter", "DecodeParms", "Prev"})
    EXPECT_EQ(TrailerEntry(scan, key), "") << key;
}

TEST(RawAnalyser, TrailerBuiltFromCatalogAndInfo) {
  PdfAssembler a;
  a.Object(5, "<< /Type /Catalog /Pages 6 0 R >>");
  a.Object(6, "<< /Type /Pages /Kids [] /Count 0 >>");
  a.Object(7, "<< /Producer (me) /Title (Report) >>", 2);
  // An outline item and an annotation carry a Title too; they are no information dictionary.
  a.Object(8, "<< /Title (Chapter) /Parent 9 0 R >>");
  a.Object(3, "<< /Subtype /Text /Title (Note) >>");
  RADORawAnalyser scan;
  Scan(a.Text(), scan);
  // Size is 9 because the highest object number is 8, and the Info reference takes generation 2
  // from the header of object 7. Objects 8 and 3 lie behind it in the file, so picking the last
  // dictionary with a Title would give the wrong one.
  EXPECT_EQ(scan.Trailer(), "<< /Size 9 /Root 5 0 R /Info 7 2 R >>");

  PdfAssembler noInfo;
  noInfo.Object(1, "<< /Type /Catalog >>");
  RADORawAnalyser scan2;
  Scan(noInfo.Text(), scan2);
  EXPECT_EQ(scan2.Trailer(), "<< /Size 2 /Root 1 0 R >>");

  PdfAssembler nothing;
  nothing.Object(1, "<< /Type /Pages >>");
  RADORawAnalyser scan3;
  Scan(nothing.Text(), scan3);
  // With no catalog and no trailer there is nothing to build from, and the result stays empty.
  EXPECT_EQ(scan3.Trailer(), "");
}

TEST(RawAnalyser, IndexesObjectStreamMembers) {
  for (const bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "plain");
    PdfAssembler a;
    const int64_t o3 = a.Object(3, ObjectStreamBody({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                                     {2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>"},
                                                     {6, "<< /Producer (p) >>"}},
                                                    compress));
    const int64_t o4 = a.Object(4, "<< /Type /Page /Parent 2 0 R >>");
    RADORawAnalyser scan;
    Scan(a.Text(), scan);
    // Members follow their stream, at location 0 with generation 0.
    EXPECT_EQ(Objects(scan), (std::vector<Found>{{3, 0, o3}, {1, 0, 0}, {2, 0, 0}, {6, 0, 0}, {4, 0, o4}}));
    for (int32_t i = 0; i < scan.ObjectCount(); ++i) {
      // Entries 1 to 3 are the members of stream 3. Their index counts from 0 within the stream,
      // so entry 3, object 6, has index 2.
      const bool member = i >= 1 && i <= 3;
      EXPECT_EQ(scan.GetCompact(i), member) << i;
      EXPECT_EQ(scan.GetObjStrNum(i), member ? 3 : 0) << i;
      EXPECT_EQ(scan.GetObjStrIndex(i), member ? i - 1 : 0) << i;
    }
    EXPECT_EQ(scan.Trailer(), "<< /Size 7 /Root 1 0 R /Info 6 0 R >>");
  }
}

TEST(RawAnalyser, CopyNearestTheEndWins) {
  PdfAssembler a;
  a.Object(1, "<< /Type /Catalog /Version /1.4 >>");
  const int64_t o2 = a.Object(2, "(old two)");
  const int64_t o5 = a.Object(5, ObjectStreamBody({{2, "(two in a stream)"}, {3, "(old three)"}}, true));
  const int64_t o1b = a.Object(1, "<< /Type /Catalog /Version /1.7 >>");
  const int64_t o3b = a.Object(3, "(three)", 1);
  a.Append("trailer\n<< /Size 6 /Root 1 0 R >>\n");
  RADORawAnalyser scan;
  Scan(a.Text(), scan);
  // Each number keeps only its last copy, and the list follows the positions of the copies kept.
  // Object 2 comes from the stream because that lies behind the plain one, while object 3 from the
  // same stream gives way to the later plain copy, although that has another generation.
  EXPECT_EQ(Objects(scan), (std::vector<Found>{{5, 0, o5}, {2, 0, 0}, {1, 0, o1b}, {3, 1, o3b}}));
  EXPECT_TRUE(scan.GetCompact(1));
  EXPECT_GT(o5, o2);
  EXPECT_EQ(scan.Trailer(), "<< /Size 6 /Root 1 0 R >>");
}

TEST(RawAnalyser, GettersOutsideTheListGiveZero) {
  RADORawAnalyser scan;
  Scan("%PDF-1.4\n1 0 obj\nnull\nendobj\n", scan);
  // With exactly one entry, index 1 below is the first one past the end.
  ASSERT_EQ(scan.ObjectCount(), 1);
  for (const int32_t i : {-1, 1, 1000}) {
    EXPECT_EQ(scan.GetObjNum(i), 0);
    EXPECT_EQ(scan.GetGenNum(i), 0);
    EXPECT_EQ(scan.GetLocation(i), 0);
    EXPECT_FALSE(scan.GetCompact(i));
    EXPECT_EQ(scan.GetObjStrNum(i), 0);
    EXPECT_EQ(scan.GetObjStrIndex(i), 0);
  }
  RADORawAnalyser empty;
  Scan("", empty);
  EXPECT_EQ(empty.ObjectCount(), 0);
  EXPECT_EQ(empty.Trailer(), "");
}

TEST(RawAnalyser, HostileObjectStreams) {
  struct Case {
    const char* name;
    std::string body;
    int32_t members;
  };
  const std::string text = "1 0 2 5 (a) (b)";
  // First is 8 because the number pairs "1 0 2 5 " take eight bytes. The members found are limited
  // by the pairs really present, so an N of 2000000000 still gives two. An unusable First, offset,
  // pair or filter gives none, while a wrong Length or a missing endstream does not stop the
  // members from being read.
  const Case cases[] = {
      {"N far beyond the pairs", StreamBody("/Type /ObjStm /N 2000000000 /First 8", text), 2},
      {"First past the data", StreamBody("/Type /ObjStm /N 2 /First 99999", text), 0},
      {"negative First", StreamBody("/Type /ObjStm /N 2 /First -4", text), 0},
      {"offsets past the data", StreamBody("/Type /ObjStm /N 2 /First 29", "1 900 2 99999999999999999999 (a)"), 0},
      {"pairs that are not numbers", StreamBody("/Type /ObjStm /N 2 /First 8", "1 x 2 5 (a) (b)"), 0},
      {"Length past the end", "<< /Type /ObjStm /N 2 /First 8 /Length 99999999 >>\nstream\n" + text + "\nendstream", 2},
      {"no endstream", "<< /Type /ObjStm /N 2 /First 8 >>\nstream\n" + text, 2},
      {"undecodable data", StreamBody("/Type /ObjStm /N 2 /First 8 /Filter /FlateDecode", text), 0},
  };
  for (const Case& c : cases) {
    PdfAssembler a;
    a.Object(7, c.body);
    RADORawAnalyser scan;
    Scan(a.Text(), scan);
    // The 1 is the stream object itself, which stays in the list even when its content is
    // unusable.
    EXPECT_EQ(scan.ObjectCount(), 1 + c.members) << c.name;
  }
}
