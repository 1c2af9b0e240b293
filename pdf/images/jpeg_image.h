// The engine's JPEG picture: JPEG bytes and/or the bitmap they decode to.
// CMYK data is turned into RGB through a colour manager; a bitmap is encoded
// as a baseline JFIF with a quality and a resolution.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/graphics/color_manager.h"
#include "platform/codecs/bitmap.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/drawing/gdi.h"

namespace pdf {

// JPEG file bytes with the facts of their header; shared between pictures.
struct TJPEGData {
  std::string FData;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  bool FGrayscale = false;
  // The data holds several scans.
  bool FProgressive = false;
};

// The decoded picture: 24 bits, or 8 bits with a palette.
enum class TJPEGPixelFormat { jf24Bit, jf8Bit };
// Accurate decoding, or the fast transform with one-pass colour reduction.
enum class TJPEGPerformance { jpBestQuality, jpBestSpeed };
// The decoded size: full, half, a quarter or an eighth of the image's.
enum class TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };

class TPDFJPEGImage {
 public:
  static constexpr int kDefaultQuality = 90;
  static constexpr int kDefaultDPI = 96;

  TPDFJPEGImage();
  TPDFJPEGImage(const TPDFJPEGImage&) = delete;
  TPDFJPEGImage& operator=(const TPDFJPEGImage&) = delete;

  // Shares Source's JPEG data and copies its decoded bitmap.
  void Assign(const TPDFJPEGImage& Source);
  // Drops the JPEG data and keeps a copy of Source, to be compressed on demand.
  void Assign(const platform::Bitmap& Source);
  void LoadFromBitmap(const platform::Bitmap& Source) { Assign(Source); }
  // Dest receives the decoded picture.
  bool AssignTo(platform::Bitmap& Dest, std::string& Error);

  // Stretches the decoded picture into Rect (right and bottom exclusive).
  bool Draw(platform::TCanvas& Canvas, const platform::TRect& Rect, std::string& Error);

  // The clipboard exchanges the decoded picture: a load drops the JPEG data
  // and keeps the clipboard's picture, to be compressed on demand. Without a
  // display both fail with the platform's message.
  bool LoadFromClipboardFormat(std::string& Error);
  bool SaveToClipboardFormat(std::string& Error);

  // Both hold JPEG data with equal bytes, or they share the same data.
  bool Equals(const TPDFJPEGImage& Other) const;
  bool GetEmpty() const;
  // The decoded bitmap's size when there is one, else the header's at full
  // size, else the header's reduced by Scale.
  int32_t GetWidth() const;
  int32_t GetHeight() const;

  // The bytes become the JPEG data and the header is read; false (and empty
  // data) when the header cannot be read.
  bool LoadFromStream(std::string_view Bytes, std::string& Error);
  // The JPEG bytes, compressed from the bitmap first when there are none.
  bool SaveToStream(std::string& Out, std::string& Error);
  // The persisted form: a 32-bit little-endian size, then the JPEG bytes.
  bool ReadData(std::string_view Stream, std::string& Error);
  bool WriteData(std::string& Out, std::string& Error);
  // The decoded picture as a BMP file.
  bool SaveBitmapToStream(std::string& Out, std::string& Error);

  // Encodes the bitmap as a baseline JFIF with CompressionQuality and DPI.
  bool Compress(std::string& Error);
  bool JPEGNeeded(std::string& Error);

  // The decoded picture, made on first need and kept: 8 bits with a grey
  // palette for grey output, 8 bits with at most 236 colours for jf8Bit
  // colour output, else 24 bits. Null with Error on failure: a failure of
  // the codec itself reads "JPEG error #" and its message code.
  const platform::Bitmap* Bitmap(std::string& Error);
  // The same picture handed over to a caller that keeps it; the next need
  // decodes the data again (a picture made from a bitmap is empty after).
  std::unique_ptr<platform::Bitmap> TakeBitmap(std::string& Error);

  // CMYK samples are read as ink (255 = full ink) rather than in the inverted
  // form most JPEG writers store; grey palettes run from white to black.
  void InvertCMYK();
  bool Inverted() const { return FInverted; }
  // Nil is ignored; otherwise Value is used without being owned.
  void SetColorManager(TPDFColorManager* Value);

  bool Grayscale() const;
  void SetGrayscale(bool Value);
  int CompressionQuality() const { return FQuality; }
  // Clamped to 1..100.
  void SetCompressionQuality(int Value);
  int DPI() const { return FDPI; }
  void SetDPI(int Value) { FDPI = Value; }
  // A change of the options below drops the decoded picture for a new decode.
  TJPEGPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TJPEGPixelFormat Value);
  TJPEGPerformance Performance() const { return FPerformance; }
  void SetPerformance(TJPEGPerformance Value);
  TJPEGScale Scale() const { return FScale; }
  void SetScale(TJPEGScale Value);
  bool Smoothing() const { return FSmoothing; }
  void SetSmoothing(bool Value);
  // Colour pictures not reduced to a palette are decoded as 32 bits with
  // every alpha 255 (see JPEGDecodeOptions); set before the first decode.
  void SetOpaqueFourBytes(bool Value) { FOpaqueFourBytes = Value; }
  // The loaded data holds several scans.
  bool ProgressiveEncoding() const { return FImage->FProgressive; }

 private:
  // Input as the image's JPEG bytes.
  bool Encode(const platform::Bitmap& Input, std::string& Error);
  bool DecodeToBitmap(std::string& Error);
  // A picture whose colours the codec reduced to a palette.
  bool TakeQuantized(const platform::JPEGImage& Image, std::string& Error);
  void NewData();
  // Drops the decoded picture of loaded data, to be decoded again.
  void Redecode();

  std::shared_ptr<TJPEGData> FImage;
  std::unique_ptr<platform::Bitmap> FBitmap;
  bool FGrayScale = false;
  TJPEGPixelFormat FPixelFormat = TJPEGPixelFormat::jf24Bit;
  TJPEGPerformance FPerformance = TJPEGPerformance::jpBestQuality;
  TJPEGScale FScale = TJPEGScale::jsFullSize;
  bool FSmoothing = true;
  bool FOpaqueFourBytes = false;
  int FQuality = kDefaultQuality;
  int FDPI = kDefaultDPI;
  bool FInverted = false;
  std::unique_ptr<TPDFColorManager> FOwnColorManager;
  TPDFColorManager* FColorManager = nullptr;
};

}  // namespace pdf
