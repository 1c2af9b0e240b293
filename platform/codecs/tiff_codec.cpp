/*
 * Decodes TIFF data already held in memory by giving libtiff callbacks over a string view instead
 * of a file. The callbacks share one MemoryFile, which keeps the read position and the first error
 * message, so it has to outlive the TIFF handle opened on it. Where a page is asked for, its
 * directory is selected before any tag is read. DecodeTIFF sizes the bitmap from the tags and then
 * takes one of two ways: rows read as they are for one-bit strips, or libtiff's own conversion to
 * RGBA for the rest.
 */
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

// Copies at most what is left: a request for 16 bytes with 10 remaining returns 10. A seek may
// have put the position past the end, and testing that first keeps the subtraction below from
// wrapping.
tmsize_t ReadProc(thandle_t Handle, void* Buffer, tmsize_t Count) {
  auto* f = static_cast<MemoryFile*>(Handle);
  if (Count <= 0 || f->Position >= f->Data.size()) return 0;
  const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(Count), f->Data.size() - f->Position);
  std::memcpy(Buffer, f->Data.data() + f->Position, n);
  f->Position += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekProc(thandle_t Handle, toff_t Offset, int Whence) {
  auto* f = static_cast<MemoryFile*>(Handle);
  const uint64_t base = Whence == SEEK_CUR ? f->Position : Whence == SEEK_END ? f->Data.size() : 0;
  // A sum that would wrap past 64 bits is refused. A position beyond the end is accepted, and
  // ReadProc then returns 0.
  if (Offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  f->Position = base + Offset;
  return f->Position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t Handle) { return static_cast<MemoryFile*>(Handle)->Data.size(); }
// Returning 0 tells the library that the data cannot be mapped, which leaves ReadProc as the way
// in.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// Keeps the first error; returning 1 keeps the process-wide handlers (which
// print to stderr) out of it.
int KeepError(TIFF*, void* User, const char*, const char* Format, va_list Args) {
  auto* f = static_cast<MemoryFile*>(User);
  if (f->Message.empty()) {
    // Longer messages are cut to 511 characters and the terminator.
    char text[512];
    std::vsnprintf(text, sizeof text, Format, Args);
    f->Message = text;
  }
  return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TIFFCloser {
  void operator()(TIFF* T) const { TIFFClose(T); }
};
using TIFFHandle = std::unique_ptr<TIFF, TIFFCloser>;

// The library keeps the address of File for its callbacks and error handler, so File must stay in
// place until the handle is closed. The m in the mode turns memory mapping off. The options may be
// freed once the open call has returned, whether or not it succeeded.
TIFFHandle OpenFromMemory(MemoryFile& File) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTIFFAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &File);
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, &File);
  TIFFHandle t(TIFFClientOpenExt("memory", "rm", &File, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                 UnmapProc, options));
  TIFFOpenOptionsFree(options);
  return t;
}

std::string Failure(const MemoryFile& File, const char* Fallback) {
  return std::string("TIFF decoding failed: ") + (File.Message.empty() ? Fallback : File.Message.c_str());
}

// Opens the data at page Page; null with Error set on failure.
TIFFHandle OpenPage(MemoryFile& File, int Page, std::string& Error) {
  TIFFHandle t = OpenFromMemory(File);
  if (!t) {
    Error = Failure(File, "not a TIFF file");
    return nullptr;
  }
  // The range is tested before the cast, since -1 would otherwise become a large directory number.
  if (Page < 0 || Page > 0xFFFF || !TIFFSetDirectory(t.get(), static_cast<tdir_t>(Page))) {
    Error = Failure(File, "no such page");
    return nullptr;
  }
  return t;
}

// Gives 0 when the tag is missing, the unit is neither inch nor centimetre, or the value is not
// finite or out of range. 300 per inch becomes 300 / 0.0254 = 11811.02, rounded to 11811; 118 per
// centimetre becomes 11800.
int32_t PelsPerMeter(TIFF* T, ttag_t Tag) {
  float resolution = 0;
  uint16_t unit = RESUNIT_INCH;
  if (!TIFFGetField(T, Tag, &resolution)) return 0;
  TIFFGetFieldDefaulted(T, TIFFTAG_RESOLUTIONUNIT, &unit);
  double value = unit == RESUNIT_INCH ? resolution / 0.0254 : unit == RESUNIT_CENTIMETER ? resolution * 100.0 : 0;
  if (!std::isfinite(value) || value < 0 || value > 1e9) return 0;
  return static_cast<int32_t>(std::lround(value));
}

