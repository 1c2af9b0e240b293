/*
 * Builds small encrypted PDFs in memory, reads them back and checks what the security handler
 * makes of the passwords, keys and permissions. The usual path runs from an EncryptionSetup
 * through BuildFile to an Opened, whose constructor hands the trailer to the handler. A test then
 * calls TryPassword, runs DecryptAll and compares objects with the plain constants. Decryption
 * changes the reader's objects in place, so anything needed in encrypted form must be copied
 * before DecryptAll, and a second password needs a new Opened. The encryptor and the handler are
 * separate code, so a test passes only when both derive the same keys.
 */
#include "pdf/document/security_handler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/core/object_cast.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/pdf_encryptor.h"
#include "tests/support/pdf_object_reader.h"

using pdf::TPDFEncrypted;
using pdf::TPDFEncryptionStrength;
using pdf::TPDFSecurityHandler;
using testsupport::EncryptionSetup;
using testsupport::PdfBuilder;
using testsupport::PdfCipher;
using testsupport::PdfEncryptor;
using testsupport::PdfObjectReader;

namespace {

const std::string kTitle = "Secret title";
const std::string kContent = "BT /F1 12 Tf 72 720 Td (Hello, world) Tj ET";
const std::string kMetadata = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>";
// Lies above the object numbers 1 to 5 of BuildFile, so the Encrypt dictionary does not replace
// one of them.
constexpr int kEncryptObj = 9;

// Object 3 holds strings at three depths, 4 a content stream, 5 metadata.
std::string BuildFile(const PdfEncryptor& Enc, bool EncryptMetadata = true) {
  // The flag only decides how object 5 is stored. It must agree with EncryptMetadata in the
  // encryptor's setup, or the file would say one thing about its metadata and hold another.
  PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>");
  b.SetObject(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  // All three strings are encrypted for object 3, however deep they sit: a string's key comes from
  // the indirect object around it, not from its place inside that object.
  b.SetObject(3, "<< /Title " + Enc.String(3, kTitle) + " /Nested [ " + Enc.String(3, "one") + " << /Deep [ " +
                     Enc.String(3, "two") + " ] >> ] >>");
  Enc.SetStream(b, 4, "", kContent);
  if (EncryptMetadata) {
    Enc.SetStream(b, 5, "/Type /Metadata /Subtype /XML", kMetadata);
  } else {
    b.SetStream(5, "/Type /Metadata /Subtype /XML", kMetadata);
  }
  // Comes after the other objects and adds the Encrypt dictionary under the given number, so that
  // Build returns a complete file.
  Enc.Finish(b, kEncryptObj, "/Root 1 0 R");
  return b.Build();
}

// A file read back with the test reader and its handler.
struct Opened {
  // Both members are constructed before this body runs. The handler therefore knows the encryption
  // settings, but has no password yet, when a test receives the object.
  explicit Opened(const std::string& File) : Reader(File) { Handler.ReadEncryptDict(Reader.Trailer()); }

  // Decrypts every object once, as the document does on first reads.
  void DecryptAll() {
    // The loop does not skip the Encrypt dictionary's object or unencrypted metadata; leaving
    // those alone is the handler's task and part of what is tested. The generation is passed
    // because it goes into the object key along with the number.
    for (int num : Reader.ObjectNumbers()) Handler.DecryptObject(num, Reader.Generation(num), Reader.Object(num));
  }
  pdf::TPDFDictionary* Dict(int Num) { return pdf::DictionaryOf(Reader.Object(Num)); }
  // An object that is not a stream gives an empty string, so the comparison in the test fails
  // instead of the program crashing.
  std::string StreamData(int Num) {
    const pdf::TPDFStream* stream = pdf::StreamOf(Reader.Object(Num));
    return stream != nullptr ? stream->Stream() : std::string();
  }
  // Needs object 3 to be a dictionary, as BuildFile makes it; the result of Dict is used without a
  // null check.
  std::string Title() { return Dict(3)->StringValue("Title"); }
  // Walks the exact layout of object 3, Nested [ one << /Deep [ two ] >> ], and joins the two
  // strings as "one/two". The casts are unchecked, so a change to that layout in BuildFile must be
  // made here too.
  std::string DeepString() {
    auto* nested = static_cast<pdf::TPDFArray*>(Dict(3)->FindValueByKeyName("Nested", false));
    auto* inner = static_cast<pdf::TPDFDictionary*>(nested->GetItem(1));
    auto* deep = static_cast<pdf::TPDFArray*>(inner->FindValueByKeyName("Deep", false));
    return static_cast<pdf::TPDFString*>(nested->GetItem(0))->AsString() + "/" +
           static_cast<pdf::TPDFString*>(deep->GetItem(0))->AsString();
  }

  PdfObjectReader Reader;
  TPDFSecurityHandler Handler;
};

// KeyBits goes into the file's setup, while Strength and StrengthKind are what the handler must
// report. They can differ: the RC4_40 row passes 128 and expects 40, and the AES-256 rows pass 128
// and expect 256.
struct KindCase {
  const char* Name;
  PdfCipher Cipher;
  int32_t KeyBits;
  int32_t Strength;
  TPDFEncryptionStrength StrengthKind;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KindCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const KindCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SecurityHandlerKinds : public testing::TestWithParam<KindCase> {
 protected:
  std::string MakeFile(const std::string& User, const std::string& Owner) {
    EncryptionSetup setup;
    setup.Cipher = GetParam().Cipher;
    setup.KeyBits = GetParam().KeyBits;
    setup.UserPassword = User;
    setup.OwnerPassword = Owner;
    return BuildFile(PdfEncryptor(setup));
  }
};

TEST_P(SecurityHandlerKinds, UserAndOwnerPasswordsDecryptStringsAndStreams) {
  const std::string file = MakeFile("user", "owner");
  // Each password gets a fresh Opened, because the first round leaves its objects decrypted.
  for (const std::u16string password : {u"user", u"owner"}) {
    Opened doc(file);
    // The encrypted state is known from the dictionary alone, before a password is tried.
    EXPECT_EQ(doc.Handler.Encrypted(), TPDFEncrypted::peEncrypted);
    ASSERT_TRUE(doc.Handler.TryPassword(password));
    // With two different passwords exactly one of the two roles is set: "user" must not also count
    // as the owner, nor the other way round.
    EXPECT_EQ(doc.Handler.IsUserPassword(), password == u"user");
    EXPECT_EQ(doc.Handler.IsOwnerPassword(), password == u"owner");
    EXPECT_EQ(doc.Handler.Password(), password);
    EXPECT_TRUE(doc.Handler.CanDecrypt());
    EXPECT_EQ(doc.Handler.EncryptionStrength(), GetParam().Strength);
    EXPECT_EQ(doc.Handler.Strength(), GetParam().StrengthKind);
    // Written out before DecryptAll so that it can be compared afterwards. The lambda is called on
    // the spot, and the null check keeps a missing object from being dereferenced here.
    const std::string encryptDict = doc.Reader.Object(kEncryptObj) != nullptr ? [&] {
      std::string text;
      doc.Reader.Object(kEncryptObj)->Output(text);
      return text;
    }() : std::string();
    doc.DecryptAll();
    // Title, nested strings and both streams are compared separately, since a walk that stops at
    // the top level would still get the title right.
    EXPECT_EQ(doc.Title(), kTitle);
    EXPECT_EQ(doc.DeepString(), "one/two");
    EXPECT_EQ(doc.StreamData(4), kContent);
    EXPECT_EQ(doc.StreamData(5), kMetadata);
    // The Encrypt dictionary's own object keeps its bytes.
    std::string after;
    doc.Reader.Object(kEncryptObj)->Output(after);
    EXPECT_EQ(after, encryptDict);
  }
}

TEST_P(SecurityHandlerKinds, WrongPasswordIsRefusedAndNothingDecrypts) {
  Opened doc(MakeFile("user", "owner"));
  // The title as stored, still encrypted; the end of the test compares against it to show that
  // nothing was touched.
  const std::string cipherTitle = doc.Title();
  // The near misses matter most: "User" differs in case only and "owner " by a trailing blank, so
  // the password may be neither folded nor trimmed.
  for (const std::u16string password : {u"wrong", u"", u"User", u"owner "}) {
    EXPECT_FALSE(doc.Handler.TryPassword(password));
    EXPECT_FALSE(doc.Handler.IsUserPassword());
    EXPECT_FALSE(doc.Handler.IsOwnerPassword());
    // A refusal must leave no key and no password behind, otherwise a later DecryptObject would
    // work with a wrong key and scramble the data.
    EXPECT_TRUE(doc.Handler.IndObjEncKey().empty());
    EXPECT_TRUE(doc.Handler.Password().empty());
    EXPECT_FALSE(doc.Handler.CanDecrypt());
  }
  // Calling this without an accepted password is allowed and must leave the objects as they were.
  doc.DecryptAll();
  EXPECT_EQ(doc.Title(), cipherTitle);
}

TEST_P(SecurityHandlerKinds, EmptyUserPasswordOpensWithoutPassword) {
  Opened doc(MakeFile("", "owner"));
  ASSERT_TRUE(doc.Handler.TryPassword(u""));
  EXPECT_TRUE(doc.Handler.IsUserPassword());
  // The same handler can be asked again after a success, and the new answer replaces the role: the
  // empty password opened the file as user, this one opens it as owner.
  EXPECT_TRUE(doc.Handler.TryPassword(u"owner"));
  EXPECT_TRUE(doc.Handler.IsOwnerPassword());
  // A wrong password is refused even though the empty one would open the file.
  EXPECT_FALSE(doc.Handler.TryPassword(u"guess"));
  // The empty password is tried once more so that decryption starts from an accepted password and
  // not from whatever the refused guess left.
  ASSERT_TRUE(doc.Handler.TryPassword(u""));
  doc.DecryptAll();
  EXPECT_EQ(doc.Title(), kTitle);
}

// The columns are test name, cipher, key bits given to the encryptor, expected strength in bits
// and expected strength kind. The RC4_56 row takes the RC4_128 cipher with a 56-bit key to reach
// the variable-length kind. The names end up in the test names, so they must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SecurityHandlerKinds,
    testing::Values(KindCase{"RC4_40", PdfCipher::RC4_40, 128, 40, TPDFEncryptionStrength::esStd},
                    KindCase{"RC4_56", PdfCipher::RC4_128, 56, 56, TPDFEncryptionStrength::esVariable},
                    KindCase{"RC4_128", PdfCipher::RC4_128, 128, 128, TPDFEncryptionStrength::es128Bit},
                    KindCase{"AES128", PdfCipher::AES128, 128, 128, TPDFEncryptionStrength::esAES128Bit},
                    KindCase{"AES256R5", PdfCipher::AES256R5, 128, 256, TPDFEncryptionStrength::esAES256Bit},
                    KindCase{"AES256R6", PdfCipher::AES256R6, 128, 256, TPDFEncryptionStrength::esAES256Bit}),
    [](const testing::TestParamInfo<KindCase>& Info) { return std::string(Info.param.Name); });

TEST(SecurityHandler, MetadataStaysAsStoredWhenNotEncrypted) {
  for (PdfCipher cipher : {PdfCipher::AES128, PdfCipher::AES256R6}) {
    EncryptionSetup setup;
    setup.Cipher = cipher;
    setup.UserPassword = "user";
    setup.EncryptMetadata = false;
    // The second argument repeats the flag of the setup, so object 5 is written in plain form.
    Opened doc(BuildFile(PdfEncryptor(setup), false));
    // Read from the Encrypt dictionary, hence already known before the password.
    EXPECT_FALSE(doc.Handler.Encryption().EncryptMetadata);
    // For AES-128 the file key depends on the flag: a wrong key fails the check.
    ASSERT_TRUE(doc.Handler.TryPassword(u"user"));
    doc.DecryptAll();
    // Object 5 was plain to begin with, so running the cipher over it would destroy it. The
    // content stream and the title were encrypted and must still be decrypted.
    EXPECT_EQ(doc.StreamData(5), kMetadata);
    EXPECT_EQ(doc.StreamData(4), kContent);
    EXPECT_EQ(doc.Title(), kTitle);
  }
}

TEST(SecurityHandler, IdentityCryptFiltersKeepTheirData) {
  struct Case {
    bool IdentityStrings, IdentityStreams;
  };
  for (PdfCipher cipher : {PdfCipher::AES128, PdfCipher::AES256R6}) {
    // The three mixes with at least one Identity filter; the case with none is covered by the
    // tests over all kinds. Strings and streams choose their filters independently, so a handler
    // that looked at only one of the two settings would fail a mixed case.
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
      EncryptionSetup setup;
      setup.Cipher = cipher;
      setup.UserPassword = "user";
      setup.IdentityStrings = c.IdentityStrings;
      setup.IdentityStreams = c.IdentityStreams;
      Opened doc(BuildFile(PdfEncryptor(setup)));
      // The file still counts as encrypted, and still needs its password, even when both filters
      // are Identity and nothing in it is enciphered.
      EXPECT_EQ(doc.Handler.Encrypted(), TPDFEncrypted::peEncrypted);
      ASSERT_TRUE(doc.Handler.TryPassword(u"user"));
      doc.DecryptAll();
      // The expected values are the same in all three mixes: Identity data is stored plain and
      // must not change, the rest is encrypted and must be decrypted.
      EXPECT_EQ(doc.Title(), kTitle);
      EXPECT_EQ(doc.DeepString(), "one/two");
      EXPECT_EQ(doc.StreamData(4), kContent);
    }
  }
}

TEST(SecurityHandler, StreamWithItsOwnIdentityCryptFilterIsLeftAlone) {
  EncryptionSetup setup;
  setup.Cipher = PdfCipher::AES128;
  setup.UserPassword = "user";
  PdfEncryptor enc(setup);
  PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog >>");
  // Stored plain although the file's streams are AES-encrypted by default. This stream uses the
  // array forms of Filter and DecodeParms, the next ones the single forms, so both spellings are
  // covered.
  b.SetStream(2, "/Filter [/Crypt] /DecodeParms [<< /Type /CryptFilterDecodeParms /Name /Identity >>]", kContent);
  b.SetStream(3, "/Filter /Crypt", kContent);  // no Name: Identity
  // Names the standard filter explicitly, so a Crypt filter alone is no reason to skip a stream.
  // The data is encrypted for object 4, generation 0, which must match the number it is stored
  // under.
  b.SetStream(4, "/Filter /Crypt /DecodeParms << /Name /StdCF >>", enc.Encrypt(4, 0, kContent));
  enc.Finish(b, kEncryptObj, "/Root 1 0 R");
  Opened doc(b.Build());
  ASSERT_TRUE(doc.Handler.TryPassword(u"user"));
  doc.DecryptAll();
  EXPECT_EQ(doc.StreamData(2), kContent);
  EXPECT_EQ(doc.StreamData(3), kContent);
  EXPECT_EQ(doc.StreamData(4), kContent);
}

TEST(SecurityHandler, NonAsciiPasswords) {
  // Hashed and Typed are different spellings of one password; TryPassword has to convert the
  // second into the first. The euro sign has two rows because it is byte A0 in PDFDocEncoding and
  // 80 in code page 1252, and files made with either must open.
  struct Case {
    const char* Name;
    PdfCipher Cipher;
    std::string Hashed;    // the bytes the file was made with
    std::u16string Typed;  // what the user types
  };
  const Case cases[] = {
      // SASLprep: NFKC composes, soft hyphen maps to nothing, a no-break space to a space.
      {"r6-composed", PdfCipher::AES256R6, "h\xC3\xB4tel", u"h\u00F4tel"},
      {"r6-decomposed", PdfCipher::AES256R6, "h\xC3\xB4tel", u"ho\u0302tel"},
      {"r6-soft-hyphen", PdfCipher::AES256R6, "h\xC3\xB4tel", u"h\u00F4t\u00ADel"},
      {"r6-nbsp", PdfCipher::AES256R6, "a b", u"a\u00A0b"},
      {"r5-decomposed", PdfCipher::AES256R5, "\xC3\xA2ge", u"a\u0302ge"},
      // Revisions 2 to 4: PDFDocEncoding first, then code page 1252.
      {"r3-latin1", PdfCipher::RC4_128, "h\xF4tel", u"h\u00F4tel"},
      {"r3-euro-pdfdoc", PdfCipher::RC4_128, "\xA0uro", u"\u20ACuro"},
      {"r3-euro-1252", PdfCipher::RC4_128, "\x80uro", u"\u20ACuro"},
      {"r4-oe-1252", PdfCipher::AES128,
       "\x9C"
       "uvre",
       u"\u0153uvre"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each spelling is tried in both roles, since the owner password is checked in a different way
    // from the user password. The other role gets a plain ASCII password that does not match.
    for (bool asOwner : {false, true}) {
      EncryptionSetup setup;
      setup.Cipher = c.Cipher;
      setup.UserPassword = asOwner ? "user" : c.Hashed;
      setup.OwnerPassword = asOwner ? c.Hashed : "owner";
      Opened doc(BuildFile(PdfEncryptor(setup)));
      ASSERT_TRUE(doc.Handler.TryPassword(c.Typed));
      EXPECT_EQ(doc.Handler.IsOwnerPassword(), asOwner);
      // Decrypting the title shows that the conversion also led to the right file key, not just to
      // an accepted password.
      doc.DecryptAll();
      EXPECT_EQ(doc.Title(), kTitle);
    }
  }
}

TEST(SecurityHandler, LongPasswordsAreCut) {
  // 40 characters: 26 letters, 10 digits and 4 more letters. The file is made with the 26 letters
  // and 012345, which is 32 bytes, so the last 8 typed characters must be ignored.
  const std::u16string long40 = u"abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  EncryptionSetup setup;
  setup.Cipher = PdfCipher::RC4_128;
  setup.UserPassword = "abcdefghijklmnopqrstuvwxyz012345";  // the first 32 bytes
  Opened rc4(BuildFile(PdfEncryptor(setup)));
  EXPECT_TRUE(rc4.Handler.TryPassword(long40));

  // AES-256 passwords are cut at 127 bytes of UTF-8, so 130 typed x match a file made with 127.
  const std::u16string long130(130, u'x');
  setup.Cipher = PdfCipher::AES256R6;
  setup.UserPassword = std::string(127, 'x');
  Opened aes(BuildFile(PdfEncryptor(setup)));
  EXPECT_TRUE(aes.Handler.TryPassword(long130));
  // One character below the limit is a different password, so the cut must not turn into a
  // comparison of prefixes.
  EXPECT_FALSE(aes.Handler.TryPassword(std::u16string(126, u'x')));
}

// P written as an unsigned 32-bit number gives the same key as its signed form.
TEST(SecurityHandler, PermissionsReadSignedOrUnsigned) {
  EncryptionSetup setup;
  setup.Cipher = PdfCipher::RC4_128;
  setup.UserPassword = "user";
  setup.P = -1028;  // FFFFFBFC: all but bits 1, 2 and 11
  PdfEncryptor enc(setup);
  std::string file = BuildFile(enc);
  const size_t at = file.find("/P -1028");
  ASSERT_NE(at, std::string::npos);
  // 4294966268 is 2^32 - 1028. The new text is 13 characters instead of 8, so everything behind it
  // moves by 5 bytes.
  file.replace(at, 8, "/P 4294966268");
  // The cross-reference offsets after it are off; the test reader scans instead.
  Opened doc(file);
  EXPECT_EQ(doc.Handler.PermissionsKey(), 4294966268u);
  // P is hashed into the RC4 file key, so acceptance proves that the unsigned text gave the same
  // 32 bits as -1028. A value clamped to the signed range would be refused here.
  EXPECT_TRUE(doc.Handler.TryPassword(u"user"));
  EXPECT_TRUE(doc.Handler.Permissions().Contains(pdf::TPDFPermission::ppCanPrint));
  EXPECT_TRUE(doc.Handler.Permissions().Contains(pdf::TPDFPermission::ppCanAddNotes));
  // Bit 11 is the assembly permission and is the only one cleared among those checked; printing
  // and adding notes keep their bits.
  EXPECT_FALSE(doc.Handler.ExtraPermissions().Contains(pdf::TPDFExtraPermission::ppCanAssemble));
  EXPECT_TRUE(doc.Handler.ExtraPermissions().Contains(pdf::TPDFExtraPermission::ppCanPrintFull));
  EXPECT_FALSE(doc.Handler.MalformedPermKey());
}

TEST(SecurityHandler, PermsEntryOverridesPOfAES256) {
  EncryptionSetup setup;
  setup.Cipher = PdfCipher::AES256R6;
  setup.UserPassword = "user";
  setup.P = -4;
  std::string file = BuildFile(PdfEncryptor(setup));
  // The blank after -4 keeps the search from stopping at a longer number. Only the P entry
  // changes; the encrypted Perms entry still holds -4. If the text is not found, replace throws
  // and the test fails.
  file.replace(file.find("/P -4 "), 6, "/P -44 ");
  Opened doc(file);
  EXPECT_EQ(doc.Handler.Encryption().P, static_cast<uint32_t>(-44));
  ASSERT_TRUE(doc.Handler.TryPassword(u"user"));
  // Before the password only P can be read, which gives -44. An accepted password opens Perms, and
  // its -4 takes over in Encryption(), while PermissionsKey() goes on reporting the P entry. The
  // AES-256 key does not depend on P, so the edit does not block the password.
  EXPECT_EQ(doc.Handler.Encryption().P, static_cast<uint32_t>(-4));
  EXPECT_EQ(doc.Handler.PermissionsKey(), static_cast<uint32_t>(-44));
}

TEST(SecurityHandler, UnknownOrAbsentEncryption) {
  const std::string standard = "/Filter /Standard /O <00> /U <00> /P -4";
  // In order: a filter other than Standard, V 3, a StrF that CF does not define, CFM None, no CF
  // at all, AESV2 under V 5, and a U of a single byte where AES-256 needs its hash and salts.
  const char* dictionaries[] = {
      "<< /Filter /Other /V 2 /R 3 /O <00> /U <00> /P -4 >>",
      "<< /Filter /Standard /V 3 /R 3 /O <00> /U <00> /P -4 >>",
      "<< /Filter /Standard /V 4 /R 4 /StrF /Foo /StmF /StdCF /CF << /StdCF << /CFM /AESV2 >> >> /O <00> /U <00> >>",
      "<< /Filter /Standard /V 4 /R 4 /StrF /StdCF /StmF /StdCF /CF << /StdCF << /CFM /None >> >> >>",
      "<< /Filter /Standard /V 4 /R 4 /StrF /StdCF /StmF /StdCF >>",
      "<< /Filter /Standard /V 5 /R 6 /StrF /StdCF /StmF /StdCF /CF << /StdCF << /CFM /AESV2 >> >> >>",
      "<< /Filter /Standard /V 5 /R 6 /StrF /StdCF /StmF /StdCF /CF << /StdCF << /CFM /AESV3 >> >> /U <00> >>",
  };
  for (const char* dict : dictionaries) {
    SCOPED_TRACE(dict);
    PdfBuilder b;
    b.SetObject(1, "<< /Type /Catalog >>");
    b.SetObject(2, dict);
    b.SetTrailer("/Root 1 0 R /Encrypt 2 0 R /ID [<00112233><00112233>]");
    Opened doc(b.Build());
    // A file whose encryption cannot be handled must not pass for an unencrypted one, or its
    // encrypted bytes would be shown as content.
    EXPECT_NE(doc.Handler.Encrypted(), TPDFEncrypted::peDecrypted);
    EXPECT_FALSE(doc.Handler.TryPassword(u""));
    EXPECT_FALSE(doc.Handler.TryPassword(u"x"));
    EXPECT_FALSE(doc.Handler.CanDecrypt());
  }

  PdfBuilder plain;
  plain.SetObject(1, "<< /Type /Catalog /T (text) >>");
  plain.SetTrailer("/Root 1 0 R");
  Opened doc(plain.Build());
  EXPECT_EQ(doc.Handler.Encrypted(), TPDFEncrypted::peDecrypted);
  // Without encryption the empty password is accepted and any other tried here refused. An
  // accepted password therefore does not imply CanDecrypt, which stays false because there is no
  // key.
  EXPECT_TRUE(doc.Handler.TryPassword(u""));
  EXPECT_FALSE(doc.Handler.CanDecrypt());
  EXPECT_FALSE(doc.Handler.TryPassword(u"x"));
  EXPECT_EQ(doc.Handler.EncryptionStrength(), 0);
}

TEST(SecurityHandler, BadAESCiphertextBecomesEmpty) {
  EncryptionSetup setup;
  setup.Cipher = PdfCipher::AES128;
  setup.UserPassword = "user";
  PdfEncryptor enc(setup);
  // Encrypted for object 3, generation 0, because the array below is stored as object 3.
  std::string good = enc.Encrypt(3, 0, kTitle);
  std::string badPadding = good;
  // In CBC mode a byte of the block before the last flips the same byte of the
  // last plain block: the padding length becomes 0x4A-0x5B, never valid.
  // Flipping the last block itself would leave valid padding now and then.
  badPadding[badPadding.size() - 17] = static_cast<char>(badPadding[badPadding.size() - 17] ^ 0x5A);
  PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog >>");
  // The items are a good string, one with bad padding, one cut to 20 bytes and so not made of
  // whole blocks, and an empty one.
  b.SetObject(3, "[ " + testsupport::HexToken(good) + " " + testsupport::HexToken(badPadding) + " " +
                     testsupport::HexToken(good.substr(0, 20)) + " <> ]");
  enc.Finish(b, kEncryptObj, "/Root 1 0 R");
  Opened doc(b.Build());
  ASSERT_TRUE(doc.Handler.TryPassword(u"user"));
  doc.DecryptAll();
  auto* items = static_cast<pdf::TPDFArray*>(doc.Reader.Object(3));
  ASSERT_EQ(items->Count(), 4);
  // The good string stands first to show that the key is right; the empty results after it then
  // come from the bad data alone.
  EXPECT_EQ(static_cast<pdf::TPDFString*>(items->GetItem(0))->AsString(), kTitle);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(static_cast<pdf::TPDFString*>(items->GetItem(i))->AsString(), "") << i;
}

TEST(SecurityHandler, CrossReferenceStreamsAreNotDecrypted) {
  EncryptionSetup setup;
  setup.Cipher = PdfCipher::RC4_128;
  setup.UserPassword = "user";
  PdfEncryptor enc(setup);
  PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog >>");
  // Both the data and the ID strings are stored plain. RC4 accepts input of any length, so a
  // mistaken decryption would change these bytes without any error.
  b.SetStream(2, "/Type /XRef /ID [<0011> <0011>]", "raw xref data");
  enc.Finish(b, kEncryptObj, "/Root 1 0 R");
  Opened doc(b.Build());
  ASSERT_TRUE(doc.Handler.TryPassword(u"user"));
  doc.DecryptAll();
  EXPECT_EQ(doc.StreamData(2), "raw xref data");
  auto* ids = static_cast<pdf::TPDFArray*>(
      static_cast<pdf::TPDFStream*>(doc.Reader.Object(2))->Dictionary()->FindValueByKeyName("ID", false));
  // The length is given because the first byte is zero; built from the bare literal, the expected
  // string would be empty.
  EXPECT_EQ(static_cast<pdf::TPDFString*>(ids->GetItem(0))->AsString(), std::string("\x00\x11", 2));
}

TEST(SecurityHandler, ObjectKeysFollowTheStandard) {
  EncryptionSetup setup;
  setup.Cipher = PdfCipher::AES128;
  setup.UserPassword = "user";
  PdfEncryptor enc(setup);
  Opened doc(BuildFile(enc));
  ASSERT_TRUE(doc.Handler.TryPassword(u"user"));
  EXPECT_EQ(doc.Handler.IndObjEncKey(), enc.FileKey());
  // The Encrypt dictionary's object gets no key at all, which is how its own strings stay
  // readable.
  EXPECT_TRUE(doc.Handler.CryptObjectData(kEncryptObj, 0).empty());
  // The object key is an MD5 hash cut to the file key length plus 5 bytes, at most 16: min(16 + 5,
  // 16) = 16.
  EXPECT_EQ(doc.Handler.CryptObjectData(3, 0).size(), 16u);
  // Object number and generation both go into the hash, so a change of either alone must give
  // another key.
  EXPECT_NE(doc.Handler.CryptObjectData(3, 0), doc.Handler.CryptObjectData(3, 1));
  EXPECT_NE(doc.Handler.CryptObjectData(3, 0), doc.Handler.CryptObjectData(4, 0));
}

// Nesting far beyond any parsed object ends without exhausting the stack.
TEST(SecurityHandler, DeepNestingIsBounded) {
  EncryptionSetup setup;
  setup.Cipher = PdfCipher::RC4_128;
  setup.UserPassword = "user";
  PdfEncryptor enc(setup);
  Opened doc(BuildFile(enc));
  ASSERT_TRUE(doc.Handler.TryPassword(u"user"));
  // The arrays are made directly in the reader's structure, since the test needs a depth that no
  // parsed file supplies.
  pdf::TPDFStructure& s = doc.Reader.Structure();
  pdf::TPDFArray* root = s.NewArray();
  pdf::TPDFArray* level = root;
  for (int i = 0; i < 100000; ++i) {
    pdf::TPDFArray* next = s.NewArray();
    level->Add(next);
    level = next;
  }
  // Encrypted for object 7, the number passed to DecryptObject below, so a string that is reached
  // does decrypt properly.
  pdf::TPDFString* deepest = s.NewString(enc.Encrypt(7, 0, "x"), pdf::TPDFStringMode::smHex);
  level->Add(deepest);
  pdf::TPDFString* shallow = s.NewString(enc.Encrypt(7, 0, "y"), pdf::TPDFStringMode::smHex);
  // Added behind the deep branch, so the walk must give up on that branch and still carry on with
  // its sibling.
  root->Add(shallow);
  doc.Handler.DecryptObject(7, 0, root);
  EXPECT_EQ(shallow->AsString(), "y");
  // The string beyond the depth limit keeps its encrypted bytes. RC4 gives the same output each
  // time, so encrypting "x" again yields the value to compare with.
  EXPECT_EQ(deepest->AsString(), enc.Encrypt(7, 0, "x"));
}

}  // namespace
