#include "pdf/render/listed_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "pdf/images/image_reduction.h"
#include "pdf/render/graphics_state.h"
#include "pdf/render/page_turn.h"
#include "platform/codecs/palette_widening.h"

namespace pdf {

namespace {

// Edges closer than this (in points) to the page's count as on it: the
// native data of a picture that fills the page exactly are kept.
constexpr double kEdgeTolerance = 1e-3;

// The part of an upright placement that lies on the page; false when the
// placement is not upright, or lies wholly on or wholly off the page.
bool VisiblePart(const TPDFXForm& Placed, const TPDFPageArea& Area, TPDFPageArea& Part) {
  if (Placed.eM12 != 0 || Placed.eM21 != 0 || !(Placed.eM11 > 0) || !(Placed.eM22 > 0)) return false;
  const TPDFPageArea whole{Placed.eDx, Placed.eDy, Placed.eDx + Placed.eM11, Placed.eDy + Placed.eM22};
  if (!std::isfinite(whole.Right) || !std::isfinite(whole.Top)) return false;
  const bool inside = whole.Left >= Area.Left - kEdgeTolerance && whole.Right <= Area.Right + kEdgeTolerance &&
                      whole.Bottom >= Area.Bottom - kEdgeTolerance && whole.Top <= Area.Top + kEdgeTolerance;
  Part = {std::max(whole.Left, Area.Left), std::max(whole.Bottom, Area.Bottom), std::min(whole.Right, Area.Right),
          std::min(whole.Top, Area.Top)};
  return !inside && Part.Left < Part.Right && Part.Bottom < Part.Top;
}

// The pixels [First, Last) of Count that cover the fraction From..To of a side.
void PixelRange(double From, double To, int32_t Count, int32_t& First, int32_t& Last) {
  First = std::clamp(static_cast<int32_t>(std::nearbyint(From * Count)), 0, Count - 1);
  Last = std::clamp(static_cast<int32_t>(std::nearbyint(To * Count)), First + 1, Count);
}

// Each drawable row laid over white into an opaque 24-bit bitmap as it
// comes: only one row of the drawable pixels is held at a time.
class TOverWhiteRows final : public TPDFDrawableRowSink {
 public:
  TOverWhiteRows(platform::Bitmap& Out, bool& Hides) : FOut(Out), FHides(Hides) {}
  bool Start(int32_t Width, int32_t Height) override {
    std::string error;
    // Every pixel is written as its row comes.
    if (!FOut.SetSizeToOverwrite(Width, Height, platform::TPixelFormat::pf24bit, error)) return false;
    FRow.resize(static_cast<size_t>(Width) * 4);
    return true;
  }
  uint8_t* Row(int32_t) override { return FRow.data(); }
  void RowDone(int32_t Y) override {
    const uint8_t* from = FRow.data();
    uint8_t* to = FOut.ScanLine(Y);
    for (int32_t x = 0; x < FOut.Width(); ++x, from += 4, to += 3) {
      const uint32_t alpha = from[3];
      FHides = FHides || alpha < 255;
      for (int i = 0; i < 3; ++i) to[i] = static_cast<uint8_t>((from[i] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
  }

 private:
  platform::Bitmap& FOut;
  bool& FHides;
  std::vector<uint8_t> FRow;
};

// The image as drawn no finer than Width x Height, laid over a white page
// as an opaque picture; Hides tells whether any of it was not opaque. False
// when no bitmap was made.
bool OverWhite(const TPDFImageDecoder& Decoder, double Width, double Height, platform::Bitmap& Out, bool& Hides) {
  TOverWhiteRows rows(Out, Hides);
  return Decoder.DrawableRows(platform::clWhite, rows, Width, Height);
}

// The image with its soft mask, explicit mask or colour key laid over a
// white page, as an opaque picture: the formats the converter writes, and
// most readers of the listed bytes, carry no transparency, and the colours
// under a hidden part are often black. False when the mask hides nothing
// (the native data then show the image as it is) or no bitmap was made.
bool MaskedOverWhite(const TPDFImageDecoder& Decoder, double Width, double Height, platform::Bitmap& Out) {
  bool hides = false;
  return OverWhite(Decoder, Width, Height, Out, hides) && hides;
}

// Whether the native data would be the decoder's whole bitmap though it has
// far more pixels than the picture is written at: a page of a few bytes can
// declare a bitmap of a gigabyte once the converter widens it to colour.
bool LargerThanWritten(const TPDFImageDecoder& Decoder, double Width, double Height) {
  const platform::Bitmap* bitmap = Decoder.Bitmap();
  if (Decoder.ImageStream() || bitmap == nullptr || bitmap->Empty()) return false;
  return ShownFarSmaller(bitmap->Width(), bitmap->Height(), bitmap->BitsPerPixel(), Width, Height);
}

// Area as a viewer shows the page turned by Turn; View maps the page's user
// space onto it and Back maps it back.
TPDFPageArea ShownArea(const TPDFPageArea& Area, int32_t Turn, TPDFXForm& View, TPDFXForm& Back) {
  View = Back = IdentityXForm;
  if (Turn == 0) return Area;
  const double w = Area.Right - Area.Left, h = Area.Top - Area.Bottom;
  const bool across = Turn == 90 || Turn == 270;
  const double shownW = across ? h : w, shownH = across ? w : h;
  MultiplyXForm(View, TPDFXForm{1, 0, 0, 1, -Area.Left, -Area.Bottom}, RotationMatrix(Turn, shownW, shownH));
  // The opposite turn lays the shown page back onto the unturned one.
  MultiplyXForm(Back, RotationMatrix((360 - Turn) % 360, w, h), TPDFXForm{1, 0, 0, 1, Area.Left, Area.Bottom});
  return {0, 0, shownW, shownH};
}

}  // namespace

TPDFXForm TPDFImageTurn::Matrix() const {
  const double sx = FlipX ? -1 : 1, sy = FlipY ? -1 : 1;
  const double dx = FlipX ? 1 : 0, dy = FlipY ? 1 : 0;
  // Exchanged axes: u comes from v' and v from u'.
  return Swap ? TPDFXForm{0, sy, sx, 0, dx, dy} : TPDFXForm{sx, 0, 0, sy, dx, dy};
}

TPDFImageTurn UprightTurn(const TPDFXForm& M) {
  TPDFImageTurn best;
  double bestScore = -INFINITY;
  for (int32_t i = 0; i < 8; ++i) {
    const TPDFImageTurn turn{(i & 4) != 0, (i & 1) != 0, (i & 2) != 0};
    TPDFXForm placed;
    MultiplyXForm(placed, turn.Matrix(), M);
    // How far the picture's rows run rightwards and its columns upwards.
    const double across = std::hypot(placed.eM11, placed.eM12), up = std::hypot(placed.eM21, placed.eM22);
    if (!(across > 0) || !(up > 0) || !std::isfinite(across) || !std::isfinite(up)) return {};
    const double score = placed.eM11 / across + placed.eM22 / up;
    if (score > bestScore + 1e-9) {
      bestScore = score;
      best = turn;
    }
  }
  return best;
}

namespace {

// Side of the squares a turn that exchanges the axes is done in: the source
// rows of one square and the picture rows it writes stay in cache.
constexpr int32_t kTurnTile = 64;

// Source row Sy laid out as the turn's row (the axes kept).
void TurnRow(const uint8_t* From, int32_t Width, size_t Bytes, bool FlipX, uint8_t* To) {
  if (!FlipX) {
    std::memcpy(To, From, static_cast<size_t>(Width) * Bytes);
    return;
  }
  for (int32_t u = 0; u < Width; ++u, From += Bytes)
    std::memcpy(To + static_cast<size_t>(Width - 1 - u) * Bytes, From, Bytes);
}

// The source rows First..First + Rows written as columns of Out, square by square.
void TurnBand(const std::vector<const uint8_t*>& Rows, int32_t First, int32_t Width, int32_t Height, size_t Bytes,
              TPDFImageTurn Turn, platform::Bitmap& Out) {
  const auto count = static_cast<int32_t>(Rows.size());
  for (int32_t u0 = 0; u0 < Width; u0 += kTurnTile) {
    const int32_t u1 = std::min(Width, u0 + kTurnTile);
    for (int32_t u = u0; u < u1; ++u) {
      // Columns of the source become rows of the picture, counted from its bottom.
      const int32_t up = Turn.FlipX ? Width - 1 - u : u;
      uint8_t* to = Out.ScanLine(Out.Height() - 1 - up);
      for (int32_t i = 0; i < count; ++i) {
        const int32_t sy = First + i;
        const int32_t x = Turn.FlipY ? sy : Height - 1 - sy;
        std::memcpy(to + static_cast<size_t>(x) * Bytes, Rows[static_cast<size_t>(i)] + static_cast<size_t>(u) * Bytes,
                    Bytes);
      }
    }
  }
}

// Index X of a row of 1 or 8 bits a pixel.
uint8_t IndexAt(const uint8_t* Row, bool OneBit, int32_t X) {
  return OneBit ? static_cast<uint8_t>((Row[X >> 3] >> (7 - (X & 7))) & 1) : Row[X];
}

// A turn that neither swaps nor mirrors the sides keeps each row of indexes
// whole: rows are copied as bytes, in turn or in reverse order, and the
// bits past a one-bit row's end stay zero.
void CopyIndexRows(const platform::Bitmap& Source, bool FlipY, bool OneBit, platform::Bitmap& Out) {
  const int32_t w = Source.Width(), h = Source.Height();
  const auto whole = static_cast<size_t>(OneBit ? w / 8 : w);
  const int tail = OneBit ? w % 8 : 0;
  for (int32_t y = 0; y < h; ++y) {
    // Rows of the turn count from its bottom, those of the source from its top.
    const uint8_t* from = Source.ScanLine(FlipY ? h - 1 - y : y);
    uint8_t* to = Out.ScanLine(y);
    std::memcpy(to, from, whole);
    if (tail > 0) to[whole] = static_cast<uint8_t>(from[whole] & (0xFF << (8 - tail)));
  }
}

// The 8 x 8 square of bits whose rows are the bytes of Square, the first row
// its highest byte and the first column each byte's highest bit, with rows
// and columns exchanged.
uint64_t TransposeBits(uint64_t Square) {
  uint64_t t = (Square ^ (Square >> 7)) & 0x00AA00AA00AA00AAull;
  Square ^= t ^ (t << 7);
  t = (Square ^ (Square >> 14)) & 0x0000CCCC0000CCCCull;
  Square ^= t ^ (t << 14);
  t = (Square ^ (Square >> 28)) & 0x00000000F0F0F0F0ull;
  return Square ^ t ^ (t << 28);
}

// A one-bit turn that exchanges the sides: source rows become columns. Eight
// source rows are read a byte at a time and each 8 x 8 square of bits is
// exchanged at once, a byte of the turn written whole: a pixel at a time, a
// scanned page's turn took as long as drawing it.
void TurnSwappedBits(const platform::Bitmap& Source, TPDFImageTurn Turn, platform::Bitmap& Out) {
  const int32_t w = Source.Width(), h = Source.Height();
  const int32_t outW = h, outH = w;
  const size_t sourceBytes = (static_cast<size_t>(w) + 7) / 8;
  for (int32_t x0 = 0; x0 < outW; x0 += 8) {
    // Columns of the turn past its side read as zero: the row's padding stays clear.
    std::array<const uint8_t*, 8> rows{};
    for (int32_t i = 0; i < 8 && x0 + i < outW; ++i)
      rows[static_cast<size_t>(i)] = Source.ScanLine(Turn.FlipY ? x0 + i : h - 1 - (x0 + i));
    for (size_t c = 0; c < sourceBytes; ++c) {
      uint64_t square = 0;
      for (const uint8_t* row : rows) square = (square << 8) | (row != nullptr ? row[c] : 0u);
      square = TransposeBits(square);
      // Byte j holds source column 8c + j; columns past the source's side are its padding.
      const int32_t columns = std::min(8, w - static_cast<int32_t>(c * 8));
      for (int32_t j = 0; j < columns; ++j) {
        const int32_t u = static_cast<int32_t>(c * 8) + j;
        const int32_t up = Turn.FlipX ? w - 1 - u : u;
        Out.ScanLine(outH - 1 - up)[x0 >> 3] = static_cast<uint8_t>(square >> (56 - 8 * j));
      }
    }
  }
}

// A turn of palette indexes, kept in their depth: widened to colour a
// scanned page would take three bytes a pixel for one bit. The picture is
// written row by row, square by square, from the source pixel each of its
// pixels comes from.
bool TurnIndexes(const platform::Bitmap& Source, TPDFImageTurn Turn, platform::Bitmap& Out) {
  const int32_t w = Source.Width(), h = Source.Height();
  const int32_t outW = Turn.Swap ? h : w, outH = Turn.Swap ? w : h;
  const bool oneBit = Source.PixelFormat() == platform::TPixelFormat::pf1bit;
  platform::Bitmap turned;
  std::string error;
  // Every pixel is written below; the bits past a row's end are zeroed by the sizing.
  if (!turned.SetSizeToOverwrite(outW, outH, Source.PixelFormat(), error)) return false;
  turned.Palette = Source.Palette;
  if (!Turn.Swap && !Turn.FlipX) {
    CopyIndexRows(Source, Turn.FlipY, oneBit, turned);
    Out = std::move(turned);
    return true;
  }
  if (oneBit && Turn.Swap) {
    TurnSwappedBits(Source, Turn, turned);
    Out = std::move(turned);
    return true;
  }
  for (int32_t y0 = 0; y0 < outH; y0 += kTurnTile) {
    for (int32_t x0 = 0; x0 < outW; x0 += kTurnTile) {
      for (int32_t y = y0; y < std::min(outH, y0 + kTurnTile); ++y) {
        // Rows of the turn count from its bottom, those of the source from its top.
        const int32_t up = outH - 1 - y;
        uint8_t* to = turned.ScanLine(y);
        const int32_t x1 = std::min(outW, x0 + kTurnTile);
        // The index of the source pixel that (X, y) of the turn comes from.
        const auto indexAt = [&](int32_t X) {
          const int32_t across = Turn.Swap ? up : X, v = Turn.Swap ? X : up;
          const int32_t u = Turn.FlipX ? w - 1 - across : across, sy = Turn.FlipY ? v : h - 1 - v;
          return IndexAt(Source.ScanLine(sy), oneBit, u);
        };
        if (!oneBit) {
          for (int32_t x = x0; x < x1; ++x) to[x] = indexAt(x);
          continue;
        }
        // Eight pixels make a byte, written once (a square starts on a whole
        // byte): no branch on each bit, and the bits past the row's end stay zero.
        static_assert(kTurnTile % 8 == 0);
        for (int32_t x = x0; x < x1; x += 8) {
          uint32_t byte = 0;
          for (int32_t i = 0; i < std::min(8, x1 - x); ++i) byte |= uint32_t{indexAt(x + i)} << (7 - i);
          to[x >> 3] = static_cast<uint8_t>(byte);
        }
      }
    }
  }
  Out = std::move(turned);
  return true;
}

}  // namespace

bool TurnBitmap(const platform::Bitmap& Source, TPDFImageTurn Turn, platform::Bitmap& Out) {
  if (Source.Empty()) return false;
  if (platform::HoldsPaletteIndexes(Source)) return TurnIndexes(Source, Turn, Out);
  const bool alpha = Source.PixelFormat() == platform::TPixelFormat::pf32bit;
  // The decoder makes no other depth; rows of one would be misread.
  if (!alpha && Source.PixelFormat() != platform::TPixelFormat::pf24bit) return false;
  const int32_t w = Source.Width(), h = Source.Height();
  const int32_t outW = Turn.Swap ? h : w, outH = Turn.Swap ? w : h;
  std::string error;
  // Every pixel of the turned picture is written below.
  if (!Out.SetSizeToOverwrite(outW, outH, alpha ? platform::TPixelFormat::pf32bit : platform::TPixelFormat::pf24bit,
                              error)) {
    return false;
  }
  const size_t bytes = alpha ? 4 : 3;
  // Each source row is read once and its pixels are put where the turn takes them.
  const int32_t band = Turn.Swap ? kTurnTile : 1;
  std::vector<const uint8_t*> rows;
  for (int32_t first = 0; first < h; first += band) {
    const int32_t last = std::min(h, first + band);
    rows.clear();
    for (int32_t sy = first; sy < last; ++sy) rows.push_back(Source.ScanLine(sy));
    if (Turn.Swap) {
      TurnBand(rows, first, w, h, bytes, Turn, Out);
    } else {
      // Rows of the source count from its top, those of the turn from the bottom.
      const int32_t up = Turn.FlipY ? first : h - 1 - first;
      TurnRow(rows.front(), w, bytes, Turn.FlipX, Out.ScanLine(outH - 1 - up));
    }
  }
  return true;
}

namespace {

// A picture not turned is the bitmap made for it when that bitmap is ours
// and holds colours as the picture does (24 or 32 bits): taken, not copied.
// It comes without resolution or transparency, as a turned one does.
bool TakeAsItIs(platform::Bitmap& Made, const platform::Bitmap& Source, platform::Bitmap& Out) {
  const platform::TPixelFormat format = Source.PixelFormat();
  if (&Made != &Source || Source.Empty() ||
      (format != platform::TPixelFormat::pf24bit && format != platform::TPixelFormat::pf32bit)) {
    return false;
  }
  Out = std::move(Made);
  // Row padding goes into the BMP file: zero, as in a bitmap made here.
  const size_t used = static_cast<size_t>(Out.Width()) * static_cast<size_t>(Out.BitsPerPixel() / 8);
  for (int32_t y = 0; y < Out.Height() && used < Out.Stride(); ++y)
    std::memset(Out.ScanLine(y) + used, 0, Out.Stride() - used);
  Out.Palette.clear();
  Out.XPelsPerMeter = Out.YPelsPerMeter = 0;
  Out.Transparent = false;
  Out.TransparentColor = platform::clWhite;
  return true;
}

}  // namespace

bool CropToArea(platform::Bitmap& Picture, TPDFXForm& Placement, const TPDFPageArea& Area) {
  TPDFPageArea part;
  if (Picture.Empty() || !VisiblePart(Placement, Area, part)) return false;
  int32_t x0, x1, y0, y1;
  PixelRange((part.Left - Placement.eDx) / Placement.eM11, (part.Right - Placement.eDx) / Placement.eM11,
             Picture.Width(), x0, x1);
  // Rows count from the top.
  const double top = Placement.eDy + Placement.eM22;
  PixelRange((top - part.Top) / Placement.eM22, (top - part.Bottom) / Placement.eM22, Picture.Height(), y0, y1);
  platform::Bitmap cut;
  std::string error;
  if (!cut.SetSizeToOverwrite(x1 - x0, y1 - y0, Picture.PixelFormat(), error)) return false;
  cut.Palette = Picture.Palette;
  if (Picture.PixelFormat() == platform::TPixelFormat::pf1bit) {
    // Bits do not start on a byte: moved one by one, into a cleared row.
    for (int32_t y = y0; y < y1; ++y) {
      uint8_t* to = cut.ScanLine(y - y0);
      std::memset(to, 0, cut.Stride());
      for (int32_t x = x0; x < x1; ++x)
        if (IndexAt(Picture.ScanLine(y), true, x) != 0)
          to[(x - x0) >> 3] |= static_cast<uint8_t>(0x80 >> ((x - x0) & 7));
    }
  } else {
    const size_t bytes = static_cast<size_t>(Picture.BitsPerPixel() / 8);
    for (int32_t y = y0; y < y1; ++y) {
      std::memcpy(cut.ScanLine(y - y0), Picture.ScanLine(y) + static_cast<size_t>(x0) * bytes,
                  static_cast<size_t>(x1 - x0) * bytes);
    }
  }
  Picture = std::move(cut);
  // The part fills the page's edge exactly; less than a pixel of scale is given up for it.
  Placement = {part.Right - part.Left, 0, 0, part.Top - part.Bottom, part.Left, part.Bottom};
  return true;
}

bool PlacePictureAsShown(const TPDFImageDecoder& Decoder, const TPDFXForm& Placement, platform::TColor Fill,
                         const TPDFPageArea& Area, int32_t Turn, TPDFImageListItem& Item, double ShownWidth,
                         double ShownHeight) {
  const TPDFMaskType mask = Decoder.MaskType();
  // Upright and cut as the viewer shows the page, then placed back in the
  // page's own space.
  TPDFXForm view, back, shown;
  const TPDFPageArea area = ShownArea(Area, Turn, view, back);
  MultiplyXForm(shown, Placement, view);
  const TPDFImageTurn turn = UprightTurn(shown);
  TPDFXForm placed;
  MultiplyXForm(placed, turn.Matrix(), shown);
  TPDFPageArea part;
  const bool moved = !turn.Identity() || VisiblePart(placed, area, part);
  platform::Bitmap drawable, decoded, picture;
  const platform::Bitmap* source = nullptr;
  if (mask == TPDFMaskType::mtStencil) {
    if (Decoder.DrawableBitmap(Fill, drawable, ShownWidth, ShownHeight)) source = &drawable;
  } else if (mask != TPDFMaskType::mtNone && MaskedOverWhite(Decoder, ShownWidth, ShownHeight, drawable)) {
    source = &drawable;
  } else if (mask == TPDFMaskType::mtNone && LargerThanWritten(Decoder, ShownWidth, ShownHeight)) {
    bool hides = false;
    if (OverWhite(Decoder, ShownWidth, ShownHeight, drawable, hides)) source = &drawable;
  } else if (moved) {
    source = Decoder.SourceBitmap(decoded);
  }
  if (source == nullptr) return false;
  if (!turn.Identity() || !TakeAsItIs(source == &drawable ? drawable : decoded, *source, picture)) {
    if (!TurnBitmap(*source, turn, picture)) return false;
  }
  CropToArea(picture, placed, area);
  MultiplyXForm(placed, placed, back);
  SetMadePicture(Item, std::move(picture), ImageCorners(placed));
  return true;
}

}  // namespace pdf
