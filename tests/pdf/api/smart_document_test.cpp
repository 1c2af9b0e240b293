#include "pdf/api/smart_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "pdf/api/engine_api.h"
#include "pdf/core/object_cast.h"
#include "platform/runtime/file.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/pdf_encryptor.h"

namespace pdf {
namespace {

// A reader, its information object and a document over Bytes.
struct OpenFile {
  explicit OpenFile(const std::string& Bytes, const std::string& Password = "") {
    Stream.LoadFromString(Bytes);
    Reader = std::make_unique<TSmartPDFReader>(Stream);
    Info = std::make_unique<TSmartPDFInfo>(*Reader, "", false);
    Info->SetPassword(Password);
    Info->GetBasic();
    Document = std::make_unique<TSmartPDFDocument>(*Reader);
    Document->SetSmartInfo(Info.get());
  }
  // The object number of page N, 0 when none is found.
  int32_t PageNum(int32_t N) {
    const TPDFIndRef* ref = Document->FindPage(N);
    return ref != nullptr ? ref->ObjNum : 0;
  }
  platform::TMemoryStream Stream;
  std::unique_ptr<TSmartPDFReader> Reader;
  std::unique_ptr<TSmartPDFInfo> Info;
  std::unique_ptr<TSmartPDFDocument> Document;
};

// Root 2 holds page 10, node 3 (pages 11 and 12) and node 4, whose Count is
// 1 and whose only kid is node 5 with page 13.
std::string TreePdf() {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [10 0 R 3 0 R 4 0 R] /Count 4 /MediaBox [0 0 300 400] >>");
  pdf.SetObject(3, "<< /Type /Pages /Parent 2 0 R /Kids [11 0 R 12 0 R] /Count 2 >>");
  pdf.SetObject(4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 >>");
  pdf.SetObject(5, "<< /Type /Pages /Parent 4 0 R /Kids [13 0 R] /Count 1 >>");
  pdf.SetObject(10, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [20 0 R 21 0 R] >>");
  pdf.SetObject(11, "<< /Type /Page /Parent 3 0 R >>");
  pdf.SetObject(12, "<< /Type /Page /Parent 3 0 R >>");
  pdf.SetObject(13, "<< /Type /Page /Parent 5 0 R >>");
  pdf.SetStream(20, "", "BT /F1 12 Tf");
  pdf.SetStream(21, "", "(x) Tj ET");
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

TEST(SmartDocument, FindPage) {
  OpenFile f(TreePdf());
  // In order (each from its predecessor's parent where it can), again, and
  // out of order from the root.
  const int32_t order[][2] = {{1, 10}, {2, 11}, {3, 12}, {4, 13}, {2, 11}, {5, 0}, {0, 0}, {-3, 0}, {4, 13}, {1, 10}};
  for (const auto& [page, num] : order) EXPECT_EQ(f.PageNum(page), num) << page;
  EXPECT_EQ(f.Info->PageCount(), 4);
}

TEST(SmartDocument, PagesUnderManyNestedNodesAreFound) {
  // Node n holds node n + 1 and, from the second on, a page of its own; the
  // root alone has a MediaBox.
  for (const int32_t depth : {70, 300}) {
    testsupport::PdfBuilder pdf;
    pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    for (int32_t n = 0; n < depth; ++n) {
      const int32_t num = 2 + n;
      const std::string next = n + 1 < depth ? std::to_string(num + 1) + " 0 R" : "";
      const std::string page = n > 0 ? " " + std::to_string(10000 + n) + " 0 R" : "";
      const std::string parent = n > 0 ? " /Parent " + std::to_string(num - 1) + " 0 R" : " /MediaBox [0 0 300 400]";
      pdf.SetObject(num, "<< /Type /Pages /Kids [" + next + page + "] /Count " +
                             std::to_string(depth - 1 - n + (n > 0)) + parent + " >>");
      if (n > 0) pdf.SetObject(10000 + n, "<< /Type /Page /Parent " + std::to_string(num) + " 0 R >>");
    }
    pdf.SetTrailer("/Root 1 0 R");
    OpenFile f(pdf.Build());
    // Page 1 is the deepest; each later one hangs a level higher.
    EXPECT_EQ(f.PageNum(1), 10000 + depth - 1) << depth;
    EXPECT_EQ(f.PageNum(depth - 1), 10001) << depth;
    EXPECT_EQ(f.PageNum(2), 10000 + depth - 2) << depth;
    TPDFIndRef* deepest = f.Document->FindPage(1);
    EXPECT_EQ(f.Document->GetPageHeight(deepest), 400) << depth;
  }
}

TEST(SmartDocument, BrokenTreesGiveNoPage) {
  struct Case {
    const char* Name;
    std::string Root;
    std::string Node;
  };
  const Case cases[] = {
      {"kids as a dictionary", "<< /Type /Pages /Kids << /A 10 0 R >> /Count 1 >>", "<< /Type /Pages >>"},
      {"a node that is its own kid", "<< /Type /Pages /Kids [3 0 R] /Count 5 >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 5 >>"},
      {"a loop through the root", "<< /Type /Pages /Kids [3 0 R] /Count 5 >>",
       "<< /Type /Pages /Kids [2 0 R] /Count 5 >>"},
  };
  for (const Case& c : cases) {
    testsupport::PdfBuilder pdf;
    pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.SetObject(2, c.Root);
    pdf.SetObject(3, c.Node);
    pdf.SetObject(10, "<< /Type /Page >>");
    pdf.SetTrailer("/Root 1 0 R");
    OpenFile f(pdf.Build());
    for (int32_t page : {1, 2, 5}) EXPECT_EQ(f.PageNum(page), 0) << c.Name << " page " << page;
  }
}

TEST(SmartDocument, InheritedValuesAndSize) {
  OpenFile f(TreePdf());
  TPDFIndRef* first = f.Document->FindPage(1);
  TPDFIndRef* inner = f.Document->FindPage(2);
  EXPECT_EQ(f.Document->GetPageWidth(first), 612);
  EXPECT_EQ(f.Document->GetPageHeight(first), 792);
  // Page 11 inherits the root's box through node 3.
  EXPECT_EQ(f.Document->GetPageWidth(inner), 300);
  EXPECT_EQ(f.Document->GetPageHeight(inner), 400);
  EXPECT_EQ(f.Document->GetPageInheritedValue(inner, "Rotate"), nullptr);
  // A page whose Parent chain loops finds nothing, and ends.
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 3 0 R >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R >>");
  pdf.SetTrailer("/Root 1 0 R");
  OpenFile loop(pdf.Build());
  TPDFIndRef* page = loop.Document->FindPage(1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(loop.Document->GetPageWidth(page), 0);
  EXPECT_EQ(loop.Document->ReadInheritedValue(loop.Document->RefToDict(page), "Resources"), nullptr);
}

TEST(SmartDocument, ContentsJoinedWithoutSeparator) {
  OpenFile f(TreePdf());
  EXPECT_EQ(f.Document->GetPageContents(f.Document->FindPage(1), nullptr), "BT /F1 12 Tf(x) Tj ET");
  EXPECT_EQ(f.Document->GetPageContents(f.Document->FindPage(2), nullptr), "");
  EXPECT_EQ(f.Document->GetPageContents(nullptr, nullptr), "");
}

// Objects added or replaced in memory come before the file's, for the
// document's look-ups and for the references it makes; the reader keeps the
// file's objects.
TEST(SmartDocument, InMemoryObjects) {
  OpenFile f(TreePdf());
  TSmartPDFDocument& d = *f.Document;
  TPDFStructure& local = d.ReaderStructure();
  const int32_t fileCount = f.Reader->ObjectCount();
  ASSERT_GT(fileCount, 0);
  EXPECT_EQ(d.ObjectCount(), fileCount);

  TPDFDictionary* added = local.NewDictionary();
  TPDFIndRef* ref = d.AddNewObject(added);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->ObjNum, fileCount + 1);
  EXPECT_EQ(ref->GenNum, 0);
  EXPECT_EQ(d.ObjectCount(), fileCount + 1);
  EXPECT_EQ(d.GetObject(fileCount + 1, nullptr), added);
  EXPECT_EQ(ref->Obj(), added);
  EXPECT_EQ(f.Reader->GetObject(fileCount + 1, nullptr), nullptr);
  EXPECT_EQ(d.AddNewObject(nullptr), nullptr);
  d.SetNewObject(0, added);
  EXPECT_EQ(d.ObjectCount(), fileCount + 1);
  EXPECT_EQ(d.GetObject(0, nullptr), nullptr);

  // Page 11 replaced twice: the page search, the page size and a fresh parse
  // into another structure all see the last one; the count stays.
  for (const char* box : {"[0 0 100 50]", "[0 0 200 80]"}) {
    TPDFDictionary* page = DictionaryOf(
        local.Decode(std::string("<< /Type /Page /Parent 3 0 R /MediaBox ") + box + " >>"));
    d.SetNewObject(11, page);
    TPDFStructure other;
    EXPECT_EQ(d.GetObject(11, &other), page);
  }
  EXPECT_EQ(d.ObjectCount(), fileCount + 1);
  TPDFIndRef* second = d.FindPage(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->ObjNum, 11);
  EXPECT_EQ(d.GetPageWidth(second), 200);
  EXPECT_EQ(d.GetPageHeight(second), 80);
  EXPECT_EQ(DictionaryOf(f.Reader->GetObject(11, nullptr))->FindValueByKeyName("MediaBox", false), nullptr);
}

// Objects 2 to 5: one page showing "Hello" in Helvetica, its content
// encrypted by enc.
void HelloPage(testsupport::PdfBuilder& pdf, const testsupport::PdfEncryptor& enc) {
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
                "/Contents 4 0 R >>");
  enc.SetStream(pdf, 4, "", "BT /F1 12 Tf 72 700 Td (Hello) Tj ET");
  pdf.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
}

// A form written into the catalog moves into memory under a new number and
// the catalog refers to it there; a form given by reference is fetched. The
// reader's catalog stays as the file has it.
TEST(SmartDocument, LoadAcroForm) {
  struct Case {
    const char* Name;
    std::string Form;
    bool Moved;
    int32_t Fields;  // -1: no form
  };
  testsupport::EncryptionSetup setup;
  setup.UserPassword = "user";
  const testsupport::PdfEncryptor enc(setup);
  const Case cases[] = {
      {"in the catalog", "/AcroForm << /Fields [7 0 R 8 0 R] /DA " + enc.String(1, "/Helv 0 Tf 0 g") + " >>", true, 2},
      {"by reference", "/AcroForm 6 0 R", false, 1},
      {"reference to an array", "/AcroForm 9 0 R", false, -1},
      {"reference to nothing", "/AcroForm 40 0 R", false, -1},
      {"absent", "", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    testsupport::PdfBuilder pdf;
    pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R " + c.Form + " >>");
    HelloPage(pdf, enc);
    pdf.SetObject(6, "<< /Fields [7 0 R] >>");
    pdf.SetObject(7, "<< /FT /Tx /T " + enc.String(7, "name") + " >>");
    pdf.SetObject(8, "<< /FT /Tx /T " + enc.String(8, "city") + " >>");
    pdf.SetObject(9, "[1 2]");
    enc.Finish(pdf, 10, "/Root 1 0 R");
    const std::string bytes = pdf.Build();
    OpenFile f(bytes, "user");
    TSmartPDFDocument& d = *f.Document;
    const int32_t fileCount = f.Reader->ObjectCount();
    TPDFDictionary* form = d.AcroFormDict();
    if (c.Fields < 0) {
      EXPECT_EQ(form, nullptr);
    } else {
      ASSERT_NE(form, nullptr);
      const TPDFArray* fields = ArrayOf(form->FindValueByKeyName("Fields", false));
      ASSERT_NE(fields, nullptr);
      EXPECT_EQ(fields->Count(), c.Fields);
      EXPECT_EQ(StringOf(DictionaryOf(Resolved(fields->GetItem(0)))->FindValueByKeyName("T", false))->AsString(),
                "name");
    }
    const TPDFDictionary* root = DictionaryOf(d.GetObject(1, nullptr));
    ASSERT_NE(root, nullptr);
    const TPDFIndRef* formRef = IndRefOf(root->FindValueByKeyName("AcroForm", false));
    if (c.Moved) {
      ASSERT_NE(d.AcroFormRef(), nullptr);
      EXPECT_EQ(d.AcroFormRef()->ObjNum, fileCount + 1);
      EXPECT_EQ(d.ObjectCount(), fileCount + 1);
      ASSERT_NE(formRef, nullptr);
      EXPECT_EQ(formRef->ObjNum, fileCount + 1);
      EXPECT_EQ(d.GetObject(fileCount + 1, nullptr), form);
      // Moved as read: decrypted once, not again.
      EXPECT_EQ(StringOf(form->FindValueByKeyName("DA", false))->AsString(), "/Helv 0 Tf 0 g");
      const TPDFDictionary* fileRoot = DictionaryOf(f.Reader->GetObject(1, nullptr));
      EXPECT_NE(DictionaryOf(fileRoot->FindValueByKeyName("AcroForm", false)), nullptr);
    } else {
      EXPECT_EQ(d.ObjectCount(), fileCount);
      EXPECT_EQ(d.AcroFormRef() != nullptr, !c.Form.empty());
    }
    EXPECT_EQ(f.Info->FormFieldCount(), std::max(c.Fields, 0));
    EXPECT_EQ(d.ExtractPageText(d.FindPage(1), 8, RADOExtractionOptions()), u"Hello\r\n");
  }
}

// One page showing "Hello" whose Info title is a string of object 6.
std::string EncryptedPdf(const testsupport::EncryptionSetup& Setup) {
  const testsupport::PdfEncryptor enc(Setup);
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  HelloPage(pdf, enc);
  pdf.SetObject(6, "<< /Title " + enc.String(6, "Secret") + " >>");
  enc.Finish(pdf, 9, "/Root 1 0 R /Info 6 0 R");
  return pdf.Build();
}

TEST(SmartDocument, EncryptedObjectsDecryptOnce) {
  using testsupport::PdfCipher;
  for (PdfCipher cipher :
       {PdfCipher::RC4_40, PdfCipher::RC4_128, PdfCipher::AES128, PdfCipher::AES256R5, PdfCipher::AES256R6}) {
    testsupport::EncryptionSetup setup;
    setup.Cipher = cipher;
    setup.UserPassword = "user";
    setup.OwnerPassword = "owner";
    const std::string bytes = EncryptedPdf(setup);
    for (const char* password : {"user", "owner"}) {
      OpenFile f(bytes, password);
      SCOPED_TRACE(std::to_string(static_cast<int>(cipher)) + " " + password);
      ASSERT_TRUE(f.Info->CheckPassword(password));
      EXPECT_FALSE(f.Info->CheckPassword("wrong"));
      TPDFIndRef* page = f.Document->FindPage(1);
      // Read twice, through the cache and afresh: the same plain bytes each
      // time, and the cached Info string stays decrypted.
      for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(f.Document->GetPageContents(page, nullptr), "BT /F1 12 Tf 72 700 Td (Hello) Tj ET");
        EXPECT_EQ(StringOf(f.Info->InfoDict()->FindValueByKeyName("Title", false))->AsString(), "Secret");
        const std::u16string text = f.Document->ExtractPageText(page, 8, RADOExtractionOptions());
        EXPECT_EQ(text, u"Hello\r\n");
      }
    }
  }
}

// The catalog's information entry is read as the trailer gives it; the
// modification-date flag starts false and keeps what it is given.
TEST(SmartDocument, InfoAndUserModDate) {
  testsupport::EncryptionSetup setup;
  setup.UserPassword = "user";
  OpenFile f(EncryptedPdf(setup), "user");
  TSmartPDFDocument& d = *f.Document;
  ASSERT_NE(d.InfoRef(), nullptr);
  EXPECT_EQ(d.InfoRef()->ObjNum, 6);
  ASSERT_NE(d.InfoDict(), nullptr);
  EXPECT_EQ(StringOf(d.InfoDict()->FindValueByKeyName("Title", false))->AsString(), "Secret");
  EXPECT_FALSE(d.UserModDate());
  d.SetUserModDate(true);
  EXPECT_TRUE(d.UserModDate());
  OpenFile plain(TreePdf());
  EXPECT_EQ(plain.Document->InfoRef(), nullptr);
  EXPECT_EQ(plain.Document->InfoDict(), nullptr);
}

// A page whose content is empty or absent has no text in place, with every
// option, even where the normal appearance of an annotation shows some
// (the loaded document reads that).
TEST(SmartDocument, EmptyContentGivesNoText) {
  for (const char* contents : {"", "/Contents 4 0 R", "/Contents [4 0 R 9 0 R]"}) {
    SCOPED_TRACE(contents);
    testsupport::PdfBuilder pdf;
    pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.SetObject(
        3, std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] ") + contents + " >>");
    pdf.SetStream(4, "", "");
    pdf.SetObject(5, "<< /Type /Annot /Subtype /FreeText /Rect [72 700 300 720] /AP << /N 6 0 R >> >>");
    pdf.SetStream(6, "/Type /XObject /Subtype /Form /BBox [0 0 228 20] /Resources << /Font << /F1 7 0 R >> >>",
                  "BT /F1 12 Tf 2 5 Td (Note) Tj ET");
    pdf.SetObject(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.SetTrailer("/Root 1 0 R");
    const std::string bytes = pdf.Build();
    TZadevORE loaded;
    ASSERT_EQ(loaded.LoadFromString(bytes, u""), 1);
    EXPECT_EQ(loaded.GetPageText(8), u"Note\r\n");
    OpenFile f(bytes);
    TPDFIndRef* page = f.Document->FindPage(1);
    ASSERT_NE(page, nullptr);
    for (int32_t option = 0; option <= 8; ++option)
      EXPECT_EQ(f.Document->ExtractPageText(page, option, RADOExtractionOptions()), u"") << option;
  }
}

// Metadata left plain by /EncryptMetadata false stays as it is; the rest is decrypted.
TEST(SmartDocument, PlainMetadataIsLeftAlone) {
  testsupport::EncryptionSetup setup;
  setup.Cipher = testsupport::PdfCipher::AES128;
  setup.EncryptMetadata = false;
  const testsupport::PdfEncryptor enc(setup);
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 7 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.SetStream(7, "/Type /Metadata /Subtype /XML", "<x:xmpmeta/>");
  enc.SetStream(pdf, 8, "", "secret data");
  enc.Finish(pdf, 9, "/Root 1 0 R");
  OpenFile f(pdf.Build());
  ASSERT_TRUE(f.Info->CheckPassword(""));
  EXPECT_EQ(StreamOf(f.Reader->GetObject(7, nullptr))->Stream(), "<x:xmpmeta/>");
  EXPECT_EQ(StreamOf(f.Reader->GetObject(8, nullptr))->Stream(), "secret data");
}

// Encrypt dictionaries that name the key length in other ways open all the
// same, in place and loaded.
TEST(SmartDocument, KeyLengthForms) {
  using testsupport::PdfCipher;
  struct Case {
    PdfCipher Cipher;
    int32_t KeyBits;
    std::string From, To;
  };
  const Case cases[] = {
      // V 2 without Length: the standard's 40-bit key, or the 128-bit key
      // some writers mean.
      {PdfCipher::RC4_128, 40, " /Length 40", ""},
      {PdfCipher::RC4_128, 128, " /Length 128", ""},
      // The crypt filter's Length in bits rather than bytes.
      {PdfCipher::AES128, 128, "/AESV2 /Length 16", "/AESV2 /Length 128"},
      {PdfCipher::AES256R6, 128, "/AESV3 /Length 32", "/AESV3 /Length 256"},
      {PdfCipher::AES256R6, 128, "/AESV3 /Length 32", "/AESV3 /Length 16"},
  };
  for (const Case& c : cases) {
    testsupport::EncryptionSetup setup;
    setup.Cipher = c.Cipher;
    setup.KeyBits = c.KeyBits;
    setup.UserPassword = "user";
    std::string bytes = EncryptedPdf(setup);
    const size_t at = bytes.find(c.From);
    ASSERT_NE(at, std::string::npos) << c.From;
    // Same length, so that the offsets of the table stay right.
    std::string to = c.To;
    to.resize(c.From.size(), ' ');
    bytes.replace(at, c.From.size(), to);
    TZadevORE loaded;
    EXPECT_EQ(loaded.LoadFromString(bytes, u"user"), 1) << c.To;
    OpenFile f(bytes, "user");
    ASSERT_TRUE(f.Info->CheckPassword("user")) << c.To;
    EXPECT_EQ(f.Document->GetPageContents(f.Document->FindPage(1), nullptr), "BT /F1 12 Tf 72 700 Td (Hello) Tj ET")
        << c.To;
    // What the handler encrypts it decrypts again.
    TPDFStructure scratch;
    TPDFString* text = scratch.NewString("plain", TPDFStringMode::smLiteral);
    f.Info->CryptObject(text, 12, 0);
    EXPECT_NE(text->AsString(), "plain");
    f.Info->Crypt().DecryptObjectValues(f.Info->Crypt().GetObjectKey(12, 0), text);
    EXPECT_EQ(text->AsString(), "plain") << c.To;
  }
}

// The file as a temporary file for the API's file operations.
struct TempFile {
  explicit TempFile(const std::string& Bytes) {
    Path = std::filesystem::temp_directory_path() /
           ("docovia-direct-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".pdf");
    std::FILE* f = std::fopen(Path.c_str(), "wb");
    std::fwrite(Bytes.data(), 1, Bytes.size(), f);
    std::fclose(f);
  }
  ~TempFile() { std::filesystem::remove(Path); }
  std::u16string Name() const { return platform::Utf8ToUtf16(Path.string()); }
  std::filesystem::path Path;
};

TEST(SmartDocument, ApiFileOperations) {
  testsupport::EncryptionSetup setup;
  setup.Cipher = testsupport::PdfCipher::AES128;
  setup.UserPassword = "user";
  const TempFile encrypted(EncryptedPdf(setup));
  const TempFile plain(TreePdf());
  const TempFile notPdf("just some text, no header at all\n");
  std::string noXRefBytes = TreePdf();
  noXRefBytes.resize(noXRefBytes.rfind("startxref"));
  const TempFile noXRef(noXRefBytes);
  struct Case {
    const char* Name;
    std::u16string File;
    std::u16string Password;
    int32_t Page;
    int32_t Code;
    std::u16string Text;
  };
  const Case cases[] = {
      {"right password", encrypted.Name(), u"user", 1, 0, u"Hello\r\n"},
      {"wrong password", encrypted.Name(), u"nope", 1, ErrPassword, u""},
      {"no such page", encrypted.Name(), u"user", 2, 0, u""},
      {"no header", notPdf.Name(), u"", 1, ErrNoPDF, u""},
      {"no cross-reference", noXRef.Name(), u"", 1, ErrNoPDF, u""},
      {"missing file", u"/nonexistent/docovia.pdf", u"", 1, ErrCannotOpen, u""},
  };
  TZadevORE api;
  for (const Case& c : cases) {
    EXPECT_EQ(api.ExtractFilePageText(c.File, c.Password, c.Page, 8), c.Text) << c.Name;
    EXPECT_EQ(api.LastErrorCode(), c.Code) << c.Name;
    EXPECT_EQ(api.DocumentCount(), 1) << c.Name;
  }
  // Plain text reads the decrypted content in place too.
  EXPECT_EQ(api.ExtractFilePageText(encrypted.Name(), u"user", 1, 0), u"Hello\r\n");
  EXPECT_EQ(api.ExtractFilePageContentToString(plain.Name(), u"", 1), "BT /F1 12 Tf(x) Tj ET");
  EXPECT_EQ(api.LastErrorCode(), 0);
  // The direct-access settings are the API object's own, not a document's.
  api.DATextExtractOptions().IgnoreFont = true;
  EXPECT_FALSE(api.DocumentFromID(api.SelectedDocument())->TextExtractOptions.IgnoreFont);
}

// AES-128 files whose strings or streams are stored plain (an Identity crypt
// filter) and whose metadata is not encrypted: the right password opens them
// loaded and read in place alike, and only what was encrypted is decrypted.
TEST(SmartDocument, IdentityCryptFiltersUnderAES) {
  const std::pair<bool, bool> cases[] = {{true, false}, {false, true}, {true, true}};
  for (const auto& [plainStrings, plainStreams] : cases) {
    SCOPED_TRACE(std::string("plain strings ") + (plainStrings ? "yes" : "no") + ", plain streams " +
                 (plainStreams ? "yes" : "no"));
    testsupport::EncryptionSetup setup;
    setup.Cipher = testsupport::PdfCipher::AES128;
    setup.UserPassword = "Hello";
    setup.IdentityStrings = plainStrings;
    setup.IdentityStreams = plainStreams;
    setup.EncryptMetadata = false;
    const std::string bytes = EncryptedPdf(setup);
    const TempFile file(bytes);
    TZadevORE api;
    ASSERT_EQ(api.LoadFromFile(file.Name(), u"Hello"), 1);
    EXPECT_EQ(api.GetPageText(8), u"Hello\r\n");
    EXPECT_EQ(api.ExtractFilePageText(file.Name(), u"Hello", 1, 8), u"Hello\r\n");
    EXPECT_EQ(api.LastErrorCode(), 0);
    EXPECT_EQ(api.ExtractFilePageText(file.Name(), u"Hellp", 1, 8), u"");
    EXPECT_EQ(api.LastErrorCode(), ErrPassword);
    EXPECT_NE(api.LoadFromFile(file.Name(), u"Hellp"), 1);
    OpenFile f(bytes, "Hello");
    ASSERT_NE(f.Info->InfoDict(), nullptr);
    EXPECT_EQ(StringOf(f.Info->InfoDict()->FindValueByKeyName("Title", false))->AsString(), "Secret");
  }
}

}  // namespace
}  // namespace pdf
