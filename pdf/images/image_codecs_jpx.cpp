// The JPXDecode path of the codecs part: JPEG 2000 data decoded into the
// decoder's bitmap, then CMYK, Indexed and Separation images converted; the
// image list hands the bitmap out as it does raw samples.
#include "pdf/images/image_codecs.h"

#include <algorithm>

#include "pdf/core/object_cast.h"
#include "pdf/images/image_decoder.h"
#include "pdf/images/jpeg2000_bitmap.h"

namespace pdf {

namespace {

// A 24-bit copy of an 8-bit or 32-bit bitmap (alpha left out).
bool Copy24(const platform::Bitmap& Source, platform::Bitmap& Out) {
  std::string error;
  if (!Out.SetSize(Source.Width(), Source.Height(), platform::TPixelFormat::pf24bit, error)) return false;
  for (int32_t y = 0; y < Source.Height(); ++y) {
    uint8_t* row = Out.ScanLine(y);
    for (int32_t x = 0; x < Source.Width(); ++x) {
      const platform::TColor c = Source.Pixel(x, y);
      row[3 * x] = platform::GetBValue(c);
      row[3 * x + 1] = platform::GetGValue(c);
      row[3 * x + 2] = platform::GetRValue(c);
    }
  }
  return true;
}

// The opacity channel (byte 3) as an 8-bit grey mask, white = opaque. With
// Premultiplied the colours were stored multiplied by their opacity and are
// divided back.
bool TakeOpacity(platform::Bitmap& Picture, bool Premultiplied, platform::Bitmap& Mask) {
  std::string error;
  if (!Mask.SetSize(Picture.Width(), Picture.Height(), platform::TPixelFormat::pf8bit, error)) return false;
  for (int32_t y = 0; y < Picture.Height(); ++y) {
    uint8_t* p = Picture.ScanLine(y);
    uint8_t* m = Mask.ScanLine(y);
    for (int32_t x = 0; x < Picture.Width(); ++x, p += 4) {
      const uint8_t a = p[3];
      m[x] = a;
      if (!Premultiplied || a == 255) continue;
      for (int i = 0; i < 3; ++i) p[i] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255, p[i] * 255 / a));
    }
  }
  return true;
}

}  // namespace

void TPDFImageCodecs::DecodeJPX() {
  TJpeg2000Bitmap picture;
  picture.SetCMYK(FImage.FColorSpace == "DeviceCMYK");
  try {
    picture.LoadFromBytes(FImage.FImageData);
  } catch (const EJpeg2000Error&) {
    // Nothing can be drawn of it: the image is reported and left out.
    FImage.FLoadException = true;
    return;
  }
  if (!TakeJPXBitmap(picture)) return;
  FImage.FValidImage = true;
  if (FImage.FColorSpace == "Indexed") ExpandJPXIndexed(picture.GreyPrecision());
  if (FImage.FColorSpace == "Separation") {
    if (FImage.FBitmap->PixelFormat() != platform::TPixelFormat::pf24bit) {
      auto copy = std::make_unique<platform::Bitmap>();
      if (!Copy24(*FImage.FBitmap, *copy)) {
        FImage.FLoadException = true;
        return;
      }
      FImage.FBitmap = std::move(copy);
    }
    FSamples.ConvertSeparationBitmap(*FImage.FBitmap);
  }
}

bool TPDFImageCodecs::TakeJPXBitmap(TJpeg2000Bitmap& Picture) {
  const bool cmyk = Picture.IsCMYK();
  auto result = std::make_unique<platform::Bitmap>();
  int32_t smaskInData = 0;
  if (FImage.FSource != nullptr) {
    if (TPDFNumeric* n = NumericOf(
            FImage.Resolve(FImage.FSource->Dictionary()->FindValueByKeyName("SMaskInData", false)))) {
      smaskInData = n->AsInteger();
    }
  }
  // The opacity channel serves as the soft mask only when the dictionary
  // asks for it and names no mask of its own.
  const bool opacity = !cmyk && Picture.HasOpacity();
  if (opacity && (smaskInData == 1 || smaskInData == 2) && FImage.FMaskType == TPDFMaskType::mtNone &&
      !FImage.FChildMask) {
    auto mask = std::make_unique<platform::Bitmap>();
    if (!TakeOpacity(Picture, smaskInData == 2, *mask)) {
      FImage.FLoadException = true;
      return false;
    }
    FImage.FMaskBitmap = std::move(mask);
    FImage.FMaskDecode.clear();
    FImage.FMaskType = TPDFMaskType::mtSoft;
  }
  if (cmyk) {
    if (!FSamples.SizeBitmap(*result, Picture.Width(), Picture.Height(), platform::TPixelFormat::pf24bit)) return false;
    // Neighbouring pixels often share their inks; the last conversion is reused.
    uint32_t last = 0;
    platform::TColor colour = FSamples.CMYKColor(0, 0, 0, 0);
    for (int32_t y = 0; y < Picture.Height(); ++y) {
      const uint8_t* p = Picture.ScanLine(y);
      uint8_t* row = result->ScanLine(y);
      for (int32_t x = 0; x < Picture.Width(); ++x, p += 4) {
        const uint32_t inks = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        if (inks != last) colour = FSamples.CMYKColor(p[3] / 255.0, p[2] / 255.0, p[1] / 255.0, p[0] / 255.0);
        last = inks;
        row[3 * x] = platform::GetBValue(colour);
        row[3 * x + 1] = platform::GetGValue(colour);
        row[3 * x + 2] = platform::GetRValue(colour);
      }
    }
  } else if (Picture.PixelFormat() == platform::TPixelFormat::pf32bit) {
    if (!Copy24(Picture, *result)) {
      FImage.FLoadException = true;
      return false;
    }
  } else {
    *result = std::move(Picture);
  }
  FImage.FBitmap = std::move(result);
  return true;
}

void TPDFImageCodecs::ExpandJPXIndexed(int32_t Precision) {
  // BitsPerComponent is optional for JPEG 2000 data: only another depth
  // than 8 keeps the indexes as they are.
  if (FImage.FBitmap->PixelFormat() != platform::TPixelFormat::pf8bit) return;
  if (FImage.FBitsPerComponent != 8 && FImage.FBitsPerComponent != 0) return;
  std::vector<platform::TColor> palette;
  if (!FSamples.BuildIndexedPalette(palette)) return;
  // Indexes of fewer bits were scaled to bytes; they are scaled back.
  const int32_t maximum = (1 << std::min(Precision, 8)) - 1;
  auto expanded = std::make_unique<platform::Bitmap>();
  if (!FSamples.SizeBitmap(*expanded, FImage.FBitmap->Width(), FImage.FBitmap->Height(),
                           platform::TPixelFormat::pf24bit))
    return;
  for (int32_t y = 0; y < FImage.FBitmap->Height(); ++y) {
    const uint8_t* in = FImage.FBitmap->ScanLine(y);
    uint8_t* row = expanded->ScanLine(y);
    for (int32_t x = 0; x < FImage.FBitmap->Width(); ++x) {
      const platform::TColor c = palette[static_cast<size_t>((in[x] * maximum + 127) / 255)];
      row[3 * x] = platform::GetBValue(c);
      row[3 * x + 1] = platform::GetGValue(c);
      row[3 * x + 2] = platform::GetRValue(c);
    }
  }
  FImage.FBitmap = std::move(expanded);
  if (FImage.FIndexedBaseColorSpace == "Lab") FSamples.ConvertLabBitmap(*FImage.FBitmap);
}

}  // namespace pdf
