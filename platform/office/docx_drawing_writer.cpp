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

// A twip is 1/1440 inch and an EMU 1/914400 inch, so 15 twips come to 9525. The sign is kept, as
// positions and path points may be negative.
long long Emu(int64_t Twips) { return static_cast<long long>(Twips * kEmuPerTwip); }

// Negative sizes become 0, because DrawingML extents may not be below zero. Positions do not pass
// through here.
void SetEmuSize(pugi::xml_node Node, int64_t Width, int64_t Height) {
  Node.append_attribute("cx") = Emu(std::max<int64_t>(Width, 0));
  Node.append_attribute("cy") = Emu(std::max<int64_t>(Height, 0));
}

void DrawingProperties(pugi::xml_node Parent, uint32_t Id, const std::string& Name) {
  pugi::xml_node properties = Parent.append_child("wp:docPr");
  properties.append_attribute("id") = Id;
  properties.append_attribute("name") = Name.c_str();
}

// The color string is a temporary that lives to the end of the statement; pugixml copies the
// value, so nothing dangles.
void SolidFill(pugi::xml_node Parent, TColor Color) {
  Parent.append_child("a:solidFill").append_child("a:srgbClr").append_attribute("val") = DocxColor(Color).c_str();
}

// A style without a dash pattern of its own comes out solid. ShapeLine returns before this call
// for lsNone, so that style does not turn into a solid line here.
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
  pugi::xml_node line = Properties.append_child("a:ln");
  if (Shape.Line == TWordLineStyle::lsNone) {
    // No outline is stated outright, and width, color and dash are left out with it.
    line.append_child("a:noFill");
    return;
  }
  // A pen of no width is drawn one pixel wide.
  line.append_attribute("w") = Emu(std::max<int64_t>(Shape.LineWidth, 15));
  // The fill goes in before the dash: the schema fixes the order of the children of a:ln, and
  // pugixml keeps the order of the calls.
  SolidFill(line, Shape.LineColor);
  line.append_child("a:prstDash").append_attribute("val") = DashValue(Shape.Line);
}

// Our writer gives a figure's brush colour as the fill's background, under a
// white foreground, for solid fills too: the background is the colour a
// solid fill shows, and a hatch draws the foreground's lines over it.
void ShapeFill(const TWordShape& Shape, pugi::xml_node Properties) {
  // Indexed by the fill pattern less 14, so the order must stay as it is: pattern 16 takes entry
  // 2, "dnDiag".
  static constexpr const char* kHatches[] = {"horz", "vert", "dnDiag", "upDiag", "cross", "diagCross"};
  // Lines and polylines enclose no area, so they get no fill whatever pattern the shape carries.
  const bool open = Shape.Kind == TWordShape::TKind::skLine || Shape.Kind == TWordShape::TKind::skPolyline;
  if (Shape.FillPattern == 0 || open) {
    Properties.append_child("a:noFill");
  } else if (Shape.FillPattern >= 14 && Shape.FillPattern <= 19) {
    pugi::xml_node pattern = Properties.append_child("a:pattFill");
    pattern.append_attribute("prst") = kHatches[Shape.FillPattern - 14];
    pattern.append_child("a:fgClr").append_child("a:srgbClr").append_attribute("val") = DocxColor(Shape.FillForeground)
                                                                                            .c_str();
    pattern.append_child("a:bgClr").append_child("a:srgbClr").append_attribute("val") = DocxColor(Shape.FillBackground)
                                                                                            .c_str();
  } else {
    // Every pattern other than 0 and 14 to 19 lands here and is painted as a plain fill.
    SolidFill(Properties, Shape.FillBackground);
  }
}

