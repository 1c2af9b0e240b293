#include "platform/codecs/png_row_filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

uint8_t PaethPredictor(uint8_t Left, uint8_t Above, uint8_t UpperLeft) {
  const int Estimate = Left + Above - UpperLeft;
  const int ToLeft = std::abs(Estimate - Left), ToAbove = std::abs(Estimate - Above);
  const int ToUpperLeft = std::abs(Estimate - UpperLeft);
  if (ToLeft <= ToAbove && ToLeft <= ToUpperLeft) return Left;
  return ToAbove <= ToUpperLeft ? Above : UpperLeft;
}

namespace {

// The sum of the bytes' absolute values read as signed, eight bytes at a
// time: this runs for every candidate of every row.
uint64_t SignedSum(const uint8_t* Bytes, size_t Count) {
  constexpr uint64_t kLow = 0x0101010101010101u, kEven = 0x00FF00FF00FF00FFu;
  // Each 16-bit lane gains at most 256 a word: fold before one could overflow.
  constexpr size_t kWordsPerFold = 255;
  uint64_t Sum = 0;
  size_t I = 0;
  while (Count - I >= 8) {
    uint64_t Lanes = 0;
    for (size_t Words = 0; Words < kWordsPerFold && Count - I >= 8; ++Words, I += 8) {
      uint64_t Word;
      std::memcpy(&Word, Bytes + I, 8);
      const uint64_t Negative = (Word >> 7) & kLow;
      const uint64_t Absolute = (Word ^ (Negative * 0xFF)) + Negative;  // each byte at most 128: no carry
      Lanes += (Absolute & kEven) + ((Absolute >> 8) & kEven);
    }
    Sum += (Lanes & 0xFFFF) + ((Lanes >> 16) & 0xFFFF) + ((Lanes >> 32) & 0xFFFF) + (Lanes >> 48);
  }
  for (; I < Count; ++I) Sum += static_cast<uint64_t>(std::abs(static_cast<int8_t>(Bytes[I])));
  return Sum;
}

// Filters the bytes [Begin, End) of a row into Out at the same positions.
void FilterSpan(TPNGFilter Filter, const uint8_t* Row, const uint8_t* Prev, size_t Begin, size_t End, size_t Bpp,
                uint8_t* Out) {
  // The first pixel has no left neighbour: left and upper left count as 0.
  const size_t Edge = std::clamp(Bpp, Begin, End);
  switch (Filter) {
    case TPNGFilter::pfNone:
      std::copy(Row + Begin, Row + End, Out + Begin);
      break;
    case TPNGFilter::pfSub:
      std::copy(Row + Begin, Row + Edge, Out + Begin);
      for (size_t I = Edge; I < End; ++I) Out[I] = static_cast<uint8_t>(Row[I] - Row[I - Bpp]);
      break;
    case TPNGFilter::pfUp:
      for (size_t I = Begin; I < End; ++I) Out[I] = static_cast<uint8_t>(Row[I] - Prev[I]);
      break;
    case TPNGFilter::pfAverage:
      for (size_t I = Begin; I < Edge; ++I) Out[I] = static_cast<uint8_t>(Row[I] - (Prev[I] >> 1));
      for (size_t I = Edge; I < End; ++I) Out[I] = static_cast<uint8_t>(Row[I] - ((Row[I - Bpp] + Prev[I]) >> 1));
      break;
    case TPNGFilter::pfPaeth:
      for (size_t I = Begin; I < Edge; ++I) Out[I] = static_cast<uint8_t>(Row[I] - Prev[I]);
      for (size_t I = Edge; I < End; ++I)
        Out[I] = static_cast<uint8_t>(Row[I] - PaethPredictor(Row[I - Bpp], Prev[I], Prev[I - Bpp]));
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
  for (auto& Candidate : FCandidates) Candidate.resize(RowBytes);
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
  const uint64_t NoneSum = SignedSum(Row, FRowBytes);
  size_t Best = 0;
  uint64_t Bound = (NoneSum + kNoneAdvantage - 1) / kNoneAdvantage;  // a filter's sum must stay below it
  for (size_t F = 1; F < FCandidates.size() && Bound > 0; ++F) {
    uint8_t* Candidate = FCandidates[F].data();
    uint64_t Sum = 0;
    for (size_t Begin = 0; Begin < FRowBytes && Sum < Bound; Begin += kBlockBytes) {
      const size_t End = std::min(FRowBytes, Begin + kBlockBytes);
      FilterSpan(static_cast<TPNGFilter>(F), Row, Prev, Begin, End, FBpp, Candidate);
      Sum += SignedSum(Candidate + Begin, End - Begin);
    }
    if (Sum < Bound) Best = F, Bound = Sum;
  }
  Out.push_back(static_cast<char>(Best));
  const uint8_t* Chosen = Best == 0 ? Row : FCandidates[Best].data();
  Out.append(reinterpret_cast<const char*>(Chosen), FRowBytes);
  return static_cast<TPNGFilter>(Best);
}

}  // namespace platform
