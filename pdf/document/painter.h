// TPDFPainter: the text of the selected page's drawing layer, held as a byte
// buffer, with the drawing state that drawing operations write ahead of their
// own operators. Whoever owns the painter learns of every change of the buffer
// through OnChange and writes the buffer back into the layer stream.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pdf/core/string_list.h"

namespace pdf {

// A font resource of the page-editing side; the painter only remembers which one is selected.
class TPDFFont;

enum class TPDFAlignment { paLeft, paCenter, paRight, paJustified, paForceJustified, paLastJustified };
enum class TPDFUnderlineStyle { usNone, usSingle, usDouble, usStrikeout, usOver };
enum class TPDFHighlightStyle { hsNone, hsSquare, hsRounded };

using TNotifyEvent = std::function<void(void* Sender)>;

class TPDFPainter {
 public:
  explicit TPDFPainter(void* Parent);
  TPDFPainter(const TPDFPainter&) = delete;
  TPDFPainter& operator=(const TPDFPainter&) = delete;

  // The drawing state back to its defaults; the buffer is left alone.
  void Reset();
  // Every state line must be written again before the next drawing operation.
  void ChangeAll();
  // Defaults, no font, text size 0, an empty buffer; then one change notice.
  void Clear();
  // Font becomes the current font at Size for new text.
  void SelectFont(TPDFFont* Font, double Size);

  // The buffer, always ending with a line feed (one is added to the copy when missing).
  std::string Source() const;
  // Replaces the buffer without a change notice; a text not ending in a blank gets one.
  void SetSource(const std::string& S);
  // Appends S and then Separator unless it is 0; an empty S appends nothing at all.
  void WriteRaw(const std::string& S, char Separator);
  // Fires OnChange unless updates are held back.
  void NotifyChange();

  void* Parent() const { return FParent; }
  TPDFFont* SelFont() const { return FSelFont; }
  double TextSize() const { return FTextSize; }
  bool Updating() const { return FUpdating; }
  // While set, changes of the buffer are not notified.
  void SetUpdating(bool Value) { FUpdating = Value; }

  TNotifyEvent OnChange;

  TPDFAlignment TextAlign = TPDFAlignment::paLeft;
  int32_t MetaTextAlign = 0;
  double TextSpacing = 0;
  TPDFUnderlineStyle TextUnderline = TPDFUnderlineStyle::usNone;
  TPDFHighlightStyle TextHighlight = TPDFHighlightStyle::hsNone;
  double TextWordSpacing = 0;
  double TextCharSpacing = 0;
  double TextScaling = 100;
  double TextRise = 0;
  bool UseKerning = false;

  // Operators of a path under construction.
  TZadevOREStringList Path;
  bool RipePath = false;
  int32_t LineCap = 0;
  int32_t LineJoin = 0;
  double LineWidth = 1.0;
  double MiterLimit = 10.0;

  // The operator text of each part of the drawing state.
  std::string FontColorLine;
  std::string FillColorLine;
  std::string LineColorLine;
  std::string LineWidthLine;
  std::string LineDashLine;
  std::string FontScalingLine;
  std::string FontRiseLine;
  std::string FontSpacingLine;
  std::string HighlightColorLine;
  std::string UnderlineColorLine;
  double UnderlineDashOn = 0;
  double UnderlineDashOff = 0;
  int32_t TextMode = 0;

  bool FontChanged = false;
  bool FontColorChanged = false;
  bool FillColorChanged = false;
  bool LineColorChanged = false;
  bool LineWidthChanged = false;
  bool LineDashChanged = false;
  bool FontScalingChanged = false;
  bool FontRiseChanged = false;
  bool FontSpacingChanged = false;
  bool TextModeChanged = false;
  bool TextAlignChanged = false;

  // Decimals of the numbers the drawing operations write.
  int32_t PDFPrecNum = 4;

 private:
  void* FParent;
  std::string FSourceStream;
  TPDFFont* FSelFont = nullptr;
  double FTextSize = 0;
  bool FUpdating = false;
};

}  // namespace pdf
