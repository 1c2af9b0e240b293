// The show operators on a drawing destination: glyph outlines from the
// font's rasterizer become one path painted by the text rendering mode, and
// the glyphs of Type 3 fonts run their procedures as content.
#include <cmath>
#include <optional>

#include "pdf/core/numbers.h"
#include "pdf/core/structure.h"
#include "pdf/fonts/type3_rasterizer.h"
#include "pdf/render/renderer_run.h"

namespace pdf {

namespace {

bool EndsWith(const std::string& Text, const char* Suffix) {
  const std::string suffix(Suffix);
  return Text.size() >= suffix.size() && Text.compare(Text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The glyph number of a composite font's code through its CIDToGIDMap.
uint32_t GlyphOfCode(const std::string& Map, uint16_t Code) {
  const size_t at = size_t{2} * Code;
  if (Map.size() < at + 2) return Code;
  return static_cast<uint32_t>(static_cast<uint8_t>(Map[at])) << 8 | static_cast<uint8_t>(Map[at + 1]);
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

}  // namespace

void TPDFRenderer::ShowTextOnCanvas(TRun& Run, TPDFFontCollectionData& Font, double FMS, TPDFType3Rasterizer* Type3) {
  const double e = Type3 != nullptr ? 1.0 : 1000.0;
  const double tfs = std::fabs(Run.State.TextSize);
  const double th = Run.State.TextScaling;
  const double tc = Run.State.CharSpacing;
  const double tw = Run.State.WordSpacing;
  const double rise = Run.State.TextRise * e / tfs;
  const bool vertical = EndsWith(Font.CIDEncoding, "-V");
  const bool draw = Run.Visible && Font.Rasterizer != nullptr;
  double px = 0, py = 0;
  const size_t count = std::min(Run.ShowCount, Run.Operands.size());
  const size_t first = Run.Operands.size() - count;
  for (size_t i = first; i < Run.Operands.size(); ++i) {
    const std::string_view token = Run.Operands[i];
    if (token[0] == '(' || token[0] == '<') {
      const std::string bytes = token[0] == '(' ? TPDFStructure::DecodeString(token) : TPDFStructure::DecodeHex(token);
      if (Font.IsComposite) {
        TZadevORECodeList codes;
        FFontCol->GetCodeList(bytes, codes);
        for (uint16_t code : codes) {
          double advance = e;
          if (const std::optional<int32_t> width = FFontCol->GetCIDWidth(code)) advance = *width + tc * e / tfs;
          if (draw) {
            double x = vertical ? px - advance / 2 : px;
            double y = vertical ? py - Font.DW2_v : rise;
            DrawGlyph(Run, Font, Type3, x, y, "GID:" + std::to_string(GlyphOfCode(Font.CIDToGIDMap, code)));
          }
          if (vertical) {
            py += Font.DW2_w1;
          } else {
            px += advance;
          }
        }
      } else {
        for (unsigned char c : bytes) {
          double advance = Font.Widths[c];
          if (Font.Rasterizer != nullptr && FMS != 0 && FMS != 1) advance = advance / FMS * th / 100;
          const double divisor = FMS != 0 ? FMS : 1;
          advance += tc * e / tfs / divisor;
          if (c == 32) advance += tw * e / tfs / divisor;
          if (draw) {
            double y = rise;
            DrawGlyph(Run, Font, Type3, px, y, Font.Encoding[c]);
          }
          px += advance;
        }
      }
    } else if (FMS != 0) {
      double d = PDFStrToFloat(std::string(token)) * e / 1000 / FMS * th / 100;
      if (Type3 != nullptr && Type3->FontMatrix.eM11 != 0) d /= Type3->FontMatrix.eM11;
      if (vertical) {
        py -= d;
      } else {
        px -= d;
      }
    }
  }
  const double tx = FMS != 0 ? th * FMS * tfs * px / e / 100 : tfs * px / e * th / 100;
  MultiplyXForm(Run.State.TM, TPDFXForm{1, 0, 0, 1, tx, 0}, Run.State.TM);
}

void TPDFRenderer::DrawGlyph(TRun& Run, TPDFFontCollectionData& Font, TPDFType3Rasterizer* Type3, double& X,
                             double& Y, const std::string& Name) {
  if (Type3 == nullptr) {
    const TPDFXForm m = BaselineOnPixelRow(CanvasMat, X, Y);
    if (!FillGlyphByMask(Run, Font, X, Y, m, Name)) Font.Rasterizer->RenderToCanvas(X, Y, *Picasso, m, Name);
    return;
  }
  // A glyph that shows text in its own font would never end.
  if (FFormDepth >= kMaxFormDepth) return;
  const std::string procedure = Type3->GetCharProc(Name);
  SaveGraphicsState(Run);
  ParentResources = Run.Resources;
  const TPDFXForm saved = CanvasMat;
  MultiplyXForm(CanvasMat, TPDFXForm{1, 0, 0, 1, X, Y}, CanvasMat);
  FInitialState = Run.State;
  FUseInitialState = true;
  ++FFormDepth;
  InterpretContent(*Picasso, Type3->Type3FontDict(), &procedure, nullptr);
  --FFormDepth;
  RestoreGraphicsState(Run, false);
  CanvasMat = saved;
  FFontCol->FastGetFontData(Font.ObjNum);
}

bool TPDFRenderer::FillGlyphByMask(const TRun& Run, TPDFFontCollectionData& Font, double X, double Y,
                                   const TPDFXForm& M, const std::string& Name) {
  // Stroked and clipping text needs the outline itself; turned or slanted
  // glyphs would need a mask per angle.
  if (Run.State.TextRenderingMode != 0 || !Picasso->CanFillMasks() || M.eM12 != 0 || M.eM21 != 0) return false;
  const double em = 1000 * std::fmax(std::fabs(M.eM11), std::fabs(M.eM22));
  const double ox = X * M.eM11 + M.eDx, oy = Y * M.eM22 + M.eDy;
  if (!(em > 0 && em <= kMaxGlyphMaskEm) || !(std::fabs(ox) < 1e8 && std::fabs(oy) < 1e8)) return false;
  int32_t px = 0, phase = 0;
  GlyphPlacement(ox, px, phase);
  // The baseline lies on a pixel row already.
  const auto py = static_cast<int32_t>(std::lround(oy));
  TPDFGlyphKey key{Font.Rasterizer.get(), Name, M.eM11, M.eM22, phase};
  const TPDFGlyphMask* glyph = FGlyphMasks.Find(key);
  if (glyph == nullptr) {
    // The outline with its origin at the phase's place in pixel (0, 0).
    TPDFXForm local = M;
    local.eDx += static_cast<double>(phase) / kGlyphPhases - ox;
    local.eDy -= oy;
    TPDFOutlineRecorder outline;
    double gx = X, gy = Y;
    Font.Rasterizer->RenderToCanvas(gx, gy, outline, local, Name);
    TPDFGlyphMask made;
    size_t bytes = 0;
    if (outline.Empty()) {
      made.Blank = true;
    } else if (!outline.IsRectangle()) {
      made.Mask = Picasso->CreateCoverageMask(outline, static_cast<int32_t>(2 * kMaxGlyphMaskEm), made.Left,
                                              made.Top, bytes);
    }
    glyph = &FGlyphMasks.Add(std::move(key), made, bytes);
  }
  if (glyph->Blank) return true;
  return glyph->Mask != nullptr && Picasso->FillMask(glyph->Mask, px + glyph->Left, py + glyph->Top);
}

void TPDFRenderer::PaintText(TRun& Run) {
  const int32_t mode = Run.State.TextRenderingMode;
  const bool stroke = mode == 1 || mode == 2 || mode == 5 || mode == 6;
  const bool fill = mode == 0 || mode == 2 || mode == 4 || mode == 6;
  if (stroke) ApplyStrokeState(Run);
  if (fill) ApplyFillState(Run, TPDFFillMode::pfWinding);
  if (mode >= 4) Picasso->SetClippingPath(TPDFFillMode::pfWinding);
  if (fill && stroke) {
    Picasso->StrokeAndFillPath();
  } else if (fill) {
    Picasso->FillPath();
  } else if (stroke) {
    Picasso->StrokePath();
  } else if (mode == 7) {
    Picasso->NullPath();
  }
}

}  // namespace pdf
