/*
 * Checks the passage of pixels between bitmaps, which hold straight colours, and cairo surfaces,
 * which hold 32-bit words with the colour multiplied by alpha. Most tests fill one side, convert
 * it and compare each pixel with a word worked out separately or with the result of a slower
 * route. Others draw through a canvas or cairo and look at the memory afterwards, so pending
 * drawing must be flushed before it is read, and pixels written directly must be marked dirty
 * before the surface is used further.
 */
#include "platform/codecs/cairo_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/drawing/device_context.h"
#include "platform/drawing/gdi.h"

using namespace platform;

namespace {

// The stride counts bytes, so the row is found through a byte pointer and only then read as words
// of the form 0xAARRGGBB.
uint32_t SurfaceAt(cairo_surface_t* S, int32_t X, int32_t Y) {
  const uint8_t* row = cairo_image_surface_get_data(S) + static_cast<size_t>(Y) * cairo_image_surface_get_stride(S);
  return reinterpret_cast<const uint32_t*>(row)[X];
}

// Writes behind cairo's back: callers mark the surface dirty once they have set their pixels.
void SetSurfaceAt(cairo_surface_t* S, int32_t X, int32_t Y, uint32_t V) {
  uint8_t* row = cairo_image_surface_get_data(S) + static_cast<size_t>(Y) * cairo_image_surface_get_stride(S);
  reinterpret_cast<uint32_t*>(row)[X] = V;
}

// A bitmap of noise; widths around four exercise whole groups and the rest.
Bitmap Noise(int32_t W, int32_t H, TPixelFormat Format, uint32_t Seed) {
  Bitmap b;
  std::string error;
  EXPECT_TRUE(b.SetSize(W, H, Format, error));
  uint32_t state = Seed;
  // The whole stride is filled, padding included, so a conversion that took padding for pixels
  // would show. The top byte of the state is used because the low bits of such a generator repeat
  // after a few steps.
  for (int32_t y = 0; y < H; ++y)
    for (size_t i = 0; i < b.Stride(); ++i) {
      state = state * 1664525u + 1013904223u;
      b.ScanLine(y)[i] = static_cast<uint8_t>(state >> 24);
    }
  b.Palette.resize(b.Palette.size() / 2);  // upper indexes read as black
  return b;
}

}  // namespace

TEST(CairoPixels, BitmapsRoundTripThroughSurfacesInEveryFormat) {
  for (TPixelFormat format :
       {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    for (int32_t w = 1; w <= 9; ++w) {
      SCOPED_TRACE(testing::Message() << "bits " << static_cast<int>(format) << " width " << w);
      const Bitmap in = Noise(w, 3, format, static_cast<uint32_t>(w));
      SurfacePtr s = SurfaceFromBitmap(in);
      ASSERT_TRUE(s);
      const bool alpha = format == TPixelFormat::pf32bit;
      Bitmap out;
      std::string error;
      // A surface keeps colours and no palette indexes, so the indexed formats come back as 24-bit
      // pixels; only 32-bit ones have an alpha to bring back.
      ASSERT_TRUE(out.SetSize(w, 3, alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit, error));
      SurfaceToBitmap(s.get(), out);
      for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < w; ++x) {
          const TColor c = in.Pixel(x, y);
          const StraightPixel p{GetRValue(c), GetGValue(c), GetBValue(c), in.Alpha(x, y)};
          const uint32_t value = WritePremultiplied(p);
          ASSERT_EQ(SurfaceAt(s.get(), x, y), value) << x << "," << y;
          // Premultiplying loses levels when alpha is low, so the way back is compared with what
          // the stored word still holds. Only an opaque pixel must return exactly as it was.
          const StraightPixel back = ReadStraight(value);
          EXPECT_EQ(out.Pixel(x, y), RGB(back.R, back.G, back.B)) << x << "," << y;
          EXPECT_EQ(out.Alpha(x, y), alpha ? p.A : 255);
          if (p.A == 255) {
            EXPECT_EQ(out.Pixel(x, y), c);
          }
        }
    }
  }
}

