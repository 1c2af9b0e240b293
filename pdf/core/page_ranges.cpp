/*
 * Expands page-range text into a list of page numbers. Parse filters the bytes, splits them at
 * commas and passes each part through ReadPart for its bounds and AddRun for its pages. One set of
 * seen pages spans all parts, so a repeat is noticed across them as well as within one.
 */
#include "pdf/core/page_ranges.h"

#include <algorithm>
#include <unordered_set>

#include "pdf/core/byte_string.h"

namespace pdf {

namespace {

struct Options {
  int32_t MinPage, MaxPage;
  bool FailOnOutOfRange, FailOnDuplicate, AllowDuplicates;
};

// "a-b" or "a"; false when either bound is missing or malformed.
bool ReadPart(const std::string& part, int32_t& first, int32_t& last) {
  const size_t dash = part.find('-');
  first = StrToIntDefA(part.substr(0, dash), -1);
  // A part without a dash is a run of one page. The default of -1 marks a bound that could not be
  // read.
  last = dash == std::string::npos ? first : StrToIntDefA(part.substr(dash + 1), -1);
  return first >= 0 && last >= 0;
}

// Appends the pages of one run; false on a failure.
bool AddRun(int32_t first, int32_t last, const Options& o, std::unordered_set<int32_t>& seen,
            TZadevOREPageList& pages) {
  int32_t low = std::min(first, last), high = std::max(first, last);
  if (o.FailOnOutOfRange && (low < o.MinPage || high > o.MaxPage)) return false;
  // Pages outside the range are skipped, so only the part inside is walked.
  low = std::max(low, o.MinPage);
  high = std::min(high, o.MaxPage);
  if (low > high) return true;
  const int64_t step = first <= last ? 1 : -1;
  // One step past the last page, in 64 bits so that a run ending at the largest int32_t does not
  // overflow. With pages 1 to 8 allowed, "9-7" is clamped to 7..8, starts at 8 and stops at 6,
  // giving 8, 7.
  const int64_t end = (first <= last ? int64_t{high} : int64_t{low}) + step;
  for (int64_t page = first <= last ? low : high; page != end; page += step) {
    const auto p = static_cast<int32_t>(page);
    if (!seen.insert(p).second) {
      if (o.FailOnDuplicate) return false;
      if (!o.AllowDuplicates) continue;
    }
    if (pages.size() >= kMaxPageListSize) return false;
    pages.push_back(p);
  }
  return true;
}

bool Parse(const std::string& Text, bool FailOnBadChar, const Options& o, TZadevOREPageList& pages) {
  std::string collected;
  for (const char c : Text) {
    // Skipped bytes leave no gap, so "1 2,3" is collected as "12,3".
    if ((c >= '0' && c <= '9') || c == ',' || c == '-')
      collected += c;
    else if (FailOnBadChar)
      return false;
  }
  if (collected.empty()) return false;
  std::unordered_set<int32_t> seen;
  size_t start = 0;
  while (start <= collected.size()) {
    size_t comma = collected.find(',', start);
    if (comma == std::string::npos) comma = collected.size();
    int32_t first = 0, last = 0;
    // A part that ReadPart rejects is passed over without failing the parse; only a failure in
    // AddRun ends it.
    if (ReadPart(collected.substr(start, comma - start), first, last) && !AddRun(first, last, o, seen, pages))
      return false;
    start = comma + 1;
  }
  return true;
}

}  // namespace

bool ParsePageRanges(const std::string& Text, int32_t MinPage, int32_t MaxPage, bool FailOnOutOfRange,
                     bool FailOnBadChar, bool FailOnDuplicate, bool AllowDuplicates, bool SortResult,
                     TZadevOREPageList& Pages) {
  Pages.clear();
  const Options options{MinPage, MaxPage, FailOnOutOfRange, FailOnDuplicate, AllowDuplicates};
  const bool ok = Parse(Text, FailOnBadChar, options, Pages);
  // Drops the pages gathered before the failure.
  if (!ok) Pages.clear();
  if (SortResult) std::sort(Pages.begin(), Pages.end());
  return ok;
}

}  // namespace pdf
