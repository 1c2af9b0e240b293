/*
 * Runs TSmartPDFReader over PDF text composed in memory, so that offsets, cross-reference entries
 * and stream lengths can be bent one at a time. The text comes from PdfBuilder, or is joined by
 * hand where the table itself is the subject, and goes into a ReaderOver, which opens it on
 * construction. Results are then read through ErrorCode, the trailer lookups and GetObject.
 * Passing nullptr to GetObject uses the reader's own cache; passing a structure makes that
 * structure the owner of the result.
 */
#include "pdf/api/smart_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/core/object_cast.h"
#include "tests/support/pdf_builder.h"

namespace pdf {
namespace {

// A reader over Bytes that owns its stream.
struct ReaderOver {
  // Members are initialised in declaration order, so Stream must stay declared before Reader,
  // which is bound to *Stream. Destruction runs the other way and the reader goes first. Load is
  // static because it runs before any member exists.
  explicit ReaderOver(const std::string& Bytes) : Stream(Load(Bytes)), Reader(*Stream) {}
  static std::unique_ptr<platform::TMemoryStream> Load(const std::string& Bytes) {
    auto stream = std::make_unique<platform::TMemoryStream>();
    stream->LoadFromString(Bytes);
    return stream;
  }
  std::unique_ptr<platform::TMemoryStream> Stream;
  TSmartPDFReader Reader;
};

std::string MinimalPdf(const std::string& Header) {
  testsupport::PdfBuilder pdf;
  pdf.SetHeader(Header);
  pdf.SetObject(1, "<< /Type /Catalog >>");
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

// Appends an update section that gives object Num the body Body.
std::string WithUpdate(const std::string& Base, int Num, const std::string& Body) {
  // Base must already hold a startxref line; 10 is the length of that word and its newline. The
  // search runs from the end, so with several sections /Prev names the newest one and updates can
  // be stacked.
  const size_t startxref = Base.rfind("startxref\n") + 10;
  const std::string prev = Base.substr(startxref, Base.find('\n', startxref) - startxref);
  std::string out = Base;
  const size_t offset = out.size();
  out += std::to_string(Num) + " 0 obj\n" + Body + "\nendobj\n";
  const size_t xref = out.size();
  char entry[32];
  // A classic table entry is exactly 20 bytes: ten offset digits, a space, five generation digits,
  // a space, the letter and a two-byte line end.
  std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", offset);
  // The new section lists one object only, and /Size 9 is fixed, so Num has to stay below 9.
  out += "xref\n" + std::to_string(Num) + " 1\n" + entry + "trailer\n<< /Size 9 /Root 1 0 R /Prev " + prev +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

TEST(SmartReader, Header) {
  struct Case {
    std::string Header;
    TSmartPDFErrorCode Error;
    std::string Version;
  };
  // A version that is no number still opens, with an empty Version, while 1.2.3 is rejected as a
  // header. Text before the marker is accepted.
  const Case cases[] = {
      {"%PDF-1.4\n", TSmartPDFErrorCode::ecNone, "1.4"},
      {"%!PS-Adobe-3.0 PDF-1.3\n", TSmartPDFErrorCode::ecNone, "1.3"},
      {"%PDF-x\n", TSmartPDFErrorCode::ecNone, ""},
      {"junk\n%PDF-2.0\n", TSmartPDFErrorCode::ecNone, "2.0"},
      {"%PDF-1.2.3\n", TSmartPDFErrorCode::ecBadHeader, ""},
      {"%PFD-1.4\n", TSmartPDFErrorCode::ecBadHeader, ""},
  };
  for (const Case& c : cases) {
    ReaderOver r(MinimalPdf(c.Header));
    EXPECT_EQ(r.Reader.ErrorCode(), c.Error) << c.Header;
    if (c.Error == TSmartPDFErrorCode::ecNone) {
      EXPECT_EQ(r.Reader.Version(), c.Version) << c.Header;
    }
  }
  // A header beyond the first 1024 bytes is not looked for.
  ReaderOver late(MinimalPdf(std::string(1100, ' ') + "%PDF-1.4\n"));
  EXPECT_EQ(late.Reader.ErrorCode(), TSmartPDFErrorCode::ecBadHeader);
  // No startxref, or one that leads nowhere.
  std::string noXRef = MinimalPdf("%PDF-1.4\n");
  noXRef.resize(noXRef.rfind("startxref"));
  EXPECT_EQ(ReaderOver(noXRef).Reader.ErrorCode(), TSmartPDFErrorCode::ecBadTrailer);
  // Offset 3 falls on the F of the header, where no cross-reference section starts.
  EXPECT_EQ(ReaderOver("%PDF-1.4\nstartxref\n3\n%%EOF\n").Reader.ErrorCode(), TSmartPDFErrorCode::ecBadTrailer);
}

TEST(SmartReader, ObjectsBySection) {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "(old)");
  pdf.SetObject(4, "(last)");
  pdf.SetTrailer("/Root 1 0 R /Info 9 0 R");
  ReaderOver r(WithUpdate(pdf.Build(), 2, "(new)"));
  ASSERT_EQ(r.Reader.ErrorCode(), TSmartPDFErrorCode::ecNone);
  // The newest section wins.
  EXPECT_EQ(StringOf(r.Reader.GetObject(2, nullptr))->AsString(), "new");
  // The last object of the file reads up to its end.
  EXPECT_EQ(StringOf(r.Reader.GetObject(4, nullptr))->AsString(), "last");
  // Free, missing and out-of-range numbers give nothing.
  for (int32_t n : {0, 3, 9, 100, -1}) EXPECT_EQ(r.Reader.GetObject(n, nullptr), nullptr) << n;
  // Trailer entries come from the older trailer when the newest lacks them.
  EXPECT_NE(r.Reader.FindDict("Root"), nullptr);
  EXPECT_EQ(r.Reader.FindDictRef("Root")->ObjNum, 1);
  // Only the older trailer has /Info, and it refers to object 9, which neither section defines, so
  // the lookup ends in null.
  EXPECT_EQ(r.Reader.FindDict("Info"), nullptr);
}

TEST(SmartReader, TableNumberedOneTooHigh) {
  const std::string head = "%PDF-1.4\n";
  const std::string obj = "1 0 obj\n(one)\nendobj\n";
  const size_t xref = head.size() + obj.size();
  char line[32];
  std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", head.size());
  // The object starts at byte 9, and its own text says number 1, but the table lists it third, as
  // number 2. The entry with generation 65535, normally number 0, sits at 1. Object 1 must still
  // be found. The trailer has no /Root, and opening reports no error all the same.
  const std::string file = head + obj + "xref\n0 3\n0000000000 00000 f\r\n0000000000 65535 f\r\n" + line +
                           "trailer\n<< /Size 3 >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  ReaderOver r(file);
  ASSERT_EQ(r.Reader.ErrorCode(), TSmartPDFErrorCode::ecNone);
  EXPECT_EQ(StringOf(r.Reader.GetObject(1, nullptr))->AsString(), "one");
}

TEST(SmartReader, StreamExtent) {
  struct Case {
    std::string Dict;
    std::string Expected;
    bool Exact;
  };
  const std::string data = "0123456789abcdefghij";
  const Case cases[] = {
      {"<< /Length 20 >>", data, true},
      // Too short: extended to the keyword, line end included.
      {"<< /Length 10 >>", data + "\n", true},
      {"<< /Length 5 0 R >>", data, true},
      // Beyond the object's text: all of it from the data's start.
      {"<< /Length 500 >>", data + "\nendstream\n", false},
  };
  for (const Case& c : cases) {
    testsupport::PdfBuilder pdf;
    pdf.SetObject(1, "<< /Type /Catalog >>");
    pdf.SetObject(4, c.Dict + "\nstream\n" + data + "\nendstream");
    pdf.SetObject(5, "20");
    pdf.SetTrailer("/Root 1 0 R");
    ReaderOver r(pdf.Build());
    const TPDFStream* stream = StreamOf(r.Reader.GetObject(4, nullptr));
    ASSERT_NE(stream, nullptr) << c.Dict;
    // Comparing only the start lets the /Length 500 case leave open what follows the endstream
    // line; the other cases also need full equality below.
    EXPECT_EQ(stream->Stream().substr(0, c.Expected.size()), c.Expected) << c.Dict;
    if (c.Exact) {
      EXPECT_EQ(stream->Stream(), c.Expected) << c.Dict;
    }
  }
}

TEST(SmartReader, LengthThatNeedsItselfEnds) {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog >>");
  // The length refers to the very stream being parsed, so resolving it asks for object 4 again.
  // The fetch has to end, and without a stream.
  pdf.SetObject(4, "<< /Length 4 0 R >>\nstream\nabcdefghijklmnop\nendstream");
  pdf.SetTrailer("/Root 1 0 R");
  ReaderOver r(pdf.Build());
  EXPECT_EQ(StreamOf(r.Reader.GetObject(4, nullptr)), nullptr);
}

// An object stream 5 holding objects 2 and 3, and object 6 in the file.
std::string ObjStmPdf(const std::string& Pairs, const std::string& Members, const std::string& Extra = "") {
  const std::string head = "%PDF-1.5\n";
  std::string body;
  std::string offsets[7];
  // The offset is noted before the text is appended, so it points at the object's number. Object 1
  // lands at 9, right after the header, and object 5 at 45.
  const auto add = [&](int Num, const std::string& Text) {
    offsets[Num] = std::to_string(head.size() + body.size());
    body += std::to_string(Num) + " 0 obj\n" + Text + "\nendobj\n";
  };
  add(1, "<< /Type /Catalog >>");
  const std::string data = Pairs + Members;
  // /First is the size of the pair list, so the offsets in Pairs count from the start of Members.
  // Extra directly follows the length digits and needs a leading space.
  add(5, "<< /Type /ObjStm /N 2 /First " + std::to_string(Pairs.size()) + " /Length " + std::to_string(data.size()) +
             Extra + " >>\nstream\n" + data + "\nendstream");
  const size_t xref = head.size() + body.size();
  std::string xrefData;
  // Writes one row for /W [1 2 1]: a type byte, two bytes with the high one first, and a last
  // byte. Offset 45 of type 1 becomes 01 00 2D 00. Offsets must fit in 16 bits. Without /Index,
  // rows count up from object 0, so their order matters.
  const auto row = [&](int Type, int Field2, int Field3) {
    xrefData += static_cast<char>(Type);
    xrefData += static_cast<char>(Field2 >> 8);
    xrefData += static_cast<char>(Field2 & 255);
    xrefData += static_cast<char>(Field3);
  };
  row(0, 0, 255);
  row(1, std::stoi(offsets[1]), 0);
  row(2, 5, 0);
  row(2, 5, 1);
  row(0, 0, 0);
  row(1, std::stoi(offsets[5]), 0);
  row(2, 5, 5);  // object 6: an index the stream does not have
  const std::string xrefObj = "7 0 obj\n<< /Type /XRef /Size 8 /W [1 2 1] /Root 1 0 R /Length " +
                              std::to_string(xrefData.size()) + " >>\nstream\n" + xrefData + "\nendstream\nendobj\n";
  return head + body + xrefObj + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

TEST(SmartReader, CompressedObjects) {
  {
    // The pairs put object 2 at offset 0 and object 3 at offset 6, just past "(two) ". Neither has
    // a file offset of its own, hence the position of -1.
    ReaderOver r(ObjStmPdf("2 0 3 6 ", "(two) (three)"));
    ASSERT_EQ(r.Reader.ErrorCode(), TSmartPDFErrorCode::ecNone);
    EXPECT_TRUE(r.Reader.HasXRefStream());
    EXPECT_TRUE(r.Reader.IsCompact(2));
    EXPECT_EQ(StringOf(r.Reader.GetObject(2, nullptr))->AsString(), "two");
    EXPECT_EQ(StringOf(r.Reader.GetObject(3, nullptr))->AsString(), "three");
    EXPECT_EQ(r.Reader.GetObject(6, nullptr), nullptr);
    EXPECT_EQ(r.Reader.GetObjectPosition(2), -1);
  }
  // A pair naming another object number gives nothing.
  ReaderOver wrong(ObjStmPdf("2 0 9 6 ", "(two) (three)"));
  EXPECT_NE(wrong.Reader.GetObject(2, nullptr), nullptr);
  EXPECT_EQ(wrong.Reader.GetObject(3, nullptr), nullptr);
}

TEST(SmartReader, CacheKeepsTheLatestHundred) {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog >>");
  for (int n = 2; n <= 102; ++n) pdf.SetObject(n, std::to_string(n));
  pdf.SetTrailer("/Root 1 0 R");
  ReaderOver r(pdf.Build());
  TPDFObject* first = r.Reader.GetObject(2, nullptr);
  TPDFObject* second = r.Reader.GetObject(3, nullptr);
  // This hit does not renew object 2: it is still the one dropped later, although object 3 was
  // used less recently. Eviction follows the order of loading, not of use.
  EXPECT_EQ(r.Reader.GetObject(2, nullptr), first);
  for (int n = 4; n <= 102; ++n) r.Reader.GetObject(n, nullptr);
  // The 101st distinct object dropped the first; the second stays cached.
  EXPECT_EQ(r.Reader.GetObject(3, nullptr), second);
  EXPECT_NE(r.Reader.GetObject(2, nullptr), first);
  // With a caller's structure every fetch parses afresh into it.
  TPDFStructure mine;
  TPDFObject* fresh = r.Reader.GetObject(3, &mine);
  EXPECT_NE(fresh, second);
  EXPECT_EQ(fresh->Owner(), &mine);
}

}  // namespace
}  // namespace pdf