TEST(CairoPixels, TwentyFourBitFilesGoStraightToTheSurfaceAsTheirBitmapsWould) {
  for (const bool topDown : {false, true}) {
    for (int32_t w = 1; w <= 9; ++w) {
      SCOPED_TRACE(testing::Message() << "top-down " << topDown << " width " << w);
      const Bitmap in = Noise(w, 3, TPixelFormat::pf24bit, static_cast<uint32_t>(w) + 40);
      std::string file = in.SaveToBMP();
      if (topDown) {
        // The same picture with its rows stored from the top: the height goes negative.
        const size_t stride = in.Stride(), at = file.size() - 3 * stride;
        std::string rows;
        for (int32_t y = 0; y < 3; ++y) rows.append(reinterpret_cast<const char*>(in.ScanLine(y)), stride);
        // The rows from the top down take exactly the place of the stored ones, so the file keeps
        // its size and its pixel offset. The bytes FD FF FF FF then set the height to -3.
        file.replace(at, rows.size(), rows);
        file.replace(22, 4, std::string("\xFD\xFF\xFF\xFF", 4));
      }
      BMPLayout layout;
      std::string error;
      ASSERT_TRUE(ReadBMPLayout(file, layout, error)) << error;
      const SurfacePtr direct = SurfaceFromBMP24(file, layout);
      const SurfacePtr expected = SurfaceFromBitmap(in);
      ASSERT_TRUE(direct && expected);
      for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < w; ++x) ASSERT_EQ(SurfaceAt(direct.get(), x, y), SurfaceAt(expected.get(), x, y));
    }
  }
  // Other depths go through their bitmaps.
  const std::string indexed = Noise(4, 2, TPixelFormat::pf8bit, 7).SaveToBMP();
  BMPLayout layout;
  std::string error;
  ASSERT_TRUE(ReadBMPLayout(indexed, layout, error));
  // The layout of an 8-bit file reads well, yet the direct route gives no surface, which tells the
  // caller to take the route through a bitmap.
  EXPECT_FALSE(SurfaceFromBMP24(indexed, layout));
}

TEST(CairoPixels, PlainBitmapsAndAlmostPlainOnes) {
  struct Case {
    TColor Plain;
    int32_t H, X, Y;  // height and the odd pixel (X -1 for none)
  };
  const TColor grey = RGB(10, 20, 30);
  // The odd pixel sits where a test for a single colour could miss it: at the end of the first
  // row, at the start of a later row, at the very last pixel, and inside a picture of one row.
  for (const Case c : {Case{grey, 3, -1, -1}, Case{clWhite, 3, -1, -1}, Case{clWhite, 3, 4, 0}, Case{grey, 3, 0, 1},
                       Case{grey, 3, 4, 2}, Case{grey, 1, 3, 0}}) {
    SCOPED_TRACE(testing::Message() << c.Plain << " " << c.H << ": " << c.X << "," << c.Y);
    Bitmap b;
    std::string error;
    ASSERT_TRUE(b.SetSize(5, c.H, TPixelFormat::pf24bit, error));
    for (int32_t y = 0; y < c.H; ++y)
      for (int32_t x = 0; x < 5; ++x) b.SetPixel(x, y, c.Plain);
    // One level of blue away from the grey, the smallest difference there is: 0xFF0A141F against
    // 0xFF0A141E.
    if (c.X >= 0) b.SetPixel(c.X, c.Y, RGB(10, 20, 31));
    SurfacePtr s = SurfaceFromBitmap(b);
    ASSERT_TRUE(s);
    const uint32_t plain = 0xFF000000u | GetRValue(c.Plain) << 16 | GetGValue(c.Plain) << 8 | GetBValue(c.Plain);
    for (int32_t y = 0; y < c.H; ++y)
      for (int32_t x = 0; x < 5; ++x)
        EXPECT_EQ(SurfaceAt(s.get(), x, y), x == c.X && y == c.Y ? 0xFF0A141Fu : plain) << x << "," << y;
  }
}

