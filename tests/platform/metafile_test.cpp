// Recording metafiles: what a metafile canvas and a graphics object over a
// metafile write, read back record by record with a minimal parse.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/codecs/png_codec.h"
#include "platform/drawing/emf_format.h"
#include "platform/drawing/emf_writer.h"
#include "platform/drawing/gdi_shapes.h"
#include "platform/drawing/gdiplus.h"
#include "platform/drawing/metafile.h"
#include "platform/drawing/text_extent.h"
#include "platform/runtime/stream.h"
#include "tests/support/bytes.h"

namespace {

using namespace platform;

// Multi-byte fields are read at byte offsets into the string. I32 takes the same four bytes as U32
// and reads them as signed, so 0xFFFFFFFF comes back as -1, which the checks for empty bounds
// need.
uint32_t U32(const std::string& D, size_t At) { return testsupport::LittleU32(D, At); }
uint16_t U16(const std::string& D, size_t At) { return testsupport::LittleU16(D, At); }
int32_t I32(const std::string& D, size_t At) { return static_cast<int32_t>(U32(D, At)); }

// One record of either metafile format. Size is in bytes for both, since WmfRecords doubles the
// word count before storing it. Parameters start at At + 8 in an enhanced metafile and at At + 6
// in a Windows metafile.
struct Record {
  uint32_t Type;
  size_t At;  // offset of the record
  uint32_t Size;
};

// Every record of an enhanced metafile; fails the test on a size that does
// not tile the file.
std::vector<Record> Records(const std::string& Emf) {
  std::vector<Record> out;
  for (size_t at = 0; at + 8 <= Emf.size();) {
    const uint32_t size = U32(Emf, at + 4);
    EXPECT_EQ(size % 4, 0u);
    EXPECT_GE(size, 8u);
    // The expectations above only note a failure and carry on, so the walk has to stop here: a
    // size of 0 would never advance at, and a size past the end would make later reads leave the
    // string.
    if (size < 8 || at + size > Emf.size()) {
      ADD_FAILURE() << "record past the end at " << at;
      break;
    }
    out.push_back({U32(Emf, at), at, size});
    at += size;
  }
  return out;
}

// The result holds copies in file order, so index 0 is the first one written and the list stays
// valid after All is gone. Callers rely on that when they pass a temporary from Records.
std::vector<Record> OfType(const std::vector<Record>& All, uint32_t Type) {
  std::vector<Record> out;
  for (const Record& r : All)
    if (r.Type == Type) out.push_back(r);
  return out;
}

// The header's promises hold: size, record count, handles, end of file.
void CheckHeader(const std::string& Emf, int32_t Width, int32_t Height) {
  // A failed ASSERT returns from this helper only, and the calling test runs on. Tests therefore
  // make their own size checks before they index a record.
  const std::vector<Record> all = Records(Emf);
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all.front().Type, EMR_HEADER);
  EXPECT_EQ(U32(Emf, 40), ENHMETA_SIGNATURE);
  EXPECT_EQ(U32(Emf, 48), Emf.size());
  EXPECT_EQ(U32(Emf, 52), all.size());
  EXPECT_EQ(all.back().Type, EMR_EOF);
  // The reference device covers the picture, and its pixels and whole
  // millimetres (and micrometres) give exactly 96 pixels per inch, which
  // readers scale the picture by.
  for (const auto& [at, side] : {std::pair<size_t, int32_t>{0, Width}, std::pair<size_t, int32_t>{4, Height}}) {
    // An inch is 25.4 mm, so 96 pixels per inch means millimetres * 960 = pixels * 254. In whole
    // numbers this holds only for multiples of 480 pixels and 127 mm: 127 * 960 = 121920 = 480 *
    // 254. The products are taken in 64 bits so that large devices do not overflow.
    const int32_t pixels = I32(Emf, 72 + at), millimetres = I32(Emf, 80 + at);
    EXPECT_GE(pixels, side);
    EXPECT_EQ(int64_t{millimetres} * 960, int64_t{pixels} * 254);
    EXPECT_EQ(I32(Emf, 100 + at), millimetres * 1000);
  }
  // The frame's right edge is inclusive, hence the minus one. For a width of 200, 200 * 2540 / 96
  // = 5291.67, which rounds to 5292 and is stored as 5291.
  EXPECT_EQ(I32(Emf, 32), static_cast<int32_t>(std::nearbyint(Width * 2540.0 / 96)) - 1);  // frame, 0.01 mm
  // Every object used lies within the handle count.
  uint32_t highest = 0;
  // Stock objects have handles from ENHMETA_STOCK_OBJECT up and take no place in the table, so
  // selecting one is left out. The count is one more than the highest handle, so a picture that
  // uses no objects of its own still has a count of 1.
  for (const Record& r : all) {
    if (r.Type == EMR_CREATEBRUSHINDIRECT || r.Type == EMR_EXTCREATEPEN || r.Type == EMR_DELETEOBJECT ||
        (r.Type == EMR_SELECTOBJECT && U32(Emf, r.At + 8) < ENHMETA_STOCK_OBJECT))
      highest = std::max(highest, U32(Emf, r.At + 8));
  }
  EXPECT_EQ(U16(Emf, 56), highest + 1);
}

// Declared ahead of its definition because the text test reads Windows metafile records too.
std::vector<Record> WmfRecords(const std::string& Wmf);

