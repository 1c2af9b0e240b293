/*
 * Checks the JPEG encoder, the whole-picture decoder and the row reader against each other and
 * against pictures computed here. Lossy results are compared within a small tolerance, while two
 * routes that should do the same work, such as samples against bitmap rows or whole decoding
 * against row reading, must agree exactly. Damaged input is made by cutting, patching or repeating
 * parts of a good file found by their markers. Such input must either be refused with a message
 * or, once scan data has begun, still give a frame of full size.
 */
#include "platform/codecs/jpeg_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "image_samples.h"

using platform::Bitmap;
using platform::JPEGImage;
using platform::TJPEGColorSpace;
using platform::TPixelFormat;

namespace {

// A smooth picture with constant blue. Up to 64 x 52 pixels red and green climb without wrapping
// (63 * 4 = 252, 51 * 5 = 255), so there are no sharp edges for lossy coding to blur.
Bitmap Gradient(int32_t Width, int32_t Height) {
  Bitmap b;
  std::string error;
  b.SetSize(Width, Height, TPixelFormat::pf24bit, error);
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x)
      b.SetPixel(x, y, platform::RGB(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5), 128));
  return b;
}

// Jpeg with its frame header claiming 65488 x 65488 pixels; as it was when
// it has no baseline frame header.
std::string Oversized(std::string Jpeg) {
  // After the marker come two length bytes and one precision byte, so the height is at offset 5
  // and the width at offset 7, each two bytes, high byte first: 0xFFD0 is 65488. The last byte
  // written is frame + 8, hence the bound of 9.
  const size_t frame = Jpeg.find("\xFF\xC0");
  if (frame == std::string::npos || frame + 9 > Jpeg.size()) return Jpeg;
  for (size_t at : {frame + 5, frame + 7}) {
    Jpeg[at] = '\xFF';
    Jpeg[at + 1] = '\xD0';
  }
  return Jpeg;
}

// A colour JPEG of 37 x 21 pixels and a grey one of 9 x 5.
void ColourAndGreyJPEGs(std::string& Rgb, std::string& Grey) {
  std::string error;
  // A failed ASSERT leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  ASSERT_TRUE(platform::EncodeJPEG(Gradient(37, 21), 75, 0, Rgb, error)) << error;
  Bitmap greyPicture;
  ASSERT_TRUE(greyPicture.SetSize(9, 5, TPixelFormat::pf8bit, error));
  // Only the middle row is written, with indexes 0 to 200 in steps of 25.
  for (int32_t x = 0; x < 9; ++x) greyPicture.SetIndex(x, 2, static_cast<uint8_t>(x * 25));
  ASSERT_TRUE(platform::EncodeJPEG(greyPicture, 90, 0, Grey, error)) << error;
}

}  // namespace

TEST(JPEGCodec, RGBRoundTripAtQuality90) {
  const Bitmap source = Gradient(64, 48);
  std::string data, error;
  ASSERT_TRUE(platform::EncodeJPEG(source, 90, 300, data, error)) << error;
  // JFIF APP0: density unit 1 (dots per inch) and 300 x 300.
  ASSERT_EQ(data.substr(6, 5), std::string("JFIF\0", 5));
  // The unit follows the five identifier bytes and two version bytes. The density after it is
  // stored high byte first, so 300 is 1 and 44.
  EXPECT_EQ(data[13], 1);
  EXPECT_EQ((static_cast<uint8_t>(data[14]) << 8) | static_cast<uint8_t>(data[15]), 300);
  JPEGImage image;
  ASSERT_TRUE(platform::DecodeJPEG(data, image, error)) << error;
  ASSERT_EQ(image.Width, 64);
  ASSERT_EQ(image.Height, 48);
  ASSERT_EQ(image.ColorSpace, TJPEGColorSpace::jcRGB);
  ASSERT_EQ(image.Components, 3);
  ASSERT_EQ(image.Pixels.size(), 64u * 48u * 3u);
  int worst = 0;
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const platform::TColor c = source.Pixel(x, y);
      // Samples are packed red, green, blue with no row padding: pixel (2, 1) starts at (64 + 2) *
      // 3 = 198.
      const char* p = image.Pixels.data() + (y * 64 + x) * 3;
      worst = std::max({worst, std::abs(static_cast<uint8_t>(p[0]) - platform::GetRValue(c)),
                        std::abs(static_cast<uint8_t>(p[1]) - platform::GetGValue(c)),
                        std::abs(static_cast<uint8_t>(p[2]) - platform::GetBValue(c))});
    }
  // The bound is on the worst single channel of any pixel, not on an average, so one badly decoded
  // block is enough to fail.
  EXPECT_LE(worst, 8);
  JPEGImage header;
  ASSERT_TRUE(platform::ReadJPEGHeader(data, header, error)) << error;
  EXPECT_EQ(header.Width, 64);
  EXPECT_TRUE(header.Pixels.empty());
}

