#include "pdf/images/image_drawable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "pdf/core/png_bitmap.h"
#include "pdf/images/dct_decode.h"
#include "pdf/images/image_decoder.h"
#include "pdf/images/image_reduction.h"
#include "platform/codecs/tiff_codec.h"

namespace pdf {

namespace {

bool StartsWith(const std::string& S, std::string_view Prefix) { return S.compare(0, Prefix.size(), Prefix) == 0; }

uint8_t KeyByte(double V) {
  const double unit = std::clamp(std::isnan(V) ? 0.0 : V / 255, 0.0, 1.0);
  return static_cast<uint8_t>(std::nearbyint(unit * 255));
}

// The colour C of an image blended with Matte before its mask was applied
// (c = m + alpha (c0 - m)) taken back to the colour c0 it was blended from.
platform::TColor Unmatted(platform::TColor C, platform::TColor Matte, uint8_t Alpha) {
  if (Alpha == 0 || Alpha == 255) return C;
  const auto channel = [&](uint8_t Value, uint8_t M) {
    const double c0 = M + (double(Value) - M) * 255.0 / Alpha;
    return static_cast<uint8_t>(std::nearbyint(std::clamp(c0, 0.0, 255.0)));
  };
  return platform::RGB(channel(platform::GetRValue(C), platform::GetRValue(Matte)),
                       channel(platform::GetGValue(C), platform::GetGValue(Matte)),
                       channel(platform::GetBValue(C), platform::GetBValue(Matte)));
}

// The rows of a Width x Height stretch of Source, each pixel the one of
// Source that covers it (palettes resolved, alpha left out), read a row at a
// time: a page image holds millions of pixels.
class TStretchedRows {
 public:
  TStretchedRows(const platform::Bitmap& Source, int32_t Width, int32_t Height)
      : FSource(Source), FHeight(Height), FColumns(static_cast<size_t>(Width)), FRow(static_cast<size_t>(Width)) {
    for (int32_t x = 0; x < Width; ++x)
      FColumns[static_cast<size_t>(x)] = static_cast<int32_t>(int64_t(x) * Source.Width() / Width);
    // An index past the palette's end reads as black.
    for (size_t i = 0; i < FPalette.size(); ++i) FPalette[i] = i < Source.Palette.size() ? Source.Palette[i] : 0;
  }

  const platform::TColor* Row(int32_t Y) {
    const auto sourceY = static_cast<int32_t>(int64_t(Y) * FSource.Height() / FHeight);
    if (sourceY == FRowY) return FRow.data();
    FRowY = sourceY;
    const uint8_t* in = FSource.ScanLine(sourceY);
    const int bits = FSource.BitsPerPixel();
    for (size_t x = 0; x < FColumns.size(); ++x) {
      const auto column = static_cast<size_t>(FColumns[x]);
      if (bits == 1) {
        FRow[x] = FPalette[(in[column >> 3] >> (7 - (column & 7))) & 1];
      } else if (bits == 8) {
        FRow[x] = FPalette[in[column]];
      } else {
        const uint8_t* p = in + column * static_cast<size_t>(bits / 8);
        FRow[x] = platform::RGB(p[2], p[1], p[0]);
      }
    }
    return FRow.data();
  }

 private:
  const platform::Bitmap& FSource;
  int32_t FHeight;
  std::vector<int32_t> FColumns;
  std::array<platform::TColor, 256> FPalette{};
  std::vector<platform::TColor> FRow;
  int32_t FRowY = -1;
};

// A block of pixels being averaged: colour sums weighted by alpha and plain.
struct TBlockSum {
  uint64_t Weighted[3] = {0, 0, 0};
  uint64_t Plain[3] = {0, 0, 0};
  uint64_t Alpha = 0;
  uint64_t Count = 0;

