// The warnings a damaged file leaves when the document is opened: which
// distrust of the cross-reference sections made the repair scan run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pdf/document/document.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/pdf_encryptor.h"

using namespace pdf;

namespace {

// Turns each warning into one line of kind, object number, offset and message, so that a whole
// list is compared at once, order included. The expected lines have 0 where no object is concerned
// and -1 where there is no position.
std::vector<std::string> Listed(const TPDFWarningList& Warnings) {
  std::vector<std::string> lines;
  for (const TPDFWarning& w : Warnings.Items()) {
    lines.push_back(std::string(WarningKindName(w.Kind)) + " " + std::to_string(w.ObjNum) + " " +
                    std::to_string(w.Offset) + " " + w.Message);
  }
  return lines;
}

// One file to open and the warnings it must leave. Root goes into the trailer before the build;
// Damage then changes the finished bytes, whose offsets are not adjusted any more. Expected is the
// full list in order, empty for a sound file.
struct RepairCase {
  const char* Name;
  std::string Root;
  // Damage done to the built file.
  std::function<void(std::string&)> Damage;
  std::vector<std::string> Expected;
};

}  // namespace

TEST(DocumentWarnings, EachReasonForTheRepairScanIsTold) {
  // Swaps only the digits, so the line end and the marker behind them stay. Offset 5 lies in the
  // header line, where no section starts, and comes back in the expected "xref 0 5".
  const auto pointStartXRefAt = [](std::string& Pdf) {
    const size_t at = Pdf.rfind("startxref\n") + 10;
    Pdf.replace(at, Pdf.find('\n', at) - at, "5");
  };
  const auto cutBeforeXRef = [](std::string& Pdf) { Pdf.resize(Pdf.rfind("xref\n")); };
  // The three objects survive in each case that is scanned, so the number found is the same. The
  // line also serves below as the sign that a case expects a repair.
  const std::vector<std::string> rebuilt = {"repair 0 -1 object index rebuilt by scanning the file: 3 objects found"};
  const RepairCase cases[] = {
      {"sound file", "1 0 R", [](std::string&) {}, {}},
      {"startxref points elsewhere",
       "1 0 R",
       pointStartXRefAt,
       {"xref 0 5 cross-reference section unreadable", rebuilt[0]}},
      {"cut before the table",
       "1 0 R",
       cutBeforeXRef,
       {"xref 0 -1 no %%EOF marker", "xref 0 0 cross-reference section unreadable", rebuilt[0]}},
      {"trailer names no catalog",
       "9 0 R",
       [](std::string&) {},
       {"xref 0 -1 the cross-reference sections do not lead to the pages", rebuilt[0],
        "repair 1 15 no usable catalog in the trailer; found by search"}},
      // Beyond the window the header is looked for in, then cut off: the offsets fit again.
      {"header after 2000 bytes",
       "1 0 R",
       [](std::string& Pdf) { Pdf.insert(0, std::string(2000, '#')); },
       {"repair 0 2000 2000 bytes before the header dropped; offsets count from the header"}},
  };
  for (const RepairCase& c : cases) {
    testsupport::PdfBuilder pdf;
    pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.SetObject(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
    pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
    pdf.SetTrailer("/Root " + c.Root);
    std::string source = pdf.Build();
    // Checked before the damage is done: 15 is the offset in the expected catalog warning, and a
    // builder with a longer header would move object 1.
    ASSERT_EQ(pdf.OffsetOf(1), 15) << "the expected offsets count on this header";
    c.Damage(source);
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(source, u""), RADOLoadResult::lrOkay) << c.Name;
    // A warning alone does not mean a repair: with the 2000 bytes dropped the list has an entry,
    // yet Repaired stays false.
    EXPECT_EQ(doc.Repaired(), std::find(c.Expected.begin(), c.Expected.end(), rebuilt[0]) != c.Expected.end())
        << c.Name;
    EXPECT_EQ(Listed(doc.Warnings()), c.Expected) << c.Name;
  }
}

TEST(DocumentWarnings, OpeningAnotherFileStartsAFreshList) {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Count 0 /Kids [] >>");
  pdf.SetTrailer("/Root 1 0 R");
  const std::string sound = pdf.Build();
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(sound.substr(0, sound.rfind("xref\n")), u""), RADOLoadResult::lrOkay);
  // The first load must leave a warning, or the empty list after the second would prove nothing.
  EXPECT_FALSE(doc.Warnings().Items().empty());
  ASSERT_EQ(doc.LoadFromString(sound, u""), RADOLoadResult::lrOkay);
  EXPECT_TRUE(doc.Warnings().Items().empty());
}

TEST(DocumentWarnings, SecurityHandlerTellsWhatItCannotDecrypt) {
  testsupport::EncryptionSetup setup;
  setup.Cipher = testsupport::PdfCipher::AES128;
  setup.UserPassword = "user";
  const testsupport::PdfEncryptor encryptor(setup);
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  // An initialisation vector and no block after it: nothing decrypts.
  const std::string ivOnly(16, 'x');
  // T holds one such string directly and U holds one inside an array; both belong to object 3 and
  // add up to the "2 strings" of a single warning.
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents [4 0 R 5 0 R] /T (" + ivOnly +
                       ") /U [(" + ivOnly + ")] >>");
  encryptor.SetStream(pdf, 4, "", "BT (Hello) Tj ET");
  pdf.SetStream(5, "", ivOnly);
  encryptor.Finish(pdf, 6, "/Root 1 0 R");
  const std::string source = pdf.Build();
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(source, u"user"), RADOLoadResult::lrOkay);
  // Stream 4 is the control: it decrypts, so the password and key work, and the empty stream 5 is
  // due to its own data.
  EXPECT_EQ(static_cast<TPDFStream*>(doc.FindObj(4)->Obj())->Stream(), "BT (Hello) Tj ET");
  EXPECT_EQ(static_cast<TPDFStream*>(doc.FindObj(5)->Obj())->Stream(), "");
  // The page is read while the document loads; its strings are told once for it.
  EXPECT_EQ(Listed(doc.Warnings()),
            (std::vector<std::string>{
                "security 3 " + std::to_string(pdf.OffsetOf(3)) + " 2 strings do not decrypt; left empty",
                "security 5 " + std::to_string(pdf.OffsetOf(5)) +
                    " stream data does not decrypt; the stream is left empty"}));

  // A handler this one does not know: no password opens the file, and the list says why.
  pdf.SetTrailer("/Root 1 0 R /Encrypt << /Filter /Unknown /V 1 /R 2 >>");
  ASSERT_EQ(doc.LoadFromString(pdf.Build(), u""), RADOLoadResult::lrUnknownEncryption);
  // The same document object is loaded again, and the warnings for objects 3 and 5 are gone from
  // its list.
  EXPECT_EQ(Listed(doc.Warnings()),
            std::vector<std::string>{"security 0 -1 encryption not understood; nothing can be decrypted"});
}
