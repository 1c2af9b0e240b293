#include "pdf/images/image_samples.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "pdf/core/flate.h"
#include "pdf/core/pdf_warnings.h"
#include "pdf/images/image_decoder.h"
#include "pdf/images/image_reduction.h"
#include "platform/codecs/png_codec.h"

namespace pdf {

namespace {

uint8_t ToByte(double V) {
  if (!(V > 0)) return 0;
  if (V >= 1) return 255;
  return static_cast<uint8_t>(std::nearbyint(V * 255));
}

platform::TColor RGBColor(const TPDFRGBColor& C) {
  return platform::RGB(ToByte(C.Red), ToByte(C.Green), ToByte(C.Blue));
}

void PutPixel(uint8_t* Row, int32_t X, platform::TColor C) {
  Row[3 * X] = platform::GetBValue(C);
  Row[3 * X + 1] = platform::GetGValue(C);
  Row[3 * X + 2] = platform::GetRValue(C);
}

// The bytes of one row of N-component samples of Bits bits.
uint64_t RowBytes(int32_t Components, int32_t Width, int32_t Bits) {
  const uint64_t samples = uint64_t(Components) * uint64_t(Width);
  switch (Bits) {
    case 1: return (samples + 7) / 8;
    case 2: return (samples + 3) / 4;
    case 4: return (samples + 1) / 2;
    case 8: return samples;
    case 16: return 2 * samples;
    default: return uint64_t(Width);
  }
}

// Sample data may fall short of the declared size; the missing rows read as
// bytes that show nothing. A short tail is ordinary damage (a cut download, a broken
// stream), but data that covers less than 1/kMaxShortfall of the declared
// rows holds nothing worth showing: the size then only claims memory, as a
// 16-byte image declared 1 x 268,435,456 would claim a gigabyte. Such an
// image is malformed. At 16 a damaged picture still shows a strip of
// itself, while its bitmap stays within 16 times what its data alone would
// make. Images whose declared samples fit in kFreeShortfallBytes are
// exempt: they cost little whatever their data, and small placeholder
// images without data stay as they were.
constexpr uint64_t kMaxShortfall = 16;
constexpr uint64_t kFreeShortfallBytes = uint64_t{1} << 20;

bool DataFillsDeclaredSize(TSampleBytes& Data, uint64_t Needed) {
  return Needed <= kFreeShortfallBytes || Data.Holds(Needed / kMaxShortfall);
}

// A short tail that is drawn all the same is a recovery of its own.
void TellShortData(const TPDFObject* Source, uint64_t Present, uint64_t Needed) {
  if (Present >= Needed) return;
  AddWarning(Source, TPDFWarningKind::wkImage,
             "image data holds " + std::to_string(Present) + " of its " + std::to_string(Needed) +
                 " bytes; the rest is drawn blank");
}

// Reads rows of sample data one after the other from the first; bytes
// beyond the data read as Missing.
class TSampleRows {
 public:
  TSampleRows(TSampleBytes& Data, int32_t Components, int32_t Width, int32_t Bits, uint8_t Missing)
      : FData(Data), FBits(Bits), FRowBytes(pdf::RowBytes(Components, Width, Bits)), FMissing(Missing) {
    // Room for every sample a row is read for, whatever the depth.
    FRow.resize(static_cast<size_t>(std::max<uint64_t>(FRowBytes, 2 * uint64_t(Components) * uint64_t(Width))));
  }
  // Whether the row loaded last lay wholly beyond the data: all such rows
  // are alike.
  bool Padding() const { return FPadding; }
  // Loads the next row.
  void Load() {
    const size_t read = FData.Read(FRow.data(), static_cast<size_t>(FRowBytes));
    std::fill(FRow.begin() + static_cast<std::ptrdiff_t>(read), FRow.end(), FMissing);
    FPadding = read == 0;
  }
  // The loaded row's samples as they stand, when they are bytes.
  const uint8_t* Bytes() const { return FBits == 8 ? FRow.data() : nullptr; }
  // Sample K of the loaded row: the raw value, or scaled to 0..255.
  uint8_t Sample(size_t K, bool Scaled) const {
    switch (FBits) {
      case 1: {
        const int v = (FRow[K / 8] >> (7 - K % 8)) & 1;
        return static_cast<uint8_t>(Scaled ? v * 255 : v);
      }
      case 2: {
        const int v = (FRow[K / 4] >> (6 - 2 * (K % 4))) & 3;
        return static_cast<uint8_t>(Scaled ? v * 255 / 3 : v);
      }
      case 4: {
        const int v = K % 2 == 0 ? FRow[K / 2] >> 4 : FRow[K / 2] & 15;
        return static_cast<uint8_t>(Scaled ? v * 255 / 15 : v);
      }
      case 16: return FRow[2 * K];
      default: return FRow[K];
    }
  }

