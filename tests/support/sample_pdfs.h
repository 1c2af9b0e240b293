// Larger PDF files made in code for tests and benchmarks.
#pragma once

#include <string>

namespace testsupport {

// A document of Pages pages in a two-level page tree (nodes of up to 100
// pages under the root), each page with a MediaBox [0 0 612 792] and a small
// content stream of its own; classic cross-reference table.
std::string BuildManyPagesPdf(int Pages);

}  // namespace testsupport
