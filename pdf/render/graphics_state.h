// The interpreter's graphics and text state: one record per q level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/graphics/color_manager.h"
#include "pdf/graphics/matrix.h"
#include "pdf/graphics/paint_style.h"

namespace pdf {

class RADOPattern;

class TPDFContentSink;

// A clip as the sink that handed it out keeps it. The interpreter saves it
// with the graphics state at q and hands it back at Q; only a sink makes or
// reads one, and each reads only its own. One pointer: a q costs a copy.
class TPDFSinkClip {
 public:
  constexpr TPDFSinkClip() = default;

 private:
  friend class TPDFContentSink;
  explicit constexpr TPDFSinkClip(void* Handle) : FHandle(Handle) {}
  void* FHandle = nullptr;
};

inline constexpr TPDFXForm IdentityXForm{1.0, 0.0, 0.0, 1.0, 0.0, 0.0};

struct TPDFGraphicsState {
  // The current point in device coordinates.
  double XPos = 110.0;
  double YPos = 700.0;
  // Colours are platform values, red in the low byte.
  uint32_t FillColor = 0;
  std::string FillColorEPS = "0 setgray";
  TPDFCMYKColor FillColorCMYK;
  uint32_t StrokeColor = 0;
  std::string StrokeColorEPS = "0 setgray";
  std::string FillColorSpace = "DeviceGray";
  std::string StrokeColorSpace = "DeviceGray";
  // Alternate space of the last Separation fill colour (or the base of an Indexed one).
  std::string AlternateFillCS;
  // The renderer owns the patterns; null while a plain colour is current.
  RADOPattern* FillPattern = nullptr;
  RADOPattern* StrokePattern = nullptr;
  double LineWidth = 1.0;
  int32_t LineCap = 0;
  int32_t LineJoin = 0;
  double MiterLimit = 10.0;
  TPDFXForm CTM = IdentityXForm;
  TPDFXForm TM = IdentityXForm;
  TPDFXForm TLM = IdentityXForm;
  // The text matrix as the drawn measure moves it: TM itself unless the sink
  // lays out by another measure and asks for drawn Type 3 runs.
  TPDFXForm DrawnTM = IdentityXForm;
  // Horizontal scaling in percent.
  double TextScaling = 100.0;
  double TextSize = 12.0;
  // A font resource name with its slash, or the written form of a reference.
  std::string TextFont;
  double TextLeading = 0.0;
  double CharSpacing = 0.0;
  double WordSpacing = 0.0;
  double TextRise = 0.0;
  int32_t TextRenderingMode = 0;
  double StrokeAlpha = 1.0;
  double FillAlpha = 1.0;
  TPDFBlendMode BlendMode = TPDFBlendMode::bmNormal;
  // The sink's clip saved by q; owned by the sink.
  TPDFSinkClip ClipRegion;
  double DashPhase = 0.0;
  std::vector<double> DashArray;
  // When set, fill colour operators and the transparency entries of gs are ignored.
  bool Knockout = false;
};

}  // namespace pdf
