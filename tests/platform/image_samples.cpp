#include "image_samples.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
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

bool FaxBlack(int32_t X, int32_t Y) { return (X / 3 + Y / 2) % 3 == 0 || X == Y; }

namespace {

void WriteFaxPage(TIFF* T, int32_t Width, int32_t Height, uint16_t Compression) {
  TIFFSetField(T, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(Width));
  TIFFSetField(T, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(Height));
  TIFFSetField(T, TIFFTAG_BITSPERSAMPLE, uint16_t{1});
  TIFFSetField(T, TIFFTAG_SAMPLESPERPIXEL, uint16_t{1});
  TIFFSetField(T, TIFFTAG_COMPRESSION, Compression);
  TIFFSetField(T, TIFFTAG_PHOTOMETRIC, uint16_t{PHOTOMETRIC_MINISWHITE});
  TIFFSetField(T, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(Height));
  TIFFSetField(T, TIFFTAG_XRESOLUTION, 200.0f);
  TIFFSetField(T, TIFFTAG_YRESOLUTION, 100.0f);
  TIFFSetField(T, TIFFTAG_RESOLUTIONUNIT, uint16_t{RESUNIT_INCH});
  std::vector<uint8_t> Row(static_cast<size_t>((Width + 7) / 8));
  for (int32_t Y = 0; Y < Height; ++Y) {
    std::fill(Row.begin(), Row.end(), 0);
    for (int32_t X = 0; X < Width; ++X)
      if (FaxBlack(X, Y)) Row[static_cast<size_t>(X / 8)] |= static_cast<uint8_t>(0x80 >> (X % 8));
    TIFFWriteScanline(T, Row.data(), static_cast<uint32_t>(Y), 0);
  }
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
  WriteFaxPage(T, Width, Height, COMPRESSION_CCITTFAX4);
  WriteFaxPage(T, Width, Height, COMPRESSION_CCITTFAX3);
  WriteRGBPage(T, Width, Height);
  TIFFClose(T);
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Bytes;
  Bytes << In.rdbuf();
  std::filesystem::remove(Path);
  return Bytes.str();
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

namespace {

std::string WriteJPEG(int32_t Width, int32_t Height, int Components, bool Progressive, const std::string& Samples) {
  jpeg_compress_struct Info{};
  jpeg_error_mgr Err{};
  Info.err = jpeg_std_error(&Err);
  jpeg_create_compress(&Info);
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  jpeg_mem_dest(&Info, &Buffer, &Size);
  Info.image_width = static_cast<JDIMENSION>(Width);
  Info.image_height = static_cast<JDIMENSION>(Height);
  Info.input_components = Components;
  Info.in_color_space = Components == 4 ? JCS_CMYK : JCS_GRAYSCALE;
  jpeg_set_defaults(&Info);
  jpeg_set_quality(&Info, 95, TRUE);
  if (Progressive) jpeg_simple_progression(&Info);
  jpeg_start_compress(&Info, TRUE);
  while (Info.next_scanline < Info.image_height) {
    auto* Row =
        reinterpret_cast<JSAMPROW>(const_cast<char*>(Samples.data()) + Info.next_scanline * Width * Components);
    jpeg_write_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_compress(&Info);
  jpeg_destroy_compress(&Info);
  std::string Out(reinterpret_cast<const char*>(Buffer), Size);
  std::free(Buffer);
  return Out;
}

}  // namespace

std::string CMYKJPEG(int32_t Width, int32_t Height, const std::string& Samples) {
  return WriteJPEG(Width, Height, 4, false, Samples);
}

std::string ProgressiveJPEG() {
  std::string Samples;
  for (int I = 0; I < 16 * 16; ++I) Samples.push_back(static_cast<char>(I));
  return WriteJPEG(16, 16, 1, true, Samples);
}

}  // namespace image_samples
