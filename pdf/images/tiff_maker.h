// Wraps an already coded one-bit strip (CCITT fax data) as a single-strip
// little-endian TIFF file, so that fax images can be handed out as TIFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

enum class TTIFFCompression {
  ttUnknown,
  ttCCITT4,
  ttNone,
  ttComp,
  ttCCITT31d,
  ttCCITT32d,
  ttPackbits,
  ttJPEG,
  ttDeflate
};

struct TTIFFEntry {
  uint16_t Tag = 0;
  uint16_t TagType = 0;
  uint32_t Length = 0;
  uint32_t Offset = 0;
};

class TPDFTIFFMaker {
 public:
  // The strip is written unchanged at this offset.
  static constexpr uint32_t kStripOffset = 128;

  std::string Source;
  int32_t Width = 0;
  int32_t Height = 0;
  TTIFFCompression Compression = TTIFFCompression::ttUnknown;
  // Set bits are white (BlackIsZero) rather than black.
  bool Reversed = false;
  // Resolution tags are written only when both are above 0.
  int32_t HorizontalDPI = 96;
  int32_t VerticalDPI = 96;
  bool EncodedByteAlign = false;

  // Strips beyond this are refused: every offset must fit 32 bits.
  static constexpr size_t kMaxStripBytes = size_t{1} << 28;

  // The whole file; the directory is rebuilt on every call. False (and Out
  // empty) when the strip is longer than kMaxStripBytes.
  bool WriteTIFFToStream(std::string& Out);

 private:
  void BuildTags(uint32_t ResolutionOffset);

  std::vector<TTIFFEntry> FTags;
};

// Group 4 data of Height all-white rows: each 1 bit is a vertical-mode V0 code
// that repeats the (white) reference line.
std::string MakeBlankG4Data(int32_t Height);

// The CCITTFaxDecode parameters that shape the wrapped file.
struct TPDFFaxParms {
  int K = 0;
  bool EncodedByteAlign = false;
  bool BlackIs1 = false;
  int32_t Columns = 1728;
};

// Coded fax data of Columns x Height wrapped as TIFF the way the image decoder
// hands fax images out: no resolution tags; Group 4 with byte-aligned rows
// (which TIFF cannot describe) becomes a blank image of the same size.
// DecodeInverted and StencilMask each flip the photometric interpretation.
// False with Error when the size is not a valid image size or the data is
// too long.
bool WrapFaxAsTIFF(std::string_view Data, const TPDFFaxParms& Parms, int32_t Height, bool DecodeInverted,
                   bool StencilMask, std::string& Out, std::string& Error);

}  // namespace pdf
