#include "platform/codecs/png_row_filter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codecs/png_codec.h"
#include "platform/codecs/png_file.h"
#include "platform/codecs/zlib_codec.h"

using platform::FilterPNGRow;
using platform::TPNGFilter;
using platform::TPNGRowFilter;
using Bytes = std::vector<uint8_t>;

namespace {

std::string BE32(uint32_t V) {
  return {static_cast<char>(V >> 24), static_cast<char>(V >> 16), static_cast<char>(V >> 8), static_cast<char>(V)};
}

std::string Chunk(const std::string& Type, const std::string& Data) {
  const std::string Body = Type + Data;
  const auto Crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(Body.data()), static_cast<uInt>(Body.size())));
  return BE32(static_cast<uint32_t>(Data.size())) + Body + BE32(Crc);
}

// Samples that vary in both directions, so that every filter leaves residues
// of both signs and reaches back to the row above and the pixel to the left.
Bytes Samples(size_t Count, uint32_t Seed) {
  Bytes Out(Count);
  for (auto& B : Out) {
    Seed = Seed * 1103515245u + 12345u;
    B = static_cast<uint8_t>(Seed >> 16);
  }
  return Out;
}

struct TForm {
  const char* Name;
  uint8_t ColorType;
  size_t Channels;
};

// A PNG whose rows are all written with one filter.
std::string PngWithFilter(const TForm& Form, uint32_t W, uint32_t H, const Bytes& Pixels, TPNGFilter Filter) {
  const size_t RowBytes = W * Form.Channels;
  std::string Raw;
  Bytes Prev(RowBytes, 0), Out(RowBytes);
  for (uint32_t Y = 0; Y < H; ++Y) {
    const uint8_t* Row = Pixels.data() + Y * RowBytes;
    FilterPNGRow(Filter, Row, Prev.data(), RowBytes, Form.Channels, Out.data());
    Raw.push_back(static_cast<char>(Filter));
    Raw.append(Out.begin(), Out.end());
    Prev.assign(Row, Row + RowBytes);
  }
  std::string Png("\x89PNG\r\n\x1A\n", 8);
  Png += Chunk("IHDR", BE32(W) + BE32(H) + std::string{8, static_cast<char>(Form.ColorType), 0, 0, 0});
  if (Form.ColorType == 3) {
    std::string Palette;
    for (int I = 0; I < 256; ++I) Palette += {static_cast<char>(I), static_cast<char>(255 - I), static_cast<char>(I / 2)};
    Png += Chunk("PLTE", Palette);
  }
  Png += Chunk("IDAT", platform::ZlibDeflate(Raw).value()) + Chunk("IEND", "");
  return Png;
}

// The decoded bitmap's samples in the file's order: indices for grey and
// palette images, red-green-blue(-alpha) otherwise.
Bytes FileOrder(const platform::Bitmap& B, size_t Channels) {
  Bytes Out;
  for (int32_t Y = 0; Y < B.Height(); ++Y) {
    const uint8_t* P = B.ScanLine(Y);
    for (int32_t X = 0; X < B.Width(); ++X) {
      if (Channels == 1) {
        Out.push_back(P[X]);
        continue;
      }
      const uint8_t* Q = P + static_cast<size_t>(X) * Channels;
      Out.insert(Out.end(), {Q[2], Q[1], Q[0]});
      if (Channels == 4) Out.push_back(Q[3]);
    }
  }
  return Out;
}

TEST(PNGRowFilter, EveryFilterDecodesToTheSamePixelsInEveryForm) {
  const TForm Forms[] = {{"grey", 0, 1}, {"palette", 3, 1}, {"RGB", 2, 3}, {"RGBA", 6, 4}};
  constexpr uint32_t W = 13, H = 7;
  for (const TForm& Form : Forms) {
    const Bytes Pixels = Samples(W * H * Form.Channels, Form.ColorType);
    for (int F = 0; F < 5; ++F) {
      SCOPED_TRACE(std::string(Form.Name) + " filter " + std::to_string(F));
      platform::Bitmap Decoded;
      std::string Error;
      ASSERT_TRUE(platform::DecodePNG(PngWithFilter(Form, W, H, Pixels, static_cast<TPNGFilter>(F)), Decoded, Error))
          << Error;
      EXPECT_EQ(FileOrder(Decoded, Form.Channels), Pixels);
    }
  }
}

