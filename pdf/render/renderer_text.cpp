// The text operators: text state, font selection, and the show operators,
// whose glyph runs go to the sink.
#include <algorithm>
#include <cmath>

#include "pdf/core/content_limits.h"
#include "pdf/core/numbers.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "pdf/fonts/type3_rasterizer.h"
#include "pdf/render/renderer_run.h"

namespace pdf {

namespace {

TPDFXForm Translate(double X, double Y) { return TPDFXForm{1, 0, 0, 1, X, Y}; }

TPDFXForm Scale(double X, double Y) { return TPDFXForm{X, 0, 0, Y, 0, 0}; }

// Glyph space to device for a show at the text matrix TM under Ctm: the text
// size and scaling applied, for a Type 3 font its font matrix too.
TPDFXForm GlyphMatrix(const TPDFXForm& Ctm, const TPDFXForm& TM, const TPDFType3Rasterizer* Type3,
                      const TPDFGraphicsState& S) {
  const double e = Type3 != nullptr ? 1.0 : 1000.0;
  TPDFXForm m = Ctm;
  MultiplyXForm(m, TM, m);
  if (Type3 != nullptr) MultiplyXForm(m, Type3->FontMatrix, m);
  MultiplyXForm(m, Scale(S.TextSize / e * S.TextScaling / 100.0, S.TextSize / e), m);
  return m;
}

// Moves the text position along the run's line, or down its column.
void MoveText(TPDFXForm& TM, bool Vertical, double Move) {
  MultiplyXForm(TM, Vertical ? Translate(0, Move) : Translate(Move, 0), TM);
}

TPDFLaidGlyph ShownGlyph(uint16_t Code) {
  TPDFLaidGlyph glyph;
  glyph.IsGlyph = true;
  glyph.Code = Code;
  return glyph;
}

// The text state numbers the run of a show is measured with.
TPDFRunMetrics RunMetrics(const TPDFGraphicsState& State, const TPDFFontCollectionData& Font,
                          const TPDFType3Rasterizer* Type3, double FMS) {
  TPDFRunMetrics m;
  m.Units = Type3 != nullptr ? 1.0 : 1000.0;
  m.Size = std::fabs(State.TextSize);
  m.SignedSize = State.TextSize;
  m.Scaling = State.TextScaling;
  m.CharSpacing = State.CharSpacing;
  m.WordSpacing = State.WordSpacing;
  m.FMS = FMS;
  m.HasProgram = Font.Rasterizer != nullptr;
  m.Type3 = Type3 != nullptr;
  if (Type3 != nullptr) {
    m.Type3XScale = Type3->FontMatrix.eM11;
    m.Type3YScale = Type3->FontMatrix.eM22;
  }
  return m;
}

// The font's part of a run: its names and metrics, and how its program draws.
void DescribeFont(TPDFGlyphRun& Run, const TPDFFontCollectionData& Font, bool Type3) {
  Run.GlyphNames = Font.IsComposite ? nullptr : Font.Encoding.data();
  Run.Ascent = Font.Ascent;
  Run.Descent = Font.Descent;
  Run.BoxTop = Font.Bound.Top;
  Run.BoxBottom = Font.Bound.Bottom;
  Run.Vertical = Font.IsVertical();
  Run.Composite = Font.IsComposite;
  Run.Type3 = Type3;
  Run.Drawable = Font.Rasterizer != nullptr;
  if (Type3) return;
  Run.FontKey = &Font;
  Run.FontOwner = Font.weak_from_this();
  if (Font.Rasterizer == nullptr) return;
  Run.DrawOutline = [&Font](double X, double Y, TPDFGenericCanvas& Target, const TPDFXForm& M,
                            const std::string& Name) { Font.Rasterizer->RenderToCanvas(X, Y, Target, M, Name); };
}

}  // namespace

void TPDFRenderer::DispatchText(TRun& Run, TOp Op) {
  TPDFGraphicsState& s = Run.State;
  switch (Op) {
    case TOp::opBT:
      // A text object begun inside another ends that one first.
      if (Run.InText) FSink->EndText();
      Run.InText = true;
      s.TM = IdentityXForm;
      s.TLM = IdentityXForm;
      s.DrawnTM = IdentityXForm;
      break;
    case TOp::opET:
      FSink->EndText();
      Run.InText = false;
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
      s.TM = s.TLM = s.DrawnTM = m;
      break;
    }
    case TOp::opTd:
    case TOp::opTD: {
      const double ty = PopNumber(Run);
      const double tx = PopNumber(Run);
      if (Op == TOp::opTD) s.TextLeading = -ty;
      MultiplyXForm(s.TLM, Translate(tx, ty), s.TLM);
      s.TM = s.DrawnTM = s.TLM;
      break;
    }
    case TOp::opTStar: NextLine(Run); break;
    case TOp::opTz: s.TextScaling = PopNumber(Run); break;
    case TOp::opTs: s.TextRise = PopNumber(Run); break;
    case TOp::opTr: {
      const double mode = PopNumber(Run);
      s.TextRenderingMode = static_cast<int32_t>(std::nearbyint(std::clamp(mode, -1e9, 1e9)));
      break;
    }
    case TOp::opTc: s.CharSpacing = PopNumber(Run); break;
    case TOp::opTw: s.WordSpacing = PopNumber(Run); break;
    case TOp::opTL: s.TextLeading = PopNumber(Run); break;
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
  s.TM = s.DrawnTM = s.TLM;
}

void TPDFRenderer::SelectFont(TRun& Run) {
  const std::string& name = Run.State.TextFont;
  // Plain text shows nothing in a font the resources do not hold, where
  // drawing goes on in the font chosen before.
  if (FTextOnly) FFontLost = !NamedFontFound(Run);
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

bool TPDFRenderer::NamedFontFound(const TRun& Run) const {
  const std::string& name = Run.State.TextFont;
  TPDFDictionary* fonts = ResourceDict(Run, "Font");
  if (fonts == nullptr || name.size() < 2 || name[0] != '/') return false;
  TPDFObject* entry = fonts->FindValueByKeyName(name.substr(1), false);
  return IndRefOf(entry) != nullptr || DictionaryOf(entry) != nullptr;
}

std::vector<TPDFLaidGlyph> TPDFRenderer::ShownItems(const TRun& Run, const TPDFFontCollectionData& Font) const {
  std::vector<TPDFLaidGlyph> items;
  const size_t count = std::min(Run.ShowCount, Run.Operands.size());
  for (size_t i = Run.Operands.size() - count; i < Run.Operands.size(); ++i) {
    const std::string_view token = Run.Operands[i];
    if (token[0] != '(' && token[0] != '<') {
      // Anything else than a string moves the next glyph as a number does (by 0 when it is none).
      TPDFLaidGlyph number;
      number.Adjustment = PDFStrToFloat(std::string(token));
      items.push_back(number);
      continue;
    }
    const std::string bytes = ShownBytes(token);
    // A lone string may hold thousands of glyphs: its items take no more room than they need.
    const bool lone = count == 1;
    if (Font.IsComposite) {
      TZadevORECodeList codes;
      FFontCol->GetCodeList(bytes, codes);
      if (lone) items.reserve(codes.size());
      for (const uint16_t code : codes) items.push_back(ShownGlyph(code));
    } else {
      if (lone) items.reserve(bytes.size());
      for (const unsigned char c : bytes) items.push_back(ShownGlyph(c));
    }
  }
  FBudget->ChargeGlyphs(items.size());
  return items;
}

void TPDFRenderer::KeepClipGlyphsInBudget(std::vector<TPDFLaidGlyph>& Items) const {
  const size_t count = static_cast<size_t>(
      std::count_if(Items.begin(), Items.end(), [](const TPDFLaidGlyph& G) { return G.IsGlyph; }));
  size_t held = FBudget->ChargeClipGlyphs(count);
  if (held == count) return;
  // The show ends after the last glyph the budget holds, as the page's content does.
  const auto end = std::find_if(Items.begin(), Items.end(),
                                [&](const TPDFLaidGlyph& G) { return G.IsGlyph && held-- == 0; });
  Items.erase(end, Items.end());
}

std::string TPDFRenderer::ShownBytes(std::string_view Token) const {
  // The bound is on the token, so that an escape or a hex pair costs what it
  // encodes and nothing past the bound is ever decoded.
  const bool literal = Token[0] == '(';
  const size_t encoded = literal ? kMaxShownStringSize : 2 * kMaxShownStringSize;
  if (Token.size() > encoded + 2) {
    FBudget->NoteStringCut();
    std::string kept(Token.substr(0, encoded + 1));
    kept += literal ? ')' : '>';
    return literal ? TPDFStructure::DecodeString(kept) : TPDFStructure::DecodeHex(kept);
  }
  return literal ? TPDFStructure::DecodeString(Token) : TPDFStructure::DecodeHex(Token);
}

void TPDFRenderer::ShowText(TRun& Run) {
  const TPDFGraphicsState& s = Run.State;
  TPDFFontCollectionData* font = FFontCol != nullptr ? FFontCol->FoundFontData() : nullptr;
  if (font == nullptr || s.TextSize == 0 || FFontLost) return;
  double fms = 1.0;
  auto* type3 = dynamic_cast<TPDFType3Rasterizer*>(font->Rasterizer.get());
  // Text in a Type 3 font whose glyph procedures are running draws nothing more.
  if (type3 != nullptr && FActiveType3Fonts.count(type3->Type3FontDict()) > 0) {
    Run.ShowCount = 0;
    return;
  }
  if (font->Rasterizer != nullptr) {
    font->Rasterizer->RenderingMode = s.TextRenderingMode;
    fms = font->Rasterizer->FontMatrixScaling();
  }
  const TPDFXForm saved = CanvasMat;
  const double e = type3 != nullptr ? 1.0 : 1000.0;
  CanvasMat = GlyphMatrix(saved, s.TM, type3, s);
  if (type3 != nullptr) type3->SetFillColor(s.FillColor);
  std::vector<TPDFLaidGlyph> glyphs = ShownItems(Run, *font);
  if (s.TextRenderingMode >= 4 && s.TextRenderingMode <= 7) KeepClipGlyphsInBudget(glyphs);
  const TPDFRunMetrics metrics = RunMetrics(s, *font, type3, fms);
  const TPDFSinkNeeds needs = FSink->Needs();
  // A sink that reads by another measure may ask for Type 3 runs as drawn
  // too: their items are kept before this layout.
  const bool drawnApart = needs.DrawnType3Runs && needs.Measure != TPDFGlyphMeasure::gmDrawn;
  std::vector<TPDFLaidGlyph> drawnGlyphs;
  if (drawnApart && type3 != nullptr) drawnGlyphs = glyphs;
  std::u16string text;
  const double rise = GlyphSpaceRise(metrics, s.TextRise);
  const double move = LayOutGlyphs(*FFontCol, *font, metrics, needs.Measure, rise, glyphs, text);
  const TPDFXForm matrix = CanvasMat;
  TPDFGlyphRun run{s, saved, matrix, glyphs, text, e, font->FontName};
  DescribeFont(run, *font, type3 != nullptr);
  run.Rise = rise;
  run.Visible = Run.Visible;
  if (type3 != nullptr) {
    run.RunGlyphProcedure = [&](double X, double Y, const std::string& Name) {
      RunGlyphProcedure(Run, *font, *type3, matrix, X, Y, Name);
    };
  }
  FSink->ShowGlyphRun(run);
  double drawnMove = move;
  if (drawnApart) {
    drawnMove = type3 != nullptr ? ShowDrawnType3Run(Run, run, *font, *type3, metrics, drawnGlyphs)
                                 : DrawnMoveOfReadRun(*font, metrics, glyphs, move);
  }
  // A vertical run moves the text position down its column, so that the next
  // show continues below rather than on top of it.
  MoveText(Run.State.TM, run.Vertical, move);
  if (drawnApart) {
    MoveText(Run.State.DrawnTM, run.Vertical, drawnMove);
  } else {
    Run.State.DrawnTM = Run.State.TM;
  }
  Run.ShowCount = 0;
  CanvasMat = saved;
}

double TPDFRenderer::ShowDrawnType3Run(TRun& Run, const TPDFGlyphRun& Read, const TPDFFontCollectionData& Font,
                                       TPDFType3Rasterizer& Type3, const TPDFRunMetrics& M,
                                       std::vector<TPDFLaidGlyph>& Glyphs) {
  const TPDFGraphicsState& s = Run.State;
  const TPDFXForm matrix = GlyphMatrix(Read.CTM, s.DrawnTM, &Type3, s);
  std::u16string unread;
  const double move = LayOutGlyphs(*FFontCol, Font, M, TPDFGlyphMeasure::gmDrawn, Read.Rise, Glyphs, unread);
  TPDFGlyphRun drawn{s, Read.CTM, matrix, Glyphs, unread, Read.Units, Read.FontName};
  DescribeFont(drawn, Font, true);
  drawn.Rise = Read.Rise;
  drawn.Visible = Read.Visible;
  drawn.RunGlyphProcedure = [&](double X, double Y, const std::string& Name) {
    RunGlyphProcedure(Run, Font, Type3, matrix, X, Y, Name);
  };
  FSink->ShowDrawnType3Run(drawn);
  return move;
}

}  // namespace pdf
