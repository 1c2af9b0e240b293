/*
 * Checks how JPEG 2000 data turns into bitmap bytes and how bitmaps go back out as JP2. Input is
 * mostly built in memory: Samples or FlatComponent makes the components, WriteJPEG2000 packs them
 * as a JP2 file or a bare codestream, Load decodes that and PixelBytes fetches the raw bytes of
 * one pixel to compare. Some tests patch fields of the written data at fixed offsets, keeping its
 * length, to get headers that differ from what was written. Others go through memory streams or
 * through the general picture class and real files.
 */
#include "pdf/images/jpeg2000_bitmap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/drawing/picture.h"
#include "platform/runtime/stream.h"
#include "platform/runtime/unicode_transcoders.h"
#include "tests/support/jpeg2000_samples.h"

namespace {

using namespace std::string_literals;
using pdf::EJpeg2000Error;
using pdf::TJpeg2000Bitmap;
using platform::TPixelFormat;
using testsupport::FlatComponent;
using testsupport::J2KColour;
using testsupport::J2KComponent;
using testsupport::WriteJPEG2000;

// Values run row by row and must fill the component's own grid, which is smaller than the image
// when it is subsampled: a 2 x 1 image takes two values, and so does a 4 x 2 image whose component
// steps by 2 both ways.
J2KComponent Samples(std::vector<int32_t> Values, int32_t Precision = 8, bool Signed = false) {
  J2KComponent c;
  c.Samples = std::move(Values);
  c.Precision = Precision;
  c.Signed = Signed;
  return c;
}

// The bytes of pixel (X, Y): one for 8 bits, B, G, R (and A) otherwise.
std::vector<int> PixelBytes(const platform::Bitmap& B, int32_t X, int32_t Y) {
  // Held in bytes, not bits, so it serves both as the step from pixel to pixel and as the length
  // of the result. Comparing the whole vector therefore also fails when the depth is wrong.
  const int bpp = B.BitsPerPixel() / 8;
  const uint8_t* p = B.ScanLine(Y) + X * bpp;
  return std::vector<int>(p, p + bpp);
}

// The CMYK flag is set before the data is read, since a file of unspecified colour space does not
// say itself that its four components are inks. Errors of the decoder pass through to the caller
// as exceptions.
TJpeg2000Bitmap Load(const std::string& Data, bool CMYK = false) {
  TJpeg2000Bitmap b;
  b.SetCMYK(CMYK);
  b.LoadFromBytes(Data);
  return b;
}

TEST(Jpeg2000BitmapTest, ComponentsLandInTheirBytes) {
  // The first pixel is opaque and the second transparent. The RGB case probes the second and
  // expects 0, the grey case probes the first and expects 255, so a constant alpha would fail one
  // of them.
  J2KComponent alpha = Samples({255, 0});
  alpha.Opacity = true;
  // 4 x 2 luma with chroma subsampled by 2 both ways: Cb 128 and Cr 255 make
  // the left block red beyond 255 (clamped); the right block is neutral.
  J2KComponent cb = Samples({128, 128}), cr = Samples({255, 128});
  // With steps of 2 the 4 x 2 image needs just 2 x 1 chroma samples. For luma 128, Cb 128 and Cr
  // 255 the red is 128 + 1.402 * 127 = 306, clamped to 255, the green is 128 - 0.714 * 127 = 37
  // and the blue stays 128, which gives the bytes 128, 37, 255.
  cb.Dx = cb.Dy = cr.Dx = cr.Dy = 2;
  // clang-format off
  struct Case {
    const char* Name;
    int32_t Width, Height;
    std::string Data;
    bool CMYK;
    TPixelFormat Format;
    int32_t X, Y;
    // Expected values are scaled to 8 bits by truncation: 2000 of 4095 gives 124 and 32768 of
    // 65535 gives 127, not 128. Signed samples are shifted first, so -128 becomes 0 and 127
    // becomes 255. CMYK bytes lie in reverse order, K first and C last, while grey with opacity
    // repeats the grey in the three colour bytes.
    std::vector<int> Bytes;
  } cases[] = {
      {"grey codestream", 2, 1, WriteJPEG2000(2, 1, {Samples({7, 200})}, J2KColour::Grey, true), false,
       TPixelFormat::pf8bit, 1, 0, {200}},
      {"grey JP2", 2, 1, WriteJPEG2000(2, 1, {Samples({7, 200})}, J2KColour::Grey), false, TPixelFormat::pf8bit, 1, 0,
       {200}},
      {"12 bits", 2, 1, WriteJPEG2000(2, 1, {Samples({4095, 2000}, 12)}, J2KColour::Grey), false,
       TPixelFormat::pf8bit, 1, 0, {2000 * 255 / 4095}},
      {"16 bits", 2, 1, WriteJPEG2000(2, 1, {Samples({65535, 32768}, 16)}, J2KColour::Grey), false,
       TPixelFormat::pf8bit, 1, 0, {127}},
      {"signed low", 2, 1, WriteJPEG2000(2, 1, {Samples({-128, 127}, 8, true)}, J2KColour::Grey), false,
       TPixelFormat::pf8bit, 0, 0, {0}},
      {"signed high", 2, 1, WriteJPEG2000(2, 1, {Samples({-128, 127}, 8, true)}, J2KColour::Grey), false,
       TPixelFormat::pf8bit, 1, 0, {255}},
      {"sRGB", 2, 1, WriteJPEG2000(2, 1, {Samples({10, 20}), Samples({30, 40}), Samples({50, 60})}, J2KColour::sRGB),
       false, TPixelFormat::pf24bit, 1, 0, {60, 40, 20}},
      {"RGB codestream", 1, 1, WriteJPEG2000(1, 1, {Samples({1}), Samples({2}), Samples({3})}, J2KColour::sRGB, true),
       false, TPixelFormat::pf24bit, 0, 0, {3, 2, 1}},
      {"sYCC red", 4, 2,
       WriteJPEG2000(4, 2, {Samples({128, 128, 128, 128, 128, 128, 128, 128}), cb, cr}, J2KColour::sYCC), false,
       TPixelFormat::pf24bit, 1, 1, {128, 37, 255}},
      {"sYCC grey", 4, 2,
       WriteJPEG2000(4, 2, {Samples({128, 128, 128, 90, 128, 128, 128, 128}), cb, cr}, J2KColour::sYCC), false,
       TPixelFormat::pf24bit, 3, 0, {90, 90, 90}},
      {"RGB with opacity", 2, 1,
       WriteJPEG2000(2, 1, {Samples({10, 20}), Samples({30, 40}), Samples({50, 60}), alpha}, J2KColour::sRGB), false,
       TPixelFormat::pf32bit, 1, 0, {60, 40, 20, 0}},
      {"grey with opacity", 2, 1, WriteJPEG2000(2, 1, {Samples({10, 20}), alpha}, J2KColour::Grey), false,
       TPixelFormat::pf32bit, 0, 0, {10, 10, 10, 255}},
      {"CMYK", 1, 1,
       WriteJPEG2000(1, 1, {Samples({1}), Samples({2}), Samples({3}), Samples({4})}, J2KColour::Unspecified), true,
       TPixelFormat::pf32bit, 0, 0, {4, 3, 2, 1}},
      {"palette", 3, 1, testsupport::WritePaletteJP2(3, 1, {0, 1, 2}, "\xFF\x00\x00\x00\x80\x00\x01\x02\x03"s), false,
       TPixelFormat::pf24bit, 1, 0, {0, 0x80, 0}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Declared outside the assertion because ASSERT_NO_THROW wraps its statement in a block of its
    // own, and the checks below need the bitmap.
    TJpeg2000Bitmap b;
    ASSERT_NO_THROW(b = Load(c.Data, c.CMYK));
    EXPECT_EQ(b.Width(), c.Width);
    EXPECT_EQ(b.Height(), c.Height);
    EXPECT_EQ(b.PixelFormat(), c.Format);
    EXPECT_EQ(PixelBytes(b, c.X, c.Y), c.Bytes);
  }
}

TEST(Jpeg2000BitmapTest, SubsampledComponentsFillTheirBlocks) {
  // Blue is subsampled by 2 across and 3 down over a 3 x 4 image.
  J2KComponent blue = Samples({1, 2, 3, 4});
  // The grid of blue is rounded up: 3 / 2 gives 2 columns and 4 / 3 gives 2 rows, hence four
  // samples. The last column and the last row are covered by blocks cut short at the image's edge.
  blue.Dx = 2;
  blue.Dy = 3;
  const std::string data = WriteJPEG2000(3, 4, {FlatComponent(3, 4, 9), FlatComponent(3, 4, 9), blue}, J2KColour::sRGB);
  const TJpeg2000Bitmap b = Load(data);
  // Pixel (x, y) takes blue sample (x / 2, y / 3) with no blending. At (2, 3) that is column 1 of
  // row 1, the value 4.
  const int expected[4][3] = {{1, 1, 2}, {1, 1, 2}, {1, 1, 2}, {3, 3, 4}};
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(PixelBytes(b, x, y), (std::vector<int>{expected[y][x], 9, 9})) << x << y;
  }
}

TEST(Jpeg2000BitmapTest, OpacityAndCMYKAreTold) {
  J2KComponent alpha = FlatComponent(1, 1, 0);
  alpha.Opacity = true;
  EXPECT_TRUE(Load(WriteJPEG2000(1, 1, {FlatComponent(1, 1, 5), alpha}, J2KColour::Grey)).HasOpacity());
  std::string four = WriteJPEG2000(
      1, 1, {FlatComponent(1, 1, 1), FlatComponent(1, 1, 2), FlatComponent(1, 1, 3), FlatComponent(1, 1, 4)},
      J2KColour::Unspecified);
  // The file names its colour space CMYK (enumerated space 12).
  const size_t colr = four.find("colr\x01\x00\x00"s);
  ASSERT_NE(colr, std::string::npos);
  // Four bytes replace four, so the lengths of the enclosing boxes stay right. Load is then called
  // without its CMYK flag, so the answer can come only from the file.
  four.replace(colr + 7, 4, "\x00\x00\x00\x0C"s);
  const TJpeg2000Bitmap cmyk = Load(four);
  EXPECT_TRUE(cmyk.IsCMYK());
  EXPECT_FALSE(cmyk.HasOpacity());
}

TEST(Jpeg2000BitmapTest, BadDataRaisesItsMessage) {
  const std::string good = WriteJPEG2000(8, 8, {FlatComponent(8, 8, 3)}, J2KColour::Grey, true);
  // 128 x 128 tiles of one pixel: far more than a few bytes can hold.
  std::string tiles = good;
  // In a bare codestream the image's width and height stand at offset 8 and the tile's at offset
  // 24, four bytes each with the highest first. The result claims 128 * 128 = 16384 tiles, yet has
  // no more bytes than the 8 x 8 original.
  tiles.replace(8, 8, "\0\0\0\x80\0\0\0\x80"s);
  tiles.replace(24, 8, "\0\0\0\x01\0\0\0\x01"s);
  struct Case {
    std::string Data;
    const char* Message;
  } cases[] = {
      {std::string("\x00\x00\x00\x0CjP ", 7), "Unknown JPEG 2000 file type"},
      {"GIF89a..........", "Unknown JPEG 2000 file type"},
      {good.substr(0, 12), "JPEG 2000 image decoding failed"},
      {tiles, "JPEG 2000 image decoding failed"},
      {std::string("\x00\x00\x00\x0CjP  \r\n\x87\n", 12) + std::string(40, 'x'), "JPEG 2000 image decoding failed"},
  };
  // Data without a full signature or codestream start is turned away as an unknown type, as with
  // the first case, whose signature stops after 7 bytes. Data that starts rightly but then breaks
  // off or makes no sense reaches the decoder and fails there.
  for (const Case& c : cases) {
    TJpeg2000Bitmap b;
    try {
      b.LoadFromBytes(c.Data);
      ADD_FAILURE() << "no error for " << c.Data.size() << " bytes";
    } catch (const EJpeg2000Error& e) {
      EXPECT_STREQ(e.what(), c.Message);
      // The codec's own message comes with the error.
      EXPECT_EQ(e.Detail().empty(), c.Message[0] == 'U') << e.Detail();
    }
  }
}

TEST(Jpeg2000BitmapTest, TilePartsLongerThanTheDataDecodeWhatIsThere) {
  J2KComponent ramp;
  // The samples rise from 0 to 63 * 4 = 252, so the last pixel has the highest value and shows
  // that the decoding got to the end.
  for (int32_t i = 0; i < 64; ++i) ramp.Samples.push_back(i * 4);
  for (const bool codestream : {true, false}) {
    std::string data = WriteJPEG2000(8, 8, {ramp}, J2KColour::Grey, codestream);
    // Finds the tile-part header by its marker and its fixed length of 10. After those four bytes
    // come a two-byte tile index and then, at offset 6, the four-byte length of the tile-part,
    // which is overwritten with one far beyond the data.
    const size_t sot = data.find("\xFF\x90\x00\x0A"s);
    ASSERT_NE(sot, std::string::npos);
    data.replace(sot + 6, 4, "\xF0\x00\x00\x00"s);
    const TJpeg2000Bitmap b = Load(data);
    EXPECT_EQ(PixelBytes(b, 7, 7), std::vector<int>{252});
  }
}

TEST(Jpeg2000BitmapTest, HugeImagesOfLittleDataDecodeAtALowerResolution) {
  // 1,000 x 1,000 samples of one value code into a few hundred bytes: beyond
  // what such data may cost, so the image comes out halved.
  const std::string data = WriteJPEG2000(1000, 1000, {FlatComponent(1000, 1000, 77)}, J2KColour::Grey, true);
  // Guards the premise: if the writer made larger data, the reduction checked below might rightly
  // not happen.
  ASSERT_LT(data.size(), 1024u);
  const TJpeg2000Bitmap b = Load(data);
  // One reduction step halves both sides, 1000 to 500, so the last pixel is at (499, 499).
  EXPECT_EQ(b.Reduction(), 1);
  EXPECT_EQ(b.Width(), 500);
  EXPECT_EQ(b.Height(), 500);
  EXPECT_EQ(PixelBytes(b, 499, 499), std::vector<int>{77});
}

TEST(Jpeg2000BitmapTest, APictureOfMuchDataDecodesOnSeveralThreadsToEverySample) {
  // Noise codes into more data than the threads wait for: every code-block,
  // whichever thread decodes it, gives back the samples written.
  const int32_t side = 300;
  std::vector<int32_t> samples(size_t(side) * side);
  // A fixed start value and unsigned arithmetic that wraps round give the same noise on each run.
  // The top 8 bits are taken as the sample, which keeps it within 0 to 255.
  uint32_t state = 12345;
  for (int32_t& v : samples) {
    state = state * 1103515245u + 12345u;
    v = static_cast<int32_t>(state >> 24);
  }
  const std::string data = WriteJPEG2000(side, side, {Samples(samples)}, J2KColour::Grey);
  // The test proves nothing about threads if the noise codes too small, so it stops here below
  // 65536 bytes.
  ASSERT_GE(data.size(), size_t{64} << 10);
  const TJpeg2000Bitmap b = Load(data);
  ASSERT_EQ(b.Width(), side);
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x)
      ASSERT_EQ(PixelBytes(b, x, y), std::vector<int>{samples[size_t(y) * side + size_t(x)]}) << x << "," << y;
}

