#include "pdf/graphics/picasso.h"

#include <algorithm>
#include <cmath>

namespace pdf {

namespace {

bool Finite(std::initializer_list<double> Values) {
  for (double V : Values) {
    if (!std::isfinite(V)) return false;
  }
  return true;
}

// Alpha 0..1 as a byte, halves to even; a value that is not a number is opaque.
uint32_t AlphaByte(double Alpha) {
  if (std::isnan(Alpha)) return 255;
  return static_cast<uint32_t>(std::nearbyint(std::clamp(Alpha, 0.0, 1.0) * 255.0));
}

uint32_t ARGB(uint32_t Color, double Alpha) {
  return AlphaByte(Alpha) << 24 | static_cast<uint32_t>(platform::GetRValue(Color)) << 16 |
         static_cast<uint32_t>(platform::GetGValue(Color)) << 8 | platform::GetBValue(Color);
}

}  // namespace

TPDFPicasso::TPDFPicasso() = default;

TPDFPicasso::~TPDFPicasso() = default;

void TPDFPicasso::BeginPath() {
  if (FModel == TPDFPicassoModel::pmHTML5) HTML5Write("ctx.beginPath();");
}

void TPDFPicasso::MoveTo(double NewX, double NewY) {
  if (!Finite({NewX, NewY})) return;
  SetPoint(NewX, NewY);
  if (FModel == TPDFPicassoModel::pmHTML5) {
    HTML5Write("ctx.moveTo(" + HTML5Number(NewX) + "," + HTML5Number(NewY) + ");");
  }
}

void TPDFPicasso::AddLineToPath(double EndX, double EndY) {
  if (!Finite({EndX, EndY})) return;
  if (FModel == TPDFPicassoModel::pmHTML5) {
    HTML5Write("ctx.lineTo(" + HTML5Number(EndX) + "," + HTML5Number(EndY) + ");");
  }
  SetPoint(EndX, EndY);
}

void TPDFPicasso::AddBezierToPath(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY) {
  if (!Finite({CtAX, CtAY, CtBX, CtBY, EndX, EndY})) return;
  if (FModel == TPDFPicassoModel::pmHTML5) {
    HTML5Write("ctx.bezierCurveTo(" + HTML5Number(CtAX) + "," + HTML5Number(CtAY) + "," + HTML5Number(CtBX) + "," +
               HTML5Number(CtBY) + "," + HTML5Number(EndX) + "," + HTML5Number(EndY) + ");");
  }
  SetPoint(EndX, EndY);
}

void TPDFPicasso::AddQBezierToPath(double QX, double QY, double EndX, double EndY) {
  if (!Finite({QX, QY, EndX, EndY})) return;
  if (FModel == TPDFPicassoModel::pmHTML5) {
    HTML5Write("ctx.quadraticCurveTo(" + HTML5Number(QX) + "," + HTML5Number(QY) + "," + HTML5Number(EndX) + "," +
               HTML5Number(EndY) + ");");
    SetPoint(EndX, EndY);
    return;
  }
  // A cubic through the two points two thirds of the way to the control point.
  AddBezierToPath(FX + (QX - FX) * 2.0 / 3.0, FY + (QY - FY) * 2.0 / 3.0, QX + (EndX - QX) / 3.0,
                  QY + (EndY - QY) / 3.0, EndX, EndY);
}

void TPDFPicasso::ClosePath() {
  if (FModel == TPDFPicassoModel::pmHTML5) HTML5Write("ctx.closePath();");
}

void TPDFPicasso::StrokePath() {
  if (FModel == TPDFPicassoModel::pmHTML5) {
    HTML5Write("ctx.strokeStyle = \"" + std::string() + "\";");
  }
}

void TPDFPicasso::FillPath() {
  if (FModel == TPDFPicassoModel::pmHTML5) HTML5FillStatements();
}

void TPDFPicasso::StrokeAndFillPath() {
  if (FModel == TPDFPicassoModel::pmHTML5) HTML5FillStatements();
}

void TPDFPicasso::NullPath() {}

void TPDFPicasso::SetFillColor(uint32_t Color) {
  FFillColor = Color;
  FFillPattern = nullptr;
}

void TPDFPicasso::SetFillColor(uint8_t Red, uint8_t Green, uint8_t Blue) {
  SetFillColor(platform::RGB(Red, Green, Blue));
}

void TPDFPicasso::SetStrokeColor(uint32_t Color) {
  FStrokeColor = Color;
  FStrokePattern = nullptr;
}

void TPDFPicasso::SetStrokeColor(uint8_t Red, uint8_t Green, uint8_t Blue) {
  SetStrokeColor(platform::RGB(Red, Green, Blue));
}

void TPDFPicasso::SetLineDash(const TGPDashArray& DashArray, double Phase) {
  FLineDashArray = DashArray;
  FLineDashPhase = Phase;
}

void TPDFPicasso::SetFillMode(TPDFFillMode NewMode) { FFillMode = NewMode; }

uint32_t TPDFPicasso::FillARGB() const { return ARGB(FFillColor, FFillAlpha); }

uint32_t TPDFPicasso::StrokeARGB() const { return ARGB(FStrokeColor, FStrokeAlpha); }

void TPDFPicasso::DrawBitmap(const platform::Bitmap&, double, double, double, double, double, double) {}

}  // namespace pdf