TEST(CairoPixels, TranslucentPixelsAmongOpaqueOnesLoseTheirPremultiplication) {
  SurfacePtr s = NewSurface(9, 1);
  ASSERT_TRUE(s);
  for (int32_t x = 0; x < 9; ++x) SetSurfaceAt(s.get(), x, 0, 0xFF102030u);
  // Dividing by alpha restores the colour: 0x40 * 255 / 128 = 127.5 gives 128, and 0x20 * 255 /
  // 128 = 63.75 gives 64.
  SetSurfaceAt(s.get(), 2, 0, 0x80402000u);  // half-covered (128, 64, 0)
  SetSurfaceAt(s.get(), 8, 0, 0x00000000u);  // clear, in the row's tail
  cairo_surface_mark_dirty(s.get());
  Bitmap b;
  std::string error;
  ASSERT_TRUE(b.SetSize(9, 1, TPixelFormat::pf24bit, error));
  // The 24-bit target has no alpha and no background is blended in: the translucent pixel keeps
  // its full colour and the clear one becomes black.
  SurfaceToBitmap(s.get(), b);
  EXPECT_EQ(b.Pixel(2, 0), RGB(128, 64, 0));
  EXPECT_EQ(b.Pixel(8, 0), clBlack);
  for (int32_t x : {0, 1, 3, 4, 7}) EXPECT_EQ(b.Pixel(x, 0), RGB(0x10, 0x20, 0x30)) << x;
}

TEST(CairoPixels, ASurfaceTakingABitmapHoldsItsPixelsPremultiplied) {
  // Opaque, translucent and clear pixels, each in the word a surface keeps
  // for it: in a row's first pixels, far into a row, and nowhere in a row.
  const struct {
    TColor Color;
    uint8_t Alpha;
    // The colour bytes are scaled by alpha / 255 and rounded: 200, 100 and 50 at alpha 128 give
    // 100, 50 and 25, which are 0x64, 0x32 and 0x19. At alpha 1 the levels 1 to 3 all round to 0.
    uint32_t Word;
  } pixels[] = {{RGB(0x10, 0x20, 0x30), 255, 0xFF102030u},
                {RGB(200, 100, 50), 128, 0x80643219u},
                {RGB(255, 255, 255), 0, 0u},
                {RGB(255, 255, 255), 255, 0xFFFFFFFFu},
                {RGB(1, 2, 3), 1, 0x01000000u}};
  constexpr int32_t kWidth = 37;
  // Gives the index in the table for a position: row 0 starts with all five kinds, row 1 has them
  // in columns 30 to 34, and everything else, row 2 included, is the opaque first kind.
  const auto placed = [&](int32_t X, int32_t Y) -> int {
    if (Y == 0 && X < 5) return X;
    if (Y == 1 && X >= 30 && X < 35) return X - 30;
    return 0;
  };
  Bitmap b;
  std::string error;
  ASSERT_TRUE(b.SetSize(kWidth, 3, TPixelFormat::pf32bit, error));
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < kWidth; ++x) b.SetPixel(x, y, pixels[placed(x, y)].Color, pixels[placed(x, y)].Alpha);
  // The bitmap is moved away here, so the expected words come from the table and not from its
  // pixels.
  SurfacePtr s = SurfaceTakingBitmap(std::move(b));
  ASSERT_TRUE(s);
  ASSERT_EQ(cairo_image_surface_get_width(s.get()), kWidth);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      EXPECT_EQ(SurfaceAt(s.get(), x, y), pixels[placed(x, y)].Word) << x << "," << y;
}