 private:
  TSampleBytes& FData;
  int32_t FBits;
  uint64_t FRowBytes;
  uint8_t FMissing;
  std::vector<uint8_t> FRow;
  bool FPadding = false;
};

}  // namespace

bool TPDFImageSamples::SizeBitmap(platform::Bitmap& Bitmap, int32_t Width, int32_t Height,
                                  platform::TPixelFormat Format) {
  std::string error;
  if (Bitmap.SetSize(Width, Height, Format, error)) return true;
  FImage.FLoadException = true;
  return false;
}

platform::TColor TPDFImageSamples::CMYKColor(double C, double M, double Y, double K) {
  return RGBColor(CMYKManager().CMYK2RGB({C, M, Y, K}));
}

TPDFColorManager& TPDFImageSamples::CMYKManager() {
  return FICCManager != nullptr ? *FICCManager : *FImage.FColorManager;
}

namespace {

// The components of the device spaces a profile may stand for; 0 for others.
int32_t DeviceComponents(const std::string& Space) {
  if (Space == "DeviceGray") return 1;
  if (Space == "DeviceRGB") return 3;
  if (Space == "DeviceCMYK") return 4;
  return 0;
}

}  // namespace

void TPDFImageSamples::OpenICCProfile() {
  if (FImage.FICCProfile.empty() || FProfile != nullptr || FICCManager != nullptr) return;
  std::string error;
  std::shared_ptr<const platform::ColorProfile> profile;
  if (platform::ColorProfileCache* cache = FImage.FOptions.ColorProfiles) {
    profile = cache->Get(FImage.FICCProfile, error);
  } else {
    profile = platform::SharedColorTransforms().Get(FImage.FICCProfile, error);
  }
  const std::string& space = FImage.FColorSpace == "Indexed" ? FImage.FIndexedBaseColorSpace : FImage.FColorSpace;
  if (profile != nullptr && profile->Components() != DeviceComponents(space)) {
    error = "ICC profile of " + std::to_string(profile->Components()) + " components does not fit " +
            (space.empty() ? std::string("the image's space") : space);
    profile.reset();
  }
  if (profile == nullptr) {
    AddWarning(FImage.FSource, TPDFWarningKind::wkImage, error + "; the alternate space's colours are used");
    FImage.FICCProfile.clear();
  } else if (profile->Components() == 4) {
    FICCManager = std::make_unique<TPDFICCColorManager>(*FImage.FColorManager, std::move(profile));
    FImage.FICCProfile.clear();
  } else {
    FProfile = std::move(profile);
  }
}

int32_t TPDFImageSamples::Components() const {
  if (FImage.FColorSpace == "Lab" || FImage.FColorSpace == "DeviceRGB") return 3;
  if (FImage.FColorSpace == "DeviceCMYK") return 4;
  if (FImage.FColorSpace == "DeviceN" && FImage.FDeviceNColorSpace != nullptr)
    return std::max(FImage.FDeviceNColorSpace->ComponentCount(), 1);
  return 1;
}

uint64_t TPDFImageSamples::DeclaredBytes() const {
  return uint64_t(std::max(FImage.FHeight, 0)) * RowBytes(Components(), FImage.FWidth, FImage.FBitsPerComponent);
}

std::unique_ptr<TSampleBytes> TPDFImageSamples::SampleBytes(uint64_t Needed) const {
  if (!FImage.FSamplesDeflated) return std::make_unique<TSampleBytes>(FImage.FImageData);
  return std::make_unique<TSampleBytes>(FImage.FImageData, std::min<uint64_t>(Needed, kMaxDecodedStreamSize));
}

void TPDFImageSamples::DecodeSamples() {
  FImage.FValidImage = true;
  const bool stencil = FImage.FMaskType == TPDFMaskType::mtStencil;
  // A stencil paints where its samples are 0 unless Decode says otherwise.
  const bool invert = DecodeInverted(FImage.FDecode) != stencil;
  if (FImage.FColorSpace == "DeviceGray" && FImage.FBitsPerComponent == 1 && !stencil) {
    DecodeOneBitGray(invert);
    return;
  }
  OpenICCProfile();
  const int32_t n = Components();
  const uint64_t needed = DeclaredBytes();
  const std::unique_ptr<TSampleBytes> data = SampleBytes(needed);
  if (!DataFillsDeclaredSize(*data, needed)) {
    FImage.FLoadException = true;
    return;
  }
  ChooseReduction();
  FImage.FBitmap = std::make_unique<platform::Bitmap>();
  if (!SizeBitmap(*FImage.FBitmap, ReducedSide(FImage.FWidth, FImage.FReductionX),
                  ReducedSide(FImage.FHeight, FImage.FReductionY),
                  GreyMask(stencil) ? platform::TPixelFormat::pf8bit : platform::TPixelFormat::pf24bit)) {
    TellShortData(FImage.FSource, data->Size(), needed);
    return;
  }
  bool converted = true;
  try {
    converted = ConvertRows(*data, n, invert);
    if (converted) {
      // A smaller bitmap had its colours finished row by row.
      if (FImage.FReductionX == 1 && FImage.FReductionY == 1) FinishColours(*FImage.FBitmap);
      FProfile.reset();
      FImage.FICCProfile.clear();
    }
  } catch (const std::exception&) {
    // A conversion that fails keeps what was written so far.
  }
  // Told once the rows are read: inflated as they are read, the data's size
  // is known only then.
  TellShortData(FImage.FSource, data->Size(), needed);
  if (!converted) return;
  // The samples live on in the bitmap: their bytes are given back rather
  // than held for as long as the image is cached.
  std::string().swap(FImage.FImageData);
  if (FImage.FLoadException) return;
  if (stencil) {
    if (FImage.FOptions.DecodeMode == TPDFImageDecodeMode::dmToBitmap) FinishDecoded(true);
  } else if (FImage.FMaskType == TPDFMaskType::mtNone && !FImage.FChildMask &&
             FImage.FOptions.DecodeMode == TPDFImageDecodeMode::dmToBitmap) {
    FinishDecoded(false);
  }
}

bool TPDFImageSamples::GreyMask(bool Stencil) const {
  // A mask's grey samples are read for one value a pixel, whole: three bytes
  // of it would hold each value thrice. Its 8-bit indexes read through the
  // grey ramp the sizing gives them, as the colours they stand for.
  return FImage.FChildMask && !Stencil && FImage.FColorSpace == "DeviceGray" && FProfile == nullptr &&
         FICCManager == nullptr;
}

void TPDFImageSamples::ChooseReduction() {
  // A mask, a stencil's paint test or a colour key reads every pixel of the
  // image: those are kept whole, as is the mask image itself.
  const bool opaque = FImage.FMaskType == TPDFMaskType::mtNone && !FImage.FChildMask;
  FImage.FReductionX = opaque ? ReductionFactor(FImage.FWidth, FImage.FOptions.DrawnWidth) : 1;
  FImage.FReductionY = opaque ? ReductionFactor(FImage.FHeight, FImage.FOptions.DrawnHeight) : 1;
}

void TPDFImageSamples::FinishColours(platform::Bitmap& Bitmap) {
  if (FProfile != nullptr) FProfile->Apply(Bitmap);
  if (FImage.FColorSpace == "Lab" || (FImage.FColorSpace == "Indexed" && FImage.FIndexedBaseColorSpace == "Lab")) {
    ConvertLabBitmap(Bitmap);
  }
  if (FImage.FColorSpace == "Separation") ConvertSeparationBitmap(Bitmap);
}

bool TPDFImageSamples::DecodeOneBitGray(bool Invert) {
  const size_t rowBytes = (static_cast<size_t>(std::max(FImage.FWidth, 0)) + 7) / 8;
  const uint64_t needed = uint64_t(std::max(FImage.FHeight, 0)) * rowBytes;
  const std::unique_ptr<TSampleBytes> data = SampleBytes(needed);
  if (!DataFillsDeclaredSize(*data, needed)) {
    FImage.FLoadException = true;
    return false;
  }
  FImage.FBitmap = std::make_unique<platform::Bitmap>();
  if (!SizeBitmap(*FImage.FBitmap, FImage.FWidth, FImage.FHeight, platform::TPixelFormat::pf1bit)) {
    TellShortData(FImage.FSource, data->Size(), needed);
    return false;
  }
  FImage.FBitmap->Palette = {platform::clBlack, platform::RGB(255, 255, 255)};
  // Rows beyond the data are zero samples: the fresh bitmap already holds
  // them unless they are to be inverted.
  for (int32_t y = 0; y < FImage.FHeight; ++y) {
    uint8_t* row = FImage.FBitmap->ScanLine(y);
    const size_t read = data->Read(row, rowBytes);
    if (read == 0 && !Invert) break;
    if (Invert)
      for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(~row[i]);
  }
  TellShortData(FImage.FSource, data->Size(), needed);
  FImage.FDecode = "[ 0 1 ]";
  return true;
}

namespace {

// How the samples of a row become pixels, decided once per image.
enum class TRowKind { rkGrey, rkRGB, rkInks, rkProfile, rkIndexed, rkNone };

// One image's conversion: the row kind and what it needs.
struct TRowJob {
  TRowKind Kind = TRowKind::rkNone;
  int32_t Components = 1;
  bool Invert = false;
  // What bytes the data lacks read as.
  uint8_t Missing = 0;
  std::vector<platform::TColor> Palette;
  double KeyLow = 1;
  double KeyHigh = 0;
  // The colour of one pixel's ink samples (CMYK or DeviceN, scaled to 0..255).
  std::function<platform::TColor(const std::vector<uint8_t>&)> Inks;
  // The CMYK profile of rkProfile rows.
  const platform::ColorProfile* Profile = nullptr;
  // Bytes a pixel takes in the bitmap: 3, or 1 for grey rows into 8 bits.
  size_t PixelBytes = 3;
};

void GreyRow(const TSampleRows& Rows, int32_t Width, int32_t Components, bool Invert, size_t PixelBytes, uint8_t* Out) {
  const auto flip = static_cast<uint8_t>(Invert ? 255 : 0);
  if (const uint8_t* in = Rows.Bytes(); in != nullptr && PixelBytes == 1) {
    for (int32_t x = 0; x < Width; ++x, in += Components) Out[x] = static_cast<uint8_t>(*in ^ flip);
    return;
  }
  if (const uint8_t* in = Rows.Bytes(); in != nullptr && PixelBytes == 3) {
    for (int32_t x = 0; x < Width; ++x, in += Components, Out += 3) Out[0] = Out[1] = Out[2] = *in ^ flip;
    return;
  }
  for (int32_t x = 0; x < Width; ++x, Out += PixelBytes) {
    const auto v = static_cast<uint8_t>(Rows.Sample(size_t(x) * size_t(Components), true) ^ flip);
    for (size_t i = 0; i < PixelBytes; ++i) Out[i] = v;
  }
}

void RGBRow(const TSampleRows& Rows, int32_t Width, int32_t Components, uint8_t* Out) {
  if (const uint8_t* in = Rows.Bytes(); in != nullptr) {
    for (int32_t x = 0; x < Width; ++x, in += Components, Out += 3) {
      Out[0] = in[2];
      Out[1] = in[1];
      Out[2] = in[0];
    }
    return;
  }
  for (int32_t x = 0; x < Width; ++x) {
    const size_t k = size_t(x) * size_t(Components);
    PutPixel(Out, x, platform::RGB(Rows.Sample(k, true), Rows.Sample(k + 1, true), Rows.Sample(k + 2, true)));
  }
}

// Palette entries of the row's indexes; a colour key hides the indexes in
// [KeyLow, KeyHigh] in Mask (255 shown, 0 hidden).
void IndexedRow(const TSampleRows& Rows, int32_t Width, const TRowJob& Job, uint8_t* Out, uint8_t* Mask) {
  for (int32_t x = 0; x < Width; ++x) {
    const uint8_t index = Rows.Sample(size_t(x) * size_t(Job.Components), false);
    PutPixel(Out, x, Job.Palette[index]);
    if (Mask != nullptr) {
      const uint8_t shown = Job.KeyLow <= index && index <= Job.KeyHigh ? 0 : 255;
      Mask[3 * x] = Mask[3 * x + 1] = Mask[3 * x + 2] = shown;
    }
  }
}

void InksRow(const TSampleRows& Rows, int32_t Width, const TRowJob& Job, std::vector<uint8_t>& Samples,
             std::vector<uint8_t>& Last, platform::TColor& LastColor, uint8_t* Out) {
  for (int32_t x = 0; x < Width; ++x) {
    const size_t k = size_t(x) * size_t(Job.Components);
    for (size_t c = 0; c < Samples.size(); ++c) Samples[c] = Rows.Sample(k + c, true);
    // Neighbouring pixels often repeat: convert only when the samples change.
    if (Samples != Last) {
      Last = Samples;
      LastColor = Job.Inks(Samples);
    }
    PutPixel(Out, x, LastColor);
  }
}

// CMYK samples through their profile, a row at a time: Samples and RGB are
// the row's working buffers.
void ProfileRow(const TSampleRows& Rows, int32_t Width, const TRowJob& Job, std::vector<uint8_t>& Samples,
                std::vector<uint8_t>& RGB, uint8_t* Out) {
  const size_t count = size_t(Width) * 4;
  Samples.resize(count);
  RGB.resize(size_t(Width) * 3);
  for (size_t k = 0; k < count; ++k) Samples[k] = Rows.Sample(k, true);
  Job.Profile->ToRGB(Samples.data(), RGB.data(), size_t(Width));
  for (size_t x = 0; x < size_t(Width); ++x) {
    Out[3 * x] = RGB[3 * x + 2];
    Out[3 * x + 1] = RGB[3 * x + 1];
    Out[3 * x + 2] = RGB[3 * x];
  }
}

// Converts rows of Data, one at a time from the first, into 24-bit pixels
// (and the colour-key mask when asked). Rows wholly beyond the data are
// alike: the first is converted, the others copy it.
class TRowConverter {
 public:
  TRowConverter(TSampleBytes& Data, int32_t Bits, const TRowJob& Job, int32_t Width)
      : FJob(Job),
        FWidth(Width),
        FRows(Data, Job.Components, Width, Bits, Job.Missing),
        FSamples(static_cast<size_t>(Job.Components)) {}

