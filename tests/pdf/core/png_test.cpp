#include "platform/codecs/png_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>

#include "pdf/core/flate.h"
#include "pdf/core/png_bitmap.h"
#include "platform/codecs/png_codec.h"

using pdf::FlateDecodeString;
using pdf::FlateEncodeString;
using platform::TPNGReader;
using platform::TPNGWriter;

namespace {

std::string BE32(uint32_t V) {
  return {static_cast<char>(V >> 24), static_cast<char>(V >> 16), static_cast<char>(V >> 8), static_cast<char>(V)};
}

std::string Chunk(const std::string& Type, const std::string& Data, bool GoodCrc = true) {
  const std::string Body = Type + Data;
  const uint32_t Crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(Body.data()),
                                                   static_cast<uInt>(Body.size())));
  return BE32(static_cast<uint32_t>(Data.size())) + Body + BE32(GoodCrc ? Crc : Crc ^ 1);
}

std::string Header(uint32_t W, uint32_t H, uint8_t Depth, uint8_t ColorType, uint8_t Interlace = 0) {
  return Chunk("IHDR", BE32(W) + BE32(H) + std::string{static_cast<char>(Depth), static_cast<char>(ColorType), 0, 0,
                                                       static_cast<char>(Interlace)});
}

const std::string kSig("\x89PNG\r\n\x1A\n", 8);

std::string Png(const std::string& Chunks) { return kSig + Chunks + Chunk("IEND", ""); }

TPNGReader Read(const std::string& Data, std::function<void(TPNGReader&)> Setup = nullptr) {
  TPNGReader R;
  if (Setup) Setup(R);
  platform::TMemoryStream S;
  S.LoadFromString(Data);
  R.LoadFromStream(S);
  return R;
}

}  // namespace

TEST(PNGReader, RefusesWhatIsNotAPNG) {
  for (const std::string& Data : {std::string("GIF89a and more bytes"), kSig + Chunk("PLTE", "abc") + Header(2, 2, 8, 2)}) {
    const TPNGReader R = Read(Data);
    EXPECT_EQ(R.Width(), 0u);
    EXPECT_EQ(R.HorizontalDPI(), 96u);
    EXPECT_TRUE(R.ImageData().empty());
    EXPECT_TRUE(R.PaletteData().empty());
  }
}

TEST(PNGReader, KeepsPredictorDataAndIgnoresCrcs) {
  const std::string Rows = FlateEncodeString(std::string("\0\1\2\3\4\5\6\0\7\10\11\12\13\14", 14));
  const std::string A = Rows.substr(0, 5), B = Rows.substr(5);
  const TPNGReader R = Read(Png(Header(2, 2, 8, 2) + Chunk("tEXt", "note") + Chunk("IDAT", A, false) +
                                Chunk("IDAT", B)));
  EXPECT_TRUE(R.EmbeddedPredictor());
  EXPECT_EQ(R.ImageData(), Rows);
  EXPECT_EQ(R.ImageBitDepth(), 8u);
  EXPECT_EQ(R.FirstDataPosition(), 8 + 25 + 16);
  EXPECT_TRUE(R.AlphaData().empty());
}

TEST(PNGReader, SplitsAlphaAcrossFilters) {
  // 2 x 3 RGBA; rows use the Sub, Up and Paeth filters.
  const std::string Raw = std::string("\1", 1) + "\x10\x20\x30\x40" + "\x01\x01\x01\x01" +  // Sub
                          std::string("\2", 1) + "\x01\x02\x03\x04" + "\x05\x06\x07\x08" +  // Up
                          std::string("\4", 1) + std::string(8, '\0');                      // Paeth: copies above
  const TPNGReader R = Read(Png(Header(2, 3, 8, 6) + Chunk("IDAT", FlateEncodeString(Raw))));
  ASSERT_FALSE(R.EmbeddedPredictor());
  const std::string Colour = FlateDecodeString(R.ImageData()), Alpha = FlateDecodeString(R.AlphaData());
  EXPECT_EQ(Colour, std::string("\x10\x20\x30\x11\x21\x31"
                                "\x11\x22\x33\x16\x27\x38"
                                "\x11\x22\x33\x16\x27\x38"));
  EXPECT_EQ(Alpha, "\x40\x41\x44\x49\x44\x49");
}

