// Encrypted documents made by the test encryptor open with the user and with
// the owner password, and every object is decrypted exactly once.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "pdf/document/aes.h"
#include "pdf/document/document.h"
#include "pdf/document/security_handler.h"
#include "pdf/document/security_keys.h"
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
  // The scan met the object stream before the key was known; its member is
  // found once the file is open.
  ASSERT_NE(doc.FindObj(8), nullptr);
  EXPECT_EQ(doc.GetObjectSource(8), "(member)");
}

TEST(DocumentSecurity, BytesAddedBeforeObjectsLeaveTheirOffsetsOff) {
  // An edit that added bytes before the page and moved startxref with the
  // table, but kept the table's offsets: read from there, the content stream
  // and the Encrypt dictionary would begin and end inside their neighbours.
  const std::string classic = MakeEncrypted(PdfCipher::AES128).Classic;
  const auto moved = [](std::string Bytes, size_t At, const std::string& Added) {
    Bytes.insert(At, Added);
    const size_t number = Bytes.rfind("startxref\n") + 10;
    const long startxref = std::stol(Bytes.substr(number));
    const long shift = At < static_cast<size_t>(startxref) ? static_cast<long>(Added.size()) : 0;
    return Bytes.replace(number, Bytes.find('\n', number) - number, std::to_string(startxref + shift));
  };
  const size_t line = classic.find('\n', classic.rfind("xref\n0 ")) + 1 + 3 * 20;
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Told;
  } cases[] = {
      {"bytes before the page", moved(classic, classic.find("3 0 obj"), "% 1 0 obj edited\n"),
       "5 cross-reference offsets do not lead to their objects; 5 taken from where the objects' headers are"},
      // Every entry after it moves to the next number, and the last one drops out of the table.
      {"a line of the table doubled", moved(classic, line, classic.substr(line, 20)),
       "4 cross-reference offsets do not lead to their objects; 4 taken from where the objects' headers are"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(c.Bytes, u"user"), RADOLoadResult::lrOkay);
    EXPECT_FALSE(doc.Repaired());
    EXPECT_EQ(doc.PageCount(), 1);
    EXPECT_EQ(static_cast<TPDFStream*>(doc.FindObj(5)->Obj())->Stream(), "BT (Hello) Tj ET");
    EXPECT_EQ(StringOf(doc, 4, "Title"), "Secret title");
    ASSERT_FALSE(doc.Warnings().Items().empty());
    EXPECT_EQ(doc.Warnings().Items().front().Message, c.Told);
  }
}

// Stream data encrypted as object Num of Encryptor's file with Plain as the
// last blocks stand, padding and all, followed by Extra.
std::string SealedAsIs(const testsupport::PdfEncryptor& Encryptor, PdfCipher Cipher, int Num, const std::string& Plain,
                       const std::string& Extra) {
  const std::string key = Cipher == PdfCipher::AES128 ? LegacyObjectKey(Encryptor.FileKey(), Num, 0, true)
                                                      : Encryptor.FileKey();
  const std::string iv(16, '\x5c');
  return iv + AESCBCEncrypt(key, iv, Plain) + Extra;
}

