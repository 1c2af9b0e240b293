// Graphics objects: drawing state, clipping and painting on cairo.
#include <algorithm>
#include <cmath>

#include "platform/drawing/gdiplus_image_pixels.h"
#include "platform/drawing/gdiplus_objects.h"

namespace platform {

namespace {

using St = GdipStatus;

// Cairo takes colour components that are not premultiplied by alpha, which is how the ARGB value
// holds them. 0x80FF0000 becomes red 1.0 and alpha 128 / 255, about 0.5. The alpha shift needs no
// mask because the value is unsigned and 32 bits wide.
void SetARGB(cairo_t* Cr, GdipARGB C) {
  cairo_set_source_rgba(Cr, ((C >> 16) & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, (C & 0xFF) / 255.0,
                        (C >> 24) / 255.0);
}

void AddStop(cairo_pattern_t* P, double Offset, GdipARGB C) {
  cairo_pattern_add_color_stop_rgba(P, Offset, ((C >> 16) & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0,
                                    (C & 0xFF) / 255.0, (C >> 24) / 255.0);
}

// Cairo has a single mirroring mode, so the three flip modes share it. Clamp leaves everything
// beyond the tile or the gradient's ends transparent.
cairo_extend_t ExtendOf(GdipWrapMode Wrap) {
  switch (Wrap) {
    case GdipWrapMode::Tile: return CAIRO_EXTEND_REPEAT;
    case GdipWrapMode::Clamp: return CAIRO_EXTEND_NONE;
    default: return CAIRO_EXTEND_REFLECT;
  }
}

cairo_filter_t FilterOf(GdipInterpolationMode Mode) {
  switch (Mode) {
    case GdipInterpolationMode::NearestNeighbor: return CAIRO_FILTER_NEAREST;
    case GdipInterpolationMode::Bicubic:
    case GdipInterpolationMode::HighQuality:
    case GdipInterpolationMode::HighQualityBilinear:
    case GdipInterpolationMode::HighQualityBicubic: return CAIRO_FILTER_GOOD;
    default: return CAIRO_FILTER_BILINEAR;
  }
}

}  // namespace

// Default, HighSpeed and None all count as hard edges. Clips, painting and masks all ask here, so
// their edges agree.
bool AntiAliased(GdipSmoothingMode Mode) {
  return Mode == GdipSmoothingMode::AntiAlias || Mode == GdipSmoothingMode::HighQuality;
}

namespace {

// Pixel centres lie on whole coordinates unless the offset mode moves them to
// the halves, where cairo has them.
bool HalfPixelOffset(GdipPixelOffsetMode Mode) {
  return Mode == GdipPixelOffsetMode::Half || Mode == GdipPixelOffsetMode::HighQuality;
}

}  // namespace

// Must run after the caller has set the matrix the brush is to live in: cairo ties a pattern to
// the user space in force when it becomes the source. GdipFillMask relies on this by changing the
// matrix only afterwards.
void SetBrushSource(cairo_t* Cr, const GdiPlusBrush& B, GdipInterpolationMode Interpolation) {
  if (B.K == GdiPlusBrush::Kind::Solid) {
    SetARGB(Cr, B.Color);
    return;
  }
  PatternPtr p;
  if (B.K == GdiPlusBrush::Kind::Linear) {
    p.reset(cairo_pattern_create_linear(B.P1.X, B.P1.Y, B.P2.X, B.P2.Y));
    for (const auto& [offset, color] : B.Stops) AddStop(p.get(), offset, color);
  } else {
    p.reset(cairo_pattern_create_for_surface(B.Tile.get()));
    cairo_pattern_set_filter(p.get(), FilterOf(Interpolation));
  }
  cairo_pattern_set_extend(p.get(), ExtendOf(B.Wrap));
  cairo_matrix_t inverse = B.Transform;  // kept invertible by its setters
  // A cairo pattern matrix runs from user space to pattern space, the opposite way to the brush's
  // Transform. With a Transform that scales by 2, the inverse scales by 0.5, so user x = 10
  // samples the tile at 5 and the texture appears twice as large.
  cairo_matrix_invert(&inverse);
  cairo_pattern_set_matrix(p.get(), &inverse);
  // Cairo takes its own reference to the pattern, so the local one can go when the function
  // returns.
  cairo_set_source(Cr, p.get());
}

void SetPen(cairo_t* Cr, const GdiPlusPen& Pen) {
  // The test also sends negative and NaN widths to 1, so the dash lengths below always have a
  // positive width to scale by.
  const double width = Pen.Width > 0 ? Pen.Width : 1.0;  // width 0: the thinnest visible line
  cairo_set_line_width(Cr, width);
  SetARGB(Cr, Pen.Color);
  std::vector<double> dash;
  double period = 0;
  // One zero, negative or non-finite length makes the whole pattern unusable and the line is
  // stroked solid. Cairo would put the context in error over a negative length or a pattern of
  // zeros, and nothing more would be drawn on it.
  bool sound = true;
  for (double d : Pen.Dash) {
    // Dash lengths are stored in pen widths. A pen 3 wide with dashes {2, 1} gives lengths 6 and 3
    // and a period of 9.
    const double length = d * width;
    sound = sound && std::isfinite(length) && length > 0;
    period += length;
    dash.push_back(length);
  }
  const bool dashed = !dash.empty() && sound && period >= kMinDashPeriod;
  if (dashed) cairo_set_dash(Cr, dash.data(), static_cast<int>(dash.size()), Pen.DashOffset * width);
  cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
  // Cairo has one cap setting for both line ends and dash ends, so a dashed pen uses its dash cap
  // and a solid one its start cap. Triangle caps come out butt.
  if (dashed) {
    if (Pen.DashCap == GdipDashCap::Round) cap = CAIRO_LINE_CAP_ROUND;
  } else if (Pen.StartCap == GdipLineCap::Round) {
    cap = CAIRO_LINE_CAP_ROUND;
  } else if (Pen.StartCap == GdipLineCap::Square) {
    cap = CAIRO_LINE_CAP_SQUARE;
  }
  cairo_set_line_cap(Cr, cap);
  // Miter and MiterClipped both stay at cairo's miter join, which turns into a bevel once the
  // miter limit is passed.
  cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
  if (Pen.Join == GdipLineJoin::Bevel) join = CAIRO_LINE_JOIN_BEVEL;
  if (Pen.Join == GdipLineJoin::Round) join = CAIRO_LINE_JOIN_ROUND;
  cairo_set_line_join(Cr, join);
  cairo_set_miter_limit(Cr, Pen.MiterLimit);
}

namespace {

// Declared ahead because the two functions call each other: a step can hold a whole region, whose
// steps can hold regions in turn.
void EmitClipStep(cairo_t* Cr, const RegionStep& S);

void EmitClipSteps(cairo_t* Cr, const RegionData& Region) {
  for (const RegionStep& s : Region.Steps()) EmitClipStep(Cr, s);
}

// Narrows the clip of the context by one step. Every mode but Replace ends as an intersection, the
// only thing cairo_clip can do; for clips that are not made of intersections alone, Ready builds a
// mask instead, unless the graphics object records. The matrix and antialiasing must be set
// beforehand, as both shape the clip.
void EmitClipStep(cairo_t* Cr, const RegionStep& S) {
  if (S.Region) {
    EmitClipSteps(Cr, *S.Region);
    return;
  }
  if (S.Mode == GdipCombineMode::Replace) cairo_reset_clip(Cr);
  // A path left over on the context would otherwise become part of the clip.
  cairo_new_path(Cr);
  S.Path->Emit(Cr);
  cairo_set_fill_rule(Cr, S.Fill == GdipFillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(Cr);
}

// The steps Clip adds to what Cr's clip holds (Applied) when it only
// intersects it with paths, first to last; false when Cr's clip must be
// built anew.
bool AddedIntersections(const GdiPlusGraphics& G, std::vector<const RegionStep*>& Added) {
  // Applied may be null for a context that holds no clip steps, so a separate flag tells that case
  // from a context whose clip cannot be relied on.
  if (!G.AppliedKnown) return false;
  // Walks the chain of steps from the newest back to the node that was last applied, comparing
  // nodes by address. With steps A, B, C and Applied at A, it collects C and B. When Applied is
  // the newest node nothing is collected, and the clip already fits.
  for (const RegionData::Node* n = G.Clip.Last.get(); n != G.Applied.get(); n = n->Before.get()) {
    // Reaching null means the applied node is not in this chain, as after the clip was replaced.
    // Added may then hold some steps already, so the caller must not use it when the result is
    // false.
    if (n == nullptr || n->Step.Mode != GdipCombineMode::Intersect || n->Step.Region || !n->Step.Path) return false;
    Added.push_back(&n->Step);
  }
  std::reverse(Added.begin(), Added.end());
  return true;
}

// A fresh context when the old one failed: cairo stops drawing on a context
// after its first error, and one bad call must not cost the rest of the page.
// A caller's context keeps its error, as cairo's contexts do; the rest is
// drawn on its target.
void Reset(GdiPlusGraphics& G) {
  // This drops only the reference held here; a caller's context lives on through its other
  // holders. Cr is null when NewGraphics calls this to make the first context.
  if (G.Cr != nullptr) cairo_destroy(G.Cr);
  G.Cr = cairo_create(G.Surface.get());
  G.ClipApplied = false;
  G.AppliedKnown = false;
  G.CallerContext = false;
  // The cairo saves went with the old context. Without this, a later GdipRestoreGraphics would
  // call cairo_restore with no matching save and put the new context in error.
  for (GdiPlusGraphics::SavedState& s : G.Saved) s.OnContext = false;
}

// Brings the context's clip up to date before anything depends on it. The clip setters only clear
// ClipApplied, so several changes in a row cost one rebuild here. Afterwards the clip is in one of
// two places: on the context with ClipMask null, or in ClipMask with the context unclipped.
bool Ready(GdiPlusGraphics& G) {
  if (cairo_status(G.Cr) != CAIRO_STATUS_SUCCESS) Reset(G);
  if (!G.ClipApplied) {
    G.ClipMask.reset();
    if (G.Clip.IntersectionsOnly() || G.Recorder) {
      std::vector<const RegionStep*> added;
      const bool extends = AddedIntersections(G, added);
      // A cairo clip can only shrink until it is reset. New intersections can therefore go on top
      // of the present clip, while any other change must start from an open one.
      if (!extends) cairo_reset_clip(G.Cr);
      cairo_set_antialias(G.Cr, AntiAliased(G.Smoothing) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
      // The same shift as in Paint, so that clip edges and painted edges fall on the same pixels.
      if (!HalfPixelOffset(G.PixelOffset)) cairo_translate(G.Cr, 0.5, 0.5);
      if (extends) {
        for (const RegionStep* step : added) EmitClipStep(G.Cr, *step);
      } else {
        EmitClipSteps(G.Cr, G.Clip);
      }
      cairo_new_path(G.Cr);
      // Takes the half-pixel shift back off. Paint adds its own, and GdipGetVisibleClipBounds
      // reads the clip's extents in device pixels.
      cairo_identity_matrix(G.Cr);
      G.Applied = G.Clip.Last;
    } else {
      // The mask carries the entire clip, so an old clip on the context must not cut the drawing a
      // second time.
      cairo_reset_clip(G.Cr);
      G.ClipMask = G.Clip.Mask(G.Width, G.Height, G.OffsetX, G.OffsetY);
      // Null together with AppliedKnown says that the context holds no clip steps, which is true
      // after the reset above. A later clip made only of path intersections can then be added
      // directly.
      G.Applied = nullptr;
    }
    G.AppliedKnown = true;
    G.ClipApplied = true;
  }
  return cairo_status(G.Cr) == CAIRO_STATUS_SUCCESS;
}

// Runs Body with the graphics object's state in force and its clip applied.
template <class F>
St Paint(GdiPlusGraphics& G, F&& Body) {
  // Ready has already replaced a context that was in error, so failing here means that building
  // the clip failed. The new context lets the next call start again.
  if (!Ready(G)) {
    Reset(G);
    return St::GenericError;
  }
  cairo_t* cr = G.Cr;
  cairo_save(cr);
  const cairo_operator_t op = G.Compositing == GdipCompositingMode::SourceCopy ? CAIRO_OPERATOR_SOURCE
                                                                               : CAIRO_OPERATOR_OVER;
  // With a mask, the body draws into a temporary group that is then composited through the mask in
  // one go. The operator is held back for that last step, so inside the group shapes simply go
  // over one another.
  if (G.ClipMask)
    cairo_push_group(cr);
  else
    cairo_set_operator(cr, op);
  cairo_set_antialias(cr, AntiAliased(G.Smoothing) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  if (!HalfPixelOffset(G.PixelOffset)) cairo_translate(cr, 0.5, 0.5);
  Body(cr);
  if (G.ClipMask) {
    cairo_pop_group_to_source(cr);
    // Puts the mask's first pixel at the device origin, without the half-pixel shift. The group
    // keeps its place, because its position was fixed when it became the source.
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, op);
    cairo_mask_surface(cr, G.ClipMask.get(), 0, 0);
  }
  cairo_restore(cr);
  // cairo_restore does not clear an error, so a failure inside Body still shows here. Only this
  // call is lost; the next one gets the new context.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    Reset(G);
    return St::GenericError;
  }
  return St::Ok;
}

// The graphics object holds its own reference to the surface and a share of the device context, so
// either may be released elsewhere while it is in use.
St NewGraphics(cairo_surface_t* Surface, std::shared_ptr<DeviceContext> DC, GdiPlusGraphics** Graphics) {
  auto* g = new GdiPlusGraphics();
  // Counted before the pointer is moved from in the next line. GdipDeleteGraphics takes the count
  // down again.
  if (DC) ++DC->LiveGraphics;
  g->DC = std::move(DC);
  g->Surface.reset(cairo_surface_reference(Surface));
  // Only image surfaces can be asked for their size and offset; for other surfaces the size comes
  // from the device context's vector page.
  if (cairo_surface_get_type(Surface) == CAIRO_SURFACE_TYPE_IMAGE) {
    g->Width = cairo_image_surface_get_width(Surface);
    g->Height = cairo_image_surface_get_height(Surface);
    cairo_surface_get_device_offset(Surface, &g->OffsetX, &g->OffsetY);
  } else if (g->DC) {
    g->Width = g->DC->VectorWidth;
    g->Height = g->DC->VectorHeight;
  }
  if (g->DC && g->DC->Cairo) {
    // The caller's transformation is left aside with the rest of its state:
    // the layer draws in device units.
    g->Cr = cairo_reference(g->DC->Cairo.get());
    // This save stays open for the life of the graphics object. GdipDeleteGraphics closes it,
    // after the saves made by GdipSaveGraphics that are still open.
    cairo_save(g->Cr);
    cairo_identity_matrix(g->Cr);
    g->CallerContext = true;
  } else {
    Reset(*g);
  }
  *Graphics = g;
  return St::Ok;
}

// Takes the drawing state back to S; Cr's cairo state goes back with it when
// Cr still holds S's save.
void RestoreState(GdiPlusGraphics& G, GdiPlusGraphics::SavedState& S) {
  // Requires that S's save is the innermost one on the context; GdipRestoreGraphics takes off the
  // later ones first.
  if (S.OnContext) cairo_restore(G.Cr);
  G.Clip = std::move(S.Clip);
  // When cairo's state came back, its clip came back too and need not be rebuilt. When the context
  // was replaced after the save, both flags become false and Ready builds the clip anew.
  G.ClipApplied = S.OnContext && S.ClipApplied;
  G.AppliedKnown = S.OnContext && S.AppliedKnown;
  G.Applied = std::move(S.Applied);
  G.ClipMask = G.ClipApplied ? std::move(S.ClipMask) : nullptr;
  G.ClipRecorded = false;
  G.Smoothing = S.Smoothing;
  G.PixelOffset = S.PixelOffset;
  G.Interpolation = S.Interpolation;
  G.Compositing = S.Compositing;
  G.Quality = S.Quality;
}

// The mapping from the source rectangle onto the parallelogram of Points
// (upper-left, upper-right, lower-left).
bool ImageMatrix(const GdipPointF* P, double SX, double SY, double SW, double SH, cairo_matrix_t& M) {
  // An empty or reversed source rectangle is refused here, which also keeps the divisions below
  // from dividing by zero.
  if (!AllFinite({P[0].X, P[0].Y, P[1].X, P[1].Y, P[2].X, P[2].Y, SX, SY, SW, SH}) || SW <= 0 || SH <= 0) return false;
  // Each column is a target edge divided by the source length along it. A 10 by 20 source drawn on
  // corners (5, 5), (25, 5), (5, 45) gives a scale of 2 both ways, so source point (10, 20) lands
  // on (25, 45).
  cairo_matrix_init(&M, (P[1].X - P[0].X) / SW, (P[1].Y - P[0].Y) / SW, (P[2].X - P[0].X) / SH, (P[2].Y - P[0].Y) / SH,
                    ClampCoordinate(P[0].X), ClampCoordinate(P[0].Y));
  // Applied before the scaling, so that source point (SX, SY) lands on the first corner.
  cairo_matrix_translate(&M, -SX, -SY);
  // A determinant near zero means the corners lie on a line or nearly so. Such a matrix has no
  // inverse, and cairo would put the context in error over it.
  const double det = M.xx * M.yy - M.xy * M.yx;
  return std::isfinite(det) && std::fabs(det) > 1e-12 && AllFinite({M.xx, M.yx, M.xy, M.yy, M.x0, M.y0}) &&
         std::fabs(M.xx) + std::fabs(M.xy) < kMaxCoordinate && std::fabs(M.yx) + std::fabs(M.yy) < kMaxCoordinate;
}

// The pixels of an opaque image read as pixels without alpha, in the same
// memory: cairo then copies the samples it picks where it would blend them,
// which gives the same bytes in a fraction of the time. Null when cairo
// cannot make the view.
SurfacePtr OpaqueView(cairo_surface_t* Source) {
  // Pending drawing must reach the memory before it is read directly. The view borrows that
  // memory, so the source surface has to outlive it.
  cairo_surface_flush(Source);
  SurfacePtr view(cairo_image_surface_create_for_data(
      cairo_image_surface_get_data(Source), CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(Source),
      cairo_image_surface_get_height(Source), cairo_image_surface_get_stride(Source)));
  if (cairo_surface_status(view.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return view;
}

// All the image drawing calls end here. Its null checks cover the graphics object and the points,
// which the callers pass on unchecked.
St DrawImageArea(GdiPlusGraphics* G, GdiPlusImage* Image, const GdipPointF* Points, double SX, double SY, double SW,
                 double SH, const GdiPlusImageAttributes* Attributes) {
  if (G == nullptr || Image == nullptr || Points == nullptr || !Image->Pixels) return St::InvalidParameter;
  cairo_matrix_t m;
  // A mapping that cannot be drawn, such as a collapsed target or an empty source rectangle,
  // counts as drawing nothing and gives Ok. Only source values that are not finite are an error.
  if (!ImageMatrix(Points, SX, SY, SW, SH, m)) return AllFinite({SX, SY, SW, SH}) ? St::Ok : St::InvalidParameter;
  SurfacePtr adjusted;
  cairo_surface_t* source = Image->Pixels.get();
  if (Attributes != nullptr && (Attributes->KeyEnabled || Attributes->MatrixEnabled)) {
    // The adjusted pixels are a surface of their own; the variable outside this block keeps them
    // alive until painting is done.
    adjusted = AdjustedPixels(source, *Attributes);
    if (!adjusted) return St::OutOfMemory;
    source = adjusted.get();
  } else if (Image->Opaque && !G->Recorder && cairo_image_surface_get_format(source) == CAIRO_FORMAT_ARGB32) {
    adjusted = OpaqueView(source);
    if (adjusted) source = adjusted.get();
  }
  // Only the part of the source rectangle inside the image is drawn.
  const double x0 = std::fmax(SX, 0), y0 = std::fmax(SY, 0);
  // Trimming does not move the picture, since the matrix still maps the untrimmed rectangle. For a
  // 100 pixel wide image with SX = -10 and SW = 50, source columns 0 to 40 are drawn, starting a
  // fifth of the way into the target.
  const double x1 = std::fmin(SX + SW, cairo_image_surface_get_width(source));
  const double y1 = std::fmin(SY + SH, cairo_image_surface_get_height(source));
  if (x1 <= x0 || y1 <= y0) return St::Ok;
  if (G->Recorder) return RecordImage(*G, source, m, x0, y0, x1, y1);
  const cairo_filter_t filter = FilterOf(G->Interpolation);
  return Paint(*G, [&](cairo_t* Cr) {
    // Comes on top of the shift Paint has set, so images follow the pixel offset mode as shapes
    // do.
    cairo_transform(Cr, &m);
    cairo_set_source_surface(Cr, source, 0, 0);
    // When scaling, the filter reads a little past the image's edge. Padding repeats the edge
    // pixels there; otherwise the border would fade into transparency.
    cairo_pattern_set_extend(cairo_get_source(Cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(Cr), filter);
    cairo_rectangle(Cr, x0, y0, x1 - x0, y1 - y0);
    cairo_fill(Cr);
  });
}

int32_t ImageWidth(const GdiPlusImage& I) { return cairo_image_surface_get_width(I.Pixels.get()); }
int32_t ImageHeight(const GdiPlusImage& I) { return cairo_image_surface_get_height(I.Pixels.get()); }

}  // namespace

St GdipCreateFromHDC(DeviceContext* DC, GdiPlusGraphics** Graphics) {
  if (DC == nullptr || Graphics == nullptr) return St::InvalidParameter;
  // Comes first, so a recording context never needs a surface.
  if (DC->Recorder) return NewRecordingGraphics(DC->Recorder, Graphics);
  if (!DC->Surface || (DC->Owner == nullptr && DC->VectorWidth == 0 && !DC->Cairo)) return St::GenericError;
  // Sharing ownership keeps the context alive for as long as the graphics object. It requires that
  // DC is already owned by a shared_ptr.
  return NewGraphics(DC->Surface.get(), DC->shared_from_this(), Graphics);
}

St GdipGetImageGraphicsContext(GdiPlusImage* Image, GdiPlusGraphics** Graphics) {
  if (Image != nullptr && Graphics != nullptr && Image->Recorder)
    return NewRecordingGraphics(Image->Recorder, Graphics);
  if (Image == nullptr || Graphics == nullptr || !Image->Pixels) return St::InvalidParameter;
  // What is drawn on the image may be transparent.
  Image->Opaque = false;
  // No device context is passed, so deleting this graphics object only flushes the surface and
  // writes to no canvas.
  const St result = NewGraphics(Image->Pixels.get(), nullptr, Graphics);
  (*Graphics)->XDpi = Image->XDpi;
  (*Graphics)->YDpi = Image->YDpi;
  return result;
}

St GdipDeleteGraphics(GdiPlusGraphics* Graphics) {
  if (Graphics == nullptr) return St::InvalidParameter;
  // False once Reset has swapped the context, and then there are no saves of the caller's context
  // left to close.
  if (Graphics->CallerContext) {
    // The caller gets its context back as it handed it in.
    for (const GdiPlusGraphics::SavedState& s : Graphics->Saved) {
      // One restore for each state still kept on the context, then one more for the save made by
      // NewGraphics: two states never restored make three in all.
      if (s.OnContext) cairo_restore(Graphics->Cr);
    }
    cairo_restore(Graphics->Cr);
  }
  // Drawing still held back by cairo must be in the pixels before the device context passes them
  // on.
  cairo_surface_flush(Graphics->Surface.get());
  if (Graphics->DC) {
    --Graphics->DC->LiveGraphics;
    Graphics->DC->Dirty = true;
    Graphics->DC->Flush();
  }
  delete Graphics;
  return St::Ok;
}

St GdipSaveGraphics(GdiPlusGraphics* Graphics, uint32_t* State) {
  if (Graphics == nullptr || State == nullptr) return St::InvalidParameter;
  GdiPlusGraphics& g = *Graphics;
  GdiPlusGraphics::SavedState s;
  // Restoring never turns the counter back, so the number of a forgotten state does not come to
  // mean a newer one.
  s.Id = ++g.LastStateId;
  s.Clip = g.Clip;
  // Sharing the mask is enough, because Ready makes a new one for a changed clip and does not draw
  // on the old.
  if (g.ClipMask) s.ClipMask.reset(cairo_surface_reference(g.ClipMask.get()));
  s.ClipApplied = g.ClipApplied;
  s.Applied = g.Applied;
  s.AppliedKnown = g.AppliedKnown;
  s.Smoothing = g.Smoothing;
  s.PixelOffset = g.PixelOffset;
  s.Interpolation = g.Interpolation;
  s.Compositing = g.Compositing;
  s.Quality = g.Quality;
  // The clip stays on the context: the restore takes it back with cairo's
  // state instead of setting it up again.
  s.OnContext = cairo_status(g.Cr) == CAIRO_STATUS_SUCCESS;
  // Skipped on a context in error, which the next Ready replaces. OnContext records which case it
  // was, so that saves and restores stay paired.
  if (s.OnContext) cairo_save(g.Cr);
  g.Saved.push_back(std::move(s));
  *State = g.Saved.back().Id;
  return St::Ok;
}

St GdipRestoreGraphics(GdiPlusGraphics* Graphics, uint32_t State) {
  if (Graphics == nullptr) return St::InvalidParameter;
  std::vector<GdiPlusGraphics::SavedState>& saved = Graphics->Saved;
  const auto kept = std::find_if(saved.begin(), saved.end(),
                                 [&](const GdiPlusGraphics::SavedState& S) { return S.Id == State; });
  if (kept == saved.end()) return St::InvalidParameter;
  // Cairo's saves come off in the order they were made.
  for (auto later = saved.rbegin(); later.base() != kept + 1; ++later) {
    // Stops short of the kept state, whose own save RestoreState takes off. With states 1, 2, 3
    // and a return to 1, the saves of 3 and 2 come off here and that of 1 below.
    if (later->OnContext) cairo_restore(Graphics->Cr);
  }
  RestoreState(*Graphics, *kept);
  // The restored state goes as well, so the same number cannot be restored twice.
  saved.erase(kept, saved.end());
  return St::Ok;
}

St GdipSetSmoothingMode(GdiPlusGraphics* Graphics, GdipSmoothingMode Mode) {
  if (Graphics == nullptr) return St::InvalidParameter;
  Graphics->Smoothing = Mode;
  // Cairo's clip keeps the smoothing it was made with.
  Graphics->ClipApplied = false;
  // Clearing ClipApplied alone would not do: AddedIntersections would find no new steps and leave
  // the old edges in place.
  Graphics->AppliedKnown = false;
  return St::Ok;
}

St GdipSetPixelOffsetMode(GdiPlusGraphics* Graphics, GdipPixelOffsetMode Mode) {
  if (Graphics == nullptr) return St::InvalidParameter;
  Graphics->PixelOffset = Mode;
  // Cairo's clip keeps the smoothing it was made with.
  Graphics->ClipApplied = false;
  // A clip made under the other offset may lie half a pixel away from what is painted next, so it
  // too must be rebuilt from an open clip.
  Graphics->AppliedKnown = false;
  return St::Ok;
}

St GdipSetInterpolationMode(GdiPlusGraphics* Graphics, GdipInterpolationMode Mode) {
  if (Graphics == nullptr) return St::InvalidParameter;
  Graphics->Interpolation = Mode;
  return St::Ok;
}

St GdipSetCompositingMode(GdiPlusGraphics* Graphics, GdipCompositingMode Mode) {
  if (Graphics == nullptr) return St::InvalidParameter;
  Graphics->Compositing = Mode;
  return St::Ok;
}

St GdipSetCompositingQuality(GdiPlusGraphics* Graphics, GdipCompositingQuality Quality) {
  if (Graphics == nullptr) return St::InvalidParameter;
  Graphics->Quality = Quality;
  return St::Ok;
}

// Nothing is stored, as both accepted units are what the coordinates already mean.
St GdipSetPageUnit(GdiPlusGraphics* Graphics, GdipUnit Unit) {
  if (Graphics == nullptr || (Unit != GdipUnit::Pixel && Unit != GdipUnit::Display)) return St::InvalidParameter;
  return St::Ok;
}

St GdipGraphicsClear(GdiPlusGraphics* Graphics, GdipARGB Color) {
  if (Graphics == nullptr) return St::InvalidParameter;
  if (Graphics->Recorder) return RecordClear(*Graphics, Color);
  if (cairo_status(Graphics->Cr) != CAIRO_STATUS_SUCCESS) Reset(*Graphics);
  cairo_t* cr = Graphics->Cr;
  cairo_save(cr);
  // Lifted only inside the save, so the restore brings the clip back and ClipApplied stays true.
  cairo_reset_clip(cr);
  // Replaces the pixels, alpha included. Painted over them instead, a transparent Color would
  // change nothing.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetARGB(cr, Color);
  cairo_paint(cr);
  cairo_restore(cr);
  return cairo_status(cr) == CAIRO_STATUS_SUCCESS ? St::Ok : St::GenericError;
}

St GdipGetVisibleClipBounds(GdiPlusGraphics* Graphics, GdipRectF* Rect) {
  if (Graphics == nullptr || Rect == nullptr) return St::InvalidParameter;
  // The clip setters only note a change, so the clip has to be applied before it can be measured.
  if (!Ready(*Graphics)) return St::GenericError;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (Graphics->ClipMask) {
    MaskBounds(Graphics->ClipMask.get(), x0, y0, x1, y1);
  } else {
    cairo_clip_extents(Graphics->Cr, &x0, &y0, &x1, &y1);
  }
  *Rect = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)};
  return St::Ok;
}

St GdipSetClipPath(GdiPlusGraphics* Graphics, GdiPlusPath* Path, GdipCombineMode Mode) {
  if (Graphics == nullptr || Path == nullptr) return St::InvalidParameter;
  // Earlier steps no longer matter after a replacement, and dropping them keeps the chain short.
  if (Mode == GdipCombineMode::Replace) Graphics->Clip.Clear();
  // The clip takes a copy of the path's data, so later changes to Path or its deletion do not
  // reach it.
  Graphics->Clip.Add({Mode, std::make_shared<const PathData>(*Path->Data), Path->Fill, nullptr});
  // AppliedKnown is left alone, unlike in the smoothing and offset setters. An added intersection
  // can then go on top of the clip the context already has.
  Graphics->ClipApplied = false;
  Graphics->ClipRecorded = false;
  return St::Ok;
}

St GdipSetClipRegion(GdiPlusGraphics* Graphics, GdiPlusRegion* Region, GdipCombineMode Mode) {
  if (Graphics == nullptr || Region == nullptr) return St::InvalidParameter;
  if (Mode == GdipCombineMode::Replace)
    Graphics->Clip = Region->Data;
  else
    Graphics->Clip.Add({Mode, nullptr, GdipFillMode::Alternate, std::make_shared<const RegionData>(Region->Data)});
  Graphics->ClipApplied = false;
  Graphics->ClipRecorded = false;
  return St::Ok;
}

St GdipGetClip(GdiPlusGraphics* Graphics, GdiPlusRegion* Region) {
  if (Graphics == nullptr || Region == nullptr) return St::InvalidParameter;
  Region->Data = Graphics->Clip;
  return St::Ok;
}

St GdipFillPath(GdiPlusGraphics* Graphics, GdiPlusBrush* Brush, GdiPlusPath* Path) {
  if (Graphics == nullptr || Brush == nullptr || Path == nullptr) return St::InvalidParameter;
  if (Graphics->Recorder) return RecordFillPath(*Graphics, *Brush, *Path);
  return Paint(*Graphics, [&](cairo_t* Cr) {
    // Set after Paint's half-pixel shift, so gradients and textures move together with the path.
    SetBrushSource(Cr, *Brush, Graphics->Interpolation);
    cairo_set_fill_rule(Cr, Path->Fill == GdipFillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    Path->Data->Emit(Cr);
    cairo_fill(Cr);
  });
}

St GdipDrawPath(GdiPlusGraphics* Graphics, GdiPlusPen* Pen, GdiPlusPath* Path) {
  if (Graphics == nullptr || Pen == nullptr || Path == nullptr) return St::InvalidParameter;
  if (Graphics->Recorder) return RecordDrawPath(*Graphics, *Pen, *Path);
  return Paint(*Graphics, [&](cairo_t* Cr) {
    SetPen(Cr, *Pen);
    Path->Data->Emit(Cr);
    cairo_stroke(Cr);
  });
}

// Masks are meant for glyphs and small shapes; a larger one is refused
// rather than allocated.
constexpr int32_t kMaxMaskSide = 4096;

St GdipCreatePathMask(GdiPlusGraphics* Graphics, GdiPlusPath* Path, int32_t X, int32_t Y, int32_t Width, int32_t Height,
                      GdiPlusMask** Mask) {
  if (Graphics == nullptr || Path == nullptr || Mask == nullptr || Width < 1 || Height < 1 || Width > kMaxMaskSide ||
      Height > kMaxMaskSide)
    return St::InvalidParameter;
  // A metafile keeps shapes as paths.
  if (Graphics->Recorder) return St::NotImplemented;
  // Cairo creates the surface cleared, so pixels outside the path have coverage 0. The default
  // source of the new context is opaque black, which leaves exactly the coverage in the alpha
  // channel.
  SurfacePtr coverage(cairo_image_surface_create(CAIRO_FORMAT_A8, Width, Height));
  if (cairo_surface_status(coverage.get()) != CAIRO_STATUS_SUCCESS) return St::OutOfMemory;
  cairo_t* cr = cairo_create(coverage.get());
  cairo_set_antialias(cr, AntiAliased(Graphics->Smoothing) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  // Moves device pixel (X, Y) onto the mask's first pixel: with X = 30, device column 32 becomes
  // mask column 2. Converting before negating avoids an overflow for the smallest int32_t.
  cairo_translate(cr, -static_cast<double>(X), -static_cast<double>(Y));
  if (!HalfPixelOffset(Graphics->PixelOffset)) cairo_translate(cr, 0.5, 0.5);
  cairo_set_fill_rule(cr, Path->Fill == GdipFillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  Path->Data->Emit(cr);
  cairo_fill(cr);
  const bool failed = cairo_status(cr) != CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  if (failed) return St::GenericError;
  cairo_surface_flush(coverage.get());
  *Mask = new GdiPlusMask{std::move(coverage)};
  return St::Ok;
}

St GdipFillMask(GdiPlusGraphics* Graphics, GdiPlusBrush* Brush, const GdiPlusMask* Mask, int32_t X, int32_t Y) {
  if (Graphics == nullptr || Brush == nullptr || Mask == nullptr || !Mask->Coverage) return St::InvalidParameter;
  if (Graphics->Recorder) return St::NotImplemented;
  // Ready decides whether the clip needs a mask, so ClipMask means nothing until it has run. Paint
  // calls it again, which costs little once the clip is applied.
  if (!Ready(*Graphics)) return St::GenericError;
  if (Graphics->ClipMask) return St::WrongState;
  return Paint(*Graphics, [&](cairo_t* Cr) {
    // The brush keeps the space it is set in; the mask goes on whole device pixels.
    SetBrushSource(Cr, *Brush, Graphics->Interpolation);
    cairo_identity_matrix(Cr);
    cairo_mask_surface(Cr, Mask->Coverage.get(), X, Y);
  });
}

St GdipDeleteMask(GdiPlusMask* Mask) {
  if (Mask == nullptr) return St::InvalidParameter;
  delete Mask;
  return St::Ok;
}

St GdipDrawImageRect(GdiPlusGraphics* Graphics, GdiPlusImage* Image, float X, float Y, float Width, float Height) {
  // Checked here because the size is read from the pixels before DrawImageArea makes its own
  // checks.
  if (Image == nullptr || !Image->Pixels) return St::InvalidParameter;
  const GdipPointF p[3] = {{X, Y}, {X + Width, Y}, {X, Y + Height}};
  return DrawImageArea(Graphics, Image, p, 0, 0, ImageWidth(*Image), ImageHeight(*Image), nullptr);
}

St GdipDrawImagePoints(GdiPlusGraphics* Graphics, GdiPlusImage* Image, const GdipPointF* Points, int32_t Count) {
  if (Image == nullptr || !Image->Pixels || Count != 3) return St::InvalidParameter;
  return DrawImageArea(Graphics, Image, Points, 0, 0, ImageWidth(*Image), ImageHeight(*Image), nullptr);
}

St GdipDrawImagePointsRect(GdiPlusGraphics* Graphics, GdiPlusImage* Image, const GdipPointF* Points, int32_t Count,
                           float SrcX, float SrcY, float SrcWidth, float SrcHeight, GdipUnit SrcUnit,
                           const GdiPlusImageAttributes* Attributes) {
  if (Count != 3 || SrcUnit != GdipUnit::Pixel) return St::InvalidParameter;
  return DrawImageArea(Graphics, Image, Points, SrcX, SrcY, SrcWidth, SrcHeight, Attributes);
}

St GdipDrawImageI(GdiPlusGraphics* Graphics, GdiPlusImage* Image, int32_t X, int32_t Y) {
  if (Image == nullptr || !Image->Pixels) return St::InvalidParameter;
  return GdipDrawImageRectI(Graphics, Image, X, Y, ImageWidth(*Image), ImageHeight(*Image));
}

St GdipDrawImageRectI(GdiPlusGraphics* Graphics, GdiPlusImage* Image, int32_t X, int32_t Y, int32_t Width,
                      int32_t Height) {
  return GdipDrawImageRect(Graphics, Image, static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Width),
                           static_cast<float>(Height));
}

St GdipDrawImagePointRectI(GdiPlusGraphics* Graphics, GdiPlusImage* Image, int32_t X, int32_t Y, int32_t SrcX,
                           int32_t SrcY, int32_t SrcWidth, int32_t SrcHeight, GdipUnit SrcUnit) {
  if (SrcUnit != GdipUnit::Pixel) return St::InvalidParameter;
  const float fx = static_cast<float>(X), fy = static_cast<float>(Y);
  // The target has the size of the source, so the scale is 1. A 16 by 8 source at (3, 4) gives
  // corners (3, 4), (19, 4) and (3, 12).
  const GdipPointF p[3] = {{fx, fy}, {fx + static_cast<float>(SrcWidth), fy}, {fx, fy + static_cast<float>(SrcHeight)}};
  return DrawImageArea(Graphics, Image, p, SrcX, SrcY, SrcWidth, SrcHeight, nullptr);
}

St GdipCreateBitmapFromGraphics(int32_t Width, int32_t Height, GdiPlusGraphics* Graphics, GdiPlusImage** Image) {
  if (Graphics == nullptr || Image == nullptr) return St::InvalidParameter;
  SurfacePtr pixels = NewSurface(Width, Height);
  if (!pixels) return St::InvalidParameter;
  auto* i = new GdiPlusImage();
  i->Pixels = std::move(pixels);
  // Without this the image would not take on the resolution that a graphics object made from an
  // image has copied from it.
  i->XDpi = Graphics->XDpi;
  i->YDpi = Graphics->YDpi;
  *Image = i;
  return St::Ok;
}

}  // namespace platform
