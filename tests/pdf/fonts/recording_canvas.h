// A canvas that records the path operations it receives, for the glyph tests.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "pdf/graphics/generic_canvas.h"

namespace fonttest {

struct Call {
  char Op = 0;  // 'M' move, 'L' line, 'C' cubic, 'Q' quadratic, 'Z' close, 'B' begin, 'F' fill, 'S' stroke, 'I' bitmap
  std::vector<double> Args;
};

inline std::ostream& operator<<(std::ostream& Out, const Call& C) {
  Out << C.Op;
  for (double A : C.Args) Out << ' ' << A;
  return Out;
}

class RecordingCanvas : public pdf::TPDFGenericCanvas {
 public:
  std::vector<Call> Calls;

  void BeginPath() override { Calls.push_back({'B', {}}); }
  void MoveTo(double X, double Y) override { Calls.push_back({'M', {X, Y}}); }
  void AddLineToPath(double X, double Y) override { Calls.push_back({'L', {X, Y}}); }
  void AddBezierToPath(double AX, double AY, double BX, double BY, double X, double Y) override {
    Calls.push_back({'C', {AX, AY, BX, BY, X, Y}});
  }
  void AddQBezierToPath(double QX, double QY, double X, double Y) override { Calls.push_back({'Q', {QX, QY, X, Y}}); }
  void ClosePath() override { Calls.push_back({'Z', {}}); }
  void StrokePath() override { Calls.push_back({'S', {}}); }
  void FillPath() override { Calls.push_back({'F', {}}); }
  void StrokeAndFillPath() override { Calls.push_back({'S', {}}); }
  void DrawBitmap(const platform::Bitmap&, double, double, double, double, double, double) override {
    Calls.push_back({'I', {}});
  }

  // The calls as one line of text, numbers rounded to 1/100.
  std::string Text() const {
    std::string out;
    for (const Call& c : Calls) {
      if (!out.empty()) out += ' ';
      out += c.Op;
      for (double a : c.Args) out += ' ' + Number(a);
    }
    return out;
  }

 private:
  static std::string Number(double V) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", V);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
  }
};

}  // namespace fonttest
