// The glyphs of a run where they are drawn: each glyph's name and origin in
// glyph space, the advances following the font's widths, the character and
// word spacing, the horizontal scaling and the adjustments of TJ, down the
// column for vertical composite fonts (TPDFVerticalPen). The drawing sinks
// share it; the text funnel measures its horizontal runs its own way.
#pragma once

#include <functional>
#include <string>

#include "pdf/render/content_sink.h"

namespace pdf {

// Calls Glyph for every glyph of Run (none when the run is hidden or its font
// has no rasterizer) with the glyph's origin and its name: the encoding's
// name for simple fonts, "GID:n" for composite ones. The answer is the run's
// advance along its line in text space: along x, or down y for a vertical font.
double WalkGlyphs(const TPDFGlyphRun& Run,
                  const std::function<void(double& X, double& Y, const std::string& Name)>& Glyph);

}  // namespace pdf
