// Arbitrary UTF-16 text as tagged text into a document engine and through the
// right-to-left reordering: unknown, unclosed and nested tags, escapes at
// every place, and any mix of character classes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "docengine/bidi_reorder.h"
#include "docengine/document_engine.h"

namespace {

class FuzzEngine : public de::TdeCustomDocumentEngine {
 public:
  FuzzEngine() {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
    BeginDoc();
  }
  ~FuzzEngine() override { DiscardOutputFiles(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::u16string Text;
  for (size_t I = 0; I + 1 < Size; I += 2) Text += static_cast<char16_t>(Data[I] | (Data[I + 1] << 8));
  const std::u16string Visual = de::ReorderBiDiText(Text);
  // Reordering moves characters and mirrors brackets; it never adds or drops one.
  if (Visual.size() != Text.size()) __builtin_trap();
  FuzzEngine Engine;
  Engine.HTMLTextOut(0.5, 0.5, Text);
  if (!Engine.Font().Style.Empty()) __builtin_trap();
  return 0;
}
