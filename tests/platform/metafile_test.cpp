// Recording metafiles: what a metafile canvas and a graphics object over a
// metafile write, read back record by record with a minimal parse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/codecs/png_codec.h"
#include "platform/drawing/emf_format.h"
#include "platform/drawing/gdi_shapes.h"
#include "platform/drawing/gdiplus.h"
#include "platform/drawing/metafile.h"
#include "platform/drawing/text_extent.h"
#include "platform/runtime/stream.h"
#include "tests/support/bytes.h"

namespace {

using namespace platform;

uint32_t U32(const std::string& D, size_t At) { return testsupport::LittleU32(D, At); }
uint16_t U16(const std::string& D, size_t At) { return testsupport::LittleU16(D, At); }
int32_t I32(const std::string& D, size_t At) { return static_cast<int32_t>(U32(D, At)); }

struct Record {
  uint32_t Type;
  size_t At;  // offset of the record
  uint32_t Size;
};

// Every record of an enhanced metafile; fails the test on a size that does
// not tile the file.
std::vector<Record> Records(const std::string& Emf) {
  std::vector<Record> Out;
  for (size_t At = 0; At + 8 <= Emf.size();) {
    const uint32_t Size = U32(Emf, At + 4);
    EXPECT_EQ(Size % 4, 0u);
    EXPECT_GE(Size, 8u);
    if (Size < 8 || At + Size > Emf.size()) {
      ADD_FAILURE() << "record past the end at " << At;
      break;
    }
    Out.push_back({U32(Emf, At), At, Size});
    At += Size;
  }
  return Out;
}

std::vector<Record> OfType(const std::vector<Record>& All, uint32_t Type) {
  std::vector<Record> Out;
  for (const Record& R : All)
    if (R.Type == Type) Out.push_back(R);
  return Out;
}

// The header's promises hold: size, record count, handles, end of file.
void CheckHeader(const std::string& Emf, int32_t Width, int32_t Height) {
  const std::vector<Record> All = Records(Emf);
  ASSERT_GE(All.size(), 2u);
  EXPECT_EQ(All.front().Type, EMR_HEADER);
  EXPECT_EQ(U32(Emf, 40), ENHMETA_SIGNATURE);
  EXPECT_EQ(U32(Emf, 48), Emf.size());
  EXPECT_EQ(U32(Emf, 52), All.size());
  EXPECT_EQ(All.back().Type, EMR_EOF);
  // The reference device covers the picture, and its pixels and whole
  // millimetres (and micrometres) give exactly 96 pixels per inch, which
  // readers scale the picture by.
  for (const auto& [At, Side] : {std::pair<size_t, int32_t>{0, Width}, std::pair<size_t, int32_t>{4, Height}}) {
    const int32_t Pixels = I32(Emf, 72 + At), Millimetres = I32(Emf, 80 + At);
    EXPECT_GE(Pixels, Side);
    EXPECT_EQ(int64_t{Millimetres} * 960, int64_t{Pixels} * 254);
    EXPECT_EQ(I32(Emf, 100 + At), Millimetres * 1000);
  }
  EXPECT_EQ(I32(Emf, 32), static_cast<int32_t>(std::nearbyint(Width * 2540.0 / 96)) - 1);  // frame, 0.01 mm
  // Every object used lies within the handle count.
  uint32_t Highest = 0;
  for (const Record& R : All) {
    if (R.Type == EMR_CREATEBRUSHINDIRECT || R.Type == EMR_EXTCREATEPEN || R.Type == EMR_DELETEOBJECT ||
        (R.Type == EMR_SELECTOBJECT && U32(Emf, R.At + 8) < ENHMETA_STOCK_OBJECT))
      Highest = std::max(Highest, U32(Emf, R.At + 8));
  }
  EXPECT_EQ(U16(Emf, 56), Highest + 1);
}

std::vector<Record> WmfRecords(const std::string& Wmf);

void AddRectangle(DeviceContext* DC, int32_t L, int32_t T, int32_t R, int32_t B) {
  BeginPath(DC);
  MoveToEx(DC, L, T, nullptr);
  LineTo(DC, R, T);
  LineTo(DC, R, B);
  LineTo(DC, L, B);
  CloseFigure(DC);
  EndPath(DC);
}

TEST(MetafileCanvas, RecordsPathsWithTheirPensAndBrushes) {
  TMetafile Metafile;
  Metafile.SetWidth(200);
  Metafile.SetHeight(100);
  {
    TMetafileCanvas Canvas(Metafile);
    DeviceContext* DC = Canvas.Handle();
    Canvas.Brush = {RGB(255, 0, 0), TBrushStyle::bsSolid};
    Canvas.Pen = {RGB(0, 0, 255), 3, TPenStyle::psSolid};
    AddRectangle(DC, 10, 20, 30, 40);
    StrokeAndFillPath(DC);
    AddRectangle(DC, 50, 20, 60, 90);
    FillPath(DC);  // same brush again: no new one
    Canvas.Brush.Color = RGB(0, 255, 0);
    AddRectangle(DC, 5, 5, 6, 6);
    FillPath(DC);
  }
  const std::string& Emf = Metafile.Data();
  CheckHeader(Emf, 200, 100);
  const std::vector<Record> All = Records(Emf);
  const auto Brushes = OfType(All, EMR_CREATEBRUSHINDIRECT);
  ASSERT_EQ(Brushes.size(), 2u);
  EXPECT_EQ(U32(Emf, Brushes[0].At + 16), RGB(255, 0, 0));
  EXPECT_EQ(U32(Emf, Brushes[1].At + 16), RGB(0, 255, 0));
  // The first brush goes once the second is selected.
  const auto Deleted = OfType(All, EMR_DELETEOBJECT);
  ASSERT_EQ(Deleted.size(), 1u);
  EXPECT_EQ(U32(Emf, Deleted[0].At + 8), U32(Emf, Brushes[0].At + 8));
  const auto Pens = OfType(All, EMR_EXTCREATEPEN);
  ASSERT_EQ(Pens.size(), 1u);
  EXPECT_EQ(U32(Emf, Pens[0].At + 28) & 0x000F0000u, 0x00010000u);  // geometric
  EXPECT_EQ(U32(Emf, Pens[0].At + 32), 3u * 16);                    // width in sixteenths of a pixel
  EXPECT_EQ(U32(Emf, Pens[0].At + 40), RGB(0, 0, 255));
  EXPECT_EQ(OfType(All, EMR_FILLPATH).size(), 3u);
  EXPECT_EQ(OfType(All, EMR_STROKEPATH).size(), 1u);
  // Bounds: every painted pixel, the pen's half width around the stroke.
  EXPECT_EQ(I32(Emf, 8), 5);
  EXPECT_EQ(I32(Emf, 12), 5);
  EXPECT_EQ(I32(Emf, 16), 60);
  EXPECT_EQ(I32(Emf, 20), 90);
}

TEST(MetafileCanvas, RecordsTextInItsFont) {
  const std::u16string Text = u"Hé!";
  TFont Font;
  Font.Name = "Arial";
  Font.SetHeight(-20);
  Font.Style.Include(TFontStyle::fsBold);
  Font.Color = RGB(0, 128, 0);
  for (bool Enhanced : {true, false}) {
    SCOPED_TRACE(Enhanced);
    TMetafile Metafile;
    Metafile.SetEnhanced(Enhanced);
    Metafile.SetWidth(200);
    Metafile.SetHeight(100);
    {
      TMetafileCanvas Canvas(Metafile);
      Canvas.Font = Font;
      Canvas.TextOut(10, 20, Text);
      Canvas.TextOut(10, 50, Text);  // the same font again: no new one
    }
    const std::string& D = Metafile.Data();
    const int32_t Advance = TextExtent(Font, Text).cx;
    if (Enhanced) {
      CheckHeader(D, 200, 100);
      const std::vector<Record> All = Records(D);
      const auto Fonts = OfType(All, EMR_EXTCREATEFONTINDIRECTW);
      ASSERT_EQ(Fonts.size(), 1u);
      EXPECT_EQ(I32(D, Fonts[0].At + 12), -20 * 16);  // height, in sixteenths of a pixel
      EXPECT_EQ(I32(D, Fonts[0].At + 28), 700);       // bold
      EXPECT_EQ(D.substr(Fonts[0].At + 40, 10), std::string("A\0r\0i\0a\0l\0", 10));
      EXPECT_EQ(U32(D, OfType(All, EMR_SETTEXTCOLOR).at(0).At + 8), RGB(0, 128, 0));
      const auto Texts = OfType(All, EMR_EXTTEXTOUTW);
      ASSERT_EQ(Texts.size(), 2u);
      const size_t At = Texts[0].At;
      EXPECT_EQ(I32(D, At + 36), 10 * 16);
      EXPECT_EQ(I32(D, At + 40), 20 * 16);
      EXPECT_EQ(U32(D, At + 44), 3u);
      const size_t String = At + U32(D, At + 48);
      EXPECT_EQ(U16(D, String + 2), u'é');
      int32_t Sum = 0;
      for (size_t I = 0; I < 3; ++I) Sum += I32(D, At + U32(D, At + 72) + I * 4);
      EXPECT_EQ(Sum, Advance * 16);
    } else {
      const std::vector<Record> All = WmfRecords(D);
      std::vector<Record> Texts;
      for (const Record& R : All)
        if (R.Type == 0x0A32) Texts.push_back(R);
      ASSERT_EQ(Texts.size(), 2u);
      const size_t At = Texts[0].At + 6;
      EXPECT_EQ(static_cast<int16_t>(U16(D, At)), 20 * 16);
      EXPECT_EQ(static_cast<int16_t>(U16(D, At + 2)), 10 * 16);
      EXPECT_EQ(U16(D, At + 4), 3);
      EXPECT_EQ(D.substr(At + 8, 3), "H\xE9!");  // code page 1252
      int32_t Sum = 0;
      for (size_t I = 0; I < 3; ++I) Sum += static_cast<int16_t>(U16(D, At + 12 + I * 2));
      EXPECT_EQ(Sum, Advance * 16);
    }
  }
}

TEST(MetafileCanvas, MapsSixteenthsOfAPixelOntoThePicture) {
  TMetafile Metafile;
  Metafile.SetWidth(300);
  Metafile.SetHeight(150);
  { TMetafileCanvas Canvas(Metafile); }
  const std::string& Emf = Metafile.Data();
  CheckHeader(Emf, 300, 150);
  const std::vector<Record> All = Records(Emf);
  ASSERT_EQ(OfType(All, EMR_SETMAPMODE).size(), 1u);
  EXPECT_EQ(U32(Emf, OfType(All, EMR_SETMAPMODE)[0].At + 8), MM_ANISOTROPIC);
  const Record Window = OfType(All, EMR_SETWINDOWEXTEX).at(0), Viewport = OfType(All, EMR_SETVIEWPORTEXTEX).at(0);
  EXPECT_EQ(I32(Emf, Window.At + 8), 300 * 16);
  EXPECT_EQ(I32(Emf, Window.At + 12), 150 * 16);
  EXPECT_EQ(I32(Emf, Viewport.At + 8), 300);
  EXPECT_EQ(I32(Emf, Viewport.At + 12), 150);
  // Nothing drawn: empty bounds.
  EXPECT_EQ(I32(Emf, 16), -1);
  EXPECT_EQ(I32(Emf, 20), -1);
}

// Draws with a graphics object made on a metafile canvas of Width x Height.
template <class F>
std::string DrawOnMetafile(int32_t Width, int32_t Height, F&& Body, bool Enhanced = true) {
  TMetafile Metafile;
  Metafile.SetEnhanced(Enhanced);
  Metafile.SetWidth(Width);
  Metafile.SetHeight(Height);
  {
    TMetafileCanvas Canvas(Metafile);
    GdiPlusGraphics* G = nullptr;
    EXPECT_EQ(GdipCreateFromHDC(Canvas.Handle(), &G), GdipStatus::Ok);
    Body(G);
    GdipDeleteGraphics(G);
  }
  return Metafile.Data();
}

GdiPlusPath* RectanglePath(float L, float T, float R, float B) {
  GdiPlusPath* P = nullptr;
  GdipCreatePath(GdipFillMode::Alternate, &P);
  GdipAddPathLine(P, L, T, R, T);
  GdipAddPathLine(P, R, T, R, B);
  GdipAddPathLine(P, R, B, L, B);
  GdipClosePathFigure(P);
  return P;
}

TEST(MetafileGraphics, PaintBecomesRecordsOrPictures) {
  struct Case {
    const char* Name;
    bool Stroke;
    uint32_t Color;      // ARGB
    uint32_t Expected;   // the record the paint becomes
    uint8_t AlphaFormat; // of a blend: 0 a constant alpha, 1 alpha per pixel
  };
  const Case Cases[] = {
      {"opaque fill", false, 0xFF336699, EMR_FILLPATH, 0},
      {"translucent fill", false, 0x80336699, EMR_ALPHABLEND, 0},
      {"invisible fill", false, 0x00336699, 0, 0},
      {"opaque stroke", true, 0xFF336699, EMR_STROKEPATH, 0},
      {"translucent stroke", true, 0x80336699, EMR_ALPHABLEND, 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Emf = DrawOnMetafile(100, 100, [&](GdiPlusGraphics* G) {
      GdiPlusPath* Path = RectanglePath(10, 10, 50, 30);
      if (C.Stroke) {
        GdiPlusPen* Pen = nullptr;
        GdipCreatePen1(C.Color, 2, GdipUnit::Pixel, &Pen);
        EXPECT_EQ(GdipDrawPath(G, Pen, Path), GdipStatus::Ok);
        GdipDeletePen(Pen);
      } else {
        GdiPlusBrush* Brush = nullptr;
        GdipCreateSolidFill(C.Color, &Brush);
        EXPECT_EQ(GdipFillPath(G, Brush, Path), GdipStatus::Ok);
        GdipDeleteBrush(Brush);
      }
      GdipDeletePath(Path);
    });
    CheckHeader(Emf, 100, 100);
    const std::vector<Record> All = Records(Emf);
    for (uint32_t Type : {EMR_FILLPATH, EMR_STROKEPATH, EMR_ALPHABLEND})
      EXPECT_EQ(OfType(All, Type).size(), Type == C.Expected ? 1u : 0u) << Type;
    const auto Blends = OfType(All, EMR_ALPHABLEND);
    if (Blends.empty()) continue;
    const size_t At = Blends[0].At;
    EXPECT_EQ(static_cast<uint8_t>(Emf[At + 43]), C.AlphaFormat);
    if (C.AlphaFormat == 0) {
      // One pixel of the colour, blended at the colour's alpha within the path.
      EXPECT_EQ(static_cast<uint8_t>(Emf[At + 42]), 0x80);
      EXPECT_EQ(I32(Emf, At + 24), 10 * 16);
      EXPECT_EQ(I32(Emf, At + 32), 40 * 16);
      EXPECT_EQ(I32(Emf, At + 36), 20 * 16);
      EXPECT_EQ(U32(Emf, At + U32(Emf, At + 92)) & 0xFFFFFF, 0x336699u);
      std::vector<uint32_t> Around;
      for (const Record& R : All)
        if (R.Type == EMR_SAVEDC || R.Type == EMR_SELECTCLIPPATH || R.Type == EMR_ALPHABLEND ||
            R.Type == EMR_RESTOREDC)
          Around.push_back(R.Type);
      EXPECT_EQ(Around, (std::vector<uint32_t>{EMR_SAVEDC, EMR_SELECTCLIPPATH, EMR_ALPHABLEND, EMR_RESTOREDC}));
    } else {
      // The covered area as a picture of its own with alpha per pixel.
      EXPECT_EQ(U16(Emf, At + U32(Emf, At + 84) + 14), 32);
      EXPECT_GE(I32(Emf, At + 32), 40 * 16);
    }
  }
}

TEST(MetafileGraphics, PicturesAreRecordedUpright) {
  // A 4 x 2 picture, its left column red and the rest blue.
  struct Case {
    const char* Name;
    GdipPointF Points[3];
    uint32_t Record;
    int32_t Width, Height;   // of the recorded picture
    int32_t X, Y, W, H;      // where it goes, in pixels
    uint32_t TopLeft;        // the recorded picture's top-left pixel, ARGB
  };
  const Case Cases[] = {
      {"upright", {{10, 20}, {50, 20}, {10, 40}}, EMR_STRETCHDIBITS, 4, 2, 10, 20, 40, 20, 0xFFFF0000},
      {"mirrored", {{50, 20}, {10, 20}, {50, 40}}, EMR_STRETCHDIBITS, 4, 2, 10, 20, 40, 20, 0xFF0000FF},
      // A quarter turn clockwise: the left column becomes the top row.
      {"quarter turn", {{50, 10}, {50, 50}, {30, 10}}, EMR_STRETCHDIBITS, 2, 4, 30, 10, 20, 40, 0xFFFF0000},
      // Any other turn is rendered into its box, transparent around it.
      {"eighth turn", {{30, 10}, {50, 30}, {20, 20}}, EMR_ALPHABLEND, 30, 30, 20, 10, 30, 30, 0x00000000},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Emf = DrawOnMetafile(100, 100, [&](GdiPlusGraphics* G) {
      std::vector<uint32_t> Pixels(8, 0xFF0000FF);
      Pixels[0] = Pixels[4] = 0xFFFF0000;
      GdiPlusImage* Image = nullptr;
      GdipCreateBitmapFromScan0(4, 2, 16, GdipPixelFormat::Format32bppARGB,
                                reinterpret_cast<const uint8_t*>(Pixels.data()), &Image);
      EXPECT_EQ(GdipDrawImagePoints(G, Image, C.Points, 3), GdipStatus::Ok);
      GdipDisposeImage(Image);
    });
    CheckHeader(Emf, 100, 100);
    const std::vector<Record> All = Records(Emf);
    EXPECT_EQ(OfType(All, EMR_SETWORLDTRANSFORM).size(), 0u);
    const auto Pictures = OfType(All, C.Record);
    ASSERT_EQ(Pictures.size(), 1u);
    const size_t At = Pictures[0].At;
    const bool Stretch = C.Record == EMR_STRETCHDIBITS;
    const size_t Info = At + U32(Emf, At + (Stretch ? 48 : 84));
    EXPECT_EQ(I32(Emf, Info + 4), C.Width);
    EXPECT_EQ(I32(Emf, Info + 8), C.Height);  // bottom-up rows
    EXPECT_EQ(I32(Emf, At + 24), C.X * 16);
    EXPECT_EQ(I32(Emf, At + 28), C.Y * 16);
    EXPECT_EQ(I32(Emf, At + (Stretch ? 72 : 32)), C.W * 16);
    EXPECT_EQ(I32(Emf, At + (Stretch ? 76 : 36)), C.H * 16);
    // The top row is the last one stored.
    const size_t Bits = At + U32(Emf, At + (Stretch ? 56 : 92));
    const size_t Stride = Stretch ? (C.Width * 3 + 3) / 4 * 4 : C.Width * 4;
    const size_t Top = Bits + Stride * (C.Height - 1);
    uint32_t Pixel = static_cast<uint8_t>(Emf[Top + 2]) << 16 | static_cast<uint8_t>(Emf[Top + 1]) << 8 |
                     static_cast<uint8_t>(Emf[Top]);
    Pixel |= Stretch ? 0xFF000000u : static_cast<uint32_t>(static_cast<uint8_t>(Emf[Top + 3])) << 24;
    EXPECT_EQ(Pixel, C.TopLeft);
  }
}

TEST(MetafileGraphics, ClipIsRebuiltBeforeThePaintItApplies) {
  const std::string Emf = DrawOnMetafile(100, 100, [&](GdiPlusGraphics* G) {
    GdiPlusPath* Clip = RectanglePath(0, 0, 50, 50);
    GdipSetClipPath(G, Clip, GdipCombineMode::Intersect);
    GdipDeletePath(Clip);
    GdiPlusBrush* Brush = nullptr;
    GdipCreateSolidFill(0xFF000000, &Brush);
    GdiPlusPath* Path = RectanglePath(10, 10, 90, 90);
    GdipFillPath(G, Brush, Path);
    GdipFillPath(G, Brush, Path);  // the clip is not recorded twice
    GdipGraphicsClear(G, 0xFFFFFFFF);  // clears everything, then the clip is back
    GdipFillPath(G, Brush, Path);
    GdipDeletePath(Path);
    GdipDeleteBrush(Brush);
  });
  const std::vector<Record> All = Records(Emf);
  std::vector<uint32_t> Order;
  for (const Record& R : All)
    if (R.Type == EMR_EXTSELECTCLIPRGN || R.Type == EMR_SELECTCLIPPATH || R.Type == EMR_FILLPATH)
      Order.push_back(R.Type);
  EXPECT_EQ(Order, (std::vector<uint32_t>{EMR_EXTSELECTCLIPRGN, EMR_SELECTCLIPPATH, EMR_FILLPATH, EMR_FILLPATH,
                                           EMR_EXTSELECTCLIPRGN, EMR_FILLPATH, EMR_EXTSELECTCLIPRGN,
                                           EMR_SELECTCLIPPATH, EMR_FILLPATH}));
  EXPECT_EQ(U32(Emf, OfType(All, EMR_SELECTCLIPPATH)[0].At + 8), 1u);  // intersect
}

TEST(MetafileGraphics, AbsurdPicturesAreRefused) {
  // A gradient over a huge picture would need more pixels than a record may hold.
  const std::string Emf = DrawOnMetafile(32767, 32767, [&](GdiPlusGraphics* G) {
    const GdipPointF A{0, 0}, B{32767, 0};
    GdiPlusBrush* Brush = nullptr;
    GdipCreateLineBrush(&A, &B, 0xFF000000, 0xFFFFFFFF, GdipWrapMode::Tile, &Brush);
    GdiPlusPath* Path = RectanglePath(0, 0, 32767, 32767);
    EXPECT_EQ(GdipFillPath(G, Brush, Path), GdipStatus::ValueOverflow);
    GdipDeletePath(Path);
    GdipDeleteBrush(Brush);
    // Masks are not made on a metafile: shapes stay paths.
    GdiPlusMask* Mask = nullptr;
    GdiPlusPath* Small = RectanglePath(0, 0, 4, 4);
    EXPECT_EQ(GdipCreatePathMask(G, Small, 0, 0, 8, 8, &Mask), GdipStatus::NotImplemented);
    GdipDeletePath(Small);
  });
  CheckHeader(Emf, 32767, 32767);
  // Frames too large for a picture are refused as well.
  platform::TMemoryStream Stream;
  GdiPlusImage* Metafile = nullptr;
  const GdipRectF Frames[] = {{0, 0, 40000, 10}, {0, 0, 0, 10}, {0, 0, 1e30f, 1}};
  for (const GdipRectF& F : Frames)
    EXPECT_EQ(GdipRecordMetafileStream(&Stream, nullptr, GdipEmfType::EmfPlusOnly, &F, GdipMetafileFrameUnit::Pixel,
                                       nullptr, &Metafile),
              GdipStatus::InvalidParameter);
}

// The EMF+ records inside the comment records of an EMF+ metafile.
struct PlusRecord {
  uint16_t Type, Flags;
  std::string Data;
};

std::vector<PlusRecord> PlusRecords(const std::string& Emf) {
  std::vector<PlusRecord> Out;
  for (const Record& R : OfType(Records(Emf), EMR_GDICOMMENT)) {
    EXPECT_EQ(U32(Emf, R.At + 12), EMR_COMMENT_EMFPLUS);
    const size_t End = R.At + 12 + U32(Emf, R.At + 8);
    for (size_t At = R.At + 16; At + 12 <= End;) {
      const uint32_t Size = U32(Emf, At + 4), DataSize = U32(Emf, At + 8);
      EXPECT_EQ(Size, DataSize + 12);
      if (Size < 12 || At + Size > End) {
        ADD_FAILURE() << "EMF+ record past its comment";
        break;
      }
      Out.push_back({U16(Emf, At), U16(Emf, At + 2), Emf.substr(At + 12, DataSize)});
      At += Size;
    }
  }
  return Out;
}

TEST(MetafileRecording, EmfPlusKeepsAlphaAndPictures) {
  TMemoryStream Stream;
  GdiPlusImage* Metafile = nullptr;
  const GdipRectF Frame{0, 0, 120, 80};
  ASSERT_EQ(GdipRecordMetafileStream(&Stream, nullptr, GdipEmfType::EmfPlusOnly, &Frame, GdipMetafileFrameUnit::Pixel,
                                     nullptr, &Metafile),
            GdipStatus::Ok);
  GdiPlusGraphics* G = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(Metafile, &G), GdipStatus::Ok);
  GdiPlusBrush* Brush = nullptr;
  GdipCreateSolidFill(0x80102030, &Brush);
  GdiPlusPath* Path = RectanglePath(1, 2, 3, 4);
  GdipFillPath(G, Brush, Path);
  GdiPlusPen* Pen = nullptr;
  GdipCreatePen1(0xFF00FF00, 2, GdipUnit::Pixel, &Pen);
  GdipDrawPath(G, Pen, Path);
  // A picture big enough to be defined in pieces.
  GdiPlusImage* Image = nullptr;
  std::vector<uint32_t> Noise(300 * 300);
  for (size_t I = 0; I < Noise.size(); ++I) Noise[I] = 0xFF000000u | static_cast<uint32_t>(I * 2654435761u >> 8);
  GdipCreateBitmapFromScan0(300, 300, 1200, GdipPixelFormat::Format32bppARGB,
                            reinterpret_cast<const uint8_t*>(Noise.data()), &Image);
  GdipDrawImageRect(G, Image, 10, 10, 30, 30);
  GdipDisposeImage(Image);
  GdipDeletePen(Pen);
  GdipDeletePath(Path);
  GdipDeleteBrush(Brush);
  GdipDeleteGraphics(G);
  EXPECT_EQ(Stream.GetSize(), 0);  // written when the metafile is disposed
  ASSERT_EQ(GdipDisposeImage(Metafile), GdipStatus::Ok);
  const std::string Emf = Stream.Data();
  CheckHeader(Emf, 120, 80);
  // Nothing but comments between the header and the end.
  const std::vector<Record> All = Records(Emf);
  EXPECT_EQ(OfType(All, EMR_GDICOMMENT).size() + 2, All.size());
  const std::vector<PlusRecord> Plus = PlusRecords(Emf);
  ASSERT_GE(Plus.size(), 2u);
  EXPECT_EQ(Plus.front().Type, 0x4001);  // header
  EXPECT_EQ(Plus.back().Type, 0x4002);   // end of file
  std::map<uint16_t, std::vector<const PlusRecord*>> ByType;
  for (const PlusRecord& R : Plus) ByType[R.Type].push_back(&R);
  ASSERT_EQ(ByType[0x4014].size(), 1u);  // fill: the colour itself, alpha kept
  EXPECT_EQ(ByType[0x4014][0]->Flags & 0x8000, 0x8000);
  EXPECT_EQ(U32(ByType[0x4014][0]->Data, 0), 0x80102030u);
  EXPECT_EQ(ByType[0x4015].size(), 1u);  // stroke
  ASSERT_EQ(ByType[0x401B].size(), 1u);  // picture
  // The picture's object, put together from its pieces, holds a PNG file.
  const uint8_t ImageId = ByType[0x401B][0]->Flags & 0xFF;
  // Each piece starts with the whole object's size.
  std::string Object;
  size_t Pieces = 0;
  for (const PlusRecord* R : ByType[0x4008]) {
    if ((R->Flags & 0xFF) != ImageId || ((R->Flags >> 8) & 0x7F) != 5) continue;
    ++Pieces;
    Object += R->Data.substr(4);
    if ((R->Flags & 0x8000) == 0) {
      EXPECT_EQ((U32(R->Data, 0) + 3) / 4 * 4, Object.size());  // the pieces, padded
    }
  }
  EXPECT_GT(Pieces, 1u);
  ASSERT_GT(Object.size(), 28u);
  EXPECT_EQ(U32(Object, 24), 1u);  // compressed
  Bitmap Decoded;
  std::string Error;
  ASSERT_TRUE(DecodePNG(std::string_view(Object).substr(28), Decoded, Error)) << Error;
  EXPECT_EQ(Decoded.Width(), 300);
  EXPECT_EQ(Decoded.Height(), 300);
}

TEST(MetafileRecording, ToAFileWithGdiRecords) {
  const auto Path = std::filesystem::temp_directory_path() / ("docovia_record_" + std::to_string(getpid()) + ".emf");
  GdiPlusImage* Metafile = nullptr;
  const GdipRectF Frame{0, 0, 1, 0.5f};  // inches: 96 x 48 pixels
  ASSERT_EQ(GdipRecordMetafileFileName(Path.u16string().c_str(), nullptr, GdipEmfType::EmfOnly, &Frame,
                                       GdipMetafileFrameUnit::Inch, nullptr, &Metafile),
            GdipStatus::Ok);
  GdiPlusGraphics* G = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(Metafile, &G), GdipStatus::Ok);
  GdipGraphicsClear(G, 0xFFFFFFFF);
  GdipDeleteGraphics(G);
  ASSERT_EQ(GdipDisposeImage(Metafile), GdipStatus::Ok);
  std::ifstream In(Path, std::ios::binary);
  const std::string Emf((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  std::filesystem::remove(Path);
  CheckHeader(Emf, 96, 48);
  EXPECT_EQ(OfType(Records(Emf), EMR_FILLPATH).size(), 1u);
  EXPECT_EQ(OfType(Records(Emf), EMR_GDICOMMENT).size(), 0u);
}

// Records of a Windows metafile after its placeable header and header.
std::vector<Record> WmfRecords(const std::string& Wmf) {
  std::vector<Record> Out;
  for (size_t At = 22 + 18; At + 6 <= Wmf.size();) {
    const uint32_t Words = U32(Wmf, At);
    if (Words < 3 || At + Words * 2 > Wmf.size()) {
      ADD_FAILURE() << "record past the end at " << At;
      break;
    }
    Out.push_back({U16(Wmf, At + 4), At, Words * 2});
    At += Words * 2;
  }
  return Out;
}

TEST(MetafileCanvas, WindowsMetafileFlattensCurvesWithinSixteenBits) {
  struct Case {
    int32_t Width;
    int32_t Scale;  // logical units per pixel
  };
  for (const Case C : {Case{200, 16}, Case{3000, 8}, Case{30000, 1}}) {
    SCOPED_TRACE(C.Width);
    TMetafile Metafile;
    Metafile.SetEnhanced(false);
    Metafile.SetWidth(C.Width);
    Metafile.SetHeight(100);
    {
      TMetafileCanvas Canvas(Metafile);
      DeviceContext* DC = Canvas.Handle();
      BeginPath(DC);
      MoveToEx(DC, 0, 0, nullptr);
      const TPoint Curve[3] = {{C.Width, 0}, {C.Width, 100}, {0, 100}};
      PolyBezierTo(DC, Curve, 3);
      CloseFigure(DC);
      EndPath(DC);
      FillPath(DC);
    }
    const std::string& Wmf = Metafile.Data();
    ASSERT_GT(Wmf.size(), 40u);
    EXPECT_EQ(U32(Wmf, 0), 0x9AC6CDD7u);
    uint16_t Sum = 0;
    for (size_t I = 0; I < 20; I += 2) Sum ^= U16(Wmf, I);
    EXPECT_EQ(U16(Wmf, 20), Sum);
    EXPECT_EQ(U16(Wmf, 14), 96 * C.Scale);              // logical units per inch
    EXPECT_EQ(U32(Wmf, 22 + 6) * 2, Wmf.size() - 22);  // file size in words
    const std::vector<Record> All = WmfRecords(Wmf);
    ASSERT_FALSE(All.empty());
    EXPECT_EQ(All.back().Type, 0u);  // end of file
    uint32_t Largest = 0;
    for (const Record& R : All) Largest = std::max(Largest, R.Size / 2);
    EXPECT_EQ(U32(Wmf, 22 + 12), Largest);
    std::vector<Record> Polygons;
    for (const Record& R : All)
      if (R.Type == 0x0538) Polygons.push_back(R);
    ASSERT_EQ(Polygons.size(), 1u);
    const size_t At = Polygons[0].At + 6;
    EXPECT_EQ(U16(Wmf, At), 1);       // one polygon
    EXPECT_GT(U16(Wmf, At + 2), 4);   // the curve became many points
    // The curve's far side lies at three quarters of the width.
    int16_t Far = 0;
    for (uint16_t I = 0; I < U16(Wmf, At + 2); ++I)
      Far = std::max(Far, static_cast<int16_t>(U16(Wmf, At + 4 + I * 4u)));
    EXPECT_NEAR(Far, 0.75 * C.Width * C.Scale, 0.02 * C.Width * C.Scale);
  }
}

TEST(MetafileGraphics, WindowsMetafileClipsToTheClipsBox) {
  struct Case {
    GdipCombineMode Mode;
    int16_t Left, Top, Right, Bottom;  // pixels
  };
  const Case Cases[] = {
      {GdipCombineMode::Intersect, 20, 10, 50, 40},
      {GdipCombineMode::Union, 0, 0, 80, 50},
      {GdipCombineMode::Exclude, 0, 0, 50, 50},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(static_cast<int>(C.Mode));
    const std::string Wmf = DrawOnMetafile(
        100, 100,
        [&](GdiPlusGraphics* G) {
          GdiPlusPath* A = RectanglePath(0, 0, 50, 50);
          GdiPlusPath* B = RectanglePath(20, 10, 80, 40);
          GdipSetClipPath(G, A, GdipCombineMode::Replace);
          GdipSetClipPath(G, B, C.Mode);
          GdiPlusBrush* Brush = nullptr;
          GdipCreateSolidFill(0xFF000000, &Brush);
          GdipFillPath(G, Brush, A);
          GdipDeleteBrush(Brush);
          GdipDeletePath(A);
          GdipDeletePath(B);
        },
        false);
    std::vector<Record> Clips;
    for (const Record& R : WmfRecords(Wmf))
      if (R.Type == 0x0416) Clips.push_back(R);
    ASSERT_EQ(Clips.size(), 1u);
    const size_t At = Clips[0].At + 6;  // bottom, right, top, left
    EXPECT_EQ(static_cast<int16_t>(U16(Wmf, At)), C.Bottom * 16);
    EXPECT_EQ(static_cast<int16_t>(U16(Wmf, At + 2)), C.Right * 16);
    EXPECT_EQ(static_cast<int16_t>(U16(Wmf, At + 4)), C.Top * 16);
    EXPECT_EQ(static_cast<int16_t>(U16(Wmf, At + 6)), C.Left * 16);
  }
}

}  // namespace

namespace {

using platform::TPoint;

// Each shape call on an enhanced metafile canvas becomes its own record, in
// sixteenths of a pixel, drawn with the canvas's pen and brush.
TEST(MetafileCanvas, ShapeCallsBecomeShapeRecords) {
  const TPoint Tri[] = {{10, 10}, {30, 10}, {20, 30}};
  const int32_t Counts[] = {3};
  struct Case {
    const char* Name;
    void (*Draw)(DeviceContext*, const TPoint*, const int32_t*);
    uint32_t Type;
    std::vector<int32_t> Fields;  // from the record's first parameter
  };
  const Case Cases[] = {
      {"rectangle", [](DeviceContext* DC, const TPoint*, const int32_t*) { Rectangle(DC, 10, 20, 30, 40); },
       EMR_RECTANGLE, {160, 320, 480, 640}},
      {"ellipse", [](DeviceContext* DC, const TPoint*, const int32_t*) { Ellipse(DC, 10, 20, 30, 40); }, EMR_ELLIPSE,
       {160, 320, 480, 640}},
      {"rounded rectangle",
       [](DeviceContext* DC, const TPoint*, const int32_t*) { RoundRect(DC, 10, 20, 30, 40, 4, 6); }, EMR_ROUNDRECT,
       {160, 320, 480, 640, 64, 96}},
      {"arc", [](DeviceContext* DC, const TPoint*, const int32_t*) { Arc(DC, 10, 20, 30, 40, 30, 30, 10, 30); },
       EMR_ARC, {160, 320, 480, 640, 480, 480, 160, 480}},
      {"chord", [](DeviceContext* DC, const TPoint*, const int32_t*) { Chord(DC, 10, 20, 30, 40, 30, 30, 10, 30); },
       EMR_CHORD, {160, 320, 480, 640, 480, 480, 160, 480}},
      {"pie", [](DeviceContext* DC, const TPoint*, const int32_t*) { Pie(DC, 10, 20, 30, 40, 30, 30, 10, 30); },
       EMR_PIE, {160, 320, 480, 640, 480, 480, 160, 480}},
      {"line", [](DeviceContext* DC, const TPoint*, const int32_t*) { DrawLine(DC, 10, 20, 30, 40); }, EMR_LINETO,
       {480, 640}},
      {"polygon", [](DeviceContext* DC, const TPoint* P, const int32_t*) { Polygon(DC, P, 3); }, EMR_POLYGON16,
       {0, 0, -1, -1, 3, 160 | 160 << 16}},
      {"polyline", [](DeviceContext* DC, const TPoint* P, const int32_t*) { Polyline(DC, P, 3); }, EMR_POLYLINE16,
       {0, 0, -1, -1, 3}},
      {"Bezier curve", [](DeviceContext* DC, const TPoint* P, const int32_t*) { PolyBezier(DC, P, 3); }, 0, {}},
      {"poly-polygon", [](DeviceContext* DC, const TPoint* P, const int32_t* C) { PolyPolygon(DC, P, 3, C, 1); },
       EMR_POLYPOLYGON16, {0, 0, -1, -1, 1, 3, 3}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMetafile Metafile;
    Metafile.SetWidth(200);
    Metafile.SetHeight(100);
    {
      TMetafileCanvas Canvas(Metafile);
      Canvas.Pen = {RGB(0, 0, 255), 3, TPenStyle::psDash};
      Canvas.Brush = {RGB(255, 0, 0), TBrushStyle::bsCross};
      C.Draw(Canvas.Handle(), Tri, Counts);
    }
    const std::string& Emf = Metafile.Data();
    CheckHeader(Emf, 200, 100);
    const std::vector<Record> All = Records(Emf);
    if (C.Type == 0) {  // three points are no whole curve
      EXPECT_TRUE(OfType(All, EMR_POLYBEZIER16).empty());
      continue;
    }
    const auto Shapes = OfType(All, C.Type);
    ASSERT_EQ(Shapes.size(), 1u);
    for (size_t I = 0; I < C.Fields.size(); ++I) EXPECT_EQ(I32(Emf, Shapes[0].At + 8 + 4 * I), C.Fields[I]) << I;
    // A dashed geometric pen three pixels wide, and a crossed hatch unless
    // the shape has no inside.
    const auto Pens = OfType(All, EMR_EXTCREATEPEN);
    ASSERT_EQ(Pens.size(), 1u);
    EXPECT_EQ(U32(Emf, Pens[0].At + 28) & 0xF000F, 0x10001u);
    EXPECT_EQ(U32(Emf, Pens[0].At + 32), 48u);
    EXPECT_EQ(U32(Emf, Pens[0].At + 40), 0xFF0000u);
    const auto Brushes = OfType(All, EMR_CREATEBRUSHINDIRECT);
    const bool Filled = C.Type != EMR_ARC && C.Type != EMR_LINETO && C.Type != EMR_POLYLINE16;
    ASSERT_EQ(Brushes.size(), Filled ? 1u : 0u);
    if (Filled) {
      EXPECT_EQ(U32(Emf, Brushes[0].At + 12), 2u);  // hatched
      EXPECT_EQ(U32(Emf, Brushes[0].At + 16), 0x0000FFu);
      EXPECT_EQ(U32(Emf, Brushes[0].At + 20), 4u);  // crossed
    }
    // The picture's bounds hold the shape and its pen.
    EXPECT_LE(I32(Emf, 8), 10);
    EXPECT_GE(I32(Emf, 16), 30);
  }
}

// A Windows metafile has shapes of its own only in part: a shape call is
// recorded as the outline and inside it paints.
TEST(MetafileCanvas, WindowsMetafileRecordsShapeCallsAsTheirOutlines) {
  TMetafile Metafile;
  Metafile.SetEnhanced(false);
  Metafile.SetWidth(200);
  Metafile.SetHeight(100);
  {
    TMetafileCanvas Canvas(Metafile);
    Canvas.Brush = {RGB(255, 0, 0), TBrushStyle::bsSolid};
    Ellipse(Canvas.Handle(), 10, 20, 30, 40);
  }
  std::vector<uint32_t> Types;
  for (const Record& R : WmfRecords(Metafile.Data())) Types.push_back(R.Type);
  EXPECT_EQ(std::count(Types.begin(), Types.end(), 0x0538u), 1) << "the inside";
  EXPECT_EQ(std::count(Types.begin(), Types.end(), 0x0324u), 1) << "the outline";
}

// A picture's record names the rectangle it covers, in device pixels; one
// with transparent pixels keeps its alpha.
TEST(MetafileCanvas, PicturesNameTheirRectangle) {
  for (const bool Transparent : {false, true}) {
    TMetafile Metafile;
    Metafile.SetWidth(200);
    Metafile.SetHeight(100);
    {
      TMetafileCanvas Canvas(Metafile);
      Bitmap Picture;
      std::string Error;
      Picture.SetSize(4, 2, Transparent ? TPixelFormat::pf32bit : TPixelFormat::pf24bit, Error);
      for (int32_t Y = 0; Y < 2; ++Y)
        for (int32_t X = 0; X < 4; ++X) Picture.SetPixel(X, Y, clRed, X == 0 ? 0 : 255);
      Canvas.StretchDraw({10, 20, 50, 40}, Picture);
    }
    const std::string& Emf = Metafile.Data();
    const auto Pictures = OfType(Records(Emf), Transparent ? EMR_ALPHABLEND : EMR_STRETCHDIBITS);
    ASSERT_EQ(Pictures.size(), 1u) << Transparent;
    for (size_t I = 0; I < 4; ++I) EXPECT_EQ(I32(Emf, Pictures[0].At + 8 + 4 * I), (std::vector{10, 20, 50, 40})[I]);
  }
}

}  // namespace
