/*
 * Checks the PNG reader, the writer, the writer that takes an image in bands, and the engine's
 * conversion of PNG files to bitmaps. Small helpers assemble files in memory chunk by chunk, so a
 * test controls each byte and can break one part at a time. The reader either passes the
 * compressed rows on untouched or unpacks and recompresses them, and EmbeddedPredictor tells
 * which. The written files and the bitmaps are compared with what platform::DecodePNG makes of the
 * same bytes.
 */
#include "platform/codecs/png_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "pdf/core/flate.h"
#include "pdf/core/png_bitmap.h"
#include "platform/codecs/png_codec.h"

using pdf::FlateDecodeString;
using pdf::FlateEncodeString;
using platform::TPNGReader;
using platform::TPNGWriter;

namespace {

// PNG stores its numbers with the high byte first; each cast keeps the low 8 bits, so 3780, which
// is 0xEC4, becomes 00 00 0E C4.
std::string BE32(uint32_t V) {
  return {static_cast<char>(V >> 24), static_cast<char>(V >> 16), static_cast<char>(V >> 8), static_cast<char>(V)};
}

// The checksum covers type and data but not the length. Flipping one bit of it gives a chunk that
// is intact except for its CRC.
std::string Chunk(const std::string& Type, const std::string& Data, bool GoodCrc = true) {
  const std::string body = Type + Data;
  const uint32_t crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  return BE32(static_cast<uint32_t>(Data.size())) + body + BE32(GoodCrc ? crc : crc ^ 1);
}

// Four bytes each for width and height and five single ones make 13 bytes of data, so the chunk
// takes 25 bytes with length, type and CRC. The position checks below count on that.
std::string Header(uint32_t W, uint32_t H, uint8_t Depth, uint8_t ColorType, uint8_t Interlace = 0) {
  return Chunk("IHDR", BE32(W) + BE32(H) +
                           std::string{static_cast<char>(Depth), static_cast<char>(ColorType), 0, 0,
                                       static_cast<char>(Interlace)});
}

const std::string kSig("\x89PNG\r\n\x1A\n", 8);

std::string Png(const std::string& Chunks) { return kSig + Chunks + Chunk("IEND", ""); }

// Setup runs before the load because the reader's options take effect while it reads. The stream
// ends with this function, so the returned reader has to hold its data itself.
TPNGReader Read(const std::string& Data, std::function<void(TPNGReader&)> Setup = nullptr) {
  TPNGReader r;
  if (Setup) Setup(r);
  platform::TMemoryStream s;
  s.LoadFromString(Data);
  r.LoadFromStream(s);
  return r;
}

}  // namespace

TEST(PNGReader, RefusesWhatIsNotAPNG) {
  for (const std::string& data :
       {std::string("GIF89a and more bytes"), kSig + Chunk("PLTE", "abc") + Header(2, 2, 8, 2)}) {
    // The second text has a valid signature, but its first chunk is not the header.
    const TPNGReader r = Read(data);
    EXPECT_EQ(r.Width(), 0u);
    EXPECT_EQ(r.HorizontalDPI(), 96u);
    EXPECT_TRUE(r.ImageData().empty());
    EXPECT_TRUE(r.PaletteData().empty());
  }
}

TEST(PNGReader, KeepsPredictorDataAndIgnoresCrcs) {
  // Two rows of one filter byte and two RGB pixels, 2 * 7 = 14 bytes. The escapes are octal, so
  // \10 is 8.
  const std::string rows = FlateEncodeString(std::string("\0\1\2\3\4\5\6\0\7\10\11\12\13\14", 14));
  // One compressed stream may be spread over several IDAT chunks; neither part can be unpacked
  // alone, so the reader has to join them.
  const std::string a = rows.substr(0, 5), b = rows.substr(5);
  const TPNGReader r = Read(
      Png(Header(2, 2, 8, 2) + Chunk("tEXt", "note") + Chunk("IDAT", a, false) + Chunk("IDAT", b)));
  EXPECT_TRUE(r.EmbeddedPredictor());
  // Compressed data identical to the input, filter bytes included: nothing was unpacked.
  EXPECT_EQ(r.ImageData(), rows);
  EXPECT_EQ(r.ImageBitDepth(), 8u);
  // The signature has 8 bytes, the header chunk 25 and the text chunk 12 + 4 = 16, so the first
  // IDAT chunk starts at 49.
  EXPECT_EQ(r.FirstDataPosition(), 8 + 25 + 16);
  EXPECT_TRUE(r.AlphaData().empty());
}

