#include "platform/codecs/cairo_pixels.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/drawing/device_context.h"
#include "platform/drawing/gdi.h"

using namespace platform;

namespace {

uint32_t SurfaceAt(cairo_surface_t* S, int32_t X, int32_t Y) {
  const uint8_t* Row = cairo_image_surface_get_data(S) + static_cast<size_t>(Y) * cairo_image_surface_get_stride(S);
  return reinterpret_cast<const uint32_t*>(Row)[X];
}

void SetSurfaceAt(cairo_surface_t* S, int32_t X, int32_t Y, uint32_t V) {
  uint8_t* Row = cairo_image_surface_get_data(S) + static_cast<size_t>(Y) * cairo_image_surface_get_stride(S);
  reinterpret_cast<uint32_t*>(Row)[X] = V;
}

// A bitmap of noise; widths around four exercise whole groups and the rest.
Bitmap Noise(int32_t W, int32_t H, TPixelFormat Format, uint32_t Seed) {
  Bitmap B;
  std::string Error;
  EXPECT_TRUE(B.SetSize(W, H, Format, Error));
  uint32_t State = Seed;
  for (int32_t Y = 0; Y < H; ++Y)
    for (size_t I = 0; I < B.Stride(); ++I) {
      State = State * 1664525u + 1013904223u;
      B.ScanLine(Y)[I] = static_cast<uint8_t>(State >> 24);
    }
  B.Palette.resize(B.Palette.size() / 2);  // upper indexes read as black
  return B;
}

}  // namespace

TEST(CairoPixels, BitmapsRoundTripThroughSurfacesInEveryFormat) {
  for (TPixelFormat Format : {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit,
                              TPixelFormat::pf32bit}) {
    for (int32_t W = 1; W <= 9; ++W) {
      SCOPED_TRACE(testing::Message() << "bits " << static_cast<int>(Format) << " width " << W);
      const Bitmap In = Noise(W, 3, Format, static_cast<uint32_t>(W));
      SurfacePtr S = SurfaceFromBitmap(In);
      ASSERT_TRUE(S);
      const bool Alpha = Format == TPixelFormat::pf32bit;
      Bitmap Out;
      std::string Error;
      ASSERT_TRUE(Out.SetSize(W, 3, Alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit, Error));
      SurfaceToBitmap(S.get(), Out);
      for (int32_t Y = 0; Y < 3; ++Y)
        for (int32_t X = 0; X < W; ++X) {
          const TColor C = In.Pixel(X, Y);
          const StraightPixel P{GetRValue(C), GetGValue(C), GetBValue(C), In.Alpha(X, Y)};
          const uint32_t Value = WritePremultiplied(P);
          ASSERT_EQ(SurfaceAt(S.get(), X, Y), Value) << X << "," << Y;
          const StraightPixel Back = ReadStraight(Value);
          EXPECT_EQ(Out.Pixel(X, Y), RGB(Back.R, Back.G, Back.B)) << X << "," << Y;
          EXPECT_EQ(Out.Alpha(X, Y), Alpha ? P.A : 255);
          if (P.A == 255) {
            EXPECT_EQ(Out.Pixel(X, Y), C);
          }
        }
    }
  }
}

