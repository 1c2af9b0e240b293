// Pictures and drawing objects of a DOCX part, in DrawingML: a picture in
// line with the text of its framed paragraph, a drawing object anchored to
// the page.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/office/docx_part_writer.h"
#include "platform/office/docx_xml.h"

namespace platform {

namespace {

constexpr const char* kNamespaceA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kNamespacePic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr const char* kShapeUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";

long long Emu(int64_t Twips) { return static_cast<long long>(Twips * kEmuPerTwip); }

void SetEmuSize(pugi::xml_node Node, int64_t Width, int64_t Height) {
  Node.append_attribute("cx") = Emu(std::max<int64_t>(Width, 0));
  Node.append_attribute("cy") = Emu(std::max<int64_t>(Height, 0));
}

void DrawingProperties(pugi::xml_node Parent, uint32_t Id, const std::string& Name) {
  pugi::xml_node Properties = Parent.append_child("wp:docPr");
  Properties.append_attribute("id") = Id;
  Properties.append_attribute("name") = Name.c_str();
}

void SolidFill(pugi::xml_node Parent, TColor Color) {
  Parent.append_child("a:solidFill").append_child("a:srgbClr").append_attribute("val") = DocxColor(Color).c_str();
}

const char* DashValue(TWordLineStyle Style) {
  switch (Style) {
    case TWordLineStyle::lsDash: return "dash";
    case TWordLineStyle::lsDot: return "sysDot";
    case TWordLineStyle::lsDashDot: return "dashDot";
    case TWordLineStyle::lsDashDotDot: return "sysDashDotDot";
    default: return "solid";
  }
}

void ShapeLine(const TWordShape& Shape, pugi::xml_node Properties) {
  pugi::xml_node Line = Properties.append_child("a:ln");
  if (Shape.Line == TWordLineStyle::lsNone) {
    Line.append_child("a:noFill");
    return;
  }
  // A pen of no width is drawn one pixel wide.
  Line.append_attribute("w") = Emu(std::max<int64_t>(Shape.LineWidth, 15));
  SolidFill(Line, Shape.LineColor);
  Line.append_child("a:prstDash").append_attribute("val") = DashValue(Shape.Line);
}

// Our writer gives a figure's brush colour as the fill's background, under a
// white foreground, for solid fills too: the background is the colour a
// solid fill shows, and a hatch draws the foreground's lines over it.
void ShapeFill(const TWordShape& Shape, pugi::xml_node Properties) {
  static constexpr const char* kHatches[] = {"horz", "vert", "dnDiag", "upDiag", "cross", "diagCross"};
  const bool Open = Shape.Kind == TWordShape::TKind::skLine || Shape.Kind == TWordShape::TKind::skPolyline;
  if (Shape.FillPattern == 0 || Open) {
    Properties.append_child("a:noFill");
  } else if (Shape.FillPattern >= 14 && Shape.FillPattern <= 19) {
    pugi::xml_node Pattern = Properties.append_child("a:pattFill");
    Pattern.append_attribute("prst") = kHatches[Shape.FillPattern - 14];
    Pattern.append_child("a:fgClr").append_child("a:srgbClr").append_attribute("val") =
        DocxColor(Shape.FillForeground).c_str();
    Pattern.append_child("a:bgClr").append_child("a:srgbClr").append_attribute("val") =
        DocxColor(Shape.FillBackground).c_str();
  } else {
    SolidFill(Properties, Shape.FillBackground);
  }
}

void ShapeGeometry(const TWordShape& Shape, pugi::xml_node Properties) {
  using K = TWordShape::TKind;
  if (Shape.Kind == K::skPolygon || Shape.Kind == K::skPolyline) {
    pugi::xml_node Path = Properties.append_child("a:custGeom").append_child("a:pathLst").append_child("a:path");
    Path.append_attribute("w") = Emu(std::max<int64_t>(std::llabs(Shape.Width), 1));
    Path.append_attribute("h") = Emu(std::max<int64_t>(std::llabs(Shape.Height), 1));
    for (size_t I = 0; I < Shape.Points.size(); ++I) {
      pugi::xml_node Point = Path.append_child(I == 0 ? "a:moveTo" : "a:lnTo").append_child("a:pt");
      Point.append_attribute("x") = Emu(Shape.Points[I].first);
      Point.append_attribute("y") = Emu(Shape.Points[I].second);
    }
    if (Shape.Kind == K::skPolygon) Path.append_child("a:close");
    return;
  }
  const char* Preset = "rect";
  if (Shape.Kind == K::skRoundRectangle) Preset = "roundRect";
  if (Shape.Kind == K::skEllipse) Preset = "ellipse";
  if (Shape.Kind == K::skLine) Preset = "line";
  pugi::xml_node Geometry = Properties.append_child("a:prstGeom");
  Geometry.append_attribute("prst") = Preset;
  Geometry.append_child("a:avLst");
}

}  // namespace

std::string DocxPictureName(const TWordPicture& Picture, size_t Index) {
  const char* Extension = "png";
  switch (Picture.Format) {
    case TWordPicture::TFormat::pfJPEG: Extension = "jpeg"; break;
    case TWordPicture::TFormat::pfEMF: Extension = "emf"; break;
    case TWordPicture::TFormat::pfWMF: Extension = "wmf"; break;
    case TWordPicture::TFormat::pfPNG: break;
  }
  return "media/image" + std::to_string(Index + 1) + "." + Extension;
}

std::string TDocxPartWriter::PictureRelationship(size_t Index) {
  const auto Found = FPictures.find(Index);
  if (Found != FPictures.end()) return Found->second;
  const std::string Id = AddRelationship(kRelationshipImage, DocxPictureName(FDocument.Pictures[Index], Index));
  FPictures[Index] = Id;
  return Id;
}

void TDocxPartWriter::WritePicture(size_t Index, pugi::xml_node Run) {
  if (Index >= FDocument.Pictures.size()) return;
  const TWordPicture& Picture = FDocument.Pictures[Index];
  const uint32_t Id = ++FIds.Drawing;
  const std::string Name = "Picture " + std::to_string(Id);
  pugi::xml_node Inline = Run.append_child("w:drawing").append_child("wp:inline");
  for (const char* Distance : {"distT", "distB", "distL", "distR"}) Inline.append_attribute(Distance) = 0;
  SetEmuSize(Inline.append_child("wp:extent"), Picture.Width, Picture.Height);
  DrawingProperties(Inline, Id, Name);
  pugi::xml_node Locks = Inline.append_child("wp:cNvGraphicFramePr").append_child("a:graphicFrameLocks");
  Locks.append_attribute("xmlns:a") = kNamespaceA;
  Locks.append_attribute("noChangeAspect") = 1;
  pugi::xml_node Graphic = Inline.append_child("a:graphic");
  Graphic.append_attribute("xmlns:a") = kNamespaceA;
  pugi::xml_node Data = Graphic.append_child("a:graphicData");
  Data.append_attribute("uri") = kNamespacePic;
  pugi::xml_node Pic = Data.append_child("pic:pic");
  Pic.append_attribute("xmlns:pic") = kNamespacePic;
  pugi::xml_node NonVisual = Pic.append_child("pic:nvPicPr");
  pugi::xml_node Properties = NonVisual.append_child("pic:cNvPr");
  Properties.append_attribute("id") = Id;
  Properties.append_attribute("name") = Name.c_str();
  NonVisual.append_child("pic:cNvPicPr");
  pugi::xml_node Fill = Pic.append_child("pic:blipFill");
  Fill.append_child("a:blip").append_attribute("r:embed") = PictureRelationship(Index).c_str();
  Fill.append_child("a:stretch").append_child("a:fillRect");
  pugi::xml_node Shape = Pic.append_child("pic:spPr");
  pugi::xml_node Transform = Shape.append_child("a:xfrm");
  pugi::xml_node Offset = Transform.append_child("a:off");
  Offset.append_attribute("x") = 0;
  Offset.append_attribute("y") = 0;
  SetEmuSize(Transform.append_child("a:ext"), Picture.Width, Picture.Height);
  pugi::xml_node Geometry = Shape.append_child("a:prstGeom");
  Geometry.append_attribute("prst") = "rect";
  Geometry.append_child("a:avLst");
}

void TDocxPartWriter::WriteShape(const TWordShape& Shape, pugi::xml_node Anchors) {
  using K = TWordShape::TKind;
  const uint32_t Id = ++FIds.Drawing;
  // A line may run up or to the left: its box is turned over to keep a
  // size of no less than zero.
  const int64_t Left = std::min(Shape.X, Shape.X + Shape.Width);
  const int64_t Top = std::min(Shape.Y, Shape.Y + Shape.Height);
  const int64_t Width = std::llabs(Shape.Width);
  const int64_t Height = std::llabs(Shape.Height);
  pugi::xml_node Run = Anchors.append_child("w:r");
  pugi::xml_node Anchor = Run.append_child("w:drawing").append_child("wp:anchor");
  for (const char* Distance : {"distT", "distB", "distL", "distR"}) Anchor.append_attribute(Distance) = 0;
  Anchor.append_attribute("simplePos") = 0;
  // Figures in their order, each above the one before; all but text boxes
  // behind the text, as a filled band under white text must be.
  Anchor.append_attribute("relativeHeight") = ++FShapeOrder;
  Anchor.append_attribute("behindDoc") = Shape.Kind == K::skTextBox ? 0 : 1;
  Anchor.append_attribute("locked") = 0;
  Anchor.append_attribute("layoutInCell") = 1;
  Anchor.append_attribute("allowOverlap") = 1;
  pugi::xml_node Simple = Anchor.append_child("wp:simplePos");
  Simple.append_attribute("x") = 0;
  Simple.append_attribute("y") = 0;
  for (const auto& [Axis, Offset] : {std::pair{"wp:positionH", Left}, std::pair{"wp:positionV", Top}}) {
    pugi::xml_node Position = Anchor.append_child(Axis);
    Position.append_attribute("relativeFrom") = "page";
    Position.append_child("wp:posOffset").text() = Emu(Offset);
  }
  SetEmuSize(Anchor.append_child("wp:extent"), Width, Height);
  Anchor.append_child("wp:wrapNone");
  DrawingProperties(Anchor, Id, "Shape " + std::to_string(Id));
  Anchor.append_child("wp:cNvGraphicFramePr");
  pugi::xml_node Graphic = Anchor.append_child("a:graphic");
  Graphic.append_attribute("xmlns:a") = kNamespaceA;
  pugi::xml_node Data = Graphic.append_child("a:graphicData");
  Data.append_attribute("uri") = kShapeUri;
  pugi::xml_node Wsp = Data.append_child("wps:wsp");
  Wsp.append_child("wps:cNvSpPr").append_attribute("txBox") = Shape.Kind == K::skTextBox ? 1 : 0;
  pugi::xml_node Properties = Wsp.append_child("wps:spPr");
  pugi::xml_node Transform = Properties.append_child("a:xfrm");
  if (Shape.Kind == K::skLine && Shape.Width < 0) Transform.append_attribute("flipH") = 1;
  if (Shape.Kind == K::skLine && Shape.Height < 0) Transform.append_attribute("flipV") = 1;
  pugi::xml_node Offset = Transform.append_child("a:off");
  Offset.append_attribute("x") = 0;
  Offset.append_attribute("y") = 0;
  SetEmuSize(Transform.append_child("a:ext"), Width, Height);
  ShapeGeometry(Shape, Properties);
  ShapeFill(Shape, Properties);
  ShapeLine(Shape, Properties);
  if (Shape.Kind == K::skTextBox) {
    pugi::xml_node Content = Wsp.append_child("wps:txbx").append_child("w:txbxContent");
    for (const TWordParagraph& Paragraph : Shape.Text) WriteParagraph(Paragraph, Content);
    if (Shape.Text.empty()) Content.append_child("w:p");
  }
  pugi::xml_node Body = Wsp.append_child("wps:bodyPr");
  for (const char* Inset : {"lIns", "tIns", "rIns", "bIns"}) Body.append_attribute(Inset) = Emu(Shape.TextMargin);
}

}  // namespace platform
