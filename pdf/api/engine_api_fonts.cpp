// The font selection of the API object: the fonts of the selected document,
// and the selected font that every page selection applies again.
#include "pdf/api/engine_api.h"

namespace pdf {

namespace {

// Helvetica, made when text needs a font and none is selected.
constexpr int32_t kDefaultStandardFont = static_cast<int32_t>(TPDFStdFont::sfHelvetica);
constexpr double kSelectedFontSize = 12;

}  // namespace

int32_t TZadevORE::FontCount() { return FSelDoc->Fonts().FontCount(); }

int32_t TZadevORE::GetFontID(int32_t Index) { return FIntCasts.ObjectToID(FSelDoc->FontByIndex(Index - 1), FSelDoc); }

TPDFFont* TZadevORE::FontFromID(int32_t ID) const {
  TPDFFont* font = FIntCasts.IDToObject<TPDFFont>(ID, FSelDoc);
  return font != nullptr && FSelDoc->Fonts().IsFont(font) ? font : nullptr;
}

int32_t TZadevORE::SelectFont(int32_t FontID) {
  TPDFFont* font = FontFromID(FontID);
  if (font == nullptr) return 0;
  FSelFont = font;
  SelPageTree().UseFont(font);
  SelPageTree().Painter().SelectFont(font, kSelectedFontSize);
  return 1;
}

int32_t TZadevORE::SelectedFont() { return FIntCasts.ObjectToID(FSelFont, FSelDoc); }

int32_t TZadevORE::AddStandardFont(int32_t StandardFontID) {
  TPDFFont* font = FSelDoc->Fonts().NewStdFont(static_cast<TPDFStdFont>(StandardFontID));
  if (font == nullptr) return 0;
  const int32_t id = FIntCasts.ObjectToID(font, FSelDoc);
  SelectFont(id);
  return id;
}

void TZadevORE::EnsureFont() {
  if (FSelFont == nullptr || FSelDoc->Fonts().FontCount() == 0) AddStandardFont(kDefaultStandardFont);
}

int32_t TZadevORE::SetTextSize(double TextSize) {
  EnsureFont();
  if (FSelFont == nullptr) return 0;
  SelPageTree().Painter().SelectFont(FSelFont, TextSize);
  return 1;
}

double TZadevORE::GetTextSize() { return SelPageTree().Painter().TextSize(); }

int32_t TZadevORE::FindFonts() { return FSelDoc->Fonts().FindFonts(*FSelDoc); }

int32_t TZadevORE::HasFontResources() { return pdf::HasFontResources(*FSelDoc) ? 1 : 0; }

}  // namespace pdf
