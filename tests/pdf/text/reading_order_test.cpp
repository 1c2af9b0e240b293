/*
 * Checks ReadingOrder, which takes a list of boxes and returns indices into it in the order a
 * reader would take them. Small builders make named text runs, pictures and columns, Interleaved
 * mixes them as a page's content may, and Read turns the returned indices back into a string of
 * names, so that a case is a layout beside the names it should give. A second test feeds random
 * boxes and asks only that the result be a permutation of the input's indices.
 */
#include "pdf/text/reading_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace pdf {
namespace {

// ReadingOrder sees only the box; the name is kept beside it to spell out the result.
struct Item {
  std::string Name;
  TPDFReadingBox Box;
};

// A run of text Width long whose top lies at Top (points, y upwards).
Item T(const std::string& Name, double Left, double Top, double Width, bool RightToLeft = false) {
  return {Name, {Left, Top - 10, Left + Width, Top, 10, false, RightToLeft}};
}

// Takes the upper left and lower right corners, while the box wants bottom before top, hence the
// changed order below.
Item P(const std::string& Name, double Left, double Top, double Right, double Bottom) {
  return {Name, {Left, Bottom, Right, Top, 0, true}};
}

// A column's lines L1, L2, ... 12 points apart from Top down.
std::vector<Item> Column(const std::string& Prefix, double Left, double Top, int Count, double Width = 218) {
  std::vector<Item> lines;
  // Column("L", 72, 700, 3) gives L1 at 700, L2 at 688 and L3 at 676, each ending at x 290 with
  // the default width.
  for (int i = 0; i < Count; ++i) lines.push_back(T(Prefix + std::to_string(i + 1), Left, Top - 12 * i, Width));
  return lines;
}

// The items, first those of the first list, then by turns one of each
// further list while any is left.
std::vector<Item> Interleaved(std::vector<Item> First, const std::vector<std::vector<Item>>& Lists) {
  for (size_t i = 0;; ++i) {
    // Stays false only in a round in which every list has run out, so lists may differ in length
    // and a shorter one just drops out.
    bool any = false;
    for (const auto& list : Lists) {
      if (i >= list.size()) continue;
      First.push_back(list[i]);
      any = true;
    }
    if (!any) return First;
  }
}

std::string Read(const std::vector<Item>& Items) {
  std::vector<TPDFReadingBox> boxes;
  for (const Item& item : Items) boxes.push_back(item.Box);
  std::string out;
  // An index counts for Items as well, because boxes was filled in the same order.
  for (const size_t i : ReadingOrder(boxes)) out += (out.empty() ? "" : " ") + Items[i].Name;
  return out;
}

// Close cases differ by a few points. Columns 200 wide with 9 points between them (272 to 281) are
// read down, cells 30 wide with 6 between them (102 to 108) are read across.
TEST(ReadingOrder, LayoutsOfAPage) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* Name;
    std::vector<Item> Items;
    std::string Expected;
  } cases[] = {
      {"nothing", {}, ""},
      {"two columns whose lines come by turns are read column by column",
       Interleaved({T("title", 72, 750, 468), T("foot", 72, 600, 468)},
                   {Column("L", 72, 700, 3), Column("R", 320, 700, 3)}),
       "title L1 L2 L3 R1 R2 R3 foot"},
      {"two columns less than a word gap apart are read column by column",
       Interleaved({}, {Column("L", 72, 700, 6, 200), Column("R", 281, 700, 6, 200)}),
       "L1 L2 L3 L4 L5 L6 R1 R2 R3 R4 R5 R6"},
      {"the cells of a table that stand a word gap apart are read row by row",
       Interleaved({}, {Column("A", 72, 700, 6, 30), Column("B", 108, 700, 6, 30), Column("C", 144, 700, 6, 30)}),
       "A1 B1 C1 A2 B2 C2 A3 B3 C3 A4 B4 C4 A5 B5 C5 A6 B6 C6"},
      {"lines of one column come from the top down",
       {T("c", 72, 676, 400), T("a", 72, 700, 400), T("d", 72, 664, 300), T("b", 72, 688, 400)},
       "a b c d"},
      {"the runs of a line join it, read from the left",
       {T("b", 145, 700, 35), T("c", 72, 688, 300), T("a", 100, 700, 40)},
       "a b c"},
      {"a line of right-to-left text is read from its right end",
       {T("near", 100, 700, 90, true), T("far", 200, 700, 50, true), T("next", 100, 688, 150, true)},
       "far near next"},
      {"a list's labels stand with their items",
       {T("item1", 92, 700, 208), T("item2", 92, 688, 150), T("more2", 92, 676, 208), T("item3", 92, 664, 100),
        T("label3", 72, 664, 5), T("label2", 72, 688, 5), T("label1", 72, 700, 5)},
       "label1 item1 label2 item2 more2 label3 item3"},
      {"the cells of a sparse table are read row by row",
       Interleaved({}, {{T("A1", 72, 700, 30), T("A2", 72, 660, 30), T("A3", 72, 620, 30)},
                        {T("B1", 216, 700, 30), T("B2", 216, 660, 30), T("B3", 216, 620, 30)},
                        {T("C1", 360, 700, 30), T("C2", 360, 660, 30), T("C3", 360, 620, 30)}}),
       "A1 B1 C1 A2 B2 C2 A3 B3 C3"},
      {"a picture between two paragraphs stays between them",
       {T("a1", 72, 700, 400), T("b1", 72, 560, 400), T("a2", 72, 688, 300), T("b2", 72, 548, 300),
        P("picture", 72, 670, 300, 570)},
       "a1 a2 picture b1 b2"},
      {"a picture in the right column comes after the left column, before the text below it",
       [] {
         // The left column's last line has its top at 568, below the picture's lower edge at 590,
         // so going by height alone would mix the columns. The picture is listed last and must
         // find its place between R3 and S1 by its position.
         std::vector<Item> items = Column("L", 72, 700, 12);
         for (const Item& r : Column("R", 320, 700, 3)) items.push_back(r);
         for (const Item& r : Column("S", 320, 580, 3)) items.push_back(r);
         items.push_back(P("picture", 320, 660, 540, 590));
         return items;
       }(),
       "L1 L2 L3 L4 L5 L6 L7 L8 L9 L10 L11 L12 R1 R2 R3 picture S1 S2 S3"},
      {"a page's ground comes first and parts no columns",
       Interleaved({P("ground", 0, 792, 612, 0)}, {Column("L", 72, 420, 3), Column("R", 320, 420, 3)}),
       "ground L1 L2 L3 R1 R2 R3"},
      {"a figure across both columns parts them",
       Interleaved({P("figure", 72, 660, 540, 560)}, {Column("L", 72, 700, 3), Column("R", 320, 700, 3),
                                                      Column("M", 72, 540, 3), Column("S", 320, 540, 3)}),
       "L1 L2 L3 R1 R2 R3 figure M1 M2 M3 S1 S2 S3"},
      {"a heading with space above it keeps to its column when the next column starts higher",
       [] {
         // The heading's box ends at 690 and L1 starts at 686, a gap of 4 where the lines below
         // leave 2. R1 starts at 712, above the heading, and still has to wait for the whole left
         // column.
         std::vector<Item> items = {T("title", 72, 760, 468), T("heading", 72, 700, 58)};
         for (const Item& l : Column("L", 72, 686, 6)) items.push_back(l);
         for (const Item& r : Column("R", 320, 712, 7)) items.push_back(r);
         return items;
       }(),
       "title heading L1 L2 L3 L4 L5 L6 R1 R2 R3 R4 R5 R6 R7"},
      {"boxes that cannot be placed come last, as given",
       {{"nan", {nan, 0, 1, 1, 10}}, {"far", {0, 0, 1e300, 1, 10}}, T("text", 72, 700, 100)},
       "text nan far"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.Items), c.Expected) << c.Name;
}

// However the boxes lie (overlapping, out of every order, more of them than
// are ordered among each other), each comes exactly once.
TEST(ReadingOrder, EveryBoxComesOnce) {
  // The fixed seed lets a failure be repeated with the same standard library.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> at(0, 600), size(1, 40);
  for (const size_t count : {size_t{2000}, size_t{5000}}) {
    std::vector<TPDFReadingBox> boxes;
    for (size_t i = 0; i < count; ++i) {
      const double left = at(random), top = at(random);
      boxes.push_back({left, top - size(random), left + size(random), top, size(random) / 4, i % 7 == 0});
    }
    std::vector<size_t> order = ReadingOrder(boxes);
    // A permutation of 0 to count - 1 sorts to exactly that sequence; a lost, repeated or foreign
    // index would show as a difference.
    std::sort(order.begin(), order.end());
    std::vector<size_t> all(count);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(order, all) << count;
  }
}

}  // namespace
}  // namespace pdf