TEST(PNGReader, SplitsAlphaAcrossFilters) {
  // 2 x 3 RGBA; rows use the Sub, Up and Paeth filters.
  const std::string raw = std::string("\1", 1) + "\x10\x20\x30\x40" + "\x01\x01\x01\x01" +  // Sub
                          std::string("\2", 1) + "\x01\x02\x03\x04" + "\x05\x06\x07\x08" +  // Up
                          std::string("\4", 1) + std::string(8, '\0');                      // Paeth: copies above
  const TPNGReader r = Read(Png(Header(2, 3, 8, 6) + Chunk("IDAT", FlateEncodeString(raw))));
  // Colour and alpha go into separate streams, so the rows cannot be passed on as they are.
  ASSERT_FALSE(r.EmbeddedPredictor());
  const std::string colour = FlateDecodeString(r.ImageData()), alpha = FlateDecodeString(r.AlphaData());
  // Sub adds the pixel to the left: 10 + 01 = 11 and, in the alpha byte, 40 + 01 = 41. Up adds the
  // row above: 11 + 05 = 16 and 41 + 08 = 49. The results carry no filter bytes.
  EXPECT_EQ(colour, std::string("\x10\x20\x30\x11\x21\x31"
                                "\x11\x22\x33\x16\x27\x38"
                                "\x11\x22\x33\x16\x27\x38"));
  EXPECT_EQ(alpha, "\x40\x41\x44\x49\x44\x49");
}

TEST(PNGReader, InterlacedOneBitGreyIsRepacked) {
  const uint32_t w = 10, h = 5;
  auto black = [](uint32_t X, uint32_t Y) { return (X * 3 + Y) % 4 == 0; };
  // The seven Adam7 passes, each as first row, first column, row step and column step.
  static const int passes[7][4] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                                   {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};
  std::string raw;
  for (const auto& p : passes) {
    for (uint32_t y = p[0]; y < h; y += p[2]) {
      std::string row(1, '\0');
      int bit = 0;
      for (uint32_t x = p[1]; x < w; x += p[3], ++bit) {
        // A new byte starts after eight pixels, and the leftmost pixel is the highest bit.
        if (bit % 8 == 0) row.push_back('\0');
        if (black(x, y)) row.back() = static_cast<char>(row.back() | (0x80 >> (bit % 8)));
      }
      // A pass without columns has no rows in the file, not even filter bytes.
      if (bit > 0) raw += row;
    }
  }
  const TPNGReader r = Read(Png(Header(w, h, 1, 0, 1) + Chunk("IDAT", FlateEncodeString(raw))));
  ASSERT_FALSE(r.EmbeddedPredictor());
  const std::string out = FlateDecodeString(r.ImageData());
  // Ten pixels of one bit need two bytes, and the unpacked rows have no filter byte.
  ASSERT_EQ(out.size(), 2u * h);
  // Pixel 8 of a row is in byte 8 / 8 = 1 at shift 7 - 0 = 7, the highest bit.
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      EXPECT_EQ((static_cast<uint8_t>(out[y * 2 + x / 8]) >> (7 - x % 8)) & 1, black(x, y) ? 1 : 0) << x << "," << y;
}

TEST(PNGReader, DownSamplesSixteenBits) {
  const std::string raw = std::string("\0", 1) + "\x12\x34\x56\x78\x9A\xBC";
  const TPNGReader r = Read(Png(Header(1, 1, 16, 2) + Chunk("IDAT", FlateEncodeString(raw))),
                            [](TPNGReader& R) { R.SetDownSampleImage(true); });
  EXPECT_FALSE(r.EmbeddedPredictor());
  EXPECT_EQ(r.ImageBitDepth(), 8u);
  // The high byte of each sample is kept: 1234 becomes 12.
  EXPECT_EQ(FlateDecodeString(r.ImageData()), "\x12\x56\x9A");
}

