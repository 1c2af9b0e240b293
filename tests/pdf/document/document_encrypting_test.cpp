// The encrypting side's AES-256 keys: a file whose strings and streams are
// encrypted under them opens with each password in our reader and in qpdf.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pdf/core/object_cast.h"
#include "pdf/document/document.h"
#include "platform/runtime/unicode_transcoders.h"
#include "tests/support/corpus.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/pdf_encryptor.h"

using namespace pdf;

namespace {

// The shell's "command -v" exits with 0 only if it finds the program.
bool HaveQpdf() { return std::system("command -v qpdf >/dev/null 2>&1") == 0; }

// Single quotes keep the shell from reading anything inside Text, so Text must not hold a single
// quote itself.
std::string Quoted(const std::string& Text) { return "'" + Text + "'"; }

// Exit status of qpdf with Arguments, its output dropped.
int Qpdf(const std::string& Arguments) {
  const int status = std::system(("qpdf " + Arguments + " >/dev/null 2>&1").c_str());
  // -1 stands for a run that did not end by itself, for example one killed by a signal, so it
  // cannot be taken for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr uint32_t kPermissions = 0xFFFFF0C4;  // -3900: print and copy only

// A one-page file whose info title and page content are encrypted under
// the keys Doc made.
std::string EncryptedWith(const TPDFDocument& Doc) {
  // Doc supplies nothing but the keys and the password entries; the file itself is put together by
  // the test's own builder and encryptor. The product's reader and qpdf are thus tried on bytes
  // that the product did not write.
  const TPDFEncryption& e = Doc.CachedEncryption();
  testsupport::EncryptionSetup setup;
  setup.Cipher = testsupport::PdfCipher::AES256R5;
  // The same 32 bits read as a signed number, -3900.
  setup.P = static_cast<int32_t>(e.P);
  setup.Prepared = {Doc.CachedEncryptionKey(), e.O, e.U, e.OE, e.UE, e.Perms};
  const testsupport::PdfEncryptor encryptor(setup);
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 5 0 R >>");
  pdf.SetObject(4, "<< /Title " + encryptor.String(4, "Secret title") + " >>");
  encryptor.SetStream(pdf, 5, "", "BT /F1 12 Tf (Hello) Tj ET");
  encryptor.Finish(pdf, 6, "/Root 1 0 R /Info 4 0 R");
  return pdf.Build();
}

TEST(DocumentEncrypting, AES256KeysOpenInOurReaderAndInQpdf) {
  struct Case {
    const char* Name;
    std::u16string User, Owner;
    // The password that opens with owner rights (the user check comes first).
    std::u16string OwnerOpens;
  };
  const Case cases[] = {
      {"two passwords", u"user", u"owner", u"owner"},
      {"empty user password", u"", u"owner", u"owner"},
      {"no owner password takes the user's", u"p\u00E4ss", u"", u"p\u00E4ss"},
  };
  // Asked once, before the loop. Without qpdf the cases still run in our reader, and the test
  // reports itself as skipped only at the end.
  const bool qpdf = HaveQpdf();
  // The process id keeps test runs that go on at the same time out of each other's folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("docovia-encrypting-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPDFDocument maker;
    maker.MakeAES256Keys(c.User, c.Owner, kPermissions);
    const TPDFEncryption& e = maker.CachedEncryption();
    EXPECT_EQ(e.R, 5);
    EXPECT_EQ(e.V, 5);
    EXPECT_EQ(e.Algorithm, TPDFEncryptionAlgorithm::eaAES256);
    EXPECT_EQ(maker.CachedEncryptionKey().size(), 32u);
    // 48 bytes are a 32-byte hash followed by two salts of 8 bytes each.
    EXPECT_EQ(e.U.size(), 48u);
    EXPECT_EQ(e.O.size(), 48u);
    const std::string bytes = EncryptedWith(maker);

    for (const std::u16string& password : {c.User, c.OwnerOpens}) {
      TPDFDocument doc;
      ASSERT_EQ(doc.LoadFromString(bytes, password), RADOLoadResult::lrOkay);
      // In the last case both passwords are the same, and the user check wins, so the expected
      // value comes from comparing the passwords and not from the loop position.
      EXPECT_EQ(doc.IsUserPassword(), password == c.User);
      // Either password must lead back to the one file key, since the strings and streams are
      // encrypted only once.
      EXPECT_EQ(doc.Security().EncryptionKey(), maker.CachedEncryptionKey());
      EXPECT_EQ(doc.Security().Encryption().P, kPermissions);
      EXPECT_EQ(static_cast<TPDFDictionary*>(doc.FindObj(4)->Obj())->StringValue("Title"), "Secret title");
      EXPECT_EQ(StreamOf(doc.FindObj(5)->Obj())->GetDecodedStream(), "BT /F1 12 Tf (Hello) Tj ET");
    }
    for (const std::u16string wrong : {u"wrong", u""}) {
      // With an empty user password the empty string is a right password, so it is left out for
      // that case.
      if (wrong == c.User) continue;
      TPDFDocument doc;
      EXPECT_EQ(doc.LoadFromString(bytes, wrong), RADOLoadResult::lrWrongPassword);
    }

    if (!qpdf) continue;
    const std::filesystem::path in = dir / "in.pdf", out = dir / "out.pdf";
    // The temporary stream is closed at the end of the statement, so qpdf finds the whole file.
    std::ofstream(in, std::ios::binary) << bytes;
    for (const std::u16string& password : {c.User, c.OwnerOpens}) {
      const std::string pw = "--password=" + Quoted(platform::Utf16ToUtf8(password)) + " ";
      EXPECT_EQ(Qpdf(pw + "--check " + Quoted(in.string())), 0);
      // Fatal, because out.pdf is read next. Uncompressed streams let the page text be found by a
      // plain search.
      ASSERT_EQ(Qpdf(pw + "--decrypt --stream-data=uncompress " + Quoted(in.string()) + " " + Quoted(out.string())), 0);
      const std::string plain = testsupport::ReadFileBytes(out);
      EXPECT_NE(plain.find("(Hello) Tj"), std::string::npos);
      EXPECT_NE(plain.find("Secret title"), std::string::npos);
    }
    EXPECT_NE(Qpdf("--password=wrong --check " + Quoted(in.string())), 0);
  }
  std::filesystem::remove_all(dir);
  // GTEST_SKIP returns at once, so it has to come after the folder is removed.
  if (!qpdf) GTEST_SKIP() << "qpdf is not installed: checked in our reader only";
}

TEST(DocumentEncrypting, EveryCallMakesNewKeysAndSalts) {
  // Passwords and permissions are the same in both documents, so differences can come only from
  // what the call makes anew.
  TPDFDocument a, b;
  a.MakeAES256Keys(u"pw", u"pw", kPermissions);
  b.MakeAES256Keys(u"pw", u"pw", kPermissions);
  EXPECT_NE(a.CachedEncryptionKey(), b.CachedEncryptionKey());
  EXPECT_NE(a.CachedEncryption().U, b.CachedEncryption().U);
  EXPECT_NE(a.CachedEncryption().O, b.CachedEncryption().O);
  EXPECT_NE(a.CachedEncryption().Perms, b.CachedEncryption().Perms);
}

}  // namespace
