// Built-in stamp drawings and the annotations drawn without an appearance
// stream: Link borders and Stamps, seen through a recording sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <sstream>
#include <string>

#include "pdf/render/renderer.h"
#include "pdf/render/stamps.h"
#include "tests/pdf/render/render_fixture.h"
#include "tests/support/recording_canvas.h"

namespace {

using rendertest::PageSpec;

// The test below expects as many different drawings as there are names here, so a name added to
// the list needs a drawing of its own.
const char* const kStampNames[] = {
    "Approved", "Experimental", "NotApproved", "AsIs",      "Expired", "NotForPublicRelease", "Confidential", "Final",
    "Sold",     "Departmental", "ForComment",  "TopSecret", "Draft",   "ForPublicRelease"};

// Starts inside out, with the minimum above the maximum, so the first point added sets all four
// sides. With no points it stays that way, and a reader must not take it for a real box.
struct Bounds {
  double MinX = std::numeric_limits<double>::max(), MinY = MinX;
  double MaxX = std::numeric_limits<double>::lowest(), MaxY = MaxX;
  void Add(double X, double Y) {
    MinX = std::min(MinX, X), MaxX = std::max(MaxX, X);
    MinY = std::min(MinY, Y), MaxY = std::max(MaxY, Y);
  }
};

// The operators and the bounds of the points of a stamp's content.
void ReadStamp(const std::string& Content, std::set<std::string>& Operators, Bounds& Box, std::string& Color) {
  // The results go out through references because the fatal assertions below need a void function.
  // Such a failure leaves only this function, and the caller goes on with what was gathered so
  // far.
  std::istringstream lines(Content);
  std::string line;
  while (std::getline(lines, line)) {
    ASSERT_FALSE(line.empty());
    // Lines end in \r\n; getline removes the \n, so the \r must still be there and is taken off by
    // hand.
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    // The operator is the word after the last space. On a line without a space, such as a lone h,
    // rfind gives npos, which plus 1 wraps to 0, so the whole line is taken.
    const std::string op = line.substr(line.rfind(' ') + 1);
    Operators.insert(op);
    // Each rg replaces the one before it, so the caller gets the last fill colour, not the grey
    // that every stamp sets first.
    if (op == "rg") Color = line;
    if (op == "m" || op == "l" || op == "c") {
      // Pairs are read until the operator letter stops the number parser. A curve gives three
      // pairs, control points included, so the box can be larger than the curve itself but never
      // smaller.
      std::istringstream numbers(line);
      double x = 0, y = 0;
      while (numbers >> x >> y) Box.Add(x, y);
    }
  }
}

TEST(StampAppearance, EveryStampIsFilledLetteringInItsColour) {
  // No stroking, clipping or text operator is in this set, so a stamp that used one would fail the
  // check. Both sides are sorted sets, as std::includes requires.
  const std::set<std::string> allowed = {"cm", "rg", "m", "l", "c", "h", "f*"};
  std::set<std::string> drawings;
  for (const char* name : kStampNames) {
    SCOPED_TRACE(name);
    const std::string content = pdf::GetStampAppearance(name);
    EXPECT_EQ(content.rfind("1.00000 0.00000 0.00000 1.00000 0.0000 0.0000 cm\r\n0.80 0.80 0.80 rg\r\n", 0), 0u);
    std::set<std::string> operators;
    Bounds box;
    std::string color;
    ReadStamp(content, operators, box, color);
    EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), operators.begin(), operators.end()));
    const std::string n = name;
    const bool green = n == "Approved" || n == "ForComment" || n == "ForPublicRelease";
    const bool blue = n == "Experimental" || n == "Sold" || n == "Departmental";
    EXPECT_EQ(color, green ? "0.25 0.95 0.00 rg" : blue ? "0.00 0.50 1.00 rg" : "1.00 0.00 0.00 rg");
    EXPECT_GE(box.MinX, -1);
    EXPECT_GE(box.MinY, -1);
    // The limits leave one unit around a 120 by 32 drawing. NotApproved is drawn on a larger grid
    // and has limits of its own.
    EXPECT_LE(box.MaxX, n == "NotApproved" ? 291 : 121);
    EXPECT_LE(box.MaxY, n == "NotApproved" ? 359 : 33);
    drawings.insert(content);
  }
  // The set drops equal contents, so its size matches the number of names only if no two stamps
  // share a drawing.
  EXPECT_EQ(drawings.size(), std::size(kStampNames));
  // Names compare exactly; anything else is the draft stamp.
  const std::string draft = pdf::GetStampAppearance("Draft");
  EXPECT_EQ(pdf::GetStampAppearance("confidential"), draft);
  EXPECT_EQ(pdf::GetStampAppearance(""), draft);
  EXPECT_EQ(pdf::GetStampAppearance("Confidential "), draft);
}

