/*
 * Stores each canvas call as a short operation code with its coordinates, in the order received,
 * and derives the other views from that one list. Tests can compare the bare operations, a rounded
 * text, or the points grouped into contours. Nothing clears the list, so a canvas used again keeps
 * adding to it.
 */
#include "tests/support/recording_canvas.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace testsupport {

namespace {

std::string Number(double V) {
  char text[64];
  // Two decimals guarantee a point in the text of a finite number, where the stripping of zeros
  // stops: "100.00" becomes "100." and then "100".
  std::snprintf(text, sizeof text, "%.2f", V);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  // A small negative such as -0.001 prints as "-0.00" and is stripped to "-0"; it must compare
  // equal to zero.
  return s == "-0" ? "0" : s;
}

}  // namespace

std::ostream& operator<<(std::ostream& Out, const CanvasCall& C) {
  Out << C.Op;
  for (double a : C.Args) Out << ' ' << a;
  return Out;
}

// Compares positions only, each axis on its own; the Control flags play no part.
bool Near(const OutlinePoint& A, const OutlinePoint& B, double Tolerance) {
  return std::fabs(A.X - B.X) <= Tolerance && std::fabs(A.Y - B.Y) <= Tolerance;
}

void RecordingCanvas::BeginPath() { Calls.push_back({"B", {}}); }
void RecordingCanvas::MoveTo(double X, double Y) { Calls.push_back({"M", {X, Y}}); }
void RecordingCanvas::AddLineToPath(double X, double Y) { Calls.push_back({"L", {X, Y}}); }
void RecordingCanvas::AddBezierToPath(double AX, double AY, double BX, double BY, double X, double Y) {
  Calls.push_back({"C", {AX, AY, BX, BY, X, Y}});
}
void RecordingCanvas::AddQBezierToPath(double QX, double QY, double X, double Y) {
  Calls.push_back({"Q", {QX, QY, X, Y}});
}
void RecordingCanvas::ClosePath() { Calls.push_back({"Z", {}}); }
void RecordingCanvas::StrokePath() { Calls.push_back({"S", {}}); }
void RecordingCanvas::FillPath() { Calls.push_back({"F", {}}); }
void RecordingCanvas::StrokeAndFillPath() { Calls.push_back({"SF", {}}); }
// Only the fact of the drawing is kept, not the bitmap or its placement.
void RecordingCanvas::DrawBitmap(const platform::Bitmap&, double, double, double, double, double, double) {
  Calls.push_back({"I", {}});
}

std::string RecordingCanvas::Log() const {
  std::string log;
  for (const CanvasCall& c : Calls) log += c.Op;
  return log;
}

std::string RecordingCanvas::Text() const {
  std::string out;
  for (const CanvasCall& c : Calls) {
    if (!out.empty()) out += ' ';
    out += c.Op;
    for (double a : c.Args) out += ' ' + Number(a);
  }
  return out;
}

Outline Normalized(Outline Contours) {
  Outline result;
  for (Contour& c : Contours) {
    // At most one closing point goes. Two coincident points shrink to one, and the contour is then
    // dropped by the next test.
    if (c.size() > 1 && Near(c.front(), c.back(), 1e-6)) c.pop_back();
    if (c.size() > 1) result.push_back(std::move(c));
  }
  return result;
}

Outline RecordingCanvas::Contours() const {
  Outline contours;
  for (const CanvasCall& c : Calls) {
    // Closing a path does not end its contour here; points that follow without a move join the
    // same one.
    if (c.Op == "M") contours.emplace_back();
    // Every argument pair is a point; all but the last of a curve are controls.
    for (size_t i = 0; i + 1 < c.Args.size(); i += 2) {
      // Segments drawn before any move still need a contour to go into.
      if (contours.empty()) contours.emplace_back();
      // A cubic has six arguments: the pairs at 0 and 2 are controls, and the pair at 4 is the
      // end, since 4 + 2 is not below 6.
      contours.back().push_back({c.Args[i], c.Args[i + 1], c.Op != "M" && c.Op != "L" && i + 2 < c.Args.size()});
    }
  }
  return contours;
}

}  // namespace testsupport
