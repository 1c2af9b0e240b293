// PNG files: a reader that prepares the pixels of a PNG for a PDF image, and a
// writer of bitmaps as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codecs/bitmap.h"
#include "platform/codecs/cairo_pixels.h"
#include "platform/codecs/png_row_filter.h"
#include "platform/codecs/zlib_codec.h"
#include "platform/runtime/graphics_types.h"
#include "platform/runtime/stream.h"

namespace platform {

// Reads a PNG's header chunks and either keeps its compressed data for a PNG
// predictor (EmbeddedPredictor) or decodes it into colour samples and alpha
// samples, each compressed again with Flate. Never raises for bad data: it
// reads as far as the data allows.
class TPNGReader {
 public:
  TPNGReader() = default;
  virtual ~TPNGReader() = default;

  void LoadFromStream(TStream& InStream);
  // Failures, a missing file among them, leave the reader as far as it got.
  void LoadFromFile(const std::u16string& FileName);
  // "/DeviceRGB <hival><hex palette>" for an indexed colour space.
  std::string MakePDFPalette() const;

  uint32_t Width() const { return FWidth; }
  uint32_t Height() const { return FHeight; }
  uint32_t SourceBitDepth() const { return FSourceBitDepth; }
  uint32_t ImageBitDepth() const { return FImageBitDepth; }
  uint32_t AlphaBitDepth() const { return FAlphaBitDepth; }
  uint8_t ColorType() const { return FColorType; }
  uint8_t CompressionMethod() const { return FCompressionMethod; }
  uint8_t FilterMethod() const { return FFilterMethod; }
  uint8_t InterlaceMethod() const { return FInterlaceMethod; }
  int32_t PaletteSize() const { return FPaletteSize; }
  const std::string& PaletteData() const { return FPaletteData; }
  const std::string& TransparencyData() const { return FTransparencyData; }
  const std::string& ImageData() const { return FImageData; }
  const std::string& AlphaData() const { return FAlphaData; }
  uint32_t HorizontalDPI() const { return FHorizontalDPI; }
  uint32_t VerticalDPI() const { return FVerticalDPI; }
  bool EmbeddedPredictor() const { return FEmbeddedPredictor; }
  bool DownSampleImage() const { return FDownSampleImage; }
  void SetDownSampleImage(bool Value) { FDownSampleImage = Value; }
  bool DownSampleAlpha() const { return FDownSampleAlpha; }
  void SetDownSampleAlpha(bool Value) { FDownSampleAlpha = Value; }
  bool SkipImageData() const { return FSkipImageData; }
  void SetSkipImageData(bool Value) { FSkipImageData = Value; }
  int64_t PalettePosition() const { return FPalettePosition; }
  int64_t TransparencyPosition() const { return FTransparencyPosition; }
  int64_t FirstDataPosition() const { return FFirstDataPosition; }

 private:
  bool ReadChunks(TStream& InStream);
  void Decode();
  void DecodePass(int R0, int C0, int DR, int DC, int Channels, int Components, size_t& ReadAt);

  uint32_t FWidth = 0;
  uint32_t FHeight = 0;
  uint32_t FSourceBitDepth = 0;
  uint32_t FImageBitDepth = 0;
  uint32_t FAlphaBitDepth = 0;
  uint8_t FColorType = 0;
  uint8_t FCompressionMethod = 0;
  uint8_t FFilterMethod = 0;
  uint8_t FInterlaceMethod = 0;
  int32_t FPaletteSize = 0;
  std::string FPaletteData;
  std::string FTransparencyData;
  std::string FSourceData;
  std::string FImageData;
  std::string FAlphaData;
  uint32_t FHorizontalDPI = 96;
  uint32_t FVerticalDPI = 96;
  bool FEmbeddedPredictor = false;
  bool FDownSampleImage = false;
  bool FDownSampleAlpha = false;
  bool FSkipImageData = false;
  int64_t FPalettePosition = 0;
  int64_t FTransparencyPosition = 0;
  int64_t FFirstDataPosition = 0;
};

// Writes a bitmap as an 8-bit RGB or RGBA PNG.
class TPNGWriter {
 public:
  // Takes a 24-bit copy of FromBitmap.
  explicit TPNGWriter(const Bitmap& FromBitmap);
  // Writes the rows of an ARGB32 surface as they are when saved, in straight
  // colour without their alpha; the writer holds a reference to the surface.
  explicit TPNGWriter(cairo_surface_t* FromSurface);
  virtual ~TPNGWriter() = default;

  void SetDPI(int32_t DPI) { FDPI = DPI; }
  void SetTransparencyColor(TColor Color);
  // A mask of zero width or height (or none) changes nothing. The mask's blue
  // channel (complemented with Reverse) becomes the alpha, scaled to the
  // bitmap by nearest sample.
  void SetAlphaChannel(const Bitmap* Mask, bool Reverse);
  // An empty profile writes no profile chunk.
  void AddColorProfile(const std::string& ProfileData);

  // Stream failures reach the caller.
  void SaveToStream(TStream& Stream) const;
  void SaveToFile(const std::u16string& FileName) const;

 private:
  std::string Rows() const;
  // Row Y as R, G, B bytes.
  void RGBRow(int32_t Y, uint8_t* Out) const;

  int32_t FDPI = 0;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  Bitmap FBitmap;
  SurfacePtr FSurface;
  bool FHasMask = false;
  std::vector<std::string> FMask;
  bool FHasTransparencyColor = false;
  TColor FTransparencyColor = 0;
  std::string FCompressedColorProfileData;
};

// Writes an opaque picture as an 8-bit RGB PNG from bands of its rows, top
// to bottom, each band filtered and deflated as it comes: the picture's
// rows are never held whole, only the file's compressed data.
class TPNGBandWriter {
 public:
  TPNGBandWriter(int32_t Width, int32_t Height, int32_t DPI);

  // Adds the rows of Band, an ARGB32 surface of the picture's width; false,
  // and the writer fails, when it is not one or holds more rows than are left.
  bool AddSurface(cairo_surface_t* Band);
  // The whole file once every row came; empty when some did not, or when
  // deflating failed.
  std::string Finish();

 private:
  int32_t FWidth;
  int32_t FHeight;
  int32_t FRowsDone = 0;
  bool FFailed = false;
  TPNGRowFilter FFilter;
  std::vector<uint8_t> FRow, FPrev;
  std::string FFiltered;
  TZlibDeflateStream FDeflate;
  std::string FFile;
};

}  // namespace platform