TEST(JPEGCodec, SamplesIntoABitmapAreTheSameSamplesInItsOrder) {
  // Colour and grey data go into the bitmap's rows (colour blue first, grey
  // with its ramp palette, colour in four bytes with alpha 255 when asked);
  // a quantised picture and CMYK data stay samples.
  std::string rgb, grey, error;
  ASSERT_NO_FATAL_FAILURE(ColourAndGreyJPEGs(rgb, grey));
  const std::string cmyk = image_samples::CMYKJPEG(16, 8, std::string(16 * 8 * 4, '\x40'));
  // InRows tells whether the decoder should fill the bitmap. Where it is false, Bits is 0 and
  // never compared, because the loop moves on first. Grey stays at 8 bits even when four bytes are
  // asked for.
  const struct {
    const char* Name;
    const std::string& Data;
    int QuantizeColors;
    bool InRows;
    bool FourBytes;
    int Bits;
  } cases[] = {{"rgb", rgb, 0, true, false, 24},
               {"rgb four bytes", rgb, 0, true, true, 32},
               {"quantised", rgb, 64, false, true, 0},
               {"grey", grey, 0, true, false, 8},
               {"grey four bytes", grey, 0, true, true, 8},
               {"cmyk", cmyk, 0, false, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each file is decoded twice with the same quantising, once to plain samples as the reference
    // and once with the bitmap asked for.
    platform::JPEGDecodeOptions plain;
    plain.QuantizeColors = c.QuantizeColors;
    platform::JPEGDecodeOptions intoBitmap = plain;
    intoBitmap.IntoBitmap = true;
    intoBitmap.OpaqueFourBytes = c.FourBytes;
    JPEGImage samples, rows;
    ASSERT_TRUE(platform::DecodeJPEG(c.Data, samples, error, plain)) << error;
    ASSERT_TRUE(platform::DecodeJPEG(c.Data, rows, error, intoBitmap)) << error;
    EXPECT_TRUE(samples.Rows.Empty());
    ASSERT_EQ(rows.Rows.Empty(), !c.InRows);
    EXPECT_EQ(rows.Components, samples.Components);
    if (!c.InRows) {
      EXPECT_EQ(rows.Pixels, samples.Pixels);
      continue;
    }
    EXPECT_TRUE(rows.Pixels.empty());
    const Bitmap& b = rows.Rows;
    ASSERT_EQ(b.Width(), samples.Width);
    ASSERT_EQ(b.Height(), samples.Height);
    ASSERT_EQ(b.BitsPerPixel(), c.Bits);
    for (int32_t y = 0; y < b.Height(); ++y)
      for (int32_t x = 0; x < b.Width(); ++x) {
        const auto* p = reinterpret_cast<const uint8_t*>(samples.Pixels.data()) +
                        (static_cast<size_t>(y) * b.Width() + x) * samples.Components;
        // A grey sample stands for all three channels, which is also what the ramp palette should
        // give for its index.
        const platform::TColor expected = samples.Components == 1 ? platform::RGB(p[0], p[0], p[0])
                                                                  : platform::RGB(p[0], p[1], p[2]);
        ASSERT_EQ(b.Pixel(x, y), expected) << x << "," << y;
        if (c.Bits == 32) {
          ASSERT_EQ(b.ScanLine(y)[4 * x + 3], 255) << x << "," << y;
        }
      }
  }
}

TEST(JPEGCodec, TwentyFourBitRowsEncodeAsTheSameColoursOfAnyDepth) {
  // Odd widths leave row padding the encoder must not read as pixels.
  for (const int32_t w : {1, 7, 33}) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    const Bitmap rows = Gradient(w, 19);
    Bitmap opaque;
    std::string error;
    ASSERT_TRUE(opaque.SetSize(w, 19, TPixelFormat::pf32bit, error));
    for (int32_t y = 0; y < 19; ++y)
      for (int32_t x = 0; x < w; ++x) opaque.SetPixel(x, y, rows.Pixel(x, y));
    std::string fromRows, fromPixels;
    ASSERT_TRUE(platform::EncodeJPEG(rows, 95, 96, fromRows, error)) << error;
    ASSERT_TRUE(platform::EncodeJPEG(opaque, 95, 96, fromPixels, error)) << error;
    // Equal pixels with equal quality and density must give the same file byte for byte, which is
    // stricter than comparing decoded colours within a tolerance.
    EXPECT_EQ(fromRows, fromPixels);
  }
}