// Leaves a finished rectangular path on DC for the paint call that follows. Three sides are drawn
// and CloseFigure supplies the fourth, which joins the last corner like the others. The tests
// build a new path before each paint.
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
  TMetafile metafile;
  metafile.SetWidth(200);
  metafile.SetHeight(100);
  {
    // The canvas has a block of its own so that it is destroyed before Data is read. The other
    // canvas tests keep the same order.
    TMetafileCanvas canvas(metafile);
    DeviceContext* dc = canvas.Handle();
    canvas.Brush = {RGB(255, 0, 0), TBrushStyle::bsSolid};
    canvas.Pen = {RGB(0, 0, 255), 3, TPenStyle::psSolid};
    AddRectangle(dc, 10, 20, 30, 40);
    StrokeAndFillPath(dc);
    AddRectangle(dc, 50, 20, 60, 90);
    FillPath(dc);  // same brush again: no new one
    canvas.Brush.Color = RGB(0, 255, 0);
    AddRectangle(dc, 5, 5, 6, 6);
    FillPath(dc);
  }
  const std::string& emf = metafile.Data();
  CheckHeader(emf, 200, 100);
  const std::vector<Record> all = Records(emf);
  const auto brushes = OfType(all, EMR_CREATEBRUSHINDIRECT);
  ASSERT_EQ(brushes.size(), 2u);
  EXPECT_EQ(U32(emf, brushes[0].At + 16), RGB(255, 0, 0));
  EXPECT_EQ(U32(emf, brushes[1].At + 16), RGB(0, 255, 0));
  // The first brush goes once the second is selected.
  const auto deleted = OfType(all, EMR_DELETEOBJECT);
  // One delete record in the whole file means that neither the pen nor the second brush gets one,
  // and that the repeated fill did not replace the first brush.
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(U32(emf, deleted[0].At + 8), U32(emf, brushes[0].At + 8));
  const auto pens = OfType(all, EMR_EXTCREATEPEN);
  ASSERT_EQ(pens.size(), 1u);
  // The pen's type sits in bits 16 to 19 of its style word; the mask leaves out the dash, cap and
  // join bits.
  EXPECT_EQ(U32(emf, pens[0].At + 28) & 0x000F0000u, 0x00010000u);  // geometric
  EXPECT_EQ(U32(emf, pens[0].At + 32), 3u * 16);                    // width in sixteenths of a pixel
  EXPECT_EQ(U32(emf, pens[0].At + 40), RGB(0, 0, 255));
  // StrokeAndFillPath counts on both sides. It gives one of the three fills, beside the two
  // FillPath calls, and the only stroke.
  EXPECT_EQ(OfType(all, EMR_FILLPATH).size(), 3u);
  EXPECT_EQ(OfType(all, EMR_STROKEPATH).size(), 1u);
  // Bounds: every painted pixel, the pen's half width around the stroke.
  EXPECT_EQ(I32(emf, 8), 5);
  // Bounds are in pixels, not sixteenths. The green square at 5,5 sets left and top, and the
  // rectangle from 50,20 to 60,90 sets right and bottom. The stroked one, with a pen of 3, reaches
  // from 8.5 to 31.5 across and from 18.5 to 41.5 down, so it moves no edge.
  EXPECT_EQ(I32(emf, 12), 5);
  EXPECT_EQ(I32(emf, 16), 60);
  EXPECT_EQ(I32(emf, 20), 90);
}

TEST(MetafileCanvas, RecordsTextInItsFont) {
  const std::u16string text = u"Hé!";
  TFont font;
  font.Name = "Arial";
  font.SetHeight(-20);
  font.Style.Include(TFontStyle::fsBold);
  font.Color = RGB(0, 128, 0);
  // The same two lines of text go into both formats, so one font and one measured width check two
  // quite different record layouts.
  for (bool enhanced : {true, false}) {
    SCOPED_TRACE(enhanced);
    TMetafile metafile;
    metafile.SetEnhanced(enhanced);
    metafile.SetWidth(200);
    metafile.SetHeight(100);
    {
      TMetafileCanvas canvas(metafile);
      canvas.Font = font;
      canvas.TextOut(10, 20, text);
      canvas.TextOut(10, 50, text);  // the same font again: no new one
    }
    const std::string& d = metafile.Data();
    // The measured width is in pixels. The recorded spacings of the three characters must add up
    // to 16 times this in either format, however the rounding is spread among them.
    const int32_t advance = TextExtent(font, text).cx;
    if (enhanced) {
      CheckHeader(d, 200, 100);
      const std::vector<Record> all = Records(d);
      const auto fonts = OfType(all, EMR_EXTCREATEFONTINDIRECTW);
      ASSERT_EQ(fonts.size(), 1u);
      EXPECT_EQ(I32(d, fonts[0].At + 12), -20 * 16);  // height, in sixteenths of a pixel
      EXPECT_EQ(I32(d, fonts[0].At + 28), 700);       // bold
      // The face name is UTF-16, two bytes a letter, so five letters take ten bytes. The explicit
      // length is needed because the literal has zeros inside and would otherwise end after the
      // first letter.
      EXPECT_EQ(d.substr(fonts[0].At + 40, 10), std::string("A\0r\0i\0a\0l\0", 10));
      EXPECT_EQ(U32(d, OfType(all, EMR_SETTEXTCOLOR).at(0).At + 8), RGB(0, 128, 0));
      const auto texts = OfType(all, EMR_EXTTEXTOUTW);
      ASSERT_EQ(texts.size(), 2u);
      const size_t at = texts[0].At;
      EXPECT_EQ(I32(d, at + 36), 10 * 16);
      EXPECT_EQ(I32(d, at + 40), 20 * 16);
      EXPECT_EQ(U32(d, at + 44), 3u);
      // The word at 48 is the string's offset and the one at 72 that of the spacings, both counted
      // from the start of the record and not of the file. The second character is two bytes into
      // the string.
      const size_t string = at + U32(d, at + 48);
      EXPECT_EQ(U16(d, string + 2), u'é');
      int32_t sum = 0;
      for (size_t i = 0; i < 3; ++i) sum += I32(d, at + U32(d, at + 72) + i * 4);
      EXPECT_EQ(sum, advance * 16);
    } else {
      const std::vector<Record> all = WmfRecords(d);
      std::vector<Record> texts;
      for (const Record& r : all)
        if (r.Type == 0x0A32) texts.push_back(r);
      ASSERT_EQ(texts.size(), 2u);
      // Parameters begin six bytes in, after the 32-bit size and the 16-bit type. The vertical
      // position comes before the horizontal one, the reverse of the enhanced record.
      const size_t at = texts[0].At + 6;
      EXPECT_EQ(static_cast<int16_t>(U16(d, at)), 20 * 16);
      EXPECT_EQ(static_cast<int16_t>(U16(d, at + 2)), 10 * 16);
      EXPECT_EQ(U16(d, at + 4), 3);
      EXPECT_EQ(d.substr(at + 8, 3), "H\xE9!");  // code page 1252
      int32_t sum = 0;
      // The three bytes of text at 8 are padded to four to end on a 16-bit boundary, so the
      // spacings start at 12. Each takes 16 bits here instead of 32.
      for (size_t i = 0; i < 3; ++i) sum += static_cast<int16_t>(U16(d, at + 12 + i * 2));
      EXPECT_EQ(sum, advance * 16);
    }
  }
}

