// Path, clipping and graphics-state operators: device-space paths go to the
// sink, painted or clipped with the graphics state.
#include <algorithm>
#include <cmath>

#include "pdf/core/numbers.h"
#include "pdf/core/object_cast.h"
#include "pdf/render/renderer_run.h"
#include "platform/runtime/checked_number.h"

namespace pdf {

namespace {

// Turns path, clipping and graphics-state operators into calls on the sink. DispatchGraphics pops
// an operator's operands and hands path points on to be transformed by CanvasMat, so the sink
// receives device coordinates and State.XPos and YPos hold the current point in device units.
// Run.Extent gathers the bounds and segment lengths of the open path, from which PaintPath charges
// the page's budget before it paints. Run.PathOpen ties these together: the first m or re of a
// path resets the extent, and a painting operator or n ends the path.
TPDFBlendMode BlendModeOf(const std::string& Name, TPDFBlendMode Current) {
  static const std::pair<const char*, TPDFBlendMode> kModes[] = {
      {"Normal", TPDFBlendMode::bmNormal},       {"Compatible", TPDFBlendMode::bmNormal},
      {"Multiply", TPDFBlendMode::bmMultiply},   {"Screen", TPDFBlendMode::bmScreen},
      {"Overlay", TPDFBlendMode::bmOverlay},     {"Darken", TPDFBlendMode::bmDarken},
      {"Lighten", TPDFBlendMode::bmLighten},     {"ColorDodge", TPDFBlendMode::bmColorDodge},
      {"ColorBurn", TPDFBlendMode::bmColorBurn}, {"HardLight", TPDFBlendMode::bmHardLight},
      {"SoftLight", TPDFBlendMode::bmSoftLight}, {"Difference", TPDFBlendMode::bmDifference},
      {"Exclusion", TPDFBlendMode::bmExclusion}};
  for (const auto& [name, mode] : kModes) {
    if (Name == name) return mode;
  }
  // A name outside the table, such as Hue, keeps the mode in force rather than falling back to
  // Normal.
  return Current;
}

}  // namespace

// P is in device units. Call this before moving XPos and YPos, because the length is measured from
// the old current point: from (0, 0) to (3, 4) adds 5.
void TPDFRenderer::NotePoint(TRun& Run, const TPDFDoublePoint& P, bool Draws) {
  auto& e = Run.Extent;
  if (Draws) e.Length += std::hypot(P.X - Run.State.XPos, P.Y - Run.State.YPos);
  // The first point replaces the zeros of a fresh extent; merging with them would stretch the box
  // to the device origin.
  if (e.Empty) {
    e.Left = e.Right = P.X;
    e.Bottom = e.Top = P.Y;
    e.Empty = false;
    return;
  }
  e.Left = std::min(e.Left, P.X);
  e.Right = std::max(e.Right, P.X);
  e.Bottom = std::min(e.Bottom, P.Y);
  e.Top = std::max(e.Top, P.Y);
}

void TPDFRenderer::ChargeDeviceArea(double Area) {
  // Device units are FDPI to the inch; the budget counts in points.
  const double scale = FDPI > 0 ? 72.0 / FDPI : 1.0;
  // The scale is squared because this is an area: at 144 DPI it is 0.5, so 400 square device units
  // are charged as 100 square points.
  FBudget->ChargePaint(Area * scale * scale);
}

void TPDFRenderer::MovePoint(TRun& Run, double X, double Y) {
  const TPDFDoublePoint p = TransformPoint(CanvasMat, {X, Y});
  // A move widens the extent but adds no length.
  NotePoint(Run, p, false);
  Run.State.XPos = p.X;
  Run.State.YPos = p.Y;
  FSink->MoveTo(p.X, p.Y);
}

void TPDFRenderer::LinePoint(TRun& Run, double X, double Y) {
  const TPDFDoublePoint p = TransformPoint(CanvasMat, {X, Y});
  NotePoint(Run, p, true);
  TPDFGraphicsState& s = Run.State;
  // A line that ends where it starts would paint nothing, not even its caps.
  if (p.X == s.XPos && p.Y == s.YPos) {
    // The end is nudged by a hundredth of the line width for the sink alone; the state keeps the
    // exact point, so later segments do not drift.
    FSink->LineTo(p.X - 0.01 * s.LineWidth, p.Y - 0.01 * s.LineWidth);
  } else {
    FSink->LineTo(p.X, p.Y);
  }
  s.XPos = p.X;
  s.YPos = p.Y;
}

void TPDFRenderer::CurvePoints(TRun& Run, const TPDFDoublePoint* A, const TPDFDoublePoint& B,
                               const TPDFDoublePoint& End) {
  // Without A the current point is the first control point. It is already in device units and must
  // not be transformed again.
  const TPDFDoublePoint a = A != nullptr ? TransformPoint(CanvasMat, *A)
                                         : TPDFDoublePoint{Run.State.XPos, Run.State.YPos};
  const TPDFDoublePoint b = TransformPoint(CanvasMat, B);
  const TPDFDoublePoint e = TransformPoint(CanvasMat, End);
  // The control polygon is never shorter than the curve.
  for (const TPDFDoublePoint& p : {a, b, e}) {
    // The current point steps through the control points so that each leg of the polygon is
    // measured from the one before.
    NotePoint(Run, p, true);
    Run.State.XPos = p.X;
    Run.State.YPos = p.Y;
  }
  FSink->CurveTo(a.X, a.Y, b.X, b.Y, e.X, e.Y);
  Run.State.XPos = e.X;
  Run.State.YPos = e.Y;
}

// A path may hold several m and re operators. Only the first may begin it, or the earlier subpaths
// and their extent would be lost.
void TPDFRenderer::BeginPathOnce(TRun& Run) {
  if (Run.PathOpen) return;
  FSink->BeginPath();
  Run.PathOpen = true;
  Run.Extent = {};
}

// Each corner is transformed by itself, so a rotated matrix gives a rotated rectangle. The sides
// bypass LinePoint, so a side of no length is not nudged.
void TPDFRenderer::Rectangle(TRun& Run, double X, double Y, double W, double H) {
  BeginPathOnce(Run);
  MovePoint(Run, X, Y);
  const double xPos = Run.State.XPos;
  const double yPos = Run.State.YPos;
  for (const TPDFDoublePoint& corner : {TPDFDoublePoint{X + W, Y}, {X + W, Y + H}, {X, Y + H}}) {
    const TPDFDoublePoint p = TransformPoint(CanvasMat, corner);
    NotePoint(Run, p, true);
    Run.State.XPos = p.X;
    Run.State.YPos = p.Y;
    FSink->LineTo(p.X, p.Y);
  }
  FSink->ClosePath();
  // Closing the subpath takes the current point back to its first corner, not to the last one
  // drawn.
  Run.State.XPos = xPos;
  Run.State.YPos = yPos;
}

// Takes two opposite corners, not a size. The current point and the extent stay as they were, and
// Run.PathOpen stays set.
void TPDFRenderer::ClipRectangle(TRun& Run, double X1, double Y1, double X2, double Y2) {
  BeginPathOnce(Run);
  RectanglePath(X1, Y1, X2, Y2);
  FSink->ClipPath(TPDFFillMode::pfAlternate);
}

void TPDFRenderer::RectanglePath(double X1, double Y1, double X2, double Y2) {
  const TPDFDoublePoint corners[] = {{X1, Y1}, {X1, Y2}, {X2, Y2}, {X2, Y1}};
  for (size_t i = 0; i < 4; ++i) {
    const TPDFDoublePoint p = TransformPoint(CanvasMat, corners[i]);
    if (i == 0) {
      FSink->MoveTo(p.X, p.Y);
    } else {
      FSink->LineTo(p.X, p.Y);
    }
  }
  FSink->ClosePath();
}

void TPDFRenderer::PaintPath(TRun& Run, TOp Op) {
  // Cleared ahead of the visibility test, so that a hidden path ends too and the next one starts
  // with a new extent.
  Run.PathOpen = false;
  if (!Run.Visible) {
    // Hidden content charges nothing, but the sink must still drop the path it has collected.
    FSink->EndPath();
    return;
  }
  TPDFPathPaint paint;
  // The flags work mostly by exclusion: b* closes, fills and strokes by the even-odd rule, while S
  // only strokes.
  const bool evenOdd = Op == TOp::op_fStar || Op == TOp::op_BStar || Op == TOp::op_bStar;
  paint.Mode = evenOdd ? TPDFFillMode::pfAlternate : TPDFFillMode::pfWinding;
  paint.Stroke = Op != TOp::op_f && Op != TOp::op_F && Op != TOp::op_fStar;
  paint.Fill = Op != TOp::op_S && Op != TOp::op_s;
  paint.Close = Op == TOp::op_s || Op == TOp::op_b || Op == TOp::op_bStar;
  ChargePathPaint(Run, paint.Fill);
  FSink->PaintPath(Run.State, CanvasMat, paint);
}

// A fill covers at most its path's extent; a stroke its length times its
// width (a pixel at least), or its extent where that is larger.
void TPDFRenderer::ChargePathPaint(const TRun& Run, bool Fill) {
  const auto& e = Run.Extent;
  if (e.Empty) return;
  if (Fill) {
    ChargeDeviceArea((e.Right - e.Left) * (e.Top - e.Bottom));
    return;
  }
  const double width = Run.State.LineWidth *
                       std::sqrt(std::fabs(CanvasMat.eM11 * CanvasMat.eM22 - CanvasMat.eM12 * CanvasMat.eM21));
  // Drawing a stroke walks every pixel row and column its extent spans: a
  // diagonal across the page costs as much as a fill of it.
  ChargeDeviceArea(std::max(e.Length * std::max(width, 1.0), (e.Right - e.Left) * (e.Top - e.Bottom)));
}

void TPDFRenderer::DispatchGraphics(TRun& Run, TOp Op) {
  TPDFGraphicsState& s = Run.State;
  double n[6];
  const auto pop = [&](int Count) {
    // The last operand comes off first, so filling from the end restores the written order: "10 20
    // m" gives n[0] = 10 and n[1] = 20.
    for (int i = Count - 1; i >= 0; --i) n[i] = PopNumber(Run);
  };
  switch (Op) {
    case TOp::op_m:
      pop(2);
      BeginPathOnce(Run);
      MovePoint(Run, n[0], n[1]);
      break;
    case TOp::op_l:
      pop(2);
      LinePoint(Run, n[0], n[1]);
      break;
    case TOp::op_c: {
      pop(6);
      const TPDFDoublePoint first{n[0], n[1]};
      CurvePoints(Run, &first, {n[2], n[3]}, {n[4], n[5]});
      break;
    }
    case TOp::op_v:
      pop(4);
      CurvePoints(Run, nullptr, {n[0], n[1]}, {n[2], n[3]});
      break;
    case TOp::op_y: {
      pop(4);
      const TPDFDoublePoint first{n[0], n[1]};
      // The end point serves as the second control point too.
      CurvePoints(Run, &first, {n[2], n[3]}, {n[2], n[3]});
      break;
    }
    case TOp::op_re:
      pop(4);
      Rectangle(Run, n[0], n[1], n[2], n[3]);
      break;
    case TOp::op_h: FSink->ClosePath(); break;
    case TOp::op_W:
    // The path stays open after W, for the painting operator or n that follows.
    case TOp::op_WStar: FSink->ClipPath(Op == TOp::op_W ? TPDFFillMode::pfWinding : TPDFFillMode::pfAlternate); break;
    case TOp::op_n:
      FSink->EndPath();
      Run.PathOpen = false;
      break;
    case TOp::op_w:
      s.LineWidth = PopNumber(Run);
      // A zero width becomes one device unit expressed in points, 0.5 at 144 DPI.
      if (s.LineWidth == 0) s.LineWidth = 72 / (FDPI != 0 ? FDPI : 1);
      break;
    case TOp::op_J: s.LineCap = platform::RoundClamped(PopNumber(Run), -1e9, 1e9); break;
    case TOp::op_j: s.LineJoin = platform::RoundClamped(PopNumber(Run), -1e9, 1e9); break;
    case TOp::op_M: s.MiterLimit = PopNumber(Run); break;
    case TOp::op_d: SetDash(Run); break;
    case TOp::op_cm: {
      pop(6);
      // The operands apply before the matrix in force: under a scale of 2, a shift by 10 moves by
      // 20 device units. Points already sent to the sink stay where they are.
      MultiplyXForm(CanvasMat, TPDFXForm{n[0], n[1], n[2], n[3], n[4], n[5]}, CanvasMat);
      s.CTM = CanvasMat;
      break;
    }
    case TOp::op_gs: ApplyExtGState(Run, PopString(Run)); break;
    // Painting operators land here. PaintPath would fill and stroke for an operator it does not
    // name, so a new one needs its own case above.
    default: PaintPath(Run, Op);
  }
}

void TPDFRenderer::SetDash(TRun& Run) {
  TPDFGraphicsState& s = Run.State;
  // The phase follows the array in the content, so it is popped first.
  s.DashPhase = PopNumber(Run);
  const size_t count = std::min(Run.ShowCount, Run.Operands.size());
  std::vector<double> values(count);
  for (size_t i = count; i > 0; --i) values[i - 1] = PopNumber(Run);
  s.DashArray.clear();
  for (double v : values) {
    s.DashArray.push_back(v);
    if (count % 2 == 1) s.DashArray.push_back(v);
  }
  // The count is shared with the show operators; left standing, it would make the next TJ take the
  // dash entries for its own.
  Run.ShowCount = 0;
}

void TPDFRenderer::ApplyExtGState(TRun& Run, std::string_view Name) {
  TPDFDictionary* states = ResourceDict(Run, "ExtGState");
  if (states == nullptr || Name.size() < 2 || Name[0] != '/') return;
  TPDFDictionary* gs = DictionaryOf(Follow(states->FindValueByKeyName(std::string(Name.substr(1)), false)));
  if (gs == nullptr) return;
  const std::string type = gs->DictType();
  // A dictionary without a type is accepted; one that states another type is ignored.
  if (!type.empty() && type != "ExtGState") return;
  TPDFGraphicsState& s = Run.State;
  const auto number = [&](const char* Key, auto Apply) {
    // An absent or non-numeric entry leaves its parameter unchanged.
    if (TPDFNumeric* n = NumericOf(Follow(gs->FindValueByKeyName(Key, false)))) Apply(n->AsDouble());
  };
  number("LW", [&](double V) { s.LineWidth = V; });
  number("LC", [&](double V) { s.LineCap = platform::RoundClamped(V, -1e9, 1e9); });
  number("LJ", [&](double V) { s.LineJoin = platform::RoundClamped(V, -1e9, 1e9); });
  number("ML", [&](double V) { s.MiterLimit = V; });
  if (TPDFArray* font = ArrayOf(Follow(gs->FindValueByKeyName("Font", false)))) {
    TPDFIndRef* ref = IndRefOf(font->GetItem(0));
    TPDFNumeric* size = NumericOf(Follow(font->GetItem(1)));
    if (font->Count() == 2 && ref != nullptr && size != nullptr) {
      // The reference is kept as text ending in " R", by which SelectFont tells it from a resource
      // name with its leading slash.
      ref->Output(s.TextFont);
      s.TextSize = size->AsDouble();
      SelectFont(Run);
    }
  }
  // Under Knockout the alphas and the blend mode stay as they are. The entries above still apply,
  // so this test must stay below them.
  if (s.Knockout) return;
  number("CA", [&](double V) { s.StrokeAlpha = V; });
  number("ca", [&](double V) { s.FillAlpha = V; });
  if (TPDFName* bm = NameOf(Follow(gs->FindValueByKeyName("BM", false))))
    s.BlendMode = BlendModeOf(bm->Name(), s.BlendMode);
}

}  // namespace pdf
