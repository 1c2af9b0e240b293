#include "app/page_fills.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace app {

namespace {

// A rectangle in inches, y growing downwards.
struct TBox {
  double Left = 0.0;
  double Top = 0.0;
  double Right = 0.0;
  double Bottom = 0.0;
};

TBox BoxOf(const TPDFObjectProp& P) {
  const auto [left, right] = std::minmax({P.leftTop.x, P.rightTop.x, P.leftBottom.x, P.rightBottom.x});
  const auto [top, bottom] = std::minmax({P.leftTop.y, P.rightTop.y, P.leftBottom.y, P.rightBottom.y});
  return {left, top, right, bottom};
}

// A fill of this colour is no ground text needs: it is the page's own, or
// close enough to it that text made for it still shows on the white page.
bool IsNearWhite(platform::TColor Color) {
  constexpr platform::TColor kLightest = 0xF0;
  return (Color & 0xFF) >= kLightest && ((Color >> 8) & 0xFF) >= kLightest && ((Color >> 16) & 0xFF) >= kLightest;
}

// A bar no higher than a rule (an underline, a table's line) does not count.
bool LiesUnder(const TBox& Fill, const TBox& Run) {
  const double height = Run.Bottom - Run.Top;
  const double across = std::min(Fill.Right, Run.Right) - std::max(Fill.Left, Run.Left);
  const double down = std::min(Fill.Bottom, Run.Bottom) - std::max(Fill.Top, Run.Top);
  return height > 0 && down >= height / 2 && across >= height / 2;
}

bool Overlap(const TBox& A, const TBox& B) {
  return std::min(A.Right, B.Right) > std::max(A.Left, B.Left) && std::min(A.Bottom, B.Bottom) > std::max(A.Top, B.Top);
}

bool Contains(const TBox& Box, double X, double Y) {
  return X >= Box.Left && X <= Box.Right && Y >= Box.Top && Y <= Box.Bottom;
}

// The runs' boxes by their tops, so that a fill looks only at the runs that
// may reach into its height.
class TRunBoxes {
 public:
  explicit TRunBoxes(const TPDFObjectList& Objects) {
    for (const std::unique_ptr<TPDFObjectProp>& object : Objects) {
      if (object->objSort != TPDFObjectSort::poText) continue;
      FBoxes.push_back(BoxOf(*object));
      FTallest = std::max(FTallest, FBoxes.back().Bottom - FBoxes.back().Top);
    }
    std::sort(FBoxes.begin(), FBoxes.end(), [](const TBox& A, const TBox& B) { return A.Top < B.Top; });
  }

  bool AnyOver(const TBox& Fill) const {
    auto run = std::lower_bound(FBoxes.begin(), FBoxes.end(), Fill.Top - FTallest,
                                [](const TBox& Box, double Top) { return Box.Top < Top; });
    for (; run != FBoxes.end() && run->Top < Fill.Bottom; ++run)
      if (LiesUnder(Fill, *run)) return true;
    return false;
  }

 private:
  std::vector<TBox> FBoxes;
  double FTallest = 0.0;
};

// The fill's rectangle where a viewer shows it, upright: its corners turned
// with the page, and named by where they lie then.
void PlaceShown(TPDFObjectProp& Fill, const TPageTurn& Turn) {
  Fill.leftTop = Turn.Shown(Fill.leftTop);
  Fill.rightBottom = Turn.Shown(Fill.rightBottom);
  const auto [left, right] = std::minmax({Fill.leftTop.x, Fill.rightBottom.x});
  const auto [top, bottom] = std::minmax({Fill.leftTop.y, Fill.rightBottom.y});
  Fill.leftTop = {left, top};
  Fill.rightTop = {right, top};
  Fill.leftBottom = {left, bottom};
  Fill.rightBottom = {right, bottom};
}

}  // namespace

void KeepGroundFills(TPDFObjectList& Fills, TPDFObjectList& Objects) {
  const TRunBoxes runs(Objects);
  TPDFObjectList kept;
  std::vector<TBox> keptBoxes;
  for (std::unique_ptr<TPDFObjectProp>& fill : Fills) {
    const TBox box = BoxOf(*fill);
    // Later fills paint over earlier ones: a white one over a kept band is
    // part of what the text stands on.
    const bool keep = IsNearWhite(fill->FillColor) ? std::any_of(keptBoxes.begin(), keptBoxes.end(),
                                                                 [&](const TBox& Below) { return Overlap(box, Below); })
                                                   : runs.AnyOver(box);
    if (!keep) continue;
    keptBoxes.push_back(box);
    kept.push_back(std::move(fill));
  }
  Fills = std::move(kept);
  std::vector<TBox> pictures;
  for (const std::unique_ptr<TPDFObjectProp>& object : Objects)
    if (object->objSort == TPDFObjectSort::poImage) pictures.push_back(BoxOf(*object));
  for (std::unique_ptr<TPDFObjectProp>& object : Objects) {
    if (object->objSort != TPDFObjectSort::poText) continue;
    const TBox run = BoxOf(*object);
    const double x = (run.Left + run.Right) / 2, y = (run.Top + run.Bottom) / 2;
    // A run on a picture most likely stands on the picture, which is drawn
    // over the fills: a box in a fill's colour would cover it.
    if (std::any_of(pictures.begin(), pictures.end(), [&](const TBox& P) { return Contains(P, x, y); })) continue;
    for (size_t i = keptBoxes.size(); i-- > 0;) {
      if (!Contains(keptBoxes[i], x, y)) continue;
      object->FillColor = Fills[i]->FillColor;
      break;
    }
  }
}

void TPDFDocument::ParserFills(int32_t Page, TPDFObjectList& List) {
  // Only a page drawn as runs needs its fills; one without runs is drawn whole.
  if (FImageList == 0 || FImageListPage != Page || FPDFLibrary->SelectPage(Page) == 0) return;
  using enum TPDFImageCoordinateMode;
  const int32_t count = FPDFLibrary->GetImageListFillCount(FImageList);
  const TPageTurn turn = SelectedPageTurn();
  TPDFObjectList fills;
  for (int32_t index = 1; index <= count; ++index) {
    auto fill = std::make_unique<TPDFObjectProp>();
    fill->objSort = TPDFObjectSort::poVectorGraphic;
    fill->leftTop = {FPDFLibrary->GetImageListFillDblProperty(FImageList, index, pcmHoriTopLeft),
                     FPDFLibrary->GetImageListFillDblProperty(FImageList, index, pcmVertTopLeft)};
    fill->rightBottom = {FPDFLibrary->GetImageListFillDblProperty(FImageList, index, pcmHoriBottomRight),
                         FPDFLibrary->GetImageListFillDblProperty(FImageList, index, pcmVertBottomRight)};
    fill->FillColor = FPDFLibrary->GetImageListFillColor(FImageList, index);
    PlaceShown(*fill, turn);
    fills.push_back(std::move(fill));
  }
  KeepGroundFills(fills, List);
  List.insert(List.begin(), std::make_move_iterator(fills.begin()), std::make_move_iterator(fills.end()));
}

}  // namespace app
