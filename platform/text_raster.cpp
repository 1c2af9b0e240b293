/*
 * Draws text at any angle by rendering it upright into a coverage cell and then looking up that
 * cell from each target pixel. RenderCell has FreeType rasterise the glyphs, Blit merges them into
 * the cell and DrawDecorations adds the lines. DrawRotatedText then blends the font's colour into
 * the target by the coverage found. TextExtent sets the cell's size, so RenderCell must round
 * advances and ascent the same way for the glyphs to fit it.
 */
#include "platform/text_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/freetype_face.h"
#include "platform/text_extent.h"

namespace platform {

namespace {

// The unturned cell is held whole; a text longer than this is not drawn.
constexpr uint64_t kMaxCellPixels = uint64_t{64} << 20;

// Glyph coverage of the unturned text cell, one byte per pixel.
struct Coverage {
  int32_t Width = 0;
  int32_t Height = 0;
  // Row by row from the top, Width bytes each without padding; 255 is full coverage.
  std::vector<uint8_t> Values;

  // Reads as 0 outside the cell, so Sample may ask for neighbours beyond the border and the text
  // fades out there.
  uint8_t At(int32_t X, int32_t Y) const {
    if (X < 0 || Y < 0 || X >= Width || Y >= Height) return 0;
    return Values[static_cast<size_t>(Y) * static_cast<size_t>(Width) + static_cast<size_t>(X)];
  }
  // Bilinear, so that turned text keeps smooth edges.
  double Sample(double X, double Y) const {
    // Pixel centres lie at half coordinates, hence the 0.5: X = 3.25 gives FX = 2 and AX = 0.75, a
    // quarter of column 2 and three quarters of column 3.
    const double FX = std::floor(X - 0.5), FY = std::floor(Y - 0.5);
    const double AX = X - 0.5 - FX, AY = Y - 0.5 - FY;
    const auto X0 = static_cast<int32_t>(FX), Y0 = static_cast<int32_t>(FY);
    const double Top = At(X0, Y0) * (1 - AX) + At(X0 + 1, Y0) * AX;
    const double Bottom = At(X0, Y0 + 1) * (1 - AX) + At(X0 + 1, Y0 + 1) * AX;
    return (Top * (1 - AY) + Bottom * AY) / 255.0;
  }
};

uint8_t GlyphPixel(const FT_Bitmap& Glyph, unsigned Col, unsigned Row) {
  // FreeType's pitch is signed, so the row offset has to be computed signed as well.
  const unsigned char* Line = Glyph.buffer + static_cast<ptrdiff_t>(Row) * Glyph.pitch;
  // Eight pixels to a byte, the leftmost in the high bit: column 10 is byte 1, mask 0x20.
  if (Glyph.pixel_mode == FT_PIXEL_MODE_MONO) return (Line[Col / 8] & (0x80 >> (Col % 8))) ? 255 : 0;
  if (Glyph.pixel_mode == FT_PIXEL_MODE_GRAY) return Line[Col];
  return 0;
}

void Blit(Coverage& Cell, const FT_Bitmap& Glyph, int32_t Left, int32_t Top) {
  for (unsigned Row = 0; Row < Glyph.rows; ++Row) {
    const int32_t Y = Top + static_cast<int32_t>(Row);
    if (Y < 0 || Y >= Cell.Height) continue;
    for (unsigned Col = 0; Col < Glyph.width; ++Col) {
      const int32_t X = Left + static_cast<int32_t>(Col);
      if (X < 0 || X >= Cell.Width) continue;
      uint8_t& Value = Cell.Values[static_cast<size_t>(Y) * static_cast<size_t>(Cell.Width) + static_cast<size_t>(X)];
      // The larger coverage wins, so glyphs that overlap neither erase each other nor overflow the
      // byte.
      Value = std::max(Value, GlyphPixel(Glyph, Col, Row));
    }
  }
}

// A line across the cell, Top and Thickness in pixels from the cell's top.
void FillLine(Coverage& Cell, int32_t Top, int32_t Thickness, int64_t Length) {
  const int32_t Right = static_cast<int32_t>(std::min<int64_t>(Length, Cell.Width));
  // A thickness that rounds to 0 still fills one row; rows outside the cell are cut off.
  for (int32_t Y = std::max(Top, 0); Y < std::min(Top + std::max(Thickness, 1), Cell.Height); ++Y)
    std::fill_n(Cell.Values.begin() + static_cast<ptrdiff_t>(Y) * Cell.Width, std::max(Right, 0), uint8_t{255});
}

// Underline and strike-out where the font places them; a strike-out at a
// quarter of the em above the baseline when the font does not say.
void DrawDecorations(Coverage& Cell, const TFont& Font, const ScreenFace& Screen, int32_t Baseline, int64_t Length) {
  const FT_Face Face = Screen.Face.Get();
  const auto Pixels = [&Screen](double Units) { return RoundedPixels(Units * Screen.Scale); };
  if (Font.Style.Contains(TFontStyle::fsUnderline)) {
    const int32_t Thickness = Pixels(Face->underline_thickness);
    // Font positions count upwards and rows downwards, hence the subtraction. Baseline 20,
    // position -2 and thickness 3 start the fill at 20 + 2 - 1 = 21, centred on row 22.
    FillLine(Cell, Baseline - Pixels(Face->underline_position) - Thickness / 2, Thickness, Length);
  }
  if (Font.Style.Contains(TFontStyle::fsStrikeOut)) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF.
    const bool Known = os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0;
    const int32_t Position = Known ? Pixels(os2->yStrikeoutPosition) : Pixels(Face->units_per_EM / 4.0);
    const int32_t Thickness = Known ? Pixels(os2->yStrikeoutSize) : Pixels(Face->underline_thickness);
    FillLine(Cell, Baseline - Position - Thickness / 2, Thickness, Length);
  }
}

// The text's cell as TextExtent measures it, the glyphs at whole-pixel pen
// positions on the rounded ascent.
std::optional<Coverage> RenderCell(const TFont& Font, const std::u16string& Text, const TSize& Extent) {
  std::optional<ScreenFace> Screen = OpenScreenFace(Font);
  if (!Screen) return std::nullopt;
  const FT_Face Face = Screen->Face.Get();
  const double Em = Screen->Scale * Face->units_per_EM;
  // At 72 dpi a point is a pixel, and the size is in 64ths: an em of 16 pixels is passed as 1024.
  if (FT_Set_Char_Size(Face, 0, static_cast<FT_F26Dot6>(std::lround(Em * 64)), 72, 72) != 0) return std::nullopt;
  Coverage Cell{Extent.cx, Extent.cy, {}};
  // Relies on the caller having checked that both extents are positive and their product is within
  // kMaxCellPixels.
  Cell.Values.assign(static_cast<size_t>(Extent.cx) * static_cast<size_t>(Extent.cy), 0);
  const int32_t Baseline = RoundedPixels(Screen->Ascent * Screen->Scale);
  int64_t Pen = 0;
  // Stopping at the right edge also keeps the cast of Pen to int32_t in range.
  for (size_t Pos = 0; Pos < Text.size() && Pen < Cell.Width;) {
    const FT_UInt Glyph = FT_Get_Char_Index(Face, NextCodePoint(Text, Pos));
    // This load gives the unscaled advance that TextExtent uses. The rendering load below
    // overwrites the same glyph slot, so the advance has to be read first.
    if (FT_Load_Glyph(Face, Glyph, FT_LOAD_NO_SCALE) != 0) continue;
    const int32_t Advance = RoundedPixels(static_cast<double>(Face->glyph->metrics.horiAdvance) * Screen->Scale);
    if (FT_Load_Glyph(Face, Glyph, FT_LOAD_RENDER) == 0)
      Blit(Cell, Face->glyph->bitmap, static_cast<int32_t>(Pen) + Face->glyph->bitmap_left,
           Baseline - Face->glyph->bitmap_top);
    // A glyph that fails to render still moves the pen, which keeps the rest of the text in its
    // measured place.
    Pen += Advance;
  }
  DrawDecorations(Cell, Font, *Screen, Baseline, Pen);
  return Cell;
}

}  // namespace

