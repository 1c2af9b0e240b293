/*
 * Turns the width data of a CID font into per-CID look-ups for the font analysis. Both array
 * parsers walk alike: the item after a starting CID decides between a range and a nested array,
 * and the index then skips the whole group. Input that fits neither form leaves the loop with what
 * was gathered so far. Duplicates are settled on insertion, where the earlier entry stays.
 */
#include "pdf/fonts/cid_widths.h"

#include <algorithm>
#include <optional>

#include "pdf/core/flate.h"
#include "pdf/core/object_cast.h"

namespace pdf {

namespace {

constexpr size_t kTablePageSize = 513;

}  // namespace

void TPDFCIDWidths::AddDefault(int32_t Width, bool InsertFirst) {
  ++FCount;
  // The item is counted even when it is ignored here.
  if (FHasDefault && !InsertFirst) return;
  FDefault = Width;
  FHasDefault = true;
}

void TPDFCIDWidths::AddCID(int32_t CID, int32_t Width) {
  ++FCount;
  // emplace leaves an existing entry alone, so a repeated CID raises FCount but not the size of
  // FWidths.
  FWidths.emplace(CID, Width);
}

int32_t TPDFCIDWidths::Width(int32_t CID) const {
  const auto it = FWidths.find(CID);
  return it != FWidths.end() ? it->second : FDefault;
}

TPDFCIDWidths ParseCIDWidths(const TPDFArray& W, int32_t DefaultWidth, const TPDFResolveEvent& Resolve) {
  TPDFCIDWidths widths;
  widths.AddDefault(DefaultWidth);
  const int32_t count = W.Count();
  int64_t steps = 0;
  // Every CID given counts, so that ranges repeated over and over cannot make
  // the walk endless.
  auto step = [&steps]() { return ++steps <= MaxCIDWidthSteps; };
  int32_t i = 0;
  while (i < count - 1) {
    const TPDFNumeric* first = NumericOf(Resolve(W.GetItem(i)));
    // Written as a negated comparison so that NaN ends the parse as well as a negative number.
    if (first == nullptr || !(first->AsDouble() >= 0)) break;
    const int64_t c = first->AsInteger();
    TPDFObject* next = Resolve(W.GetItem(i + 1));
    if (const TPDFNumeric* last = NumericOf(next)) {
      // A range needs three items: with count 5 and i 3 only two are left, so the parse ends.
      if (count - i < 3) break;
      const TPDFNumeric* width = NumericOf(W.GetItem(i + 2));
      if (width == nullptr) break;
      // The clamp keeps each CID within 16 bits; a last below c sets nothing, yet the group is
      // still skipped.
      const int64_t l = std::min<int64_t>(last->AsInteger(), MaxCIDWithWidth);
      for (int64_t cid = c; cid <= l; ++cid) {
        if (!step()) return widths;
        widths.AddCID(static_cast<int32_t>(cid), width->AsInteger());
      }
      i += 3;
    } else if (const TPDFArray* nextArray = ArrayOf(next)) {
      const TPDFArray& items = *nextArray;
      for (int32_t k = 0; k < items.Count() && c + k <= MaxCIDWithWidth; ++k) {
        if (!step()) return widths;
        // An item that is no number still uses up its CID: 10 [500 null 600] sets CIDs 10 and 12.
        if (const TPDFNumeric* width = NumericOf(items.GetItem(k)))
          widths.AddCID(static_cast<int32_t>(c + k), width->AsInteger());
      }
      i += 2;
    } else {
      break;
    }
  }
  return widths;
}

TPDFCIDVerticalMetrics ParseCIDVerticalMetrics(const TPDFArray& W2, const TPDFResolveEvent& Resolve) {
  TPDFCIDVerticalMetrics metrics;
  const int32_t count = W2.Count();
  int64_t steps = 0;
  // Three numbers from Items at At, or none when one is missing.
  const auto metricAt = [](const TPDFArray& Items, int32_t At) -> std::optional<TPDFCIDVerticalMetric> {
    const TPDFNumeric* w1 = NumericOf(Items.GetItem(At));
    const TPDFNumeric* vx = NumericOf(Items.GetItem(At + 1));
    const TPDFNumeric* vy = NumericOf(Items.GetItem(At + 2));
    if (w1 == nullptr || vx == nullptr || vy == nullptr) return std::nullopt;
    return TPDFCIDVerticalMetric{w1->AsInteger(), vx->AsInteger(), vy->AsInteger()};
  };
  int32_t i = 0;
  while (i < count - 1) {
    const TPDFNumeric* first = NumericOf(Resolve(W2.GetItem(i)));
    if (first == nullptr || !(first->AsDouble() >= 0)) break;
    const int64_t c = first->AsInteger();
    TPDFObject* next = Resolve(W2.GetItem(i + 1));
    if (const TPDFNumeric* last = NumericOf(next)) {
      // A range takes five items, with its three metrics starting two after the first CID.
      const std::optional<TPDFCIDVerticalMetric> metric = count - i >= 5 ? metricAt(W2, i + 2) : std::nullopt;
      if (!metric) break;
      const int64_t l = std::min<int64_t>(last->AsInteger(), MaxCIDWithWidth);
      for (int64_t cid = c; cid <= l; ++cid) {
        if (++steps > MaxCIDWidthSteps) return metrics;
        metrics.try_emplace(static_cast<int32_t>(cid), *metric);
      }
      i += 5;
    } else if (const TPDFArray* items = ArrayOf(next)) {
      // Each CID takes three items, so k = 3 belongs to c + 1; one or two left-over items are
      // ignored.
      for (int32_t k = 0; k + 2 < items->Count() && c + k / 3 <= MaxCIDWithWidth; k += 3) {
        if (++steps > MaxCIDWidthSteps) return metrics;
        if (const std::optional<TPDFCIDVerticalMetric> metric = metricAt(*items, k))
          metrics.try_emplace(static_cast<int32_t>(c + k / 3), *metric);
      }
      i += 2;
    } else {
      break;
    }
  }
  return metrics;
}

TPDFCIDWidths LoadBuiltInCIDWidths(const std::string& Table) {
  TPDFCIDWidths widths;
  widths.AddDefault(0);
  const std::string pages = FlateDecodeString(Table);
  const auto* bytes = reinterpret_cast<const uint8_t*>(pages.data());
  // The division drops an incomplete last page, so reads stay inside the decoded data.
  for (size_t page = 0; page < pages.size() / kTablePageSize; ++page) {
    const uint8_t* p = bytes + page * kTablePageSize;
    for (int32_t low = 0; low < 256; ++low) {
      // For p[0] = 0x30 and low = 0x42, bytes 133 and 134 hold the width of CID 0x3042; 0x01 0xF4
      // there gives 500.
      const int32_t width = (p[1 + 2 * low] << 8) | p[2 + 2 * low];
      // Zero widths get no entry, so those CIDs follow whatever default the caller later inserts
      // first.
      if (width != 0) widths.AddCID((p[0] << 8) | low, width);
    }
  }
  return widths;
}

}  // namespace pdf