// Tiled pages are turned away because libtiff does not read them by scanline. They, and pages
// without a photometric tag, go through ReadRGBA.
bool IsBilevelStrips(TIFF* T) {
  uint16_t bits = 1, samples = 1, photometric = 0;
  TIFFGetFieldDefaulted(T, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(T, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (!TIFFGetField(T, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
  return bits == 1 && samples == 1 && !TIFFIsTiled(T) &&
         (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
}

bool ReadBilevel(TIFF* T, MemoryFile& File, Bitmap& Out, std::string& Error) {
  uint16_t photometric = 0;
  TIFFGetField(T, TIFFTAG_PHOTOMETRIC, &photometric);
  // The bits are stored unchanged, so the palette carries the meaning: here sample 0 is white and
  // 1 is black.
  if (photometric == PHOTOMETRIC_MINISWHITE) Out.Palette = {clWhite, clBlack};
  // TIFFReadScanline writes a full row of the file's size, which must fit in one bitmap row.
  if (static_cast<uint64_t>(TIFFScanlineSize64(T)) > Out.Stride()) {
    Error = Failure(File, "unexpected row size");
    return false;
  }
  for (int32_t y = 0; y < Out.Height(); ++y) {
    if (TIFFReadScanline(T, Out.ScanLine(y), static_cast<uint32_t>(y), 0) < 0) {
      Error = Failure(File, "cannot read a row");
      return false;
    }
  }
  return true;
}

// The library hands out R, G, B, A bytes; the bitmap keeps B, G, R, A.
bool ReadRGBA(TIFF* T, MemoryFile& File, Bitmap& Out, std::string& Error) {
  // The library fills Width * Height pixels in one run from here, so the 32-bit rows must follow
  // each other from the top without gaps. The final 0 in the call asks it to carry on past
  // decoding errors.
  auto* raster = reinterpret_cast<uint32_t*>(Out.ScanLine(0));
  if (!TIFFReadRGBAImageOriented(T, static_cast<uint32_t>(Out.Width()), static_cast<uint32_t>(Out.Height()), raster,
                                 ORIENTATION_TOPLEFT, 0)) {
    Error = Failure(File, "cannot read the image");
    return false;
  }
  for (int32_t y = 0; y < Out.Height(); ++y) {
    uint8_t* p = Out.ScanLine(y);
    for (int32_t x = 0; x < Out.Width(); ++x, p += 4) std::swap(p[0], p[2]);
  }
  return true;
}

bool PageSize(TIFF* T, MemoryFile& File, int32_t& Width, int32_t& Height, std::string& Error) {
  uint32_t w = 0, h = 0;
  if (!TIFFGetField(T, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(T, TIFFTAG_IMAGELENGTH, &h)) {
    Error = Failure(File, "the page has no size");
    return false;
  }
  // Checked while the sizes are still unsigned, before they are narrowed to int32_t. Width and
  // Height stay untouched on failure.
  if (!CheckBitmapSize(w, h, Error)) return false;
  Width = static_cast<int32_t>(w);
  Height = static_cast<int32_t>(h);
  return true;
}

}  // namespace

int TIFFPageCount(std::string_view Data) {
  MemoryFile file;
  file.Data = Data;
  TIFFHandle t = OpenFromMemory(file);
  return t ? static_cast<int>(TIFFNumberOfDirectories(t.get())) : 0;
}

bool ReadTIFFSize(std::string_view Data, int Page, int32_t& Width, int32_t& Height, std::string& Error) {
  MemoryFile file;
  file.Data = Data;
  TIFFHandle t = OpenPage(file, Page, Error);
  return t && PageSize(t.get(), file, Width, Height, Error);
}

bool DecodeTIFF(std::string_view Data, int Page, Bitmap& Out, std::string& Error) {
  Out = Bitmap();
  // Declared before the handle, so that it is destroyed after it: closing still uses the
  // callbacks.
  MemoryFile file;
  file.Data = Data;
  TIFFHandle t = OpenPage(file, Page, Error);
  int32_t width = 0, height = 0;
  if (!t || !PageSize(t.get(), file, width, height, Error)) return false;
  const bool bilevel = IsBilevelStrips(t.get());
  if (!Out.SetSize(width, height, bilevel ? TPixelFormat::pf1bit : TPixelFormat::pf32bit, Error)) return false;
  const bool done = bilevel ? ReadBilevel(t.get(), file, Out, Error) : ReadRGBA(t.get(), file, Out, Error);
  if (!done) {
    // Drops the rows decoded before the failure, so the caller does not get a partial picture.
    Out = Bitmap();
    return false;
  }
  Out.XPelsPerMeter = PelsPerMeter(t.get(), TIFFTAG_XRESOLUTION);
  Out.YPelsPerMeter = PelsPerMeter(t.get(), TIFFTAG_YRESOLUTION);
  return true;
}

}  // namespace platform
