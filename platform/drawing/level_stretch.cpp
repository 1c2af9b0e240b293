#include "platform/drawing/level_stretch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// The drawing layer works in 16.16 fixed point, rounding to the nearest
// step, halves to even.
int32_t ToFixed(double Value) { return static_cast<int32_t>(std::nearbyint(Value * 65536.0)); }

// A fixed-point position mapped by one axis of the layer's transform (a
// scale and an offset), its products rounded as the layer rounds them.
int64_t MapFixed(int32_t Scale, int32_t Offset, int64_t Position) {
  const int64_t whole = static_cast<int64_t>(Scale) * (Position >> 16) + Offset;
  const int64_t part = static_cast<int64_t>(Scale) * (Position & 0xFFFF);
  return whole + ((part + 0x8000) >> 16);
}

// The layer's box filter of size Size at X: the overlap of a box with a
// pixel, a trapezoid Size + 1 wide.
double BoxWeight(double X, double Size) {
  return std::max(0.0, std::min(std::min(Size, 1.0), std::min((Size + 1) / 2 - X, (Size + 1) / 2 + X)));
}

// How one axis of the picture is resampled: its fixed-point transform and
// the filter's weights, Taps for each of its phases.
struct TAxis {
  int32_t Scale = 0, Offset = 0;
  int32_t Taps = 0, PhaseShift = 0;
  std::vector<int32_t> Weights;

  int32_t Phases() const { return 1 << (16 - PhaseShift); }

  // The phase and the first source pixel of target pixel I's filter.
  void Place(int32_t I, int32_t& Phase, int32_t& First) const {
    const auto v = static_cast<int32_t>(MapFixed(Scale, Offset, (static_cast<int64_t>(I) << 16) + 0x8000));
    const int32_t centred = ((v >> PhaseShift) << PhaseShift) + ((1 << PhaseShift) >> 1);
    Phase = (centred & 0xFFFF) >> PhaseShift;
    First = (centred - 1 - (((Taps << 16) - 65536) >> 1)) >> 16;
  }
};

// The filter's weights for a picture made PatternScale times smaller: the
// box's values at each phase's taps, truncated to fixed point, scaled to
// sum to one and truncated again, what is left put on the middle tap.
void SetFilter(double PatternScale, TAxis& Axis) {
  double size = std::fabs(PatternScale);
  size = std::min(size, 16.0);
  if (size < 1.0 / 0.75) size = 1.0;
  Axis.Taps = static_cast<int32_t>(std::ceil(size + 1));
  int bits = 0;
  while (size * (1 << bits) <= 128.0) ++bits;
  Axis.PhaseShift = 16 - bits;
  const int32_t phases = 1 << bits;
  const double step = 1.0 / phases;
  Axis.Weights.resize(static_cast<size_t>(phases) * static_cast<size_t>(Axis.Taps));
  int32_t* p = Axis.Weights.data();
  for (int32_t i = 0; i < phases; ++i, p += Axis.Taps) {
    const double frac = (i + 0.5) * step;
    const double left = std::ceil(frac - Axis.Taps / 2.0 - 0.5) - frac + 0.5;
    double total = 0;
    for (int32_t j = 0; j < Axis.Taps; ++j) {
      const double v = BoxWeight(left + j, size);
      total += v;
      p[j] = static_cast<int32_t>(v * 65536.0);
    }
    total = 1 / total;
    int32_t sum = 0;
    for (int32_t j = 0; j < Axis.Taps; ++j) sum += (p[j] = static_cast<int32_t>(p[j] * total));
    p[Axis.Taps / 2] += 65536 - sum;
  }
}

// The offset that makes the fixed-point transform agree with the exact one
// at Centre, the middle of the target, found as the layer finds it.
int32_t CentredOffset(double PatternScale, int32_t Scale, double Centre) {
  const double inverse = PatternScale != 1.0 ? 1 / PatternScale : 1.0;
  int32_t offset = 0;
  for (int i = 0; i < 5; ++i) {
    const double at = static_cast<double>(static_cast<int32_t>(MapFixed(Scale, offset, ToFixed(Centre)))) / 65536.0;
    const int32_t error = ToFixed(PatternScale * (inverse * at - Centre));
    offset -= error;
    if (error == 0) break;
  }
  return offset;
}

// The weights of every tap pair of one row phase, for each column phase:
// the layer rounds each product of the two axes' weights on its own, which
// is why the filter is not applied one axis after the other.
std::vector<int32_t> PairWeights(const TAxis& X, const TAxis& Y, int32_t RowPhase) {
  std::vector<int32_t> pairs(static_cast<size_t>(X.Phases()) * static_cast<size_t>(X.Taps * Y.Taps));
  const int32_t* fy = Y.Weights.data() + static_cast<size_t>(RowPhase) * static_cast<size_t>(Y.Taps);
  int32_t* to = pairs.data();
  for (int32_t phase = 0; phase < X.Phases(); ++phase) {
    const int32_t* fx = X.Weights.data() + static_cast<size_t>(phase) * static_cast<size_t>(X.Taps);
    for (int32_t i = 0; i < Y.Taps; ++i)
      for (int32_t j = 0; j < X.Taps; ++j)
        *to++ = static_cast<int32_t>((static_cast<int64_t>(fx[j]) * fy[i] + 0x8000) >> 16);
  }
  return pairs;
}

uint8_t Level(int32_t Sum) { return static_cast<uint8_t>(std::clamp((Sum + 0x8000) >> 16, 0, 255)); }

// The source rows a target row's filter reads, each read from Rows once
// while it stays under the filter.
class TRowWindow {
 public:
  TRowWindow(int32_t Width, int32_t Height, int32_t Taps, const TLevelRowSource& Rows)
      : FWidth(Width),
        FHeight(Height),
        FRows(Rows),
        FBytes(static_cast<size_t>(Width) * static_cast<size_t>(Taps)),
        FHeld(static_cast<size_t>(Taps), -1) {}