// Polygons and polylines become a custom path; the other kinds are named as a DrawingML preset.
void ShapeGeometry(const TWordShape& Shape, pugi::xml_node Properties) {
  using K = TWordShape::TKind;
  if (Shape.Kind == K::skPolygon || Shape.Kind == K::skPolyline) {
    pugi::xml_node path = Properties.append_child("a:custGeom").append_child("a:pathLst").append_child("a:path");
    // The path's width and height set its own coordinate space, which is stretched over the
    // shape's box. Taking them from the same size as the box keeps points at true scale. At least
    // one twip is written, so a flat polyline with height 0 still has a usable space.
    path.append_attribute("w") = Emu(std::max<int64_t>(std::llabs(Shape.Width), 1));
    path.append_attribute("h") = Emu(std::max<int64_t>(std::llabs(Shape.Height), 1));
    for (size_t i = 0; i < Shape.Points.size(); ++i) {
      pugi::xml_node point = path.append_child(i == 0 ? "a:moveTo" : "a:lnTo").append_child("a:pt");
      // Points are written unshifted, so they must be relative to the top left corner of the box,
      // not to the page.
      point.append_attribute("x") = Emu(Shape.Points[i].first);
      point.append_attribute("y") = Emu(Shape.Points[i].second);
    }
    // Closing draws the edge from the last point back to the first, so the list need not repeat
    // it; a polyline stays open.
    if (Shape.Kind == K::skPolygon) path.append_child("a:close");
    return;
  }
  // Stands for rectangles, text boxes and any kind not named below.
  const char* preset = "rect";
  if (Shape.Kind == K::skRoundRectangle) preset = "roundRect";
  if (Shape.Kind == K::skEllipse) preset = "ellipse";
  if (Shape.Kind == K::skLine) preset = "line";
  pugi::xml_node geometry = Properties.append_child("a:prstGeom");
  geometry.append_attribute("prst") = preset;
  // An empty list keeps the preset's default adjustments, such as the corner radius of roundRect.
  geometry.append_child("a:avLst");
}

}  // namespace

// Gives the relationship target of a picture. File numbers start at 1: index 0 in PNG gives
// "media/image1.png". The index alone keeps the names apart, whatever the format.
std::string DocxPictureName(const TWordPicture& Picture, size_t Index) {
  const char* extension = "png";
  switch (Picture.Format) {
    case TWordPicture::TFormat::pfJPEG: extension = "jpeg"; break;
    case TWordPicture::TFormat::pfEMF: extension = "emf"; break;
    case TWordPicture::TFormat::pfWMF: extension = "wmf"; break;
    case TWordPicture::TFormat::pfPNG: break;
  }
  return "media/image" + std::to_string(Index + 1) + "." + extension;
}

std::string TDocxPartWriter::PictureRelationship(size_t Index) {
  // A picture marked as the same as another uses that one's file: if picture 4 has SameAs 1, both
  // refer to image2 through one relationship. The link is followed one step, so it must lead
  // straight to the picture whose file is wanted.
  const size_t part = FDocument.Pictures[Index].SameAs.value_or(Index);
  const auto found = FPictures.find(part);
  // Repeated uses share the id handed out at the first, so the part gets no second relationship to
  // the same file.
  if (found != FPictures.end()) return found->second;
  const std::string id = AddRelationship(kRelationshipImage, DocxPictureName(FDocument.Pictures[part], part));
  FPictures[part] = id;
  return id;
}

void TDocxPartWriter::WritePicture(size_t Index, pugi::xml_node Run) {
  // An index past the list writes nothing and uses up no id.
  if (Index >= FDocument.Pictures.size()) return;
  const TWordPicture& picture = FDocument.Pictures[Index];
  // Placed pictures and shapes count on the same counter, which keeps the drawing ids distinct.
  const uint32_t id = ++FIds.Drawing;
  pugi::xml_node inlined = Run.append_child("w:drawing").append_child("wp:inline");
  for (const char* distance : {"distT", "distB", "distL", "distR"}) inlined.append_attribute(distance) = 0;
  // The extent has to precede the properties and graphic that PictureGraphic appends.
  SetEmuSize(inlined.append_child("wp:extent"), picture.Width, picture.Height);
  PictureGraphic(Index, id, inlined);
}

