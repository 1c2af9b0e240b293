#include "pdf/images/jbig2_mmr.h"

#include "pdf/images/jbig2_bitmap.h"

namespace pdf {

void ReadMMRBitmap(TJBIG2Bitmap&, TMMRDecoder&, int64_t) { throw EJBIG2Error("JBIG2 MMR data is not decoded"); }

}  // namespace pdf
