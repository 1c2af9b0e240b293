#include "platform/office/docx_xml.h"

#include <algorithm>

#include "platform/office/docx_part_writer.h"

namespace platform {

void WriteBorder(const TWordBorder& Border, pugi::xml_node Side) {
  const char* Style = "single";
  switch (Border.Style) {
    case TWordLineStyle::lsDash: Style = "dashed"; break;
    case TWordLineStyle::lsDot: Style = "dotted"; break;
    case TWordLineStyle::lsDashDot: Style = "dotDash"; break;
    case TWordLineStyle::lsDashDotDot: Style = "dotDotDash"; break;
    case TWordLineStyle::lsNone: Style = "nil"; break;
    case TWordLineStyle::lsSolid: break;
  }
  SetValue(Side, Style);
  // Eighths of a point, within the range the schema allows for lines.
  Side.append_attribute("w:sz") = static_cast<long long>(std::clamp<int64_t>(Border.Width * 2 / 5, 2, 96));
  // Points.
  Side.append_attribute("w:space") = static_cast<long long>(std::clamp<int64_t>(Border.Space / 20, 0, 31));
  Side.append_attribute("w:color") = DocxColor(Border.Color).c_str();
}

void WriteShading(const TWordShading& Shading, pugi::xml_node Shd) {
  const char* Pattern = "clear";
  switch (Shading.Pattern) {
    case TWordPattern::wpSolid: Pattern = "solid"; break;
    case TWordPattern::wpHorizontal: Pattern = "horzStripe"; break;
    case TWordPattern::wpVertical: Pattern = "vertStripe"; break;
    case TWordPattern::wpForwardDiagonal: Pattern = "reverseDiagStripe"; break;
    case TWordPattern::wpBackwardDiagonal: Pattern = "diagStripe"; break;
    case TWordPattern::wpCross: Pattern = "horzCross"; break;
    case TWordPattern::wpDiagonalCross: Pattern = "diagCross"; break;
    case TWordPattern::wpClear: break;
  }
  SetValue(Shd, Pattern);
  Shd.append_attribute("w:color") = DocxColor(Shading.Color).c_str();
  Shd.append_attribute("w:fill") = Shading.Background ? DocxColor(*Shading.Background).c_str() : "auto";
}

}  // namespace platform