TEST(PNGReader, InterlacedOneBitGreyIsRepacked) {
  const uint32_t W = 10, H = 5;
  auto Black = [](uint32_t X, uint32_t Y) { return (X * 3 + Y) % 4 == 0; };
  static const int Passes[7][4] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                                   {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};
  std::string Raw;
  for (const auto& P : Passes) {
    for (uint32_t Y = P[0]; Y < H; Y += P[2]) {
      std::string Row(1, '\0');
      int Bit = 0;
      for (uint32_t X = P[1]; X < W; X += P[3], ++Bit) {
        if (Bit % 8 == 0) Row.push_back('\0');
        if (Black(X, Y)) Row.back() = static_cast<char>(Row.back() | (0x80 >> (Bit % 8)));
      }
      if (Bit > 0) Raw += Row;
    }
  }
  const TPNGReader R = Read(Png(Header(W, H, 1, 0, 1) + Chunk("IDAT", FlateEncodeString(Raw))));
  ASSERT_FALSE(R.EmbeddedPredictor());
  const std::string Out = FlateDecodeString(R.ImageData());
  ASSERT_EQ(Out.size(), 2u * H);
  for (uint32_t Y = 0; Y < H; ++Y)
    for (uint32_t X = 0; X < W; ++X)
      EXPECT_EQ((static_cast<uint8_t>(Out[Y * 2 + X / 8]) >> (7 - X % 8)) & 1, Black(X, Y) ? 1 : 0) << X << "," << Y;
}

TEST(PNGReader, DownSamplesSixteenBits) {
  const std::string Raw = std::string("\0", 1) + "\x12\x34\x56\x78\x9A\xBC";
  const TPNGReader R = Read(Png(Header(1, 1, 16, 2) + Chunk("IDAT", FlateEncodeString(Raw))),
                            [](TPNGReader& R) { R.SetDownSampleImage(true); });
  EXPECT_FALSE(R.EmbeddedPredictor());
  EXPECT_EQ(R.ImageBitDepth(), 8u);
  EXPECT_EQ(FlateDecodeString(R.ImageData()), "\x12\x56\x9A");
}

TEST(PNGReader, ResolutionAndPalette) {
  struct Case {
    uint32_t X, Y;
    uint8_t Unit;
    uint32_t H, V;
  };
  for (const Case& C : {Case{3780, 3780, 1, 96, 96}, Case{2835, 5670, 0, 96, 192}, Case{0, 3780, 1, 96, 96}}) {
    const TPNGReader R = Read(Png(Header(1, 1, 8, 3) + Chunk("pHYs", BE32(C.X) + BE32(C.Y) + char(C.Unit)) +
                                  Chunk("PLTE", std::string("\xFF\0\0\0\0\xFF", 6))));
    EXPECT_EQ(R.HorizontalDPI(), C.H);
    EXPECT_EQ(R.VerticalDPI(), C.V);
    EXPECT_EQ(R.MakePDFPalette(), "/DeviceRGB 1<FF00000000FF>");
    EXPECT_EQ(R.PalettePosition(), 8 + 25 + 21 + 8);
  }
}

TEST(PNGReader, HostileInputs) {
  // Grey and alpha, two rows of one pixel.
  const std::string Raw = std::string("\0\x10\x20\0\x50\x60", 6);
  const std::string Idat = Chunk("IDAT", FlateEncodeString(Raw));
  // Truncated inside a chunk: reading stops, the data read so far stays.
  const TPNGReader Cut = Read(kSig + Header(1, 2, 8, 4) + Idat + Chunk("IDAT", "more").substr(0, 9));
  EXPECT_EQ(FlateDecodeString(Cut.AlphaData()).size(), 2u);
  // Rows missing from the data come out as 255.
  const TPNGReader Short = Read(Png(Header(1, 3, 8, 4) + Idat));
  EXPECT_EQ(FlateDecodeString(Short.ImageData()), std::string("\x10\x50\xFF", 3));
  // Huge sizes and lengths allocate nothing and decode nothing.
  const TPNGReader Huge = Read(Png(Header(0xFFFFFFFF, 0xFFFFFFFF, 16, 6) + Idat));
  EXPECT_TRUE(Huge.ImageData().empty());
  const TPNGReader Long = Read(kSig + Header(1, 1, 8, 0) + BE32(0xFFFFFFF0) + "IDAT" + "xyz");
  EXPECT_TRUE(Long.ImageData().empty());
  EXPECT_EQ(Long.Width(), 1u);
  const TPNGReader BadDepth = Read(Png(Header(2, 2, 3, 6) + Idat));
  EXPECT_TRUE(BadDepth.ImageData().empty());
}

