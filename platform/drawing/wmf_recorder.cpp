/*
 * Records drawing calls as a placeable Windows metafile. The constructor writes the mapping and
 * saves a state; the drawing methods then turn pixels into 16-bit logical units, put the pen,
 * brush or font they need in place through Select, and append records through Add. Finish closes
 * the records and puts both headers before them, since the sizes those hold are known only then.
 * The recorder remembers which objects, fill mode and text colour are in force so as not to repeat
 * them, and SetClip must reset that memory whenever it restores the saved state.
 */
#include "platform/drawing/wmf_recorder.h"

#include <algorithm>
#include <cmath>

#include "platform/drawing/emf_writer.h"
#include "platform/drawing/metafile_dib.h"
#include "platform/drawing/wmf_format.h"
#include "platform/runtime/codepage1252.h"

namespace platform {

namespace {

constexpr int32_t kMaxLogical = 32000;
// Points of one polygon record at most: its counts are 16-bit.
constexpr size_t kMaxRecordPoints = 0x7FF0;

// Swaps red and blue and drops alpha: 0xFF112233 becomes 0x332211.
uint32_t ColorRef(GdipARGB C) { return ((C >> 16) & 0xFF) | (C & 0xFF00) | ((C & 0xFF) << 16); }

// The bounding box of a clip, as near as rectangles come: intersections
// narrow it, unions widen it, and an excluded part leaves it as it is.
TPictureRect ClipBox(const RegionData& Clip, TPictureRect Box) {
  for (const RegionStep& s : Clip.Steps()) {
    // A nested region starts from the box reached so far, not from the whole picture.
    const TPictureRect step = s.Region ? ClipBox(*s.Region, Box) : s.Path ? PathBox(*s.Path) : TPictureRect{};
    switch (s.Mode) {
      case GdipCombineMode::Replace: Box = step; break;
      case GdipCombineMode::Intersect:
        Box = {std::max(Box.Left, step.Left), std::max(Box.Top, step.Top), std::min(Box.Right, step.Right),
               std::min(Box.Bottom, step.Bottom)};
        break;
      case GdipCombineMode::Union:
      // An exclusive-or can cover no more than the union does, so the union's box holds it.
      case GdipCombineMode::Xor:
        // An empty side is left out, or its corners would stretch the result to a place nothing
        // covers.
        if (Box.Empty())
          Box = step;
        else if (!step.Empty())
          Box = {std::min(Box.Left, step.Left), std::min(Box.Top, step.Top), std::max(Box.Right, step.Right),
                 std::max(Box.Bottom, step.Bottom)};
        break;
      default: break;
    }
  }
  return Box;
}

}  // namespace

TWmfRecorder::TWmfRecorder(int32_t Width, int32_t Height) : TMetafileRecorder(Width, Height) {
  const int32_t longest = std::max({Width, Height, 1});
  // Picks the largest power of two up to 16 that keeps the longer side within kMaxLogical: 1000
  // pixels get 16, while 3000 get 8, as 48000 is too large and 24000 fits. A scale of 1 is taken
  // whatever the size.
  for (int32_t s = 16; s >= 1; s /= 2) {
    if (static_cast<int64_t>(longest) * s <= kMaxLogical || s == 1) {
      FScale = s;
      break;
    }
  }
  Add(META_SETMAPMODE, TRecordBytes().U16(8));  // anisotropic
  Add(META_SETWINDOWORG, TRecordBytes().I16(0).I16(0));
  Add(META_SETWINDOWEXT, TRecordBytes().I16(Logical(std::max(Height, 1))).I16(Logical(std::max(Width, 1))));
  Add(META_SETBKMODE, TRecordBytes().U16(1));  // transparent
  // The state every clip starts from again.
  Add(META_SAVEDC, TRecordBytes());
}

void TWmfRecorder::Add(uint16_t Function, const TRecordBytes& Params) {
  if (!Ok()) return;
  // Three words of head plus the parameters rounded up to whole words: 5 bytes give 6 words.
  // Computed in 64 bits, so the limits below are tested before anything is narrowed.
  const uint64_t words = 3 + (Params.Size() + 1) / 2;
  if (words * 2 > UINT32_MAX || FRecords.size() + words * 2 + 64 > kMaxMetafileBytes) {
    FFailed = true;
    return;
  }
  TRecordBytes head;
  head.U32(static_cast<uint32_t>(words)).U16(Function);
  FRecords += head.Data();
  FRecords += Params.Data();
  if (Params.Size() % 2 != 0) FRecords.push_back('\0');
  // The file header must state the size of the largest record.
  FMaxRecordWords = std::max(FMaxRecordWords, static_cast<uint32_t>(words));
}

// Scales and rounds to a 16-bit unit, so at scale 8 a position of 10.3 becomes 82. Values out of
// range stop at 32767 either way instead of wrapping in the cast.
int16_t TWmfRecorder::Logical(double Pixels) const {
  const double v = std::nearbyint(ClampCoordinate(Pixels) * FScale);
  return static_cast<int16_t>(std::clamp(v, -32767.0, 32767.0));
}

std::vector<TWmfRecorder::TFigure> TWmfRecorder::Flatten(const PathData& Path) const {
  std::vector<TFigure> figures;
  // The last point in unrounded pixels, so that a curve starts where the step before it really
  // ended.
  double lx = 0, ly = 0;
  auto point = [&](double X, double Y) {
    figures.back().XY.push_back(Logical(X));
    figures.back().XY.push_back(Logical(Y));
    lx = X;
    ly = Y;
  };
  for (const PathData::Step& s : Path.Steps) {
    if (s.K == PathData::Kind::Start) figures.emplace_back();
    // Steps before the first Start have no figure to join and are skipped.
    if (figures.empty()) continue;
    switch (s.K) {
      case PathData::Kind::Start:
      case PathData::Kind::Line: point(s.X[0], s.Y[0]); break;
      case PathData::Kind::Curve: {
        const double x0 = lx, y0 = ly;
        // The length of the control polygon, which is never shorter than the curve itself.
        const double length = std::hypot(s.X[0] - x0, s.Y[0] - y0) + std::hypot(s.X[1] - s.X[0], s.Y[1] - s.Y[0]) +
                              std::hypot(s.X[2] - s.X[1], s.Y[2] - s.Y[1]);
        // About one segment per two pixels, from 2 to 64: a length of 50 gives 25.
        const int n = std::isfinite(length) ? std::clamp(static_cast<int>(length / 2), 2, 64) : 2;
        for (int i = 1; i <= n; ++i) {
          const double t = static_cast<double>(i) / n, u = 1 - t;
          const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
          point(a * x0 + b * s.X[0] + c * s.X[1] + d * s.X[2], a * y0 + b * s.Y[0] + c * s.Y[1] + d * s.Y[2]);
        }
        break;
      }
      case PathData::Kind::Close: figures.back().Closed = true; break;
    }
  }
  return figures;
}

// Takes the lowest free slot, because a player numbers the objects it creates in the same way and
// the records name them by that number alone.
uint16_t TWmfRecorder::NewObject() {
  const auto free = std::find(FSlots.begin(), FSlots.end(), false);
  if (free != FSlots.end()) {
    *free = true;
    return static_cast<uint16_t>(free - FSlots.begin());
  }
  FSlots.push_back(true);
  return static_cast<uint16_t>(FSlots.size() - 1);
}

// Objects are compared by their parameter bytes. An equal one is reused, and selected again only
// if a clip's restore has dropped it.
void TWmfRecorder::Select(uint16_t Function, const TRecordBytes& Params, TSelection& In) {
  if (In.Slot >= 0 && In.Key == Params.Data()) {
    if (!In.Selected) Add(META_SELECTOBJECT, TRecordBytes().U16(static_cast<uint16_t>(In.Slot)));
    In.Selected = true;
    return;
  }
  const uint16_t created = NewObject();
  Add(Function, Params);
  Add(META_SELECTOBJECT, TRecordBytes().U16(created));
  if (In.Slot >= 0) {
    // The old object goes last, once the new one has replaced it in the drawing state, since a
    // selected object must not be deleted. The new object therefore gets a slot other than the old
    // one's.
    Add(META_DELETEOBJECT, TRecordBytes().U16(static_cast<uint16_t>(In.Slot)));
    FSlots[static_cast<size_t>(In.Slot)] = false;
  }
  In = {created, Params.Data(), true};
}

bool TWmfRecorder::FillPath(const PathData& Path, GdipFillMode Fill, GdipARGB Color) {
  if (!Ok()) return false;
  std::vector<TFigure> figures = Flatten(Path);
  // Six numbers are three points; anything less encloses no area.
  std::erase_if(figures, [](const TFigure& F) { return F.XY.size() < 6; });
  if (figures.empty()) return true;
  Select(META_CREATEBRUSHINDIRECT, TRecordBytes().U16(0).U32(ColorRef(Color)).U16(0), FBrush);
  Select(META_CREATEPENINDIRECT, TRecordBytes().U16(5).I16(0).I16(0).U32(0), FPen);  // no outline
  const int32_t mode = Fill == GdipFillMode::Winding ? 2 : 1;
  // After a clip FFillMode is 0, which matches neither mode, so the record is written again.
  if (mode != FFillMode) {
    Add(META_SETPOLYFILLMODE, TRecordBytes().U16(static_cast<uint16_t>(mode)));
    FFillMode = mode;
  }
  TRecordBytes counts, points;
  size_t total = 0, count = 0;
  for (const TFigure& f : figures) {
    // A shape too large for one record keeps its first polygons.
    if (total + f.XY.size() / 2 > kMaxRecordPoints) break;
    counts.U16(static_cast<uint16_t>(f.XY.size() / 2));
    for (int16_t v : f.XY) points.I16(v);
    total += f.XY.size() / 2;
    ++count;
  }
  if (count == 0) return true;
  TRecordBytes r;
  // The count of polygons, the size of each, then the points. With at least 3 points each and at
  // most 32752 in total, the count fits in 16 bits.
  r.U16(static_cast<uint16_t>(count)).Bytes(counts.Data()).Bytes(points.Data());
  Add(META_POLYPOLYGON, r);
  return Ok();
}

bool TWmfRecorder::StrokePath(const PathData& Path, const TRecordedPen& Pen) {
  if (!Ok()) return false;
  const std::vector<TFigure> figures = Flatten(Path);
  const double width = std::isfinite(Pen.Width) && Pen.Width > 0 ? Pen.Width : 1.0;
  uint16_t style = Pen.Dash.empty() ? 0 : 1;
  // The cap and join are flag bits added to the line style. Values other than round and square
  // give a flat cap, and other than round and bevel a mitred join.
  style |= Pen.Cap == GdipLineCap::Round ? 0x0000 : Pen.Cap == GdipLineCap::Square ? 0x0100 : 0x0200;
  style |= Pen.Join == GdipLineJoin::Round ? 0x0000 : Pen.Join == GdipLineJoin::Bevel ? 0x1000 : 0x2000;
  Select(META_CREATEPENINDIRECT,
         TRecordBytes().U16(style).I16(std::max<int16_t>(Logical(width), 1)).I16(0).U32(ColorRef(Pen.Color)), FPen);
  // A closed figure is written as a polygon, which would otherwise be filled with the brush
  // selected last.
  Select(META_CREATEBRUSHINDIRECT, TRecordBytes().U16(1).U32(0).U16(0), FBrush);  // hollow
  for (const TFigure& f : figures) {
    const size_t n = std::min(f.XY.size() / 2, kMaxRecordPoints);
    if (n < 2) continue;
    TRecordBytes r;
    r.U16(static_cast<uint16_t>(n));
    for (size_t i = 0; i < n * 2; ++i) r.I16(f.XY[i]);
    Add(f.Closed ? META_POLYGON : META_POLYLINE, r);
  }
  return Ok();
}

bool TWmfRecorder::SetClip(const RegionData& Clip) {
  if (!Ok()) return false;
  // Restoring uses up the saved state, so it is saved again at once for the next clip.
  Add(META_RESTOREDC, TRecordBytes().I16(-1));
  Add(META_SAVEDC, TRecordBytes());
  // The restore deselects the objects but does not delete them, so their slots and keys stay valid
  // and Select only has to select them again.
  FPen.Selected = FBrush.Selected = FFont.Selected = false;
  FFillMode = 0;
  FTextColor = 0;
  if (Clip.Empty()) return Ok();
  const TPictureRect b = ClipBox(Clip, {0, 0, static_cast<double>(Width()), static_cast<double>(Height())});
  // An intersection may leave the left edge past the right one. A box of zeros clips away the
  // drawing instead.
  const TPictureRect box = b.Empty() ? TPictureRect{0, 0, 0, 0} : b;
  Add(META_INTERSECTCLIPRECT,
      TRecordBytes().I16(Logical(box.Bottom)).I16(Logical(box.Right)).I16(Logical(box.Top)).I16(Logical(box.Left)));
  return Ok();
}

bool TWmfRecorder::DrawImage(cairo_surface_t* Pixels, const TPictureRect& Rect) {
  if (!Ok()) return false;
  TDibPixels dib;
  // The bitmap's sides are written below as signed 16-bit numbers, so larger images are refused.
  if (!MakeDib(Pixels, dib) || dib.Width > kMaxLogical || dib.Height > kMaxLogical) return false;
  // The source copy below carries no transparency, so it is blended beforehand.
  LayOnWhite(dib);
  const int16_t x = Logical(Rect.Left), y = Logical(Rect.Top);
  // Corners at both ends of the logical range are farther apart than a size holds.
  const auto extent = [](int16_t From, int16_t To) {
    return static_cast<int16_t>(std::clamp(To - From, -32767, 32767));
  };
  const int16_t w = extent(x, Logical(Rect.Right)), h = extent(y, Logical(Rect.Bottom));
  TRecordBytes r;
  r.Reserve(dib.Info.size() + dib.Bits.size() + 32);
  r.U32(0x00CC0020).U16(0);  // source copy, RGB colours
  // Source height, width, y and x, then the destination in the same order.
  r.I16(static_cast<int16_t>(dib.Height)).I16(static_cast<int16_t>(dib.Width)).I16(0).I16(0);
  r.I16(h).I16(w).I16(y).I16(x);
  r.Bytes(dib.Info).Bytes(dib.Bits);
  Add(META_STRETCHDIB, r);
  return Ok();
}

bool TWmfRecorder::TextOut(double X, double Y, const std::u16string& Text, const TFont& Font) {
  if (!Ok()) return false;
  if (Text.empty()) return true;
  if (Text.size() > kMaxRecordedText) return false;
  TRecordBytes f;
  f.I16(Logical(Font.Height())).I16(0).I16(0).I16(0);
  f.I16(Font.Style.Contains(TFontStyle::fsBold) ? 700 : 400);
  f.U8(Font.Style.Contains(TFontStyle::fsItalic)).U8(Font.Style.Contains(TFontStyle::fsUnderline));
  f.U8(Font.Style.Contains(TFontStyle::fsStrikeOut)).U8(Font.Charset).U8(0).U8(0).U8(0).U8(0);
  // At most 31 bytes of the name, so that the 32-byte field ends in a zero.
  const std::string face = Font.Name.substr(0, 31);
  f.Bytes(face).Bytes(std::string(32 - face.size(), '\0'));
  Select(META_CREATEFONTINDIRECT, f, FFont);
  // The default text colour is black; after a clip's restore it is again.
  const uint32_t color = Font.Color & 0xFFFFFF;
  if (color != FTextColor) {
    Add(META_SETTEXTCOLOR, TRecordBytes().U32(color));
    FTextColor = color;
  }
  const std::string bytes = UnicodeToCodePage1252(Text);
  const std::vector<int32_t> advances = CharacterAdvances(Font, Text);
  TRecordBytes r;
  // y, x, the count and no options, so no rectangle comes before the string.
  r.I16(Logical(Y)).I16(Logical(X)).I16(static_cast<int16_t>(bytes.size())).U16(0);
  r.Bytes(bytes);
  // The advances must start on a whole word.
  if (bytes.size() % 2 != 0) r.U8(0);
  // One advance per byte: the code page has a byte per character.
  for (size_t i = 0; i < bytes.size(); ++i) r.I16(Logical(i < advances.size() ? advances[i] : 0));
  Add(META_EXTTEXTOUT, r);
  return Ok();
}

std::string TWmfRecorder::Finish() {
  if (FFinished) return {};
  // Matches the save left open by the constructor or the last SetClip.
  Add(META_RESTOREDC, TRecordBytes().I16(-1));
  FFailed = false;  // the end of the file is written even after a refused record
  Add(META_EOF, TRecordBytes());
  FFinished = true;
  // Nine words of standard header plus the records; the placeable header is not counted.
  const uint32_t words = static_cast<uint32_t>(9 + FRecords.size() / 2);
  TRecordBytes p;
  p.U32(kPlaceableKey).U16(0);
  const int16_t right = Logical(std::max(Width(), 1)), bottom = Logical(std::max(Height(), 1));
  p.I16(0).I16(0).I16(right).I16(bottom);
  // Units per inch grow with the scale, so the picture keeps its size: at 96 pixels per inch and
  // scale 16, 1000 pixels are 16000 units at 1536 per inch.
  p.U16(static_cast<uint16_t>(kMetafilePixelsPerInch * FScale)).U32(0);
  // The checksum is the exclusive-or of the ten 16-bit words before it, so it must be taken once
  // the other fields are written.
  uint16_t sum = 0;
  for (size_t i = 0; i < p.Size(); i += 2)
    sum ^= static_cast<uint16_t>(static_cast<uint8_t>(p.Data()[i]) | static_cast<uint8_t>(p.Data()[i + 1]) << 8);
  p.U16(sum);
  // FSlots keeps its freed entries, so its size is the largest number of objects the file holds at
  // once.
  p.U16(1).U16(9).U16(0x0300).U32(words).U16(static_cast<uint16_t>(FSlots.size())).U32(FMaxRecordWords).U16(0);
  std::string file = p.Take();
  file += FRecords;
  FRecords.clear();
  return file;
}

}  // namespace platform