TEST(CairoPixels, PaintingAfterAFlushStillReachesTheBitmap) {
  Bitmap b;
  std::string error;
  ASSERT_TRUE(b.SetSize(8, 8, TPixelFormat::pf24bit, error));
  TCanvas canvas(b);
  // The handle is fetched once and used on both sides of a flush, so Flush must leave it usable.
  DeviceContext* dc = canvas.Handle();
  auto square = [&](int32_t X0, TColor C) {
    canvas.Brush.Color = C;
    canvas.Pen.Style = TPenStyle::psClear;
    BeginPath(dc);
    MoveToEx(dc, X0, 0, nullptr);
    LineTo(dc, X0 + 4, 0);
    LineTo(dc, X0 + 4, 4);
    LineTo(dc, X0, 4);
    CloseFigure(dc);
    EndPath(dc);
    FillPath(dc);
  };
  square(0, clWhite);
  canvas.Flush();
  EXPECT_EQ(b.Pixel(1, 1), clWhite);
  // Drawn after the first flush: the second one must carry this square over without losing the
  // white one beside it.
  square(4, RGB(0, 0, 255));
  canvas.Flush();
  EXPECT_EQ(b.Pixel(5, 1), RGB(0, 0, 255));
  EXPECT_EQ(b.Pixel(1, 1), clWhite);
}

TEST(CairoPixels, SurfaceRowsReadAsStraightRGB) {
  // Widths around four exercise whole groups and the rest; every fourth pixel
  // is less than opaque, so groups mix opaque and translucent pixels.
  for (int32_t w = 1; w <= 9; ++w) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    SurfacePtr s = NewSurface(w, 2);
    ASSERT_TRUE(s);
    uint32_t state = static_cast<uint32_t>(w);
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < w; ++x) {
        state = state * 1664525u + 1013904223u;
        // In row 0 the pixels 3 and 7 take a random alpha, in row 1 the pixels 2 and 6, so the odd
        // pixel falls at different places in a group of four.
        const auto alpha = static_cast<uint8_t>((x + y) % 4 == 3 ? state >> 24 : 255);
        SetSurfaceAt(s.get(), x, y,
                     WritePremultiplied({static_cast<uint8_t>(state >> 16), static_cast<uint8_t>(state >> 8),
                                         static_cast<uint8_t>(state), alpha}));
      }
    cairo_surface_mark_dirty(s.get());
    // Three bytes a pixel and no padding: the row is packed, red first, unlike a padded BMP row,
    // which starts with blue.
    std::string row(static_cast<size_t>(w) * 3, '\0');
    for (int32_t y = 0; y < 2; ++y) {
      SurfaceRowToRGB(s.get(), y, reinterpret_cast<uint8_t*>(row.data()));
      for (int32_t x = 0; x < w; ++x) {
        const StraightPixel p = ReadStraight(SurfaceAt(s.get(), x, y));
        EXPECT_EQ(row.substr(static_cast<size_t>(x) * 3, 3),
                  std::string({static_cast<char>(p.R), static_cast<char>(p.G), static_cast<char>(p.B)}))
            << x << "," << y;
      }
    }
  }
}

TEST(CairoPixels, FilledSurfacesAndWhatTheyHold) {
  struct Case {
    // The word is stored as given, already premultiplied. Paint means that some pixel is not
    // clear, Alpha that some pixel is less than opaque; a clear surface therefore has alpha but no
    // paint.
    uint32_t Fill;
    bool Paint, Alpha;
  };
  for (const Case c : {Case{0xFFFFFFFFu, true, false}, Case{0xFF0A141Eu, true, false}, Case{0x00000000u, false, true},
                       Case{0x80402000u, true, true}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.Fill);
    SurfacePtr s = NewSurface(5, 3);
    ASSERT_TRUE(s);
    FillSurface(s.get(), c.Fill);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 5; ++x) ASSERT_EQ(SurfaceAt(s.get(), x, y), c.Fill);
    EXPECT_EQ(SurfaceHasPaint(s.get()), c.Paint);
    EXPECT_EQ(SurfaceHasAlpha(s.get()), c.Alpha);
  }
  // One painted pixel in the last row is enough.
  SurfacePtr clear = NewSurface(5, 3);
  ASSERT_TRUE(clear);
  // Black at alpha 1 has no colour bits at all, so the pixel counts as paint through its alpha
  // byte alone.
  SetSurfaceAt(clear.get(), 4, 2, 0x01000000u);
  cairo_surface_mark_dirty(clear.get());
  EXPECT_TRUE(SurfaceHasPaint(clear.get()));
}

