// The text operators: text state, font selection and the show operators in
// text-funnel mode.
#include <algorithm>
#include <cmath>
#include <optional>

#include "pdf/core/numbers.h"
#include "pdf/core/structure.h"
#include "pdf/document/object_cast.h"
#include "pdf/fonts/text_run_line.h"
#include "pdf/fonts/type3_rasterizer.h"
#include "pdf/render/renderer_run.h"

namespace pdf {

namespace {

TPDFXForm Translate(double X, double Y) { return TPDFXForm{1, 0, 0, 1, X, Y}; }

TPDFXForm Scale(double X, double Y) { return TPDFXForm{X, 0, 0, Y, 0, 0}; }

// Rounds half to even into 0..255; NaN gives 0.
int ColorByte(double Value) {
  if (!(Value == Value)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(Value, 0.0, 255.0)));
}

bool IsBlank(const std::u16string& U) { return U.size() == 1 && U[0] == u' '; }

}  // namespace

void TPDFRenderer::DispatchText(TRun& Run, TOp Op) {
  TPDFGraphicsState& s = Run.State;
  switch (Op) {
    case TOp::opBT:
      s.TM = IdentityXForm;
      s.TLM = IdentityXForm;
      break;
    case TOp::opTf:
      s.TextSize = PopNumber(Run);
      s.TextFont = std::string(PopString(Run));
      SelectFont(Run);
      break;
    case TOp::opTm: {
      TPDFXForm m;
      m.eDy = PopNumber(Run);
      m.eDx = PopNumber(Run);
      m.eM22 = PopNumber(Run);
      m.eM21 = PopNumber(Run);
      m.eM12 = PopNumber(Run);
      m.eM11 = PopNumber(Run);
      s.TM = s.TLM = m;
      break;
    }
    case TOp::opTd:
    case TOp::opTD: {
      const double ty = PopNumber(Run);
      const double tx = PopNumber(Run);
      if (Op == TOp::opTD) s.TextLeading = -ty;
      MultiplyXForm(s.TLM, Translate(tx, ty), s.TLM);
      s.TM = s.TLM;
      break;
    }
    case TOp::opTStar:
      NextLine(Run);
      break;
    case TOp::opTz:
      s.TextScaling = PopNumber(Run);
      break;
    case TOp::opTs:
      s.TextRise = PopNumber(Run);
      break;
    case TOp::opTr: {
      const double mode = PopNumber(Run);
      s.TextRenderingMode = static_cast<int32_t>(std::nearbyint(std::clamp(mode, -1e9, 1e9)));
      break;
    }
    case TOp::opTc:
      s.CharSpacing = PopNumber(Run);
      break;
    case TOp::opTw:
      s.WordSpacing = PopNumber(Run);
      break;
    case TOp::opTL:
      s.TextLeading = PopNumber(Run);
      break;
    case TOp::opTj:
      Run.ShowCount = 1;
      ShowText(Run);
      break;
    case TOp::opTJ:
      if (Run.ShowCount > 0) ShowText(Run);
      break;
    case TOp::opQuote:
      NextLine(Run);
      Run.ShowCount = 1;
      ShowText(Run);
      break;
    case TOp::opDoubleQuote: {
      NextLine(Run);
      const std::string_view text = PopString(Run);
      s.CharSpacing = PopNumber(Run);
      s.WordSpacing = PopNumber(Run);
      PushOperand(Run, text);
      Run.ShowCount = 1;
      ShowText(Run);
      break;
    }
    default:  // d1
      Run.UncolouredGlyph = true;
  }
}

void TPDFRenderer::NextLine(TRun& Run) {
  TPDFGraphicsState& s = Run.State;
  MultiplyXForm(s.TLM, Translate(0, -s.TextLeading), s.TLM);
  s.TM = s.TLM;
}

