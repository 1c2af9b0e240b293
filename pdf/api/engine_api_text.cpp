// Page text of the API object and its extraction settings.
#include "pdf/api/engine_api.h"
#include "pdf/document/document.h"
#include "pdf/document/optional_content.h"
#include "pdf/render/page_text.h"
#include "pdf/text/text_funnel.h"

namespace pdf {

// Gives the funnel the selected page's size and the document's origin, scale and extraction
// options. Call it before extracting, with the page already selected.
void TZadevORE::SetUpFunnel(TPDFTextFunnel& Funnel, int32_t ExtractOptions) {
  Funnel.SetOrigin(FSelDoc->Origin());
  Funnel.SetScale(FSelDoc->Scale());
  Funnel.SetPageWidth(PageWidth());
  Funnel.SetPageHeight(PageHeight());
  ApplyExtractionOptions(Funnel, FSelDoc->TextExtractOptions, ExtractOptions);
}

std::u16string TZadevORE::GetPageText(int32_t ExtractOptions) {
  FLastErrorCode = 0;
  if (ExtractOptions < 0 || ExtractOptions > 8) return {};
  // Options 0 to 2 extract without a funnel and with an empty optional content list; 3 to 8 need
  // both.
  if (ExtractOptions < 3)
    return ExtractText(SelPageTree(), ExtractOptions, nullptr, &FInstalledFonts, {}, &FontStore());
  TPDFTextFunnel funnel;
  SetUpFunnel(funnel, ExtractOptions);
  return ExtractText(SelPageTree(), ExtractOptions, &funnel, &FInstalledFonts, GetViewOCGList(*FSelDoc), &FontStore());
}

std::u16string TZadevORE::GetPageTextAndImageList(int32_t ExtractOptions, int32_t& ImageListID, bool ListOnlyWithText) {
  ImageListID = 0;
  // Only options 3 to 8 can collect text and images together. The rest run two separate passes,
  // and GetPageImageList then does its own counting in FListedImages.
  if (ExtractOptions < 3 || ExtractOptions > 8) {
    std::u16string text = GetPageText(ExtractOptions);
    if (!ListOnlyWithText || !text.empty()) ImageListID = GetPageImageList(0);
    return text;
  }
  FLastErrorCode = 0;
  TPDFTextFunnel funnel;
  SetUpFunnel(funnel, ExtractOptions);
  TPDFPageTextAndImages page = ExtractTextAndImages(SelPageTree(), ExtractOptions, &funnel, &FInstalledFonts,
                                                    GetViewOCGList(*FSelDoc), &FontStore(), ListOnlyWithText);
  FListedImages += page.ListedImages;
  if (page.List != nullptr) ImageListID = FIntCasts.ObjectToID(page.List, FSelDoc);
  // The text is a member of a local, which return would copy without the move.
  return std::move(page.Text);
}

int32_t TZadevORE::SetTextExtractionOptions(int32_t OptionID, int32_t NewValue) {
  if (NewValue != 0 && NewValue != 1) return 0;
  RADOExtractionOptions& o = FSelDoc->TextExtractOptions;
  // The order of this table is the meaning of OptionID: 1 is IgnoreFont, 4 is OutputCMYK, 8 is
  // IgnoreDuplicates. Reordering it changes what callers set.
  bool* flags[] = {&o.IgnoreFont, &o.IgnoreColor,      &o.IgnoreBlocks,   &o.OutputCMYK,
                   &o.SortBlocks, &o.IgnoreDescenders, &o.IgnoreOverlaps, &o.IgnoreDuplicates};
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
  // A zero width or height switches the area off and answers 2; the old coordinates stay stored
  // but HasArea is false.
  o.HasArea = Width != 0 && Height != 0;
  if (!o.HasArea) return 2;
  // Left and Top are positions and go through the per-axis conversions; Width and Height are
  // lengths and only need their units changed.
  o.AreaLeft = HorzToPoints(Left);
  o.AreaTop = VertToPoints(Top);
  o.AreaWidth = UnitsToPoints(Width);
  o.AreaHeight = UnitsToPoints(Height);
  return 1;
}

int32_t TZadevORE::SetTextExtractionScaling(int32_t Options, double Horizontal, double Vertical) {
  // The comparisons are negated so that NaN is refused too; a plain test for less than 1.0 would
  // let it through.
  if (Options != 0 || !(Horizontal >= 1.0) || !(Vertical >= 1.0)) return 0;
  FSelDoc->TextExtractOptions.HorzScaleFactor = Horizontal;
  FSelDoc->TextExtractOptions.VertScaleFactor = Vertical;
  return 1;
}

}  // namespace pdf