TEST(PNGReader, ResolutionAndPalette) {
  struct Case {
    uint32_t X, Y;
    uint8_t Unit;
    uint32_t H, V;
  };
  // With unit 1 the values are pixels per metre: 3780 * 0.0254 is about 96. With unit 0 they give
  // a ratio alone, so the first axis gets 96 and the second 96 * 5670 / 2835 = 192. A zero leaves
  // both at 96.
  for (const Case& c : {Case{3780, 3780, 1, 96, 96}, Case{2835, 5670, 0, 96, 192}, Case{0, 3780, 1, 96, 96}}) {
    const TPNGReader r = Read(Png(Header(1, 1, 8, 3) + Chunk("pHYs", BE32(c.X) + BE32(c.Y) + char(c.Unit)) +
                                  Chunk("PLTE", std::string("\xFF\0\0\0\0\xFF", 6))));
    EXPECT_EQ(r.HorizontalDPI(), c.H);
    EXPECT_EQ(r.VerticalDPI(), c.V);
    // The 1 is the highest index of a palette with two colours, not their count.
    EXPECT_EQ(r.MakePDFPalette(), "/DeviceRGB 1<FF00000000FF>");
    // Signature 8, header 25, resolution chunk 12 + 9 = 21, then 8 for the length and type of the
    // palette chunk: the position is that of the first colour byte.
    EXPECT_EQ(r.PalettePosition(), 8 + 25 + 21 + 8);
  }
}

TEST(PNGReader, HostileInputs) {
  // Grey and alpha, two rows of one pixel.
  const std::string raw = std::string("\0\x10\x20\0\x50\x60", 6);
  const std::string idat = Chunk("IDAT", FlateEncodeString(raw));
  // Truncated inside a chunk: reading stops, the data read so far stays.
  const TPNGReader cut = Read(kSig + Header(1, 2, 8, 4) + idat + Chunk("IDAT", "more").substr(0, 9));
  // One alpha byte for each of the two rows that arrived before the cut.
  EXPECT_EQ(FlateDecodeString(cut.AlphaData()).size(), 2u);
  // Rows missing from the data come out as 255.
  const TPNGReader tooShort = Read(Png(Header(1, 3, 8, 4) + idat));
  // The header promises three rows and the data holds two, with grey 10 and 50.
  EXPECT_EQ(FlateDecodeString(tooShort.ImageData()), std::string("\x10\x50\xFF", 3));
  // Huge sizes and lengths allocate nothing and decode nothing.
  const TPNGReader huge = Read(Png(Header(0xFFFFFFFF, 0xFFFFFFFF, 16, 6) + idat));
  EXPECT_TRUE(huge.ImageData().empty());
  // The chunk claims almost 4 GiB but three bytes follow. The width is still known, since the
  // header came before it.
  const TPNGReader tooLong = Read(kSig + Header(1, 1, 8, 0) + BE32(0xFFFFFFF0) + "IDAT" + "xyz");
  EXPECT_TRUE(tooLong.ImageData().empty());
  EXPECT_EQ(tooLong.Width(), 1u);
  // Three bits is no PNG depth, and RGBA allows just 8 and 16.
  const TPNGReader badDepth = Read(Png(Header(2, 2, 3, 6) + idat));
  EXPECT_TRUE(badDepth.ImageData().empty());
}

TEST(PNGWriter, WritesResolutionMaskAndTransparency) {
  platform::Bitmap b;
  std::string error;
  ASSERT_TRUE(b.SetSize(4, 4, platform::TPixelFormat::pf24bit, error));
  b.SetPixel(1, 0, platform::RGB(10, 20, 30));
  platform::Bitmap mask;
  ASSERT_TRUE(mask.SetSize(2, 2, platform::TPixelFormat::pf24bit, error));
  // The mask is read from the blue channel: 11 and 22 come back complemented as 255 - 11 = F4 and
  // 255 - 22 = E9.
  mask.SetPixel(0, 0, platform::RGB(0, 0, 11));
  mask.SetPixel(1, 0, platform::RGB(0, 0, 22));
  for (int32_t dpi : {96, 72}) {
    TPNGWriter w(b);
    w.SetDPI(dpi);
    w.SetAlphaChannel(&mask, true);
    w.SetTransparencyColor(platform::clRed);
    platform::TMemoryStream s;
    w.SaveToStream(s);
    const std::string& out = s.Data();
    const size_t phys = out.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    // The writer converts to pixels per metre and rounds: 96 / 0.0254 is about 3779.5 and 72 /
    // 0.0254 about 2834.6. The offset of 4 skips the chunk type.
    EXPECT_EQ(out.substr(phys + 4, 4), BE32(dpi == 96 ? 3780 : 2835));
    // For RGB images the chunk holds 16 bits per channel, so red is 00FF 0000 0000.
    EXPECT_EQ(out.substr(out.find("tRNS") + 4, 6), std::string("\0\xFF\0\0\0\0", 6));
    // Read back: colour and the scaled, complemented mask.
    const TPNGReader r = Read(out);
    // Three bytes per pixel without a filter byte, so pixel 1 of the first row starts at byte 3.
    EXPECT_EQ(FlateDecodeString(r.ImageData()).substr(3, 3), "\x0A\x14\x1E");
    EXPECT_EQ(FlateDecodeString(r.AlphaData()).substr(0, 4), "\xF4\xF4\xF4\xE9");  // mask columns 0, 0, 0, 1
    platform::Bitmap decoded;
    EXPECT_TRUE(platform::DecodePNG(out, decoded, error)) << error;
  }
}

