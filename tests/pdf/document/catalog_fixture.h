// Small documents for the tests of the catalog services.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/document/document.h"
#include "tests/support/pdf_builder.h"

namespace catalogtest {

// The object number of page Page (1-based) in FlatPages documents.
inline int PageObj(int Page) { return 99 + Page; }

// Catalog 1 with CatalogEntries, a flat page tree 2 and pages 100, 101, ...;
// the caller adds its own objects.
inline testsupport::PdfBuilder FlatPages(int PageCount, const std::string& CatalogEntries) {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R " + CatalogEntries + " >>");
  std::string kids;
  for (int page = 1; page <= PageCount; ++page) {
    kids += std::to_string(PageObj(page)) + " 0 R ";
    pdf.SetObject(PageObj(page), "<< /Type /Page /Parent 2 0 R >>");
  }
  pdf.SetObject(2, "<< /Type /Pages /Count " + std::to_string(PageCount) + " /Kids [" + kids + "] >>");
  pdf.SetTrailer("/Root 1 0 R");
  return pdf;
}

inline std::unique_ptr<pdf::TPDFDocument> Load(const testsupport::PdfBuilder& Pdf) {
  auto doc = std::make_unique<pdf::TPDFDocument>();
  EXPECT_EQ(doc->LoadFromString(Pdf.Build(), u""), pdf::RADOLoadResult::lrOkay);
  return doc;
}

}  // namespace catalogtest
