/*
 * Checks how KeepGroundFills tells the filled areas that text stands on from those that can go.
 * The call changes both lists: fills shrinks to the areas kept, in their old order, and a text
 * object's FillColor takes the colour of its ground or stays clNone. The helpers give an object
 * just a rectangle, a name and a colour, so the tests read the outcome from the names left and the
 * colours set.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/page_fills.h"

namespace app {
namespace {

// Color defaults to clNone, so any other FillColor found on a run or picture afterwards was put
// there by KeepGroundFills.
std::unique_ptr<TPDFObjectProp> Box(TPDFObjectSort Sort, double Left, double Top, double Right, double Bottom,
                                    const char16_t* Name, platform::TColor Color = platform::clNone) {
  auto p = std::make_unique<TPDFObjectProp>();
  p->objSort = Sort;
  p->leftTop = {Left, Top};
  p->rightTop = {Right, Top};
  p->leftBottom = {Left, Bottom};
  p->rightBottom = {Right, Bottom};
  p->Text = Name;
  p->FillColor = Color;
  return p;
}

std::unique_ptr<TPDFObjectProp> Fill(double Left, double Top, double Right, double Bottom, const char16_t* Name,
                                     platform::TColor Color) {
  return Box(TPDFObjectSort::poVectorGraphic, Left, Top, Right, Bottom, Name, Color);
}

std::unique_ptr<TPDFObjectProp> TextRun(double Left, double Top, double Right, double Bottom, const char16_t* Name) {
  return Box(TPDFObjectSort::poText, Left, Top, Right, Bottom, Name);
}

TEST(GroundFills, OnlyTheAreasTheTextStandsOnAreKeptInPageOrder) {
  const platform::TColor blue = platform::RGB(51, 102, 153), grey = platform::RGB(128, 128, 128);
  TPDFObjectList fills;
  fills.push_back(Fill(0, 0, 8.5, 11, u"white page", platform::clWhite));
  fills.push_back(Fill(0.7, 1, 7.6, 2.4, u"band", blue));
  // This strip cuts the title's box (1.3 to 1.8) at 1.79 but misses its middle at (2.5, 1.55), so
  // it is no ground. The column rule at x 2 to 2.02 misses that middle too.
  fills.push_back(Fill(1, 1.79, 4, 1.81, u"underline", platform::clBlack));
  fills.push_back(Fill(2, 0, 2.02, 11, u"column rule", platform::clBlack));
  fills.push_back(Fill(5, 5, 6, 6, u"box without text", grey));
  fills.push_back(Fill(5, 1.1, 7, 2, u"near-white panel on the band", platform::RGB(0xF5, 0xF5, 0xF5)));
  fills.push_back(Fill(1, 8, 2, 9, u"white panel on the page", platform::clWhite));
  fills.push_back(Fill(3.9, 3.28, 6, 4, u"corner under the body", grey));
  TPDFObjectList objects;
  objects.push_back(TextRun(1, 1.3, 4, 1.8, u"title"));
  objects.push_back(TextRun(5.5, 1.3, 6.5, 1.7, u"caption"));
  objects.push_back(TextRun(1, 3, 4, 3.3, u"body"));
  objects.push_back(TextRun(1, 2.1, 2, 2.3, u"on a picture on the band"));
  // The run before it has its middle at (1.5, 2.2), inside both the band and this picture. The
  // picture hides the band there, so the run gets no colour.
  objects.push_back(Box(TPDFObjectSort::poImage, 0.9, 2.05, 2.1, 2.35, u"picture"));
  KeepGroundFills(fills, objects);
  std::vector<std::u16string> kept;
  for (const auto& f : fills) kept.push_back(f->Text);
  EXPECT_EQ(kept, (std::vector<std::u16string>{u"band", u"near-white panel on the band"}));
  // Each run stands on the last fill under its middle.
  EXPECT_EQ(objects[0]->FillColor, blue);
  EXPECT_EQ(objects[1]->FillColor, platform::RGB(0xF5, 0xF5, 0xF5));
  EXPECT_EQ(objects[2]->FillColor, platform::clNone);
  EXPECT_EQ(objects[3]->FillColor, platform::clNone);
  EXPECT_EQ(objects[4]->FillColor, platform::clNone);
}

TEST(GroundFills, ManyRunsAndFillsAreMatchedByTheirHeights) {
  // Runs down the page, a band under every other one: the search by height
  // finds each, whatever the runs' order in the list.
  TPDFObjectList fills, objects;
  for (int i = 99; i >= 0; --i) objects.push_back(TextRun(1, 0.1 * i, 2, 0.1 * i + 0.08, u"run"));
  for (int i = 0; i < 100; i += 2) fills.push_back(Fill(0.5, 0.1 * i, 3, 0.1 * i + 0.09, u"band", platform::clBlack));
  KeepGroundFills(fills, objects);
  EXPECT_EQ(fills.size(), 50u);
  // The runs were added from row 99 down, so objects[i] is row 99 - i. objects[1] is row 98 with
  // its middle at 9.84, inside the band from 9.8 to 9.89; objects[0] is row 99 with its middle at
  // 9.94, where no band lies.
  for (size_t i = 0; i < objects.size(); ++i)
    EXPECT_EQ(objects[i]->FillColor, (99 - i) % 2 == 0 ? platform::clBlack : platform::clNone) << i;
}

}  // namespace
}  // namespace app
