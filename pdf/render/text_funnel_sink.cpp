#include "pdf/render/text_funnel_sink.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "pdf/fonts/font_collection.h"
#include "pdf/fonts/text_run_line.h"
#include "pdf/fonts/type3_rasterizer.h"
#include "pdf/render/vertical_pen.h"
#include "platform/checked_number.h"

namespace pdf {

namespace {

int ColorByte(double Value) { return platform::RoundClamped(Value, 0.0, 255.0); }

bool IsBlank(const std::u16string& U) { return U.size() == 1 && U[0] == u' '; }

// The text run being gathered by one show operator.
struct TFunnelRun {
  TFunnelRun(TPDFTextFunnel& F, const TPDFXForm& M, std::string C, const std::string& Name)
      : Funnel(F), Mat(M), Color(std::move(C)), FontName(Name) {}

  TPDFTextFunnel& Funnel;
  const TPDFXForm& Mat;
  std::string Color;
  const std::string& FontName;
  double Size = 0;
  double Y = 0;
  double H = 0;
  std::u16string Text;
  std::vector<double> DX;
  // Text in hidden optional content still moves the text position but
  // reaches no funnel: what the page does not show is not its text.
  bool Visible = true;

  void Add(const std::u16string& T, double X, double W, const std::vector<double>& Offsets) {
    if (Visible) Funnel.AddText(Mat, T, Color, FontName, Size, X, Y, W, H, Offsets);
  }
  void Flush(double X, double W) {
    Add(Text, X, W, DX);
    Text.clear();
    DX.clear();
  }
  void Append(const std::u16string& U, double Pen) {
    Text += U;
    DX.resize(Text.size(), Pen);
    if (!DX.empty()) DX.back() = Pen;
  }
  // A character of its own: one offset per UTF-16 unit, the last at Pen.
  void Single(const std::u16string& U, double X, double W, double Pen) {
    Text.clear();
    DX.clear();
    Add(U, X, W, std::vector<double>(U.size(), Pen));
  }
};

// A run of a vertical font: each glyph's box reaches from Descent to the
// ascent over its origin.
double ShowVerticalRun(const TPDFGlyphRun& Run, TFunnelRun& Gathered, double Descent) {
  // Each glyph is a run of its own, upright at its place in the column as a
  // one-character line would stand: joined across, a column would read as a
  // line running over its neighbours.
  TPDFVerticalPen pen(Run);
  for (const TPDFShownItem& item : Run.Shown) {
    if (!item.IsCode) {
      pen.Adjust(item.Adjustment);
      continue;
    }
    const std::u16string u = Run.Fonts.GetShownText(item.Code);
    if (!IsBlank(u)) {
      const TPDFVerticalPen::TGlyph at = pen.Place(item.Code);
      Gathered.Y = at.Y + Descent;
      Gathered.Funnel.SetNextMatch(false);
      Gathered.Single(u, at.X, at.Width, at.X);
    }
    pen.Advance(item.Code);
  }
  // Nor does the text after the column join its last glyph.
  Gathered.Funnel.SetNextMatch(false);
  return pen.Move();
}

}  // namespace

std::string TPDFTextFunnelSink::ColorText(const TPDFGraphicsState& State) const {
  if (FFunnel.OutputCMYK() && (State.FillColorSpace == "DeviceCMYK" || State.AlternateFillCS == "DeviceCMYK")) {
    const TPDFCMYKColor& c = State.FillColorCMYK;
    return TextRunCMYKColor(ColorByte(c.Cyan * 255), ColorByte(c.Magenta * 255), ColorByte(c.Yellow * 255),
                            ColorByte(c.Black * 255));
  }
  return TextRunColor(State.FillColor);
}

double TPDFTextFunnelSink::ShowGlyphRun(const TPDFGlyphRun& Run) {
  const TPDFGraphicsState& s = Run.State;
  const TPDFFontCollectionData& font = Run.Font;
  const TPDFXForm* fontMatrix = Run.Type3 != nullptr ? &Run.Type3->FontMatrix : nullptr;
  const double fms = Run.FMS;
  const double e = fontMatrix != nullptr ? 1.0 : 1000.0;
  double a = font.Ascent;
  double d = font.Descent;
  if (a == 0 && d == 0) {
    a = font.Bound.Top;
    d = font.Bound.Bottom;
  }
  if (a - d > 1500) {
    const double span = a - d;
    a = a * 1000 / span;
    d = d * 1000 / span;
  }
  if (FFunnel.IgnoreDescenders()) d = 0;
  const double v = fontMatrix != nullptr ? a - d : e;
  const double tfs = std::fabs(s.TextSize);
  const double tc = s.CharSpacing;
  const double tw = s.WordSpacing;
  const bool split = FFunnel.SplitWords();
  TFunnelRun run(FFunnel, Run.Matrix, ColorText(s), font.FontName);
  run.Visible = Run.Visible;
  run.Size = std::fabs(v) * std::hypot(Run.Matrix.eM21, Run.Matrix.eM22);
  run.Y = d + s.TextRise * e / tfs;
  run.H = a - d;
  if (font.IsVertical()) return ShowVerticalRun(Run, run, d);
  double b = 0, x0 = 0, sp = 0;
  for (const TPDFShownItem& item : Run.Shown) {
    if (item.IsCode && !font.IsComposite) {
      const uint8_t c = static_cast<uint8_t>(item.Code);
      double g = font.Widths[c];
      const std::u16string u = Run.Fonts.GetShownText(c);
      const bool blank = IsBlank(u);
      sp = tc * e / tfs + (blank ? tw * e / tfs : 0.0);
      g += sp;
      if (tw > 1 && !run.Text.empty() && blank) {
        run.Flush(x0, b - x0);
        FFunnel.SetNextMatch(true);
        x0 = b + g;
      } else if (blank && split) {
        if (!run.Text.empty()) run.Flush(x0, b - x0 - sp);
        FFunnel.SetNextMatch(false);
        x0 = b + g;
      } else if (tc > 1) {
        // The glyph's box ends before the spacing, so that a spacing as
        // wide as a word space reads as one.
        run.Single(u, x0, b - x0 + g - sp, b);
        FFunnel.SetNextMatch(true);
        x0 = b + g;
      } else if (tw > 1 && blank) {
        x0 = b + g;
      } else {
        run.Append(u, b);
      }
      b += g;
    } else if (item.IsCode) {
      const uint16_t code = item.Code;
      sp = 0;
      double g = e;
      if (const std::optional<int32_t> width = Run.Fonts.GetCIDWidth(code)) {
        sp = tc * e / tfs;
        g = *width + sp;
      }
      const std::u16string u = Run.Fonts.GetShownText(code);
      const bool blank = IsBlank(u);
      if (blank && split) {
        if (!run.Text.empty()) run.Flush(x0, b - x0 - sp);
        FFunnel.SetNextMatch(false);
        x0 = b + g;
      } else if (tc > 1) {
        FFunnel.SetNextMatch(blank ? !split : true);
        run.Single(u, x0, b - x0 + g - sp, b);
        FFunnel.SetNextMatch(!split);
        x0 = b + g;
      } else {
        run.Append(u, b);
      }
      b += g;
    } else {
      if (!run.Text.empty()) {
        run.Flush(x0, b - x0 - sp);
        FFunnel.SetNextMatch(true);
        x0 = b - sp;
      }
      if (fms != 0) {
        const double n = item.Adjustment;
        if (fontMatrix != nullptr) {
          if (fontMatrix->eM11 != 0) b -= n * e / 1000 / fms * s.TextScaling / 100 / fontMatrix->eM11;
        } else {
          b -= n * e / 1000 * s.TextScaling / 100;
        }
        x0 = b;
      }
    }
  }
  if (!run.Text.empty() && (!IsBlank(run.Text) || !split)) run.Flush(x0, b - x0 - sp);
  return fms != 0 ? tfs * b * fms / e * s.TextScaling / 100 : tfs * b / e * s.TextScaling / 100;
}

}  // namespace pdf
