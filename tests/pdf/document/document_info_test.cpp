/*
 * Exercises reading and writing the document information entries and reading the XMP metadata
 * stream. Each test loads a small PDF built in memory, most with object 40 replaced to hold the
 * entries or the metadata. Values are compared both as stored bytes and as decoded UTF-16, which
 * shows the encoding chosen as well as the text.
 */
#include "pdf/document/document_info.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "tests/pdf/document/catalog_fixture.h"

using namespace pdf;
using catalogtest::FlatPages;
using catalogtest::Load;

namespace {

TEST(DocumentInfo, InformationByNumberInBothEncodings) {
  testsupport::PdfBuilder pdf = FlatPages(1, "");
  // Octal 204 is byte 0x84, the em dash U+2014 in PDFDocEncoding. FEFF marks big-endian UTF-16, so
  // 0420 is U+0420; FFFE marks little-endian, so 4100 is "A".
  pdf.SetObject(40,
                "<< /Author (Ann \\204 Lee) /Title <FEFF0054006900740065006C00200420> /Subject <FFFE4100> "
                "/Keywords 41 0 R /Creator 42 0 R /Producer /NotAString "
                "/CreationDate (D:20240102030405Z) /ModDate (D:20240506) >>");
  pdf.SetObject(41, "(indirect words)");
  pdf.SetStream(42, "", "Streamed creator");
  pdf.SetTrailer("/Root 1 0 R /Info 40 0 R");
  auto doc = Load(pdf);
  // The position is the key: 0 is the PDF version, 1 to 8 follow the order of the entries above.
  // Producer holds a name, not a string, and reads as empty; dates come back unparsed.
  const std::u16string expected[] = {u"1.7", u"Ann \u2014 Lee",    u"Titel \u0420",
                                     u"A",   u"indirect words",    u"Streamed creator",
                                     u"",    u"D:20240102030405Z", u"D:20240506"};
  for (int32_t key = 0; key <= 8; ++key) EXPECT_EQ(GetInformation(*doc, key), expected[key]) << key;
  EXPECT_EQ(GetInformation(*doc, 9), u"");
  EXPECT_EQ(GetInformation(*doc, -1), u"");
  EXPECT_EQ(GetRawInfo(*doc, "Title").substr(0, 2), "\xFE\xFF");
}

TEST(DocumentInfo, MissingInfoGetsAnEmptyDictionary) {
  auto doc = Load(FlatPages(1, ""));
  EXPECT_EQ(GetInformation(*doc, 1), u"");
  // Passing false returns the reference itself instead of its target, which shows that the trailer
  // holds /Info indirectly.
  TPDFIndRef* info = IndRefOf(doc->Trailer()->FindValueByKeyName("Info", false));
  ASSERT_NE(info, nullptr);
  const TPDFDictionary* dict = DictionaryOf(info->Obj());
  ASSERT_NE(dict, nullptr);
  EXPECT_EQ(dict->Count(), 0);
}

TEST(DocumentInfo, SetInfoStoresTextStrings) {
  testsupport::PdfBuilder pdf = FlatPages(1, "");
  // The entries start as an indirect string, an indirect stream and a direct array, with Producer
  // absent, so SetInfo meets four different starting points.
  pdf.SetObject(40, "<< /Title 41 0 R /Subject 42 0 R /Keywords [1 2] >>");
  pdf.SetObject(41, "(old)");
  pdf.SetStream(42, "", "old subject");
  pdf.SetTrailer("/Root 1 0 R /Info 40 0 R");
  auto doc = Load(pdf);
  SetInfo(*doc, "Title", u"New \u2014 title", TPDFStorageMode::smStream);
  SetInfo(*doc, "Subject", u"\u041F", TPDFStorageMode::smString);
  SetInfo(*doc, "Keywords", u"plain", TPDFStorageMode::smCompressedStream);
  SetInfo(*doc, "Producer", u"made", TPDFStorageMode::smString);
  // An indirect string is changed in place; a stream is emptied and replaced.
  EXPECT_EQ(StringOf(doc->FindObj(41)->Obj())->AsString(), "New \x84 title");
  EXPECT_EQ(StreamOf(doc->FindObj(42)->Obj())->Stream(), "");
  // U+041F has no PDFDocEncoding byte, so the text is stored as big-endian UTF-16 after its mark;
  // the em dash in Title still fitted one byte.
  EXPECT_EQ(GetRawInfo(*doc, "Subject"), std::string("\xFE\xFF\x04\x1F", 4));
  // Title and Keywords were set with stream modes, yet all four entries resolve to strings.
  for (const char* key : {"Title", "Subject", "Keywords", "Producer"}) {
    EXPECT_EQ(doc->InfoDict()->FindValueByKeyName(key, true)->SpyType(), 's') << key;
  }
  EXPECT_EQ(GetInfo(*doc, "Title"), u"New \u2014 title");
  EXPECT_EQ(GetInfo(*doc, "Keywords"), u"plain");
  EXPECT_EQ(GetInfo(*doc, "Producer"), u"made");
}

TEST(DocumentInfo, MetadataStreamOnlyWhenTypedXml) {
  struct Case {
    std::string Dict;
    std::string Expected;
  };
  // Both spellings, /Subtype and /SubType, are accepted, but /Type /Metadata is required too. The
  // stream data is the same in each case, so the dictionary alone decides.
  const Case cases[] = {
      {"/Type /Metadata /Subtype /XML", "<x:xmpmeta/>"},
      {"/Type /Metadata /SubType /XML", "<x:xmpmeta/>"},
      {"/Type /Metadata /Subtype /Other", ""},
      {"/Subtype /XML", ""},
  };
  for (const Case& c : cases) {
    testsupport::PdfBuilder pdf = FlatPages(1, "/Metadata 40 0 R");
    pdf.SetStream(40, c.Dict, "<x:xmpmeta/>");
    auto doc = Load(pdf);
    EXPECT_EQ(GetMetadata(*doc), c.Expected) << c.Dict;
  }
  auto doc = Load(FlatPages(1, ""));
  EXPECT_EQ(GetMetadata(*doc), "");
}

}  // namespace