TEST(PNGWriter, ASurfaceIsWrittenInStraightColourLikeItsBitmap) {
  // Opaque and translucent pixels, in rows whose widths leave a rest of 0 to 3
  // after groups of four.
  for (int32_t w : {1, 4, 5, 7}) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    platform::SurfacePtr s = platform::NewSurface(w, 3);
    ASSERT_TRUE(s);
    // Cairo may pad its rows, so they are found through the stride and not through four times the
    // width.
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const auto c = static_cast<uint8_t>(40 * x + y);
        // Column 2 alone is translucent, so the width of 1 tests opaque pixels and the others mix
        // both kinds.
        const uint8_t a = x == 2 ? 128 : 255;
        reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s.get()) +
                                    y * stride)[x] = platform::WritePremultiplied({c, static_cast<uint8_t>(c / 2),
                                                                                   static_cast<uint8_t>(255 - c), a});
      }
    // Cairo has to be told that the pixels were changed behind its back.
    cairo_surface_mark_dirty(s.get());
    platform::Bitmap b;
    std::string error;
    ASSERT_TRUE(b.SetSize(w, 3, platform::TPixelFormat::pf24bit, error));
    platform::SurfaceToBitmap(s.get(), b);
    platform::TMemoryStream fromSurface, fromBitmap;
    TPNGWriter(s.get()).SaveToStream(fromSurface);
    TPNGWriter(b).SaveToStream(fromBitmap);
    // Byte for byte the same file, so taking the premultiplication out has to round alike on both
    // paths.
    EXPECT_EQ(fromSurface.Data(), fromBitmap.Data());
    platform::Bitmap decoded;
    ASSERT_TRUE(platform::DecodePNG(fromSurface.Data(), decoded, error)) << error;
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < w; ++x) EXPECT_EQ(decoded.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
  }
}

