// The tagged text of the document engine: a line in which <B>, <U>, <I>, <S>
// and their closing tags switch the font's styles, written as one text item
// per stretch between tags, each placed where the one before it ends. A slash
// escapes what follows it: "/<", "/>" and "//" stand for "<", ">" and "/".
#pragma once

#include <string>

#include "platform/runtime/graphics_types.h"

namespace de {

class TdeCustomDocumentEngine;

class TdeTaggedText {
 public:
  explicit TdeTaggedText(TdeCustomDocumentEngine& Engine) : FEngine(Engine) {}

  // The engine's HTMLTextOut: X and Y in the measurement unit, from the band's
  // top-left corner.
  void HTMLTextOut(double X, double Y, const std::u16string& HTMLText);

 private:
  // Records Run at the current position and moves the position past it.
  void OutputHTMLRun(const std::u16string& Run);
  // Switches the style a known tag names; any other tag changes nothing.
  void ApplyHTMLTag(const std::u16string& Tag);
  void Scan(const std::u16string& Text);

  TdeCustomDocumentEngine& FEngine;
  // Where the next run goes; each call starts afresh from its X and Y.
  double FX = 0.0;
  double FY = 0.0;
  // The styles a tag of this call switched on and no tag switched off since.
  platform::TFontStyles FOpened;
};

}  // namespace de