  void Add(platform::TColor C, uint8_t A) {
    const uint8_t bgr[3] = {platform::GetBValue(C), platform::GetGValue(C), platform::GetRValue(C)};
    for (int i = 0; i < 3; ++i) {
      Weighted[i] += uint64_t{bgr[i]} * A;
      Plain[i] += bgr[i];
    }
    Alpha += A;
    ++Count;
  }
  // Writes B, G, R, A; a block of one pixel is that pixel unchanged.
  void Put(uint8_t* P) const {
    for (int i = 0; i < 3; ++i) {
      P[i] = static_cast<uint8_t>(Alpha > 0 ? (Weighted[i] + Alpha / 2) / Alpha : (Plain[i] + Count / 2) / Count);
    }
    P[3] = static_cast<uint8_t>((Alpha + Count / 2) / Count);
  }
};

// Source (24 bits, or 32 already opaque) into Out's rows of 32 bits, every
// pixel opaque: a photograph placed as it is, read a row at a time.
void WidenOpaque(const platform::Bitmap& Source, TPDFDrawableRowSink& Out) {
  const auto width = static_cast<size_t>(Source.Width());
  if (Source.PixelFormat() == platform::TPixelFormat::pf32bit) {
    for (int32_t y = 0; y < Source.Height(); ++y) {
      std::copy_n(Source.ScanLine(y), 4 * width, Out.Row(y));
      Out.RowDone(y);
    }
    return;
  }
  for (int32_t y = 0; y < Source.Height(); ++y) {
    const uint8_t* in = Source.ScanLine(y);
    uint8_t* out = Out.Row(y);
    for (size_t x = 0; x < width; ++x, in += 3, out += 4) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      out[3] = 255;
    }
    Out.RowDone(y);
  }
}

// Source (24 bits) under a mask of its own size in 8 bits into Out's rows
// of 32 bits, each pixel's alpha its mask level (Reverse: inverted), read
// from the bytes as they stand rather than through a row of colours each.
// Colours blended with Matte are taken back to what they were blended from.
void MaskedRows(const platform::Bitmap& Source, const platform::Bitmap& Mask, bool Reverse,
                const std::optional<platform::TColor>& Matte, TPDFDrawableRowSink& Out) {
  // An index past the palette's end reads as black.
  std::array<uint8_t, 256> alphas{};
  for (size_t i = 0; i < alphas.size() && i < Mask.Palette.size(); ++i)
    alphas[i] = platform::GetRValue(Mask.Palette[i]);
  if (Reverse)
    for (uint8_t& a : alphas) a = static_cast<uint8_t>(255 - a);
  const auto width = static_cast<size_t>(Source.Width());
  for (int32_t y = 0; y < Source.Height(); ++y) {
    const uint8_t* in = Source.ScanLine(y);
    const uint8_t* levels = Mask.ScanLine(y);
    uint8_t* out = Out.Row(y);
    for (size_t x = 0; x < width; ++x, in += 3, out += 4) {
      const uint8_t alpha = alphas[levels[x]];
      out[3] = alpha;
      if (!Matte) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        continue;
      }
      const platform::TColor c = Unmatted(platform::RGB(in[2], in[1], in[0]), *Matte, alpha);
      out[0] = platform::GetBValue(c);
      out[1] = platform::GetGValue(c);
      out[2] = platform::GetRValue(c);
    }
    Out.RowDone(y);
  }
}

}  // namespace

const platform::Bitmap* TPDFImageDrawable::SourceBitmap(platform::Bitmap& Decoded) const {
  if (FImage.FBitmap != nullptr && !FImage.FBitmap->Empty()) return FImage.FBitmap.get();
  if (!FImage.FImageStream) return nullptr;
  const std::string& data = *FImage.FImageStream;
  std::string error;
  bool decoded = false;
  if (StartsWith(data, "\x89PNG")) {
    decoded = ReadPNGBitmap(data, Decoded, error);
  } else if (StartsWith(data, "BM")) {
    decoded = Decoded.LoadFromBMP(data, error);
  } else if (StartsWith(data, "II*")) {
    decoded = platform::DecodeTIFF(data, 0, Decoded, error);
  } else if (StartsWith(data, "\xFF\xD8")) {
    decoded = pdf::DecodeDCT(data, FImage.FWidth, FImage.FHeight, FImage.FColorSpace, FImage.FDecode,
                             *FImage.FColorManager, Decoded, error);
  }
  return decoded && !Decoded.Empty() ? &Decoded : nullptr;
}

bool TPDFImageDrawable::OpaqueAsDrawn(double DrawnWidth, double DrawnHeight) const {
  if (!FImage.FValidImage || FImage.FMaskType != TPDFMaskType::mtNone || FImage.FMaskBitmap != nullptr) return false;
  int32_t width = FImage.FWidth, height = FImage.FHeight;
  if (!FImage.FPhotoRows) {
    const platform::Bitmap* image = FImage.FBitmap.get();
    if (image == nullptr || image->Empty() || !FImage.FOpaqueFourBytes) return false;
    width = image->Width();
    height = image->Height();
  } else if (!FImage.FImageStream) {
    return false;
  }
  return ReductionFactor(width, DrawnWidth) == 1 && ReductionFactor(height, DrawnHeight) == 1;
}