// A sink recording the paths the interpreter hands it and how they are painted.
class RecordingSink : public pdf::TPDFContentSink {
 public:
  pdf::TPDFSinkNeeds Needs() const override { return {}; }
  void BeginPath() override { Rec.BeginPath(); }
  void MoveTo(double X, double Y) override { Rec.MoveTo(X, Y); }
  void LineTo(double X, double Y) override { Rec.AddLineToPath(X, Y); }
  void CurveTo(double AX, double AY, double BX, double BY, double X, double Y) override {
    Rec.AddBezierToPath(AX, AY, BX, BY, X, Y);
  }
  void ClosePath() override { Rec.ClosePath(); }
  void PaintPath(const pdf::TPDFGraphicsState&, const pdf::TPDFXForm&, pdf::TPDFPathPaint Paint) override {
    // The close is recorded before the painting, so a path that is closed and stroked in one step
    // reads Z S, the same as one closed separately.
    if (Paint.Close) Rec.ClosePath();
    if (Paint.Fill && Paint.Stroke) {
      Rec.StrokeAndFillPath();
    } else if (Paint.Fill) {
      Rec.FillPath();
    } else {
      Rec.StrokePath();
    }
  }
  // Recorded like any other stroke, with its arguments dropped: the link tests can see that a
  // border was stroked, but not its colour, width or dashes.
  void StrokeBorder(uint32_t, double, const pdf::TGPDashArray&) override { Rec.StrokePath(); }
  void ShowGlyphRun(const pdf::TPDFGlyphRun&) override {}
  testsupport::RecordingCanvas Rec;
};

// Draws page 1 of a page whose only annotation is object 20 with Entries.
struct AnnotationRun {
  // The page has no content of its own, so whatever the sink records comes from the annotations.
  // Annots can be replaced to give an annotation directly in the array instead of by reference to
  // object 20.
  explicit AnnotationRun(const std::string& Entries, const std::string& Annots = "[20 0 R]") {
    PageSpec spec;
    spec.PageEntries = "/Annots " + Annots;
    spec.Objects[20] = "<< /Type /Annot " + Entries + " >>";
    Doc = rendertest::LoadPage(spec);
    pdf::TPDFRenderer renderer(&Fonts);
    renderer.SetPageDict(Doc->PageTree()->ThisPage());
    renderer.InterpretContent(Canvas, Doc->PageTree()->ThisPage(), nullptr, nullptr);
    // The renderer ends with this constructor, so its error text is kept in a member for the test
    // to read.
    Error = renderer.ErrorDesc();
  }
  Bounds Points() const {
    Bounds box;
    for (const testsupport::CanvasCall& call : Canvas.Rec.Calls) {
      // Arguments are taken two at a time as x and y. The i + 1 test skips a last one without a
      // partner and calls that have none.
      for (size_t i = 0; i + 1 < call.Args.size(); i += 2) box.Add(call.Args[i], call.Args[i + 1]);
    }
    return box;
  }
  std::unique_ptr<pdf::TPDFDocument> Doc;
  pdf::TPDFFontCollection Fonts;
  RecordingSink Canvas;
  std::string Error;
};

