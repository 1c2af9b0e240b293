#include "platform/metafile_recorder.h"

#include "platform/emf_recorder.h"
#include "platform/emfplus_recorder.h"
#include "platform/wmf_recorder.h"

namespace platform {

std::unique_ptr<TMetafileRecorder> NewMetafileRecorder(TMetafileKind Kind, int32_t Width, int32_t Height) {
  switch (Kind) {
    case TMetafileKind::mkEMFPlus: return std::make_unique<TEmfPlusRecorder>(Width, Height);
    case TMetafileKind::mkWMF: return std::make_unique<TWmfRecorder>(Width, Height);
    default: return std::make_unique<TEmfRecorder>(Width, Height);
  }
}

}  // namespace platform