TEST(PNGWriter, WritesResolutionMaskAndTransparency) {
  platform::Bitmap B;
  std::string Error;
  ASSERT_TRUE(B.SetSize(4, 4, platform::TPixelFormat::pf24bit, Error));
  B.SetPixel(1, 0, platform::RGB(10, 20, 30));
  platform::Bitmap Mask;
  ASSERT_TRUE(Mask.SetSize(2, 2, platform::TPixelFormat::pf24bit, Error));
  Mask.SetPixel(0, 0, platform::RGB(0, 0, 11));
  Mask.SetPixel(1, 0, platform::RGB(0, 0, 22));
  for (int32_t DPI : {96, 72}) {
    TPNGWriter W(B);
    W.SetDPI(DPI);
    W.SetAlphaChannel(&Mask, true);
    W.SetTransparencyColor(platform::clRed);
    platform::TMemoryStream S;
    W.SaveToStream(S);
    const std::string& Out = S.Data();
    const size_t Phys = Out.find("pHYs");
    ASSERT_NE(Phys, std::string::npos);
    EXPECT_EQ(Out.substr(Phys + 4, 4), BE32(DPI == 96 ? 3780 : 2835));
    EXPECT_EQ(Out.substr(Out.find("tRNS") + 4, 6), std::string("\0\xFF\0\0\0\0", 6));
    // Read back: colour and the scaled, complemented mask.
    const TPNGReader R = Read(Out);
    EXPECT_EQ(FlateDecodeString(R.ImageData()).substr(3, 3), "\x0A\x14\x1E");
    EXPECT_EQ(FlateDecodeString(R.AlphaData()).substr(0, 4), "\xF4\xF4\xF4\xE9");  // mask columns 0, 0, 0, 1
    platform::Bitmap Decoded;
    EXPECT_TRUE(platform::DecodePNG(Out, Decoded, Error)) << Error;
  }
}

TEST(PNGWriter, ASurfaceIsWrittenInStraightColourLikeItsBitmap) {
  // Opaque and translucent pixels, in rows whose widths leave a rest of 0 to 3
  // after groups of four.
  for (int32_t W : {1, 4, 5, 7}) {
    SCOPED_TRACE(testing::Message() << "width " << W);
    platform::SurfacePtr S = platform::NewSurface(W, 3);
    ASSERT_TRUE(S);
    const int Stride = cairo_image_surface_get_stride(S.get());
    for (int32_t Y = 0; Y < 3; ++Y)
      for (int32_t X = 0; X < W; ++X) {
        const auto C = static_cast<uint8_t>(40 * X + Y);
        const uint8_t A = X == 2 ? 128 : 255;
        reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S.get()) + Y * Stride)[X] =
            platform::WritePremultiplied({C, static_cast<uint8_t>(C / 2), static_cast<uint8_t>(255 - C), A});
      }
    cairo_surface_mark_dirty(S.get());
    platform::Bitmap B;
    std::string Error;
    ASSERT_TRUE(B.SetSize(W, 3, platform::TPixelFormat::pf24bit, Error));
    platform::SurfaceToBitmap(S.get(), B);
    platform::TMemoryStream FromSurface, FromBitmap;
    TPNGWriter(S.get()).SaveToStream(FromSurface);
    TPNGWriter(B).SaveToStream(FromBitmap);
    EXPECT_EQ(FromSurface.Data(), FromBitmap.Data());
    platform::Bitmap Decoded;
    ASSERT_TRUE(platform::DecodePNG(FromSurface.Data(), Decoded, Error)) << Error;
    for (int32_t Y = 0; Y < 3; ++Y)
      for (int32_t X = 0; X < W; ++X) EXPECT_EQ(Decoded.Pixel(X, Y), B.Pixel(X, Y)) << X << "," << Y;
  }
}

