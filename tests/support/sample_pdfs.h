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

// One 612 x 792 page of two columns of justified lines in Helvetica 10
// (every letter 5 points wide, the blank 2.5), 200 points wide each and Gap
// points apart, Lines lines each, 12 points apart. Each line is one TJ whose
// words end in a blank and whose numbers stretch it to its column's width;
// the last line of a column is not stretched. Line k of the left column
// begins with the word "leftk", of the right column with "rightk".
std::string BuildTwoColumnPdf(double Gap, int Lines);

}  // namespace testsupport