  // Rows from here on are copies of the one converted last.
  bool Padding() const { return FHavePadding; }

  // Converts the next row; false for a kind that converts nothing (the row
  // is left as it was).
  bool Convert(uint8_t* Out, uint8_t* Mask) {
    const size_t bytes = FJob.PixelBytes * static_cast<size_t>(FWidth);
    if (FHavePadding) {
      std::copy(FPadding.begin(), FPadding.end(), Out);
      if (Mask != nullptr) std::copy(FPaddingMask.begin(), FPaddingMask.end(), Mask);
      return true;
    }
    FRows.Load();
    switch (FJob.Kind) {
      case TRowKind::rkGrey: GreyRow(FRows, FWidth, FJob.Components, FJob.Invert, FJob.PixelBytes, Out); break;
      case TRowKind::rkRGB: RGBRow(FRows, FWidth, FJob.Components, Out); break;
      case TRowKind::rkInks: InksRow(FRows, FWidth, FJob, FSamples, FLast, FLastColor, Out); break;
      case TRowKind::rkProfile: ProfileRow(FRows, FWidth, FJob, FSamples, FRGB, Out); break;
      case TRowKind::rkIndexed: IndexedRow(FRows, FWidth, FJob, Out, Mask); break;
      case TRowKind::rkNone: return false;
    }
    if (FRows.Padding()) {
      FHavePadding = true;
      FPadding.assign(Out, Out + bytes);
      if (Mask != nullptr) FPaddingMask.assign(Mask, Mask + bytes);
    }
    return true;
  }

