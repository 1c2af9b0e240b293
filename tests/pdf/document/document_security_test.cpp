// Encrypted documents made by the test encryptor open with the user and with
// the owner password, and every object is decrypted exactly once.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "pdf/document/document.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/pdf_encryptor.h"

using namespace pdf;
using testsupport::PdfCipher;

namespace {

struct XRefRow {
  int Num;
  int Type;
  long Field2;
  int Field3;
};

// Appends an update section that is a cross-reference stream (object
// StreamNum, listed in its own rows) with one subsection per row.
// Without a startxref in Bytes the stream is the file's only section.
std::string AppendXRefStream(std::string Bytes, int StreamNum, std::vector<XRefRow> Rows, const std::string& Entries) {
  const size_t startxref = Bytes.rfind("startxref\n");
  const std::string prev = startxref == std::string::npos
                               ? ""
                               : " /Prev " + std::to_string(std::stol(Bytes.substr(startxref + 10)));
  const long at = static_cast<long>(Bytes.size());
  Rows.push_back({StreamNum, 1, at, 0});
  std::string index;
  std::string data;
  for (const XRefRow& row : Rows) {
    index += std::to_string(row.Num) + " 1 ";
    data += static_cast<char>(row.Type);
    for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>((row.Field2 >> shift) & 0xFF);
    data += static_cast<char>(row.Field3 >> 8);
    data += static_cast<char>(row.Field3 & 0xFF);
  }
  Bytes += std::to_string(StreamNum) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(StreamNum + 1) +
           " /W [1 4 2] /Index [" + index + "]" + prev + " " + Entries + " /Length " + std::to_string(data.size()) +
           " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  return Bytes;
}

struct EncryptedFile {
  std::string Bytes;
  std::string XRefData;
  // The file before the cross-reference stream was added: one classic table.
  std::string Classic;
  // Where each object of the classic file starts.
  std::vector<XRefRow> Rows;
  std::string TrailerEntries;
};

// Catalog 1, pages 2, page 3 with content 5, a string in 4, the Encrypt
// dictionary 6, an object stream 7 holding object 8, and a cross-reference
// stream 20 on top.
EncryptedFile MakeEncrypted(PdfCipher Cipher) {
  testsupport::EncryptionSetup setup;
  setup.Cipher = Cipher;
  setup.UserPassword = "user";
  setup.OwnerPassword = "owner";
  const testsupport::PdfEncryptor encryptor(setup);
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 5 0 R >>");
  pdf.SetObject(4, "<< /Title " + encryptor.String(4, "Secret title") + " >>");
  encryptor.SetStream(pdf, 5, "", "BT (Hello) Tj ET");
  encryptor.SetStream(pdf, 7, "/Type /ObjStm /N 1 /First 4", "8 0 (member)");
  encryptor.Finish(pdf, 6, "/Root 1 0 R");
  EncryptedFile file;
  file.Classic = pdf.Build();
  for (int num = 1; num <= 7; ++num) file.Rows.push_back({num, 1, pdf.OffsetOf(num), 0});
  file.Rows.push_back({8, 2, 7, 0});
  file.TrailerEntries = "/Root 1 0 R /Encrypt 6 0 R /ID " + encryptor.IdArray();
  file.Bytes = AppendXRefStream(file.Classic, 20, {{8, 2, 7, 0}}, file.TrailerEntries);
  const size_t data = file.Bytes.find(">>\nstream\n", file.Bytes.rfind("20 0 obj")) + 10;
  file.XRefData = file.Bytes.substr(data, file.Bytes.rfind("\nendstream") - data);
  return file;
}

std::string StringOf(TPDFDocument& Doc, int32_t ObjNum, const std::string& Key) {
  auto* dict = static_cast<TPDFDictionary*>(Doc.FindObj(ObjNum)->Obj());
  return dict->StringValue(Key);
}

TEST(DocumentSecurity, EveryKindOpensWithUserAndOwnerPassword) {
  const std::tuple<PdfCipher, const char*, TPDFEncryptionAlgorithm> kinds[] = {
      {PdfCipher::RC4_40, "RC4-40", TPDFEncryptionAlgorithm::eaRC4},
      {PdfCipher::RC4_128, "RC4-128", TPDFEncryptionAlgorithm::eaRC4},
      {PdfCipher::AES128, "AES-128", TPDFEncryptionAlgorithm::eaAES128},
      {PdfCipher::AES256R6, "AES-256", TPDFEncryptionAlgorithm::eaAES256},
  };
  for (const auto& [cipher, name, algorithm] : kinds) {
    SCOPED_TRACE(name);
    const EncryptedFile file = MakeEncrypted(cipher);
    for (const std::u16string password : {u"user", u"owner"}) {
      TPDFDocument doc;
      ASSERT_EQ(doc.LoadFromString(file.Bytes, password), RADOLoadResult::lrOkay);
      EXPECT_EQ(doc.IsUserPassword(), password == u"user");
      EXPECT_EQ(doc.IsOwnerPassword(), password == u"owner");
      EXPECT_FALSE(doc.UserPasswordBlank());
      EXPECT_EQ(doc.Encrypted(), TPDFEncrypted::peEncrypted);
      EXPECT_EQ(doc.Security().Encryption().Algorithm, algorithm);
      EXPECT_FALSE(doc.Repaired());
      EXPECT_EQ(doc.PageCount(), 1);
      EXPECT_EQ(StringOf(doc, 4, "Title"), "Secret title");
      // Read twice: decrypted once only.
      EXPECT_EQ(StringOf(doc, 4, "Title"), "Secret title");
      EXPECT_EQ(static_cast<TPDFStream*>(doc.FindObj(5)->Obj())->Stream(), "BT (Hello) Tj ET");
      // The member was decrypted with its object stream, not again by itself.
      std::string member;
      doc.FindObj(8)->Obj()->Output(member);
      EXPECT_EQ(member, "(member)");
      // Neither the Encrypt dictionary nor the cross-reference stream is decrypted.
      EXPECT_EQ(StringOf(doc, 6, "O"), doc.Security().Encryption().O);
      EXPECT_EQ(static_cast<TPDFStream*>(doc.FindObj(20)->Obj())->Stream(), file.XRefData);
    }
    TPDFDocument doc;
    EXPECT_EQ(doc.LoadFromString(file.Bytes, u"wrong"), RADOLoadResult::lrWrongPassword);
    EXPECT_TRUE(doc.NoPagesDict());
    EXPECT_EQ(doc.PageCount(), 0);
    EXPECT_EQ(doc.LoadFromString(file.Bytes, u""), RADOLoadResult::lrWrongPassword);
  }
}

TEST(DocumentSecurity, AnEmptyUserPasswordOpensWithoutOne) {
  testsupport::EncryptionSetup setup;
  setup.Cipher = PdfCipher::RC4_40;
  setup.OwnerPassword = "owner";
  const testsupport::PdfEncryptor encryptor(setup);
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /Title " + encryptor.String(3, "page") + " >>");
  encryptor.Finish(pdf, 4, "/Root 1 0 R");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(pdf.Build(), u""), RADOLoadResult::lrOkay);
  EXPECT_TRUE(doc.UserPasswordBlank());
  EXPECT_EQ(StringOf(doc, 3, "Title"), "page");
  EXPECT_EQ(doc.LoadFromString(pdf.Build(), u"not it"), RADOLoadResult::lrWrongPassword);
}

