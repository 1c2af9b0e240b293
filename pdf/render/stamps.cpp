// The stamp drawings are generated from a small stroke alphabet rather than
// stored: each letter is a list of strokes on a 4 x 6 grid, and each stroke
// is filled as a quadrilateral so that the content needs no stroking state.
#include "pdf/render/stamps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace pdf {

namespace {

// One entry of the stamp table. It holds no coordinates: WriteDrawing derives the frame from Width
// and Height and scales the text in Lines to fit inside it.
struct TStampDesign {
  const char* Name;
  std::vector<std::string_view> Lines;
  // A whole rg operator line, written to the content as it stands.
  const char* Color;
  // The size covers frame and shadow together, not the frame alone.
  double Width;
  double Height;
};

constexpr const char* kGreen = "0.25 0.95 0.00 rg";
constexpr const char* kBlue = "0.00 0.50 1.00 rg";
constexpr const char* kRed = "1.00 0.00 0.00 rg";
constexpr const char* kShadow = "0.80 0.80 0.80 rg";
constexpr const char* kIdentity = "1.00000 0.00000 0.00000 1.00000 0.0000 0.0000 cm";

// In the order in which names are compared.
const std::vector<TStampDesign>& Designs() {
  // Built once and kept for the life of the program, so the reference FindDesign hands out stays
  // valid.
  static const std::vector<TStampDesign> kDesigns = {
      {"Approved", {"APPROVED"}, kGreen, 120, 32},
      {"Experimental", {"EXPERIMENTAL"}, kBlue, 120, 32},
      {"NotApproved", {"NOT", "APPROVED"}, kRed, 290, 358},
      {"AsIs", {"AS IS"}, kRed, 120, 32},
      {"Expired", {"EXPIRED"}, kRed, 120, 32},
      {"NotForPublicRelease", {"NOT FOR", "PUBLIC RELEASE"}, kRed, 120, 32},
      {"Confidential", {"CONFIDENTIAL"}, kRed, 120, 32},
      {"Final", {"FINAL"}, kRed, 120, 32},
      {"Sold", {"SOLD"}, kBlue, 120, 32},
      {"Departmental", {"DEPARTMENTAL"}, kBlue, 120, 32},
      {"ForComment", {"FOR COMMENT"}, kGreen, 120, 32},
      {"TopSecret", {"TOP SECRET"}, kRed, 120, 32},
      {"Draft", {"DRAFT"}, kRed, 120, 32},
      {"ForPublicRelease", {"FOR PUBLIC", "RELEASE"}, kGreen, 120, 32},
  };
  return kDesigns;
}

// Strokes of a letter: four hexadecimal digits each, x1 y1 x2 y2 in half
// grid units (x 0..8, y 0..c).
std::string_view LetterStrokes(char C) {
  // For T, 0c8c is the bar from (0, 12) to (8, 12) and 4c40 the stem from (4, 12) down to (4, 0),
  // in half units.
  switch (C) {
    case 'A': return "004c4c801474";
    case 'B': return "000c0c6c6c8a8a88886606666684848282606000";
    case 'C': return "8c2c2c0a0a0202202080";
    case 'D': return "000c0c6c6c8a8a8282606000";
    case 'E': return "000c0c8c06660080";
    case 'F': return "000c0c8c0666";
    case 'I': return "404c2c6c2060";
    case 'L': return "0c000080";
    case 'M': return "000c0c46468c8c80";
    case 'N': return "000c0c80808c";
    case 'O': return "2002020a0a2c2c6c6c8a8a8282606020";
    case 'P': return "000c0c6c6c8a8a8888666606";
    case 'R': return "000c0c6c6c8a8a88886666064680";
    case 'S': return "8c2c2c0a0a0808262666668484828260606000";
    case 'T': return "0c8c4c40";
    case 'U': return "0c02022020606082828c";
    case 'X': return "008c0c80";
    default: return {};
  }
}

// Takes lower-case digits only, so the stroke strings must be written that way: 'c' gives 12.
int HexDigit(char C) { return C <= '9' ? C - '0' : C - 'a' + 10; }

// Appends operators to a string owned by the caller, which must outlive the writer.
class TStampWriter {
 public:
  explicit TStampWriter(std::string& Out) : FOut(Out) {}

  void Line(std::string_view Text) {
    FOut += Text;
    FOut += "\r\n";
  }

  void Point(double X, double Y, const char* Op) {
    Number(X);
    FOut += ' ';
    Number(Y);
    FOut += ' ';
    FOut += Op;
    FOut += "\r\n";
  }

  void Curve(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
    for (double v : {X1, Y1, X2, Y2, X3, Y3}) {
      Number(v);
      FOut += ' ';
    }
    FOut += "c\r\n";
  }

  // A closed rounded rectangle, counter-clockwise from the bottom edge.
  void RoundedRect(double L, double B, double R, double T, double Radius) {
    // Distance of the control points from the ends of each corner curve, which makes it come close
    // to a quarter circle: about 3.31 for a radius of 6.
    const double k = Radius * 0.5523;
    Point(L + Radius, B, "m");
    Point(R - Radius, B, "l");
    Curve(R - Radius + k, B, R, B + Radius - k, R, B + Radius);
    Point(R, T - Radius, "l");
    Curve(R, T - Radius + k, R - Radius + k, T, R - Radius, T);
    Point(L + Radius, T, "l");
    Curve(L + Radius - k, T, L, T - Radius + k, L, T - Radius);
    Point(L, B + Radius, "l");
    Curve(L, B + Radius - k, L + Radius - k, B, L + Radius, B);
    Line("h");
  }