TEST(JPEGCodec, GreyPaletteEncodesGrey) {
  Bitmap source;
  std::string data, error;
  ASSERT_TRUE(source.SetSize(8, 8, TPixelFormat::pf8bit, error));
  // No palette is set here, so the test also relies on a new 8-bit bitmap having a grey ramp.
  // Column 7 holds 7 * 30 = 210, the value expected below.
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) source.SetIndex(x, y, static_cast<uint8_t>(x * 30));
  ASSERT_TRUE(platform::EncodeJPEG(source, 100, 0, data, error)) << error;
  JPEGImage image;
  ASSERT_TRUE(platform::DecodeJPEG(data, image, error)) << error;
  EXPECT_EQ(image.ColorSpace, TJPEGColorSpace::jcGray);
  EXPECT_EQ(image.Components, 1);
  EXPECT_NEAR(static_cast<uint8_t>(image.Pixels[7]), 210, 3);
}

TEST(JPEGCodec, CMYKIsReportedWithItsInversion) {
  std::string samples;
  // Every pixel has the same four values, so the blocks are flat and survive compression to within
  // 3.
  for (int i = 0; i < 16 * 8; ++i) samples += std::string{'\x20', '\x60', '\xA0', '\xE0'};
  const std::string data = image_samples::CMYKJPEG(16, 8, samples);
  JPEGImage image;
  std::string error;
  ASSERT_TRUE(platform::DecodeJPEG(data, image, error)) << error;
  EXPECT_EQ(image.ColorSpace, TJPEGColorSpace::jcCMYK);
  EXPECT_EQ(image.Components, 4);
  // The library marks the four-component files it writes with the marker of
  // the producers that store CMYK inverted.
  EXPECT_TRUE(image.AdobeInverted);
  ASSERT_EQ(image.Pixels.size(), samples.size());
  // The samples come back as they were written: the decoder reports the inversion through the flag
  // and leaves undoing it to the caller.
  for (size_t i = 0; i < samples.size(); ++i)
    ASSERT_NEAR(static_cast<uint8_t>(image.Pixels[i]), static_cast<uint8_t>(samples[i]), 3) << i;
}

