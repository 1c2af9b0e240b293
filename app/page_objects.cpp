// A page as the ordered list of its objects: the engine's text-run lines
// read into records, put in reading order, and the page's pictures placed
// among them.
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "app/pdf_document.h"
#include "pdf/render/page_turn.h"
#include "pdf/text/plain_text_layout.h"
#include "pdf/text/reading_order.h"
#include "pdf/text/text_run_line.h"

namespace app {

namespace {

// The sign of the difference truncated to whole inches.
int32_t TruncatedSign(double Difference) {
  if (Difference >= 1.0) return 1;
  if (Difference <= -1.0) return -1;
  return 0;
}

bool IsTextRun(const std::unique_ptr<TPDFObjectProp>& P) { return P->objSort == TPDFObjectSort::poText; }

bool IsBlank(char16_t C) {
  return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r' || C == 0xA0 || C == 0x1680 ||
         (C >= 0x2000 && C <= 0x200B) || C == 0x202F || C == 0x205F || C == 0x3000 || C == 0xFEFF;
}

bool ShowsText(const std::unique_ptr<TPDFObjectProp>& P) {
  return std::any_of(P->Text.begin(), P->Text.end(), [](char16_t C) { return !IsBlank(C); });
}

void TurnCorners(TPDFObjectProp& Object, const TPageTurn& Turn) {
  for (TFloatPoint* corner : {&Object.leftTop, &Object.leftBottom, &Object.rightTop, &Object.rightBottom})
    *corner = Turn.Shown(*corner);
}

// Vertical writing reaches the page as one run per glyph. Its columns are
// of the wide characters of East Asian scripts, set upright; narrow letters
// stacked one a line are lines of horizontal text.
bool IsOneWideCharacter(const TPDFObjectProp& P) {
  const std::u16string& t = P.Text;
  if (t.size() == 2) return t[0] >= 0xD840 && t[0] <= 0xD8BF && t[1] >= 0xDC00 && t[1] <= 0xDFFF;
  if (t.size() != 1) return false;
  const char16_t c = t[0];
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

double CentreX(const TPDFObjectProp& P) { return (P.leftTop.x + P.rightTop.x) / 2; }

// Next stands right under Prev, centred on the same column.
bool ContinuesColumn(const TPDFObjectProp& Prev, const TPDFObjectProp& Next) {
  const double width = Prev.rightTop.x - Prev.leftTop.x;
  const double height = Prev.leftBottom.y - Prev.leftTop.y;
  return IsOneWideCharacter(Next) && width > 0 && height > 0 && std::fabs(CentreX(Next) - CentreX(Prev)) <= width / 4 &&
         Next.leftTop.y >= Prev.leftTop.y + height / 2 && Next.leftTop.y <= Prev.leftBottom.y + height;
}

// Next goes back up to start the column to the left of the one headed by Head
// and ended by Last: vertical lines follow each other leftwards.
bool StartsNextColumn(const TPDFObjectProp& Head, const TPDFObjectProp& Last, const TPDFObjectProp& Next) {
  const double width = Head.rightTop.x - Head.leftTop.x;
  return IsOneWideCharacter(Next) && Next.leftTop.y < Last.leftTop.y && CentreX(Next) < Head.leftTop.x &&
         CentreX(Head) - CentreX(Next) <= 3 * width;
}

// The quarter turn (0 to 3, clockwise) most of the runs are written at: the
// page is read as if turned back by it, so that they run from left to right.
int32_t QuarterOfRuns(const TPDFObjectList& List) {
  std::array<size_t, 4> runs{};
  for (const std::unique_ptr<TPDFObjectProp>& object : List) {
    const double dx = object->rightBottom.x - object->leftBottom.x, dy = object->rightBottom.y - object->leftBottom.y;
    if (object->objSort != TPDFObjectSort::poText || (dx == 0 && dy == 0)) continue;
    ++runs[std::fabs(dx) >= std::fabs(dy) ? (dx > 0 ? 0 : 2) : (dy > 0 ? 1 : 3)];
  }
  return static_cast<int32_t>(std::max_element(runs.begin(), runs.end()) - runs.begin());
}

TFloatPoint TurnedBack(const TFloatPoint& P, int32_t Quarter) {
  switch (Quarter) {
    case 1: return {P.y, -P.x};
    case 2: return {-P.x, -P.y};
    case 3: return {-P.y, P.x};
    default: return P;
  }
}

// The object's corners' bounding box on the page turned back by Quarter, the
// right way up for the reading order (y upwards), and for a run the height
// of its letters (the length of its left side) and its direction.
pdf::TPDFReadingBox ReadingBoxOf(const TPDFObjectProp& P, int32_t Quarter) {
  std::array<TFloatPoint, 4> corners = {P.leftTop, P.rightTop, P.leftBottom, P.rightBottom};
  for (TFloatPoint& corner : corners) corner = TurnedBack(corner, Quarter);
  const auto [left, right] = std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
  const auto [top, bottom] = std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
  pdf::TPDFReadingBox box{left, -bottom, right, -top};
  box.Picture = P.objSort != TPDFObjectSort::poText;
  if (box.Picture) return box;
  box.TextHeight = std::hypot(P.leftBottom.x - P.leftTop.x, P.leftBottom.y - P.leftTop.y);
  box.RightToLeft = pdf::ReadsRightToLeft(P.Text);
  return box;
}

void Enclose(pdf::TPDFReadingBox& Box, const pdf::TPDFReadingBox& Other) {
  Box.Left = std::min(Box.Left, Other.Left);
  Box.Bottom = std::min(Box.Bottom, Other.Bottom);
  Box.Right = std::max(Box.Right, Other.Right);
  Box.Top = std::max(Box.Top, Other.Top);
}

}  // namespace

TFloatPoint TPageTurn::Shown(const TFloatPoint& P) const {
  if (Turn == 0) return P;
  // The engine's map of the turned page counts y upwards on both pages.
  const pdf::TPDFDoublePoint q = pdf::TransformPoint(pdf::RotationMatrix(Turn, ShownWidth(), ShownHeight()),
                                                     {P.x, Height - P.y});
  return {q.X, ShownHeight() - q.Y};
}

TPDFObjectProp ParseTextRunLine(const std::u16string& Line) {
  pdf::TPDFTextRunLine line = pdf::ReadTextRunLine(Line);
  TPDFObjectProp run;
  run.objSort = TPDFObjectSort::poText;
  run.TextFontName = std::move(line.FontName);
  run.TextColor = std::move(line.Color);
  run.TextSize = line.TextSize;
  TFloatPoint* corners[] = {&run.leftBottom, &run.rightBottom, &run.rightTop, &run.leftTop};
  for (size_t i = 0; i < 4; ++i) *corners[i] = {line.Corners[i].X, line.Corners[i].Y};
  run.Text = std::move(line.Text);
  return run;
}

int32_t CompareRunsByTop(const TPDFObjectProp& Left, const TPDFObjectProp& Right) {
  return TruncatedSign(Left.leftTop.y - Right.leftTop.y);
}

int32_t CompareRunsByTopLeft(const TPDFObjectProp& Left, const TPDFObjectProp& Right) {
  if (Left.leftTop.y == Right.leftTop.y) return TruncatedSign(Left.leftTop.x - Right.leftTop.x);
  return TruncatedSign(Left.leftTop.y - Right.leftTop.y);
}

void SortObjects(TPDFObjectList& List, int32_t (*Compare)(const TPDFObjectProp&, const TPDFObjectProp&)) {
  if (List.size() < 2) return;
  // Each partition touches only its own range, so a work list of ranges in
  // place of recursion orders the items exactly as the recursive form does,
  // without a stack as deep as the page has runs.
  std::vector<std::pair<ptrdiff_t, ptrdiff_t>> ranges = {{0, static_cast<ptrdiff_t>(List.size()) - 1}};
  while (!ranges.empty()) {
    auto [l, r] = ranges.back();
    ranges.pop_back();
    ptrdiff_t i;
    do {
      i = l;
      ptrdiff_t j = r;
      const TPDFObjectProp* pivot = List[static_cast<size_t>(l + (r - l) / 2)].get();
      do {
        while (Compare(*List[static_cast<size_t>(i)], *pivot) < 0) ++i;
        while (Compare(*List[static_cast<size_t>(j)], *pivot) > 0) --j;
        if (i <= j) {
          if (i != j) std::swap(List[static_cast<size_t>(i)], List[static_cast<size_t>(j)]);
          ++i;
          --j;
        }
      } while (i <= j);
      if (l < j) ranges.emplace_back(l, j);
      l = i;
    } while (i < r);
  }
}

void OrderPageObjects(TPDFObjectList& List) {
  // Vertical text reaches the page one wide character per run: a column
  // (runs each below the one before, as shown) and the columns shown after
  // it leftwards go into the order as one piece, in the order they were
  // shown in, read where the piece stands.
  TPDFObjectList heads;
  std::unordered_map<const TPDFObjectProp*, TPDFObjectList> followers;
  const TPDFObjectProp* columnHead = nullptr;
  for (std::unique_ptr<TPDFObjectProp>& object : List) {
    if (!heads.empty()) {
      TPDFObjectList& piece = followers[heads.back().get()];
      const TPDFObjectProp& last = piece.empty() ? *heads.back() : *piece.back();
      const bool vertical = !piece.empty() && columnHead != nullptr;
      if (IsOneWideCharacter(last) && ContinuesColumn(last, *object)) {
        if (columnHead == nullptr) columnHead = &last;
        piece.push_back(std::move(object));
        continue;
      }
      if (vertical && StartsNextColumn(*columnHead, last, *object)) {
        columnHead = object.get();
        piece.push_back(std::move(object));
        continue;
      }
    }
    columnHead = nullptr;
    heads.push_back(std::move(object));
  }
  const int32_t quarter = QuarterOfRuns(heads);
  std::vector<pdf::TPDFReadingBox> boxes;
  boxes.reserve(heads.size());
  for (const std::unique_ptr<TPDFObjectProp>& head : heads) {
    boxes.push_back(ReadingBoxOf(*head, quarter));
    const auto more = followers.find(head.get());
    if (more == followers.end()) continue;
    for (const std::unique_ptr<TPDFObjectProp>& run : more->second) Enclose(boxes.back(), ReadingBoxOf(*run, quarter));
  }
  List.clear();
  for (const size_t i : pdf::ReadingOrder(boxes)) {
    const auto more = followers.find(heads[i].get());
    List.push_back(std::move(heads[i]));
    if (more == followers.end()) continue;
    for (std::unique_ptr<TPDFObjectProp>& run : more->second) List.push_back(std::move(run));
  }
}

void SortTextRuns(TPDFObjectList& List) { OrderPageObjects(List); }

void InsertImageObject(TPDFObjectList& List, std::unique_ptr<TPDFObjectProp> Image) {
  auto at = List.begin();
  while (at != List.end() && (*at)->leftBottom.y <= Image->leftTop.y) ++at;
  List.insert(at, std::move(Image));
}

TPDFObjectQueue TPDFDocument::GetPageObjects(int32_t Page) {
  ReleasePageImageList();
  TPDFObjectList list;
  ParserTexts(Page, list);
  ParserImages(Page, list);
  OrderPageObjects(list);
  ParserFills(Page, list);
  TPDFObjectQueue queue;
  if (list.empty()) {
    auto view = std::make_unique<TPDFObjectProp>();
    view->objSort = TPDFObjectSort::poPageView;
    queue.push_back(std::move(view));
    return queue;
  }
  for (auto& object : list) queue.push_back(std::move(object));
  return queue;
}

void TPDFDocument::ParserTexts(int32_t Page, TPDFObjectList& List) {
  if (FPDFLibrary->SelectPage(Page) == 0) return;
  // The image list comes from the same reading of the page as its text, and
  // is kept for the pictures to be saved from. A page without text is drawn
  // whole: its pictures are neither decoded nor listed.
  int32_t imageList = 0;
  const std::u16string text = FPDFLibrary->GetPageTextAndImageList(3, imageList, true);
  FImageList = imageList;
  FImageListPage = Page;
  // Runs take their places on the page as a viewer shows it before they are
  // put in reading order: a turned page's columns become columns again.
  const TPageTurn turn = SelectedPageTurn();
  for (const std::u16string& line : pdf::SplitTextRunLines(text)) {
    List.push_back(std::make_unique<TPDFObjectProp>(ParseTextRunLine(line)));
    TurnCorners(*List.back(), turn);
  }
  // Runs of spaces alone show nothing: such a page is drawn whole, so that
  // pictures the image list does not hold (inline images) still come.
  if (std::none_of(List.begin(), List.end(), ShowsText)) {
    List.clear();
    return;
  }
  // Beside other text they are left out: each run becomes an opaque frame,
  // and one that shows nothing would only hide what lies under it.
  std::erase_if(List, [](const std::unique_ptr<TPDFObjectProp>& P) { return !ShowsText(P); });
}

void TPDFDocument::ParserImages(int32_t Page, TPDFObjectList& List) {
  // A page without text runs is drawn whole, its pictures included.
  if (std::none_of(List.begin(), List.end(), IsTextRun)) {
    ReleasePageImageList();
    return;
  }
  if (FPDFLibrary->SelectPage(Page) == 0) return;
  const int32_t imageList = FImageList;
  if (imageList == 0) return;
  const int32_t count = FPDFLibrary->GetImageListCount(imageList);
  using enum TPDFImageCoordinateMode;
  const auto corner = [&](int32_t Index, TPDFImageCoordinateMode X, TPDFImageCoordinateMode Y) {
    return TFloatPoint{FPDFLibrary->GetImageListItemDblProperty(imageList, Index, X),
                       FPDFLibrary->GetImageListItemDblProperty(imageList, Index, Y)};
  };
  const TPageTurn turn = SelectedPageTurn();
  for (int32_t index = 1; index <= count; ++index) {
    auto image = std::make_unique<TPDFObjectProp>();
    image->objSort = TPDFObjectSort::poImage;
    image->ImageID = index;
    image->leftTop = corner(index, pcmHoriTopLeft, pcmVertTopLeft);
    image->rightTop = corner(index, pcmHoriTopRight, pcmVertTopRight);
    image->rightBottom = corner(index, pcmHoriBottomRight, pcmVertBottomRight);
    image->leftBottom = corner(index, pcmHoriBottomLeft, pcmVertBottomLeft);
    TurnCorners(*image, turn);
    List.push_back(std::move(image));
  }
}

}  // namespace app
