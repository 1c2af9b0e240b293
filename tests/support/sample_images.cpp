/*
 * Makes coded sample data with libjpeg and libtiff, and converts between packed bytes and texts of
 * bits. The fax functions share one pixel pattern and one raster layout, so a decoder's output can
 * be compared with the raster that was coded. Group 4 data with byte-aligned rows is pieced
 * together from several small encodings, cut and padded as bit text.
 */
#include "tests/support/sample_images.h"

#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {

// Samples must hold Width * Height * Components bytes. Any component count but 4 is declared as
// grey.
std::string WriteJPEG(int32_t Width, int32_t Height, int Components, const std::string& Samples, int Quality,
                      bool Progressive) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  // Starting from null makes libjpeg allocate the buffer and enlarge it as needed; the caller
  // frees it.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(Width);
  info.image_height = static_cast<JDIMENSION>(Height);
  info.input_components = Components;
  info.in_color_space = Components == 4 ? JCS_CMYK : JCS_GRAYSCALE;
  // The defaults depend on the input colour space, so they follow the fields above and come before
  // the settings that override them.
  jpeg_set_defaults(&info);
  // Stored as given: no colour transform between the samples and the file.
  jpeg_set_colorspace(&info, info.in_color_space);
  jpeg_set_quality(&info, Quality, TRUE);
  if (Progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  const size_t stride = static_cast<size_t>(Width) * static_cast<size_t>(Components);
  // The library advances next_scanline with each row written, so it serves as the loop counter.
  while (info.next_scanline < info.image_height) {
    auto* row = reinterpret_cast<JSAMPROW>(const_cast<char*>(Samples.data()) + info.next_scanline * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  // The buffer pointer and size are final only after this call. Destroying the compressor does not
  // free the buffer, so it can still be copied below.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

// Blocks 3 pixels wide and 2 rows high, one in three black, move a block to the left every 2 rows;
// the diagonal adds short runs. (4, 3) gives 1 + 1 = 2 and is white, while (3, 3) also gives 2 but
// is black as part of the diagonal.
bool FaxBlack(int32_t X, int32_t Y) { return (X / 3 + Y / 2) % 3 == 0 || X == Y; }

std::string FaxRaster(int32_t Width, int32_t Height) {
  // Rows are rounded up to whole bytes: 10 pixels take 2, and pixel 10 of a wider row is bit 0x20
  // of byte 1.
  const size_t stride = static_cast<size_t>(Width + 7) / 8;
  std::string raster(stride * static_cast<size_t>(Height), '\0');
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x)
      if (FaxBlack(x, y)) raster[stride * size_t(y) + size_t(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
  return raster;
}

void WriteFaxPage(TIFF* T, int32_t Width, int32_t Height, const FaxPage& Page) {
  TIFFSetField(T, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(Width));
  TIFFSetField(T, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(Height));
  TIFFSetField(T, TIFFTAG_BITSPERSAMPLE, uint16_t{1});
  TIFFSetField(T, TIFFTAG_SAMPLESPERPIXEL, uint16_t{1});
  // The compression is set before the Group 3 options because libtiff knows a codec's own tags
  // only once that codec is chosen.
  TIFFSetField(T, TIFFTAG_COMPRESSION, Page.Coding == FaxCoding::G4 ? COMPRESSION_CCITTFAX4 : COMPRESSION_CCITTFAX3);
  if (Page.Coding == FaxCoding::G3TwoD) TIFFSetField(T, TIFFTAG_GROUP3OPTIONS, uint32_t{GROUP3OPT_2DENCODING});
  if (Page.Coding == FaxCoding::G3OneDFillBits) TIFFSetField(T, TIFFTAG_GROUP3OPTIONS, uint32_t{GROUP3OPT_FILLBITS});
  TIFFSetField(T, TIFFTAG_PHOTOMETRIC,
               Page.MinIsBlack ? uint16_t{PHOTOMETRIC_MINISBLACK} : uint16_t{PHOTOMETRIC_MINISWHITE});
  // One strip holds the whole page, so its rows form a single run of coded data.
  TIFFSetField(T, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(Height));
  if (Page.XDPI > 0 && Page.YDPI > 0) {
    TIFFSetField(T, TIFFTAG_XRESOLUTION, Page.XDPI);
    TIFFSetField(T, TIFFTAG_YRESOLUTION, Page.YDPI);
    TIFFSetField(T, TIFFTAG_RESOLUTIONUNIT, uint16_t{RESUNIT_INCH});
  }
  std::vector<uint8_t> row(static_cast<size_t>((Width + 7) / 8));
  for (int32_t y = 0; y < Height; ++y) {
    // The loop below only sets bits, so those of the previous row must be cleared first.
    std::fill(row.begin(), row.end(), 0);
    // Set bits are the coded black runs whatever the photometric says.
    for (int32_t x = 0; x < Width; ++x)
      if (FaxBlack(x, y)) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    TIFFWriteScanline(T, row.data(), static_cast<uint32_t>(y), 0);
  }
}

// Writes a temporary TIFF, closes it and reads its only strip back undecoded. Raster must hold
// Height full rows. Failure to create or open the file throws.
std::string EncodeFax(const std::string& Raster, int32_t Width, int32_t Height, const FaxEncoding& Encoding) {
  std::string path = (std::filesystem::temp_directory_path() / "docovia_fax_XXXXXX").string();
  // mkstemp creates the file and puts its name into path; the descriptor is not needed, since
  // TIFFOpen goes by name.
  const int fd = mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("cannot make a temporary file");
  close(fd);
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (t == nullptr) throw std::runtime_error("cannot write a TIFF");
  const bool group4 = Encoding.Coding == FaxCoding::G4;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(Width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(Height));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t{1});
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t{1});
  TIFFSetField(t, TIFFTAG_COMPRESSION, group4 ? COMPRESSION_CCITTFAX4 : COMPRESSION_CCITTFAX3);
  // With this photometric 0 is white, which makes set bits the black runs.
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t{PHOTOMETRIC_MINISWHITE});
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(Height));
  if (Encoding.LSBFirst) TIFFSetField(t, TIFFTAG_FILLORDER, uint16_t{FILLORDER_LSB2MSB});
  if (!group4) {
    uint32_t options = Encoding.Coding == FaxCoding::G3TwoD ? GROUP3OPT_2DENCODING : 0;
    if (Encoding.FillBits) options |= GROUP3OPT_FILLBITS;
    TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, options);
  }
  int mode = FAXMODE_CLASSIC;
  if (Encoding.ByteAlign) mode |= FAXMODE_BYTEALIGN;
  if (Encoding.NoEOL) mode |= FAXMODE_NOEOL;
  if (Encoding.NoRTC) mode |= FAXMODE_NORTC;
  // The fax mode is a setting of the codec and not a tag stored in the file, so it must be set
  // before the first row is coded.
  TIFFSetField(t, TIFFTAG_FAXMODE, mode);
  const size_t stride = (static_cast<size_t>(Width) + 7) / 8;
  std::vector<uint8_t> row(stride);
  for (int32_t y = 0; y < Height; ++y) {
    // TIFFWriteScanline takes a writable buffer, so each row is copied out of the constant raster.
    std::copy_n(Raster.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<size_t>(y)), stride, row.begin());
    TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0);
  }
  // Closing writes out the pending strip and the directory, without which the file could not be
  // read back.
  TIFFClose(t);
  t = TIFFOpen(path.c_str(), "r");
  if (t == nullptr) throw std::runtime_error("cannot read the TIFF back");
  std::string strip(static_cast<size_t>(TIFFRawStripSize(t, 0)), '\0');
  // The raw read skips decoding, so end codes and padding are kept as they were written.
  TIFFReadRawStrip(t, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
  TIFFClose(t);
  std::filesystem::remove(path);
  return strip;
}

