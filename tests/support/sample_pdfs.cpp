/*
 * Each function writes a PDF as object text into a PdfBuilder, under object numbers fixed
 * beforehand, so a reference can be written before its target is set. Once the objects are in
 * place the trailer entries follow, through SetTrailer or, for the encrypted file,
 * PdfEncryptor::Finish, and Build then returns the bytes. The two-column sample also measures its
 * own text, so the font widths it declares must agree with its layout constants.
 */
#include "tests/support/sample_pdfs.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/support/pdf_builder.h"

namespace testsupport {

std::string BuildManyPagesPdf(int Pages) {
  constexpr int kPerNode = 100;
  // Rounded up: 250 pages give 3 nodes, which makes the first page object 6. The page at index 100
  // is then object 206, its content 207 and its parent object 4.
  const int nodes = (Pages + kPerNode - 1) / kPerNode;
  // Numbers: 1 catalog, 2 root, then the nodes, then a page and its content per page.
  const int firstPage = 3 + nodes;
  PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int n = 0; n < nodes; ++n) kids += std::to_string(3 + n) + " 0 R ";
  pdf.SetObject(2, "<< /Type /Pages /Count " + std::to_string(Pages) + " /Kids [ " + kids + "] >>");
  for (int n = 0; n < nodes; ++n) {
    const int first = n * kPerNode;
    // The last node takes the remainder, 50 of 250 pages.
    const int count = std::min(kPerNode, Pages - first);
    std::string nodeKids;
    for (int i = 0; i < count; ++i) nodeKids += std::to_string(firstPage + 2 * (first + i)) + " 0 R ";
    pdf.SetObject(3 + n,
                  "<< /Type /Pages /Parent 2 0 R /Count " + std::to_string(count) + " /Kids [ " + nodeKids + "] >>");
  }
  for (int p = 0; p < Pages; ++p) {
    const int page = firstPage + 2 * p;
    pdf.SetObject(page, "<< /Type /Page /Parent " + std::to_string(3 + p / kPerNode) +
                            " 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(page + 1) + " 0 R >>");
    pdf.SetStream(page + 1, "", "BT /F1 12 Tf 72 720 Td (Page " + std::to_string(p + 1) + ") Tj ET");
  }
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

std::string BuildEncryptedPagePdf(PdfCipher Cipher, const std::string& UserPassword, const std::string& OwnerPassword) {
  EncryptionSetup setup;
  setup.Cipher = Cipher;
  setup.UserPassword = UserPassword;
  setup.OwnerPassword = OwnerPassword;
  const PdfEncryptor encryptor(setup);
  PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
  // Called once objects 1 to 3 are set; 4 is the first number they leave free.
  encryptor.Finish(pdf, 4, "/Root 1 0 R");
  return pdf.Build();
}

namespace {

// The words of one column line: its mark, then filler words up to Width at
// Letter points a letter and half a letter a blank.
std::vector<std::string> LineWords(const std::string& Mark, size_t& Next, double Width, double Letter) {
  static const char* const kWords[] = {"lorem", "ipsum", "do",  "sitam", "et",     "conse",  "adipis",
                                       "cing",  "elit",  "sed", "pos",   "uerein", "terdum", "quis"};
  std::vector<std::string> words = {Mark};
  double used = Letter * static_cast<double>(Mark.size());
  for (;;) {
    const std::string word = kWords[Next % std::size(kWords)];
    const double more = Letter / 2 + Letter * static_cast<double>(word.size());
    // Next is not advanced for the word that does not fit, so that word becomes the first filler
    // of the following line, across columns too.
    if (used + more > Width) return words;
    words.push_back(word);
    used += more;
    ++Next;
  }
}

}  // namespace

std::string BuildTwoColumnPdf(double Gap, int Lines) {
  constexpr double kSize = 10, kLetter = 5, kWidth = 200, kLeading = 12;
  std::string content;
  size_t next = 0;
  for (int column = 0; column < 2; ++column) {
    const double x = 72 + column * (kWidth + Gap);
    for (int k = 0; k < Lines; ++k) {
      const std::vector<std::string> words = LineWords((column == 0 ? "left" : "right") + std::to_string(k), next,
                                                       kWidth, kLetter);
      // Starting half a letter below zero cancels the blank added for the first word. The first
      // line, "left0" to "adipis", measures 192.5 points, so each of its 7 gaps grows by 7.5 / 7,
      // about 1.071.
      double natural = -kLetter / 2;
      for (const std::string& w : words) natural += kLetter / 2 + kLetter * static_cast<double>(w.size());
      // A line of a single word has no gap to widen, and its gap count of zero must not become the
      // divisor.
      const bool stretched = k + 1 < Lines && words.size() > 1;
      const double shift = stretched ? (kWidth - natural) / static_cast<double>(words.size() - 1) : 0;
      char head[64];
      std::snprintf(head, sizeof head, "BT /F1 10 Tf %.3f %.3f Td [", x, 700 - kLeading * k);
      content += head;
      for (size_t i = 0; i < words.size(); ++i) {
        content += "(" + words[i] + " )";
        char number[32];
        // TJ subtracts its numbers, in thousandths of the font size, so widening needs a minus:
        // 1.071 points at size 10 become -107.143.
        std::snprintf(number, sizeof number, " %.3f ", -shift * 1000 / kSize);
        if (i + 1 < words.size() && shift > 0) content += number;
      }
      content += "] TJ ET\n";
    }
  }
  std::string widths;
  // One width for each code from FirstChar to LastChar; 500 at size 10 is kLetter's 5 points.
  for (int c = 32; c <= 122; ++c) widths += c == 32 ? "250 " : "500 ";
  PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
                "/Contents 4 0 R >>");
  pdf.SetStream(4, "", content);
  pdf.SetObject(
      5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 122 /Widths [" + widths + "] >>");
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

}  // namespace testsupport
