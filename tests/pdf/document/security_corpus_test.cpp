// The handler against files made by other writers: each must open with its
// user and its owner password, refuse a wrong one, and decrypt its streams
// into data that inflates (or, for the small files, that shows their text).
#include <gtest/gtest.h>

#include <string>

#include "pdf/core/object_cast.h"
#include "pdf/document/security_handler.h"
#include "tests/support/corpus.h"
#include "tests/support/pdf_object_reader.h"

namespace {

struct CorpusCase {
  const char* File;
  std::u16string User, Owner;
  int32_t Revision;
  // Text one of the decoded streams holds, or null.
  const char* Text;
};

// The files cover revisions 2 to 6. The accented passwords are there because their bytes depend on
// the revision: PDFDocEncoding up to 4, UTF-8 from 5 on.
const CorpusCase kCases[] = {
    {"gen-libreoffice-report-rc4-40.pdf", u"user", u"owner", 2, nullptr},
    {"gen-libreoffice-report-rc4-128.pdf", u"user", u"owner", 3, nullptr},
    {"gen-libreoffice-report-aes-128.pdf", u"user", u"owner", 4, nullptr},
    {"gen-libreoffice-report-aes-256.pdf", u"user", u"owner", 6, nullptr},
    {"encrypted_hello_world_r3.pdf", u"h\u00F4tel", u"\u00E2ge", 3, "(Hello, world!) Tj"},
    {"encrypted_hello_world_r5.pdf", u"h\u00F4tel", u"\u00E2ge", 5, "(Hello, world!) Tj"},
    {"c-r6-in.pdf", u"user4", u"owner4", 6, nullptr},
};

// Of several filters only the first counts: it is undone first, so it works directly on the
// decrypted bytes.
bool IsFlate(const pdf::TPDFDictionary* Dict) {
  const pdf::TPDFObject* filter = Dict->FindValueByKeyName("Filter", false);
  if (const pdf::TPDFArray* filters = pdf::ArrayOf(filter)) filter = filters->GetItem(0);
  const pdf::TPDFName* name = pdf::NameOf(filter);
  return name != nullptr && name->Name() == "FlateDecode";
}

// A wrong key leaves bytes that do not inflate, so Flate and Inflated are equal only if each
// counted stream gave some output.
struct StreamCount {
  int Flate = 0, Inflated = 0;
  bool TextFound = false;
};

// Decrypts every object; counts the Flate streams and those that inflate.
StreamCount DecryptStreams(testsupport::PdfObjectReader& Reader, const pdf::TPDFSecurityHandler& Handler,
                           const char* Text) {
  StreamCount count;
  for (int num : Reader.ObjectNumbers()) {
    pdf::TPDFObject* obj = Reader.Object(num);
    // Decryption has to come before decoding, since a PDF writer encrypts data that is already
    // filtered. It changes the object in place, and the object and generation numbers are passed
    // because the older revisions mix them into the key.
    Handler.DecryptObject(num, Reader.Generation(num), obj);
    pdf::TPDFStream* stream = pdf::StreamOf(obj);
    if (stream == nullptr) continue;
    const std::string decoded = stream->GetDecodedStream();
    if (Text != nullptr && decoded.find(Text) != std::string::npos) count.TextFound = true;
    // Cross-reference streams are never encrypted in a PDF, so they prove nothing about the key.
    // The text search above has already looked at the stream, whatever its filter.
    if (!IsFlate(stream->Dictionary()) || stream->Dictionary()->DictType() == "XRef") continue;
    ++count.Flate;
    if (!decoded.empty()) ++count.Inflated;
  }
  return count;
}

TEST(SecurityCorpus, OpensWithUserAndOwnerPasswordsAndRefusesOthers) {
  DOCOVIA_CORPUS_OR_SKIP();
  for (const CorpusCase& c : kCases) {
    SCOPED_TRACE(c.File);
    const std::string bytes = testsupport::ReadFileBytes(testsupport::CorpusDir() / c.File);
    // An absent file fails the test without ending it, so the remaining files are still tried.
    if (bytes.empty()) {
      ADD_FAILURE() << "missing from the corpus";
      continue;
    }
    for (const std::u16string& password : {c.User, c.Owner}) {
      // Each password gets a new reader and handler, because the first pass leaves decrypted
      // objects and an opened handler behind.
      testsupport::PdfObjectReader reader(bytes);
      pdf::TPDFSecurityHandler handler;
      handler.ReadEncryptDict(reader.Trailer());
      ASSERT_EQ(handler.Encrypted(), pdf::TPDFEncrypted::peEncrypted);
      EXPECT_EQ(handler.Encryption().R, c.Revision);
      // The wrong password goes first, which also shows that a refused attempt does not spoil the
      // next one on the same handler.
      EXPECT_FALSE(handler.TryPassword(u"wrong"));
      ASSERT_TRUE(handler.TryPassword(password));
      // User and owner passwords differ in each case, so exactly one of the two flags must be set.
      EXPECT_EQ(handler.IsUserPassword(), password == c.User);
      EXPECT_EQ(handler.IsOwnerPassword(), password == c.Owner);
      const StreamCount count = DecryptStreams(reader, handler, c.Text);
      EXPECT_EQ(count.Inflated, count.Flate);
      if (c.Text != nullptr) {
        EXPECT_TRUE(count.TextFound);
      } else {
        // Without this, a file in which no Flate stream was found would pass the comparison above
        // as 0 against 0.
        EXPECT_GT(count.Flate, 0);
      }
    }
  }
}

TEST(SecurityCorpus, DecryptedInfoStringReadsAsText) {
  DOCOVIA_CORPUS_OR_SKIP();
  for (const char* file : {"gen-libreoffice-report-rc4-40.pdf", "gen-libreoffice-report-aes-128.pdf",
                           "gen-libreoffice-report-aes-256.pdf"}) {
    SCOPED_TRACE(file);
    testsupport::PdfObjectReader reader(testsupport::ReadFileBytes(testsupport::CorpusDir() / file));
    pdf::TPDFSecurityHandler handler;
    pdf::TPDFDictionary* trailer = reader.Trailer();
    ASSERT_NE(trailer, nullptr);
    handler.ReadEncryptDict(trailer);
    ASSERT_TRUE(handler.TryPassword(u"user"));
    // The cast is unchecked, so a file added to this list must have Info as an indirect reference.
    const auto* infoRef = static_cast<const pdf::TPDFIndRef*>(trailer->FindValueByKeyName("Info", false));
    ASSERT_NE(infoRef, nullptr);
    pdf::TPDFObject* info = reader.Object(infoRef->ObjNum);
    ASSERT_NE(info, nullptr);
    // Strings are encrypted under the number of the object that contains them, so the whole
    // dictionary is decrypted with the numbers from the reference before Producer is read.
    handler.DecryptObject(infoRef->ObjNum, infoRef->GenNum, info);
    const auto* producer = static_cast<const pdf::TPDFString*>(
        static_cast<pdf::TPDFDictionary*>(info)->FindValueByKeyName("Producer", false));
    ASSERT_NE(producer, nullptr);
    EXPECT_NE(producer->AsTextString().find(u"LibreOffice"), std::u16string::npos);
  }
}

}  // namespace
