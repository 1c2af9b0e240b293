// JPEG decoding to raw samples and baseline JFIF encoding of bitmaps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codecs/bitmap.h"

namespace platform {

enum class TJPEGColorSpace { jcGray, jcRGB, jcCMYK };

struct JPEGImage {
  int32_t Width = 0;
  int32_t Height = 0;
  // 1 (jcGray), 3 (jcRGB) or 4 (jcCMYK).
  int Components = 0;
  TJPEGColorSpace ColorSpace = TJPEGColorSpace::jcGray;
  // Four-component images written by some producers store every CMYK sample
  // inverted (255 means no ink); the caller turns them round before use.
  bool AdobeInverted = false;
  // The data holds several scans (progressive coding).
  bool Progressive = false;
  // The samples as a bitmap's rows in place of Pixels, when
  // JPEGDecodeOptions asked for them and they can be: grey samples as 8 bits
  // with the grey ramp palette, RGB as 24 bits (blue, green, red) or, when
  // asked, 32 bits with every alpha 255.
  Bitmap Rows;
  // Samples interleaved, rows top-down without padding: Width * Components
  // bytes a row. Empty after ReadJPEGHeader.
  std::string Pixels;
  // Set when the colours were quantised: the palette that the one-byte
  // samples of Pixels index (Components is then 1).
  std::vector<TColor> ColorMap;
};

// How DecodeJPEG makes its samples; the defaults give the full-size image
// as accurately as the codec can.
struct JPEGDecodeOptions {
  // The output is 1 / ScaleDenominator of the image's size: 1, 2, 4 or 8.
  int ScaleDenominator = 1;
  // Smooths the blocks of progressive data whose scans are not complete.
  bool Smoothing = true;
  // The fast integer transform, and quantisation in one pass with ordered
  // dither, in place of the accurate transform and two passes with
  // error diffusion.
  bool Fast = false;
  // Above 0, RGB output is quantised to a palette of at most this many
  // colours (up to 256); grey and CMYK output stay samples.
  int QuantizeColors = 0;
  // Grey output, and RGB output that is not quantised (the same samples in
  // the other order), goes straight into JPEGImage::Rows: a picture is
  // neither held twice nor copied from one to the other.
  bool IntoBitmap = false;
  // With IntoBitmap, RGB output that is not quantised becomes 32 bits (blue,
  // green, red, then 255): the form the drawing paints an opaque picture in,
  // so that it need not be widened into a second copy.
  bool OpaqueFourBytes = false;
};

// What a failing call of the codec reports beside its text: the codec's
// message code, 0 when the failure was not the codec's own.
struct JPEGFailure {
  int MessageCode = 0;
};

// Reads the header only: size, components and colour space.
bool ReadJPEGHeader(std::string_view Data, JPEGImage& Out, std::string& Error, JPEGFailure* Failure = nullptr);
// Decodes every pixel. YCbCr comes out as RGB and YCCK as CMYK. Scan data that
// ends early leaves the missing rows grey rather than failing the image, and
// what follows the last row (a stray marker, say) is not held against it.
bool DecodeJPEG(std::string_view Data, JPEGImage& Out, std::string& Error, const JPEGDecodeOptions& Options = {},
                JPEGFailure* Failure = nullptr);
// A JPEG decoded a row at a time, top row first, for a picture drawn in
// bands: only the rows a band needs are held, never the whole picture.
// Grey data gives 8-bit rows (the grey ramp), colour data 24-bit rows (blue,
// green, red) or, with Options.OpaqueFourBytes, 32-bit rows with every alpha
// 255; CMYK data is not read this way.
class TJPEGRowReader {
 public:
  TJPEGRowReader();
  ~TJPEGRowReader();
  TJPEGRowReader(const TJPEGRowReader&) = delete;
  TJPEGRowReader& operator=(const TJPEGRowReader&) = delete;

  // Starts decoding Data, which must outlive the reading, with Options
  // (their scale, smoothing and transform; the rows are always a bitmap's).
  // False, with Error set, when the data does not start or is CMYK.
  bool Open(std::string_view Data, const JPEGDecodeOptions& Options, std::string& Error);
  int32_t Width() const;
  int32_t Height() const;
  TPixelFormat Format() const;
  // The row the next ReadRow decodes; Height() once every row was read.
  int32_t NextRow() const;
  // Decodes the next row into Row (Width() pixels of Format()). False, with
  // Error set, after the last row or when the data fails: the reader then
  // reads nothing more until opened again.
  bool ReadRow(uint8_t* Row, std::string& Error);

 private:
  struct TState;
  bool Start(std::string_view Data, const JPEGDecodeOptions& Options, std::string& Error);
  void Close();
  std::unique_ptr<TState> FState;
};

// Encodes a baseline JFIF: grey when Source is 8 bits with the grey ramp
// palette, otherwise RGB (alpha dropped). Quality is clamped to 1..100;
// DotsPerInch (0 for none) goes into the JFIF density.
bool EncodeJPEG(const Bitmap& Source, int Quality, int DotsPerInch, std::string& Out, std::string& Error,
                JPEGFailure* Failure = nullptr);

}  // namespace platform