void TPDFRenderer::SelectFont(TRun& Run) {
  const std::string& name = Run.State.TextFont;
  if (FFontCol == nullptr || name.empty()) return;
  if (name.size() > 2 && name.compare(name.size() - 2, 2, " R") == 0) {
    auto it = FFontRefs.find(name);
    if (it == FFontRefs.end() && FStructure != nullptr) {
      it = FFontRefs.emplace(name, IndRefOf(FStructure->Decode(name))).first;
    }
    if (it != FFontRefs.end() && it->second != nullptr) FFontCol->GetFontData(it->second);
    return;
  }
  if (name[0] != '/') return;
  TPDFDictionary* fonts = ResourceDict(Run, "Font");
  if (fonts == nullptr) return;
  TPDFObject* entry = fonts->FindValueByKeyName(name.substr(1), false);
  if (TPDFIndRef* ref = IndRefOf(entry)) {
    FFontCol->GetFontData(ref);
  } else if (TPDFDictionary* dict = DictionaryOf(entry)) {
    FFontCol->GetFontDataFromDict(dict);
  }
}

void TPDFRenderer::ShowText(TRun& Run) {
  const TPDFGraphicsState& s = Run.State;
  TPDFFontCollectionData* font = FFontCol != nullptr ? FFontCol->FoundFontData() : nullptr;
  if (font == nullptr || s.TextSize == 0) return;
  double fms = 1.0;
  auto* type3 = dynamic_cast<TPDFType3Rasterizer*>(font->Rasterizer.get());
  if (font->Rasterizer != nullptr) {
    font->Rasterizer->RenderingMode = s.TextRenderingMode;
    fms = font->Rasterizer->FontMatrixScaling();
  }
  const bool funnel = FDestination == TPDFRenderDest::rdTextFunnel;
  if (!funnel) {
    ApplyFillState(Run, TPDFFillMode::pfUnknown);
    ApplyStrokeState(Run);
  }
  const TPDFXForm saved = CanvasMat;
  MultiplyXForm(CanvasMat, s.TM, CanvasMat);
  double e = 1000.0;
  if (type3 != nullptr) {
    e = 1.0;
    MultiplyXForm(CanvasMat, type3->FontMatrix, CanvasMat);
    type3->SetFillColor(s.FillColor);
  }
  MultiplyXForm(CanvasMat, Scale(s.TextSize / e * s.TextScaling / 100.0, s.TextSize / e), CanvasMat);
  Picasso->BeginPath();
  if (funnel) {
    ShowTextToFunnel(Run, *font, fms, type3 != nullptr ? &type3->FontMatrix : nullptr);
  } else {
    ShowTextOnCanvas(Run, *font, fms, type3);
  }
  Run.ShowCount = 0;
  CanvasMat = saved;
  if (!funnel) PaintText(Run);
}

std::string TPDFRenderer::FunnelColorText(const TRun& Run) const {
  const TPDFGraphicsState& s = Run.State;
  if (FFunnel->OutputCMYK() && (s.FillColorSpace == "DeviceCMYK" || s.AlternateFillCS == "DeviceCMYK")) {
    const TPDFCMYKColor& c = s.FillColorCMYK;
    return TextRunCMYKColor(ColorByte(c.Cyan * 255), ColorByte(c.Magenta * 255), ColorByte(c.Yellow * 255),
                            ColorByte(c.Black * 255));
  }
  return TextRunColor(s.FillColor);
}

namespace {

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

}  // namespace