TEST(CairoPixels, TwentyFourBitFilesGoStraightToTheSurfaceAsTheirBitmapsWould) {
  for (const bool TopDown : {false, true}) {
    for (int32_t W = 1; W <= 9; ++W) {
      SCOPED_TRACE(testing::Message() << "top-down " << TopDown << " width " << W);
      const Bitmap In = Noise(W, 3, TPixelFormat::pf24bit, static_cast<uint32_t>(W) + 40);
      std::string File = In.SaveToBMP();
      if (TopDown) {
        // The same picture with its rows stored from the top: the height goes negative.
        const size_t Stride = In.Stride(), At = File.size() - 3 * Stride;
        std::string Rows;
        for (int32_t Y = 0; Y < 3; ++Y) Rows.append(reinterpret_cast<const char*>(In.ScanLine(Y)), Stride);
        File.replace(At, Rows.size(), Rows);
        File.replace(22, 4, std::string("\xFD\xFF\xFF\xFF", 4));
      }
      BMPLayout Layout;
      std::string Error;
      ASSERT_TRUE(ReadBMPLayout(File, Layout, Error)) << Error;
      const SurfacePtr Direct = SurfaceFromBMP24(File, Layout);
      const SurfacePtr Expected = SurfaceFromBitmap(In);
      ASSERT_TRUE(Direct && Expected);
      for (int32_t Y = 0; Y < 3; ++Y)
        for (int32_t X = 0; X < W; ++X) ASSERT_EQ(SurfaceAt(Direct.get(), X, Y), SurfaceAt(Expected.get(), X, Y));
    }
  }
  // Other depths go through their bitmaps.
  const std::string Indexed = Noise(4, 2, TPixelFormat::pf8bit, 7).SaveToBMP();
  BMPLayout Layout;
  std::string Error;
  ASSERT_TRUE(ReadBMPLayout(Indexed, Layout, Error));
  EXPECT_FALSE(SurfaceFromBMP24(Indexed, Layout));
}

TEST(CairoPixels, PlainBitmapsAndAlmostPlainOnes) {
  struct Case {
    TColor Plain;
    int32_t H, X, Y;  // height and the odd pixel (X -1 for none)
  };
  const TColor Grey = RGB(10, 20, 30);
  for (const Case C : {Case{Grey, 3, -1, -1}, Case{clWhite, 3, -1, -1}, Case{clWhite, 3, 4, 0}, Case{Grey, 3, 0, 1},
                       Case{Grey, 3, 4, 2}, Case{Grey, 1, 3, 0}}) {
    SCOPED_TRACE(testing::Message() << C.Plain << " " << C.H << ": " << C.X << "," << C.Y);
    Bitmap B;
    std::string Error;
    ASSERT_TRUE(B.SetSize(5, C.H, TPixelFormat::pf24bit, Error));
    for (int32_t Y = 0; Y < C.H; ++Y)
      for (int32_t X = 0; X < 5; ++X) B.SetPixel(X, Y, C.Plain);
    if (C.X >= 0) B.SetPixel(C.X, C.Y, RGB(10, 20, 31));
    SurfacePtr S = SurfaceFromBitmap(B);
    ASSERT_TRUE(S);
    const uint32_t Plain = 0xFF000000u | GetRValue(C.Plain) << 16 | GetGValue(C.Plain) << 8 | GetBValue(C.Plain);
    for (int32_t Y = 0; Y < C.H; ++Y)
      for (int32_t X = 0; X < 5; ++X)
        EXPECT_EQ(SurfaceAt(S.get(), X, Y), X == C.X && Y == C.Y ? 0xFF0A141Fu : Plain) << X << "," << Y;
  }
}

TEST(CairoPixels, TranslucentPixelsAmongOpaqueOnesLoseTheirPremultiplication) {
  SurfacePtr S = NewSurface(9, 1);
  ASSERT_TRUE(S);
  for (int32_t X = 0; X < 9; ++X) SetSurfaceAt(S.get(), X, 0, 0xFF102030u);
  SetSurfaceAt(S.get(), 2, 0, 0x80402000u);  // half-covered (128, 64, 0)
  SetSurfaceAt(S.get(), 8, 0, 0x00000000u);  // clear, in the row's tail
  cairo_surface_mark_dirty(S.get());
  Bitmap B;
  std::string Error;
  ASSERT_TRUE(B.SetSize(9, 1, TPixelFormat::pf24bit, Error));
  SurfaceToBitmap(S.get(), B);
  EXPECT_EQ(B.Pixel(2, 0), RGB(128, 64, 0));
  EXPECT_EQ(B.Pixel(8, 0), clBlack);
  for (int32_t X : {0, 1, 3, 4, 7}) EXPECT_EQ(B.Pixel(X, 0), RGB(0x10, 0x20, 0x30)) << X;
}