TEST(MetafileCanvas, MapsSixteenthsOfAPixelOntoThePicture) {
  TMetafile metafile;
  metafile.SetWidth(300);
  metafile.SetHeight(150);
  { TMetafileCanvas canvas(metafile); }
  const std::string& emf = metafile.Data();
  CheckHeader(emf, 300, 150);
  const std::vector<Record> all = Records(emf);
  ASSERT_EQ(OfType(all, EMR_SETMAPMODE).size(), 1u);
  EXPECT_EQ(U32(emf, OfType(all, EMR_SETMAPMODE)[0].At + 8), MM_ANISOTROPIC);
  // The window is 4800 logical units wide over a viewport of 300 pixels, which makes one pixel
  // sixteen units. The other enhanced metafile tests multiply pixel positions by 16 for this
  // reason.
  const Record window = OfType(all, EMR_SETWINDOWEXTEX).at(0), viewport = OfType(all, EMR_SETVIEWPORTEXTEX).at(0);
  EXPECT_EQ(I32(emf, window.At + 8), 300 * 16);
  EXPECT_EQ(I32(emf, window.At + 12), 150 * 16);
  EXPECT_EQ(I32(emf, viewport.At + 8), 300);
  EXPECT_EQ(I32(emf, viewport.At + 12), 150);
  // Nothing drawn: empty bounds.
  EXPECT_EQ(I32(emf, 16), -1);
  EXPECT_EQ(I32(emf, 20), -1);
}

// Draws with a graphics object made on a metafile canvas of Width x Height.
template <class F>
std::string DrawOnMetafile(int32_t Width, int32_t Height, F&& Body, bool Enhanced = true) {
  // Body borrows the graphics object and must not delete it. The graphics object goes first, then
  // the canvas, and only then is Data read. The result is a copy, as the metafile itself ends with
  // this call.
  TMetafile metafile;
  metafile.SetEnhanced(Enhanced);
  metafile.SetWidth(Width);
  metafile.SetHeight(Height);
  {
    TMetafileCanvas canvas(metafile);
    GdiPlusGraphics* g = nullptr;
    EXPECT_EQ(GdipCreateFromHDC(canvas.Handle(), &g), GdipStatus::Ok);
    Body(g);
    GdipDeleteGraphics(g);
  }
  return metafile.Data();
}

// The caller owns the path and frees it with GdipDeletePath. Closing the figure adds the left
// side, so a stroke goes all the way round.
GdiPlusPath* RectanglePath(float L, float T, float R, float B) {
  GdiPlusPath* p = nullptr;
  GdipCreatePath(GdipFillMode::Alternate, &p);
  GdipAddPathLine(p, L, T, R, T);
  GdipAddPathLine(p, R, T, R, B);
  GdipAddPathLine(p, R, B, L, B);
  GdipClosePathFigure(p);
  return p;
}

