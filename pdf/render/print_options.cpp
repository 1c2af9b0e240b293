/*
 * Turns a page's size and the printer's paper measures into one matrix: an optional quarter turn,
 * then a uniform scale from Scaling, then a shift. No state is kept between calls.
 */
#include "pdf/render/print_options.h"

#include <algorithm>
#include <utility>

#include "pdf/render/renderer_run.h"

namespace pdf {

namespace {

double Scaling(const platform::Printer& Printer, TPDFPageScaling Mode, double Width, double Height) {
  if (Mode == TPDFPageScaling::psNone || !(Width > 0) || !(Height > 0) || Printer.PrintableWidth <= 0 ||
      Printer.PrintableHeight <= 0)
    return 1;
  const double fit = std::min(Printer.PrintableWidth / Width, Printer.PrintableHeight / Height);
  return Mode == TPDFPageScaling::psShrinkLargePages ? std::min(fit, 1.0) : fit;
}

}  // namespace

TPDFXForm PrinterPlacement(const platform::Printer& Printer, const TPDFPrintOptions& Options, double Width,
                           double Height) {
  TPDFXForm m = IdentityXForm;
  if (Options.AutoRotateCenter && (Width > Height) != (Printer.PageWidth > Printer.PageHeight)) {
    // Swapped first, so that the turn, the fit and the centring work with the turned page's size.
    std::swap(Width, Height);
    m = RotationMatrix(90, Width, Height);
  }
  const double k = Scaling(Printer, Options.PageScaling, Width, Height);
  double x = 0, y = 0;
  if (Options.AutoRotateCenter) {
    // Centred on the paper, of which the drawing's origin is the printable corner.
    x = (Printer.PageWidth - k * Width) / 2 - Printer.OffsetX;
    y = (Printer.PageHeight - k * Height) / 2 - Printer.OffsetY;
  }
  // Applied after the turn. A page 600 wide at k = 0.5 on paper 850 wide, with no offset, starts
  // at x = 275.
  MultiplyXForm(m, m, TPDFXForm{k, 0, 0, k, x, y});
  return m;
}

}  // namespace pdf
