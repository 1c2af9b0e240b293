// Coloured tiling patterns whose cell is rendered at the size it covers on
// the page: a cell given in huge units under a tiny pattern matrix, an
// ordinary cell of the same size on the page, and a cell far larger than the
// page, each filling a few bars.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "pdf/fonts/font_collection.h"
#include "pdf/render/page_drawing.h"
#include "pdf/render/renderer.h"
#include "platform/drawing/gdi.h"
#include "tests/pdf/render/render_fixture.h"

namespace {

// Bars 60 points wide from x = 72 + 100·i, y = 100 up to 100 + Height;
// bar i is filled with pattern /Pi, whose Units x Units cell, placed at the
// bar's corner and scaled by Scale, draws an 80 x 80 image with a red left
// half and a blue right half over the whole cell.
constexpr double kBarHeights[] = {400, 300, 200};

rendertest::PageSpec Bars(double Units, double Scale) {
  rendertest::PageSpec spec;
  std::string image;
  for (int32_t y = 0; y < 80; ++y) {
    for (int32_t x = 0; x < 80; ++x) image += x < 40 ? std::string("\xFF\x00\x00", 3) : std::string("\x00\x00\xFF", 3);
  }
  spec.Streams[10] = {"/Type /XObject /Subtype /Image /Width 80 /Height 80 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                      image};
  const std::string units = std::to_string(Units);
  spec.Resources = "/Pattern <<";
  for (int32_t i = 0; i < 3; ++i) {
    const std::string x = std::to_string(72 + 100 * i), number = std::to_string(11 + i);
    spec.Resources += " /P" + std::to_string(i) + " " + number + " 0 R";
    spec.Content += "/Pattern cs /P" + std::to_string(i) + " scn " + x + " 100 60 " + std::to_string(kBarHeights[i]) +
                    " re f\n";
    spec.Streams[11 + i] = {"/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 " + units + " " +
                                units + "] /XStep " + units + " /YStep " + units + " /Matrix [" +
                                std::to_string(Scale) + " 0 0 " + std::to_string(Scale) + " " + x +
                                " 100] /Resources << /XObject << /Im1 10 0 R >> >>",
                            "q " + units + " 0 0 " + units + " 0 0 cm /Im1 Do Q"};
  }
  spec.Resources += " >>";
  return spec;
}

// Width and height of a pattern's rendered cell (a BMP), 0 x 0 without one.
std::pair<int32_t, int32_t> TileSize(const pdf::RADOPattern& Pattern) {
  const std::string& bmp = Pattern.TileImageData().Data();
  if (bmp.size() < 26) return {0, 0};
  int32_t width = 0, height = 0;
  std::memcpy(&width, bmp.data() + 18, 4);
  std::memcpy(&height, bmp.data() + 22, 4);
  return {width, height < 0 ? -height : height};
}

// Red and blue pixels of a row of a bar, and how often red turns to blue.
struct Row {
  int32_t Red = 0, Blue = 0, Other = 0, RedToBlue = 0;
};

Row ScanRow(const platform::Bitmap& Page, int32_t Y, int32_t Left, int32_t Right) {
  Row row;
  bool red = false;
  for (int32_t x = Left; x < Right; ++x) {
    const platform::TColor c = Page.Pixel(x, Y);
    const int r = platform::GetRValue(c), g = platform::GetGValue(c), b = platform::GetBValue(c);
    if (r > 160 && b < 100 && g < 100) {
      ++row.Red;
      red = true;
    } else if (b > 160 && r < 100 && g < 100) {
      ++row.Blue;
      row.RedToBlue += red ? 1 : 0;
      red = false;
    } else {
      ++row.Other;
    }
  }
  return row;
}

// Pixels of row Y from Left to Right (exclusive) that Is accepts.
template <class Predicate>
int32_t Count(const platform::Bitmap& Page, int32_t Y, int32_t Left, int32_t Right, Predicate Is) {
  int32_t count = 0;
  for (int32_t x = Left; x < Right; ++x) count += Is(Page.Pixel(x, Y)) ? 1 : 0;
  return count;
}

// The image's red, its blue or a blend of them.
bool PatternColoured(platform::TColor C) {
  return platform::GetGValue(C) < 60 && platform::GetRValue(C) + platform::GetBValue(C) > 200;
}

bool White(platform::TColor C) { return C == platform::clWhite; }

struct Drawn {
  explicit Drawn(const rendertest::PageSpec& Spec)
      : Doc(rendertest::LoadPage(Spec)), Renderer(&Fonts), Drawing(Renderer, pdf::TPDFRenderDest::rdBitmap) {
    Renderer.SetPageDict(Doc->PageTree()->ThisPage());
  }
  void Render(double DPI) {
    Renderer.SetDPI(DPI);
    Drawing.Render();
  }
  std::unique_ptr<pdf::TPDFDocument> Doc;
  pdf::TPDFFontCollection Fonts;
  pdf::TPDFRenderer Renderer;
  pdf::TPDFPageDrawing Drawing;
};

// Each bar shows its pattern from edge to edge and nothing outside, in
// stripes of the cell's width on the page (CellPoints) unless one cell
// covers the whole page. Every cell stays within the pixel cap.
void ExpectBars(const Drawn& Page, double DPI, double CellPoints) {
  const pdf::TPDFRenderer& renderer = Page.Renderer;
  ASSERT_TRUE(renderer.ErrorDesc().empty()) << renderer.ErrorDesc();
  ASSERT_EQ(renderer.CachedPatternCount(), 3u);
  const double pixel = DPI / 72;
  for (size_t i = 0; i < 3; ++i) {
    const auto [width, height] = TileSize(renderer.CachedPattern(i));
    EXPECT_GT(width, 0);
    EXPECT_LE(double(width) * height, pdf::kMaxTilePixels);
    // Never much finer than ten times the cell's size on the page.
    EXPECT_LE(width, 10 * CellPoints * pixel + 2);
  }
  const platform::Bitmap& page = Page.Drawing.Bitmap();
  const int32_t bottom = static_cast<int32_t>((792 - 100) * pixel);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("bar " + std::to_string(i));
    const int32_t left = static_cast<int32_t>((72 + 100 * i) * pixel), right = left + static_cast<int32_t>(60 * pixel);
    const int32_t top = static_cast<int32_t>((792 - 100 - kBarHeights[i]) * pixel);
    for (int32_t y : {top + 2, (top + bottom) / 2, bottom - 3}) {
      // Covered from edge to edge, with nothing but the image's colours.
      EXPECT_EQ(Count(page, y, left + 1, right - 1, PatternColoured), right - left - 2);
      // One cell over the whole page shows its red half; stretched from a
      // cell rendered at the cap, it may blend with its wrapped blue edge.
      if (CellPoints > 792) continue;
      // Both halves of every cell, a cell every CellPoints points.
      const Row row = ScanRow(page, y, left + 1, right - 1);
      EXPECT_NEAR(row.Red, row.Blue, 0.2 * (right - left));
      EXPECT_LE(row.Other, 0.3 * (right - left));
      EXPECT_NEAR(row.RedToBlue, 60 / CellPoints, 1.01);
    }
    EXPECT_EQ(Count(page, top - 3, left, right, White), right - left) << "above the bar";
    EXPECT_EQ(Count(page, (top + bottom) / 2, right + 3, right + 30, White), 27) << "beside the bar";
  }
  EXPECT_EQ(page.Pixel(20, 20), platform::clWhite);
}

TEST(TilingCell, BarsFilledWithCellsOfEverySize) {
  struct Case {
    const char* Name;
    double Units, Scale, DPI;
  };
  // Cells of 8.128 points on the page, then one cell of 1016000 points.
  const Case cases[] = {
      {"huge units, tiny matrix, 72 dpi", 1016000, 0.000008, 72},
      {"huge units, tiny matrix, 150 dpi", 1016000, 0.000008, 150},
      {"ordinary units", 8.128, 1, 72},
      {"cell far larger than the page", 1016000, 1, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Drawn page(Bars(c.Units, c.Scale));
    page.Render(c.DPI);
    ExpectBars(page, c.DPI, c.Units * c.Scale);
  }
}

TEST(TilingCell, RenderedAgainForAnotherResolution) {
  // The same renderer at a finer resolution paints a finer cell, not the
  // coarse one stretched or shrunk.
  Drawn page(Bars(1016000, 0.000008));
  page.Render(72);
  const int32_t coarse = TileSize(page.Renderer.CachedPattern(0)).first;
  page.Render(150);
  ExpectBars(page, 150, 8.128);
  EXPECT_NE(TileSize(page.Renderer.CachedPattern(0)).first, coarse);
}

}  // namespace
