#include "tests/support/sample_pdfs.h"

#include <algorithm>

#include "tests/support/pdf_builder.h"

namespace testsupport {

std::string BuildManyPagesPdf(int Pages) {
  constexpr int kPerNode = 100;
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
  encryptor.Finish(pdf, 4, "/Root 1 0 R");
  return pdf.Build();
}

}  // namespace testsupport
