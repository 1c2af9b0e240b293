/*
 * Picks whole-number factors for shrinking a picture towards its drawn size, and averages
 * three-byte pixels over blocks of such a size. AddRow only accumulates, so the caller sets each
 * block's height by when it calls Emit, which writes one reduced row and clears the sums for the
 * next.
 */
#include "pdf/images/image_reduction.h"

#include <algorithm>
#include <cmath>

namespace pdf {

int32_t ReductionFactor(int32_t Natural, double Drawn) {
  // The negated test also catches NaN.
  if (!(Drawn > 0) || !std::isfinite(Drawn) || Natural < 1) return 1;
  const double target = std::max(1.0, std::ceil(Drawn));
  // Rounding down keeps surplus pixels rather than too few: 1000 drawn at 259.5 gives floor(1000 /
  // 260) = 3, though 3.85 is nearer 4.
  return static_cast<int32_t>(std::clamp(std::floor(Natural / target), 1.0, static_cast<double>(Natural)));
}

namespace {

// Pixels of a picture beyond which it is not held whole for a smaller
// showing: a quarter of a gigabyte once widened to four bytes a pixel.
constexpr int64_t kMostPixelsHeldWhole = int64_t{1} << 26;

}  // namespace

bool ShownFarSmaller(int32_t Width, int32_t Height, int32_t BitsPerPixel, double DrawnWidth, double DrawnHeight) {
  const int64_t blocks = int64_t{ReductionFactor(Width, DrawnWidth)} * ReductionFactor(Height, DrawnHeight);
  if (blocks <= 1) return false;
  // At one bit a pixel, 4 x 6 blocks reach 24, while 4 x 5 blocks pass only for a picture above
  // the pixel limit.
  return blocks * BitsPerPixel >= 24 || int64_t{Width} * Height > kMostPixelsHeldWhole;
}

TBlockAverage::TBlockAverage(int32_t Width, int32_t FactorX)
    : FWidth(Width), FFactorX(FactorX), FSums(3 * static_cast<size_t>(ReducedSide(Width, FactorX))) {}

void TBlockAverage::AddRow(const uint8_t* Row) {
  for (int32_t x = 0; x < FWidth; ++x, Row += 3) {
    uint64_t* sum = &FSums[3 * static_cast<size_t>(x / FFactorX)];
    sum[0] += Row[0];
    sum[1] += Row[1];
    sum[2] += Row[2];
  }
  ++FRows;
}

void TBlockAverage::Emit(uint8_t* Out) {
  const size_t blocks = FSums.size() / 3;
  // With no rows added, Out stays untouched and nothing is divided by zero.
  for (size_t b = 0; b < blocks && FRows > 0; ++b) {
    // The last block may be narrower: width 10 by 4 leaves it 2 columns.
    const int64_t columns = std::min<int64_t>(FFactorX, FWidth - static_cast<int64_t>(b) * FFactorX);
    const auto count = static_cast<uint64_t>(columns * FRows);
    for (size_t c = 0; c < 3; ++c) Out[3 * b + c] = static_cast<uint8_t>((FSums[3 * b + c] + count / 2) / count);
  }
  std::fill(FSums.begin(), FSums.end(), uint64_t{0});
  FRows = 0;
}

}  // namespace pdf