void TDocxPartWriter::WritePlacedPicture(const TPlacedPicture& Placed, pugi::xml_node Anchors) {
  if (Placed.Index >= FDocument.Pictures.size()) return;
  const TWordPicture& picture = FDocument.Pictures[Placed.Index];
  const uint32_t id = ++FIds.Drawing;
  // Behind the text, as the page's other drawing objects are.
  pugi::xml_node anchor = PageAnchor(Placed.X, Placed.Y, picture.Width, picture.Height, true, Anchors);
  // PageAnchor stops after the wrapping element, just where the properties that PictureGraphic
  // writes first must follow.
  PictureGraphic(Placed.Index, id, anchor);
}

// Starts a drawing in a run of its own and returns the unfinished anchor: the caller must still
// append the drawing properties, the frame properties and the graphic, in that order.
pugi::xml_node TDocxPartWriter::PageAnchor(int64_t X, int64_t Y, int64_t Width, int64_t Height, bool Behind,
                                           pugi::xml_node Anchors) {
  pugi::xml_node run = Anchors.append_child("w:r");
  pugi::xml_node anchor = run.append_child("w:drawing").append_child("wp:anchor");
  for (const char* distance : {"distT", "distB", "distL", "distR"}) anchor.append_attribute(distance) = 0;
  anchor.append_attribute("simplePos") = 0;
  // Objects in their order, each above the one before.
  anchor.append_attribute("relativeHeight") = ++FShapeOrder;
  anchor.append_attribute("behindDoc") = Behind ? 1 : 0;
  anchor.append_attribute("locked") = 0;
  anchor.append_attribute("layoutInCell") = 1;
  anchor.append_attribute("allowOverlap") = 1;
  // The schema demands this element even though the simplePos attribute above is 0, which tells
  // the reader to ignore it and use the two positions below.
  pugi::xml_node simple = anchor.append_child("wp:simplePos");
  simple.append_attribute("x") = 0;
  simple.append_attribute("y") = 0;
  for (const auto& [axis, offset] : {std::pair{"wp:positionH", X}, std::pair{"wp:positionV", Y}}) {
    pugi::xml_node position = anchor.append_child(axis);
    position.append_attribute("relativeFrom") = "page";
    // Measured from the page's edge, not the margin: an X of 1440 twips gives 914400, one inch
    // from the left.
    position.append_child("wp:posOffset").text() = Emu(offset);
  }
  SetEmuSize(anchor.append_child("wp:extent"), Width, Height);
  // Text runs on as if the object were not there, so placing it does not move the layout.
  anchor.append_child("wp:wrapNone");
  return anchor;
}

// Writes the part that inline and anchored pictures have in common, appending to either container.
// The caller must have written the extent already, and for an anchor also the positions and
// wrapping.
void TDocxPartWriter::PictureGraphic(size_t Index, uint32_t Id, pugi::xml_node Drawing) {
  const TWordPicture& picture = FDocument.Pictures[Index];
  const std::string name = "Picture " + std::to_string(Id);
  DrawingProperties(Drawing, Id, name);
  pugi::xml_node locks = Drawing.append_child("wp:cNvGraphicFramePr").append_child("a:graphicFrameLocks");
  locks.append_attribute("xmlns:a") = kNamespaceA;
  locks.append_attribute("noChangeAspect") = 1;
  pugi::xml_node graphic = Drawing.append_child("a:graphic");
  // Declared again because the locks above are in a sibling element, whose declaration does not
  // reach here.
  graphic.append_attribute("xmlns:a") = kNamespaceA;
  pugi::xml_node data = graphic.append_child("a:graphicData");
  // Names the kind of content that follows and must agree with the pic:pic element.
  data.append_attribute("uri") = kNamespacePic;
  pugi::xml_node pic = data.append_child("pic:pic");
  pic.append_attribute("xmlns:pic") = kNamespacePic;
  pugi::xml_node nonVisual = pic.append_child("pic:nvPicPr");
  pugi::xml_node properties = nonVisual.append_child("pic:cNvPr");
  properties.append_attribute("id") = Id;
  properties.append_attribute("name") = name.c_str();
  nonVisual.append_child("pic:cNvPicPr");
  pugi::xml_node fill = pic.append_child("pic:blipFill");
  // The first use of a picture in the part creates its relationship here. The r prefix is not
  // declared in this subtree, so an ancestor has to declare it.
  fill.append_child("a:blip").append_attribute("r:embed") = PictureRelationship(Index).c_str();
  fill.append_child("a:stretch").append_child("a:fillRect");
  pugi::xml_node shape = pic.append_child("pic:spPr");
  pugi::xml_node transform = shape.append_child("a:xfrm");
  pugi::xml_node offset = transform.append_child("a:off");
  offset.append_attribute("x") = 0;
  offset.append_attribute("y") = 0;
  // The same size as the extent written by the caller, so frame and picture agree.
  SetEmuSize(transform.append_child("a:ext"), picture.Width, picture.Height);
  pugi::xml_node geometry = shape.append_child("a:prstGeom");
  geometry.append_attribute("prst") = "rect";
  geometry.append_child("a:avLst");
}