 private:
  const TRowJob& FJob;
  int32_t FWidth;
  TSampleRows FRows;
  std::vector<uint8_t> FSamples;
  std::vector<uint8_t> FLast;
  std::vector<uint8_t> FRGB;
  platform::TColor FLastColor = 0;
  bool FHavePadding = false;
  std::vector<uint8_t> FPadding;
  std::vector<uint8_t> FPaddingMask;
};

}  // namespace

bool TPDFImageSamples::ConvertRows(TSampleBytes& Data, int32_t Components, bool Invert) {
  TRowJob job;
  job.Components = Components;
  job.Invert = Invert;
  // Samples missing from a stencil's data paint nothing: all ones when 1
  // is its no-paint value (the default Decode, which arrives here inverted).
  if (FImage.FMaskType == TPDFMaskType::mtStencil && Invert) job.Missing = 0xFF;
  if (FImage.FColorSpace == "DeviceGray" || FImage.FColorSpace == "Separation" ||
      FImage.FMaskType == TPDFMaskType::mtStencil) {
    job.Kind = TRowKind::rkGrey;
    if (FImage.FBitmap->PixelFormat() == platform::TPixelFormat::pf8bit) job.PixelBytes = 1;
  } else if (FImage.FColorSpace == "DeviceRGB" || FImage.FColorSpace == "Lab") {
    job.Kind = TRowKind::rkRGB;
  } else if (FImage.FColorSpace == "DeviceCMYK" && FICCManager != nullptr) {
    job.Kind = TRowKind::rkProfile;
    job.Profile = &FICCManager->Profile();
  } else if (FImage.FColorSpace == "DeviceCMYK") {
    job.Kind = TRowKind::rkInks;
    job.Inks = [this](const std::vector<uint8_t>& S) {
      return CMYKColor(S[0] / 255.0, S[1] / 255.0, S[2] / 255.0, S[3] / 255.0);
    };
  } else if (FImage.FColorSpace == "DeviceN" && FImage.FDeviceNColorSpace != nullptr) {
    job.Kind = TRowKind::rkInks;
    job.Inks = [this, tints = std::vector<double>(size_t(Components))](const std::vector<uint8_t>& S) mutable {
      for (size_t c = 0; c < S.size(); ++c) tints[c] = S[c] / 255.0;
      FImage.FDeviceNColorSpace->GetColor(tints, true);
      return FImage.FDeviceNColorSpace->ResultColor();
    };
  } else if (FImage.FColorSpace == "Indexed" && BuildIndexedPalette(job.Palette)) {
    job.Kind = TRowKind::rkIndexed;
  }
  std::unique_ptr<platform::Bitmap> keyMask;
  if (job.Kind == TRowKind::rkIndexed && FImage.FMaskType == TPDFMaskType::mtColorKey) {
    keyMask = std::make_unique<platform::Bitmap>();
    if (!SizeBitmap(*keyMask, FImage.FWidth, FImage.FHeight, platform::TPixelFormat::pf24bit)) return false;
    if (FImage.FMaskColor.size() >= 2) {
      job.KeyLow = FImage.FMaskColor[0];
      job.KeyHigh = FImage.FMaskColor[1];
    }
  }
  // Any other space leaves the bitmap black.
  TRowConverter rows(Data, FImage.FBitsPerComponent, job, FImage.FWidth);
  const int32_t fy = FImage.FReductionY;
  if (FImage.FReductionX == 1 && fy == 1) {
    for (int32_t y = 0; y < FImage.FHeight; ++y) {
      if (!rows.Convert(FImage.FBitmap->ScanLine(y), keyMask != nullptr ? keyMask->ScanLine(y) : nullptr)) break;
    }
  } else {
    // Rows are converted, finished and summed one at a time into the
    // smaller bitmap: the image whole is never held.
    platform::Bitmap row;
    if (!SizeBitmap(row, FImage.FWidth, 1, platform::TPixelFormat::pf24bit)) return false;
    TBlockAverage blocks(FImage.FWidth, FImage.FReductionX);
    // Rows past the data are all alike: their colours are finished once.
    bool finishedPadding = false;
    for (int32_t y = 0; y < FImage.FHeight && !FImage.FOptions.Stop.stop_requested(); ++y) {
      if (!finishedPadding) {
        if (!rows.Convert(row.ScanLine(0), nullptr)) break;
        FinishColours(row);
        finishedPadding = rows.Padding();
      }
      blocks.AddRow(row.ScanLine(0));
      if (blocks.Rows() == fy || y + 1 == FImage.FHeight) blocks.Emit(FImage.FBitmap->ScanLine(y / fy));
    }
  }
  if (job.Kind == TRowKind::rkGrey) FImage.FDecode = "[ 0 1 ]";
  if (job.Kind == TRowKind::rkRGB) FImage.FDecode = "[ 0 1 0 1 0 1 ]";
  if (keyMask != nullptr) {
    FImage.FMaskBitmap = std::move(keyMask);
    FImage.FMaskType = TPDFMaskType::mtExplicit;
  }
  return true;
}

bool TPDFImageSamples::BuildIndexedPalette(std::vector<platform::TColor>& Palette) {
  const std::string& base = FImage.FIndexedBaseColorSpace;
  const size_t n = IndexedEntryBytes(base, FImage.FDeviceNColorSpace.get());
  if (n == 0) return false;
  const auto at = [&](size_t I) { return static_cast<uint8_t>(FImage.FIndexedData[I]); };
  Palette.assign(256, platform::clBlack);
  std::vector<double> tints(n);
  for (int32_t e = 0; e < 256; ++e) {
    const int32_t i = std::min(e, FImage.FIndexedHival);
    if (i < 0 || (size_t(i) + 1) * n > FImage.FIndexedData.size()) continue;
    const size_t o = size_t(i) * n;
    platform::TColor& c = Palette[size_t(e)];
    if (n == 1) {
      c = platform::RGB(at(o), at(o), at(o));
    } else if (base == "DeviceRGB" || base == "Lab") {
      c = platform::RGB(at(o), at(o + 1), at(o + 2));
    } else if (base == "DeviceCMYK") {
      c = CMYKColor(at(o) / 255.0, at(o + 1) / 255.0, at(o + 2) / 255.0, at(o + 3) / 255.0);
    } else {
      for (size_t j = 0; j < n; ++j) tints[j] = at(o + j) / 255.0;
      FImage.FDeviceNColorSpace->GetColor(tints, true);
      c = FImage.FDeviceNColorSpace->ResultColor();
    }
  }
  return true;
}

void TPDFImageSamples::ConvertLabBitmap(platform::Bitmap& Bitmap) {
  if (FImage.FLabColorSpace == nullptr || Bitmap.PixelFormat() != platform::TPixelFormat::pf24bit) return;
  double l[256], a[256], b[256];
  for (int32_t v = 0; v < 256; ++v) {
    l[v] = v * 100.0 / 255;
    a[v] = FImage.FLabColorSpace->ScaleA(v, 255);
    b[v] = FImage.FLabColorSpace->ScaleB(v, 255);
  }
  // Hands the space's white point and range to the colour manager.
  FImage.FLabColorSpace->GetColor({0, 0, 0}, *FImage.FColorManager);
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    uint8_t* row = Bitmap.ScanLine(y);
    for (int32_t x = 0; x < Bitmap.Width(); ++x) {
      TPDFLabColor lab{l[row[3 * x + 2]], a[row[3 * x + 1]], b[row[3 * x]]};
      PutPixel(row, x, RGBColor(FImage.FColorManager->Lab2RGB(lab)));
    }
  }
}

