// The RTF writer as the docengine tests drive it: no dialogs, nothing opened
// afterwards, output into memory, measured in pixels from the page's corner.
#pragma once

#include "docengine/rtf_engine.h"
#include "platform/stream.h"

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

  platform::TMemoryStream Out;
};

}  // namespace de