TEST(CairoPixels, ACanvasOnASurfacePaintsItsPixelsInPlace) {
  SurfacePtr s = NewSurface(8, 8);
  ASSERT_TRUE(s);
  FillSurface(s.get(), 0xFFFFFFFFu);
  {
    TCanvas canvas(s.get());
    // There is no bitmap behind this canvas: its device context draws on the very surface that was
    // passed in, not on a copy.
    EXPECT_EQ(canvas.Target(), nullptr);
    DeviceContext* dc = canvas.Handle();
    ASSERT_EQ(dc->Surface.get(), s.get());
    canvas.Brush.Color = RGB(0, 0, 255);
    canvas.Pen.Style = TPenStyle::psClear;
    BeginPath(dc);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 4, 0);
    LineTo(dc, 4, 4);
    LineTo(dc, 0, 4);
    CloseFigure(dc);
    EndPath(dc);
    FillPath(dc);
    canvas.Flush();
    cairo_surface_flush(s.get());
    EXPECT_EQ(SurfaceAt(s.get(), 1, 1), 0xFF0000FFu);
  }
  // The canvas is gone; the surface keeps the drawing and the rest of its fill.
  EXPECT_EQ(SurfaceAt(s.get(), 1, 1), 0xFF0000FFu);
  EXPECT_EQ(SurfaceAt(s.get(), 6, 6), 0xFFFFFFFFu);
  // Only the test's own reference is left, so the canvas has given back whatever it took; one kept
  // too many would leave the surface alive after its owner let go.
  EXPECT_EQ(cairo_surface_get_reference_count(s.get()), 1u);
}

TEST(CairoPixels, PageFilesAreWrittenFromTheSurfaceAsFromItsBitmap) {
  // Widths around four give every row padding; one pixel is translucent and
  // one clear, as a page's can be; the large surface is mapped on its own.
  for (const int32_t w : {1, 2, 3, 5, 8, 1100}) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    // The wide surface takes 1100 * 1000 * 4 = 4400000 bytes, against 96 at most for the others,
    // so both ways of getting memory are covered.
    const int32_t h = w == 1100 ? 1000 : 3;
    SurfacePtr s = SurfaceFromBitmap(Noise(w, h, TPixelFormat::pf24bit, static_cast<uint32_t>(w) + 90));
    ASSERT_TRUE(s);
    // The two special pixels lie in different rows, so they stay apart even when the surface is
    // one pixel wide.
    SetSurfaceAt(s.get(), 0, 1, 0x80402000u);
    SetSurfaceAt(s.get(), w - 1, h - 1, 0x00000000u);
    cairo_surface_mark_dirty(s.get());
    Bitmap b;
    std::string error;
    ASSERT_TRUE(b.SetSize(w, h, TPixelFormat::pf24bit, error));
    SurfaceToBitmap(s.get(), b);
    // The surface has no place for a resolution, so it is set on the bitmap and passed separately
    // to the direct writer. The two values differ, which would reveal swapped axes, and the
    // comparison covers the whole file, headers and padding included.
    b.XPelsPerMeter = 3780;
    b.YPelsPerMeter = 7;
    EXPECT_EQ(SurfaceToBMP24(s.get(), 3780, 7), b.SaveToBMP());
  }
}

