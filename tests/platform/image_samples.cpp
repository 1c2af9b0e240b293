/*
 * Builds sample pictures for the codec tests from formulas, so a test can work out the pixel it
 * expects without stored image files. TIFF pages go through libtiff into a temporary file whose
 * bytes are then taken back as a string, GIF bytes are gathered by a write callback, and JPEG
 * samples are handed to the shared test writer. A bitmap that cannot be sized or a TIFF that
 * cannot be opened throws.
 */
#include "image_samples.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include <gif_lib.h>
#include <tiffio.h>
#include <unistd.h>

namespace image_samples {

using platform::Bitmap;
using platform::RGB;
using platform::TPixelFormat;

Bitmap Pattern(int32_t Width, int32_t Height, TPixelFormat Format) {
  Bitmap b;
  std::string error;
  if (!b.SetSize(Width, Height, Format, error)) throw std::runtime_error(error);
  b.XPelsPerMeter = 3780;
  b.YPelsPerMeter = 2835;
  if (b.BitsPerPixel() <= 8) {
    // Green is 255 - i, which alone keeps up to 256 entries distinct; red wraps from entry 37 on
    // (259 becomes 3).
    for (size_t i = 0; i < b.Palette.size(); ++i)
      b.Palette[i] = RGB(static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3 + 1));
  }
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) {
      // Both setters run for every pixel whatever the format. The index at (3, 2) is 15 + 22 + 1 =
      // 38, and sums past 255 wrap.
      b.SetIndex(x, y, static_cast<uint8_t>(x * 5 + y * 11 + (x ^ y)));
      b.SetPixel(x, y, RGB(static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 13), static_cast<uint8_t>(x + y)),
                 static_cast<uint8_t>(x * 16 + y));
    }
  return b;
}

namespace {

void WriteFaxPage(TIFF* T, int32_t Width, int32_t Height, testsupport::FaxCoding Coding) {
  testsupport::FaxPage page;
  page.Coding = Coding;
  page.XDPI = 200;
  page.YDPI = 100;
  testsupport::WriteFaxPage(T, Width, Height, page);
  // Ends this page, so the tags set next belong to a new one.
  TIFFWriteDirectory(T);
}

void WriteRGBPage(TIFF* T, int32_t Width, int32_t Height) {
  TIFFSetField(T, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(Width));
  TIFFSetField(T, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(Height));
  TIFFSetField(T, TIFFTAG_BITSPERSAMPLE, uint16_t{8});
  TIFFSetField(T, TIFFTAG_SAMPLESPERPIXEL, uint16_t{3});
  TIFFSetField(T, TIFFTAG_PHOTOMETRIC, uint16_t{PHOTOMETRIC_RGB});
  TIFFSetField(T, TIFFTAG_PLANARCONFIG, uint16_t{PLANARCONFIG_CONTIG});
  // One strip holds the whole page; with no compression tag set, libtiff's default of none
  // applies.
  TIFFSetField(T, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(Height));
  std::vector<uint8_t> row(static_cast<size_t>(Width) * 3);
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(x * 10);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(y * 20);
      row[static_cast<size_t>(x) * 3 + 2] = 200;
    }
    TIFFWriteScanline(T, row.data(), static_cast<uint32_t>(y), 0);
  }
  TIFFWriteDirectory(T);
}

int AppendToString(GifFileType* Gif, const GifByteType* Bytes, int Count) {
  static_cast<std::string*>(Gif->UserData)->append(reinterpret_cast<const char*>(Bytes), static_cast<size_t>(Count));
  // giflib takes a count other than the one it asked for as a failed write.
  return Count;
}

}  // namespace

std::string ThreePageTIFF(int32_t Width, int32_t Height) {
  const auto path = std::filesystem::temp_directory_path() / ("docovia_fax_" + std::to_string(getpid()) + ".tif");
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) throw std::runtime_error("cannot write a TIFF");
  WriteFaxPage(t, Width, Height, testsupport::FaxCoding::G4);
  WriteFaxPage(t, Width, Height, testsupport::FaxCoding::G3OneD);
  WriteRGBPage(t, Width, Height);
  // Closing flushes the file, so it has to come before the bytes are taken back.
  TIFFClose(t);
  return testsupport::TakeTemporaryFile(path);
}

std::string SmallGIF(bool Interlaced) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendToString, &error);
  const GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EGifPutScreenDesc(gif, 10, 6, 8, 3, map);
  EGifPutImageDesc(gif, 2, 1, 5, 4, Interlaced, nullptr);
  const int order[2][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}};  // four rows: passes give 0, 2, then 1, 3
  // Rows go out in file order, but each is computed from its true y, so both variants decode to
  // the same picture.
  for (int y : order[Interlaced ? 1 : 0]) {
    GifPixelType line[5];
    for (int x = 0; x < 5; ++x) line[x] = static_cast<GifPixelType>((x + y) % 3);
    EGifPutLine(gif, line, 5);
  }
  EGifCloseFile(gif, &error);
  // giflib made its own copy of the map for the screen descriptor, so this one is still ours to
  // free.
  GifFreeMapObject(map);
  return out;
}

std::string CMYKJPEG(int32_t Width, int32_t Height, const std::string& Samples) {
  return testsupport::WriteJPEG(Width, Height, 4, Samples, 95, false);
}

std::string ProgressiveJPEG() {
  std::string samples;
  for (int i = 0; i < 16 * 16; ++i) samples.push_back(static_cast<char>(i));
  return testsupport::WriteJPEG(16, 16, 1, samples, 95, true);
}

}  // namespace image_samples