  // The stroke from (X1, Y1) to (X2, Y2) as a filled quadrilateral of the
  // given thickness, lengthened by half of it at both ends.
  void Stroke(double X1, double Y1, double X2, double Y2, double Thickness) {
    const double length = std::hypot(X2 - X1, Y2 - Y1);
    // A stroke without length has no direction, and the division below would be by zero.
    if (length <= 0) return;
    // Half the thickness along the stroke. The same pair turned by a right angle, (-dy, dx), gives
    // the sideways offset: from (0, 0) to (10, 0) at thickness 2 the corners are (-1, 1), (11, 1),
    // (11, -1) and (-1, -1).
    const double dx = (X2 - X1) / length * Thickness / 2;
    const double dy = (Y2 - Y1) / length * Thickness / 2;
    X1 -= dx, Y1 -= dy, X2 += dx, Y2 += dy;
    Point(X1 - dy, Y1 + dx, "m");
    Point(X2 - dy, Y2 + dx, "l");
    Point(X2 + dy, Y2 - dx, "l");
    Point(X1 + dy, Y1 - dx, "l");
    Line("h");
    // Each stroke is filled by itself. Under the even-odd rule, strokes crossing within one path
    // would cut holes in each other.
    Line("f*");
  }

 private:
  void Number(double Value) {
    char buffer[32];
    // Fixed notation with a decimal point whatever the locale, as content text needs. No
    // terminator is written, hence the append by range.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::fixed, 2);
    FOut.append(buffer, result.ptr);
  }

  std::string& FOut;
};

constexpr double kLetterAdvance = 5;  // grid units: four for the letter, one gap
constexpr double kLineGap = 3;

// The frame and lettering of Design, moved by (DX, DY).
void WriteDrawing(TStampWriter& W, const TStampDesign& Design, double DX, double DY) {
  // The 2 units kept free below and on the right are where the shadow, drawn at (2, -2), comes
  // out: for 120 x 32 the frame spans 0..118 by 2..32 and its shadow 2..120 by 0..30.
  const double left = DX, bottom = DY + 2, right = DX + Design.Width - 2, top = DY + Design.Height;
  const double radius = std::min(6.0, (top - bottom) / 4);
  W.RoundedRect(left, bottom, right, top, radius);
  // Both rectangles run the same way round and stay in one path, so it takes the even-odd f* to
  // leave the inside empty and paint just a border 2 units wide.
  W.RoundedRect(left + 2, bottom + 2, right - 2, top - 2, radius - 1);
  W.Line("f*");

  size_t longest = 0;
  for (std::string_view line : Design.Lines) longest = std::max(longest, line.size());
  const double lines = static_cast<double>(Design.Lines.size());
  // The last letter has no gap after it, hence the 1 taken off.
  const double gridWidth = kLetterAdvance * static_cast<double>(longest) - 1;
  const double gridHeight = 6 * lines + kLineGap * (lines - 1);
  const double areaLeft = left + 6, areaRight = right - 6, areaBottom = bottom + 6, areaTop = top - 6;
  // The tighter direction decides. FINAL in a 120 x 32 stamp has 106 / 24 across and 18 / 6
  // upwards, so the scale is 3; NOT FOR over PUBLIC RELEASE gets 18 / 15 = 1.2.
  const double scale = std::min((areaRight - areaLeft) / gridWidth, (areaTop - areaBottom) / gridHeight);
  const double thickness = 0.9 * scale;
  // Foot of the first line, with the block of lines centred in height. In the two-line example it
  // is 17 + 9 - 7.2 = 18.8, and the second line then stands at 8, the bottom of the area.
  double baseline = (areaBottom + areaTop) / 2 + gridHeight * scale / 2 - 6 * scale;
  for (std::string_view line : Design.Lines) {
    // Each line is centred by its own length, though all share the scale set by the longest.
    double x = (areaLeft + areaRight) / 2 - (kLetterAdvance * static_cast<double>(line.size()) - 1) * scale / 2;
    for (char c : line) {
      const std::string_view strokes = LetterStrokes(c);
      for (size_t i = 0; i + 4 <= strokes.size(); i += 4) {
        // Digits count half grid units, hence the division by 2.
        const auto at = [&](size_t k) { return HexDigit(strokes[i + k]) * scale / 2; };
        W.Stroke(x + at(0), baseline + at(1), x + at(2), baseline + at(3), thickness);
      }
      // A space has no strokes and shows only as this advance.
      x += kLetterAdvance * scale;
    }
    baseline -= (6 + kLineGap) * scale;
  }
}

const TStampDesign& FindDesign(const std::string& Name) {
  const std::vector<TStampDesign>& designs = Designs();
  for (const TStampDesign& design : designs) {
    if (Name == design.Name) return design;
  }
  for (const TStampDesign& design : designs) {
    if (std::string_view(design.Name) == "Draft") return design;
  }
  return designs.front();
}

}  // namespace

// The shadow is written first because later fills paint over earlier ones. Each colour line holds
// for the whole drawing after it, since WriteDrawing sets no colour.
std::string GetStampAppearance(const std::string& Name) {
  const TStampDesign& design = FindDesign(Name);
  std::string content;
  TStampWriter writer(content);
  writer.Line(kIdentity);
  writer.Line(kShadow);
  WriteDrawing(writer, design, 2, -2);
  writer.Line(design.Color);
  WriteDrawing(writer, design, 0, 0);
  return content;
}

}  // namespace pdf