TEST(JPEGCodec, DamagedDataFailsCleanly) {
  std::string good, error;
  ASSERT_TRUE(platform::EncodeJPEG(Gradient(40, 24), 75, 72, good, error));
  const size_t scanStart = good.find("\xFF\xDA");
  ASSERT_NE(scanStart, std::string::npos);
  JPEGImage image;
  // Cuts the file at every third length, from nothing up to nearly all of it.
  for (size_t length = 0; length < good.size(); length += 3) {
    error.clear();
    const bool decoded = platform::DecodeJPEG(good.substr(0, length), image, error);
    // Scan data cut short still yields the whole frame; a cut header fails.
    if (length <= scanStart) {
      ASSERT_FALSE(decoded) << length;
      ASSERT_FALSE(error.empty());
      ASSERT_TRUE(image.Pixels.empty());
    } else if (decoded) {
      // Past the start of the scan marker either outcome is allowed, since the scan header itself
      // may be cut, but success must mean a full frame of 2,880 bytes.
      ASSERT_EQ(image.Pixels.size(), 40u * 24u * 3u);
    }
  }
  EXPECT_FALSE(platform::DecodeJPEG("\xFF\xD8\xFF garbage", image, error));
  // Searching backwards from position 0 can match only there, so this tests the prefix and leaves
  // the library's own wording open.
  EXPECT_EQ(error.rfind("JPEG decoding failed: ", 0), 0u) << error;
  // A frame header claiming 65488 x 65488 pixels is refused before decoding.
  const std::string huge = Oversized(good);
  // Without a baseline frame header the file would come back unpatched and the refusal below would
  // test nothing.
  ASSERT_NE(huge, good);
  EXPECT_FALSE(platform::DecodeJPEG(huge, image, error));
  EXPECT_EQ(error, "Image is too large");
  std::string out;
  EXPECT_FALSE(platform::EncodeJPEG(Bitmap(), 90, 0, out, error));
}

TEST(JPEGCodec, EndlessScansAreCut) {
  const std::string good = image_samples::ProgressiveJPEG();
  JPEGImage image;
  std::string error;
  ASSERT_TRUE(platform::DecodeJPEG(good, image, error)) << error;
  // Repeating the last scan 600 times keeps the file decodable scan by scan.
  const size_t lastScan = good.rfind("\xFF\xDA");
  const size_t end = good.rfind("\xFF\xD9");
  ASSERT_LT(lastScan, end);
  // The end marker is left off here and put back once after the copies, so that the repeated scans
  // lie inside the image. With 600 copies the limit of 500 is passed whatever the file began with.
  std::string many = good.substr(0, end);
  for (int i = 0; i < 600; ++i) many += good.substr(lastScan, end - lastScan);
  many += "\xFF\xD9";
  EXPECT_FALSE(platform::DecodeJPEG(many, image, error));
  EXPECT_EQ(error, "JPEG decoding failed: more than 500 scans");
}

TEST(JPEGCodec, RowReaderGivesTheWholeDecodingsRowsInTurn) {
  std::string rgb, grey, error;
  ASSERT_NO_FATAL_FAILURE(ColourAndGreyJPEGs(rgb, grey));
  const struct {
    const char* Name;
    const std::string& Data;
    bool FourBytes;
    TPixelFormat Format;
  } cases[] = {{"rgb", rgb, false, TPixelFormat::pf24bit},
               {"rgb four bytes", rgb, true, TPixelFormat::pf32bit},
               {"grey", grey, true, TPixelFormat::pf8bit}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    platform::JPEGDecodeOptions options;
    options.IntoBitmap = true;
    options.OpaqueFourBytes = c.FourBytes;
    JPEGImage whole;
    ASSERT_TRUE(platform::DecodeJPEG(c.Data, whole, error, options)) << error;
    platform::TJPEGRowReader reader;
    ASSERT_TRUE(reader.Open(c.Data, options, error)) << error;
    ASSERT_EQ(reader.Width(), whole.Rows.Width());
    ASSERT_EQ(reader.Height(), whole.Rows.Height());
    ASSERT_EQ(reader.Format(), c.Format);
    // Counts pixel bytes only, without the bitmap's row padding: 37 * 3 = 111 for the colour file,
    // 148 in four bytes and 9 for the grey one.
    const size_t rowBytes = static_cast<size_t>(whole.Rows.Width()) * (whole.Rows.BitsPerPixel() / 8);
    std::string row(rowBytes, '\0');
    for (int32_t y = 0; y < reader.Height(); ++y) {
      // Before a read, NextRow gives the index of the row about to be delivered, which keeps the
      // reader in step with the bitmap's rows.
      ASSERT_EQ(reader.NextRow(), y);
      ASSERT_TRUE(reader.ReadRow(reinterpret_cast<uint8_t*>(row.data()), error)) << error;
      ASSERT_EQ(0, std::memcmp(row.data(), whole.Rows.ScanLine(y), rowBytes)) << y;
    }
    // Past the last row there is nothing more.
    EXPECT_FALSE(reader.ReadRow(reinterpret_cast<uint8_t*>(row.data()), error));
  }
}