TEST(PNGRowFilter, ChoosesTheFilterThatPredictsTheRow) {
  const Bytes Varied{10, 80, 30, 90, 20, 70, 40, 60, 110, 5, 66, 99, 33, 120, 15, 45};
  auto Plus = [](Bytes B, int D) {
    for (auto& V : B) V = static_cast<uint8_t>(V + D);
    return B;
  };
  auto Halfway = [] {  // each sample halfway between its left neighbour and 200 above
    Bytes B{100};
    while (B.size() < 16) B.push_back(static_cast<uint8_t>((B.back() + 200) / 2));
    return B;
  };
  Bytes Steps, Edge(8, 100), EdgeAbove(8, 0);
  for (int I = 0; I < 16; ++I) Steps.push_back(static_cast<uint8_t>(100 + I));
  Edge.insert(Edge.end(), Varied.begin(), Varied.begin() + 8);
  EdgeAbove.insert(EdgeAbove.end(), Varied.begin(), Varied.begin() + 8);
  struct TCase {
    const char* Name;
    Bytes Row, Prev;
    TPNGFilter Expected;
  };
  const TCase Cases[] = {
      {"small samples, no filter a quarter as costly", {3, 0, 5, 1, 7, 2, 0, 4, 6, 1, 3, 0, 2, 5, 1, 4}, Varied,
       TPNGFilter::pfNone},
      {"a ramp to the right", Steps, Bytes(16, 0), TPNGFilter::pfSub},
      {"a flat row on the first line", Bytes(16, 255), Bytes(16, 0), TPNGFilter::pfSub},
      {"the row above, brighter", Plus(Varied, 1), Varied, TPNGFilter::pfUp},
      {"the row above repeated", Varied, Varied, TPNGFilter::pfUp},
      {"the mean of left and above", Halfway(), Bytes(16, 200), TPNGFilter::pfAverage},
      {"flat, then the row above: Paeth follows both", Edge, EdgeAbove, TPNGFilter::pfPaeth},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPNGRowFilter Filter(C.Row.size(), 1);
    std::string Out;
    EXPECT_EQ(Filter.Append(C.Row.data(), C.Prev.data(), Out), C.Expected);
    // The filter byte, then the row as that filter writes it.
    Bytes Expected(C.Row.size());
    FilterPNGRow(C.Expected, C.Row.data(), C.Prev.data(), C.Row.size(), 1, Expected.data());
    ASSERT_EQ(Out.size(), C.Row.size() + 1);
    EXPECT_EQ(static_cast<uint8_t>(Out[0]), static_cast<uint8_t>(C.Expected));
    EXPECT_EQ(Bytes(Out.begin() + 1, Out.end()), Expected);
  }
}

// Wide rows: the choice looks at the row in blocks and gives a candidate up
// once it cannot win, which must not change what is chosen or written.
TEST(PNGRowFilter, LongRowsDecodeAsWritten) {
  constexpr size_t W = 700, H = 6, Bpp = 3;
  Bytes Pixels = Samples(W * H * Bpp, 7);
  // Rows of photograph-like smooth samples, of noise and of a flat colour.
  for (size_t X = 0; X < W * Bpp; ++X) Pixels[X] = static_cast<uint8_t>(X / 9);
  for (size_t X = 0; X < W * Bpp; ++X) Pixels[3 * W * Bpp + X] = 255;
  std::string Raw;
  Bytes Prev(W * Bpp, 0);
  TPNGRowFilter Filter(W * Bpp, Bpp);
  for (size_t Y = 0; Y < H; ++Y) {
    const uint8_t* Row = Pixels.data() + Y * W * Bpp;
    Filter.Append(Row, Prev.data(), Raw);
    Prev.assign(Row, Row + W * Bpp);
  }
  std::string Png("\x89PNG\r\n\x1A\n", 8);
  Png += Chunk("IHDR", BE32(W) + BE32(H) + std::string{8, 2, 0, 0, 0});
  Png += Chunk("IDAT", platform::ZlibDeflate(Raw).value()) + Chunk("IEND", "");
  platform::Bitmap Decoded;
  std::string Error;
  ASSERT_TRUE(platform::DecodePNG(Png, Decoded, Error)) << Error;
  EXPECT_EQ(FileOrder(Decoded, Bpp), Pixels);
}

// The writer's output read back through the platform decoder, from each
// bitmap form it takes, with and without an alpha mask.
TEST(PNGWriter, DecodesToTheBitmapsPixels) {
  for (const auto Format : {platform::TPixelFormat::pf24bit, platform::TPixelFormat::pf32bit,
                            platform::TPixelFormat::pf8bit}) {
    platform::Bitmap B;
    std::string Error;
    constexpr int32_t W = 150, H = 40;
    ASSERT_TRUE(B.SetSize(W, H, Format, Error));
    for (int I = 0; I < 256; ++I) B.Palette.push_back(platform::RGB(I, 255 - I, I / 3));
    const Bytes Noise = Samples(W * H * 3, 3);
    for (int32_t Y = 0; Y < H; ++Y)
      for (int32_t X = 0; X < W; ++X) {
        // Flat, smooth and noisy bands, so that several filters are used.
        const size_t N = static_cast<size_t>(Y * W + X) * 3;
        const uint8_t R = Y < 10 ? 255 : Y < 25 ? static_cast<uint8_t>(X + Y) : Noise[N];
        if (Format == platform::TPixelFormat::pf8bit)
          B.ScanLine(Y)[X] = R;
        else
          B.SetPixel(X, Y, platform::RGB(R, Y < 25 ? R : Noise[N + 1], Noise[N + 2]), 77);
      }
    platform::Bitmap Mask;
    ASSERT_TRUE(Mask.SetSize(W, H, platform::TPixelFormat::pf24bit, Error));
    for (int32_t Y = 0; Y < H; ++Y)
      for (int32_t X = 0; X < W; ++X) Mask.SetPixel(X, Y, platform::RGB(0, 0, static_cast<uint8_t>(X ^ Y)));
    for (const bool WithMask : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(Format)) + (WithMask ? " with mask" : ""));
      platform::TPNGWriter Writer(B);
      if (WithMask) Writer.SetAlphaChannel(&Mask, false);
      platform::TMemoryStream S;
      Writer.SaveToStream(S);
      platform::Bitmap Decoded;
      ASSERT_TRUE(platform::DecodePNG(S.Data(), Decoded, Error)) << Error;
      ASSERT_EQ(Decoded.Width(), W);
      ASSERT_EQ(Decoded.Height(), H);
      for (int32_t Y = 0; Y < H; ++Y)
        for (int32_t X = 0; X < W; ++X) {
          ASSERT_EQ(Decoded.Pixel(X, Y), B.Pixel(X, Y)) << X << "," << Y;
          ASSERT_EQ(Decoded.Alpha(X, Y), WithMask ? static_cast<uint8_t>(X ^ Y) : 255) << X << "," << Y;
        }
    }
  }
}

}  // namespace