TEST(MetafileGraphics, PaintBecomesRecordsOrPictures) {
  struct Case {
    const char* Name;
    bool Stroke;
    uint32_t Color;       // ARGB
    uint32_t Expected;    // the record the paint becomes
    uint8_t AlphaFormat;  // of a blend: 0 a constant alpha, 1 alpha per pixel
  };
  const Case cases[] = {
      {"opaque fill", false, 0xFF336699, EMR_FILLPATH, 0},
      {"translucent fill", false, 0x80336699, EMR_ALPHABLEND, 0},
      {"invisible fill", false, 0x00336699, 0, 0},
      {"opaque stroke", true, 0xFF336699, EMR_STROKEPATH, 0},
      {"translucent stroke", true, 0x80336699, EMR_ALPHABLEND, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string emf = DrawOnMetafile(100, 100, [&](GdiPlusGraphics* G) {
      GdiPlusPath* path = RectanglePath(10, 10, 50, 30);
      if (c.Stroke) {
        GdiPlusPen* pen = nullptr;
        GdipCreatePen1(c.Color, 2, GdipUnit::Pixel, &pen);
        EXPECT_EQ(GdipDrawPath(G, pen, path), GdipStatus::Ok);
        GdipDeletePen(pen);
      } else {
        GdiPlusBrush* brush = nullptr;
        GdipCreateSolidFill(c.Color, &brush);
        EXPECT_EQ(GdipFillPath(G, brush, path), GdipStatus::Ok);
        GdipDeleteBrush(brush);
      }
      GdipDeletePath(path);
    });
    CheckHeader(emf, 100, 100);
    const std::vector<Record> all = Records(emf);
    // Each type is counted, not just the expected one, so a paint that left two kinds of record
    // would fail. An Expected of 0 equals none of the three types, so the invisible fill has to
    // leave none of them.
    for (uint32_t type : {EMR_FILLPATH, EMR_STROKEPATH, EMR_ALPHABLEND})
      EXPECT_EQ(OfType(all, type).size(), type == c.Expected ? 1u : 0u) << type;
    const auto blends = OfType(all, EMR_ALPHABLEND);
    if (blends.empty()) continue;
    const size_t at = blends[0].At;
    // The blend function is four bytes at 40, with the constant alpha third and the alpha format
    // fourth. The casts matter because char may be signed, and 0x80 would then compare as -128.
    EXPECT_EQ(static_cast<uint8_t>(emf[at + 43]), c.AlphaFormat);
    if (c.AlphaFormat == 0) {
      // One pixel of the colour, blended at the colour's alpha within the path.
      EXPECT_EQ(static_cast<uint8_t>(emf[at + 42]), 0x80);
      // Position and size of the target, in sixteenths: the path runs from 10 to 50 across and
      // from 10 to 30 down, so the size is 40 by 20 pixels.
      EXPECT_EQ(I32(emf, at + 24), 10 * 16);
      EXPECT_EQ(I32(emf, at + 32), 40 * 16);
      EXPECT_EQ(I32(emf, at + 36), 20 * 16);
      // The pixel is stored as blue, green, red, so a little-endian read gives 0x336699 in the low
      // three bytes. The mask drops the fourth byte, which is not colour.
      EXPECT_EQ(U32(emf, at + U32(emf, at + 92)) & 0xFFFFFF, 0x336699u);
      // The clip to the path has to lie between the save and the restore. Outside that pair it
      // would go on limiting whatever is painted later.
      std::vector<uint32_t> around;
      for (const Record& r : all)
        if (r.Type == EMR_SAVEDC || r.Type == EMR_SELECTCLIPPATH || r.Type == EMR_ALPHABLEND || r.Type == EMR_RESTOREDC)
          around.push_back(r.Type);
      EXPECT_EQ(around, (std::vector<uint32_t>{EMR_SAVEDC, EMR_SELECTCLIPPATH, EMR_ALPHABLEND, EMR_RESTOREDC}));
    } else {
      // The covered area as a picture of its own with alpha per pixel.
      EXPECT_EQ(U16(emf, at + U32(emf, at + 84) + 14), 32);
      // At least 40 pixels, not exactly 40, because a pen of 2 reaches one pixel beyond the path
      // on either side.
      EXPECT_GE(I32(emf, at + 32), 40 * 16);
    }
  }
}

TEST(MetafileGraphics, PicturesAreRecordedUpright) {
  // A 4 x 2 picture, its left column red and the rest blue.
  struct Case {
    const char* Name;
    // Where the picture's top-left, top-right and bottom-left corners go; the fourth corner
    // follows from these. In the mirrored case top-left lands at x = 50 and top-right at 10, so
    // the blue side comes first.
    GdipPointF Points[3];
    uint32_t Record;
    int32_t Width, Height;  // of the recorded picture
    int32_t X, Y, W, H;     // where it goes, in pixels
    uint32_t TopLeft;       // the recorded picture's top-left pixel, ARGB
  };
  // In the quarter turn the picture's rows run downwards from 50,10 to 50,50, so 4 x 2 pixels
  // become 2 x 4. In the eighth turn the fourth corner is 50 + 20 - 30 = 40 across and 30 + 20 -
  // 10 = 40 down, so the box runs from 20,10 to 50,40. Its top-left pixel lies outside the turned
  // picture and is transparent.
  const Case cases[] = {
      {"upright", {{10, 20}, {50, 20}, {10, 40}}, EMR_STRETCHDIBITS, 4, 2, 10, 20, 40, 20, 0xFFFF0000},
      {"mirrored", {{50, 20}, {10, 20}, {50, 40}}, EMR_STRETCHDIBITS, 4, 2, 10, 20, 40, 20, 0xFF0000FF},
      // A quarter turn clockwise: the left column becomes the top row.
      {"quarter turn", {{50, 10}, {50, 50}, {30, 10}}, EMR_STRETCHDIBITS, 2, 4, 30, 10, 20, 40, 0xFFFF0000},
      // Any other turn is rendered into its box, transparent around it.
      {"eighth turn", {{30, 10}, {50, 30}, {20, 20}}, EMR_ALPHABLEND, 30, 30, 20, 10, 30, 30, 0x00000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string emf = DrawOnMetafile(100, 100, [&](GdiPlusGraphics* G) {
      // Two rows of four pixels, 16 bytes each, so indexes 0 and 4 are the left column. The vector
      // outlives the image made over its memory, which is disposed within the same call.
      std::vector<uint32_t> pixels(8, 0xFF0000FF);
      pixels[0] = pixels[4] = 0xFFFF0000;
      GdiPlusImage* image = nullptr;
      GdipCreateBitmapFromScan0(4, 2, 16, GdipPixelFormat::Format32bppARGB,
                                reinterpret_cast<const uint8_t*>(pixels.data()), &image);
      EXPECT_EQ(GdipDrawImagePoints(G, image, c.Points, 3), GdipStatus::Ok);
      GdipDisposeImage(image);
    });
    CheckHeader(emf, 100, 100);
    const std::vector<Record> all = Records(emf);
    // Turned pictures have their pixels rearranged or rendered before they are recorded, so no
    // transform record may appear.
    EXPECT_EQ(OfType(all, EMR_SETWORLDTRANSFORM).size(), 0u);
    const auto pictures = OfType(all, c.Record);
    ASSERT_EQ(pictures.size(), 1u);
    const size_t at = pictures[0].At;
    const bool stretch = c.Record == EMR_STRETCHDIBITS;
    // The two picture records keep the same things at different places: the bitmap header's offset
    // is at 48 or 84, the offset of the pixels at 56 or 92, and the target size at 72 or 32. Both
    // offsets count from the start of the record.
    const size_t info = at + U32(emf, at + (stretch ? 48 : 84));
    EXPECT_EQ(I32(emf, info + 4), c.Width);
    EXPECT_EQ(I32(emf, info + 8), c.Height);  // bottom-up rows
    EXPECT_EQ(I32(emf, at + 24), c.X * 16);
    EXPECT_EQ(I32(emf, at + 28), c.Y * 16);
    EXPECT_EQ(I32(emf, at + (stretch ? 72 : 32)), c.W * 16);
    EXPECT_EQ(I32(emf, at + (stretch ? 76 : 36)), c.H * 16);
    // The top row is the last one stored.
    const size_t bits = at + U32(emf, at + (stretch ? 56 : 92));
    // Rows of 24-bit pixels are padded to a multiple of four bytes: 4 pixels take 12 bytes as they
    // are, while 2 pixels take 6 and are padded to 8. Rows of 32-bit pixels need no padding.
    const size_t stride = stretch ? (c.Width * 3 + 3) / 4 * 4 : c.Width * 4;
    const size_t top = bits + stride * (c.Height - 1);
    uint32_t pixel = static_cast<uint8_t>(emf[top + 2]) << 16 | static_cast<uint8_t>(emf[top + 1]) << 8 |
                     static_cast<uint8_t>(emf[top]);
    // A 24-bit picture stores no alpha, so it is filled in as opaque here to let both kinds be
    // compared with an ARGB value.
    pixel |= stretch ? 0xFF000000u : static_cast<uint32_t>(static_cast<uint8_t>(emf[top + 3])) << 24;
    EXPECT_EQ(pixel, c.TopLeft);
  }
}

TEST(MetafileGraphics, ClipIsRebuiltBeforeThePaintItApplies) {
  const std::string emf = DrawOnMetafile(100, 100, [&](GdiPlusGraphics* G) {
    GdiPlusPath* clip = RectanglePath(0, 0, 50, 50);
    GdipSetClipPath(G, clip, GdipCombineMode::Intersect);
    // The clip path is deleted before anything is painted, so the clip recorded below cannot
    // depend on the caller's path still being there.
    GdipDeletePath(clip);
    GdiPlusBrush* brush = nullptr;
    GdipCreateSolidFill(0xFF000000, &brush);
    GdiPlusPath* path = RectanglePath(10, 10, 90, 90);
    GdipFillPath(G, brush, path);
    GdipFillPath(G, brush, path);      // the clip is not recorded twice
    GdipGraphicsClear(G, 0xFFFFFFFF);  // clears everything, then the clip is back
    GdipFillPath(G, brush, path);
    GdipDeletePath(path);
    GdipDeleteBrush(brush);
  });
  const std::vector<Record> all = Records(emf);
  std::vector<uint32_t> order;
  for (const Record& r : all)
    if (r.Type == EMR_EXTSELECTCLIPRGN || r.Type == EMR_SELECTCLIPPATH || r.Type == EMR_FILLPATH)
      order.push_back(r.Type);
  // Three groups: the clip region is reset, the clip path applied and two fills share it; the
  // reset and the single fill are the clear, which must cover the whole picture; then reset and
  // clip path come again before the last fill.
  EXPECT_EQ(order, (std::vector<uint32_t>{EMR_EXTSELECTCLIPRGN, EMR_SELECTCLIPPATH, EMR_FILLPATH, EMR_FILLPATH,
                                          EMR_EXTSELECTCLIPRGN, EMR_FILLPATH, EMR_EXTSELECTCLIPRGN, EMR_SELECTCLIPPATH,
                                          EMR_FILLPATH}));
  EXPECT_EQ(U32(emf, OfType(all, EMR_SELECTCLIPPATH)[0].At + 8), 1u);  // intersect
}

TEST(MetafileGraphics, AbsurdPicturesAreRefused) {
  // A gradient over a huge picture would need more pixels than a record may hold.
  const std::string emf = DrawOnMetafile(32767, 32767, [&](GdiPlusGraphics* G) {
    const GdipPointF a{0, 0}, b{32767, 0};
    GdiPlusBrush* brush = nullptr;
    GdipCreateLineBrush(&a, &b, 0xFF000000, 0xFFFFFFFF, GdipWrapMode::Tile, &brush);
    GdiPlusPath* path = RectanglePath(0, 0, 32767, 32767);
    // The picture has 32767 * 32767 = 1073676289 pixels, about 4.29 billion bytes at four bytes
    // each. The fill has to report this as an error, and the header check after the drawing shows
    // that the file stays well formed.
    EXPECT_EQ(GdipFillPath(G, brush, path), GdipStatus::ValueOverflow);
    GdipDeletePath(path);
    GdipDeleteBrush(brush);
    // Masks are not made on a metafile: shapes stay paths.
    GdiPlusMask* mask = nullptr;
    GdiPlusPath* small = RectanglePath(0, 0, 4, 4);
    EXPECT_EQ(GdipCreatePathMask(G, small, 0, 0, 8, 8, &mask), GdipStatus::NotImplemented);
    GdipDeletePath(small);
  });
  CheckHeader(emf, 32767, 32767);
  // Frames too large for a picture are refused as well.
  platform::TMemoryStream stream;
  GdiPlusImage* metafile = nullptr;
  // One frame is too wide, one is empty, and the last has a width that no 32-bit integer holds,
  // for which a plain conversion from float would be undefined.
  const GdipRectF frames[] = {{0, 0, 40000, 10}, {0, 0, 0, 10}, {0, 0, 1e30f, 1}};
  for (const GdipRectF& f : frames)
    EXPECT_EQ(GdipRecordMetafileStream(&stream, nullptr, GdipEmfType::EmfPlusOnly, &f, GdipMetafileFrameUnit::Pixel,
                                       nullptr, &metafile),
              GdipStatus::InvalidParameter);
}

// The EMF+ records inside the comment records of an EMF+ metafile.
struct PlusRecord {
  // Data leaves out the twelve bytes of type, flags, size and data size, so offsets into it start
  // at the record's own content.
  uint16_t Type, Flags;
  std::string Data;
};

std::vector<PlusRecord> PlusRecords(const std::string& Emf) {
  std::vector<PlusRecord> out;
  for (const Record& r : OfType(Records(Emf), EMR_GDICOMMENT)) {
    EXPECT_EQ(U32(Emf, r.At + 12), EMR_COMMENT_EMFPLUS);
    // The byte count at 8 starts after itself and includes the four-byte identifier at 12, so the
    // content ends at 12 plus the count. The first EMF+ record follows the identifier at 16, and
    // one comment may hold several.
    const size_t end = r.At + 12 + U32(Emf, r.At + 8);
    for (size_t at = r.At + 16; at + 12 <= end;) {
      const uint32_t size = U32(Emf, at + 4), dataSize = U32(Emf, at + 8);
      EXPECT_EQ(size, dataSize + 12);
      // As in Records, a size below the header's twelve bytes could keep the loop in place for
      // good, so the walk of this comment ends here.
      if (size < 12 || at + size > end) {
        ADD_FAILURE() << "EMF+ record past its comment";
        break;
      }
      out.push_back({U16(Emf, at), U16(Emf, at + 2), Emf.substr(at + 12, dataSize)});
      at += size;
    }
  }
  return out;
}

TEST(MetafileRecording, EmfPlusKeepsAlphaAndPictures) {
  // The stream has to outlive the metafile, because its content arrives only when the metafile is
  // disposed near the end of the test.
  TMemoryStream stream;
  GdiPlusImage* metafile = nullptr;
  const GdipRectF frame{0, 0, 120, 80};
  ASSERT_EQ(GdipRecordMetafileStream(&stream, nullptr, GdipEmfType::EmfPlusOnly, &frame, GdipMetafileFrameUnit::Pixel,
                                     nullptr, &metafile),
            GdipStatus::Ok);
  GdiPlusGraphics* g = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(metafile, &g), GdipStatus::Ok);
  GdiPlusBrush* brush = nullptr;
  GdipCreateSolidFill(0x80102030, &brush);
  GdiPlusPath* path = RectanglePath(1, 2, 3, 4);
  GdipFillPath(g, brush, path);
  GdiPlusPen* pen = nullptr;
  GdipCreatePen1(0xFF00FF00, 2, GdipUnit::Pixel, &pen);
  GdipDrawPath(g, pen, path);
  // A picture big enough to be defined in pieces.
  GdiPlusImage* image = nullptr;
  std::vector<uint32_t> noise(300 * 300);
  // The multiplier scatters the colours so that PNG finds little to compress. The picture's 360000
  // bytes then stay large enough to need more than one piece. The top byte is forced to 0xFF,
  // which makes each pixel opaque.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  GdipCreateBitmapFromScan0(300, 300, 1200, GdipPixelFormat::Format32bppARGB,
                            reinterpret_cast<const uint8_t*>(noise.data()), &image);
  GdipDrawImageRect(g, image, 10, 10, 30, 30);
  GdipDisposeImage(image);
  GdipDeletePen(pen);
  GdipDeletePath(path);
  GdipDeleteBrush(brush);
  GdipDeleteGraphics(g);
  EXPECT_EQ(stream.GetSize(), 0);  // written when the metafile is disposed
  ASSERT_EQ(GdipDisposeImage(metafile), GdipStatus::Ok);
  const std::string emf = stream.Data();
  CheckHeader(emf, 120, 80);
  // Nothing but comments between the header and the end.
  const std::vector<Record> all = Records(emf);
  EXPECT_EQ(OfType(all, EMR_GDICOMMENT).size() + 2, all.size());
  const std::vector<PlusRecord> plus = PlusRecords(emf);
  ASSERT_GE(plus.size(), 2u);
  EXPECT_EQ(plus.front().Type, 0x4001);  // header
  EXPECT_EQ(plus.back().Type, 0x4002);   // end of file
  // The map points into plus, which must not change while the map is in use. Looking up a type
  // that was never recorded gives an empty list, so the size checks fail cleanly.
  std::map<uint16_t, std::vector<const PlusRecord*>> byType;
  for (const PlusRecord& r : plus) byType[r.Type].push_back(&r);
  ASSERT_EQ(byType[0x4014].size(), 1u);  // fill: the colour itself, alpha kept
  EXPECT_EQ(byType[0x4014][0]->Flags & 0x8000, 0x8000);
  EXPECT_EQ(U32(byType[0x4014][0]->Data, 0), 0x80102030u);
  EXPECT_EQ(byType[0x4015].size(), 1u);  // stroke
  ASSERT_EQ(byType[0x401B].size(), 1u);  // picture
  // The picture's object, put together from its pieces, holds a PNG file.
  const uint8_t imageId = byType[0x401B][0]->Flags & 0xFF;
  // Each piece starts with the whole object's size.
  std::string object;
  size_t pieces = 0;
  for (const PlusRecord* r : byType[0x4008]) {
    // The low byte of an object's flags is its slot and bits 8 to 14 its kind, where 5 is an
    // image. Both are compared, since pens and other objects are defined through the same record
    // type.
    if ((r->Flags & 0xFF) != imageId || ((r->Flags >> 8) & 0x7F) != 5) continue;
    ++pieces;
    object += r->Data.substr(4);
    // The top bit marks a piece that has more to follow, so the total is compared only at the last
    // one. The total is rounded up to a multiple of four, as the pieces are: 10 bytes would count
    // as 12.
    if ((r->Flags & 0x8000) == 0) {
      EXPECT_EQ((U32(r->Data, 0) + 3) / 4 * 4, object.size());  // the pieces, padded
    }
  }
  EXPECT_GT(pieces, 1u);
  ASSERT_GT(object.size(), 28u);
  // Seven 32-bit fields, 28 bytes in all, come before the PNG data. The last of them, at 24, tells
  // compressed data from plain pixels.
  EXPECT_EQ(U32(object, 24), 1u);  // compressed
  Bitmap decoded;
  std::string error;
  ASSERT_TRUE(DecodePNG(std::string_view(object).substr(28), decoded, error)) << error;
  EXPECT_EQ(decoded.Width(), 300);
  EXPECT_EQ(decoded.Height(), 300);
}

