// One-page Encapsulated PostScript documents, drawn through the graphics
// layer onto cairo's PostScript surface in EPS mode. Paths, fills and glyph
// outlines stay vectors and images keep their own pixels; only what
// PostScript cannot express (transparency, clips the layer keeps as masks) is
// rasterised by cairo.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/codecs/cairo_pixels.h"
#include "platform/drawing/gdi.h"

namespace platform {

// Pages larger than this many points on a side are refused: cairo cannot
// address them.
inline constexpr double kMaxEPSSide = kMaxCoordinate;

class EPSWriter {
 public:
  EPSWriter();
  ~EPSWriter();
  EPSWriter(const EPSWriter&) = delete;
  EPSWriter& operator=(const EPSWriter&) = delete;

  // Starts a document of Width x Height points, drawn in device units of
  // UnitsPerPoint each (the drawing's resolution / 72), so that the drawing
  // code works as it does on a bitmap of that resolution. A document not
  // finished is dropped. False, with Error, when a side is not above 0 and
  // within kMaxEPSSide points, the device extent would exceed a bitmap's
  // bounds, or cairo cannot start.
  bool StartDocument(double Width, double Height, double UnitsPerPoint, std::string& Error);
  // The context the page is drawn on (with GdipCreateFromHDC); null outside
  // a document. The writer owns it.
  DeviceContext* Handle() const { return FContext.get(); }
  // Ends the page and the document. False, with Error, when cairo failed
  // somewhere on the way; the document is then empty.
  bool FinishDocument(std::string& Error);
  // The last finished document (empty before one is).
  const std::string& Document() const { return FDocument; }

 private:
  void Drop();

  std::shared_ptr<DeviceContext> FContext;
  // Cairo writes into this while the document is open.
  std::string FPending;
  std::string FDocument;
};

}  // namespace platform