void TPDFRenderer::ShowTextToFunnel(TRun& Run, const TPDFFontCollectionData& Font, double FMS,
                                    const TPDFXForm* FontMatrix) {
  const TPDFGraphicsState& s = Run.State;
  const double e = FontMatrix != nullptr ? 1.0 : 1000.0;
  double a = Font.Ascent;
  double d = Font.Descent;
  if (a == 0 && d == 0) {
    a = Font.Bound.Top;
    d = Font.Bound.Bottom;
  }
  if (a - d > 1500) {
    const double span = a - d;
    a = a * 1000 / span;
    d = d * 1000 / span;
  }
  if (FFunnel->IgnoreDescenders()) d = 0;
  const double v = FontMatrix != nullptr ? a - d : e;
  const double tfs = std::fabs(s.TextSize);
  const double tc = s.CharSpacing;
  const double tw = s.WordSpacing;
  const bool split = FFunnel->SplitWords();
  TFunnelRun run(*FFunnel, CanvasMat, FunnelColorText(Run), Font.FontName);
  run.Visible = Run.Visible;
  run.Size = std::fabs(v) * std::hypot(CanvasMat.eM21, CanvasMat.eM22);
  run.Y = d + s.TextRise * e / tfs;
  run.H = a - d;
  double b = 0, x0 = 0, sp = 0;
  const size_t count = std::min(Run.ShowCount, Run.Operands.size());
  for (size_t i = Run.Operands.size() - count; i < Run.Operands.size(); ++i) {
    const std::string_view token = Run.Operands[i];
    if (token[0] == '(' || token[0] == '<') {
      const std::string bytes = token[0] == '(' ? TPDFStructure::DecodeString(token) : TPDFStructure::DecodeHex(token);
      if (!Font.IsComposite) {
        for (unsigned char c : bytes) {
          double g = Font.Widths[c];
          const std::u16string u = FFontCol->GetWideMap(c);
          const bool blank = IsBlank(u);
          sp = tc * e / tfs + (blank ? tw * e / tfs : 0.0);
          g += sp;
          if (tw > 1 && !run.Text.empty() && blank) {
            run.Flush(x0, b - x0);
            FFunnel->SetNextMatch(true);
            x0 = b + g;
          } else if (blank && split) {
            if (!run.Text.empty()) run.Flush(x0, b - x0 - sp);
            FFunnel->SetNextMatch(false);
            x0 = b + g;
          } else if (tc > 1) {
            // The glyph's box ends before the spacing, so that a spacing as
            // wide as a word space reads as one.
            run.Single(u, x0, b - x0 + g - sp, b);
            FFunnel->SetNextMatch(true);
            x0 = b + g;
          } else if (tw > 1 && blank) {
            x0 = b + g;
          } else {
            run.Append(u, b);
          }
          b += g;
        }
      } else {
        TZadevORECodeList codes;
        FFontCol->GetCodeList(bytes, codes);
        for (uint16_t code : codes) {
          sp = 0;
          double g = e;
          if (const std::optional<int32_t> width = FFontCol->GetCIDWidth(code)) {
            sp = tc * e / tfs;
            g = *width + sp;
          }
          std::u16string u = FFontCol->GetWideMap(code);
          if (u < u" ") u.assign(1, u' ');
          const bool blank = IsBlank(u);
          if (blank && split) {
            if (!run.Text.empty()) run.Flush(x0, b - x0 - sp);
            FFunnel->SetNextMatch(false);
            x0 = b + g;
          } else if (tc > 1) {
            FFunnel->SetNextMatch(blank ? !split : true);
            run.Single(u, x0, b - x0 + g - sp, b);
            FFunnel->SetNextMatch(!split);
            x0 = b + g;
          } else {
            run.Append(u, b);
          }
          b += g;
        }
      }
    } else {
      if (!run.Text.empty()) {
        run.Flush(x0, b - x0 - sp);
        FFunnel->SetNextMatch(true);
        x0 = b - sp;
      }
      if (FMS != 0) {
        const double n = PDFStrToFloat(std::string(token));
        if (FontMatrix != nullptr) {
          if (FontMatrix->eM11 != 0) b -= n * e / 1000 / FMS * s.TextScaling / 100 / FontMatrix->eM11;
        } else {
          b -= n * e / 1000 * s.TextScaling / 100;
        }
        x0 = b;
      }
    }
  }
  if (!run.Text.empty() && (!IsBlank(run.Text) || !split)) run.Flush(x0, b - x0 - sp);
  const double tx = FMS != 0 ? tfs * b * FMS / e * s.TextScaling / 100 : tfs * b / e * s.TextScaling / 100;
  MultiplyXForm(Run.State.TM, Translate(tx, 0), Run.State.TM);
}

}  // namespace pdf