  // Source row Y, the picture's edge rows standing for the rows past it.
  const uint8_t* Row(int32_t Y) {
    const int32_t y = std::clamp(Y, 0, FHeight - 1);
    const size_t slot = static_cast<size_t>(y) % FHeld.size();
    uint8_t* row = FBytes.data() + slot * static_cast<size_t>(FWidth);
    if (FHeld[slot] != y) {
      FRows(y, row);
      FHeld[slot] = y;
    }
    return row;
  }

 private:
  int32_t FWidth, FHeight;
  const TLevelRowSource& FRows;
  std::vector<uint8_t> FBytes;
  std::vector<int32_t> FHeld;
};

// Whether the layer resamples an axis of the picture's matrix bilinearly:
// one made at most a third smaller, or exactly half the size at a whole
// offset (the offset here is always nought).
bool BilinearAxis(double PatternScale) {
  const double h = PatternScale * PatternScale;
  return h < 1.0 / (0.75 * 0.75) || (h > 3.99 && h < 4.01);
}

constexpr int32_t kLargestSide = 32767;

bool Takes(int32_t Side) { return Side >= 2 && Side <= kLargestSide; }

}  // namespace

bool StretchLevels(int32_t SourceWidth, int32_t SourceHeight, const TLevelRowSource& Rows, int32_t Width,
                   int32_t Height, const TLevelRowSink& Take) {
  if (!Takes(SourceWidth) || !Takes(SourceHeight) || !Takes(Width) || !Takes(Height)) return false;
  // The picture's matrix as the layer derives it: the inverse of the scale
  // that places it.
  const double scaleX = 1 / (static_cast<double>(Width) / SourceWidth);
  const double scaleY = 1 / (static_cast<double>(Height) / SourceHeight);
  // The layer filters bilinearly when neither axis is made much smaller
  // (unscaled, it copies), and takes the nearest pixel when the picture
  // keeps its area within a 256th: left to it.
  const double det = scaleX * scaleY;
  if ((BilinearAxis(scaleX) && BilinearAxis(scaleY)) || std::fabs(det * det - 1.0) < 1.0 / 256) return false;
  TAxis x, y;
  x.Scale = ToFixed(scaleX);
  y.Scale = ToFixed(scaleY);
  x.Offset = CentredOffset(scaleX, x.Scale, Width / 2.0);
  y.Offset = CentredOffset(scaleY, y.Scale, Height / 2.0);
  SetFilter(scaleX, x);
  SetFilter(scaleY, y);

  std::vector<int32_t> columnPhase(static_cast<size_t>(Width)), columnFirst(static_cast<size_t>(Width));
  for (int32_t k = 0; k < Width; ++k)
    x.Place(k, columnPhase[static_cast<size_t>(k)], columnFirst[static_cast<size_t>(k)]);
  std::vector<std::vector<int32_t>> pairs(static_cast<size_t>(y.Phases()));
  std::vector<std::vector<uint8_t>> covered(static_cast<size_t>(y.Phases()));
  TRowWindow window(SourceWidth, SourceHeight, y.Taps, Rows);
  std::vector<const uint8_t*> rows(static_cast<size_t>(y.Taps));
  std::vector<uint8_t> levels(static_cast<size_t>(Width)), coverage(static_cast<size_t>(Width));
  const int32_t taps = x.Taps * y.Taps;
  for (int32_t line = 0; line < Height; ++line) {
    int32_t phase = 0, first = 0;
    y.Place(line, phase, first);
    std::vector<int32_t>& weights = pairs[static_cast<size_t>(phase)];
    std::vector<uint8_t>& cover = covered[static_cast<size_t>(phase)];
    if (weights.empty()) {
      weights = PairWeights(x, y, phase);
      cover.resize(static_cast<size_t>(x.Phases()));
      for (int32_t p = 0; p < x.Phases(); ++p) {
        int32_t sum = 0;
        for (int32_t t = 0; t < taps; ++t) sum += 255 * weights[static_cast<size_t>(p * taps + t)];
        cover[static_cast<size_t>(p)] = Level(sum);
      }
    }
    for (int32_t i = 0; i < y.Taps; ++i) rows[static_cast<size_t>(i)] = window.Row(first + i);
    for (int32_t k = 0; k < Width; ++k) {
      const int32_t columnsFirst = columnFirst[static_cast<size_t>(k)];
      const int32_t* w = weights.data() + static_cast<size_t>(columnPhase[static_cast<size_t>(k)] * taps);
      int32_t sum = 0;
      if (columnsFirst >= 0 && columnsFirst + x.Taps <= SourceWidth) {
        for (int32_t i = 0; i < y.Taps; ++i, w += x.Taps) {
          const uint8_t* from = rows[static_cast<size_t>(i)] + columnsFirst;
          for (int32_t j = 0; j < x.Taps; ++j) sum += from[j] * w[j];
        }
      } else {
        for (int32_t i = 0; i < y.Taps; ++i, w += x.Taps) {
          const uint8_t* from = rows[static_cast<size_t>(i)];
          for (int32_t j = 0; j < x.Taps; ++j) sum += from[std::clamp(columnsFirst + j, 0, SourceWidth - 1)] * w[j];
        }
      }
      levels[static_cast<size_t>(k)] = Level(sum);
      coverage[static_cast<size_t>(k)] = cover[static_cast<size_t>(columnPhase[static_cast<size_t>(k)])];
    }
    Take(line, levels.data(), coverage.data());
  }
  return true;
}

}  // namespace platform