TEST(StampAnnotation, DrawnUprightWhicheverCornerTheRectangleNamesFirst) {
  // Top first is how stamps are usually written; bottom first used to turn
  // the drawing upside down about its corner.
  for (const char* rect : {"[100 500 300 440]", "[100 440 300 500]", "[300 440 100 500]"}) {
    SCOPED_TRACE(rect);
    AnnotationRun run(std::string("/Subtype /Stamp /Name /Sold /Rect ") + rect);
    EXPECT_EQ(run.Error, "");
    const Bounds box = run.Points();
    // Scale 0.03 x 60: the 120 x 32 drawing from (100, 440).
    EXPECT_NEAR(box.MinX, 100, 1);
    EXPECT_NEAR(box.MinY, 440, 1);
    // The scale follows the height of the rectangle, not its width: 60 x 0.03 = 1.8, so the right
    // edge is at 100 + 216 = 316, past the rectangle's 300, and the top at 440 + 57.6 = 497.6.
    EXPECT_NEAR(box.MaxX, 100 + 120 * 1.8, 2);
    EXPECT_NEAR(box.MaxY, 440 + 32 * 1.8, 2);
  }
}

TEST(StampAnnotation, NameChoosesTheDrawingAndAppearanceWins) {
  const auto calls = [](const std::string& Entries) {
    // The run is a temporary, but the lambda returns by value, so the calls are copied out before
    // it is destroyed.
    return AnnotationRun("/Subtype /Stamp /Rect [0 100 200 0] " + Entries).Canvas.Rec.Calls;
  };
  const auto draft = calls("/Name /Draft");
  EXPECT_FALSE(draft.empty());
  // A missing /Name, and one written as a string instead of a name object, both give the draft
  // drawing.
  EXPECT_EQ(calls(""), draft);
  EXPECT_EQ(calls("/Name (Approved)"), draft);
  EXPECT_NE(calls("/Name /Approved"), draft);
  // Empty rectangle, hidden, or given as a direct dictionary: nothing.
  EXPECT_TRUE(AnnotationRun("/Subtype /Stamp /Rect [0 0 0 100]").Canvas.Rec.Calls.empty());
  // The value 2 in /F is the Hidden annotation flag.
  EXPECT_TRUE(calls("/F 2").empty());
  EXPECT_TRUE(AnnotationRun("", "[<< /Subtype /Stamp /Rect [0 0 100 100] >>]").Canvas.Rec.Calls.empty());
  // An appearance stream, even one that does not draw, replaces the built-in drawing.
  EXPECT_TRUE(calls("/AP << /N << >> >>").empty());
}

TEST(LinkAnnotation, BorderStrokedUnlessItsWidthIsZero) {
  struct Case {
    const char* Entries;
    const char* Text;
  };
  // In the recorded text B begins the path, M and L add points, Z closes and S strokes. The
  // outline is recorded in every case here, and only the final S tells whether a border was drawn.
  // The third case shows that /BS goes before /Border: its width of 0 wins over the 3.
  const Case cases[] = {
      {"/C [0 0 1] /Border [0 0 2]", "B M 10 20 L 10 40 L 30 40 L 30 20 Z S"},
      {"/Border [0 0 0]", "B M 10 20 L 10 40 L 30 40 L 30 20 Z"},
      {"/BS << /W 0 >> /Border [0 0 3]", "B M 10 20 L 10 40 L 30 40 L 30 20 Z"},
      // No items in /C means no border, unless a width is given after all.
      {"/C []", "B M 10 20 L 10 40 L 30 40 L 30 20 Z"},
      {"/C [] /BS << /W 1 /D [3] >>", "B M 10 20 L 10 40 L 30 40 L 30 20 Z S"},
      {"/C [0 0 0 1] /Border [0 0 1 [2 1]]", "B M 10 20 L 10 40 L 30 40 L 30 20 Z S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Entries);
    AnnotationRun run(std::string("/Subtype /Link /Rect [10 20 30 40] ") + c.Entries);
    EXPECT_EQ(run.Canvas.Rec.Text(), c.Text);
  }
  // A rectangle with three numbers, or a subtype that is neither Link nor Stamp, records nothing
  // at all, not even the outline.
  EXPECT_EQ(AnnotationRun("/Subtype /Link /Rect [10 20 30]").Canvas.Rec.Text(), "");
  EXPECT_EQ(AnnotationRun("/Subtype /Text /Rect [10 20 30 40]").Canvas.Rec.Text(), "");
}

}  // namespace
