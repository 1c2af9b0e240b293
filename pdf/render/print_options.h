// How a page is placed on a printer's paper.
#pragma once

#include "pdf/graphics/matrix.h"
#include "platform/drawing/printer.h"

namespace pdf {

enum class TPDFPageScaling { psNone, psFitToPaper, psShrinkLargePages };

struct TPDFPrintOptions {
  // psFitToPaper: the largest uniform scale at which the page fits the
  // printable area; psShrinkLargePages: the same, never above 1.
  TPDFPageScaling PageScaling = TPDFPageScaling::psNone;
  // A quarter turn when the orientations of page and paper differ, and the
  // page centred on the paper.
  bool AutoRotateCenter = false;
};

// The matrix that takes an upright page of Width x Height device units (y
// down, origin at its top-left corner) onto Printer's drawing, whose origin
// is the printable area's top-left corner. Without centring the page starts
// at that corner.
TPDFXForm PrinterPlacement(const platform::Printer& Printer, const TPDFPrintOptions& Options, double Width,
                           double Height);

}  // namespace pdf
