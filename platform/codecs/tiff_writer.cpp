/*
 * Encodes a bitmap as a one-page TIFF by letting libtiff write through callbacks into a growing
 * string. EncodeTIFF sets the tags first, since they fix the row layout, then has PackRow convert
 * each row and hands it to the library from top to bottom. The string is local and reaches the
 * caller only after the directory is written and the handle closed, so a failure leaves Out as it
 * was.
 */
#include "platform/codecs/tiff_writer.h"

#include <tiffio.h>

#include <cstring>
#include <vector>

namespace platform {

namespace {

// Refers to the caller's string, which must outlive the TIFF handle.
struct MemoryFile {
  std::string& Data;
  size_t Position = 0;
};

tmsize_t ReadProc(thandle_t H, void* Buffer, tmsize_t Size) {
  auto* f = static_cast<MemoryFile*>(H);
  if (f->Position >= f->Data.size() || Size <= 0) return 0;
  const size_t n = std::min(static_cast<size_t>(Size), f->Data.size() - f->Position);
  std::memcpy(Buffer, f->Data.data() + f->Position, n);
  f->Position += n;
  return static_cast<tmsize_t>(n);
}

// Overwrites in place where data exists and grows the string where it does not. After a seek past
// the end, resize fills the gap with zeros: with 8 bytes held and the position at 20, writing 4
// gives 24 bytes, of which 8 to 19 are zero.
tmsize_t WriteProc(thandle_t H, void* Buffer, tmsize_t Size) {
  auto* f = static_cast<MemoryFile*>(H);
  if (Size <= 0) return 0;
  const size_t n = static_cast<size_t>(Size);
  if (f->Position + n > f->Data.size()) f->Data.resize(f->Position + n);
  std::memcpy(f->Data.data() + f->Position, Buffer, n);
  f->Position += n;
  return Size;
}

toff_t SeekProc(thandle_t H, toff_t Offset, int Whence) {
  auto* f = static_cast<MemoryFile*>(H);
  // The offset type is unsigned, so a backward step arrives as a huge number; read as signed, it
  // is negative again. From position 10, a step of -4 gives 6, while a result below zero is
  // refused.
  const auto asSigned = static_cast<int64_t>(Offset);
  int64_t base = 0;
  if (Whence == SEEK_CUR) base = static_cast<int64_t>(f->Position);
  if (Whence == SEEK_END) base = static_cast<int64_t>(f->Data.size());
  if (base + asSigned < 0) return static_cast<toff_t>(-1);
  f->Position = static_cast<size_t>(base + asSigned);
  return f->Position;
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

// Weighted brightness in thousandths: the weights add up to 1000, so the limit equals a grey of
// 128. Grey 127 gives 127000 and is dark; grey 128 gives 128000 and is not.
bool Dark(TColor C) { return GetRValue(C) * 299 + GetGValue(C) * 587 + GetBValue(C) * 114 < 128000; }

// One row in the file's sample layout.
void PackRow(const Bitmap& Source, int32_t Y, int Samples, std::vector<uint8_t>& Row) {
  // The bilevel branch only sets bits, so those of the previous row have to be cleared first. The
  // unused bits at the end of the last byte stay zero.
  std::fill(Row.begin(), Row.end(), 0);
  for (int32_t x = 0; x < Source.Width(); ++x) {
    if (Samples == 0) {
      // The leftmost pixel takes the highest bit: x = 10 goes to byte 1 with mask 0x20. A set bit
      // is black, matching the MINISWHITE tag set in EncodeTIFF.
      if (Dark(Source.Pixel(x, Y))) Row[static_cast<size_t>(x) / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      continue;
    }
    const TColor c = Source.Pixel(x, Y);
    uint8_t* p = Row.data() + static_cast<size_t>(x) * static_cast<size_t>(Samples);
    p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c);
    if (Samples == 4) p[3] = Source.Alpha(x, Y);
  }
}

}  // namespace

bool EncodeTIFF(const Bitmap& Source, TIFFWriteCompression Compression, std::string& Out, std::string& Error) {
  const bool bilevel = Source.PixelFormat() == TPixelFormat::pf1bit;
  const bool fax = Compression == TIFFWriteCompression::CCITT3 || Compression == TIFFWriteCompression::CCITT4;
  if (Source.Empty() || (fax && !bilevel)) {
    Error = Source.Empty() ? "Empty bitmap" : "Fax compression needs a one-bit bitmap";
    return false;
  }
  // 0 is PackRow's sign for packed bits, not a sample count; the tag below is given 1 in that
  // case.
  const int samples = bilevel ? 0 : (Source.PixelFormat() == TPixelFormat::pf32bit ? 4 : 3);
  std::string data;
  MemoryFile file{data};
  TIFF* t = TIFFClientOpen("memory", "w", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                           UnmapProc);
  if (t == nullptr) {
    Error = "Cannot start the TIFF writer";
    return false;
  }
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(Source.Width()));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(Source.Height()));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, bilevel ? 1 : samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, bilevel ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, CompressionTag(Compression));
  if (samples == 4) {
    // Declares the fourth sample as alpha that the colours have not been multiplied by.
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  // A fax page goes into a single strip. The default strip size is worked out from the row size,
  // so the width, bits and samples must be set before this call.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, fax ? static_cast<uint32_t>(Source.Height()) : TIFFDefaultStripSize(t, 0));
  if (Source.XPelsPerMeter > 0 && Source.YPelsPerMeter > 0) {
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // From dots per metre to dots per inch: 11811 * 0.0254 is about 300.
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(Source.XPelsPerMeter * 0.0254));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(Source.YPelsPerMeter * 0.0254));
  }
  // Bilevel rows are rounded up to whole bytes: 17 pixels take (17 + 7) / 8 = 3 bytes, against 51
  // as RGB.
  std::vector<uint8_t> row(bilevel ? (static_cast<size_t>(Source.Width()) + 7) / 8
                                   : static_cast<size_t>(Source.Width()) * static_cast<size_t>(samples));
  bool ok = true;
  for (int32_t y = 0; y < Source.Height() && ok; ++y) {
    PackRow(Source, y, samples, row);
    ok = TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0) >= 0;
  }
  ok = ok && TIFFWriteDirectory(t) != 0;
  // Closed on failure too. The library may call back into file until this returns, so data is
  // moved out only afterwards.
  TIFFClose(t);
  if (!ok) {
    Error = "TIFF writing failed";
    return false;
  }
  Out = std::move(data);
  return true;
}

}  // namespace platform