TEST(DocumentSecurity, RepairedEncryptedFile) {
  // Startxref lost: the repair scan finds the objects and the trailer, then decrypts.
  std::string bytes = MakeEncrypted(PdfCipher::AES128).Bytes;
  const size_t number = bytes.rfind("startxref\n") + 10;
  bytes.replace(number, bytes.find('\n', number) - number, "99999999");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(bytes, u"user"), RADOLoadResult::lrOkay);
  EXPECT_TRUE(doc.Repaired());
  EXPECT_EQ(StringOf(doc, 4, "Title"), "Secret title");
}

// Overwrites Bytes from From up to To with Fill.
std::string Blanked(std::string Bytes, size_t From, size_t To, char Fill) {
  return Bytes.replace(From, To - From, To - From, Fill);
}

TEST(DocumentSecurity, DamagedEntriesWithAnIntactTrailerOpenWithThePassword) {
  const EncryptedFile file = MakeEncrypted(PdfCipher::AES128);
  const std::string& classic = file.Classic;
  // The entries after the subsection header, up to the trailer.
  const size_t entries = classic.find('\n', classic.rfind("xref\n0 ")) + 1;
  const size_t trailer = classic.rfind("trailer");
  const std::string streamOnly = AppendXRefStream(classic.substr(0, classic.rfind("xref\n0 ")), 20, file.Rows,
                                                  file.TrailerEntries);
  const size_t data = streamOnly.find(">>\nstream\n", streamOnly.rfind("20 0 obj")) + 10;
  const size_t dataEnd = streamOnly.rfind("\nendstream");
  const std::string zeroDigits = Blanked(classic, entries, trailer - 1, '0');
  const size_t root = classic.find("/Root", trailer);
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"table of zero digits", zeroDigits},
      // The catalog is found among the objects, and Encrypt and ID are still taken from the trailer.
      {"trailer without its Root", Blanked(zeroDigits, root, root + 11, ' ')},
      {"table of zero bytes", Blanked(classic, entries, trailer - 1, '\0')},
      {"stream of zero bytes", Blanked(streamOnly, data, dataEnd, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPDFDocument doc;
    const RADOLoadResult opened = doc.LoadFromString(c.Bytes, u"user");
    EXPECT_EQ(opened, RADOLoadResult::lrOkay);
    if (opened != RADOLoadResult::lrOkay) continue;
    EXPECT_TRUE(doc.Repaired());
    EXPECT_EQ(doc.PageCount(), 1);
    EXPECT_EQ(StringOf(doc, 4, "Title"), "Secret title");
    EXPECT_EQ(static_cast<TPDFStream*>(doc.FindObj(5)->Obj())->Stream(), "BT (Hello) Tj ET");
    EXPECT_EQ(doc.LoadFromString(c.Bytes, u"wrong"), RADOLoadResult::lrWrongPassword);
  }
  // Undamaged, the stream-only file opens without the repair scan.
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(streamOnly, u"owner"), RADOLoadResult::lrOkay);
  EXPECT_FALSE(doc.Repaired());
  EXPECT_EQ(StringOf(doc, 4, "Title"), "Secret title");
}

}  // namespace