void TDocxPartWriter::WriteShape(const TWordShape& Shape, pugi::xml_node Anchors) {
  using K = TWordShape::TKind;
  const uint32_t id = ++FIds.Drawing;
  // A line may run up or to the left: its box is turned over to keep a
  // size of no less than zero.
  const int64_t left = std::min(Shape.X, Shape.X + Shape.Width);
  // With Y 500 and Height -200 the box starts at 300 and is 200 high.
  const int64_t top = std::min(Shape.Y, Shape.Y + Shape.Height);
  const int64_t width = std::llabs(Shape.Width);
  const int64_t height = std::llabs(Shape.Height);
  // All figures but text boxes behind the text, as a filled band under
  // white text must be.
  pugi::xml_node anchor = PageAnchor(left, top, width, height, Shape.Kind != K::skTextBox, Anchors);
  DrawingProperties(anchor, id, "Shape " + std::to_string(id));
  anchor.append_child("wp:cNvGraphicFramePr");
  pugi::xml_node graphic = anchor.append_child("a:graphic");
  graphic.append_attribute("xmlns:a") = kNamespaceA;
  pugi::xml_node data = graphic.append_child("a:graphicData");
  data.append_attribute("uri") = kShapeUri;
  pugi::xml_node wsp = data.append_child("wps:wsp");
  wsp.append_child("wps:cNvSpPr").append_attribute("txBox") = Shape.Kind == K::skTextBox ? 1 : 0;
  pugi::xml_node properties = wsp.append_child("wps:spPr");
  pugi::xml_node transform = properties.append_child("a:xfrm");
  // The box has lost the line's direction; the flips restore it. The preset runs from top left to
  // bottom right, so a line with Width 300 and Height -200 gets flipV and rises from bottom left
  // to top right.
  if (Shape.Kind == K::skLine && Shape.Width < 0) transform.append_attribute("flipH") = 1;
  if (Shape.Kind == K::skLine && Shape.Height < 0) transform.append_attribute("flipV") = 1;
  pugi::xml_node offset = transform.append_child("a:off");
  offset.append_attribute("x") = 0;
  offset.append_attribute("y") = 0;
  SetEmuSize(transform.append_child("a:ext"), width, height);
  // Geometry, fill and outline follow the transform in the order the schema sets for shape
  // properties; do not reorder these calls.
  ShapeGeometry(Shape, properties);
  ShapeFill(Shape, properties);
  ShapeLine(Shape, properties);
  if (Shape.Kind == K::skTextBox) {
    pugi::xml_node content = wsp.append_child("wps:txbx").append_child("w:txbxContent");
    for (const TWordParagraph& paragraph : Shape.Text) WriteParagraph(paragraph, content);
    // Text box content needs at least one block element, so a box without text gets an empty
    // paragraph.
    if (Shape.Text.empty()) content.append_child("w:p");
  }
  // The schema requires body properties in every shape, with text or without, and as the last
  // child here. Writing all four insets replaces the format's defaults, which are not zero.
  pugi::xml_node body = wsp.append_child("wps:bodyPr");
  for (const char* inset : {"lIns", "tIns", "rIns", "bIns"}) body.append_attribute(inset) = Emu(Shape.TextMargin);
}

}  // namespace platform
