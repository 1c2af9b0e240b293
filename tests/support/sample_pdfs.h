// Larger PDF files made in code for tests and benchmarks.
#pragma once

#include <string>

#include "tests/support/pdf_encryptor.h"

namespace testsupport {

// A document of Pages pages in a two-level page tree (nodes of up to 100
// pages under the root), each page with a MediaBox [0 0 612 792] and a small
// content stream of its own; classic cross-reference table.
std::string BuildManyPagesPdf(int Pages);

// One empty 300 x 400 page encrypted with Cipher, opened with UserPassword or
// OwnerPassword.
std::string BuildEncryptedPagePdf(PdfCipher Cipher, const std::string& UserPassword, const std::string& OwnerPassword);

}  // namespace testsupport
