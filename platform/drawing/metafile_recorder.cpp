/*
 * Prepares path boxes, pictures and text advances for the metafile recorders, and makes the
 * recorder for a format. RecordPicture finds the box a picture covers on the device, hands an
 * upright picture straight to DrawImage, and otherwise redraws it into a new surface first.
 * Coordinates pass through ClampCoordinate before they enter a box, in PathBox and RecordPicture
 * alike.
 */
#include "platform/drawing/metafile_recorder.h"

#include <algorithm>
#include <cmath>

#include "platform/codecs/cairo_pixels.h"

#include "platform/drawing/emf_recorder.h"
#include "platform/drawing/emfplus_recorder.h"
#include "platform/drawing/text_extent.h"
#include "platform/drawing/wmf_recorder.h"

namespace platform {

TPictureRect PathBox(const PathData& Path) {
  TPictureRect b;
  for (const PathData::Step& s : Path.Steps) {
    // A curve step brings three points, a close none, and the other kinds one.
    const int n = s.K == PathData::Kind::Curve ? 3 : (s.K == PathData::Kind::Close ? 0 : 1);
    for (int i = 0; i < n; ++i) {
      const double x = ClampCoordinate(s.X[i]), y = ClampCoordinate(s.Y[i]);
      // The first point makes a box of no size, which Empty() does not count as empty, so later
      // points widen it: (2, 5) then (7, 1) gives 2, 1, 7, 5.
      b = b.Empty()
              ? TPictureRect{x, y, x, y}
              : TPictureRect{std::min(b.Left, x), std::min(b.Top, y), std::max(b.Right, x), std::max(b.Bottom, y)};
    }
  }
  return b;
}

bool RecordPicture(TMetafileRecorder& Recorder, cairo_surface_t* Pixels, const cairo_matrix_t& M) {
  const double w = cairo_image_surface_get_width(Pixels), h = cairo_image_surface_get_height(Pixels);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const double cx[4] = {0, w, 0, w}, cy[4] = {0, 0, h, h};
  for (int i = 0; i < 4; ++i) {
    double x = cx[i], y = cy[i];
    cairo_matrix_transform_point(&M, &x, &y);
    x = ClampCoordinate(x);
    y = ClampCoordinate(y);
    x0 = i == 0 ? x : std::min(x0, x);
    y0 = i == 0 ? y : std::min(y0, y);
    x1 = i == 0 ? x : std::max(x1, x);
    y1 = i == 0 ? y : std::max(y1, y);
  }
  if (!(x1 > x0) || !(y1 > y0) || w < 1 || h < 1) return true;  // nothing shows
  if (M.xy == 0 && M.yx == 0 && M.xx > 0 && M.yy > 0) return Recorder.DrawImage(Pixels, {x0, y0, x1, y1});
  const bool permuting = (M.xy == 0 && M.yx == 0) || (M.xx == 0 && M.yy == 0);
  // A quarter turn swaps the sides: 30 x 20 pixels become 20 x 30.
  double width = M.xx == 0 ? h : w, height = M.xx == 0 ? w : h;
  if (!permuting) {
    // Rounding outwards keeps partly covered edge pixels, and the cut to the recorder's rectangle
    // bounds the size. A box wholly outside it leaves nothing to draw, which counts as success.
    x0 = std::max(std::floor(x0), 0.0);
    y0 = std::max(std::floor(y0), 0.0);
    x1 = std::min(std::ceil(x1), static_cast<double>(Recorder.Width()));
    y1 = std::min(std::ceil(y1), static_cast<double>(Recorder.Height()));
    if (x1 <= x0 || y1 <= y0) return true;
    width = x1 - x0;
    height = y1 - y0;
  }
  // Tested as doubles, before the casts to int32_t and before memory is taken.
  if (width * height > static_cast<double>(kMaxRecordedPixels)) return false;
  SurfacePtr upright = NewSurface(static_cast<int32_t>(width), static_cast<int32_t>(height));
  if (!upright) return false;
  // The picture's pixels onto the new picture, which fills the box.
  cairo_matrix_t toBox, p;
  // Maps x0 to 0 and x1 to width: a box from 100 to 300 with width 50 scales by 0.25 and shifts by
  // -25, so 300 lands on 50.
  cairo_matrix_init(&toBox, width / (x1 - x0), 0, 0, height / (y1 - y0), -x0 * width / (x1 - x0),
                    -y0 * height / (y1 - y0));
  // M applies first, then toBox; swapping the operands would give another matrix.
  cairo_matrix_multiply(&p, &M, &toBox);
  cairo_t* cr = cairo_create(upright.get());
  cairo_set_matrix(cr, &p);
  cairo_set_source_surface(cr, Pixels, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), permuting ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  // A cairo context keeps its first error, so one check covers the calls above; it must come
  // before the destroy.
  const bool failed = cairo_status(cr) != CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  if (failed) return false;
  cairo_surface_flush(upright.get());
  return Recorder.DrawImage(upright.get(), {x0, y0, x1, y1});
}

std::vector<int32_t> CharacterAdvances(const TFont& Font, const std::u16string& Text) {
  // The screen sums rounded advances without kerning: each character's own
  // extent is its advance.
  std::vector<int32_t> advances;
  advances.reserve(Text.size());
  // One entry per UTF-16 unit, so the result is as long as Text; the entries are 0 when no font is
  // found.
  for (char16_t c : Text) advances.push_back(TextExtent(Font, std::u16string(1, c)).cx);
  return advances;
}

std::unique_ptr<TMetafileRecorder> NewMetafileRecorder(TMetafileKind Kind, int32_t Width, int32_t Height) {
  switch (Kind) {
    case TMetafileKind::mkEMFPlus: return std::make_unique<TEmfPlusRecorder>(Width, Height);
    case TMetafileKind::mkWMF: return std::make_unique<TWmfRecorder>(Width, Height);
    default: return std::make_unique<TEmfRecorder>(Width, Height);
  }
}

}  // namespace platform