TEST(CairoPixels, PaintingAfterAFlushStillReachesTheBitmap) {
  Bitmap B;
  std::string Error;
  ASSERT_TRUE(B.SetSize(8, 8, TPixelFormat::pf24bit, Error));
  TCanvas Canvas(B);
  DeviceContext* DC = Canvas.Handle();
  auto Square = [&](int32_t X0, TColor C) {
    Canvas.Brush.Color = C;
    Canvas.Pen.Style = TPenStyle::psClear;
    BeginPath(DC);
    MoveToEx(DC, X0, 0, nullptr);
    LineTo(DC, X0 + 4, 0);
    LineTo(DC, X0 + 4, 4);
    LineTo(DC, X0, 4);
    CloseFigure(DC);
    EndPath(DC);
    FillPath(DC);
  };
  Square(0, clWhite);
  Canvas.Flush();
  EXPECT_EQ(B.Pixel(1, 1), clWhite);
  Square(4, RGB(0, 0, 255));
  Canvas.Flush();
  EXPECT_EQ(B.Pixel(5, 1), RGB(0, 0, 255));
  EXPECT_EQ(B.Pixel(1, 1), clWhite);
}

TEST(CairoPixels, SurfaceRowsReadAsStraightRGB) {
  // Widths around four exercise whole groups and the rest; every fourth pixel
  // is less than opaque, so groups mix opaque and translucent pixels.
  for (int32_t W = 1; W <= 9; ++W) {
    SCOPED_TRACE(testing::Message() << "width " << W);
    SurfacePtr S = NewSurface(W, 2);
    ASSERT_TRUE(S);
    uint32_t State = static_cast<uint32_t>(W);
    for (int32_t Y = 0; Y < 2; ++Y)
      for (int32_t X = 0; X < W; ++X) {
        State = State * 1664525u + 1013904223u;
        const auto Alpha = static_cast<uint8_t>((X + Y) % 4 == 3 ? State >> 24 : 255);
        SetSurfaceAt(S.get(), X, Y,
                     WritePremultiplied({static_cast<uint8_t>(State >> 16), static_cast<uint8_t>(State >> 8),
                                         static_cast<uint8_t>(State), Alpha}));
      }
    cairo_surface_mark_dirty(S.get());
    std::string Row(static_cast<size_t>(W) * 3, '\0');
    for (int32_t Y = 0; Y < 2; ++Y) {
      SurfaceRowToRGB(S.get(), Y, reinterpret_cast<uint8_t*>(Row.data()));
      for (int32_t X = 0; X < W; ++X) {
        const StraightPixel P = ReadStraight(SurfaceAt(S.get(), X, Y));
        EXPECT_EQ(Row.substr(static_cast<size_t>(X) * 3, 3), std::string({static_cast<char>(P.R),
                                                                           static_cast<char>(P.G),
                                                                           static_cast<char>(P.B)}))
            << X << "," << Y;
      }
    }
  }
}

TEST(CairoPixels, FilledSurfacesAndWhatTheyHold) {
  struct Case {
    uint32_t Fill;
    bool Paint, Alpha;
  };
  for (const Case C : {Case{0xFFFFFFFFu, true, false}, Case{0xFF0A141Eu, true, false}, Case{0x00000000u, false, true},
                       Case{0x80402000u, true, true}}) {
    SCOPED_TRACE(testing::Message() << std::hex << C.Fill);
    SurfacePtr S = NewSurface(5, 3);
    ASSERT_TRUE(S);
    FillSurface(S.get(), C.Fill);
    for (int32_t Y = 0; Y < 3; ++Y)
      for (int32_t X = 0; X < 5; ++X) ASSERT_EQ(SurfaceAt(S.get(), X, Y), C.Fill);
    EXPECT_EQ(SurfaceHasPaint(S.get()), C.Paint);
    EXPECT_EQ(SurfaceHasAlpha(S.get()), C.Alpha);
  }
  // One painted pixel in the last row is enough.
  SurfacePtr Clear = NewSurface(5, 3);
  ASSERT_TRUE(Clear);
  SetSurfaceAt(Clear.get(), 4, 2, 0x01000000u);
  cairo_surface_mark_dirty(Clear.get());
  EXPECT_TRUE(SurfaceHasPaint(Clear.get()));
}