void TPDFImageSamples::ConvertSeparationBitmap(platform::Bitmap& Bitmap) {
  if (FImage.FSeparationColorSpace == nullptr || Bitmap.PixelFormat() != platform::TPixelFormat::pf24bit) return;
  platform::TColor table[256];
  for (int32_t t = 0; t < 256; ++t) {
    FImage.FSeparationColorSpace->GetColor(t / 255.0, true);
    table[t] = FImage.FSeparationColorSpace->ResultColor();
  }
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    uint8_t* row = Bitmap.ScanLine(y);
    for (int32_t x = 0; x < Bitmap.Width(); ++x) PutPixel(row, x, table[row[3 * x]]);
  }
}

void TPDFImageSamples::ConvertDeviceNBitmap(platform::Bitmap& Bitmap) {
  if (FImage.FDeviceNColorSpace == nullptr || Bitmap.PixelFormat() != platform::TPixelFormat::pf24bit) return;
  std::vector<double> tints(static_cast<size_t>(std::max(FImage.FDeviceNColorSpace->ComponentCount(), 1)), 0.0);
  platform::TColor table[256];
  for (int32_t t = 0; t < 256; ++t) {
    tints[0] = t / 255.0;
    FImage.FDeviceNColorSpace->GetColor(tints, true);
    table[t] = FImage.FDeviceNColorSpace->ResultColor();
  }
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    uint8_t* row = Bitmap.ScanLine(y);
    for (int32_t x = 0; x < Bitmap.Width(); ++x) PutPixel(row, x, table[row[3 * x]]);
  }
}