TEST(MetafileRecording, ToAFileWithGdiRecords) {
  // The process number keeps test runs at the same time from writing to one another's file.
  const auto path = std::filesystem::temp_directory_path() / ("docovia_record_" + std::to_string(getpid()) + ".emf");
  GdiPlusImage* metafile = nullptr;
  const GdipRectF frame{0, 0, 1, 0.5f};  // inches: 96 x 48 pixels
  ASSERT_EQ(GdipRecordMetafileFileName(path.u16string().c_str(), nullptr, GdipEmfType::EmfOnly, &frame,
                                       GdipMetafileFrameUnit::Inch, nullptr, &metafile),
            GdipStatus::Ok);
  GdiPlusGraphics* g = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(metafile, &g), GdipStatus::Ok);
  GdipGraphicsClear(g, 0xFFFFFFFF);
  GdipDeleteGraphics(g);
  ASSERT_EQ(GdipDisposeImage(metafile), GdipStatus::Ok);
  // Opened only after the metafile is disposed, when the file has been written.
  std::ifstream in(path, std::ios::binary);
  const std::string emf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Removed before its content is checked, so a failed check leaves no file behind.
  std::filesystem::remove(path);
  CheckHeader(emf, 96, 48);
  EXPECT_EQ(OfType(Records(emf), EMR_FILLPATH).size(), 1u);
  EXPECT_EQ(OfType(Records(emf), EMR_GDICOMMENT).size(), 0u);
}

