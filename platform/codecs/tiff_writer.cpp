#include "platform/codecs/tiff_writer.h"

#include <tiffio.h>

#include <cstring>
#include <vector>

namespace platform {

namespace {

struct MemoryFile {
  std::string& Data;
  size_t Position = 0;
};

tmsize_t ReadProc(thandle_t H, void* Buffer, tmsize_t Size) {
  auto* F = static_cast<MemoryFile*>(H);
  if (F->Position >= F->Data.size() || Size <= 0) return 0;
  const size_t N = std::min(static_cast<size_t>(Size), F->Data.size() - F->Position);
  std::memcpy(Buffer, F->Data.data() + F->Position, N);
  F->Position += N;
  return static_cast<tmsize_t>(N);
}

tmsize_t WriteProc(thandle_t H, void* Buffer, tmsize_t Size) {
  auto* F = static_cast<MemoryFile*>(H);
  if (Size <= 0) return 0;
  const size_t N = static_cast<size_t>(Size);
  if (F->Position + N > F->Data.size()) F->Data.resize(F->Position + N);
  std::memcpy(F->Data.data() + F->Position, Buffer, N);
  F->Position += N;
  return Size;
}

toff_t SeekProc(thandle_t H, toff_t Offset, int Whence) {
  auto* F = static_cast<MemoryFile*>(H);
  const auto Signed = static_cast<int64_t>(Offset);
  int64_t Base = 0;
  if (Whence == SEEK_CUR) Base = static_cast<int64_t>(F->Position);
  if (Whence == SEEK_END) Base = static_cast<int64_t>(F->Data.size());
  if (Base + Signed < 0) return static_cast<toff_t>(-1);
  F->Position = static_cast<size_t>(Base + Signed);
  return F->Position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t H) { return static_cast<MemoryFile*>(H)->Data.size(); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

uint16_t CompressionTag(TIFFWriteCompression C) {
  switch (C) {
    case TIFFWriteCompression::LZW: return COMPRESSION_LZW;
    case TIFFWriteCompression::CCITT3: return COMPRESSION_CCITTFAX3;
    case TIFFWriteCompression::CCITT4: return COMPRESSION_CCITTFAX4;
    case TIFFWriteCompression::PackBits: return COMPRESSION_PACKBITS;
    default: return COMPRESSION_NONE;
  }
}

bool Dark(TColor C) { return GetRValue(C) * 299 + GetGValue(C) * 587 + GetBValue(C) * 114 < 128000; }

// One row in the file's sample layout.
void PackRow(const Bitmap& Source, int32_t Y, int Samples, std::vector<uint8_t>& Row) {
  std::fill(Row.begin(), Row.end(), 0);
  for (int32_t X = 0; X < Source.Width(); ++X) {
    if (Samples == 0) {
      if (Dark(Source.Pixel(X, Y))) Row[static_cast<size_t>(X) / 8] |= static_cast<uint8_t>(0x80 >> (X % 8));
      continue;
    }
    const TColor C = Source.Pixel(X, Y);
    uint8_t* P = Row.data() + static_cast<size_t>(X) * static_cast<size_t>(Samples);
    P[0] = GetRValue(C), P[1] = GetGValue(C), P[2] = GetBValue(C);
    if (Samples == 4) P[3] = Source.Alpha(X, Y);
  }
}

}  // namespace

bool EncodeTIFF(const Bitmap& Source, TIFFWriteCompression Compression, std::string& Out, std::string& Error) {
  const bool Bilevel = Source.PixelFormat() == TPixelFormat::pf1bit;
  const bool Fax = Compression == TIFFWriteCompression::CCITT3 || Compression == TIFFWriteCompression::CCITT4;
  if (Source.Empty() || (Fax && !Bilevel)) {
    Error = Source.Empty() ? "Empty bitmap" : "Fax compression needs a one-bit bitmap";
    return false;
  }
  const int Samples = Bilevel ? 0 : (Source.PixelFormat() == TPixelFormat::pf32bit ? 4 : 3);
  std::string Data;
  MemoryFile File{Data};
  TIFF* T = TIFFClientOpen("memory", "w", &File, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                           UnmapProc);
  if (T == nullptr) {
    Error = "Cannot start the TIFF writer";
    return false;
  }
  TIFFSetField(T, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(Source.Width()));
  TIFFSetField(T, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(Source.Height()));
  TIFFSetField(T, TIFFTAG_BITSPERSAMPLE, Bilevel ? 1 : 8);
  TIFFSetField(T, TIFFTAG_SAMPLESPERPIXEL, Bilevel ? 1 : Samples);
  TIFFSetField(T, TIFFTAG_PHOTOMETRIC, Bilevel ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB);
  TIFFSetField(T, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(T, TIFFTAG_COMPRESSION, CompressionTag(Compression));
  if (Samples == 4) {
    const uint16_t Extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(T, TIFFTAG_EXTRASAMPLES, 1, &Extra);
  }
  TIFFSetField(T, TIFFTAG_ROWSPERSTRIP, Fax ? static_cast<uint32_t>(Source.Height()) : TIFFDefaultStripSize(T, 0));
  if (Source.XPelsPerMeter > 0 && Source.YPelsPerMeter > 0) {
    TIFFSetField(T, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(T, TIFFTAG_XRESOLUTION, static_cast<float>(Source.XPelsPerMeter * 0.0254));
    TIFFSetField(T, TIFFTAG_YRESOLUTION, static_cast<float>(Source.YPelsPerMeter * 0.0254));
  }
  std::vector<uint8_t> Row(Bilevel ? (static_cast<size_t>(Source.Width()) + 7) / 8
                                   : static_cast<size_t>(Source.Width()) * static_cast<size_t>(Samples));
  bool Ok = true;
  for (int32_t Y = 0; Y < Source.Height() && Ok; ++Y) {
    PackRow(Source, Y, Samples, Row);
    Ok = TIFFWriteScanline(T, Row.data(), static_cast<uint32_t>(Y), 0) >= 0;
  }
  Ok = Ok && TIFFWriteDirectory(T) != 0;
  TIFFClose(T);
  if (!Ok) {
    Error = "TIFF writing failed";
    return false;
  }
  Out = std::move(Data);
  return true;
}

}  // namespace platform
