#include "pdf/render/page_text.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "pdf/core/content_limits.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/render/page_images.h"
#include "pdf/render/plain_text.h"
#include "pdf/render/renderer.h"
#include "pdf/render/text_funnel_sink.h"
#include "pdf/render/text_image_sink.h"

namespace pdf {

namespace {

// What the funnel filled by an interpretation gives for ExtractOptions (3 to 8).
std::u16string FunnelText(TPDFTextFunnel& Funnel, int32_t ExtractOptions) {
  if (ExtractOptions <= 6) return Funnel.GetCSV();
  if (ExtractOptions == 7) {
    Funnel.SetTokenAdjacency();
    return Funnel.CreateTextLines();
  }
  return Funnel.GetRawText();
}

// The decoded content of every layer of Tree's selected page, each preceded
// by a blank, as far as plain text reads content.
std::string JoinedLayers(TPDFPageTree& Tree) {
  const int32_t selected = Tree.Layer();
  std::string content;
  const auto count = static_cast<int32_t>(Tree.Layers().size());
  for (int32_t layer = 1; layer <= count && content.size() < kMaxPlainContentBytes; ++layer) {
    Tree.SetLayer(layer);
    content += ' ';
    content += Tree.ExtractContent(std::min(kMaxContentStreamSize, kMaxPlainContentBytes - content.size()));
  }
  Tree.SetLayer(selected);
  return content;
}

// The options outside 3 to 8: plain text reads the page's content
// with a font collection of its own.
std::u16string PlainText(TPDFPageTree& Tree, TPDFInstalledFontCache* InstalledFonts, TPDFFontStore* Fonts) {
  if (Tree.ThisPage() == nullptr) return {};
  const std::string content = JoinedLayers(Tree);
  TPDFFontCollection fonts;
  fonts.UseDocumentFonts(InstalledFonts, Fonts);
  return ExtractPlainText(Tree.Resources(), fonts, content);
}

}  // namespace

void ApplyExtractionOptions(TPDFTextFunnel& Funnel, const RADOExtractionOptions& Options, int32_t ExtractOptions) {
  const RADOExtractionOptions& o = Options;
  const bool joinAll = ExtractOptions == 7;
  Funnel.SetWordGap(o.WordGap);
  Funnel.SetIgnoreFont(o.IgnoreFont || joinAll);
  Funnel.SetIgnoreColor(o.IgnoreColor || joinAll);
  Funnel.SetIgnoreBlocks(o.IgnoreBlocks || joinAll);
  Funnel.SetSortBlocks(o.SortBlocks);
  Funnel.SetIgnoreDescenders(o.IgnoreDescenders || joinAll);
  Funnel.SetIgnoreOverlaps(o.IgnoreOverlaps);
  Funnel.SetIgnoreDuplicates(o.IgnoreDuplicates);
  Funnel.SetOutputCMYK(o.OutputCMYK);
  Funnel.SetHorzScaleFactor(o.HorzScaleFactor);
  Funnel.SetVertScaleFactor(o.VertScaleFactor);
  if (o.HasArea) Funnel.SetArea(o.AreaLeft, o.AreaTop, o.AreaWidth, o.AreaHeight);
  Funnel.SetSplitWords(ExtractOptions == 4 || ExtractOptions == 6);
  Funnel.SetOutputWidths(ExtractOptions == 5 || ExtractOptions == 6);
}

TPDFPageTextReading ReadPageText(TPDFRenderer& Renderer, TPDFTextFunnel& Funnel, TPDFImageList* List,
                                 bool ImagesAfterTextOnly) {
  Renderer.StartPage(true);
  Funnel.Clear();
  Renderer.SetDPI(72);
  // Text runs and image corners stay in the page's own user space: neither
  // the page box nor /Rotate moves them.
  const TPDFRenderer::TPageBox box = Renderer.RenderBox();
  if (List != nullptr) {
    TPDFTextImageSink sink(Funnel, List, box.Left, box.Bottom, box.Right, box.Top, Renderer.PageTurn(),
                           ImagesAfterTextOnly);
    Renderer.InterpretFrom(sink, IdentityXForm, Renderer.PageDict());
    return {sink.ImageListComplete(), sink.ImagesPassedOver()};
  }
  TPDFTextFunnelSink sink(Funnel);
  Renderer.InterpretFrom(sink, IdentityXForm, Renderer.PageDict());
  return {};
}

std::u16string ExtractText(TPDFPageTree& Tree, int32_t ExtractOptions, TPDFTextFunnel* Funnel,
                           TPDFInstalledFontCache* InstalledFonts, const TPDFOCGStateList& OCGStateList,
                           TPDFFontStore* Fonts) {
  if (ExtractOptions < 3 || ExtractOptions > 8) return PlainText(Tree, InstalledFonts, Fonts);
  return ExtractPageDictText(Tree.ThisPage(), ExtractOptions, Funnel, nullptr, InstalledFonts, OCGStateList, Fonts,
                             Tree.Stop());
}

std::u16string ExtractPageDictText(TPDFDictionary* Page, int32_t ExtractOptions, TPDFTextFunnel* Funnel,
                                   const TPDFFindObjectEvent& FindObject, TPDFInstalledFontCache* InstalledFonts,
                                   const TPDFOCGStateList& OCGStateList, TPDFFontStore* Fonts, std::stop_token Stop) {
  if (ExtractOptions < 3 || ExtractOptions > 8 || Page == nullptr) return {};
  TPDFFontCollection fonts;
  fonts.UseDocumentFonts(InstalledFonts, Fonts);
  fonts.OnFindObject = FindObject;
  TPDFRenderer renderer(&fonts);
  renderer.SetStop(std::move(Stop));
  renderer.OnFindObject = FindObject;
  renderer.SetPageDict(Page);
  renderer.SetOCGStateList(OCGStateList);
  std::optional<TPDFTextFunnel> own;
  TPDFTextFunnel& funnel = Funnel != nullptr ? *Funnel : own.emplace();
  ReadPageText(renderer, funnel);
  return FunnelText(funnel, ExtractOptions);
}

TPDFPageTextAndImages ExtractTextAndImages(TPDFPageTree& Tree, int32_t ExtractOptions, TPDFTextFunnel* Funnel,
                                           TPDFInstalledFontCache* InstalledFonts, const TPDFOCGStateList& OCGStateList,
                                           TPDFFontStore* Fonts, bool ListOnlyWithText) {
  TPDFPageTextAndImages result;
  // The list of a page without text is never made: its images are not decoded.
  const auto listApart = [&] {
    if (ListOnlyWithText && result.Text.empty()) return;
    result.List = GetImageList(Tree, OCGStateList, InstalledFonts, Fonts);
    if (result.List == nullptr) return;
    ++result.Interpretations;
    result.ListedImages += result.List->ImageCount();
  };
  if (ExtractOptions >= 3 && ExtractOptions <= 8 && Tree.ThisPage() != nullptr && Tree.ImageLists() != nullptr) {
    auto* list = static_cast<TPDFImageList*>(Tree.ImageLists()->Add(std::make_unique<TPDFImageList>()));
    TPDFFontCollection fonts;
    fonts.UseDocumentFonts(InstalledFonts, Fonts);
    TPDFRenderer renderer(&fonts);
    renderer.SetStop(Tree.Stop());
    renderer.SetPageDict(Tree.ThisPage());
    renderer.SetOCGStateList(OCGStateList);
    std::optional<TPDFTextFunnel> own;
    TPDFTextFunnel& funnel = Funnel != nullptr ? *Funnel : own.emplace();
    const TPDFPageTextReading reading = ReadPageText(renderer, funnel, list, ListOnlyWithText);
    result.Interpretations = 1;
    result.ListedImages = list->ImageCount();
    // An error ends the interpretation where it arises and leaves the page's
    // annotations undrawn; decoding images and running glyph procedures add
    // errors, and work, that the text alone never meets, so such a page is
    // read again for each result.
    if (renderer.ErrorDesc().empty() && reading.ImageListComplete && !renderer.GlyphProceduresSwayedText()) {
      result.Text = FunnelText(funnel, ExtractOptions);
      // Images passed over before the text decoded nothing, so the text
      // stands; the list lacks them and is made apart when text came.
      if (!reading.ImagesPassedOver && !(ListOnlyWithText && result.Text.empty())) {
        result.List = list;
        return result;
      }
      Tree.ImageLists()->Remove(list);
      listApart();
      return result;
    }
    Tree.ImageLists()->Remove(list);
  }
  result.Text = ExtractText(Tree, ExtractOptions, Funnel, InstalledFonts, OCGStateList, Fonts);
  if (ExtractOptions >= 3 && ExtractOptions <= 8 && Tree.ThisPage() != nullptr) ++result.Interpretations;
  listApart();
  return result;
}

}  // namespace pdf
