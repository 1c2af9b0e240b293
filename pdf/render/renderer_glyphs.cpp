// The glyphs of Type 3 fonts: each runs its procedure as content placed at
// the glyph's origin, with the graphics state of the show around it.
#include "pdf/fonts/type3_rasterizer.h"
#include "pdf/render/renderer_run.h"

namespace pdf {

void TPDFRenderer::RunGlyphProcedure(TRun& Run, const TPDFFontCollectionData& Font, TPDFType3Rasterizer& Type3,
                                     double X, double Y, const std::string& Name) {
  // A glyph procedure costs the page at least as much as an operator.
  FBudget->ChargeOperator();
  const TPDFDictionary* fontDict = Type3.Type3FontDict();
  // A glyph that shows text in its own font, or in a font whose glyphs show
  // this one, would never end: such text draws nothing more.
  if (FFormDepth >= kMaxFormDepth || FBudget->Spent() || !FActiveType3Fonts.insert(fontDict).second) return;
  const std::string procedure = Type3.GetCharProc(Name);
  SaveGraphicsState(Run);
  ParentResources = Run.Resources;
  const TPDFXForm saved = CanvasMat;
  MultiplyXForm(CanvasMat, TPDFXForm{1, 0, 0, 1, X, Y}, CanvasMat);
  FInitialState = Run.State;
  FUseInitialState = true;
  ++FFormDepth;
  ++FGlyphProcedureDepth;
  InterpretContent(*FSink, Type3.Type3FontDict(), &procedure, nullptr);
  --FGlyphProcedureDepth;
  --FFormDepth;
  FActiveType3Fonts.erase(fontDict);
  RestoreGraphicsState(Run, false);
  CanvasMat = saved;
  FFontCol->FastGetFontData(Font.ObjNum);
}

}  // namespace pdf
