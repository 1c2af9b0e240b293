/*
 * Fills and hands out the drawing layer's text and sets the drawing state that goes with it. Clear
 * brings all of it to a known start and sends one notice, while SetSource and WriteRaw change the
 * buffer silently, so whoever appends must call NotifyChange afterwards.
 */
#include "pdf/document/painter.h"

namespace pdf {

TPDFPainter::TPDFPainter(void* Parent) : FParent(Parent) { Clear(); }

// Leaves the changed flags, the selected font and the path fields as they are; ChangeAll must
// follow if the defaults are to be written out, as in Clear. Number and operator text of a setting
// must agree, such as 100 and "100 Tz".
void TPDFPainter::Reset() {
  FontColorLine = "0 0 0 rg";
  FillColorLine = "1 1 1 rg";
  LineColorLine = "0 0 0 RG";
  LineWidthLine = "1 w";
  LineDashLine = "[] 0 d";
  TextScaling = 100;
  FontScalingLine = "100 Tz";
  TextRise = 0;
  FontRiseLine = "0 Ts";
  TextCharSpacing = 0;
  TextWordSpacing = 0;
  FontSpacingLine = "0 Tw 0 Tc";
  HighlightColorLine = "0.5 0.5 0.5 rg";
  UnderlineColorLine = "0 0 0 RG";
  UnderlineDashOn = 0;
  UnderlineDashOff = 0;
  TextMode = 0;
  TextAlign = TPDFAlignment::paLeft;
  MetaTextAlign = 0;
  TextSpacing = 0;
  TextUnderline = TPDFUnderlineStyle::usNone;
  TextHighlight = TPDFHighlightStyle::hsNone;
}

void TPDFPainter::ChangeAll() {
  FontChanged = true;
  FontColorChanged = true;
  FillColorChanged = true;
  LineColorChanged = true;
  LineWidthChanged = true;
  LineDashChanged = true;
  FontScalingChanged = true;
  FontRiseChanged = true;
  FontSpacingChanged = true;
  TextModeChanged = true;
  TextAlignChanged = true;
}

void TPDFPainter::SelectFont(TPDFFont* Font, double Size) {
  FSelFont = Font;
  FTextSize = Size;
  FontChanged = true;
}

void TPDFPainter::Clear() {
  Reset();
  FSelFont = nullptr;
  FTextSize = 0;
  FSourceStream.clear();
  ChangeAll();
  // A cleared painter always reports, even if updates were held back before.
  FUpdating = false;
  NotifyChange();
}

std::string TPDFPainter::Source() const {
  std::string result = FSourceStream;
  if (result.empty() || result.back() != '\n') result.push_back('\n');
  return result;
}

void TPDFPainter::SetSource(const std::string& S) {
  FSourceStream.clear();
  if (S.empty()) return;
  // Only a blank is tested for: "q\n" is stored as "q\n ", and Source then returns "q\n \n".
  FSourceStream = S;
  // Operators appended later must not run into the last token of the loaded text.
  if (S.back() != ' ') WriteRaw(" ", 0);
}

void TPDFPainter::WriteRaw(const std::string& S, char Separator) {
  if (S.empty()) return;
  FSourceStream += S;
  if (Separator != 0) FSourceStream.push_back(Separator);
}

void TPDFPainter::NotifyChange() {
  if (!FUpdating && OnChange) OnChange(this);
}

}  // namespace pdf