std::shared_ptr<const platform::Bitmap> TPDFImageDrawable::SharedOpaqueBitmap(double DrawnWidth,
                                                                              double DrawnHeight) const {
  if (!OpaqueAsDrawn(DrawnWidth, DrawnHeight)) return nullptr;
  if (!FImage.FPhotoRows) return FImage.FBitmap;
  // A photograph left to be decoded by rows, drawn whole after all.
  auto whole = std::make_shared<platform::Bitmap>();
  std::string error;
  // A grey one is widened by DrawableBitmap.
  if (!pdf::DecodeDCT(*FImage.FImageStream, FImage.FWidth, FImage.FHeight, FImage.FColorSpace, FImage.FDecode,
                      *FImage.FColorManager, *whole, error, true) ||
      whole->PixelFormat() != platform::TPixelFormat::pf32bit)
    return nullptr;
  return whole;
}

const std::string* TPDFImageDrawable::PhotoRows(double DrawnWidth, double DrawnHeight) const {
  return FImage.FPhotoRows && OpaqueAsDrawn(DrawnWidth, DrawnHeight) ? &*FImage.FImageStream : nullptr;
}

void TPDFImageDrawable::ColorKeyRange(platform::TColor& Low, platform::TColor& High) const {
  const std::vector<double>& k = FImage.FMaskColor;
  if (FImage.FColorSpace == "DeviceRGB" && k.size() == 6) {
    Low = platform::RGB(KeyByte(k[0]), KeyByte(k[2]), KeyByte(k[4]));
    High = platform::RGB(KeyByte(k[1]), KeyByte(k[3]), KeyByte(k[5]));
  } else if (FImage.FColorSpace == "DeviceGray" && k.size() == 2) {
    Low = platform::RGB(KeyByte(k[0]), KeyByte(k[0]), KeyByte(k[0]));
    High = platform::RGB(KeyByte(k[1]), KeyByte(k[1]), KeyByte(k[1]));
  } else if (FImage.FColorSpace == "DeviceCMYK" && k.size() == 8) {
    const bool inverted = DecodeInverted(FImage.FDecode);
    const auto ink = [&](size_t I) { return inverted ? 1 - k[I] / 255 : k[I] / 255; };
    TPDFRGBColor low = FImage.FColorManager->CMYK2RGB({ink(0), ink(2), ink(4), ink(6)});
    TPDFRGBColor high = FImage.FColorManager->CMYK2RGB({ink(1), ink(3), ink(5), ink(7)});
    Low = FImage.FColorManager->RGB2Color(low);
    High = FImage.FColorManager->RGB2Color(high);
  } else {
    // No usable key: an empty range hides nothing.
    Low = platform::RGB(255, 255, 255);
    High = platform::clBlack;
  }
}

namespace {

// The rows written straight into a bitmap of their own.
class TBitmapRowSink final : public TPDFDrawableRowSink {
 public:
  explicit TBitmapRowSink(platform::Bitmap& Out) : FOut(Out) {}
  bool Start(int32_t Width, int32_t Height) override {
    std::string error;
    // Every pixel is written.
    return FOut.SetSizeToOverwrite(Width, Height, platform::TPixelFormat::pf32bit, error);
  }
  uint8_t* Row(int32_t Y) override { return FOut.ScanLine(Y); }
  void RowDone(int32_t) override {}

 private:
  platform::Bitmap& FOut;
};

}  // namespace

bool TPDFImageDrawable::DrawableBitmap(platform::TColor FillColor, platform::Bitmap& Out, double DrawnWidth,
                                       double DrawnHeight) const {
  TBitmapRowSink sink(Out);
  return DrawableRows(FillColor, sink, DrawnWidth, DrawnHeight);
}

