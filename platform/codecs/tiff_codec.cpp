#include "platform/codecs/tiff_codec.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include <tiffio.h>

namespace platform {

namespace {

// No single allocation inside the library may exceed this.
constexpr tmsize_t kMaxTIFFAllocation = tmsize_t{256} << 20;

struct MemoryFile {
  std::string_view Data;
  uint64_t Position = 0;
  std::string Message;
};

tmsize_t ReadProc(thandle_t Handle, void* Buffer, tmsize_t Count) {
  auto* F = static_cast<MemoryFile*>(Handle);
  if (Count <= 0 || F->Position >= F->Data.size()) return 0;
  const uint64_t N = std::min<uint64_t>(static_cast<uint64_t>(Count), F->Data.size() - F->Position);
  std::memcpy(Buffer, F->Data.data() + F->Position, N);
  F->Position += N;
  return static_cast<tmsize_t>(N);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekProc(thandle_t Handle, toff_t Offset, int Whence) {
  auto* F = static_cast<MemoryFile*>(Handle);
  const uint64_t Base = Whence == SEEK_CUR ? F->Position : Whence == SEEK_END ? F->Data.size() : 0;
  if (Offset > UINT64_MAX - Base) return static_cast<toff_t>(-1);
  F->Position = Base + Offset;
  return F->Position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t Handle) { return static_cast<MemoryFile*>(Handle)->Data.size(); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// Keeps the first error; returning 1 keeps the process-wide handlers (which
// print to stderr) out of it.
int KeepError(TIFF*, void* User, const char*, const char* Format, va_list Args) {
  auto* F = static_cast<MemoryFile*>(User);
  if (F->Message.empty()) {
    char Text[512];
    std::vsnprintf(Text, sizeof Text, Format, Args);
    F->Message = Text;
  }
  return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TIFFCloser {
  void operator()(TIFF* T) const { TIFFClose(T); }
};
using TIFFHandle = std::unique_ptr<TIFF, TIFFCloser>;

TIFFHandle OpenFromMemory(MemoryFile& File) {
  TIFFOpenOptions* Options = TIFFOpenOptionsAlloc();
  if (!Options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(Options, kMaxTIFFAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(Options, KeepError, &File);
  TIFFOpenOptionsSetWarningHandlerExtR(Options, IgnoreWarning, &File);
  TIFFHandle T(TIFFClientOpenExt("memory", "rm", &File, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                 UnmapProc, Options));
  TIFFOpenOptionsFree(Options);
  return T;
}

std::string Failure(const MemoryFile& File, const char* Fallback) {
  return std::string("TIFF decoding failed: ") + (File.Message.empty() ? Fallback : File.Message.c_str());
}

// Opens the data at page Page; null with Error set on failure.
TIFFHandle OpenPage(MemoryFile& File, int Page, std::string& Error) {
  TIFFHandle T = OpenFromMemory(File);
  if (!T) {
    Error = Failure(File, "not a TIFF file");
    return nullptr;
  }
  if (Page < 0 || Page > 0xFFFF || !TIFFSetDirectory(T.get(), static_cast<tdir_t>(Page))) {
    Error = Failure(File, "no such page");
    return nullptr;
  }
  return T;
}

int32_t PelsPerMeter(TIFF* T, ttag_t Tag) {
  float Resolution = 0;
  uint16_t Unit = RESUNIT_INCH;
  if (!TIFFGetField(T, Tag, &Resolution)) return 0;
  TIFFGetFieldDefaulted(T, TIFFTAG_RESOLUTIONUNIT, &Unit);
  double Value = Unit == RESUNIT_INCH ? Resolution / 0.0254 : Unit == RESUNIT_CENTIMETER ? Resolution * 100.0 : 0;
  if (!std::isfinite(Value) || Value < 0 || Value > 1e9) return 0;
  return static_cast<int32_t>(std::lround(Value));
}

bool IsBilevelStrips(TIFF* T) {
  uint16_t Bits = 1, Samples = 1, Photometric = 0;
  TIFFGetFieldDefaulted(T, TIFFTAG_BITSPERSAMPLE, &Bits);
  TIFFGetFieldDefaulted(T, TIFFTAG_SAMPLESPERPIXEL, &Samples);
  if (!TIFFGetField(T, TIFFTAG_PHOTOMETRIC, &Photometric)) return false;
  return Bits == 1 && Samples == 1 && !TIFFIsTiled(T) &&
         (Photometric == PHOTOMETRIC_MINISWHITE || Photometric == PHOTOMETRIC_MINISBLACK);
}

bool ReadBilevel(TIFF* T, MemoryFile& File, Bitmap& Out, std::string& Error) {
  uint16_t Photometric = 0;
  TIFFGetField(T, TIFFTAG_PHOTOMETRIC, &Photometric);
  if (Photometric == PHOTOMETRIC_MINISWHITE) Out.Palette = {clWhite, clBlack};
  if (static_cast<uint64_t>(TIFFScanlineSize64(T)) > Out.Stride()) {
    Error = Failure(File, "unexpected row size");
    return false;
  }
  for (int32_t Y = 0; Y < Out.Height(); ++Y) {
    if (TIFFReadScanline(T, Out.ScanLine(Y), static_cast<uint32_t>(Y), 0) < 0) {
      Error = Failure(File, "cannot read a row");
      return false;
    }
  }
  return true;
}

// The library hands out R, G, B, A bytes; the bitmap keeps B, G, R, A.
bool ReadRGBA(TIFF* T, MemoryFile& File, Bitmap& Out, std::string& Error) {
  auto* Raster = reinterpret_cast<uint32_t*>(Out.ScanLine(0));
  if (!TIFFReadRGBAImageOriented(T, static_cast<uint32_t>(Out.Width()), static_cast<uint32_t>(Out.Height()), Raster,
                                 ORIENTATION_TOPLEFT, 0)) {
    Error = Failure(File, "cannot read the image");
    return false;
  }
  for (int32_t Y = 0; Y < Out.Height(); ++Y) {
    uint8_t* P = Out.ScanLine(Y);
    for (int32_t X = 0; X < Out.Width(); ++X, P += 4) std::swap(P[0], P[2]);
  }
  return true;
}

bool PageSize(TIFF* T, MemoryFile& File, int32_t& Width, int32_t& Height, std::string& Error) {
  uint32_t W = 0, H = 0;
  if (!TIFFGetField(T, TIFFTAG_IMAGEWIDTH, &W) || !TIFFGetField(T, TIFFTAG_IMAGELENGTH, &H)) {
    Error = Failure(File, "the page has no size");
    return false;
  }
  if (!CheckBitmapSize(W, H, Error)) return false;
  Width = static_cast<int32_t>(W);
  Height = static_cast<int32_t>(H);
  return true;
}

}  // namespace

int TIFFPageCount(std::string_view Data) {
  MemoryFile File;
  File.Data = Data;
  TIFFHandle T = OpenFromMemory(File);
  return T ? static_cast<int>(TIFFNumberOfDirectories(T.get())) : 0;
}

bool ReadTIFFSize(std::string_view Data, int Page, int32_t& Width, int32_t& Height, std::string& Error) {
  MemoryFile File;
  File.Data = Data;
  TIFFHandle T = OpenPage(File, Page, Error);
  return T && PageSize(T.get(), File, Width, Height, Error);
}

bool DecodeTIFF(std::string_view Data, int Page, Bitmap& Out, std::string& Error) {
  Out = Bitmap();
  MemoryFile File;
  File.Data = Data;
  TIFFHandle T = OpenPage(File, Page, Error);
  int32_t Width = 0, Height = 0;
  if (!T || !PageSize(T.get(), File, Width, Height, Error)) return false;
  const bool Bilevel = IsBilevelStrips(T.get());
  if (!Out.SetSize(Width, Height, Bilevel ? TPixelFormat::pf1bit : TPixelFormat::pf32bit, Error)) return false;
  const bool Done =
      Bilevel ? ReadBilevel(T.get(), File, Out, Error) : ReadRGBA(T.get(), File, Out, Error);
  if (!Done) {
    Out = Bitmap();
    return false;
  }
  Out.XPelsPerMeter = PelsPerMeter(T.get(), TIFFTAG_XRESOLUTION);
  Out.YPelsPerMeter = PelsPerMeter(T.get(), TIFFTAG_YRESOLUTION);
  return true;
}

}  // namespace platform
