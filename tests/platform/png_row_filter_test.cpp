/*
 * Tests PNG row filtering from three sides: that rows written with a given filter decode
 * correctly, that TPNGRowFilter picks the expected filter, and that TPNGWriter's files decode to
 * the source bitmap. The helpers assemble PNG files by hand from chunks, so the decoder is checked
 * against input that the writer did not produce. Filtering works on the unfiltered row above, so
 * the loops that write rows carry that row along in prev, starting from zeros.
 */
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

// PNG stores its integers with the most significant byte first.
std::string BE32(uint32_t V) {
  return {static_cast<char>(V >> 24), static_cast<char>(V >> 16), static_cast<char>(V >> 8), static_cast<char>(V)};
}

// The length counts the data alone, while the checksum covers the type and the data.
std::string Chunk(const std::string& Type, const std::string& Data) {
  const std::string body = Type + Data;
  const auto crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  return BE32(static_cast<uint32_t>(Data.size())) + body + BE32(crc);
}

// Samples that vary in both directions, so that every filter leaves residues
// of both signs and reaches back to the row above and the pixel to the left.
Bytes Samples(size_t Count, uint32_t Seed) {
  Bytes out(Count);
  for (auto& b : out) {
    Seed = Seed * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the lowest bits of such a generator repeat after short periods.
    b = static_cast<uint8_t>(Seed >> 16);
  }
  return out;
}

struct TForm {
  const char* Name;
  uint8_t ColorType;
  size_t Channels;
};

// A PNG whose rows are all written with one filter.
std::string PngWithFilter(const TForm& Form, uint32_t W, uint32_t H, const Bytes& Pixels, TPNGFilter Filter) {
  const size_t rowBytes = W * Form.Channels;
  std::string raw;
  // The format treats the row above the first one as zeros.
  Bytes prev(rowBytes, 0), out(rowBytes);
  for (uint32_t y = 0; y < H; ++y) {
    const uint8_t* row = Pixels.data() + y * rowBytes;
    FilterPNGRow(Filter, row, prev.data(), rowBytes, Form.Channels, out.data());
    raw.push_back(static_cast<char>(Filter));
    raw.append(out.begin(), out.end());
    // Keeps the original row, not the filtered one: the decoder predicts from rows it has already
    // restored.
    prev.assign(row, row + rowBytes);
  }
  std::string png("\x89PNG\r\n\x1A\n", 8);
  png += Chunk("IHDR", BE32(W) + BE32(H) + std::string{8, static_cast<char>(Form.ColorType), 0, 0, 0});
  // Colour type 3 needs its palette before the image data. With 256 entries, any sample value is a
  // valid index.
  if (Form.ColorType == 3) {
    std::string palette;
    for (int i = 0; i < 256; ++i)
      palette += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i / 2)};
    png += Chunk("PLTE", palette);
  }
  png += Chunk("IDAT", platform::ZlibDeflate(raw).value()) + Chunk("IEND", "");
  return png;
}

// The decoded bitmap's samples in the file's order: indices for grey and
// palette images, red-green-blue(-alpha) otherwise.
Bytes FileOrder(const platform::Bitmap& B, size_t Channels) {
  Bytes out;
  for (int32_t y = 0; y < B.Height(); ++y) {
    const uint8_t* p = B.ScanLine(y);
    for (int32_t x = 0; x < B.Width(); ++x) {
      if (Channels == 1) {
        out.push_back(p[x]);
        continue;
      }
      // The bitmap stores blue first, so the colour bytes are swapped back to the file's order.
      const uint8_t* q = p + static_cast<size_t>(x) * Channels;
      out.insert(out.end(), {q[2], q[1], q[0]});
      if (Channels == 4) out.push_back(q[3]);
    }
  }
  return out;
}

