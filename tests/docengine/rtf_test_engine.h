// The RTF writer as the docengine tests drive it: no dialogs, nothing opened
// afterwards, output into memory, measured in pixels from the page's corner.
#pragma once

#include <cstddef>
#include <string>

#include "docengine/rtf_engine.h"
#include "platform/runtime/stream.h"

namespace de {

class RTFTestEngine : public TdeRTFEngine {
 public:
  RTFTestEngine() {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
    Preferences().SetOutputToUserStream(true);
    SetUserStream(&Out);
    SetMeasurementUnit(TdeUnitType::muPixels);
    SetReferencePoint(TdeReferencePoint::rpPage);
  }

  // A 816 x 1056 pixel page without margins, so that positions are the page's own.
  void UseBareLetterPage() {
    Page().SetPaperSize(TdePaperSize::Custom);
    Page().SetWidth(816);
    Page().SetHeight(1056);
    Page().SetLeftMargin(0);
    Page().SetRightMargin(0);
    Page().SetTopMargin(0);
    Page().SetBottomMargin(0);
  }

  platform::TMemoryStream Out;
};

// How often Part occurs in S, overlapping occurrences included.
inline size_t Count(const std::string& S, const std::string& Part) {
  size_t n = 0;
  for (size_t at = S.find(Part); at != std::string::npos; at = S.find(Part, at + 1)) ++n;
  return n;
}

}  // namespace de