// The engine reads PNG data back through the reader into the bitmaps the
// platform's PNG decoding makes of the same files.
TEST(PNGBitmap, ReaderGivesThePlatformDecodersBitmaps) {
  const std::string palette = Chunk("PLTE", std::string("\xFF\0\0\0\xFF\0\0\0\xFF\x10\x20\x30", 12));
  struct Case {
    const char* Name;
    std::string File;
  } cases[] = {
      {"RGB with every row filter",
       Png(Header(2, 5, 8, 2) + Chunk("IDAT", FlateEncodeString(std::string("\0\x10\x20\x30\x40\x50\x60"
                                                                             "\1\x10\x20\x30\x40\x50\x60"
                                                                             "\2\x01\x02\x03\x04\x05\x06"
                                                                             "\3\x10\x20\x30\x40\x50\x60"
                                                                             "\4\x10\x20\x30\x40\x50\x60", 35))))},
      {"grey, 4 bits", Png(Header(3, 1, 4, 0) + Chunk("IDAT", FlateEncodeString(std::string("\0\x0F\x70", 3))))},
      {"grey, 1 bit, interlaced",
       Png(Header(2, 1, 1, 0, 1) + Chunk("IDAT", FlateEncodeString(std::string("\0\x80\0\x00", 4))))},
      {"palette, 2 bits", Png(Header(4, 1, 2, 3) + palette + Chunk("IDAT", FlateEncodeString(std::string("\0\x1B", 2))))},
      {"palette with transparency", Png(Header(3, 1, 8, 3) + palette + Chunk("tRNS", std::string("\x80\0", 2)) +
                                        Chunk("IDAT", FlateEncodeString(std::string("\0\0\1\3", 4))))},
      {"grey with a transparent level", Png(Header(2, 1, 8, 0) + Chunk("tRNS", std::string("\0\x40", 2)) +
                                            Chunk("IDAT", FlateEncodeString(std::string("\0\x40\x41", 3))))},
      {"RGBA", Png(Header(2, 1, 8, 6) + Chunk("IDAT", FlateEncodeString(std::string("\0\1\2\3\x80\4\5\6\xFF", 9))))},
      {"grey and alpha, 16 bits",
       Png(Header(1, 1, 16, 4) + Chunk("IDAT", FlateEncodeString(std::string("\0\x12\x34\x56\x78", 5))))},
      {"RGB, 16 bits",
       Png(Header(1, 1, 16, 2) + Chunk("IDAT", FlateEncodeString(std::string("\0\x12\x34\x56\x78\x9A\xBC", 7))))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    platform::Bitmap expected, ours;
    std::string error;
    ASSERT_TRUE(platform::DecodePNG(c.File, expected, error)) << error;
    ASSERT_TRUE(pdf::ReadPNGBitmap(c.File, ours, error)) << error;
    ASSERT_EQ(ours.PixelFormat(), expected.PixelFormat());
    ASSERT_EQ(ours.Width(), expected.Width());
    ASSERT_EQ(ours.Height(), expected.Height());
    for (int32_t y = 0; y < ours.Height(); ++y)
      for (int32_t x = 0; x < ours.Width(); ++x) {
        EXPECT_EQ(ours.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
        if (ours.PixelFormat() == platform::TPixelFormat::pf32bit) {
          EXPECT_EQ(ours.ScanLine(y)[4 * x + 3], expected.ScanLine(y)[4 * x + 3]) << "alpha " << x << "," << y;
        }
      }
  }
  platform::Bitmap none;
  std::string error;
  EXPECT_FALSE(pdf::ReadPNGBitmap("not a PNG", none, error));
  EXPECT_FALSE(pdf::ReadPNGBitmap(Png(Header(2, 2, 8, 5) + Chunk("IDAT", FlateEncodeString("xx"))), none, error));
}