TEST(PNGRowFilter, EveryFilterDecodesToTheSamePixelsInEveryForm) {
  const TForm forms[] = {{"grey", 0, 1}, {"palette", 3, 1}, {"RGB", 2, 3}, {"RGBA", 6, 4}};
  constexpr uint32_t w = 13, h = 7;
  for (const TForm& form : forms) {
    const Bytes pixels = Samples(w * h * form.Channels, form.ColorType);
    // The enum values are the filter numbers 0 to 4 that stand in front of each row in the file.
    for (int f = 0; f < 5; ++f) {
      SCOPED_TRACE(std::string(form.Name) + " filter " + std::to_string(f));
      platform::Bitmap decoded;
      std::string error;
      ASSERT_TRUE(platform::DecodePNG(PngWithFilter(form, w, h, pixels, static_cast<TPNGFilter>(f)), decoded, error))
          << error;
      EXPECT_EQ(FileOrder(decoded, form.Channels), pixels);
    }
  }
}

TEST(PNGRowFilter, ChoosesTheFilterThatPredictsTheRow) {
  const Bytes varied{10, 80, 30, 90, 20, 70, 40, 60, 110, 5, 66, 99, 33, 120, 15, 45};
  auto plus = [](Bytes B, int D) {
    for (auto& v : B) v = static_cast<uint8_t>(v + D);
    return B;
  };
  // The row runs 100, 150, 175, 187 and so on. The average filter predicts it exactly, the first
  // sample included: (0 + 200) / 2 = 100.
  auto halfway = [] {  // each sample halfway between its left neighbour and 200 above
    Bytes b{100};
    while (b.size() < 16) b.push_back(static_cast<uint8_t>((b.back() + 200) / 2));
    return b;
  };
  // The first half is flat under zeros, where Paeth takes the left neighbour. The second half
  // repeats the row above, where Paeth takes the sample above. Just the first sample of each half
  // leaves a residue, whereas Sub fails on the second half and Up on the first.
  Bytes steps, edge(8, 100), edgeAbove(8, 0);
  for (int i = 0; i < 16; ++i) steps.push_back(static_cast<uint8_t>(100 + i));
  edge.insert(edge.end(), varied.begin(), varied.begin() + 8);
  edgeAbove.insert(edgeAbove.end(), varied.begin(), varied.begin() + 8);
  struct TCase {
    const char* Name;
    Bytes Row, Prev;
    TPNGFilter Expected;
  };
  // The small samples add up to 44 as they stand and to 56 as differences from the left, so
  // filtering gains nothing there. Under a row of zeros Paeth predicts the same as Sub, and under
  // a repeated row the same as Up. Those cases also settle ties: the simpler filter has to win.
  const TCase cases[] = {
      {"small samples, no filter a quarter as costly",
       {3, 0, 5, 1, 7, 2, 0, 4, 6, 1, 3, 0, 2, 5, 1, 4},
       varied,
       TPNGFilter::pfNone},
      {"a ramp to the right", steps, Bytes(16, 0), TPNGFilter::pfSub},
      {"a flat row on the first line", Bytes(16, 255), Bytes(16, 0), TPNGFilter::pfSub},
      {"the row above, brighter", plus(varied, 1), varied, TPNGFilter::pfUp},
      {"the row above repeated", varied, varied, TPNGFilter::pfUp},
      {"the mean of left and above", halfway(), Bytes(16, 200), TPNGFilter::pfAverage},
      {"flat, then the row above: Paeth follows both", edge, edgeAbove, TPNGFilter::pfPaeth},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPNGRowFilter filter(c.Row.size(), 1);
    std::string out;
    EXPECT_EQ(filter.Append(c.Row.data(), c.Prev.data(), out), c.Expected);
    // The filter byte, then the row as that filter writes it.
    Bytes expected(c.Row.size());
    // FilterPNGRow computes the row again with the expected filter, so the test checks the bytes
    // written as well as the choice.
    FilterPNGRow(c.Expected, c.Row.data(), c.Prev.data(), c.Row.size(), 1, expected.data());
    ASSERT_EQ(out.size(), c.Row.size() + 1);
    EXPECT_EQ(static_cast<uint8_t>(out[0]), static_cast<uint8_t>(c.Expected));
    EXPECT_EQ(Bytes(out.begin() + 1, out.end()), expected);
  }
}

