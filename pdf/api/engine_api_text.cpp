// Page text of the API object and its extraction settings.
#include "pdf/api/engine_api.h"
#include "pdf/document/document.h"
#include "pdf/document/optional_content.h"
#include "pdf/fonts/text_funnel.h"
#include "pdf/render/page_text.h"

namespace pdf {

std::u16string TZadevORE::GetPageText(int32_t ExtractOptions) {
  FLastErrorCode = 0;
  if (ExtractOptions < 0 || ExtractOptions > 8) return {};
  if (ExtractOptions < 3) return ExtractText(SelPageTree(), ExtractOptions, nullptr);
  const RADOExtractionOptions& o = FSelDoc->TextExtractOptions;
  TPDFTextFunnel funnel;
  funnel.SetOrigin(FSelDoc->Origin());
  funnel.SetScale(FSelDoc->Scale());
  funnel.SetPageWidth(PageWidth());
  funnel.SetPageHeight(PageHeight());
  funnel.SetWordGap(o.WordGap);
  funnel.SetIgnoreFont(o.IgnoreFont);
  funnel.SetIgnoreColor(o.IgnoreColor);
  funnel.SetIgnoreBlocks(o.IgnoreBlocks);
  funnel.SetSortBlocks(o.SortBlocks);
  funnel.SetIgnoreDescenders(o.IgnoreDescenders);
  funnel.SetIgnoreOverlaps(o.IgnoreOverlaps);
  funnel.SetIgnoreDuplicates(o.IgnoreDuplicates);
  funnel.SetOutputCMYK(o.OutputCMYK);
  funnel.SetHorzScaleFactor(o.HorzScaleFactor);
  funnel.SetVertScaleFactor(o.VertScaleFactor);
  if (ExtractOptions == 7) {
    funnel.SetIgnoreFont(true);
    funnel.SetIgnoreColor(true);
    funnel.SetIgnoreBlocks(true);
    funnel.SetIgnoreDescenders(true);
  }
  if (o.HasArea) funnel.SetArea(o.AreaLeft, o.AreaTop, o.AreaWidth, o.AreaHeight);
  funnel.SetSplitWords(ExtractOptions == 4 || ExtractOptions == 6);
  funnel.SetOutputWidths(ExtractOptions == 5 || ExtractOptions == 6);
  return ExtractText(SelPageTree(), ExtractOptions, &funnel, &FInstalledFonts, GetViewOCGList(*FSelDoc), &FontStore());
}

int32_t TZadevORE::SetTextExtractionOptions(int32_t OptionID, int32_t NewValue) {
  if (NewValue != 0 && NewValue != 1) return 0;
  RADOExtractionOptions& o = FSelDoc->TextExtractOptions;
  bool* flags[] = {&o.IgnoreFont,       &o.IgnoreColor,    &o.IgnoreBlocks,   &o.OutputCMYK,
                   &o.SortBlocks,       &o.IgnoreDescenders, &o.IgnoreOverlaps, &o.IgnoreDuplicates};
  if (OptionID < 1 || OptionID > 8) return 0;
  *flags[OptionID - 1] = NewValue == 1;
  return 1;
}

int32_t TZadevORE::SetTextExtractionWordGap(double NewWordGap) {
  FSelDoc->TextExtractOptions.WordGap = NewWordGap;
  return 1;
}

int32_t TZadevORE::SetTextExtractionArea(double Left, double Top, double Width, double Height) {
  RADOExtractionOptions& o = FSelDoc->TextExtractOptions;
  o.HasArea = Width != 0 && Height != 0;
  if (!o.HasArea) return 2;
  o.AreaLeft = HorzToPoints(Left);
  o.AreaTop = VertToPoints(Top);
  o.AreaWidth = UnitsToPoints(Width);
  o.AreaHeight = UnitsToPoints(Height);
  return 1;
}

int32_t TZadevORE::SetTextExtractionScaling(int32_t Options, double Horizontal, double Vertical) {
  if (Options != 0 || !(Horizontal >= 1.0) || !(Vertical >= 1.0)) return 0;
  FSelDoc->TextExtractOptions.HorzScaleFactor = Horizontal;
  FSelDoc->TextExtractOptions.VertScaleFactor = Vertical;
  return 1;
}

}  // namespace pdf
