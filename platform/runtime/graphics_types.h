// The drawing attributes the document engine records with its items: colours,
// fonts, brushes and pens as plain values (copying one is its assignment).
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/enum_set.h"
#include "platform/runtime/fonts.h"

namespace platform {

// A colour value: red in the low byte, then green, then blue.
using TColor = uint32_t;

inline constexpr TColor RGB(uint8_t Red, uint8_t Green, uint8_t Blue) {
  return static_cast<TColor>(Red) | (static_cast<TColor>(Green) << 8) | (static_cast<TColor>(Blue) << 16);
}
inline constexpr uint8_t GetRValue(TColor C) { return static_cast<uint8_t>(C & 0xFF); }
inline constexpr uint8_t GetGValue(TColor C) { return static_cast<uint8_t>((C >> 8) & 0xFF); }
inline constexpr uint8_t GetBValue(TColor C) { return static_cast<uint8_t>((C >> 16) & 0xFF); }

inline constexpr TColor clBlack = RGB(0, 0, 0);
inline constexpr TColor clMaroon = RGB(0x80, 0, 0);
inline constexpr TColor clGreen = RGB(0, 0x80, 0);
inline constexpr TColor clOlive = RGB(0x80, 0x80, 0);
inline constexpr TColor clNavy = RGB(0, 0, 0x80);
inline constexpr TColor clPurple = RGB(0x80, 0, 0x80);
inline constexpr TColor clTeal = RGB(0, 0x80, 0x80);
inline constexpr TColor clGray = RGB(0x80, 0x80, 0x80);
inline constexpr TColor clSilver = RGB(0xC0, 0xC0, 0xC0);
inline constexpr TColor clRed = RGB(0xFF, 0, 0);
inline constexpr TColor clLime = RGB(0, 0xFF, 0);
inline constexpr TColor clYellow = RGB(0xFF, 0xFF, 0);
inline constexpr TColor clBlue = RGB(0, 0, 0xFF);
inline constexpr TColor clFuchsia = RGB(0xFF, 0, 0xFF);
inline constexpr TColor clAqua = RGB(0, 0xFF, 0xFF);
inline constexpr TColor clWhite = RGB(0xFF, 0xFF, 0xFF);
// "No colour": outside the 24-bit range of real colours.
inline constexpr TColor clNone = 0x1FFFFFFF;

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = EnumSet<TFontStyle>;

// A font request. The size is kept as a height in screen pixels like the
// screen's own font records: negative for the em height, positive for the
// cell height (ascent plus descent); Size reads and writes it in points.
class TFont {
 public:
  std::string Name = "Arial";
  TFontStyles Style;
  TColor Color = clBlack;
  uint8_t Charset = DEFAULT_CHARSET;

  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value) { FHeight = Value; }
  int32_t Size() const;
  void SetSize(int32_t Points);

  bool operator==(const TFont&) const = default;

 private:
  int32_t FHeight = -13;  // 10 points at 96 pixels per inch
};

enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
  bool operator==(const TBrush&) const = default;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

struct TPen {
  TColor Color = clBlack;
  int32_t Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
  bool operator==(const TPen&) const = default;
};

// Reading order of a text.
enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// Bits per pixel of a bitmap; pfDevice is the screen's own format.
enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

}  // namespace platform