TEST(DocumentSecurity, StreamsWithDamagedAESPaddingKeepWhatDecrypts) {
  const std::string content = "BT (Hello) Tj ET";  // one block
  const struct {
    const char* Name;
    std::string Plain;
    std::string Extra;
    const char* Warning;
  } damages[] = {
      {"no padding", content, "", "stream data has a damaged AES padding; the data before it is kept"},
      {"a damaged filler byte", content + std::string(14, '\x10') + std::string("\x00\x10", 2), "",
       "stream data has a damaged AES padding; the data before it is kept"},
      {"bytes after the last block", content + std::string(16, '\x10'), "\r\n\r",
       "stream data ends inside an AES block; what the whole blocks decrypt to is kept"},
  };
  for (const PdfCipher cipher : {PdfCipher::AES128, PdfCipher::AES256R6}) {
    for (const auto& damage : damages) {
      SCOPED_TRACE(damage.Name);
      testsupport::EncryptionSetup setup;
      setup.Cipher = cipher;
      setup.UserPassword = "user";
      const testsupport::PdfEncryptor encryptor(setup);
      testsupport::PdfBuilder pdf;
      pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
      pdf.SetObject(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
      pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R >>");
      pdf.SetStream(4, "", SealedAsIs(encryptor, cipher, 4, damage.Plain, damage.Extra));
      encryptor.Finish(pdf, 5, "/Root 1 0 R");
      TPDFDocument doc;
      ASSERT_EQ(doc.LoadFromString(pdf.Build(), u"user"), RADOLoadResult::lrOkay);
      EXPECT_EQ(static_cast<TPDFStream*>(doc.FindObj(4)->Obj())->Stream(), content);
      ASSERT_EQ(doc.Warnings().Items().size(), 1u);
      EXPECT_EQ(doc.Warnings().Items()[0].Message, damage.Warning);
    }
  }
}

// Dict with the hex string after Key replaced by Bytes bytes of 0xAB.
std::string WithEntry(std::string Dict, const std::string& Key, size_t Bytes) {
  const size_t at = Dict.find("/" + Key + " <");
  const size_t open = at + Key.size() + 2;
  return Dict.replace(open, Dict.find('>', open) + 1 - open, testsupport::HexToken(std::string(Bytes, '\xAB')));
}

std::string Replaced(std::string Text, const std::string& From, const std::string& To) {
  return Text.replace(Text.find(From), From.size(), To);
}

TEST(DocumentSecurity, NoPasswordIsAskedForWhereNoneCanOpenTheFile) {
  const auto dictionary = [](PdfCipher Cipher) {
    testsupport::EncryptionSetup setup;
    setup.Cipher = Cipher;
    setup.UserPassword = "user";
    setup.OwnerPassword = "owner";
    return testsupport::PdfEncryptor(setup).EncryptDictionary();
  };
  const std::string rc4 = dictionary(PdfCipher::RC4_128);
  const std::string aes = dictionary(PdfCipher::AES128);
  const std::string r6 = dictionary(PdfCipher::AES256R6);
  const std::string unknown = "encryption not understood; nothing can be decrypted";
  const std::string none = "no password can open the file: ";
  const struct {
    const char* Name;
    std::string Dict;
    RADOLoadResult Expected;
    // The last warning of the load, empty for none.
    std::string Told;
  } cases[] = {
      {"revision 99", Replaced(aes, "/R 4", "/R 99"), RADOLoadResult::lrUnknownEncryption, unknown},
      {"another handler", Replaced(rc4, "/Standard", "/Unknown"), RADOLoadResult::lrUnknownEncryption, unknown},
      {"the crypt filter missing", Replaced(aes, "/CF << /StdCF", "/CF << /OwnCF"), RADOLoadResult::lrUnknownEncryption,
       unknown},
      {"O of 31 bytes", WithEntry(rc4, "O", 31), RADOLoadResult::lrUnknownEncryption,
       none + "O holds 31 bytes, not 32"},
      {"O of 33 bytes", WithEntry(rc4, "O", 33), RADOLoadResult::lrUnknownEncryption,
       none + "O holds 33 bytes, not 32"},
      {"U of 20 bytes", WithEntry(rc4, "U", 20), RADOLoadResult::lrUnknownEncryption,
       none + "U holds 20 bytes, not 32"},
      {"revision 6, U of 40 bytes", WithEntry(r6, "U", 40), RADOLoadResult::lrUnknownEncryption,
       none + "U holds 40 bytes, not 48"},
      {"revision 6, UE and OE of 16 bytes", WithEntry(WithEntry(r6, "UE", 16), "OE", 16),
       RADOLoadResult::lrUnknownEncryption, none + "UE holds 16 bytes, not 32; OE holds 16 bytes, not 32"},
      // The user entries are whole: the user password may still open it.
      {"revision 6, OE of 16 bytes", WithEntry(r6, "OE", 16), RADOLoadResult::lrWrongPassword, ""},
      {"sound", r6, RADOLoadResult::lrWrongPassword, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    testsupport::PdfBuilder pdf;
    pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.SetObject(2, "<< /Type /Pages /Count 0 /Kids [] >>");
    pdf.SetObject(3, c.Dict);
    pdf.SetTrailer("/Root 1 0 R /Encrypt 3 0 R /ID [<0123456789abcdef0123456789abcdef> <00>]");
    TPDFDocument doc;
    EXPECT_EQ(doc.LoadFromString(pdf.Build(), u"wrong"), c.Expected);
    const auto& told = doc.Warnings().Items();
    EXPECT_EQ(told.empty() ? std::string() : told.back().Message, c.Told);
    EXPECT_EQ(doc.LoadFromString(pdf.Build(), u""), c.Expected);
  }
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
