/*
 * Creates the recorder for a metafile kind and measures the character advances of a text.
 */
#include "platform/metafile_recorder.h"

#include "platform/emf_recorder.h"
#include "platform/emfplus_recorder.h"
#include "platform/text_extent.h"
#include "platform/wmf_recorder.h"

namespace platform {

std::vector<int32_t> CharacterAdvances(const TFont& Font, const std::u16string& Text) {
  // The screen sums rounded advances without kerning: each character's own
  // extent is its advance.
  std::vector<int32_t> Advances;
  Advances.reserve(Text.size());
  // One entry for each UTF-16 unit: a surrogate pair is measured as two halves and gives two
  // advances.
  for (char16_t C : Text) Advances.push_back(TextExtent(Font, std::u16string(1, C)).cx);
  return Advances;
}

std::unique_ptr<TMetafileRecorder> NewMetafileRecorder(TMetafileKind Kind, int32_t Width, int32_t Height) {
  switch (Kind) {
    case TMetafileKind::mkEMFPlus: return std::make_unique<TEmfPlusRecorder>(Width, Height);
    case TMetafileKind::mkWMF: return std::make_unique<TWmfRecorder>(Width, Height);
    // Whatever is neither EMF+ nor WMF falls to the EMF recorder, so the result is never null.
    default: return std::make_unique<TEmfRecorder>(Width, Height);
  }
}

}  // namespace platform
