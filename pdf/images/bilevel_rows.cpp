#include "pdf/images/bilevel_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "pdf/images/image_reduction.h"

namespace pdf {

namespace {

bool IsGrey(platform::TColor Colour) {
  return platform::GetRValue(Colour) == platform::GetGValue(Colour) &&
         platform::GetGValue(Colour) == platform::GetBValue(Colour);
}

}  // namespace

bool TPDFBilevelRows::Start(platform::Bitmap& Out, int32_t Width, int32_t Height, platform::TColor Zero,
                            platform::TColor One, int32_t FactorX, int32_t FactorY) {
  FOut = &Out;
  FWidth = Width;
  FHeight = Height;
  FFactorX = std::max(FactorX, 1);
  FFactorY = std::max(FactorY, 1);
  FZero = Zero;
  FOne = One;
  FRowsIn = 0;
  std::string error;
  if (!Reduced()) {
    if (!Out.SetSize(Width, Height, platform::TPixelFormat::pf1bit, error)) return false;
    Out.Palette = {Zero, One};
    return true;
  }
  FOnes.assign(static_cast<size_t>(ReducedSide(Width, FFactorX)), 0);
  // Blocks of two greys are greys: a byte a pixel, on the grey ramp the
  // sizing gives, holds them as three would.
  FGrey = IsGrey(Zero) && IsGrey(One);
  return Out.SetSizeToOverwrite(ReducedSide(Width, FFactorX), ReducedSide(Height, FFactorY),
                                FGrey ? platform::TPixelFormat::pf8bit : platform::TPixelFormat::pf24bit, error);
}

void TPDFBilevelRows::Row(int32_t Y, const uint8_t* Bits, size_t Bytes) {
  if (Y < FRowsIn || Y >= FHeight) return;
  if (!Reduced()) {
    // The fresh bitmap already holds the rows passed over.
    const size_t used = (static_cast<size_t>(FWidth) + 7) / 8;
    std::memcpy(FOut->ScanLine(Y), Bits, std::min(Bytes, used));
    FRowsIn = Y + 1;
    return;
  }
  while (FRowsIn < Y) AddRow(nullptr, 0);
  AddRow(Bits, Bytes);
}

void TPDFBilevelRows::Finish() {
  if (!Reduced()) return;
  while (FRowsIn < FHeight) AddRow(nullptr, 0);
}

void TPDFBilevelRows::AddRow(const uint8_t* Bits, size_t Bytes) {
  const size_t bytes = std::min(Bytes, (static_cast<size_t>(FWidth) + 7) / 8);
  const auto factor = static_cast<uint64_t>(FFactorX);
  // 64 pixels at a time: a dense page has hundreds of millions of them.
  for (size_t i = 0; i < bytes; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, Bits + i, std::min<size_t>(8, bytes - i));
    // Most words of such a picture are blank.
    if (word == 0) continue;
    // The first pixel in the high bit.
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    const uint64_t first = 8 * uint64_t(i);
    const uint64_t end = std::min<uint64_t>(first + 64, static_cast<uint64_t>(FWidth));
    // Each block the word reaches adds the set pixels it holds of it; the
    // bits past the row's last pixel are padding.
    for (uint64_t x = first; x < end;) {
      const uint64_t block = x / factor;
      const uint64_t stop = std::min(end, (block + 1) * factor);
      const uint64_t after = stop - first == 64 ? 0 : ~uint64_t{0} >> (stop - first);
      const uint64_t mask = (~uint64_t{0} >> (x - first)) & ~after;
      FOnes[static_cast<size_t>(block)] += static_cast<uint32_t>(std::popcount(word & mask));
      x = stop;
    }
  }
  ++FRowsIn;
  if (FRowsIn % FFactorY == 0 || FRowsIn == FHeight) EmitBlockRow();
}

void TPDFBilevelRows::EmitBlockRow() {
  // Each block's mean, rounded as TBlockAverage rounds that of the same
  // pixels widened: a picture comes out alike on either road.
  const int32_t rows = FRowsIn - (FRowsIn - 1) / FFactorY * FFactorY;
  uint8_t* out = FOut->ScanLine((FRowsIn - 1) / FFactorY);
  const uint8_t zero[3] = {platform::GetBValue(FZero), platform::GetGValue(FZero), platform::GetRValue(FZero)};
  const uint8_t one[3] = {platform::GetBValue(FOne), platform::GetGValue(FOne), platform::GetRValue(FOne)};
  const size_t channels = FGrey ? 1 : 3;
  for (size_t b = 0; b < FOnes.size(); ++b, out += channels) {
    const uint64_t set = FOnes[b];
    // A block of one colour is that colour; most blocks of such a picture are.
    if (set == 0) {
      std::memcpy(out, zero, channels);
      continue;
    }
    const int64_t columns = std::min<int64_t>(FFactorX, FWidth - static_cast<int64_t>(b) * FFactorX);
    const auto count = static_cast<uint64_t>(columns * rows);
    for (size_t c = 0; c < channels; ++c)
      out[c] = static_cast<uint8_t>((set * one[c] + (count - set) * zero[c] + count / 2) / count);
  }
  std::fill(FOnes.begin(), FOnes.end(), 0u);
}

}  // namespace pdf
