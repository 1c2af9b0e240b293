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
  Bitmap B;
  std::string Error;
  if (!B.SetSize(Width, Height, Format, Error)) throw std::runtime_error(Error);
  B.XPelsPerMeter = 3780;
  B.YPelsPerMeter = 2835;
  if (B.BitsPerPixel() <= 8) {
    for (size_t I = 0; I < B.Palette.size(); ++I)
      B.Palette[I] = RGB(static_cast<uint8_t>(I * 7), static_cast<uint8_t>(255 - I), static_cast<uint8_t>(I * 3 + 1));
  }
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X) {
      B.SetIndex(X, Y, static_cast<uint8_t>(X * 5 + Y * 11 + (X ^ Y)));
      B.SetPixel(X, Y, RGB(static_cast<uint8_t>(X * 9), static_cast<uint8_t>(Y * 13), static_cast<uint8_t>(X + Y)),
                 static_cast<uint8_t>(X * 16 + Y));
    }
  return B;
}

namespace {

void WriteFaxPage(TIFF* T, int32_t Width, int32_t Height, testsupport::FaxCoding Coding) {
  testsupport::FaxPage Page;
  Page.Coding = Coding;
  Page.XDPI = 200;
  Page.YDPI = 100;
  testsupport::WriteFaxPage(T, Width, Height, Page);
  TIFFWriteDirectory(T);
}

void WriteRGBPage(TIFF* T, int32_t Width, int32_t Height) {
  TIFFSetField(T, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(Width));
  TIFFSetField(T, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(Height));
  TIFFSetField(T, TIFFTAG_BITSPERSAMPLE, uint16_t{8});
  TIFFSetField(T, TIFFTAG_SAMPLESPERPIXEL, uint16_t{3});
  TIFFSetField(T, TIFFTAG_PHOTOMETRIC, uint16_t{PHOTOMETRIC_RGB});
  TIFFSetField(T, TIFFTAG_PLANARCONFIG, uint16_t{PLANARCONFIG_CONTIG});
  TIFFSetField(T, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(Height));
  std::vector<uint8_t> Row(static_cast<size_t>(Width) * 3);
  for (int32_t Y = 0; Y < Height; ++Y) {
    for (int32_t X = 0; X < Width; ++X) {
      Row[static_cast<size_t>(X) * 3] = static_cast<uint8_t>(X * 10);
      Row[static_cast<size_t>(X) * 3 + 1] = static_cast<uint8_t>(Y * 20);
      Row[static_cast<size_t>(X) * 3 + 2] = 200;
    }
    TIFFWriteScanline(T, Row.data(), static_cast<uint32_t>(Y), 0);
  }
  TIFFWriteDirectory(T);
}

int AppendToString(GifFileType* Gif, const GifByteType* Bytes, int Count) {
  static_cast<std::string*>(Gif->UserData)->append(reinterpret_cast<const char*>(Bytes), static_cast<size_t>(Count));
  return Count;
}

}  // namespace

std::string ThreePageTIFF(int32_t Width, int32_t Height) {
  const auto Path = std::filesystem::temp_directory_path() / ("docovia_fax_" + std::to_string(getpid()) + ".tif");
  TIFF* T = TIFFOpen(Path.c_str(), "w");
  if (!T) throw std::runtime_error("cannot write a TIFF");
  WriteFaxPage(T, Width, Height, testsupport::FaxCoding::G4);
  WriteFaxPage(T, Width, Height, testsupport::FaxCoding::G3OneD);
  WriteRGBPage(T, Width, Height);
  TIFFClose(T);
  return testsupport::TakeTemporaryFile(Path);
}

std::string SmallGIF(bool Interlaced) {
  std::string Out;
  int Error = 0;
  GifFileType* Gif = EGifOpen(&Out, AppendToString, &Error);
  const GifColorType Colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  ColorMapObject* Map = GifMakeMapObject(4, Colors);
  EGifPutScreenDesc(Gif, 10, 6, 8, 3, Map);
  EGifPutImageDesc(Gif, 2, 1, 5, 4, Interlaced, nullptr);
  const int Order[2][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}};  // four rows: passes give 0, 2, then 1, 3
  for (int Y : Order[Interlaced ? 1 : 0]) {
    GifPixelType Line[5];
    for (int X = 0; X < 5; ++X) Line[X] = static_cast<GifPixelType>((X + Y) % 3);
    EGifPutLine(Gif, Line, 5);
  }
  EGifCloseFile(Gif, &Error);
  GifFreeMapObject(Map);
  return Out;
}

std::string CMYKJPEG(int32_t Width, int32_t Height, const std::string& Samples) {
  return testsupport::WriteJPEG(Width, Height, 4, Samples, 95, false);
}

std::string ProgressiveJPEG() {
  std::string Samples;
  for (int I = 0; I < 16 * 16; ++I) Samples.push_back(static_cast<char>(I));
  return testsupport::WriteJPEG(16, 16, 1, Samples, 95, true);
}

}  // namespace image_samples
