#include "platform/codecs/png_row_filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

uint8_t PaethPredictor(uint8_t Left, uint8_t Above, uint8_t UpperLeft) {
  const int estimate = Left + Above - UpperLeft;
  const int toLeft = std::abs(estimate - Left), toAbove = std::abs(estimate - Above);
  const int toUpperLeft = std::abs(estimate - UpperLeft);
  if (toLeft <= toAbove && toLeft <= toUpperLeft) return Left;
  return toAbove <= toUpperLeft ? Above : UpperLeft;
}

namespace {

// The sum of the bytes' absolute values read as signed, eight bytes at a
// time: this runs for every candidate of every row.
uint64_t SignedSum(const uint8_t* Bytes, size_t Count) {
  constexpr uint64_t kLow = 0x0101010101010101u, kEven = 0x00FF00FF00FF00FFu;
  // Each 16-bit lane gains at most 256 a word: fold before one could overflow.
  constexpr size_t kWordsPerFold = 255;
  uint64_t sum = 0;
  size_t i = 0;
  while (Count - i >= 8) {
    uint64_t lanes = 0;
    for (size_t words = 0; words < kWordsPerFold && Count - i >= 8; ++words, i += 8) {
      uint64_t word;
      std::memcpy(&word, Bytes + i, 8);
      const uint64_t negative = (word >> 7) & kLow;
      const uint64_t absolute = (word ^ (negative * 0xFF)) + negative;  // each byte at most 128: no carry
      lanes += (absolute & kEven) + ((absolute >> 8) & kEven);
    }
    sum += (lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) + (lanes >> 48);
  }
  for (; i < Count; ++i) sum += static_cast<uint64_t>(std::abs(static_cast<int8_t>(Bytes[i])));
  return sum;
}

// Filters the bytes [Begin, End) of a row into Out at the same positions.
void FilterSpan(TPNGFilter Filter, const uint8_t* Row, const uint8_t* Prev, size_t Begin, size_t End, size_t Bpp,
                uint8_t* Out) {
  // The first pixel has no left neighbour: left and upper left count as 0.
  const size_t edge = std::clamp(Bpp, Begin, End);
  switch (Filter) {
    case TPNGFilter::pfNone: std::copy(Row + Begin, Row + End, Out + Begin); break;
    case TPNGFilter::pfSub:
      std::copy(Row + Begin, Row + edge, Out + Begin);
      for (size_t i = edge; i < End; ++i) Out[i] = static_cast<uint8_t>(Row[i] - Row[i - Bpp]);
      break;
    case TPNGFilter::pfUp:
      for (size_t i = Begin; i < End; ++i) Out[i] = static_cast<uint8_t>(Row[i] - Prev[i]);
      break;
    case TPNGFilter::pfAverage:
      for (size_t i = Begin; i < edge; ++i) Out[i] = static_cast<uint8_t>(Row[i] - (Prev[i] >> 1));
      for (size_t i = edge; i < End; ++i) Out[i] = static_cast<uint8_t>(Row[i] - ((Row[i - Bpp] + Prev[i]) >> 1));
      break;
    case TPNGFilter::pfPaeth:
      for (size_t i = Begin; i < edge; ++i) Out[i] = static_cast<uint8_t>(Row[i] - Prev[i]);
      for (size_t i = edge; i < End; ++i)
        Out[i] = static_cast<uint8_t>(Row[i] - PaethPredictor(Row[i - Bpp], Prev[i], Prev[i - Bpp]));
      break;
  }
}

// How many times smaller a filter's sum must be than the unfiltered row's.
constexpr uint64_t kNoneAdvantage = 4;
// A candidate is given up once its sum, checked after each block, cannot win.
constexpr size_t kBlockBytes = 512;

}  // namespace

void FilterPNGRow(TPNGFilter Filter, const uint8_t* Row, const uint8_t* Prev, size_t RowBytes, size_t Bpp,
                  uint8_t* Out) {
  FilterSpan(Filter, Row, Prev, 0, RowBytes, Bpp, Out);
}

TPNGRowFilter::TPNGRowFilter(size_t RowBytes, size_t Bpp) : FRowBytes(RowBytes), FBpp(Bpp == 0 ? 1 : Bpp) {
  for (auto& candidate : FCandidates) candidate.resize(RowBytes);
}

TPNGFilter TPNGRowFilter::Append(const uint8_t* Row, const uint8_t* Prev, std::string& Out) {
  // Rendered text and line art deflate best unfiltered even where a filter
  // has the smaller sum (its residues break the runs and repeats deflate
  // finds), so a filter must cut the sum to below a quarter to be used. Flat
  // rows (sum 0) and photographs pass that easily.
  // A row that repeats the one above is all zeros under Up: nothing does better.
  if (Prev != nullptr && FRowBytes > 0 && std::memcmp(Row, Prev, FRowBytes) == 0) {
    Out.push_back(static_cast<char>(TPNGFilter::pfUp));
    Out.append(FRowBytes, '\0');
    return TPNGFilter::pfUp;
  }
  const uint64_t noneSum = SignedSum(Row, FRowBytes);
  size_t best = 0;
  uint64_t bound = (noneSum + kNoneAdvantage - 1) / kNoneAdvantage;  // a filter's sum must stay below it
  for (size_t f = 1; f < FCandidates.size() && bound > 0; ++f) {
    uint8_t* candidate = FCandidates[f].data();
    uint64_t sum = 0;
    for (size_t begin = 0; begin < FRowBytes && sum < bound; begin += kBlockBytes) {
      const size_t end = std::min(FRowBytes, begin + kBlockBytes);
      FilterSpan(static_cast<TPNGFilter>(f), Row, Prev, begin, end, FBpp, candidate);
      sum += SignedSum(candidate + begin, end - begin);
    }
    if (sum < bound) best = f, bound = sum;
  }
  Out.push_back(static_cast<char>(best));
  const uint8_t* chosen = best == 0 ? Row : FCandidates[best].data();
  Out.append(reinterpret_cast<const char*>(chosen), FRowBytes);
  return static_cast<TPNGFilter>(best);
}

}  // namespace platform
