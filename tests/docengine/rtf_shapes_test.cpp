// The RTF writer's drawing objects, byte for byte, and where they are written.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "docengine/rtf_engine.h"
#include "rtf_test_engine.h"

namespace de {
namespace {

using platform::TBrushStyle;
using platform::TPenStyle;

// One page in pixels from the page's corner, letter size, no margins.
class ShapeWriter : public RTFTestEngine {
 public:
  // With no margins, expected numbers follow straight from the drawing calls. RTF measures in
  // twips, 1440 to the inch, and the page has 96 pixels to the inch, so a pixel is 15 twips: x 10
  // becomes \dpx150.
  ShapeWriter() { UseBareLetterPage(); }

  // Emptying Out first keeps an earlier document on the same writer out of the result. The stream
  // is read after EndDoc, when the document is complete.
  std::string Document(const std::function<void(ShapeWriter&)>& Draw) {
    Out.Clear();
    BeginDoc();
    Draw(*this);
    EndDoc();
    return Out.Data();
  }
};

struct ShapeCase {
  const char* Name;
  std::function<void(ShapeWriter&)> Draw;
  // A fragment to be found somewhere in the document, not the whole of it.
  std::string Expected;
};

TEST(RTFShapes, DrawingObjectsAreWrittenByteForByte) {
  const platform::TPen black2{platform::clBlack, 2, TPenStyle::psSolid};
  const ShapeCase cases[] = {
      {"unfilled rectangle",
       [&](ShapeWriter& E) {
         E.SetPen(black2);
         // The size is the difference of the corners, not the far corner: (110 - 10) * 15 = 1500
         // by (70 - 20) * 15 = 750. The pen of 2 gives \dplinew30, and false for the fill leaves
         // out the \dpfill words.
         E.Rectangle(10, 20, 110, 70, false);
       },
       "{\\lang1024 {\\*\\do\\dobxpage\\dobypage\\dprect\\dpx150\\dpy300\\dpxsize1500\\dpysize750\\dplinesolid"
       "\\dplinecor0\\dplinecog0\\dplinecob0\\dplinew30 }}"},
      {"filled red ellipse",
       [](ShapeWriter& E) {
         E.SetBrush({platform::clRed, TBrushStyle::bsSolid});
         // No pen is set, so the default one shows: solid, black, one pixel or 15 twips. A solid
         // brush puts its colour in the background words, with white as foreground and pattern 1.
         E.Ellipse(0, 0, 20, 10, true);
       },
       "{\\lang1024 {\\*\\do\\dobxpage\\dobypage\\dpellipse\\dpx0\\dpy0\\dpxsize300\\dpysize150\\dplinesolid"
       "\\dplinecor0\\dplinecog0\\dplinecob0\\dplinew15 \\dpfillfgcr255\\dpfillfgcg255\\dpfillfgcb255"
       "\\dpfillbgcr255\\dpfillbgcg0\\dpfillbgcb0\\dpfillpat1 }}"},
      {"hollow pen keeps its colour and width",
       [](ShapeWriter& E) {
         E.SetPen({platform::clBlue, 3, TPenStyle::psClear});
         // The corner size 5, 5 has no place in the output; \dproundr alone says that the corners
         // are round.
         E.RoundRect(2, 4, 12, 24, 5, 5, false);
       },
       "{\\lang1024 {\\*\\do\\dobxpage\\dobypage\\dprect\\dproundr\\dpx30\\dpy60\\dpxsize150\\dpysize300"
       "\\dplinehollow\\dplinecor0\\dplinecog0\\dplinecob255\\dplinew45 }}"},
      {"line from right to left, dashed",
       [](ShapeWriter& E) {
         E.SetPen({platform::clRed, 1, TPenStyle::psDash});
         // A line starts at its first point and keeps its direction in the sign of its size: 10 -
         // 20 = -10 pixels, hence \dpxsize-150. Sorting the ends would turn the line into the
         // other diagonal.
         E.Line(20, 10, 10, 30);
       },
       "{\\*\\do\\dobxpage\\dobypage\\dpline\\dpx300\\dpy150\\dpxsize-150\\dpysize300\\dplinedash\\dplinecor255"
       "\\dplinecog0\\dplinecob0\\dplinew15 }"},
      {"three-point polygon with a hatch",
       [](ShapeWriter& E) {
         E.SetBrush({platform::clGreen, TBrushStyle::bsDiagCross});
         E.Polygon({{0, 0}, {10, 0}, {5, 10}}, true);
       },
       "{\\lang1024 {\\*\\do\\dobxpage\\dobypage\\dppolygon\\dppolycount3\\dpptx0\\dppty0\\dpptx150\\dppty0"
       "\\dpptx75\\dppty150\\dpx0\\dpy0\\dpxsize150\\dpysize150\\dplinesolid\\dplinecor0\\dplinecog0\\dplinecob0"
       "\\dplinew15 \\dpfillfgcr255\\dpfillfgcg255\\dpfillfgcb255\\dpfillbgcr0\\dpfillbgcg128\\dpfillbgcb0"
       "\\dpfillpat19 }}"},
      {"polyline of negative points gets its own box",
       [](ShapeWriter& E) {
         E.SetPen({platform::clBlack, 1, TPenStyle::psDashDotDot});
         // Points are written relative to the corner of their box. The box starts at (-10, -20),
         // so the second point is (-4 + 10) * 15 = 90 and (-2 + 20) * 15 = 270.
         E.PolyLine({{-10, -20}, {-4, -2}});
       },
       "{\\lang1024 {\\*\\do\\dobxpage\\dobypage\\dppolyline\\dppolycount2\\dpptx0\\dppty0\\dpptx90\\dppty270"
       "\\dpx-150\\dpy-300\\dpxsize90\\dpysize270\\dplinedadodo\\dplinecor0\\dplinecog0\\dplinecob0\\dplinew15 }}"},
  };
  for (const ShapeCase& testCase : cases) {
    // A new writer for each case, so that no pen or brush carries over into the next.
    ShapeWriter writer;
    const std::string rtf = writer.Document(testCase.Draw);
    EXPECT_NE(rtf.find(testCase.Expected), std::string::npos) << testCase.Name << "\n" << rtf;
  }
}

// Arcs, chords, pies and curves have no drawing object: they arrive as
// pictures of the engine's drawing.
TEST(RTFShapes, CurvedShapesArriveAsPictures) {
  ShapeWriter writer;
  // Fixing the format to PNG makes \pngblip a marker that can be counted, one for each picture.
  writer.ImageSettings().SetOutputImageFormat(TdeOutputImageFormat::ifPNG);
  const std::string rtf = writer.Document([](ShapeWriter& E) {
    E.SetBrush({platform::clYellow, TBrushStyle::bsSolid});
    E.Arc(10, 10, 50, 40, 50, 25, 30, 10);
    E.Pie(60, 10, 100, 40, 100, 25, 80, 10, true);
    E.Chord(110, 10, 150, 40, 150, 25, 130, 10, true);
    E.PolyBezier({{10, 60}, {20, 40}, {40, 80}, {50, 60}});
  });
  size_t pictures = 0;
  for (size_t at = rtf.find("\\pngblip"); at != std::string::npos; at = rtf.find("\\pngblip", at + 1)) ++pictures;
  EXPECT_EQ(pictures, 4u);
  EXPECT_EQ(rtf.find("\\*\\do"), std::string::npos);
}

TEST(RTFShapes, OnlyTheRectangleFollowsItsBand) {
  ShapeWriter writer;
  writer.Page().SetHeaderHeight(96);
  const std::string rtf = writer.Document([](ShapeWriter& E) {
    // Both shapes are drawn inside the same band, so their different places in the output come
    // from the kind of shape alone.
    E.BeginHeader();
    E.Line(1, 1, 50, 1);
    E.Rectangle(1, 1, 50, 20, true);
    E.EndHeader();
  });
  const size_t header = rtf.find("{\\header ");
  // npos is the largest size_t, so without these checks a failed search could still satisfy the
  // comparisons below.
  ASSERT_NE(header, std::string::npos) << rtf;
  // The closing backslash matters: without it the search would also hit \dplinesolid and
  // \dplinecor, which rectangles write too.
  const size_t line = rtf.find("\\dpline\\");
  const size_t rectangle = rtf.find("\\dprect\\");
  ASSERT_NE(line, std::string::npos);
  ASSERT_NE(rectangle, std::string::npos);
  EXPECT_LT(line, header) << "a line in the header band stays in the body";
  EXPECT_GT(rectangle, header) << "a rectangle in the header band goes to the header group";
}

}  // namespace
}  // namespace de