std::string BitText(const std::string& Bytes) {
  std::string bits;
  bits.reserve(Bytes.size() * 8);
  // The cast to unsigned keeps a negative char from being sign-extended. The byte 0x05 becomes
  // "00000101".
  for (char c : Bytes)
    for (int i = 7; i >= 0; --i) bits += (static_cast<uint8_t>(c) >> i) & 1 ? '1' : '0';
  return bits;
}

// Characters other than '1' count as 0. "101" gives the single byte 0xA0.
std::string BitBytes(const std::string& Bits) {
  std::string out((Bits.size() + 7) / 8, '\0');
  for (size_t i = 0; i < Bits.size(); ++i)
    if (Bits[i] == '1') out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
  return out;
}

std::vector<size_t> EOLStarts(const std::string& Bits) {
  std::vector<size_t> starts;
  size_t zeros = 0;
  for (size_t i = 0; i < Bits.size(); ++i) {
    if (Bits[i] == '0') {
      ++zeros;
      continue;
    }
    // Counting back from the 1 leaves out fill bits: with 14 zeros and the 1 at index 14, the code
    // begins at 3.
    if (zeros >= 11) starts.push_back(i - 11);
    zeros = 0;
  }
  return starts;
}

// A Group 4 row is coded relative to the row above, so coding that pair and removing the bits of
// the upper row coded alone leaves the codes of the lower one. If the upper row takes 20 bits and
// the pair 33, the last 13 belong to the lower row.
std::string AlignedGroup4(const std::string& Raster, int32_t Width, int32_t Height) {
  const size_t stride = (static_cast<size_t>(Width) + 7) / 8;
  const auto row = [&](int32_t Y) { return Raster.substr(stride * static_cast<size_t>(Y), stride); };
  // The codes of the last row of Rows, which end where the end-of-block code begins.
  const auto codesBeforeEnd = [&](const std::string& Rows, int32_t Count) {
    // The end-of-block code starts with an end-of-line code, so the first one found ends the row
    // data; at() throws if there is none.
    const std::string bits = BitText(EncodeFax(Rows, Width, Count, {FaxCoding::G4}));
    return bits.substr(0, EOLStarts(bits).at(0));
  };
  std::string bits;
  for (int32_t y = 0; y < Height; ++y) {
    // Row 0 keeps this result, as it has no row above and is coded against an imaginary white one.
    std::string codes = codesBeforeEnd(row(y), 1);
    if (y > 0) codes = codesBeforeEnd(row(y - 1) + row(y), 2).substr(codesBeforeEnd(row(y - 1), 1).size());
    bits += codes;
    // Rounds up to a multiple of 8, so 13 bits become 16.
    bits.resize((bits.size() + 7) / 8 * 8, '0');
  }
  // Two end-of-line codes, 24 bits in all, start on a byte boundary and fill exactly 3 bytes.
  bits += "000000000001000000000001";
  return BitBytes(bits);
}

std::string TakeTemporaryFile(const std::string& Path) {
  std::ostringstream bytes;
  {
    // The inner block closes the file before it is removed.
    std::ifstream in(Path, std::ios::binary);
    bytes << in.rdbuf();
  }
  std::filesystem::remove(Path);
  return bytes.str();
}

}  // namespace testsupport
