// Rendering one page of a page tree into a stream, in one of the engine's
// output formats.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "pdf/document/optional_content.h"
#include "pdf/document/page_tree.h"
#include "pdf/fonts/font_store.h"
#include "pdf/fonts/installed_font_cache.h"
#include "pdf/graphics/picasso.h"
#include "platform/codecs/bitmap.h"
#include "platform/drawing/surface_buffer.h"
#include "platform/runtime/stream.h"

namespace pdf {

// Renders page Page (1 .. PageCount; the selection does not change) at DPI
// and writes it to Target by Options: 0 BMP, 1 JPEG at JPEGQuality,
// 2 a Windows metafile, 3 an enhanced metafile, 4 EPS (vectors, the page box
// turned by /Rotate as its bounding box; DPI sets the grid and what must be
// rasterised), 5 PNG, 6 GIF, 7 TIFF, 8 an EMF+ metafile, 9 an HTML5 canvas
// page, 10 Group 4 TIFF. Any other option renders and writes nothing.
// RenderError receives the interpreter's error text; a page that fails part
// way is still written as far as it was drawn. Installed fonts come from
// InstalledFonts and fonts analysed before from Fonts when given (both may
// serve many pages). Always true.
bool RenderPageToStream(TPDFPageTree& Tree, double DPI, int32_t Page, int32_t Options, int32_t JPEGQuality,
                        const TGDIPlusSettings& Settings, platform::TStream& Target, std::string& RenderError,
                        int32_t RenderCropType, const TPDFOCGStateList& OCGStateList,
                        TPDFInstalledFontCache* InstalledFonts = nullptr, TPDFFontStore* Fonts = nullptr);

// The pixel size (width, height) a picture should have for a rendering of
// the given pixel size.
using TPictureFit = std::function<std::pair<int32_t, int32_t>(int32_t Width, int32_t Height)>;

// Renders page Page as RenderPageToStream does a bitmap, and gives Target
// the page shrunk to the size Fit asks for by averaging areas, read straight
// from the surface it was drawn on; a size that is not smaller takes the
// rendering as it is. Target is left empty when nothing was drawn. The page
// is drawn in Buffer's memory when one is given.
void RenderPageToBitmap(TPDFPageTree& Tree, double DPI, int32_t Page, const TPictureFit& Fit,
                        const TGDIPlusSettings& Settings, platform::TSurfaceBuffer* Buffer, platform::Bitmap& Target,
                        std::string& RenderError, int32_t RenderCropType, const TPDFOCGStateList& OCGStateList,
                        TPDFInstalledFontCache* InstalledFonts = nullptr, TPDFFontStore* Fonts = nullptr);

}  // namespace pdf
