// The glyphs of Type 3 fonts: each runs its procedure as content placed at
// the glyph's origin, with the graphics state of the show around it.
#include "pdf/fonts/type3_rasterizer.h"
#include "pdf/render/renderer_run.h"

namespace pdf {

void TPDFRenderer::RunGlyphProcedure(TRun& Run, const TPDFFontCollectionData& Font, TPDFType3Rasterizer& Type3,
                                     const TPDFXForm& Matrix, double X, double Y, const std::string& Name) {
  // A glyph procedure costs the page at least as much as an operator.
  FBudget->ChargeOperator();
  FGlyphProceduresRun = true;
  const TPDFDictionary* fontDict = Type3.Type3FontDict();
  // A glyph that shows text in its own font, or in a font whose glyphs show
  // this one, would never end: such text draws nothing more.
  if (FFormDepth >= kMaxFormDepth || FBudget->Spent() || !FActiveType3Fonts.insert(fontDict).second) return;
  const std::string procedure = Type3.GetCharProc(Name);
  // The procedure's reading clears the error: one standing is no longer told.
  // Past the deepest state stack its save is not kept, and the restore
  // leaves the stack's top in place of the show's state.
  if (!FErrorDesc.empty() || Run.States.size() >= kMaxStateDepth) FGlyphProcedureSwayed = true;
  SaveGraphicsState(Run);
  ParentResources = Run.Resources;
  const TPDFXForm saved = CanvasMat;
  MultiplyXForm(CanvasMat, TPDFXForm{1, 0, 0, 1, X, Y}, Matrix);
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
  // A font of a direct dictionary is not found by number again.
  if (FFontCol->FoundFontData() != &Font) FGlyphProcedureSwayed = true;
}

}  // namespace pdf
