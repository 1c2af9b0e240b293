// A page as the ordered list of its objects: the engine's text-run lines
// read into records, put in reading order, and the page's pictures placed
// among them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "app/pdf_document.h"

namespace app {

namespace {

// Numbers of the lines are written with "." whatever the locale; anything
// that is not one whole finite number reads as 0.
double ReadNumber(const std::u16string& Field) {
  std::string ascii;
  for (const char16_t c : Field) {
    if (c > 0x7F) return 0.0;
    ascii += static_cast<char>(c);
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value)) return 0.0;
  return value;
}

// The field before the first comma of Rest, taken off Rest with its comma;
// empty, with Rest kept, when there is no comma.
std::u16string TakeField(std::u16string& Rest) {
  const size_t comma = Rest.find(u',');
  if (comma == std::u16string::npos) return {};
  std::u16string field = Rest.substr(0, comma);
  Rest.erase(0, comma + 1);
  return field;
}

void ReplaceAll(std::u16string& Text, std::u16string_view From, std::u16string_view To) {
  for (size_t at = Text.find(From); at != std::u16string::npos; at = Text.find(From, at + To.size()))
    Text.replace(at, From.size(), To);
}

// The text field runs from its opening quote to the line's last quote; a
// quote inside it comes escaped by a backslash.
std::u16string ReadTextField(const std::u16string& Rest) {
  const size_t start = !Rest.empty() && Rest[0] == u'"' ? 1 : 0;
  size_t end = Rest.rfind(u'"');
  if (end == std::u16string::npos || end < start) end = Rest.size();
  std::u16string text = Rest.substr(start, end - start);
  ReplaceAll(text, u"\\\"", u"\"");
  ReplaceAll(text, u"\u9229?", u"?");
  return text;
}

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

}  // namespace

std::vector<std::u16string> SplitTextRunLines(const std::u16string& Text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start < Text.size()) {
    size_t end = Text.find(u"\r\n", start);
    if (end == std::u16string::npos) end = Text.size();
    if (end > start) lines.push_back(Text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TPDFObjectProp ParseTextRunLine(const std::u16string& Line) {
  TPDFObjectProp run;
  run.objSort = TPDFObjectSort::poText;
  // The font name is not escaped: it ends at the first quote before a comma.
  const size_t nameEnd = Line.find(u"\",");
  std::u16string rest;
  if (nameEnd != std::u16string::npos) {
    run.TextFontName = nameEnd > 0 ? Line.substr(1, nameEnd - 1) : std::u16string();
    rest = Line.substr(nameEnd + 2);
  } else {
    rest = Line.substr(std::min<size_t>(3, Line.size()));
  }
  run.TextColor = TakeField(rest);
  run.TextSize = ReadNumber(TakeField(rest));
  for (TFloatPoint* corner : {&run.leftBottom, &run.rightBottom, &run.rightTop, &run.leftTop}) {
    corner->x = ReadNumber(TakeField(rest));
    corner->y = ReadNumber(TakeField(rest));
  }
  run.Text = ReadTextField(rest);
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
    auto [L, R] = ranges.back();
    ranges.pop_back();
    ptrdiff_t I;
    do {
      I = L;
      ptrdiff_t J = R;
      const TPDFObjectProp* pivot = List[static_cast<size_t>(L + (R - L) / 2)].get();
      do {
        while (Compare(*List[static_cast<size_t>(I)], *pivot) < 0) ++I;
        while (Compare(*List[static_cast<size_t>(J)], *pivot) > 0) --J;
        if (I <= J) {
          if (I != J) std::swap(List[static_cast<size_t>(I)], List[static_cast<size_t>(J)]);
          ++I;
          --J;
        }
      } while (I <= J);
      if (L < J) ranges.emplace_back(L, J);
      L = I;
    } while (I < R);
  }
}

void InsertImageObject(TPDFObjectList& List, std::unique_ptr<TPDFObjectProp> Image) {
  auto at = List.begin();
  while (at != List.end() && (*at)->leftBottom.y <= Image->leftTop.y) ++at;
  List.insert(at, std::move(Image));
}

TPDFObjectQueue TPDFDocument::GetPageObjects(int32_t Page) {
  TPDFObjectList list;
  ParserTexts(Page, list);
  ParserImages(Page, list);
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
  for (const std::u16string& line : SplitTextRunLines(FPDFLibrary->GetPageText(3)))
    List.push_back(std::make_unique<TPDFObjectProp>(ParseTextRunLine(line)));
  // Runs of spaces alone show nothing: such a page is drawn whole, so that
  // pictures the image list does not hold (inline images) still come.
  if (std::none_of(List.begin(), List.end(), ShowsText)) {
    List.clear();
    return;
  }
  // Beside other text they are left out: each run becomes an opaque frame,
  // and one that shows nothing would only hide what lies under it.
  std::erase_if(List, [](const std::unique_ptr<TPDFObjectProp>& P) { return !ShowsText(P); });
  SortObjects(List, CompareRunsByTop);
  SortObjects(List, CompareRunsByTopLeft);
}

void TPDFDocument::ParserImages(int32_t Page, TPDFObjectList& List) {
  // A page without text runs is drawn whole, its pictures included.
  if (std::none_of(List.begin(), List.end(), IsTextRun)) return;
  if (FPDFLibrary->SelectPage(Page) == 0) return;
  const int32_t imageList = FPDFLibrary->GetPageImageList(0);
  if (imageList == 0) return;
  const int32_t count = FPDFLibrary->GetImageListCount(imageList);
  using enum TPDFImageCoordinateMode;
  const auto corner = [&](int32_t Index, TPDFImageCoordinateMode X, TPDFImageCoordinateMode Y) {
    return TFloatPoint{FPDFLibrary->GetImageListItemDblProperty(imageList, Index, X),
                       FPDFLibrary->GetImageListItemDblProperty(imageList, Index, Y)};
  };
  for (int32_t index = 1; index <= count; ++index) {
    auto image = std::make_unique<TPDFObjectProp>();
    image->objSort = TPDFObjectSort::poImage;
    image->ImageID = index;
    image->leftTop = corner(index, pcmHoriTopLeft, pcmVertTopLeft);
    image->rightTop = corner(index, pcmHoriTopRight, pcmVertTopRight);
    image->rightBottom = corner(index, pcmHoriBottomRight, pcmVertBottomRight);
    image->leftBottom = corner(index, pcmHoriBottomLeft, pcmVertBottomLeft);
    InsertImageObject(List, std::move(image));
  }
  FPDFLibrary->ReleaseImageList(imageList);
}

}  // namespace app