TEST(PNGBandWriter, BandsGiveThePixelsOfTheWholeSurfaceAndAnIncompleteFileIsNone) {
  constexpr int32_t kWidth = 37, kHeight = 20;
  platform::SurfacePtr whole = platform::NewSurface(kWidth, kHeight);
  ASSERT_TRUE(whole);
  const int stride = cairo_image_surface_get_stride(whole.get());
  // The products stay within a byte, 36 * 7 = 252 and 19 * 11 = 209, so no channel spills into its
  // neighbour.
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(whole.get()) +
                                  y * stride)[x] = 0xFF000000u |
                                                   static_cast<uint32_t>(x * 7 << 16 | y * 11 << 8 | (x * y) % 256);
  cairo_surface_mark_dirty(whole.get());
  platform::TMemoryStream expected;
  TPNGWriter(whole.get()).SaveToStream(expected);
  // The reference is the decoded file of the whole surface. Pixels and not file bytes are
  // compared, because bands may be compressed differently.
  platform::Bitmap wanted;
  std::string error;
  ASSERT_TRUE(platform::DecodePNG(expected.Data(), wanted, error)) << error;
  // The rows Top up to Top + Rows of the whole surface, as a band of their own.
  const auto band = [&](int32_t Top, int32_t Rows) {
    // The band points into the pixels of whole without copying them, so whole has to outlive it.
    return platform::SurfacePtr(cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(whole.get()) + Top * stride, CAIRO_FORMAT_ARGB32, kWidth, Rows, stride));
  };
  // Each list adds up to the 20 rows of the image; a band may be as small as one row.
  for (const std::vector<int32_t>& cuts : {std::vector<int32_t>{20}, {1, 7, 12}, {13, 7}}) {
    platform::TPNGBandWriter writer(kWidth, kHeight, 96);
    int32_t top = 0;
    for (int32_t rows : cuts) {
      EXPECT_TRUE(writer.AddSurface(band(top, rows).get()));
      top += rows;
    }
    platform::Bitmap decoded;
    ASSERT_TRUE(platform::DecodePNG(writer.Finish(), decoded, error)) << error;
    ASSERT_EQ(decoded.Width(), kWidth);
    ASSERT_EQ(decoded.Height(), kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) ASSERT_EQ(decoded.Pixel(x, y), wanted.Pixel(x, y)) << x << "," << y;
  }
  // Rows missing, too many, or a band of another width: no file.
  platform::TPNGBandWriter missing(kWidth, kHeight, 96);
  // A band that leaves rows open is fine by itself; the shortage shows when the file is finished.
  EXPECT_TRUE(missing.AddSurface(band(0, 19).get()));
  EXPECT_TRUE(missing.Finish().empty());
  platform::TPNGBandWriter extra(kWidth, kHeight - 1, 96);
  // Twenty rows for an image of nineteen. After a refused band Finish gives nothing as well.
  EXPECT_FALSE(extra.AddSurface(whole.get()));
  EXPECT_TRUE(extra.Finish().empty());
  platform::TPNGBandWriter narrower(kWidth + 1, kHeight, 96);
  EXPECT_FALSE(narrower.AddSurface(whole.get()));
  EXPECT_TRUE(narrower.Finish().empty());
}

