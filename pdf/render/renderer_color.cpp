// Colour operators: colour spaces named by resources, colours from operands,
// patterns and shadings. Spaces that need an object (Separation, DeviceN, Lab,
// Indexed) are read once per colour-space array and named by their family and
// their index in the renderer's list, so that the name alone travels in the
// graphics state.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "pdf/core/numbers.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/stream_use.h"
#include "pdf/render/cell_image_sink.h"
#include "pdf/render/page_drawing.h"
#include "pdf/render/renderer_run.h"

namespace pdf {

namespace {

// Plain "Pattern" means that no pattern is chosen yet; "Pattern:" followed by a name is what
// DispatchColor stores once one is. Both have to match, so that a second scn can replace the first
// one's pattern.
bool IsPatternSpace(const std::string& Space) { return Space == "Pattern" || Space.rfind("Pattern:", 0) == 0; }

// The index a space name carries after Family, when it is one below Count.
bool HandleOf(const std::string& Space, std::string_view Family, size_t Count, size_t& Index) {
  // At least one character must follow the family, so a bare "Separation" carries no index.
  if (Space.size() <= Family.size() || Space.compare(0, Family.size(), Family) != 0) return false;
  const char* first = Space.data() + Family.size();
  const char* last = Space.data() + Space.size();
  const auto [end, error] = std::from_chars(first, last, Index);
  // The digits must run to the very end: "Lab12" gives 12 if the list has more than twelve
  // entries, while "Lab1x", "Lab-1" and a number too large for size_t all fail.
  return error == std::errc() && end == last && Index < Count;
}

// The part of a tiling pattern's cell that one tile shows, in pattern units:
// one step, or the box where that is smaller.
void CellSize(const RADOPattern& Pattern, double& Width, double& Height) {
  // A step of 10 with a box 8 wide gives 8, and a step of 5 gives 5. The result can be zero or
  // negative, which TileResolution checks for.
  Width = std::min(Pattern.GetStep(0), Pattern.GetBBox(2) - Pattern.GetBBox(0));
  Height = std::min(Pattern.GetStep(1), Pattern.GetBBox(3) - Pattern.GetBBox(1));
}

// A number as PostScript colour operators take it, with its blank.
std::string EPSNumber(double Value) { return PDFFloatToStr(Value, 3) + " "; }

// NaN fails the comparison and becomes 0, like a negative value.
double Clamp01(double Value) { return Value >= 0 ? std::min(Value, 1.0) : 0.0; }

TPDFCMYKColor Clamped(const TPDFCMYKColor& C) {
  return {Clamp01(C.Cyan), Clamp01(C.Magenta), Clamp01(C.Yellow), Clamp01(C.Black)};
}

}  // namespace

// Name comes with its slash. The device names and Pattern are settled before the resources are
// looked at, so a resource entry of the same name does not replace them. What cannot be resolved
// becomes DeviceRGB, so callers always get a usable name.
std::string TPDFRenderer::ResolveColorSpace(const TRun& Run, std::string_view Name) {
  if (Name == "/DeviceRGB" || Name == "/DeviceGray" || Name == "/DeviceCMYK" || Name == "/Pattern") {
    return std::string(Name.substr(1));
  }
  TPDFDictionary* spaces = ResourceDict(Run, "ColorSpace");
  if (spaces == nullptr || Name.size() < 2 || Name[0] != '/') return "DeviceRGB";
  const std::string resName(Name.substr(1));
  return ResolveColorSpaceValue(Follow(spaces->FindValueByKeyName(resName, false)), resName, 0);
}

// Depth is 0 for the space an operator names and higher for an alternate or an Indexed base.
// Pattern is accepted by name only at depth 0, and deeper down it turns into DeviceRGB.
std::string TPDFRenderer::ResolveColorSpaceValue(TPDFObject* Value, const std::string& ResName, int32_t Depth) {
  if (TPDFName* name = NameOf(Value)) {
    const std::string& n = name->Name();
    if (n == "DeviceRGB" || n == "DeviceGray" || n == "DeviceCMYK") return n;
    return Depth == 0 && n == "Pattern" ? n : "DeviceRGB";
  }
  TPDFArray* array = ArrayOf(Value);
  TPDFName* family = array != nullptr ? NameOf(Follow(array->GetItem(0))) : nullptr;
  if (family == nullptr) return "DeviceRGB";
  const std::string& f = family->Name();
  // The profile's data is not read here: a device space stands in for it, by the Alternate's name
  // first and by the component count N otherwise. An Alternate that is an array is passed over, so
  // N decides; a missing N gives DeviceRGB.
  if (f == "ICCBased") {
    TPDFStream* profile = StreamOf(Follow(array->GetItem(1)));
    if (profile == nullptr) return "DeviceRGB";
    if (TPDFName* alternate = NameOf(Follow(profile->Dictionary()->FindValueByKeyName("Alternate", false)))) {
      return ResolveColorSpaceValue(alternate, ResName, Depth + 1);
    }
    TPDFNumeric* n = NumericOf(Follow(profile->Dictionary()->FindValueByKeyName("N", false)));
    const int32_t components = n != nullptr ? n->AsInteger() : 0;
    if (components == 1) return "DeviceGray";
    if (components == 4) return "DeviceCMYK";
    return "DeviceRGB";
  }
  if (f == "CalGray") return "DeviceGray";
  if (f == "Pattern") return Depth == 0 ? "Pattern" : "DeviceRGB";
  if (f != "Separation" && f != "DeviceN" && f != "Lab" && f != "Indexed") return "DeviceRGB";
  // The array object is the key, not the resource name, so one array reached under two names is
  // loaded once and keeps the name it was first loaded with.
  if (const auto known = FColorSpaceNames.find(array); known != FColorSpaceNames.end()) return known->second;
  // Once the limit is reached, further arrays read as DeviceRGB, while those already known still
  // resolve through the lookup above.
  if (FColorSpaceNames.size() >= kMaxColorSpaces) return "DeviceRGB";
  if (f == "Separation") {
    auto space = std::make_unique<TPDFSeparationColorSpace>(FColorManager);
    // The lookup callback has to be set before LoadFromArray, so that references inside the array
    // can be followed while it loads.
    space->OnFindObject = OnFindObject;
    space->LoadFromArray(array, ResName);
    FSeparationColors.push_back(std::move(space));
    // The index is the entry's place in its list. Names such as "Separation0" live on in graphics
    // states, so entries may only be appended: removing or reordering them would make old names
    // point to other spaces.
    return KeepColorSpace(array, "Separation" + std::to_string(FSeparationColors.size() - 1));
  }
  if (f == "DeviceN") {
    auto space = std::make_unique<TPDFDeviceNColorSpace>(FColorManager);
    space->OnFindObject = OnFindObject;
    space->LoadFromArray(array, ResName);
    FDeviceNColors.push_back(std::move(space));
    return KeepColorSpace(array, "DeviceN" + std::to_string(FDeviceNColors.size() - 1));
  }
  if (f == "Lab") {
    auto space = std::make_unique<TPDFLabColorSpace>();
    space->OnFindObject = OnFindObject;
    space->LoadFromArray(array);
    FLabColors.push_back(std::move(space));
    return KeepColorSpace(array, "Lab" + std::to_string(FLabColors.size() - 1));
  }
  // An Indexed base is never itself Indexed: the depth stops a space that names itself.
  return Depth == 0 ? LoadIndexed(array, ResName, Depth) : "DeviceRGB";
}

std::string TPDFRenderer::KeepColorSpace(TPDFArray* Array, std::string Space) {
  FColorSpaceNames.emplace(Array, Space);
  return Space;
}

// The base is resolved first, because its component count decides how many table bytes belong to
// one entry. The failure return does not go through KeepColorSpace, so such an array is not
// remembered and is tried again on its next use.
std::string TPDFRenderer::LoadIndexed(TPDFArray* Array, const std::string& ResName, int32_t Depth) {
  TIndexedSpace space;
  space.Base = ResolveColorSpaceValue(Follow(Array->GetItem(1)), ResName, Depth + 1);
  space.BaseComponents = ComponentCount(space.Base);
  TPDFNumeric* hival = NumericOf(Follow(Array->GetItem(2)));
  if (space.BaseComponents == 0 || hival == nullptr) return "DeviceRGB";
  space.HiVal = static_cast<int32_t>(std::clamp(hival->AsDouble(), 0.0, 255.0));
  // HiVal is the last valid index, hence the + 1: HiVal 255 over DeviceRGB uses 256 * 3 = 768
  // bytes.
  const size_t used = size_t(space.HiVal + 1) * size_t(space.BaseComponents);
  TPDFObject* lookup = Follow(Array->GetItem(3));
  if (TPDFString* text = StringOf(lookup)) {
    space.Lookup = text->AsString();
  } else if (TPDFStream* stream = StreamOf(lookup)) {
    space.Lookup = KeepUsedPart(DecodedStream(stream, IndRefOf(Array->GetItem(3)), UseRequest(used)), used, *stream,
                                "Indexed lookup");
  }
  // Only surplus bytes are cut. A table that is too short stays short, and SpaceColor reads the
  // missing bytes as 0.
  space.Lookup.resize(std::min(space.Lookup.size(), used));
  FIndexedColors.push_back(std::move(space));
  return KeepColorSpace(Array, "Indexed" + std::to_string(FIndexedColors.size() - 1));
}

// The number of operands a colour in Space takes. Zero stands for Pattern and for names it does
// not know, and ColorFromOperands then pops nothing. An Indexed space takes one operand, its
// index, whatever its base has.
int32_t TPDFRenderer::ComponentCount(const std::string& Space) const {
  if (Space == "DeviceGray") return 1;
  if (Space == "DeviceRGB") return 3;
  if (Space == "DeviceCMYK") return 4;
  size_t index = 0;
  if (HandleOf(Space, "Separation", FSeparationColors.size(), index)) return 1;
  if (HandleOf(Space, "Indexed", FIndexedColors.size(), index)) return 1;
  if (HandleOf(Space, "Lab", FLabColors.size(), index)) return 3;
  if (HandleOf(Space, "DeviceN", FDeviceNColors.size(), index)) {
    // The count comes from the document, and it sizes the operand vector, so it is bounded on both
    // sides.
    return std::clamp(FDeviceNColors[index]->ComponentCount(), 0, kMaxColorComponents);
  }
  return 0;
}

// Turns component values into Out: the device colour, the PostScript operator text and, where
// there is one, the CMYK form. Missing values count as 0. False means that the space gives no
// colour, and callers then keep the one they had.
bool TPDFRenderer::SpaceColor(const std::string& Space, const std::vector<double>& Values, TColor& Out, int32_t Depth) {
  const auto value = [&](size_t I) { return I < Values.size() ? Values[I] : 0.0; };
  size_t index = 0;
  if (Space == "DeviceRGB") {
    TPDFRGBColor c{value(0), value(1), value(2)};
    Out.Value = FColorManager.RGB2Color(c);
    Out.EPS = EPSNumber(value(0)) + EPSNumber(value(1)) + EPSNumber(value(2)) + "setrgbcolor";
  } else if (Space == "DeviceCMYK") {
    const TPDFCMYKColor c{value(0), value(1), value(2), value(3)};
    TPDFRGBColor rgb = FColorManager.CMYK2RGB(c);
    Out.Value = FColorManager.RGB2Color(rgb);
    // The PostScript text takes the operands as given; only the CMYK kept in Out.CMYK is limited
    // to 0 to 1.
    Out.EPS = EPSNumber(c.Cyan) + EPSNumber(c.Magenta) + EPSNumber(c.Yellow) + EPSNumber(c.Black) + "setcmykcolor";
    Out.HasCMYK = true;
    Out.CMYK = Clamped(c);
  } else if (Space == "DeviceGray") {
    TPDFRGBColor c{value(0), value(0), value(0)};
    Out.Value = FColorManager.RGB2Color(c);
    Out.EPS = EPSNumber(value(0)) + "setgray";
  } else if (HandleOf(Space, "Separation", FSeparationColors.size(), index)) {
    TPDFSeparationColorSpace& space = *FSeparationColors[index];
    // GetColor leaves its result inside the space object, which all users of that space share, so
    // the result has to be read before the next GetColor call.
    space.GetColor(value(0), false);
    Out.Value = space.ResultColor();
    Out.EPS = space.ResultName();
    Out.Alternate = space.Alternate();
    // CMYK is filled in below in either case, but it counts only when the alternate is DeviceCMYK;
    // readers must test HasCMYK first.
    Out.HasCMYK = Out.Alternate == "DeviceCMYK";
    Out.CMYK = Clamped(space.CMYKColor());
  } else if (HandleOf(Space, "DeviceN", FDeviceNColors.size(), index)) {
    TPDFDeviceNColorSpace& space = *FDeviceNColors[index];
    space.GetColor(Values, false);
    Out.Value = space.ResultColor();
    Out.EPS = space.ResultName();
  } else if (HandleOf(Space, "Lab", FLabColors.size(), index)) {
    // EPS stays empty for Lab, which the setters take as a sign to keep the earlier PostScript
    // text.
    Out.Value = FLabColors[index]->GetColor(TPDFLabColor{value(0), value(1), value(2)}, FColorManager);
  } else if (Depth == 0 && HandleOf(Space, "Indexed", FIndexedColors.size(), index)) {
    const TIndexedSpace& space = FIndexedColors[index];
    const double i = value(0);
    // The index is rounded and held between 0 and HiVal: with HiVal 15, 2.6 picks entry 3, 40
    // picks 15, and -1 or NaN picks 0.
    const size_t entry = i >= 0 ? static_cast<size_t>(std::min(std::nearbyint(i), double(space.HiVal))) : 0;
    std::vector<double> base(static_cast<size_t>(space.BaseComponents), 0.0);
    size_t lab = 0;
    const bool isLab = HandleOf(space.Base, "Lab", FLabColors.size(), lab);
    for (size_t c = 0; c < base.size(); ++c) {
      // Entries lie one after another: entry 2 over an RGB base reads bytes 6, 7 and 8.
      const size_t at = entry * base.size() + c;
      const int32_t byte = at < space.Lookup.size() ? static_cast<unsigned char>(space.Lookup[at]) : 0;
      // Most bases take components from 0 to 1, so byte 255 becomes 1. Lab has ranges of its own:
      // its first component is stretched to 0 to 100, and the other two are scaled from the raw
      // byte by the space itself.
      base[c] = byte / 255.0;
      if (isLab && c == 0) base[c] *= 100;
      if (isLab && c == 1) base[c] = FLabColors[lab]->ScaleA(byte, 255);
      if (isLab && c == 2) base[c] = FLabColors[lab]->ScaleB(byte, 255);
    }
    // The raised depth closes the Indexed branch to the inner call, so the recursion goes one
    // level at most.
    if (!SpaceColor(space.Base, base, Out, Depth + 1)) return false;
    // The base's CMYK is what an Indexed colour stands for.
    if (space.Base == "DeviceCMYK") Out.Alternate = "DeviceCMYK";
  } else {
    return false;
  }
  return true;
}

bool TPDFRenderer::ColorFromOperands(TRun& Run, const std::string& Space, TColor& Out) {
  const int32_t count = ComponentCount(Space);
  if (count == 0) return false;
  std::vector<double> values(static_cast<size_t>(count));
  // Operands come off the stack last first, so the vector is filled from its end: for "0.1 0.2 0.3
  // rg" the first pop, 0.3, goes to values[2].
  for (size_t i = values.size(); i-- > 0;) values[i] = PopNumber(Run);
  return SpaceColor(Space, values, Out, 0);
}

// Finds the pattern or shading behind a name and keeps one object for each source dictionary.
// Patterns are searched before shadings, since both scn and sh arrive here; with the same name in
// both dictionaries, the pattern wins.
RADOPattern* TPDFRenderer::FindPattern(const TRun& Run, std::string_view Name) {
  if (Run.Resources == nullptr) return nullptr;
  const std::string key(Name.substr(Name.empty() || Name[0] != '/' ? 0 : 1));
  TPDFObject* entry = nullptr;
  if (TPDFDictionary* patterns = ResourceDict(Run, "Pattern")) entry = patterns->FindValueByKeyName(key, false);
  if (entry == nullptr) {
    if (TPDFDictionary* shadings = ResourceDict(Run, "Shading")) entry = shadings->FindValueByKeyName(key, false);
  }
  TPDFObject* value = Follow(entry);
  TPDFStream* stream = StreamOf(value);
  TPDFDictionary* source = stream != nullptr ? stream->Dictionary() : DictionaryOf(value);
  if (source == nullptr) return nullptr;
  // The source dictionary identifies the pattern, so the same object under another resource name
  // finds the existing entry, along with the tile or image already made for it.
  const auto known = std::find_if(FPatterns.begin(), FPatterns.end(),
                                  [&](const auto& Known) { return Known->SourceDict() == source; });
  RADOPattern* pattern = known != FPatterns.end() ? known->get() : nullptr;
  if (pattern == nullptr) {
    auto made = std::make_unique<RADOPattern>(FColorManager);
    made->OnFindObject = OnFindObject;
    made->Populate(source, stream);
    // The list holds pointers to the patterns, so the raw pointers kept in graphics states stay
    // valid when the list grows.
    FPatterns.push_back(std::move(made));
    pattern = FPatterns.back().get();
  }
  // The cell is painted once for each size it takes on the device.
  if (FSink->Needs().TileImages && stream != nullptr && pattern->PatternType() == RADOPatternType::ptColorTile) {
    const double resolution = TileResolution(*pattern);
    // RenderTileToStream records the resolution it was asked for, so an unchanged size skips the
    // work here.
    if (resolution != pattern->TileResolution()) RenderTileToStream(*pattern, stream, IndRefOf(entry), resolution);
  }
  if (FSink->Needs().CellImages && stream != nullptr && pattern->PatternType() == RADOPatternType::ptColorTile &&
      !pattern->CellImageRead()) {
    ReadCellImage(*pattern, stream, IndRefOf(entry));
  }
  return pattern;
}

// The cell is sized by what it covers on the device: its brush maps pattern
// space by the pattern matrix at the page's resolution, so a cell given in
// huge units under a tiny matrix spans a few pixels, where rendering it in
// its own units would cost a bitmap of the largest size allowed per pattern.
// A cell that spans fewer than ten pixels both ways is rendered ten times
// finer, so that its brush averages small details instead of dropping them.
double TPDFRenderer::TileResolution(const RADOPattern& Pattern) const {
  double width = 0, height = 0;
  CellSize(Pattern, width, height);
  // The longer of the two transformed axes decides, so the cell is fine enough in both directions.
  // With an identity matrix at 144 dpi the scale is 2, and the cell is rendered at 72 * 2 = 144
  // dpi.
  const double scale = FDPI / 72 *
                       std::max(std::hypot(Pattern.GetMatrix(0), Pattern.GetMatrix(1)),
                                std::hypot(Pattern.GetMatrix(2), Pattern.GetMatrix(3)));
  // Zero is the answer for a cell without area or a matrix that is degenerate or not finite. The
  // negated tests catch NaN as well.
  if (!(width > 0) || !(height > 0) || !std::isfinite(scale) || !(scale > 0)) return 0;
  double dpi = 72 * scale;
  // Both directions must be small: a 4 by 4 cell at 72 dpi goes to 720 and spans 40 pixels, while
  // a 4 by 50 cell stays at 72.
  if (dpi * width / 72 < 10 && dpi * height / 72 < 10) dpi *= 10;
  const auto pixels = [&](double DPI) { return CoveringPixels(width, DPI) * CoveringPixels(height, DPI); };
  if (pixels(dpi) <= kMaxTilePixels) return dpi;
  // The finest resolution within the cap: the pixels never shrink as it grows.
  double low = 0, high = dpi;
  // Each round halves the interval. Low only moves to a resolution that fits the cap and high only
  // to one that does not, so low is the value to return.
  for (int32_t i = 0; i < 64; ++i) {
    const double middle = (low + high) / 2;
    (pixels(middle) <= kMaxTilePixels ? low : high) = middle;
  }
  return low;
}

// A pattern cell is interpreted by a renderer of its own that reads the
// page's objects as this one does and spends the page's work budget.
void TPDFRenderer::ShareWithCell(TPDFRenderer& Child) const {
  Child.SetPageDict(FPageDict);
  Child.SetOCGStateList(FOCGStateList);
  Child.OnFindObject = OnFindObject;
  Child.OnDecrypt = OnDecrypt;
  Child.OnEncrypt = OnEncrypt;
  // The depth grows by one with each nested cell. Both cell readers compare it with kMaxTileDepth,
  // which ends a pattern whose cell paints with itself.
  Child.FTileDepth = FTileDepth + 1;
  Child.FBudget = FBudget;
  Child.FKeptContent = FKeptContent;
}

void TPDFRenderer::RenderTileToStream(RADOPattern& Pattern, TPDFStream* Cell, TPDFIndRef* CellRef, double Resolution) {
  platform::TMemoryStream& tile = Pattern.TileImageData();
  tile.Clear();
  // The resolution is stored before the early return below, so a cell that cannot be rendered is
  // not tried again at the same size; its tile simply stays empty.
  Pattern.SetTileResolution(Resolution);
  Pattern.SetTileScale(1);
  if (FTileDepth >= kMaxTileDepth || CellRef == nullptr) return;
  double width = 0, height = 0;
  CellSize(Pattern, width, height);
  // The cell's interpretation makes its own fonts current; this content's
  // font is made current again afterwards.
  TPDFFontCollectionData* font = FFontCol != nullptr ? FFontCol->FoundFontData() : nullptr;
  TPDFRenderer child(FFontCol);
  child.SetGDIPlusSettings(FGDIPlusSettings);
  ShareWithCell(child);
  child.SetDPI(Resolution);
  TPDFPageDrawing drawing(child, TPDFRenderDest::rdBitmap);
  drawing.RenderSource(Cell, CellRef, Pattern.GetBBox(0), Pattern.GetBBox(1), width, height);
  if (font != nullptr) FFontCol->FastGetFontData(font->ObjNum);
  // A cell that paints nothing leaves no tile: a fully transparent image
  // would read back as opaque black.
  if (drawing.Surface() != nullptr && platform::SurfaceHasPaint(drawing.Surface()))
    tile.LoadFromString(drawing.Bitmap().SaveToBMP());
  // Writing leaves the position behind the data, so it is set back for whoever reads the tile
  // next.
  tile.SetPosition(0);
  // The scale brings the tile's pixels back to the page's resolution: a page at 96 dpi with a cell
  // at 192 gives 0.5.
  if (child.DPI() != 0) Pattern.SetTileScale(FDPI / child.DPI());
}

void TPDFRenderer::ReadCellImage(RADOPattern& Pattern, TPDFStream* Cell, TPDFIndRef* CellRef) {
  // An empty image is stored first, so that each return below leaves the pattern with a defined
  // result instead of an old one.
  Pattern.SetCellImage({});
  if (FTileDepth >= kMaxTileDepth || CellRef == nullptr) return;
  const double scale = std::max(std::hypot(Pattern.GetMatrix(0), Pattern.GetMatrix(1)),
                                std::hypot(Pattern.GetMatrix(2), Pattern.GetMatrix(3)));
  double width = 0, height = 0;
  CellSize(Pattern, width, height);
  const double left = Pattern.GetBBox(0), bottom = Pattern.GetBBox(1);
  TPDFCellImageSink sink(scale, {left, bottom, left + width, bottom + height});
  // As for a rendered cell, this content's font is made current again afterwards.
  TPDFFontCollectionData* font = FFontCol != nullptr ? FFontCol->FoundFontData() : nullptr;
  TPDFRenderer child(FFontCol);
  ShareWithCell(child);
  child.SetDPI(72);
  // Pattern space itself: the image's matrix is its placement in the cell.
  child.InterpretContent(sink, Cell, nullptr, CellRef);
  if (font != nullptr) FFontCol->FastGetFontData(font->ObjNum);
  TPDFCellImage image;
  if (!sink.TakeImage(image)) return;
  const int64_t pixels = int64_t{image.Pixels.Width()} * image.Pixels.Height();
  // The limit covers the images of all this renderer's patterns together. An image larger than
  // what remains is dropped, and smaller ones may still fit later.
  if (pixels > kMaxCellImagePixelsKept - FCellImagePixels) return;
  FCellImagePixels += pixels;
  Pattern.SetCellImage(std::move(image));
}

// Colour operators leave the current colour alone while an uncoloured glyph is drawn; Knockout
// holds back the fill side only, so strokes still change.
void TPDFRenderer::DispatchColor(TRun& Run, TOp Op) {
  TPDFGraphicsState& s = Run.State;
  switch (Op) {
    case TOp::op_cs: s.FillColorSpace = ResolveColorSpace(Run, PopString(Run)); break;
    case TOp::op_CS: s.StrokeColorSpace = ResolveColorSpace(Run, PopString(Run)); break;
    case TOp::op_g:
    case TOp::op_rg:
    case TOp::op_k:
      if (Run.UncolouredGlyph || s.Knockout) break;
      s.FillColorSpace = Op == TOp::op_g ? "DeviceGray" : Op == TOp::op_rg ? "DeviceRGB" : "DeviceCMYK";
      SetFillColorFromOperands(Run);
      break;
    case TOp::op_G:
    case TOp::op_RG:
    case TOp::op_K:
      if (Run.UncolouredGlyph) break;
      s.StrokeColorSpace = Op == TOp::op_G ? "DeviceGray" : Op == TOp::op_RG ? "DeviceRGB" : "DeviceCMYK";
      SetStrokeColorFromOperands(Run);
      break;
    case TOp::op_sc:
    case TOp::op_scn:
      if (Run.UncolouredGlyph || s.Knockout) break;
      // The name is the topmost operand of scn and is stored with its slash, as in "Pattern:/P1";
      // FindPattern strips the slash. This must come before the setter, which recognises a pattern
      // by that prefix.
      if (Op == TOp::op_scn && IsPatternSpace(s.FillColorSpace)) {
        s.FillColorSpace = "Pattern:" + std::string(PopString(Run));
      }
      SetFillColorFromOperands(Run);
      break;
    case TOp::op_SC:
    case TOp::op_SCN:
      if (Run.UncolouredGlyph) break;
      if (Op == TOp::op_SCN && IsPatternSpace(s.StrokeColorSpace)) {
        s.StrokeColorSpace = "Pattern:" + std::string(PopString(Run));
      }
      SetStrokeColorFromOperands(Run);
      break;
    default:  // sh
      // A shading is treated as a fill pattern: its name goes into the fill space, the setter
      // finds it, and the clip area is filled with it. The name is popped even when the colour is
      // locked.
      s.FillColorSpace = "Pattern:" + std::string(PopString(Run));
      if (!Run.UncolouredGlyph && !s.Knockout) SetFillColorFromOperands(Run);
      // A shading fills the clip: the page at most.
      FBudget->ChargePaint(std::numeric_limits<double>::infinity());
      FSink->FillClip(Run.State, CanvasMat);
  }
}

void TPDFRenderer::SetFillColorFromOperands(TRun& Run) {
  TPDFGraphicsState& s = Run.State;
  FSink->SetBlendMode(s.BlendMode);
  // The pattern and the alternate are cleared before anything can fail, so a plain colour never
  // keeps the pattern of an earlier scn.
  s.FillPattern = nullptr;
  s.AlternateFillCS.clear();
  if (s.FillColorSpace.rfind("Pattern:", 0) == 0) {
    // The 8 is the length of "Pattern:".
    s.FillPattern = FindPattern(Run, std::string_view(s.FillColorSpace).substr(8));
    // A pattern that cannot be found fills with white rather than with the colour set before it.
    if (s.FillPattern == nullptr) s.FillColor = 0xFFFFFF;
    return;
  }
  TColor c;
  if (!ColorFromOperands(Run, s.FillColorSpace, c)) return;
  s.FillColor = c.Value;
  // A space without PostScript text, such as Lab, leaves the earlier text in place.
  if (!c.EPS.empty()) s.FillColorEPS = c.EPS;
  s.AlternateFillCS = c.Alternate;
  if (c.HasCMYK) s.FillColorCMYK = c.CMYK;
}

// Works like the fill setter, but keeps neither an alternate nor CMYK values, and a pattern that
// is not found leaves the stroke colour as it was.
void TPDFRenderer::SetStrokeColorFromOperands(TRun& Run) {
  TPDFGraphicsState& s = Run.State;
  s.StrokePattern = nullptr;
  if (s.StrokeColorSpace.rfind("Pattern:", 0) == 0) {
    s.StrokePattern = FindPattern(Run, std::string_view(s.StrokeColorSpace).substr(8));
    return;
  }
  TColor c;
  if (!ColorFromOperands(Run, s.StrokeColorSpace, c)) return;
  s.StrokeColor = c.Value;
  if (!c.EPS.empty()) s.StrokeColorEPS = c.EPS;
}

}  // namespace pdf