TEST(MetafileRecording, APictureLargerThanTheFrameHoldsGetsTheLargestFrame) {
  struct Case {
    TEmfHeaderForm Form;
    int32_t Side;
    uint32_t Frame;  // the frame's right edge, hundredths of a millimetre
  };
  // 96 pixels are one inch, 2540 hundredths of a millimetre; the extended form stores the
  // inclusive edge 2539 and the plain form 2540. For 100000000 pixels the edge would be about
  // 2645833333, beyond INT32_MAX, so the largest value takes its place. The plain form's field is
  // unsigned and stops at UINT32_MAX.
  const Case cases[] = {
      {TEmfHeaderForm::Extended, 96, 2539},
      {TEmfHeaderForm::Extended, 100000000, INT32_MAX - 1},
      {TEmfHeaderForm::Extended, INT32_MAX, INT32_MAX - 1},
      {TEmfHeaderForm::Plain, 96, 2540},
      {TEmfHeaderForm::Plain, INT32_MAX, UINT32_MAX},
  };
  for (const Case& c : cases) {
    TEmfWriter writer(c.Side, 10, c.Form);
    const std::string emf = writer.Finish();
    EXPECT_EQ(U32(emf, 32), c.Frame) << c.Side;
    // The reference device, in pixels.
    if (c.Form == TEmfHeaderForm::Extended) {
      // Read as signed, so a device size that had wrapped round for the largest side would show up
      // as negative.
      EXPECT_GT(I32(emf, 72), 0) << c.Side;
    }
  }
}

// Records of a Windows metafile after its placeable header and header.
std::vector<Record> WmfRecords(const std::string& Wmf) {
  std::vector<Record> out;
  // The placeable header takes 22 bytes and the metafile header 18. Sizes are counted in 16-bit
  // words, and a record is at least three: two for the size and one for the type.
  for (size_t at = 22 + 18; at + 6 <= Wmf.size();) {
    const uint32_t words = U32(Wmf, at);
    if (words < 3 || at + words * 2 > Wmf.size()) {
      ADD_FAILURE() << "record past the end at " << at;
      break;
    }
    out.push_back({U16(Wmf, at + 4), at, words * 2});
    at += words * 2;
  }
  return out;
}