TEST(Jpeg2000BitmapTest, StreamsLoadFromTheirPositionAndSaveAsJP2) {
  platform::Bitmap source;
  std::string error;
  ASSERT_TRUE(source.SetSize(40, 3, TPixelFormat::pf32bit, error));
  // At x = 39 the alpha is 234, so no value overflows a byte. At x = 0 the alpha is 0, and the
  // colour there must still come back unchanged.
  for (int32_t x = 0; x < 40; ++x) source.SetPixel(x, 1, platform::RGB(x, 2 * x, 255 - x), static_cast<uint8_t>(6 * x));
  TJpeg2000Bitmap saved;
  // Assigns only the bitmap part, pixels and format; the compression settings belong to the
  // derived class and are set afterwards.
  static_cast<platform::Bitmap&>(saved) = source;
  saved.LosslessCompression = true;
  platform::TMemoryStream stream;
  stream.WriteString("lead");
  saved.SaveToStream(stream);
  const int64_t end = stream.GetPosition();
  stream.WriteString("tail");
  stream.SetPosition(4);
  TJpeg2000Bitmap loaded;
  loaded.LoadFromStream(stream);
  // Reading begins after the four bytes of "lead" and must not run into "tail", which belongs to
  // whatever follows in the stream.
  EXPECT_LE(stream.GetPosition(), end);
  ASSERT_EQ(loaded.PixelFormat(), TPixelFormat::pf32bit);
  for (int32_t x = 0; x < 40; x += 13) {
    EXPECT_EQ(loaded.Pixel(x, 1), source.Pixel(x, 1));
    EXPECT_EQ(loaded.Alpha(x, 1), source.Alpha(x, 1));
  }
  // A lossy save of a flat bitmap keeps its colour closely.
  TJpeg2000Bitmap lossy;
  ASSERT_TRUE(lossy.SetSize(64, 64, TPixelFormat::pf24bit, error));
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) lossy.SetPixel(x, y, platform::RGB(200, 100, 50));
  platform::TMemoryStream out;
  lossy.SaveToStream(out);
  const TJpeg2000Bitmap back = Load(out.Data());
  EXPECT_TRUE(TJpeg2000Bitmap::IsJP2(out.Data()));
  EXPECT_NEAR(platform::GetRValue(back.Pixel(30, 30)), 200, 3);
  EXPECT_NEAR(platform::GetBValue(back.Pixel(30, 30)), 50, 3);
}

