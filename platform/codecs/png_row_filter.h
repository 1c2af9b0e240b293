// The row filters of PNG image data, and the choice among them for each row:
// the filter whose output bytes, read as signed, have the smallest sum of
// absolute values (small residues compress better than raw samples), with
// the unfiltered row kept unless a filter cuts that sum to below a quarter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class TPNGFilter : uint8_t { pfNone = 0, pfSub = 1, pfUp = 2, pfAverage = 3, pfPaeth = 4 };

// Of the left, above and upper-left bytes, the one nearest to left + above -
// upper left; ties go to left, then above.
uint8_t PaethPredictor(uint8_t Left, uint8_t Above, uint8_t UpperLeft);

// Writes Row filtered with Filter to Out (RowBytes bytes each). Prev is the
// unfiltered row above (zeros for the first row); Bpp the bytes per pixel.
void FilterPNGRow(TPNGFilter Filter, const uint8_t* Row, const uint8_t* Prev, size_t RowBytes, size_t Bpp,
                  uint8_t* Out);

// Chooses a filter for each row of one image and appends the filter byte and
// the filtered row to the image data.
class TPNGRowFilter {
 public:
  TPNGRowFilter(size_t RowBytes, size_t Bpp);

  // Returns the filter chosen. A row equal to Prev is written with Up; among
  // filters of equal sum the lower number wins.
  TPNGFilter Append(const uint8_t* Row, const uint8_t* Prev, std::string& Out);

 private:
  size_t FRowBytes;
  size_t FBpp;
  std::array<std::vector<uint8_t>, 5> FCandidates;
};

}  // namespace platform
