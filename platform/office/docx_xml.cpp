/*
 * Turns border and shading values of the document model into attributes of an element the caller
 * has created. Both functions choose a style word by a switch, write it as w:val through SetValue,
 * then add colours from DocxColor. Attributes are appended, not replaced, so an element must be
 * passed without them and only once.
 */
#include "platform/office/docx_xml.h"

#include <algorithm>

#include "platform/office/docx_part_writer.h"

namespace platform {

void WriteBorder(const TWordBorder& Border, pugi::xml_node Side) {
  const char* style = "single";
  switch (Border.Style) {
    case TWordLineStyle::lsDash: style = "dashed"; break;
    case TWordLineStyle::lsDot: style = "dotted"; break;
    case TWordLineStyle::lsDashDot: style = "dotDash"; break;
    case TWordLineStyle::lsDashDotDot: style = "dotDotDash"; break;
    case TWordLineStyle::lsNone: style = "nil"; break;
    case TWordLineStyle::lsSolid: break;
  }
  // Widths come in twips: 20 give 20 * 2 / 5 = 8 eighths, one point, while 0 is raised to 2. Even
  // a "nil" side gets its size, space and colour.
  SetValue(Side, style);
  // Eighths of a point, within the range the schema allows for lines.
  Side.append_attribute("w:sz") = static_cast<long long>(std::clamp<int64_t>(Border.Width * 2 / 5, 2, 96));
  // Points.
  Side.append_attribute("w:space") = static_cast<long long>(std::clamp<int64_t>(Border.Space / 20, 0, 31));
  Side.append_attribute("w:color") = DocxColor(Border.Color).c_str();
}

void WriteShading(const TWordShading& Shading, pugi::xml_node Shd) {
  const char* pattern = "clear";
  switch (Shading.Pattern) {
    case TWordPattern::wpSolid: pattern = "solid"; break;
    case TWordPattern::wpHorizontal: pattern = "horzStripe"; break;
    case TWordPattern::wpVertical: pattern = "vertStripe"; break;
    case TWordPattern::wpForwardDiagonal: pattern = "reverseDiagStripe"; break;
    case TWordPattern::wpBackwardDiagonal: pattern = "diagStripe"; break;
    case TWordPattern::wpCross: pattern = "horzCross"; break;
    case TWordPattern::wpDiagonalCross: pattern = "diagCross"; break;
    case TWordPattern::wpClear: break;
  }
  SetValue(Shd, pattern);
  Shd.append_attribute("w:color") = DocxColor(Shading.Color).c_str();
  // The temporary string lasts until the statement ends, so its pointer is still valid when
  // assigned.
  Shd.append_attribute("w:fill") = Shading.Background ? DocxColor(*Shading.Background).c_str() : "auto";
}

}  // namespace platform
