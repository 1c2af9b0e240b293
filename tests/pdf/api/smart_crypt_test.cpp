#include "pdf/api/smart_crypt.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "pdf/document/rc4.h"
#include "pdf/document/security_keys.h"
#include "tests/support/pdf_encryptor.h"

namespace pdf {
namespace {

using testsupport::PdfCipher;

// The handler of a file that Setup encrypts, as the information object makes it.
TSmartPDFCrypt MakeCrypt(const testsupport::EncryptionSetup& Setup) {
  const testsupport::PdfEncryptor enc(Setup);
  TPDFStructure structure;
  const TSmartPDFEncryption parm = ReadStandardEncryption(DictionaryOf(structure.Decode(enc.EncryptDictionary())));
  return TSmartPDFCrypt(parm, TSmartPDFEncrypted::spEncrypted, Setup.FileID);
}

// User password "user", owner password "owner".
testsupport::EncryptionSetup PasswordPair(PdfCipher Cipher) {
  testsupport::EncryptionSetup setup;
  setup.Cipher = Cipher;
  setup.UserPassword = "user";
  setup.OwnerPassword = "owner";
  return setup;
}

// A refused password leaves the base of the object keys as the last
// accepted one made it, so that objects keep decrypting with it.
TEST(SmartCrypt, RefusedPasswordKeepsObjectKeyBase) {
  for (PdfCipher cipher : {PdfCipher::RC4_40, PdfCipher::RC4_128, PdfCipher::AES128, PdfCipher::AES256R6}) {
    SCOPED_TRACE(static_cast<int>(cipher));
    const testsupport::EncryptionSetup setup = PasswordPair(cipher);
    const testsupport::PdfEncryptor enc(setup);
    TSmartPDFCrypt crypt = MakeCrypt(setup);
    crypt.SetPassword("wrong");
    EXPECT_FALSE(crypt.Unlocked());
    EXPECT_TRUE(crypt.IndObjEncKey().empty());
    EXPECT_TRUE(crypt.GetObjectKey(4, 0).empty());

    crypt.SetPassword("owner");
    ASSERT_TRUE(crypt.Unlocked());
    EXPECT_EQ(crypt.IndObjEncKey(), enc.FileKey());
    const std::string key = crypt.GetObjectKey(4, 0);
    TPDFStructure structure;
    TPDFString* text = structure.NewString(enc.Encrypt(4, 0, "plain"), TPDFStringMode::smLiteral);
    crypt.DecryptObjectValues(key, text);
    EXPECT_EQ(text->AsString(), "plain");

    crypt.SetPassword("wrong");
    EXPECT_FALSE(crypt.Unlocked());
    EXPECT_EQ(crypt.IndObjEncKey(), enc.FileKey());
    EXPECT_EQ(crypt.GetObjectKey(4, 0), key);
  }
}

// AES-256 hashes a password's first 127 bytes: a longer password that
// starts with the right one opens the file, as user and as owner.
TEST(SmartCrypt, AES256PasswordsAreCutTo127Bytes) {
  std::string user(127, 'u');
  std::string owner(127, 'o');
  for (size_t i = 0; i < 127; ++i) {
    user[i] = static_cast<char>('a' + i % 26);
    owner[i] = static_cast<char>('A' + i % 26);
  }
  for (PdfCipher cipher : {PdfCipher::AES256R5, PdfCipher::AES256R6}) {
    SCOPED_TRACE(static_cast<int>(cipher));
    testsupport::EncryptionSetup setup = PasswordPair(cipher);
    setup.UserPassword = user;
    setup.OwnerPassword = owner;
    TSmartPDFCrypt crypt = MakeCrypt(setup);
    const std::string tail(73, '#');
    EXPECT_TRUE(crypt.IsUserPassword(user + tail));
    EXPECT_TRUE(crypt.IsOwnerPassword(owner + tail));
    EXPECT_FALSE(crypt.IsOwnerPassword(user + tail));
    std::string wrong = user + tail;
    wrong[126] = '!';
    EXPECT_FALSE(crypt.IsUserPassword(wrong));
    crypt.SetPassword(user + tail);
    EXPECT_TRUE(crypt.Unlocked());
    EXPECT_EQ(crypt.IndObjEncKey(), testsupport::PdfEncryptor(setup).FileKey());
  }
}

// The working values of the revision 2 to 4 checks: the key an owner
// password gives for O, and the U entry computed for the file key.
TEST(SmartCrypt, KeyProperties) {
  for (PdfCipher cipher : {PdfCipher::RC4_40, PdfCipher::RC4_128}) {
    SCOPED_TRACE(static_cast<int>(cipher));
    TSmartPDFCrypt crypt = MakeCrypt(PasswordPair(cipher));
    EXPECT_EQ(crypt.Encrypted(), TSmartPDFEncrypted::spEncrypted);
    EXPECT_EQ(crypt.GetPermKey(), static_cast<uint32_t>(-3904));
    EXPECT_TRUE(crypt.GetOwnerKey().empty());
    EXPECT_TRUE(crypt.GetUserKey().empty());

    ASSERT_TRUE(crypt.IsUserPassword("user"));
    const std::string& u = crypt.Encryption().U;
    const size_t defined = cipher == PdfCipher::RC4_40 ? 32 : 16;
    ASSERT_EQ(crypt.GetUserKey().size(), 32u);
    EXPECT_EQ(crypt.GetUserKey().substr(0, defined), u.substr(0, defined));

    ASSERT_TRUE(crypt.IsOwnerPassword("owner"));
    EXPECT_EQ(crypt.GetOwnerKey().size(), cipher == PdfCipher::RC4_40 ? 5u : 16u);
    if (cipher == PdfCipher::RC4_40) {
      // Revision 2 opens O with one RC4 pass of the owner key.
      EXPECT_EQ(RC4Crypt(crypt.GetOwnerKey(), crypt.Encryption().O), PadPassword("user"));
    }
    EXPECT_TRUE(crypt.GetOwnerEncKey().empty());
    EXPECT_TRUE(crypt.GetUserEncKey().empty());
    EXPECT_TRUE(crypt.GetPermsKey().empty());
  }
}

// Cross-reference streams and metadata stored plain are never decrypted;
// encrypting after decrypting leaves their bytes as the file has them, while
// other streams come back to the same plain data.
TEST(SmartCrypt, PlainStreamsSurviveDecryptThenEncrypt) {
  const std::string xrefData("\x01\x00\x0F\x02\x00\x2A", 6);
  for (PdfCipher cipher : {PdfCipher::AES128, PdfCipher::AES256R5}) {
    SCOPED_TRACE(static_cast<int>(cipher));
    testsupport::EncryptionSetup setup = PasswordPair(cipher);
    setup.EncryptMetadata = false;
    const testsupport::PdfEncryptor enc(setup);
    TSmartPDFCrypt crypt = MakeCrypt(setup);
    crypt.SetPassword("user");
    ASSERT_TRUE(crypt.Unlocked());
    TPDFStructure structure;
    const auto stream = [&](const std::string& Dict, const std::string& Data) {
      return structure.NewStreamWithDict(Data, DictionaryOf(structure.Decode(Dict)));
    };
    struct Case {
      const char* Name;
      TPDFStream* Stream;
    };
    const Case plain[] = {
        {"xref", stream("<< /Type /XRef /W [1 1 1] /ID [<0123> <4567>] >>", xrefData)},
        {"metadata", stream("<< /Type /Metadata /Subtype /XML >>", "<x:xmpmeta/>")},
    };
    for (const Case& c : plain) {
      std::string before;
      c.Stream->Output(before);
      const std::string key = crypt.GetObjectKey(7, 0);
      crypt.DecryptObjectValues(key, c.Stream);
      crypt.EncryptObjectValues(key, c.Stream);
      std::string after;
      c.Stream->Output(after);
      EXPECT_EQ(after, before) << c.Name;
    }
    TPDFStream* content = stream("<< >>", enc.Encrypt(8, 0, "BT (x) Tj ET"));
    const std::string key = crypt.GetObjectKey(8, 0);
    for (int pass = 0; pass < 2; ++pass) {
      crypt.DecryptObjectValues(key, content);
      EXPECT_EQ(content->Stream(), "BT (x) Tj ET");
      crypt.EncryptObjectValues(key, content);
    }
  }
}

}  // namespace
}  // namespace pdf