TEST(CairoPixels, ACanvasOnASurfacePaintsItsPixelsInPlace) {
  SurfacePtr S = NewSurface(8, 8);
  ASSERT_TRUE(S);
  FillSurface(S.get(), 0xFFFFFFFFu);
  {
    TCanvas Canvas(S.get());
    EXPECT_EQ(Canvas.Target(), nullptr);
    DeviceContext* DC = Canvas.Handle();
    ASSERT_EQ(DC->Surface.get(), S.get());
    Canvas.Brush.Color = RGB(0, 0, 255);
    Canvas.Pen.Style = TPenStyle::psClear;
    BeginPath(DC);
    MoveToEx(DC, 0, 0, nullptr);
    LineTo(DC, 4, 0);
    LineTo(DC, 4, 4);
    LineTo(DC, 0, 4);
    CloseFigure(DC);
    EndPath(DC);
    FillPath(DC);
    Canvas.Flush();
    cairo_surface_flush(S.get());
    EXPECT_EQ(SurfaceAt(S.get(), 1, 1), 0xFF0000FFu);
  }
  // The canvas is gone; the surface keeps the drawing and the rest of its fill.
  EXPECT_EQ(SurfaceAt(S.get(), 1, 1), 0xFF0000FFu);
  EXPECT_EQ(SurfaceAt(S.get(), 6, 6), 0xFFFFFFFFu);
  EXPECT_EQ(cairo_surface_get_reference_count(S.get()), 1u);
}

TEST(CairoPixels, PageFilesAreWrittenFromTheSurfaceAsFromItsBitmap) {
  // Widths around four give every row padding; one pixel is translucent and
  // one clear, as a page's can be; the large surface is mapped on its own.
  for (const int32_t W : {1, 2, 3, 5, 8, 1100}) {
    SCOPED_TRACE(testing::Message() << "width " << W);
    const int32_t H = W == 1100 ? 1000 : 3;
    SurfacePtr S = SurfaceFromBitmap(Noise(W, H, TPixelFormat::pf24bit, static_cast<uint32_t>(W) + 90));
    ASSERT_TRUE(S);
    SetSurfaceAt(S.get(), 0, 1, 0x80402000u);
    SetSurfaceAt(S.get(), W - 1, H - 1, 0x00000000u);
    cairo_surface_mark_dirty(S.get());
    Bitmap B;
    std::string Error;
    ASSERT_TRUE(B.SetSize(W, H, TPixelFormat::pf24bit, Error));
    SurfaceToBitmap(S.get(), B);
    B.XPelsPerMeter = 3780;
    B.YPelsPerMeter = 7;
    EXPECT_EQ(SurfaceToBMP24(S.get(), 3780, 7), B.SaveToBMP());
  }
}

TEST(CairoPixels, LargeSurfacesComeClearedAndDrawLikeSmallOnes) {
  SurfacePtr Large = NewSurface(1500, 1200);
  ASSERT_TRUE(Large);
  EXPECT_FALSE(SurfaceHasPaint(Large.get()));
  EXPECT_EQ(cairo_image_surface_get_stride(Large.get()), 1500 * 4);
  FillSurface(Large.get(), 0xFF0A141Eu);
  EXPECT_EQ(SurfaceAt(Large.get(), 1499, 1199), 0xFF0A141Eu);
  cairo_t* Cr = cairo_create(Large.get());
  cairo_set_source_rgb(Cr, 1, 0, 0);
  cairo_rectangle(Cr, 1000, 1000, 10, 10);
  cairo_fill(Cr);
  cairo_destroy(Cr);
  cairo_surface_flush(Large.get());
  EXPECT_EQ(SurfaceAt(Large.get(), 1005, 1005), 0xFFFF0000u);
  EXPECT_EQ(SurfaceAt(Large.get(), 999, 1005), 0xFF0A141Eu);
  // A copy (a surface of its own) holds the same pixels and outlives the first.
  SurfacePtr Copy = CopySurface(Large.get());
  Large.reset();
  ASSERT_TRUE(Copy);
  EXPECT_EQ(SurfaceAt(Copy.get(), 1005, 1005), 0xFFFF0000u);
}