TEST(CairoPixels, LargeSurfacesComeClearedAndDrawLikeSmallOnes) {
  SurfacePtr large = NewSurface(1500, 1200);
  ASSERT_TRUE(large);
  // Nothing has been drawn yet: the new surface must come zeroed without a fill.
  EXPECT_FALSE(SurfaceHasPaint(large.get()));
  EXPECT_EQ(cairo_image_surface_get_stride(large.get()), 1500 * 4);
  FillSurface(large.get(), 0xFF0A141Eu);
  EXPECT_EQ(SurfaceAt(large.get(), 1499, 1199), 0xFF0A141Eu);
  cairo_t* cr = cairo_create(large.get());
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 1000, 1000, 10, 10);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(large.get());
  EXPECT_EQ(SurfaceAt(large.get(), 1005, 1005), 0xFFFF0000u);
  EXPECT_EQ(SurfaceAt(large.get(), 999, 1005), 0xFF0A141Eu);
  // A copy (a surface of its own) holds the same pixels and outlives the first.
  SurfacePtr copy = CopySurface(large.get());
  // The original goes before the copy is read, so a copy that merely shared its memory would fail
  // here.
  large.reset();
  ASSERT_TRUE(copy);
  EXPECT_EQ(SurfaceAt(copy.get(), 1005, 1005), 0xFFFF0000u);
  // Surfaces to be written whole, a copy's among them, are mappings of their
  // own on huge pages, in every format.
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(cairo_image_surface_get_data(copy.get())) % kHugePage, 0u);
  // One byte a pixel makes 1800000 bytes, less than a single huge page of 2097152, and the data
  // must still start on a huge page border.
  SurfacePtr levels = NewSurfaceToOverwrite(CAIRO_FORMAT_A8, 1500, 1200);
  ASSERT_TRUE(levels);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(cairo_image_surface_get_data(levels.get())) % kHugePage, 0u);
  // Writes every byte to show that the mapping covers the whole surface. The width is a multiple
  // of four, so these rows need no padding.
  std::memset(cairo_image_surface_get_data(levels.get()), 0x7F, 1500 * 1200);
}

// A drawing made in a bitmap's own memory ends as the bytes SurfaceToBitmap
// writes from a surface of its own, at either depth: opaque, translucent and
// untouched pixels, on rows whose 24-bit padding is not a 32-bit row's.
TEST(CairoPixels, DrawingInABitmapGivesTheBytesOfACopy) {
  for (const TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    for (const int32_t w : {1, 5, 33}) {
      SCOPED_TRACE(std::to_string(w) + (format == TPixelFormat::pf24bit ? " wide, 24 bits" : " wide, 32 bits"));
      const int32_t h = 7;
      Bitmap pixels;
      std::string error;
      // The bitmap starts with 32 bits even when 24 are wanted, because cairo draws in four-byte
      // pixels; SurfaceRowsToBitmap narrows the rows afterwards in the same memory.
      ASSERT_TRUE(pixels.SetSize(w, h, TPixelFormat::pf32bit, error));
      SurfacePtr own = SurfaceOnBitmap(pixels);
      SurfacePtr separate = NewSurface(w, h);
      ASSERT_TRUE(own && separate);
      // Both surfaces get the same drawing: rows 0 and 1 end opaque, row 2 has the translucent
      // colour over the opaque one, rows 3 and 4 the translucent colour alone, and rows 5 and 6
      // stay clear.
      for (cairo_surface_t* s : {own.get(), separate.get()}) {
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 0.2, 0.6, 0.9);
        cairo_rectangle(cr, 0, 0, w, 3);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 0.9, 0.1, 0.5, 0.3);
        cairo_rectangle(cr, 0, 2, w, 3);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(s);
      }
      // This surface draws in the bitmap's memory, so it is released before the rows there change
      // their format.
      own.reset();
      ASSERT_TRUE(SurfaceRowsToBitmap(pixels, format));
      Bitmap expected;
      ASSERT_TRUE(expected.SetSize(w, h, format, error));
      SurfaceToBitmap(separate.get(), expected);
      ASSERT_EQ(pixels.PixelFormat(), format);
      // The strides must agree before the rows are compared, since one length serves both. At
      // width 5 a 32-bit row takes 20 bytes and a 24-bit row 15, padded to 16; the padding byte is
      // compared as well.
      ASSERT_EQ(pixels.Stride(), expected.Stride());
      for (int32_t y = 0; y < h; ++y)
        EXPECT_EQ(0, std::memcmp(pixels.ScanLine(y), expected.ScanLine(y), pixels.Stride()));
    }
  }
}