// X and Y place the top left corner of the text's cell, which turns about that point; Angle is in
// degrees, counterclockwise.
void DrawRotatedText(Bitmap& Target, const TFont& Font, const std::u16string& Text, double X, double Y,
                     double Angle) {
  const TSize Extent = TextExtent(Font, Text);
  if (Extent.cx <= 0 || Extent.cy <= 0 || Target.Empty()) return;
  // Multiplied in 64 bits, as the product can exceed 32; a cell of 8192 by 8192 just fits.
  if (static_cast<uint64_t>(Extent.cx) * static_cast<uint64_t>(Extent.cy) > kMaxCellPixels) return;
  const std::optional<Coverage> Cell = RenderCell(Font, Text, Extent);
  if (!Cell) return;
  const double Radians = Angle * std::numbers::pi / 180.0;
  // Along the text and down its cell, in pixels with y growing downwards.
  const double UX = std::cos(Radians), UY = -std::sin(Radians);
  // At 90 degrees U is (0, -1) and V is (1, 0): the text runs upwards and the bottom of its cell
  // faces right.
  const double VX = -UY, VY = UX;
  const uint8_t R = GetRValue(Font.Color), G = GetGValue(Font.Color), B = GetBValue(Font.Color);
  for (int32_t PY = 0; PY < Target.Height(); ++PY) {
    for (int32_t PX = 0; PX < Target.Width(); ++PX) {
      // Measured from the pixel's centre. U and V are perpendicular unit vectors, so the two dot
      // products undo the rotation, and going over target pixels leaves no holes in the turned
      // text.
      const double DX = PX + 0.5 - X, DY = PY + 0.5 - Y;
      const double A = Cell->Sample(DX * UX + DY * UY, DX * VX + DY * VY);
      if (A <= 0) continue;
      const TColor Below = Target.Pixel(PX, PY);
      const auto Mix = [A](uint8_t Over, uint8_t Under) {
        // A lies between 0 and 1, so no clamp is needed: 0 over 255 at A = 0.25 gives 191.
        return static_cast<uint8_t>(std::lround(Over * A + Under * (1 - A)));
      };
      Target.SetPixel(PX, PY, RGB(Mix(R, GetRValue(Below)), Mix(G, GetGValue(Below)), Mix(B, GetBValue(Below))));
    }
  }
}

}  // namespace platform
