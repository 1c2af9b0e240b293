#include "pdf/render/canvas_sink.h"

#include <algorithm>
#include <cmath>

#include "pdf/core/pdf_warnings.h"
#include "pdf/images/image_decoder.h"
#include "pdf/render/listed_picture.h"

namespace pdf {

namespace {

// The warning for a decoded image whose bitmap could not be made.
std::string LeftOutOfDrawing(const TPDFImageDecoder& Decoder) {
  return "image of " + std::to_string(Decoder.Width()) + " x " + std::to_string(Decoder.Height()) +
         " left out of the drawing: its bitmap could not be made";
}

// Upright text has its baseline moved up onto the pixel boundary at or
// above it: glyphs then keep sharp horizontal edges, and a line of text does
// not turn grey or change weight with the fraction of a pixel where it
// happens to fall.
TPDFXForm BaselineOnPixelRow(const TPDFXForm& M, double X, double Y) {
  if (M.eM12 != 0 || M.eM21 != 0) return M;
  const double row = X * M.eM12 + Y * M.eM22 + M.eDy;
  if (!std::isfinite(row) || std::fabs(row) > 1e9) return M;
  TPDFXForm snapped = M;
  snapped.eDy += std::floor(row) - row;
  return snapped;
}

// Whether an image's rows lie across the device's, top row first: then the
// bands of a page, drawn down it, go down the image's rows.
bool Upright(const TPDFImageCorners& C) {
  return std::isfinite(C.ULX) && std::isfinite(C.ULY) && std::isfinite(C.LLY) && C.URY == C.ULY && C.LLX == C.ULX &&
         C.LLY > C.ULY;
}

}  // namespace

TPDFSinkNeeds TPDFCanvasSink::Needs() const {
  TPDFSinkNeeds needs;
  needs.ImageXObjects = true;
  needs.InlineImages = true;
  // Only the GDI+ model paints patterns through a brush made from a tile image.
  needs.TileImages = FCanvas.Model() == TPDFPicassoModel::pmGDIPlus;
  needs.SharedOpaqueImages = FCanvas.PreparesImages();
  needs.PhotoRows = FCanvas.PreparesImages() && FBandImages != nullptr;
  return needs;
}

void TPDFCanvasSink::ApplyFillState(const TPDFGraphicsState& State, const TPDFXForm& CTM, TPDFFillMode Mode) {
  FCanvas.SetFillAlpha(State.FillAlpha);
  FCanvas.SetFillMode(Mode);
  if (State.FillPattern != nullptr) {
    FCanvas.SetCurrentXForm(CTM);
    FCanvas.SetFillPattern(State.FillPattern);
  } else {
    FCanvas.SetFillPattern(nullptr);
    FCanvas.SetFillColor(State.FillColor);
  }
}

void TPDFCanvasSink::ApplyStrokeState(const TPDFGraphicsState& State, const TPDFXForm& CTM) {
  const TPDFGraphicsState& s = State;
  FCanvas.SetStrokeAlpha(s.StrokeAlpha);
  if (s.StrokePattern != nullptr) {
    FCanvas.SetCurrentXForm(CTM);
    FCanvas.SetStrokePattern(s.StrokePattern);
  } else {
    FCanvas.SetStrokePattern(nullptr);
    FCanvas.SetStrokeColor(s.StrokeColor);
  }
  FCanvas.SetLineWidth(std::hypot(CTM.eM21 * s.LineWidth, CTM.eM22 * s.LineWidth));
  TGPDashArray dash;
  double phase = 0;
  if (!s.DashArray.empty()) {
    const double w = s.LineWidth;
    phase = w > 0 ? s.DashPhase / w : s.DashPhase;
    for (size_t i = 0; i < s.DashArray.size(); ++i) {
      const double v = s.DashArray[i];
      const double adjusted = w <= 0 ? v : i % 2 == 0 ? (v + 0.99 * w) / w : (v - 0.99 * w) / w;
      dash.push_back(static_cast<float>(adjusted));
    }
  }
  FCanvas.SetLineDash(dash, phase);
  FCanvas.SetLineJoinStyle(s.LineJoin);
  FCanvas.SetLineCapStyle(s.LineCap);
  FCanvas.SetMiterLimit(s.MiterLimit);
}

void TPDFCanvasSink::PaintPath(const TPDFGraphicsState& State, const TPDFXForm& CTM, TPDFPathPaint Paint) {
  if (Paint.Stroke) ApplyStrokeState(State, CTM);
  if (Paint.Fill) ApplyFillState(State, CTM, Paint.Mode);
  if (Paint.Close) FCanvas.ClosePath();
  if (Paint.Fill && Paint.Stroke) {
    FCanvas.StrokeAndFillPath();
  } else if (Paint.Fill) {
    FCanvas.FillPath();
  } else if (Paint.Stroke) {
    FCanvas.StrokePath();
  }
}

void TPDFCanvasSink::FillClip(const TPDFGraphicsState& State, const TPDFXForm& CTM) {
  ApplyFillState(State, CTM, TPDFFillMode::pfWinding);
  FCanvas.FillClippingPath();
}

void TPDFCanvasSink::StrokeBorder(uint32_t Color, double Width, const TGPDashArray& Dashes) {
  FCanvas.SetStrokeAlpha(1);
  FCanvas.SetStrokePattern(nullptr);
  FCanvas.SetStrokeColor(Color);
  FCanvas.SetLineWidth(Width);
  FCanvas.SetLineDash(Dashes, 0);
  FCanvas.StrokePath();
}

void TPDFCanvasSink::ShowGlyphRun(const TPDFGlyphRun& Run) {
  // Type 3 glyph procedures paint with the colours of the show.
  ApplyFillState(Run.State, Run.CTM, TPDFFillMode::pfUnknown);
  ApplyStrokeState(Run.State, Run.CTM);
  FCanvas.BeginPath();
  if (!Run.Type3) FGlyphMasks.UseFont(Run.FontKey, Run.FontOwner);
  if (Run.Visible && Run.Drawable) {
    std::string scratch;
    for (const TPDFLaidGlyph& glyph : Run.Glyphs) {
      if (glyph.IsGlyph) DrawGlyph(Run, glyph.X, glyph.Y, GlyphName(Run.GlyphNames, glyph, scratch));
    }
  }
  PaintText(Run.State, Run.CTM);
}

void TPDFCanvasSink::DrawGlyph(const TPDFGlyphRun& Run, double X, double Y, const std::string& Name) {
  if (Run.Type3) {
    Run.RunGlyphProcedure(X, Y, Name);
    return;
  }
  const TPDFXForm m = BaselineOnPixelRow(Run.Matrix, X, Y);
  if (!FillGlyphByMask(Run, X, Y, m, Name)) Run.DrawOutline(X, Y, FCanvas, m, Name);
}

bool TPDFCanvasSink::FillGlyphByMask(const TPDFGlyphRun& Run, double X, double Y, const TPDFXForm& M,
                                     const std::string& Name) {
  // Stroked and clipping text needs the outline itself; turned or slanted
  // glyphs would need a mask per angle.
  if (Run.State.TextRenderingMode != 0 || !FCanvas.CanFillMasks() || M.eM12 != 0 || M.eM21 != 0) return false;
  const double em = 1000 * std::fmax(std::fabs(M.eM11), std::fabs(M.eM22));
  const double ox = X * M.eM11 + M.eDx, oy = Y * M.eM22 + M.eDy;
  if (!(em > 0 && em <= kMaxGlyphMaskEm) || !(std::fabs(ox) < 1e8 && std::fabs(oy) < 1e8)) return false;
  int32_t px = 0, phase = 0;
  GlyphPlacement(ox, px, phase);
  // The baseline lies on a pixel row already.
  const auto py = static_cast<int32_t>(std::lround(oy));
  TPDFGlyphKey key{Run.FontKey, Name, M.eM11, M.eM22, phase, FCanvas.SmoothEdges()};
  const TPDFGlyphMask* glyph = FGlyphMasks.Find(key);
  if (glyph == nullptr) {
    // The outline with its origin at the phase's place in pixel (0, 0).
    TPDFXForm local = M;
    local.eDx += static_cast<double>(phase) / kGlyphPhases - ox;
    local.eDy -= oy;
    TPDFOutlineRecorder outline;
    Run.DrawOutline(X, Y, outline, local, Name);
    TPDFGlyphMask made;
    size_t bytes = 0;
    if (outline.Empty()) {
      made.Blank = true;
    } else if (!outline.IsRectangle()) {
      made.Mask = FCanvas.CreateCoverageMask(outline, static_cast<int32_t>(2 * kMaxGlyphMaskEm), made.Left, made.Top,
                                             bytes);
    }
    glyph = &FGlyphMasks.Add(std::move(key), made, bytes);
  }
  if (glyph->Blank) return true;
  return glyph->Mask != nullptr && FCanvas.FillMask(glyph->Mask, px + glyph->Left, py + glyph->Top);
}

void TPDFCanvasSink::PaintText(const TPDFGraphicsState& State, const TPDFXForm& CTM) {
  const int32_t mode = State.TextRenderingMode;
  const bool stroke = mode == 1 || mode == 2 || mode == 5 || mode == 6;
  const bool fill = mode == 0 || mode == 2 || mode == 4 || mode == 6;
  if (stroke) ApplyStrokeState(State, CTM);
  if (fill) ApplyFillState(State, CTM, TPDFFillMode::pfWinding);
  if (mode >= 4) FCanvas.SetTextClippingPath();
  if (fill && stroke) {
    FCanvas.StrokeAndFillPath();
  } else if (fill) {
    FCanvas.FillPath();
  } else if (stroke) {
    FCanvas.StrokePath();
  } else if (mode == 7) {
    FCanvas.NullPath();
  }
}

void TPDFCanvasSink::ImageShownSize(const TPDFXForm& Matrix, double& Width, double& Height) const {
  // The bitmap painted need not be finer than the device pixels it covers.
  const auto c = ImageCorners(Matrix);
  Width = std::max(1.0, std::hypot(c[1].X - c[0].X, c[1].Y - c[0].Y));
  Height = std::max(1.0, std::hypot(c[2].X - c[0].X, c[2].Y - c[0].Y));
}

void TPDFCanvasSink::DrawImage(const TPDFImageDecoder& Decoder, const TPDFXForm& Matrix, uint32_t Fill) {
  const auto c = ImageCorners(Matrix);
  const TPDFImageCorners corners{c[0].X, c[0].Y, c[1].X, c[1].Y, c[2].X, c[2].Y};
  double drawnWidth = 0, drawnHeight = 0;
  ImageShownSize(Matrix, drawnWidth, drawnHeight);
  TPDFBandImages::TKept* kept = nullptr;
  if (FBandImages != nullptr) {
    const auto [low, high] = std::minmax({c[0].Y, c[1].Y, c[2].Y, c[3].Y});
    const TPDFBandImages::TKey key{&Decoder, Fill, drawnWidth, drawnHeight, corners};
    switch (FBandImages->Meet(key, low, high, kept)) {
      case TPDFBandImages::TStep::Skip: return;
      case TPDFBandImages::TStep::Draw:
        if (kept->Photo != nullptr) {
          DrawPhotoRows(Decoder, corners, *kept->Photo);
        } else {
          FCanvas.DrawPreparedImage(corners, kept->Image.get());
        }
        return;
      case TPDFBandImages::TStep::Make: break;
    }
  }
  if (FCanvas.PreparesImages()) {
    // A photograph shown upright over several bands is decoded by rows, the
    // rows of each band as it is drawn.
    const std::string* photo = kept != nullptr ? Decoder.PhotoRows(drawnWidth, drawnHeight) : nullptr;
    if (photo != nullptr && Upright(corners)) {
      kept->Photo = std::make_unique<TPDFPhotoWindow>(*photo);
      DrawPhotoRows(Decoder, corners, *kept->Photo);
      return;
    }
    // A photograph the decoder keeps as it is drawn is shared, not copied.
    if (auto shared = Decoder.SharedOpaqueBitmap(drawnWidth, drawnHeight)) {
      if (TPDFPreparedImage prepared = FCanvas.PrepareSharedOpaqueBitmap(std::move(shared))) {
        FCanvas.DrawPreparedImage(corners, prepared.get());
        if (kept != nullptr) kept->Image = std::move(prepared);
        return;
      }
    }
  }
  platform::Bitmap bitmap;
  if (!Decoder.DrawableBitmap(Fill, bitmap, drawnWidth, drawnHeight)) {
    if (Decoder.ValidImage())
      AddWarning(Decoder.Source(), TPDFWarningKind::wkPictureLeftOut, LeftOutOfDrawing(Decoder));
    return;
  }
  if (FCanvas.PreparesImages()) {
    // The drawing layer takes the bitmap's memory over, whether the image
    // is kept for later bands or drawn once: a page-sized picture is not
    // held twice.
    TPDFPreparedImage prepared = FCanvas.PrepareBitmap(std::move(bitmap));
    if (prepared == nullptr) {
      AddWarning(Decoder.Source(), TPDFWarningKind::wkPictureLeftOut, LeftOutOfDrawing(Decoder));
      return;
    }
    FCanvas.DrawPreparedImage(corners, prepared.get());
    if (kept != nullptr) kept->Image = std::move(prepared);
    return;
  }
  FCanvas.DrawBitmap(bitmap, c[0].X, c[0].Y, c[1].X, c[1].Y, c[2].X, c[2].Y);
}

void TPDFCanvasSink::DrawPhotoRows(const TPDFImageDecoder& Decoder, const TPDFImageCorners& Corners,
                                   TPDFPhotoWindow& Photo) {
  if (Photo.Failed()) return;
  const int32_t height = Decoder.Height();
  // Device rows an image row covers; the band's rows widened by the reach
  // of the image's edges; and the image rows around them a smoothing filter
  // reads: two neighbours, and a shrunk image's rows for each device row.
  const double rowHeight = (Corners.LLY - Corners.ULY) / height;
  const double bleed = TPDFBandImages::kBleedRows;
  const double filterRows = 2 + 2 * std::ceil(1 / rowHeight);
  const double top = (FBandImages->Top() - bleed - Corners.ULY) / rowHeight - filterRows;
  const double bottom = (FBandImages->Bottom() + bleed - Corners.ULY) / rowHeight + filterRows;
  const auto first = static_cast<int32_t>(std::clamp(std::floor(top), 0.0, static_cast<double>(height)));
  const auto last = static_cast<int32_t>(std::clamp(std::ceil(bottom), 0.0, static_cast<double>(height)));
  if (last <= first) return;
  std::string error;
  std::shared_ptr<const platform::Bitmap> rows = Photo.Rows(first, last, error);
  TPDFPreparedImage prepared = rows != nullptr ? FCanvas.PrepareSharedOpaqueBitmap(std::move(rows)) : nullptr;
  if (prepared == nullptr) {
    // Rows of earlier bands stay drawn; the rest of the picture is left out.
    AddWarning(Decoder.Source(), TPDFWarningKind::wkPictureLeftOut, LeftOutOfDrawing(Decoder));
    return;
  }
  FCanvas.DrawPreparedImage(Corners, prepared.get());
}

}  // namespace pdf
