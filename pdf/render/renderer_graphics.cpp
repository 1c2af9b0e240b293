// Path, clipping, graphics-state and colour operators. No canvas model paints
// yet, so paths only move the current point; the fill colour matters as the
// colour of text runs.
#include <algorithm>
#include <cmath>
#include <functional>

#include "pdf/core/numbers.h"
#include "pdf/document/object_cast.h"
#include "pdf/render/device_colors.h"
#include "pdf/render/renderer_run.h"

namespace pdf {

namespace {

int32_t RoundClamped(double Value) {
  if (!(Value == Value)) return 0;
  return static_cast<int32_t>(std::nearbyint(std::clamp(Value, -1e9, 1e9)));
}

TPDFBlendMode BlendModeOf(const std::string& Name, TPDFBlendMode Current) {
  static const std::pair<const char*, TPDFBlendMode> kModes[] = {
      {"Normal", TPDFBlendMode::bmNormal},         {"Compatible", TPDFBlendMode::bmNormal},
      {"Multiply", TPDFBlendMode::bmMultiply},     {"Screen", TPDFBlendMode::bmScreen},
      {"Overlay", TPDFBlendMode::bmOverlay},       {"Darken", TPDFBlendMode::bmDarken},
      {"Lighten", TPDFBlendMode::bmLighten},       {"ColorDodge", TPDFBlendMode::bmColorDodge},
      {"ColorBurn", TPDFBlendMode::bmColorBurn},   {"HardLight", TPDFBlendMode::bmHardLight},
      {"SoftLight", TPDFBlendMode::bmSoftLight},   {"Difference", TPDFBlendMode::bmDifference},
      {"Exclusion", TPDFBlendMode::bmExclusion}};
  for (const auto& [name, mode] : kModes) {
    if (Name == name) return mode;
  }
  return Current;
}

bool IsPatternSpace(const std::string& Space) { return Space == "Pattern" || Space.rfind("Pattern:", 0) == 0; }

}  // namespace

void TPDFRenderer::MovePoint(TRun& Run, double X, double Y) {
  const TPDFDoublePoint p = TransformPoint(CanvasMat, {X, Y});
  Run.State.XPos = p.X;
  Run.State.YPos = p.Y;
  Picasso->MoveTo(p.X, p.Y);
}

void TPDFRenderer::DispatchGraphics(TRun& Run, TOp Op) {
  TPDFGraphicsState& s = Run.State;
  double n[6];
  const auto pop = [&](int Count) {
    for (int i = Count - 1; i >= 0; --i) n[i] = PopNumber(Run);
  };
  switch (Op) {
    case TOp::op_m:
    case TOp::op_l:
      pop(2);
      if (Op == TOp::op_m) Run.PathOpen = true;
      MovePoint(Run, n[0], n[1]);
      break;
    case TOp::op_c:
      pop(6);
      MovePoint(Run, n[4], n[5]);
      break;
    case TOp::op_v:
    case TOp::op_y:
      pop(4);
      MovePoint(Run, n[2], n[3]);
      break;
    case TOp::op_re:
      pop(4);
      Run.PathOpen = true;
      MovePoint(Run, n[0], n[1]);
      break;
    case TOp::op_h:
    case TOp::op_W:
    case TOp::op_WStar:
      break;
    case TOp::op_w:
      s.LineWidth = PopNumber(Run);
      if (s.LineWidth == 0) s.LineWidth = 72 / (FDPI != 0 ? FDPI : 1);
      break;
    case TOp::op_J:
      s.LineCap = RoundClamped(PopNumber(Run));
      break;
    case TOp::op_j:
      s.LineJoin = RoundClamped(PopNumber(Run));
      break;
    case TOp::op_M:
      s.MiterLimit = PopNumber(Run);
      break;
    case TOp::op_d:
      SetDash(Run);
      break;
    case TOp::op_cm: {
      pop(6);
      MultiplyXForm(CanvasMat, TPDFXForm{n[0], n[1], n[2], n[3], n[4], n[5]}, CanvasMat);
      s.CTM = CanvasMat;
      break;
    }
    case TOp::op_gs:
      ApplyExtGState(Run, PopString(Run));
      break;
    default:  // the painting operators and n end the path
      Picasso->NullPath();
      Run.PathOpen = false;
  }
}

void TPDFRenderer::SetDash(TRun& Run) {
  TPDFGraphicsState& s = Run.State;
  s.DashPhase = PopNumber(Run);
  const size_t count = std::min(Run.ShowCount, Run.Operands.size());
  std::vector<double> values(count);
  for (size_t i = count; i > 0; --i) values[i - 1] = PopNumber(Run);
  s.DashArray.clear();
  for (double v : values) {
    s.DashArray.push_back(v);
    if (count % 2 == 1) s.DashArray.push_back(v);
  }
  Run.ShowCount = 0;
}

void TPDFRenderer::ApplyExtGState(TRun& Run, std::string_view Name) {
  TPDFDictionary* states = ResourceDict(Run, "ExtGState");
  if (states == nullptr || Name.size() < 2 || Name[0] != '/') return;
  TPDFDictionary* gs = DictionaryOf(Follow(states->FindValueByKeyName(std::string(Name.substr(1)), false)));
  if (gs == nullptr) return;
  const std::string type = gs->DictType();
  if (!type.empty() && type != "ExtGState") return;
  TPDFGraphicsState& s = Run.State;
  const auto number = [&](const char* Key, auto Apply) {
    if (TPDFNumeric* n = NumericOf(Follow(gs->FindValueByKeyName(Key, false)))) Apply(n->AsDouble());
  };
  number("LW", [&](double V) { s.LineWidth = V; });
  number("LC", [&](double V) { s.LineCap = RoundClamped(V); });
  number("LJ", [&](double V) { s.LineJoin = RoundClamped(V); });
  number("ML", [&](double V) { s.MiterLimit = V; });
  if (TPDFArray* font = ArrayOf(Follow(gs->FindValueByKeyName("Font", false)))) {
    TPDFIndRef* ref = IndRefOf(font->GetItem(0));
    TPDFNumeric* size = NumericOf(Follow(font->GetItem(1)));
    if (font->Count() == 2 && ref != nullptr && size != nullptr) {
      ref->Output(s.TextFont);
      s.TextSize = size->AsDouble();
      SelectFont(Run);
    }
  }
  if (s.Knockout) return;
  number("CA", [&](double V) { s.StrokeAlpha = V; });
  number("ca", [&](double V) { s.FillAlpha = V; });
  if (TPDFName* bm = NameOf(Follow(gs->FindValueByKeyName("BM", false)))) s.BlendMode = BlendModeOf(bm->Name(), s.BlendMode);
}

std::string TPDFRenderer::ResolveColorSpace(const TRun& Run, std::string_view Name) const {
  if (Name == "/DeviceRGB" || Name == "/DeviceGray" || Name == "/DeviceCMYK" || Name == "/Pattern") {
    return std::string(Name.substr(1));
  }
  TPDFDictionary* spaces = ResourceDict(Run, "ColorSpace");
  if (spaces == nullptr || Name.size() < 2 || Name[0] != '/') return "DeviceRGB";
  TPDFObject* value = Follow(spaces->FindValueByKeyName(std::string(Name.substr(1)), false));
  if (TPDFName* name = NameOf(value)) {
    const std::string& n = name->Name();
    if (n == "DeviceRGB" || n == "DeviceGray" || n == "DeviceCMYK") return n;
  }
  TPDFArray* array = ArrayOf(value);
  TPDFName* family = array != nullptr ? NameOf(Follow(array->GetItem(0))) : nullptr;
  if (family == nullptr) return "DeviceRGB";
  const std::string& f = family->Name();
  if (f == "ICCBased") {
    TPDFStream* profile = StreamOf(Follow(array->GetItem(1)));
    if (profile == nullptr) return "DeviceRGB";
    if (TPDFName* alternate = NameOf(Follow(profile->Dictionary()->FindValueByKeyName("Alternate", false)))) {
      return alternate->Name();
    }
    TPDFNumeric* n = NumericOf(Follow(profile->Dictionary()->FindValueByKeyName("N", false)));
    const int32_t components = n != nullptr ? n->AsInteger() : 0;
    if (components == 1) return "DeviceGray";
    if (components == 4) return "DeviceCMYK";
    return "DeviceRGB";
  }
  if (f == "CalGray") return "DeviceGray";
  if (f == "Pattern") return "Pattern";
  // Spot, DeviceN and Lab colours are not converted yet: they paint black.
  if (f == "Separation" || f == "DeviceN" || f == "Lab") return f;
  return "DeviceRGB";
}

void TPDFRenderer::DispatchColor(TRun& Run, TOp Op) {
  TPDFGraphicsState& s = Run.State;
  switch (Op) {
    case TOp::op_cs:
      s.FillColorSpace = ResolveColorSpace(Run, PopString(Run));
      break;
    case TOp::op_CS:
      s.StrokeColorSpace = ResolveColorSpace(Run, PopString(Run));
      break;
    case TOp::op_g:
    case TOp::op_rg:
    case TOp::op_k:
      if (Run.UncolouredGlyph || s.Knockout) break;
      s.FillColorSpace = Op == TOp::op_g ? "DeviceGray" : Op == TOp::op_rg ? "DeviceRGB" : "DeviceCMYK";
      SetFillColorFromOperands(Run);
      break;
    case TOp::op_G:
    case TOp::op_RG:
    case TOp::op_K:
      if (Run.UncolouredGlyph) break;
      s.StrokeColorSpace = Op == TOp::op_G ? "DeviceGray" : Op == TOp::op_RG ? "DeviceRGB" : "DeviceCMYK";
      SetStrokeColorFromOperands(Run);
      break;
    case TOp::op_sc:
    case TOp::op_scn:
      if (Run.UncolouredGlyph || s.Knockout) break;
      if (Op == TOp::op_scn && IsPatternSpace(s.FillColorSpace)) {
        s.FillColorSpace = "Pattern:" + std::string(PopString(Run));
      }
      SetFillColorFromOperands(Run);
      break;
    case TOp::op_SC:
    case TOp::op_SCN:
      if (Run.UncolouredGlyph) break;
      if (Op == TOp::op_SCN && IsPatternSpace(s.StrokeColorSpace)) {
        s.StrokeColorSpace = "Pattern:" + std::string(PopString(Run));
      }
      SetStrokeColorFromOperands(Run);
      break;
    default:  // sh: shadings fill nothing without a canvas model
      s.FillColorSpace = "Pattern:" + std::string(PopString(Run));
      if (!Run.UncolouredGlyph && !s.Knockout) SetFillColorFromOperands(Run);
      Picasso->NullPath();
  }
}

namespace {

// The colour of the device spaces from the operands; false for other spaces.
bool DeviceColor(const std::string& Space, const std::function<double()>& Pop, uint32_t& Color,
                 TPDFCMYKColor* CMYK) {
  if (Space == "DeviceRGB") {
    TPDFRGBColor c;
    c.Blue = Pop();
    c.Green = Pop();
    c.Red = Pop();
    Color = RGB2Color(c);
  } else if (Space == "DeviceCMYK") {
    TPDFCMYKColor c;
    c.Black = Pop();
    c.Yellow = Pop();
    c.Magenta = Pop();
    c.Cyan = Pop();
    Color = RGB2Color(CMYK2RGB(c));
    if (CMYK != nullptr) *CMYK = c;
  } else if (Space == "DeviceGray") {
    const double g = Pop();
    Color = RGB2Color(TPDFRGBColor{g, g, g});
  } else {
    return false;
  }
  return true;
}

}  // namespace

void TPDFRenderer::SetFillColorFromOperands(TRun& Run) {
  TPDFGraphicsState& s = Run.State;
  s.AlternateFillCS.clear();
  const auto pop = [&] { return PopNumber(Run); };
  if (DeviceColor(s.FillColorSpace, pop, s.FillColor, &s.FillColorCMYK)) return;
  if (s.FillColorSpace != "Pattern") s.FillColor = 0;
}

void TPDFRenderer::SetStrokeColorFromOperands(TRun& Run) {
  TPDFGraphicsState& s = Run.State;
  const auto pop = [&] { return PopNumber(Run); };
  if (DeviceColor(s.StrokeColorSpace, pop, s.StrokeColor, nullptr)) return;
  if (s.StrokeColorSpace != "Pattern") s.StrokeColor = 0;
}

}  // namespace pdf
