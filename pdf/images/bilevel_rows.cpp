#include "pdf/images/bilevel_rows.h"

#include <algorithm>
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
  for (size_t i = 0; i < bytes; ++i) {
    // Most bytes of such a picture are blank.
    if (Bits[i] == 0) continue;
    for (int bit = 0; bit < 8; ++bit) {
      const auto x = static_cast<int32_t>(8 * i) + bit;
      if (x < FWidth && (Bits[i] & (0x80 >> bit)) != 0) ++FOnes[static_cast<size_t>(x / FFactorX)];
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