TEST(MetafileCanvas, WindowsMetafileFlattensCurvesWithinSixteenBits) {
  struct Case {
    int32_t Width;
    int32_t Scale;  // logical units per pixel
  };
  // Coordinates must fit in 16 signed bits, up to 32767. A width of 200 at 16 gives 3200; 3000 at
  // 16 would give 48000, so it drops to 8 and 24000; 30000 fits only at 1, as 2 would already give
  // 60000.
  for (const Case c : {Case{200, 16}, Case{3000, 8}, Case{30000, 1}}) {
    SCOPED_TRACE(c.Width);
    TMetafile metafile;
    metafile.SetEnhanced(false);
    metafile.SetWidth(c.Width);
    metafile.SetHeight(100);
    {
      TMetafileCanvas canvas(metafile);
      DeviceContext* dc = canvas.Handle();
      BeginPath(dc);
      MoveToEx(dc, 0, 0, nullptr);
      const TPoint curve[3] = {{c.Width, 0}, {c.Width, 100}, {0, 100}};
      PolyBezierTo(dc, curve, 3);
      CloseFigure(dc);
      EndPath(dc);
      FillPath(dc);
    }
    const std::string& wmf = metafile.Data();
    ASSERT_GT(wmf.size(), 40u);
    EXPECT_EQ(U32(wmf, 0), 0x9AC6CDD7u);
    // The checksum is the exclusive or of the ten words before it, not a sum, and is stored as the
    // eleventh word at 20.
    uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2) sum ^= U16(wmf, i);
    EXPECT_EQ(U16(wmf, 20), sum);
    EXPECT_EQ(U16(wmf, 14), 96 * c.Scale);             // logical units per inch
    // The size leaves out the 22 bytes of the placeable header, which stands in front of the
    // metafile proper.
    EXPECT_EQ(U32(wmf, 22 + 6) * 2, wmf.size() - 22);  // file size in words
    const std::vector<Record> all = WmfRecords(wmf);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().Type, 0u);  // end of file
    // The header holds the length of the longest record in words, so the byte sizes from
    // WmfRecords are halved again.
    uint32_t largest = 0;
    for (const Record& r : all) largest = std::max(largest, r.Size / 2);
    EXPECT_EQ(U32(wmf, 22 + 12), largest);
    std::vector<Record> polygons;
    for (const Record& r : all)
      if (r.Type == 0x0538) polygons.push_back(r);
    ASSERT_EQ(polygons.size(), 1u);
    const size_t at = polygons[0].At + 6;
    EXPECT_EQ(U16(wmf, at), 1);      // one polygon
    EXPECT_GT(U16(wmf, at + 2), 4);  // the curve became many points
    // The curve's far side lies at three quarters of the width.
    int16_t far = 0;
    // After the polygon count and the one point count come the points, four bytes each with the
    // horizontal value first.
    for (uint16_t i = 0; i < U16(wmf, at + 2); ++i)
      far = std::max(far, static_cast<int16_t>(U16(wmf, at + 4 + i * 4u)));
    // The control points lie at 0, W, W and 0 across, which makes the curve 3t(1 - t)W, at its
    // widest 0.75 W for t = 0.5. A width of 200 at 16 units gives 2400, and the flattened curve
    // may miss that by 64.
    EXPECT_NEAR(far, 0.75 * c.Width * c.Scale, 0.02 * c.Width * c.Scale);
  }
}

TEST(MetafileGraphics, WindowsMetafileClipsToTheClipsBox) {
  struct Case {
    GdipCombineMode Mode;
    int16_t Left, Top, Right, Bottom;  // pixels
  };
  // The clips are 0,0 to 50,50 and 20,10 to 80,40. Their overlap is 20,10 to 50,40 and the box of
  // their union 0,0 to 80,50. Excluding the second leaves a shape open on the right, whose box is
  // still the whole first square.
  const Case cases[] = {
      {GdipCombineMode::Intersect, 20, 10, 50, 40},
      {GdipCombineMode::Union, 0, 0, 80, 50},
      {GdipCombineMode::Exclude, 0, 0, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    const std::string wmf = DrawOnMetafile(
        100, 100,
        [&](GdiPlusGraphics* G) {
          GdiPlusPath* a = RectanglePath(0, 0, 50, 50);
          GdiPlusPath* b = RectanglePath(20, 10, 80, 40);
          GdipSetClipPath(G, a, GdipCombineMode::Replace);
          GdipSetClipPath(G, b, c.Mode);
          GdiPlusBrush* brush = nullptr;
          GdipCreateSolidFill(0xFF000000, &brush);
          GdipFillPath(G, brush, a);
          GdipDeleteBrush(brush);
          GdipDeletePath(a);
          GdipDeletePath(b);
        },
        false);
    std::vector<Record> clips;
    for (const Record& r : WmfRecords(wmf))
      if (r.Type == 0x0416) clips.push_back(r);
    ASSERT_EQ(clips.size(), 1u);
    const size_t at = clips[0].At + 6;  // bottom, right, top, left
    EXPECT_EQ(static_cast<int16_t>(U16(wmf, at)), c.Bottom * 16);
    EXPECT_EQ(static_cast<int16_t>(U16(wmf, at + 2)), c.Right * 16);
    EXPECT_EQ(static_cast<int16_t>(U16(wmf, at + 4)), c.Top * 16);
    EXPECT_EQ(static_cast<int16_t>(U16(wmf, at + 6)), c.Left * 16);
  }
}

}  // namespace