// Wide rows: the choice looks at the row in blocks and gives a candidate up
// once it cannot win, which must not change what is chosen or written.
TEST(PNGRowFilter, LongRowsDecodeAsWritten) {
  constexpr size_t w = 700, h = 6, bpp = 3;
  Bytes pixels = Samples(w * h * bpp, 7);
  // Rows of photograph-like smooth samples, of noise and of a flat colour.
  for (size_t x = 0; x < w * bpp; ++x) pixels[x] = static_cast<uint8_t>(x / 9);
  for (size_t x = 0; x < w * bpp; ++x) pixels[3 * w * bpp + x] = 255;
  std::string raw;
  Bytes prev(w * bpp, 0);
  // One filter object serves all rows, so nothing left over from a noisy row may affect the next
  // one.
  TPNGRowFilter filter(w * bpp, bpp);
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* row = pixels.data() + y * w * bpp;
    // Append adds to raw without clearing it. Each row contributes its filter byte and 2100
    // samples, which is the layout the image data needs.
    filter.Append(row, prev.data(), raw);
    prev.assign(row, row + w * bpp);
  }
  std::string png("\x89PNG\r\n\x1A\n", 8);
  png += Chunk("IHDR", BE32(w) + BE32(h) + std::string{8, 2, 0, 0, 0});
  png += Chunk("IDAT", platform::ZlibDeflate(raw).value()) + Chunk("IEND", "");
  platform::Bitmap decoded;
  std::string error;
  ASSERT_TRUE(platform::DecodePNG(png, decoded, error)) << error;
  EXPECT_EQ(FileOrder(decoded, bpp), pixels);
}

// The writer's output read back through the platform decoder, from each
// bitmap form it takes, with and without an alpha mask.
TEST(PNGWriter, DecodesToTheBitmapsPixels) {
  for (const auto format :
       {platform::TPixelFormat::pf24bit, platform::TPixelFormat::pf32bit, platform::TPixelFormat::pf8bit}) {
    platform::Bitmap b;
    std::string error;
    constexpr int32_t w = 150, h = 40;
    ASSERT_TRUE(b.SetSize(w, h, format, error));
    // Filled for all formats, though only the 8-bit bitmap draws its colours from it.
    for (int i = 0; i < 256; ++i) b.Palette.push_back(platform::RGB(i, 255 - i, i / 3));
    const Bytes noise = Samples(w * h * 3, 3);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        // Flat, smooth and noisy bands, so that several filters are used.
        const size_t n = static_cast<size_t>(y * w + x) * 3;
        // The smooth band reaches at most 149 + 24 = 173, so the cast loses nothing.
        const uint8_t r = y < 10 ? 255 : y < 25 ? static_cast<uint8_t>(x + y) : noise[n];
        if (format == platform::TPixelFormat::pf8bit)
          b.ScanLine(y)[x] = r;
        else
          b.SetPixel(x, y, platform::RGB(r, y < 25 ? r : noise[n + 1], noise[n + 2]), 77);
      }
    platform::Bitmap mask;
    ASSERT_TRUE(mask.SetSize(w, h, platform::TPixelFormat::pf24bit, error));
    // The mask value is in the blue channel alone, so the writer has to read the alpha from there.
    // At x = 5 and y = 3 it is 6.
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) mask.SetPixel(x, y, platform::RGB(0, 0, static_cast<uint8_t>(x ^ y)));
    for (const bool withMask : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(format)) + (withMask ? " with mask" : ""));
      // A new writer for each pass keeps the mask of one from reaching the other.
      platform::TPNGWriter writer(b);
      if (withMask) writer.SetAlphaChannel(&mask, false);
      platform::TMemoryStream s;
      writer.SaveToStream(s);
      platform::Bitmap decoded;
      ASSERT_TRUE(platform::DecodePNG(s.Data(), decoded, error)) << error;
      ASSERT_EQ(decoded.Width(), w);
      ASSERT_EQ(decoded.Height(), h);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          ASSERT_EQ(decoded.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
          // Without a mask the image has to decode as opaque, even though the pixels were set with
          // an alpha of 77: the bitmap's own alpha is not written.
          ASSERT_EQ(decoded.Alpha(x, y), withMask ? static_cast<uint8_t>(x ^ y) : 255) << x << "," << y;
        }
    }
  }
}

}  // namespace
