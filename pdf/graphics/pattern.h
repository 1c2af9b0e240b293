// A pattern or shading dictionary reduced to what the raster canvas paints
// with: an axial shading becomes its two end points and a list of evenly
// spaced RGB colours (a linear gradient brush); a tiling pattern becomes its
// cell box, steps and matrix, and the interpreter renders the cell into
// TileImageData (a texture brush), or, for the image list, keeps the cell's
// one image. Radial shadings and the other shading types
// are not read: such a pattern stays ptUnknown and paints nothing.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "pdf/core/pdf_objects.h"
#include "pdf/graphics/color_manager.h"
#include "pdf/graphics/matrix.h"
#include "platform/codecs/bitmap.h"
#include "platform/runtime/stream.h"

namespace pdf {

class TPDFFunction;

// A tiling cell whose only mark is one image: the image's pixels as drawn
// (32 bits, top row first) and the map of its unit square into pattern space.
struct TPDFCellImage {
  platform::Bitmap Pixels;
  TPDFXForm Placement{1, 0, 0, 1, 0, 0};
};

// ptRadial is never produced.
enum class RADOPatternType { ptUnknown, ptAxial, ptRadial, ptColorTile };

class RADOPattern {
 public:
  // Most colours an axial shading samples, whatever its function asks for.
  static constexpr int32_t kMaxRGBCount = 4096;

  // The manager is not owned and must outlive the pattern.
  explicit RADOPattern(TPDFColorManager& ColorManager);
  RADOPattern(const RADOPattern&) = delete;
  RADOPattern& operator=(const RADOPattern&) = delete;
  ~RADOPattern();

  // Reads a pattern dictionary (PatternType 1 tiling, 2 shading) or, without a
  // PatternType, a shading dictionary as the sh operator names it. Everything
  // read before is forgotten first. Stream, the tile's content, is left to the
  // interpreter. Source is not owned.
  void Populate(TPDFDictionary* Source, TPDFStream* Stream);

  // Out of range these give 0, False, 0, 1.0 and 0.
  double GetBBox(int32_t Index) const;
  double GetCoords(int32_t Index) const;
  bool GetExtend(int32_t Index) const;
  int32_t GetRGBCount() const { return static_cast<int32_t>(FRGBList.size()); }
  // Component Index (0 red, 1 green, 2 blue, each 0 to 1) of colour Part.
  double GetRGB(int32_t Part, int32_t Index) const;
  double GetStep(int32_t Index) const;
  double GetMatrix(int32_t Index) const;

  TPDFDictionary* SourceDict() const { return FSource; }
  RADOPatternType PatternType() const { return FPatternType; }
  // The encoded image of one rendered cell, written by the interpreter.
  platform::TMemoryStream& TileImageData() { return FTileImageData; }
  const platform::TMemoryStream& TileImageData() const { return FTileImageData; }
  // Scale of that image relative to pattern space, set by the interpreter.
  double TileScale() const { return FTileScale; }
  void SetTileScale(double Value) { FTileScale = Value; }
  // Pixels per inch of pattern space asked of the cell when it was rendered
  // (0 before), so that the cell is rendered again only for another size.
  double TileResolution() const { return FTileResolution; }
  void SetTileResolution(double Value) { FTileResolution = Value; }
  // The cell's one image, read by the interpreter for the image list: empty
  // pixels when the cell paints anything else or its image did not decode.
  const TPDFCellImage& CellImage() const { return FCellImage; }
  bool CellImageRead() const { return FCellImageRead; }
  void SetCellImage(TPDFCellImage Value) {
    FCellImage = std::move(Value);
    FCellImageRead = true;
  }

  // Resolves references; without it a reference resolves through its owner.
  TPDFFindObjectEvent OnFindObject;

 private:
  struct TShadingSpace;

  void Reset();
  TPDFObject* Resolve(TPDFObject* Obj) const;
  // The numbers of Dict's array entry Key when it holds exactly Count finite numbers.
  bool ReadNumbers(TPDFDictionary* Dict, const char* Key, double* Values, size_t Count) const;
  void ReadTiling(TPDFDictionary* Dict);
  void ReadShading(TPDFDictionary* Dict);
  bool ReadSpace(TPDFObject* ColorSpace, TShadingSpace& Space) const;
  void ReadExtend(TPDFDictionary* Dict);
  bool Accepts(TPDFFunction& Function, int32_t Components) const;
  void Sample(TPDFFunction& Function, TShadingSpace& Space);

  TPDFDictionary* FSource = nullptr;
  RADOPatternType FPatternType = RADOPatternType::ptUnknown;
  std::array<double, 6> FPatternMatrix{1, 0, 0, 1, 0, 0};
  TPDFColorManager* FColorManager;
  platform::TMemoryStream FTileImageData;
  std::array<double, 4> FCoords{};
  std::array<double, 2> FDomain{0, 1};
  std::array<bool, 2> FExtend{};
  std::vector<TPDFRGBColor> FRGBList;
  std::array<double, 4> FBBox{};
  double FXStep = 0.0;
  double FYStep = 0.0;
  double FTileScale = 1.0;
  double FTileResolution = 0.0;
  TPDFCellImage FCellImage;
  bool FCellImageRead = false;
};

}  // namespace pdf
