// The HTML5 model: the drawing as statements of a canvas script.
#include <cstdio>

#include "pdf/core/numbers.h"
#include "pdf/graphics/picasso.h"
#include "pdf/graphics/picasso_internal.h"

namespace pdf {

namespace {

// Writes the page as a script that draws on a canvas element, by appending text to a stream.
// UseHTML5Model must come first, as it sets the target and writes this opening; FinishHTML5 comes
// last and closes the braces left open here. The function name and the canvas id must match those
// in FinishHTML5.
const char kHTML5Header[] =
    "<!DOCTYPE html><html><head><script type=\"text/javascript\">\r\n"
    "function RaderiPDFLibraryDraw() {\r\n"
    "  var canvas = document.getElementById(\"VUZCanvas\");\r\n"
    "  if (canvas.getContext) {\r\n"
    "    var ctx = canvas.getContext(\"2d\");\r\n";

}  // namespace

std::string HTML5Color(uint32_t Color) {
  char text[8];
  // Seven characters and the terminating null fill the buffer exactly: red 255, green 128, blue 0
  // gives #FF8000.
  std::snprintf(text, sizeof text, "#%02X%02X%02X", platform::GetRValue(Color), platform::GetGValue(Color),
                platform::GetBValue(Color));
  return text;
}

std::string HTML5Number(double Value) { return PDFFloatToStr(Value, 3); }

void TPDFPicasso::UseHTML5Model(platform::TStream* Target) {
  FHTML5Target = Target;
  FModel = TPDFPicassoModel::pmHTML5;
  HTML5Write(kHTML5Header);
}

void TPDFPicasso::FinishHTML5(int32_t Width, int32_t Height) {
  HTML5Write(
      "  }\r\n}\r\n</script>\r\n</head><body onload=\"RaderiPDFLibraryDraw()\">\r\n<canvas id=\"VUZCanvas\" width=\"" +
      std::to_string(Width) + "\" height=\"" + std::to_string(Height) + "\"></canvas>\r\n</body></html>");
}

void TPDFPicasso::HTML5Write(const std::string& Statement) {
  // Without a target, statements are dropped silently.
  if (FHTML5Target != nullptr && !Statement.empty()) FHTML5Target->WriteString(Statement);
}

void TPDFPicasso::HTML5FillStatements() {
  HTML5Write("ctx.fillStyle = \"" + HTML5Color(FFillColor) + "\";");
  HTML5Write("ctx.fill();");
}

}  // namespace pdf