TEST(JPEGCodec, RowReaderRefusesWhatItCannotRead) {
  std::string good, error;
  ASSERT_TRUE(platform::EncodeJPEG(Gradient(40, 24), 75, 72, good, error));
  const std::string cmyk = image_samples::CMYKJPEG(16, 8, std::string(16 * 8 * 4, '\x40'));
  const std::string huge = Oversized(good);
  ASSERT_NE(huge, good);
  // In turn: no real header, a header cut short, four components, which the whole decoder accepts
  // but the row reader does not, and a frame that is too large.
  for (const std::string& data : {std::string("\xFF\xD8\xFF garbage"), good.substr(0, 40), cmyk, huge}) {
    platform::TJPEGRowReader reader;
    error.clear();
    EXPECT_FALSE(reader.Open(data, {}, error));
    EXPECT_FALSE(error.empty());
    // A reader that failed to open must still answer calls: reading fails and the width stays 0.
    uint8_t row[4] = {};
    EXPECT_FALSE(reader.ReadRow(row, error));
    EXPECT_EQ(reader.Width(), 0);
  }
  const size_t scanStart = good.find("\xFF\xDA");
  ASSERT_NE(scanStart, std::string::npos);
  platform::TJPEGRowReader reader;
  // The cut falls halfway between the scan marker and the end of the file, so the headers are
  // whole and the rows run out of data midway.
  ASSERT_TRUE(reader.Open(std::string_view(good).substr(0, (scanStart + good.size()) / 2), {}, error)) << error;
  std::string row(static_cast<size_t>(reader.Width()) * 3, '\0');
  for (int32_t y = 0; y < reader.Height(); ++y)
    ASSERT_TRUE(reader.ReadRow(reinterpret_cast<uint8_t*>(row.data()), error)) << y << ": " << error;
  // Scan data cut short, or broken off by a second frame header, reads on to
  // the last row, the rows after the break grey, as the whole decoding does.
  std::string broken = good;
  // The length is given because the bytes contain zeros, at which a plain C string would end.
  broken.insert((scanStart + good.size()) / 2, std::string("\xFF\xC0\x00\x0B\x08\x00\x18\x00\x28\x01\x01\x11\x00", 13));
  platform::JPEGDecodeOptions intoBitmap;
  intoBitmap.IntoBitmap = true;
  JPEGImage whole;
  ASSERT_TRUE(platform::DecodeJPEG(broken, whole, error, intoBitmap)) << error;
  ASSERT_EQ(whole.Rows.Height(), 24);
  // The last pixel lies after the break. Its source colour was RGB(156, 115, 128), so grey shows
  // that it was filled in and not decoded.
  EXPECT_EQ(whole.Rows.Pixel(39, 23), platform::RGB(128, 128, 128));
  platform::TJPEGRowReader brokenReader;
  ASSERT_TRUE(brokenReader.Open(broken, intoBitmap, error)) << error;
  std::string brokenRow(40 * 3, '\0');
  for (int32_t y = 0; y < 24; ++y) {
    ASSERT_TRUE(brokenReader.ReadRow(reinterpret_cast<uint8_t*>(brokenRow.data()), error)) << y << ": " << error;
    // Compares the 40 * 3 = 120 pixel bytes of each row, including those after the break, so both
    // decoders must fill the missing part alike.
    ASSERT_EQ(0, std::memcmp(brokenRow.data(), whole.Rows.ScanLine(y), 120)) << y;
  }
}