TEST(Jpeg2000BitmapTest, ThePictureClassLoadsJPEG2000Files) {
  const auto formats = platform::TPicture::FileFormats();
  for (const char* extension : {"jp2", "j2k", "jpc"}) {
    EXPECT_TRUE(std::any_of(formats.begin(), formats.end(), [&](const platform::TPictureFileFormat& f) {
      return f.Extension == extension && f.Description == "JPEG 2000 Image" &&
             f.GraphicClass == typeid(TJpeg2000Bitmap);
    })) << extension;
  }
  const std::vector<J2KComponent> rgb = {Samples({10, 250}), Samples({20, 0}), Samples({30, 128})};
  // The process number keeps test runs going on at the same time out of each other's files.
  const auto folder = std::filesystem::temp_directory_path() / ("docovia_jp2_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  for (const char* name : {"a.jp2", "b.J2K", "c.jpc"}) {
    const bool codestream = name[0] != 'a';
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the picture opens it.
    std::ofstream(folder / name, std::ios::binary) << WriteJPEG2000(2, 1, rgb, J2KColour::sRGB, codestream);
    platform::TPicture picture;
    std::string error;
    ASSERT_TRUE(picture.LoadFromFile(platform::Utf8ToUtf16((folder / name).string()), error)) << name << error;
    EXPECT_EQ(picture.Description(), "JPEG 2000 Image");
    EXPECT_EQ(picture.Graphic().PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(picture.Graphic().Pixel(1, 0), platform::RGB(250, 0, 128)) << name;
  }
  // Data of another kind is told by the bitmap's own message.
  std::ofstream(folder / "d.jp2", std::ios::binary) << "not a picture";
  platform::TPicture picture;
  std::string error;
  EXPECT_FALSE(picture.LoadFromFile(platform::Utf8ToUtf16((folder / "d.jp2").string()), error));
  EXPECT_EQ(error, "Unknown JPEG 2000 file type");
  std::filesystem::remove_all(folder);
}

}  // namespace
