/*
 * Measures how fast the PDF object parser gets through raw syntax, in bytes per second. A
 * synthetic text is built once before timing, then every iteration walks it from start to end with
 * a new structure. The parser reports how much it consumed, and the loop itself steps over
 * whatever it did not take as an object.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/core/structure.h"

namespace {

// About ten megabytes of content-stream-like syntax: numbers, names,
// operators, literal and hex strings, arrays of references and dictionaries.
std::string TokenSoup() {
  // The constant seed gives the same text on every run.
  uint32_t seed = 12345;
  auto next = [&seed]() {
    // Unsigned arithmetic wraps modulo 2^32; the shift drops the low bits, which repeat with short
    // periods in such a generator.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  auto real = [&next]() { return std::to_string(next() % 1000) + "." + std::to_string(next() % 100); };
  std::string soup;
  soup.reserve(10u << 20);
  // The size is tested only between rounds, so the text ends after a complete dictionary, slightly
  // above 10 MiB.
  while (soup.size() < (10u << 20)) {
    soup += "q " + real() + " 0 0 " + real() + " " + real() + " " + real() + " cm\n";
    soup += "BT /F" + std::to_string(next() % 9) + " 12 Tf " + real() + " " + real() +
            " Td (Hello, \\(world\\) \\101) Tj\n";
    soup += "[(Ker) -" + std::to_string(next() % 300) + " (ning) 15.5 <48656C6C6F>] TJ ET Q\n";
    soup += "/Span << /MCID " + std::to_string(next() % 100) + " /ActualText (x) /Lang /en#2DUS >> BDC EMC\n";
    soup += "% a comment line\n/GS1 gs 0.5 0.25 0.125 rg " + real() + " " + real() + " m 30 40 l S\n";
    soup += "<< /Type /Pages /Kids [" + std::to_string(next() % 5000) + " 0 R 12 0 R 13 0 R 14 0 R] /Count 4 >>\n";
  }
  return soup;
}

bool EndsToken(char C) {
  return C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\f' || C == '\0' ||
         std::string_view("()<>[]{}/%").find(C) != std::string_view::npos;
}

// Parses the soup object by object; operators are skipped as the page interpreter would.
void BM_DecodeTokenSoup(benchmark::State& state) {
  const std::string soup = TokenSoup();
  const std::string_view text(soup);
  for (auto _ : state) {
    pdf::TPDFStructure structure;
    size_t pos = 0;
    while (pos < text.size()) {
      int32_t length = 0;
      const pdf::TPDFObject* obj = structure.DecodeWithLength(text.substr(pos), length);
      pos += static_cast<size_t>(length);
      // Type '0' is taken as no object: the operator's bytes are skipped up to the next blank or
      // delimiter, so "cm" moves pos by two.
      if (obj->SpyType() == '0') {
        const size_t start = pos;
        while (pos < text.size() && !EndsToken(text[pos])) ++pos;
        // On a blank or delimiter the scan moves nothing; one byte is skipped so that the loop
        // still ends.
        if (pos == start) ++pos;
      }
    }
    benchmark::DoNotOptimize(structure.ObjectCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * soup.size()));
}
BENCHMARK(BM_DecodeTokenSoup)->Unit(benchmark::kMillisecond);

}  // namespace