namespace {

using platform::TPoint;

// Each shape call on an enhanced metafile canvas becomes its own record, in
// sixteenths of a pixel, drawn with the canvas's pen and brush.
TEST(MetafileCanvas, ShapeCallsBecomeShapeRecords) {
  const TPoint tri[] = {{10, 10}, {30, 10}, {20, 30}};
  const int32_t counts[] = {3};
  struct Case {
    const char* Name;
    // A plain function pointer is enough because the lambdas capture nothing. All take the same
    // points and counts, and those that need neither leave the parameters unnamed.
    void (*Draw)(DeviceContext*, const TPoint*, const int32_t*);
    uint32_t Type;
    std::vector<int32_t> Fields;  // from the record's first parameter
  };
  // Pixel values times 16, so 10, 20, 30, 40 become 160, 320, 480, 640. A line record holds only
  // its end point. The records with 16-bit points start with bounds, here empty as 0, 0, -1, -1,
  // then the counts; the polygon's first point is packed into one word, horizontal value in the
  // low half.
  const Case cases[] = {
      {"rectangle",
       [](DeviceContext* DC, const TPoint*, const int32_t*) { Rectangle(DC, 10, 20, 30, 40); },
       EMR_RECTANGLE,
       {160, 320, 480, 640}},
      {"ellipse",
       [](DeviceContext* DC, const TPoint*, const int32_t*) { Ellipse(DC, 10, 20, 30, 40); },
       EMR_ELLIPSE,
       {160, 320, 480, 640}},
      {"rounded rectangle",
       [](DeviceContext* DC, const TPoint*, const int32_t*) { RoundRect(DC, 10, 20, 30, 40, 4, 6); },
       EMR_ROUNDRECT,
       {160, 320, 480, 640, 64, 96}},
      {"arc",
       [](DeviceContext* DC, const TPoint*, const int32_t*) { Arc(DC, 10, 20, 30, 40, 30, 30, 10, 30); },
       EMR_ARC,
       {160, 320, 480, 640, 480, 480, 160, 480}},
      {"chord",
       [](DeviceContext* DC, const TPoint*, const int32_t*) { Chord(DC, 10, 20, 30, 40, 30, 30, 10, 30); },
       EMR_CHORD,
       {160, 320, 480, 640, 480, 480, 160, 480}},
      {"pie",
       [](DeviceContext* DC, const TPoint*, const int32_t*) { Pie(DC, 10, 20, 30, 40, 30, 30, 10, 30); },
       EMR_PIE,
       {160, 320, 480, 640, 480, 480, 160, 480}},
      {"line",
       [](DeviceContext* DC, const TPoint*, const int32_t*) { DrawLine(DC, 10, 20, 30, 40); },
       EMR_LINETO,
       {480, 640}},
      {"polygon",
       [](DeviceContext* DC, const TPoint* P, const int32_t*) { Polygon(DC, P, 3); },
       EMR_POLYGON16,
       {0, 0, -1, -1, 3, 160 | 160 << 16}},
      {"polyline",
       [](DeviceContext* DC, const TPoint* P, const int32_t*) { Polyline(DC, P, 3); },
       EMR_POLYLINE16,
       {0, 0, -1, -1, 3}},
      {"Bezier curve", [](DeviceContext* DC, const TPoint* P, const int32_t*) { PolyBezier(DC, P, 3); }, 0, {}},
      {"poly-polygon",
       [](DeviceContext* DC, const TPoint* P, const int32_t* C) { PolyPolygon(DC, P, 3, C, 1); },
       EMR_POLYPOLYGON16,
       {0, 0, -1, -1, 1, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMetafile metafile;
    metafile.SetWidth(200);
    metafile.SetHeight(100);
    {
      TMetafileCanvas canvas(metafile);
      canvas.Pen = {RGB(0, 0, 255), 3, TPenStyle::psDash};
      canvas.Brush = {RGB(255, 0, 0), TBrushStyle::bsCross};
      c.Draw(canvas.Handle(), tri, counts);
    }
    const std::string& emf = metafile.Data();
    CheckHeader(emf, 200, 100);
    const std::vector<Record> all = Records(emf);
    // A Bezier curve takes a start point and three more for each segment, four at least. With
    // nothing painted there is no pen or brush to look for, so the remaining checks are skipped.
    if (c.Type == 0) {  // three points are no whole curve
      EXPECT_TRUE(OfType(all, EMR_POLYBEZIER16).empty());
      continue;
    }
    const auto shapes = OfType(all, c.Type);
    ASSERT_EQ(shapes.size(), 1u);
    for (size_t i = 0; i < c.Fields.size(); ++i) EXPECT_EQ(I32(emf, shapes[0].At + 8 + 4 * i), c.Fields[i]) << i;
    // A dashed geometric pen three pixels wide, and a crossed hatch unless
    // the shape has no inside.
    const auto pens = OfType(all, EMR_EXTCREATEPEN);
    ASSERT_EQ(pens.size(), 1u);
    EXPECT_EQ(U32(emf, pens[0].At + 28) & 0xF000F, 0x10001u);
    EXPECT_EQ(U32(emf, pens[0].At + 32), 48u);
    // Colours are stored with red in the lowest byte, so the blue pen reads as 0xFF0000 and the
    // red brush as 0x0000FF.
    EXPECT_EQ(U32(emf, pens[0].At + 40), 0xFF0000u);
    const auto brushes = OfType(all, EMR_CREATEBRUSHINDIRECT);
    // Arcs, lines and polylines are only stroked, so a brush record beside one of them would be an
    // object that nothing uses.
    const bool filled = c.Type != EMR_ARC && c.Type != EMR_LINETO && c.Type != EMR_POLYLINE16;
    ASSERT_EQ(brushes.size(), filled ? 1u : 0u);
    if (filled) {
      EXPECT_EQ(U32(emf, brushes[0].At + 12), 2u);  // hatched
      EXPECT_EQ(U32(emf, brushes[0].At + 16), 0x0000FFu);
      EXPECT_EQ(U32(emf, brushes[0].At + 20), 4u);  // crossed
    }
    // The picture's bounds hold the shape and its pen.
    EXPECT_LE(I32(emf, 8), 10);
    // Each shape recorded here spans 10 to 30 across. The bounds may go further by the pen's half
    // width, hence limits and not exact values.
    EXPECT_GE(I32(emf, 16), 30);
  }
}

// A Windows metafile has shapes of its own only in part: a shape call is
// recorded as the outline and inside it paints.
TEST(MetafileCanvas, WindowsMetafileRecordsShapeCallsAsTheirOutlines) {
  TMetafile metafile;
  metafile.SetEnhanced(false);
  metafile.SetWidth(200);
  metafile.SetHeight(100);
  {
    TMetafileCanvas canvas(metafile);
    canvas.Brush = {RGB(255, 0, 0), TBrushStyle::bsSolid};
    // The pen is left as the canvas provides it; only the brush is set, yet both an outline and an
    // inside are expected.
    Ellipse(canvas.Handle(), 10, 20, 30, 40);
  }
  std::vector<uint32_t> types;
  for (const Record& r : WmfRecords(metafile.Data())) types.push_back(r.Type);
  EXPECT_EQ(std::count(types.begin(), types.end(), 0x0538u), 1) << "the inside";
  EXPECT_EQ(std::count(types.begin(), types.end(), 0x0324u), 1) << "the outline";
}

// A picture's record names the rectangle it covers, in device pixels; one
// with transparent pixels keeps its alpha.
TEST(MetafileCanvas, PicturesNameTheirRectangle) {
  for (const bool transparent : {false, true}) {
    TMetafile metafile;
    metafile.SetWidth(200);
    metafile.SetHeight(100);
    {
      TMetafileCanvas canvas(metafile);
      Bitmap picture;
      std::string error;
      picture.SetSize(4, 2, transparent ? TPixelFormat::pf32bit : TPixelFormat::pf24bit, error);
      // The left column gets alpha 0 in both runs, but only the 32-bit picture can store it. The
      // 24-bit one stays opaque and is recorded without blending.
      for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x) picture.SetPixel(x, y, clRed, x == 0 ? 0 : 255);
      canvas.StretchDraw({10, 20, 50, 40}, picture);
    }
    const std::string& emf = metafile.Data();
    const auto pictures = OfType(Records(emf), transparent ? EMR_ALPHABLEND : EMR_STRETCHDIBITS);
    ASSERT_EQ(pictures.size(), 1u) << transparent;
    // These are the record's bounds, given as left, top, right and bottom in whole pixels, so they
    // equal the rectangle passed to StretchDraw without the factor of 16.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(I32(emf, pictures[0].At + 8 + 4 * i), (std::vector{10, 20, 50, 40})[i]);
  }
}

}  // namespace