// The engine reads PNG data back through the reader into the bitmaps the
// platform's PNG decoding makes of the same files.
TEST(PNGBitmap, ReaderGivesThePlatformDecodersBitmaps) {
  // Four colours: red, green, blue and 10 20 30.
  const std::string palette = Chunk("PLTE", std::string("\xFF\0\0\0\xFF\0\0\0\xFF\x10\x20\x30", 12));
  // Rows of Bytes bytes after their filter byte, of varied values.
  const auto rows = [](int32_t Count, size_t Bytes) {
    std::string data;
    for (int32_t y = 0; y < Count; ++y) {
      data += '\0';
      // The row number enters the value, so a row that was skipped or read twice would differ.
      for (size_t i = 0; i < Bytes; ++i) data += static_cast<char>((i * 37 + size_t(y) * 11) % 251);
    }
    return FlateEncodeString(data);
  };
  // Some rows need unpacking by hand. In "palette, 2 bits" 1B is 00 01 10 11, the indices 0 to 3
  // in order. In "grey, 4 bits" the bytes 0F 70 hold the pixels 0, F and 7, and the last half byte
  // is padding. In the interlaced file the two pixels belong to different passes, so each has its
  // own filter byte. With transparency, index 0 gets alpha 80, index 1 gets 0, and index 3, beyond
  // the chunk's two entries, is opaque.
  struct Case {
    const char* Name;
    std::string File;
  } cases[] = {
      {"RGB with every row filter",
       Png(Header(2, 5, 8, 2) + Chunk("IDAT", FlateEncodeString(std::string("\0\x10\x20\x30\x40\x50\x60"
                                                                            "\1\x10\x20\x30\x40\x50\x60"
                                                                            "\2\x01\x02\x03\x04\x05\x06"
                                                                            "\3\x10\x20\x30\x40\x50\x60"
                                                                            "\4\x10\x20\x30\x40\x50\x60",
                                                                            35))))},
      {"grey, 4 bits", Png(Header(3, 1, 4, 0) + Chunk("IDAT", FlateEncodeString(std::string("\0\x0F\x70", 3))))},
      {"grey, 1 bit, interlaced",
       Png(Header(2, 1, 1, 0, 1) + Chunk("IDAT", FlateEncodeString(std::string("\0\x80\0\x00", 4))))},
      {"palette, 2 bits",
       Png(Header(4, 1, 2, 3) + palette + Chunk("IDAT", FlateEncodeString(std::string("\0\x1B", 2))))},
      {"palette with transparency", Png(Header(3, 1, 8, 3) + palette + Chunk("tRNS", std::string("\x80\0", 2)) +
                                        Chunk("IDAT", FlateEncodeString(std::string("\0\0\1\3", 4))))},
      {"grey with a transparent level", Png(Header(2, 1, 8, 0) + Chunk("tRNS", std::string("\0\x40", 2)) +
                                            Chunk("IDAT", FlateEncodeString(std::string("\0\x40\x41", 3))))},
      {"RGBA", Png(Header(2, 1, 8, 6) + Chunk("IDAT", FlateEncodeString(std::string("\0\1\2\3\x80\4\5\6\xFF", 9))))},
      {"grey and alpha, 16 bits",
       Png(Header(1, 1, 16, 4) + Chunk("IDAT", FlateEncodeString(std::string("\0\x12\x34\x56\x78", 5))))},
      // Rows wider than the reader unpacks at once.
      {"grey, 1 bit, 4100 wide", Png(Header(4100, 2, 1, 0) + Chunk("IDAT", rows(2, 513)))},
      {"RGBA, 4099 wide", Png(Header(4099, 2, 8, 6) + Chunk("IDAT", rows(2, 4099 * 4)))},
      {"RGB, 16 bits",
       Png(Header(1, 1, 16, 2) + Chunk("IDAT", FlateEncodeString(std::string("\0\x12\x34\x56\x78\x9A\xBC", 7))))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    platform::Bitmap expected, ours;
    std::string error;
    ASSERT_TRUE(platform::DecodePNG(c.File, expected, error)) << error;
    ASSERT_TRUE(pdf::ReadPNGBitmap(c.File, ours, error)) << error;
    // The sizes and formats must agree before the pixel loop, which uses the same indices on both
    // bitmaps.
    ASSERT_EQ(ours.PixelFormat(), expected.PixelFormat());
    ASSERT_EQ(ours.Width(), expected.Width());
    ASSERT_EQ(ours.Height(), expected.Height());
    for (int32_t y = 0; y < ours.Height(); ++y)
      for (int32_t x = 0; x < ours.Width(); ++x) {
        EXPECT_EQ(ours.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
        if (ours.PixelFormat() == platform::TPixelFormat::pf32bit) {
          // A pixel takes four bytes in this format, and the last is its alpha.
          EXPECT_EQ(ours.ScanLine(y)[4 * x + 3], expected.ScanLine(y)[4 * x + 3]) << "alpha " << x << "," << y;
        }
      }
  }
  platform::Bitmap none;
  std::string error;
  EXPECT_FALSE(pdf::ReadPNGBitmap("not a PNG", none, error));
  // PNG defines no colour type 5.
  EXPECT_FALSE(pdf::ReadPNGBitmap(Png(Header(2, 2, 8, 5) + Chunk("IDAT", FlateEncodeString("xx"))), none, error));
}

// Rows the data stops short of are black.
TEST(PNGBitmap, RowsPastTheDataReadAsZero) {
  // FirstRow lists the expected grey bytes of row 0. For the one-bit file A5 is 1010 0101 and the
  // top two bits of C0 are 11, with a set bit read as 255; the six bits left over are padding.
  struct Case {
    const char* Name;
    std::string File;
    std::vector<uint8_t> FirstRow;
  } cases[] = {
      {"grey, 8 bits",
       Png(Header(4, 3, 8, 0) + Chunk("IDAT", FlateEncodeString(std::string("\0\x10\x20\x30\x40", 5)))),
       {0x10, 0x20, 0x30, 0x40}},
      {"grey, 1 bit, a row's last byte part padding",
       Png(Header(10, 2, 1, 0) + Chunk("IDAT", FlateEncodeString(std::string("\0\xA5\xC0", 3)))),
       {255, 0, 255, 0, 0, 255, 0, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    platform::Bitmap ours;
    std::string error;
    ASSERT_TRUE(pdf::ReadPNGBitmap(c.File, ours, error)) << error;
    // The loop below indexes FirstRow by column, so the width has to match its size.
    ASSERT_EQ(ours.Width(), static_cast<int32_t>(c.FirstRow.size()));
    // Rows after the first have no data and must be 0, unlike those TPNGReader fills with 255 when
    // it splits off alpha.
    for (int32_t y = 0; y < ours.Height(); ++y)
      for (int32_t x = 0; x < ours.Width(); ++x)
        EXPECT_EQ(ours.ScanLine(y)[x], y == 0 ? c.FirstRow[size_t(x)] : 0) << x << "," << y;
  }
}
