// Plays arbitrary bytes as an enhanced metafile into a document engine: the
// reader's record walk and every record handler of the metafile processor,
// then the page's rendering, where the engine draws the shapes it recorded
// into bitmaps of their boxes. The same bytes are also played as a Windows
// metafile stretched into a rectangle: the conversion's record walk and the
// stretched mapping.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "docengine/document_engine.h"
#include "docengine/metafile_processor.h"
#include "platform/drawing/metafile.h"

namespace {

class FuzzEngine : public de::TdeCustomDocumentEngine {
 public:
  FuzzEngine() {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
    // Input resolutions other than the screen's take the scaling paths.
    SetInputXRes(72);
    BeginDoc();
  }
  ~FuzzEngine() override { DiscardOutputFiles(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Input(reinterpret_cast<const char*>(Data), Size);
  FuzzEngine Engine;
  de::TdeMetafileProcessor Processor(Engine);
  Processor.FCombineCharsToSentence = (Size & 1) != 0;
  Processor.Execute(Input, 3.5, 7.25);
  platform::TMetafile Windows;
  Windows.SetEnhanced(false);
  Windows.SetData(std::string(Input));
  Windows.SetWidth(64);
  Windows.SetHeight(48);
  de::TdeMetafileProcessor Stretched(Engine);
  Stretched.ExecuteStretched(Windows, de::TdeRect{10, 20, 330, 260});
  Engine.EndDoc();
  return 0;
}
