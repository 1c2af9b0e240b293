// Page-range text such as "1-3,5" or "9-7".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pdf {

using TZadevOREPageList = std::vector<int32_t>;

// Fills Pages from Text and tells whether the parse succeeded; after a
// failure Pages is empty. Bytes other than digits, "," and "-" are skipped
// unless FailOnBadChar; pages outside MinPage..MaxPage are skipped unless
// FailOnOutOfRange; a page met again fails with FailOnDuplicate and is kept
// again only with AllowDuplicates. A list that would pass kMaxPageListSize
// pages is a failure.
bool ParsePageRanges(const std::string& Text, int32_t MinPage, int32_t MaxPage, bool FailOnOutOfRange,
                     bool FailOnBadChar, bool FailOnDuplicate, bool AllowDuplicates, bool SortResult,
                     TZadevOREPageList& Pages);

inline constexpr size_t kMaxPageListSize = size_t{1} << 24;

}  // namespace pdf
