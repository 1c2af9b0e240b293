// Coded images for the codec tests, written straight through the codec
// libraries so the decoders are checked against an independent encoder.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Width x Height samples of Components bytes per pixel (1 grey, 4 CMYK), row
// after row, coded as a baseline or progressive JPEG of the given quality.
std::string WriteJPEG(int32_t Width, int32_t Height, int Components, const std::string& Samples, int Quality,
                      bool Progressive);

// The fax test pattern: the pixel at (X, Y) is black when this holds.
bool FaxBlack(int32_t X, int32_t Y);

// The pattern as a packed raster of Width x Height, set bits black.
std::string FaxRaster(int32_t Width, int32_t Height);

enum class FaxCoding { G4, G3OneD, G3TwoD, G3OneDFillBits };

struct FaxPage {
  FaxCoding Coding = FaxCoding::G4;
  bool MinIsBlack = false;  // flips the photometric interpretation, not the coded runs
  float XDPI = 0;           // no resolution is written while either is 0
  float YDPI = 0;
};

// Sets up the current directory of T as one strip of the fax pattern and
// writes its rows; the caller writes or closes the directory.
void WriteFaxPage(TIFF* T, int32_t Width, int32_t Height, const FaxPage& Page);

// How the library codes a raster in EncodeFax.
struct FaxEncoding {
  FaxCoding Coding = FaxCoding::G4;
  bool FillBits = false;   // Group 3: each end-of-line code padded to end on a byte boundary
  bool ByteAlign = false;  // every row begins on a byte boundary
  bool NoEOL = false;      // Group 3 rows without end-of-line codes
  bool NoRTC = false;      // no end-of-data codes after the last row
  bool LSBFirst = false;   // fill order 2: each byte's first bit is its lowest
};

// A packed one-bit raster (rows of (Width + 7) / 8 bytes, first pixel in the
// highest bit, set bits black) coded by the TIFF library as one strip: the
// strip's bytes as stored.
std::string EncodeFax(const std::string& Raster, int32_t Width, int32_t Height, const FaxEncoding& Encoding);

// Byte-aligned Group 4 data of the raster, which the library cannot code:
// each row's codes are taken from the library's coding of the row under the
// one above it, padded to a byte; the end-of-block code follows.
std::string AlignedGroup4(const std::string& Raster, int32_t Width, int32_t Height);

// Coded data as a text of '0' and '1', first bit of each byte first, and back
// (the last byte padded with 0 bits).
std::string BitText(const std::string& Bytes);
std::string BitBytes(const std::string& Bits);
// Where the end-of-line codes (eleven 0 bits, then a 1) of a bit text begin;
// fax row codes never hold that many 0 bits in a row.
std::vector<size_t> EOLStarts(const std::string& Bits);

// A temporary file's bytes, the file removed afterwards.
std::string TakeTemporaryFile(const std::string& Path);

}  // namespace testsupport