bool TPDFImageDrawable::DrawableRows(platform::TColor FillColor, TPDFDrawableRowSink& Sink, double DrawnWidth,
                                     double DrawnHeight) const {
  if (!FImage.FValidImage) return false;
  platform::Bitmap decoded;
  const platform::Bitmap* image = SourceBitmap(decoded);
  if (image == nullptr) return false;
  const bool stencil = FImage.FMaskType == TPDFMaskType::mtStencil;
  const platform::Bitmap* mask = !stencil && FImage.FMaskBitmap != nullptr && !FImage.FMaskBitmap->Empty()
                                     ? FImage.FMaskBitmap.get()
                                     : nullptr;
  const int32_t width = mask != nullptr ? std::max(image->Width(), mask->Width()) : image->Width();
  const int32_t height = mask != nullptr ? std::max(image->Height(), mask->Height()) : image->Height();
  const int32_t fx = ReductionFactor(width, DrawnWidth);
  const int32_t fy = ReductionFactor(height, DrawnHeight);
  const int32_t outWidth = ReducedSide(width, fx), outHeight = ReducedSide(height, fy);
  if (!Sink.Start(outWidth, outHeight)) return false;
  // Without a mask, a stencil's paint or a colour key, every pixel is opaque.
  if (fx == 1 && fy == 1 && mask == nullptr && !stencil && FImage.FMaskType != TPDFMaskType::mtColorKey &&
      (image->PixelFormat() == platform::TPixelFormat::pf24bit || FImage.FOpaqueFourBytes)) {
    WidenOpaque(*image, Sink);
    return true;
  }
  const bool reverse = DecodeInverted(FImage.FMaskDecode);
  if (fx == 1 && fy == 1 && mask != nullptr && !stencil && image->PixelFormat() == platform::TPixelFormat::pf24bit &&
      mask->PixelFormat() == platform::TPixelFormat::pf8bit && mask->Width() == width && mask->Height() == height &&
      image->Width() == width && image->Height() == height) {
    MaskedRows(*image, *mask, reverse, FImage.FMatte, Sink);
    return true;
  }
  platform::TColor low = 0, high = 0;
  if (FImage.FMaskType == TPDFMaskType::mtColorKey) ColorKeyRange(low, high);
  const auto within = [&](platform::TColor C) {
    return platform::GetRValue(low) <= platform::GetRValue(C) && platform::GetRValue(C) <= platform::GetRValue(high) &&
           platform::GetGValue(low) <= platform::GetGValue(C) && platform::GetGValue(C) <= platform::GetGValue(high) &&
           platform::GetBValue(low) <= platform::GetBValue(C) && platform::GetBValue(C) <= platform::GetBValue(high);
  };
  TStretchedRows imageRows(*image, width, height);
  std::optional<TStretchedRows> maskRows;
  if (mask != nullptr) maskRows.emplace(*mask, width, height);
  // The alpha of a pixel of colour C (a stencil's paint pixels get the fill
  // colour) and mask colour M.
  const auto alphaOf = [&](platform::TColor& C, platform::TColor M) -> uint8_t {
    if (stencil) {
      // The paint pixels of a stencil are its white ones. The others are
      // white as well as transparent, so that a reader that drops the
      // alpha shows them as the blank page.
      const bool paint = platform::GetRValue(C) >= 128;
      C = paint ? FillColor : platform::RGB(255, 255, 255);
      return paint ? 255 : 0;
    }
    if (mask != nullptr) {
      const uint8_t alpha = reverse ? static_cast<uint8_t>(255 - platform::GetRValue(M)) : platform::GetRValue(M);
      if (FImage.FMatte) C = Unmatted(C, *FImage.FMatte, alpha);
      return alpha;
    }
    return FImage.FMaskType == TPDFMaskType::mtColorKey && within(C) ? 0 : 255;
  };
  // Each pixel written averages a block of fx x fy pixels, its colour
  // weighted by alpha; a block wholly transparent keeps its plain average,
  // and a block of one pixel is that pixel. Rows are written in place: a
  // page image can hold millions of pixels.
  std::vector<TBlockSum> sums(static_cast<size_t>(outWidth));
  for (int32_t oy = 0; oy < outHeight; ++oy) {
    uint8_t* row = Sink.Row(oy);
    if (fx == 1 && fy == 1) {
      const platform::TColor* colours = imageRows.Row(oy);
      const platform::TColor* masks = maskRows ? maskRows->Row(oy) : nullptr;
      for (int32_t x = 0; x < width; ++x, row += 4) {
        platform::TColor c = colours[x];
        row[3] = alphaOf(c, masks != nullptr ? masks[x] : 0);
        row[0] = platform::GetBValue(c);
        row[1] = platform::GetGValue(c);
        row[2] = platform::GetRValue(c);
      }
      Sink.RowDone(oy);
      continue;
    }
    std::fill(sums.begin(), sums.end(), TBlockSum{});
    for (int32_t y = oy * fy; y < std::min(height, (oy + 1) * fy); ++y) {
      const platform::TColor* colours = imageRows.Row(y);
      const platform::TColor* masks = maskRows ? maskRows->Row(y) : nullptr;
      for (int32_t x = 0; x < width; ++x) {
        platform::TColor c = colours[x];
        const uint8_t alpha = alphaOf(c, masks != nullptr ? masks[x] : 0);
        sums[static_cast<size_t>(x / fx)].Add(c, alpha);
      }
    }
    for (size_t ox = 0; ox < sums.size(); ++ox) sums[ox].Put(row + 4 * ox);
    Sink.RowDone(oy);
  }
  return true;
}

}  // namespace pdf
