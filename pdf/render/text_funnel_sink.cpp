#include "pdf/render/text_funnel_sink.h"

#include <algorithm>
#include <cmath>

#include "pdf/text/text_run_line.h"
#include "platform/runtime/checked_number.h"

namespace pdf {

namespace {

bool IsBlank(const std::u16string& U) { return U.size() == 1 && U[0] == u' '; }

int ColorByte(double Value) { return platform::RoundClamped(Value, 0.0, 255.0); }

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
  void Append(std::u16string_view U, double Pen) {
    Text += U;
    DX.resize(Text.size(), Pen);
    if (!DX.empty()) DX.back() = Pen;
  }
  // A character of its own: one offset per UTF-16 unit, the last at Pen.
  void Single(std::u16string_view U, double X, double W, double Pen) {
    Text.clear();
    DX.clear();
    Add(std::u16string(U), X, W, std::vector<double>(U.size(), Pen));
  }
};

// A run of a vertical font: each glyph's box reaches from Descent to the
// ascent over its origin.
void ShowVerticalRun(const TPDFGlyphRun& Run, TFunnelRun& Gathered, double Descent) {
  // Each glyph is a run of its own, upright at its place in the column as a
  // one-character line would stand: joined across, a column would read as a
  // line running over its neighbours.
  for (const TPDFLaidGlyph& glyph : Run.Glyphs) {
    if (!glyph.IsGlyph || glyph.Blank) continue;
    Gathered.Y = glyph.Y + Descent;
    Gathered.Funnel.SetNextMatch(false);
    Gathered.Single(GlyphText(Run.Text, glyph), glyph.X, glyph.Width, glyph.X);
  }
  // Nor does the text after the column join its last glyph.
  Gathered.Funnel.SetNextMatch(false);
}

// Where a horizontal line stands as it is gathered, in glyph space: the pen,
// where the text gathered so far begins, and the spacing of the last glyph.
struct TLinePen {
  double B = 0;
  double X0 = 0;
  double Sp = 0;
};

// A TJ number ends the text gathered so far.
void GatherNumber(TFunnelRun& Gathered, const TPDFLaidGlyph& Number, TLinePen& P) {
  if (!Gathered.Text.empty()) {
    Gathered.Flush(P.X0, P.B - P.X0 - P.Sp);
    Gathered.Funnel.SetNextMatch(true);
    P.X0 = P.B - P.Sp;
  }
  if (Number.Moves) {
    P.B = Number.X + Number.Advance;
    P.X0 = P.B;
  }
}

void GatherSimpleGlyph(TFunnelRun& Gathered, const TPDFLaidGlyph& Glyph, std::u16string_view Text,
                       const TPDFGraphicsState& State, bool Split, TLinePen& P) {
  const double tc = State.CharSpacing;
  const double tw = State.WordSpacing;
  const double b = P.B;
  const double g = Glyph.Advance;
  const double sp = Glyph.Spacing;
  TPDFTextFunnel& funnel = Gathered.Funnel;
  if (tw > 1 && !Gathered.Text.empty() && Glyph.Blank) {
    Gathered.Flush(P.X0, b - P.X0);
    funnel.SetNextMatch(true);
    P.X0 = b + g;
  } else if (Glyph.Blank && Split) {
    if (!Gathered.Text.empty()) Gathered.Flush(P.X0, b - P.X0 - sp);
    funnel.SetNextMatch(false);
    P.X0 = b + g;
  } else if (tc > 1) {
    // The glyph's box ends before the spacing, so that a spacing as
    // wide as a word space reads as one.
    Gathered.Single(GlyphText(Text, Glyph), P.X0, b - P.X0 + g - sp, b);
    funnel.SetNextMatch(true);
    P.X0 = b + g;
  } else if (tw > 1 && Glyph.Blank) {
    P.X0 = b + g;
  } else {
    Gathered.Append(GlyphText(Text, Glyph), b);
  }
}

void GatherCompositeGlyph(TFunnelRun& Gathered, const TPDFLaidGlyph& Glyph, std::u16string_view Text,
                          const TPDFGraphicsState& State, bool Split, TLinePen& P) {
  const double b = P.B;
  const double g = Glyph.Advance;
  const double sp = Glyph.Spacing;
  TPDFTextFunnel& funnel = Gathered.Funnel;
  if (Glyph.Blank && Split) {
    if (!Gathered.Text.empty()) Gathered.Flush(P.X0, b - P.X0 - sp);
    funnel.SetNextMatch(false);
    P.X0 = b + g;
  } else if (State.CharSpacing > 1) {
    funnel.SetNextMatch(Glyph.Blank ? !Split : true);
    Gathered.Single(GlyphText(Text, Glyph), P.X0, b - P.X0 + g - sp, b);
    funnel.SetNextMatch(!Split);
    P.X0 = b + g;
  } else {
    Gathered.Append(GlyphText(Text, Glyph), b);
  }
}

// A horizontal run: glyphs join into words, split at blanks, wide spacing and TJ numbers.
void GatherLine(const TPDFGlyphRun& Run, TFunnelRun& Gathered, bool Split) {
  TLinePen p;
  for (const TPDFLaidGlyph& glyph : Run.Glyphs) {
    if (!glyph.IsGlyph) {
      GatherNumber(Gathered, glyph, p);
      continue;
    }
    p.Sp = glyph.Spacing;
    if (Run.Composite) {
      GatherCompositeGlyph(Gathered, glyph, Run.Text, Run.State, Split, p);
    } else {
      GatherSimpleGlyph(Gathered, glyph, Run.Text, Run.State, Split, p);
    }
    p.B += glyph.Advance;
  }
  if (!Gathered.Text.empty() && (!IsBlank(Gathered.Text) || !Split)) Gathered.Flush(p.X0, p.B - p.X0 - p.Sp);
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

void TPDFTextFunnelSink::ShowGlyphRun(const TPDFGlyphRun& Run) {
  const TPDFGraphicsState& s = Run.State;
  const double e = Run.Units;
  double a = Run.Ascent;
  double d = Run.Descent;
  if (a == 0 && d == 0) {
    a = Run.BoxTop;
    d = Run.BoxBottom;
  }
  if (a - d > 1500) {
    const double span = a - d;
    a = a * 1000 / span;
    d = d * 1000 / span;
  }
  if (FFunnel.IgnoreDescenders()) d = 0;
  const double v = Run.Type3 ? a - d : e;
  TFunnelRun run(FFunnel, Run.Matrix, ColorText(s), Run.FontName);
  run.Visible = Run.Visible;
  run.Size = std::fabs(v) * std::hypot(Run.Matrix.eM21, Run.Matrix.eM22);
  run.Y = d + Run.Rise;
  run.H = a - d;
  if (Run.Vertical) {
    ShowVerticalRun(Run, run, d);
    return;
  }
  GatherLine(Run, run, FFunnel.SplitWords());
}

}  // namespace pdf
