// Objects whose text the editing side replaced: kept in memory or in the
// spool file, parsed again from the new text, never decrypted.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "pdf/core/object_cast.h"
#include "pdf/document/document.h"
#include "platform/runtime/anonymous_file.h"
#include "platform/runtime/unicode_transcoders.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/pdf_encryptor.h"

using namespace pdf;

namespace {

// Catalog 1, pages 2, page 3 and a title string in object 4, encrypted
// when Encrypted is set (user password "pw").
std::string FourObjects(bool Encrypted) {
  testsupport::EncryptionSetup setup;
  setup.Cipher = testsupport::PdfCipher::AES128;
  setup.UserPassword = "pw";
  const testsupport::PdfEncryptor encryptor(setup);
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
  pdf.SetObject(4, "<< /Title " + (Encrypted ? encryptor.String(4, "old") : std::string("(old)")) + " >>");
  if (Encrypted) {
    encryptor.Finish(pdf, 5, "/Root 1 0 R");
  } else {
    pdf.SetTrailer("/Root 1 0 R");
  }
  return pdf.Build();
}

std::string Title(TPDFDocument& Doc) {
  const TPDFDictionary* dict = DictionaryOf(Doc.FindObj(4)->Obj());
  return dict != nullptr ? dict->StringValue("Title") : "(none)";
}

std::string Recoded(const std::string& Title) { return "4 0 obj << /Title (" + Title + ") >> endobj"; }

TEST(DocumentRecode, NewTextInMemoryOrSpooledIsParsedAgainAndNeverDecrypted) {
  for (const bool encrypted : {false, true}) {
    for (const bool spool : {false, true}) {
      SCOPED_TRACE(std::string(encrypted ? "encrypted" : "plain") + (spool ? ", spooled" : ", in memory"));
      TPDFDocument doc;
      ASSERT_EQ(doc.LoadFromString(FourObjects(encrypted), u"pw"), RADOLoadResult::lrOkay);
      ASSERT_EQ(Title(doc), "old");
      ASSERT_TRUE(doc.Recode(4, Recoded("new"), spool));
      const TPDFIndObj* indObj = doc.FindObj(4);
      EXPECT_TRUE(indObj->Recoded());
      EXPECT_EQ(indObj->Spooled(), spool);
      EXPECT_FALSE(indObj->Decoded());
      EXPECT_EQ(indObj->Source(), Recoded("new"));
      EXPECT_EQ(Title(doc), "new");
      EXPECT_EQ(doc.TempFileName().empty(), !spool);
      EXPECT_EQ(doc.GetData(4), spool ? Recoded("new") : "");
    }
  }
}

TEST(DocumentRecode, TheSpoolGivesEachObjectItsLatestText) {
  auto owner = std::make_unique<TPDFDocument>();
  TPDFDocument& doc = *owner;
  ASSERT_EQ(doc.LoadFromString(FourObjects(false), u""), RADOLoadResult::lrOkay);
  EXPECT_EQ(doc.GetData(4), "");  // no spool yet
  EXPECT_FALSE(doc.Recode(99, Recoded("x"), true));
  EXPECT_TRUE(doc.TempFileName().empty());

  // Records of 4, 3, 4 again, then 4 moved back to memory and spooled once more.
  ASSERT_TRUE(doc.Recode(4, Recoded("first"), true));
  ASSERT_TRUE(doc.Recode(3, "3 0 obj << /Type /Page /Parent 2 0 R >> endobj", true));
  ASSERT_TRUE(doc.Recode(4, Recoded("second"), true));
  EXPECT_EQ(doc.GetData(3), "3 0 obj << /Type /Page /Parent 2 0 R >> endobj");
  EXPECT_EQ(doc.GetData(4), Recoded("second"));
  EXPECT_EQ(doc.GetData(4), Recoded("second"));  // again, from the record after it
  EXPECT_EQ(doc.GetData(3), "3 0 obj << /Type /Page /Parent 2 0 R >> endobj");
  ASSERT_TRUE(doc.Recode(4, Recoded("memory"), false));
  EXPECT_EQ(doc.GetData(4), "");
  EXPECT_EQ(Title(doc), "memory");
  ASSERT_TRUE(doc.Recode(4, "", true));
  EXPECT_EQ(doc.GetData(4), "");
  EXPECT_EQ(DictionaryOf(doc.FindObj(4)->Obj()), nullptr);  // an empty text is a null object
  EXPECT_EQ(doc.GetData(-1), "");

  // A deleted object's record is no one's.
  ASSERT_TRUE(doc.Recode(4, Recoded("deleted"), true));
  doc.PageTree()->OnDeleteObj(4, 0);
  EXPECT_EQ(doc.FindObj(4), nullptr);
  EXPECT_EQ(doc.GetData(4), "");

  // The spool goes with the objects: with a new load and with the document;
  // it has no name that a killed process could leave behind.
  EXPECT_TRUE(platform::IsAnonymousPath(doc.TempFileName()));
  const std::filesystem::path spool(platform::Utf16ToUtf8(doc.TempFileName()));
  EXPECT_TRUE(std::filesystem::exists(spool));
  ASSERT_EQ(doc.LoadFromString(FourObjects(false), u""), RADOLoadResult::lrOkay);
  EXPECT_FALSE(std::filesystem::exists(spool));
  EXPECT_EQ(Title(doc), "old");
  ASSERT_TRUE(doc.Recode(4, Recoded("again"), true));
  const std::filesystem::path second(platform::Utf16ToUtf8(doc.TempFileName()));
  EXPECT_EQ(Title(doc), "again");
  owner.reset();
  EXPECT_FALSE(std::filesystem::exists(second));
}

}  // namespace