void TPDFImageSamples::ApplyICCProfile(platform::Bitmap& Bitmap) {
  OpenICCProfile();
  if (FProfile != nullptr) FProfile->Apply(Bitmap);
  FProfile.reset();
  FImage.FICCProfile.clear();
}

bool TPDFImageSamples::TwoColoured(platform::Bitmap& Mono) {
  // The paint pixels are the white ones.
  if (!SizeBitmap(Mono, FImage.FBitmap->Width(), FImage.FBitmap->Height(), platform::TPixelFormat::pf1bit))
    return false;
  Mono.Palette = {platform::clBlack, platform::RGB(255, 255, 255)};
  for (int32_t y = 0; y < Mono.Height(); ++y) {
    const uint8_t* row = FImage.FBitmap->ScanLine(y);
    for (int32_t x = 0; x < Mono.Width(); ++x) Mono.SetIndex(x, y, row[3 * x] >= 128 ? 1 : 0);
  }
  return true;
}

void TPDFImageSamples::FinishDecoded(bool Stencil) {
  if (!FImage.FOptions.KeepBitmapForDrawing) {
    FinishAsPNG(Stencil);
    return;
  }
  platform::Bitmap mono;
  if (Stencil && TwoColoured(mono)) *FImage.FBitmap = std::move(mono);
}

void TPDFImageSamples::FinishAsPNG(bool Stencil) {
  std::string error;
  std::string png;
  bool encoded = false;
  if (Stencil) {
    platform::Bitmap mono;
    if (!TwoColoured(mono)) return;
    encoded = platform::EncodePNG(mono, png, error);
    if (encoded) *FImage.FBitmap = std::move(mono);
  } else {
    encoded = platform::EncodePNG(*FImage.FBitmap, png, error);
  }
  if (!encoded) {
    FImage.FLoadException = true;
    return;
  }
  FImage.FImageStream = std::move(png);
  // The PNG is the image from here on: the bitmap's memory is given back.
  FImage.FBitmap.reset();
  FImage.FNativeType = TPDFImageListItemType::nitPNG;
}

}  // namespace pdf
