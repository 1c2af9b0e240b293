// MMR-coded JBIG2 bitmaps: two-dimensional fax coding without end-of-line
// codes, read from the shared JBIG2 reader.
#pragma once

#include <cstdint>

#include "pdf/images/jbig2_reader.h"

namespace pdf {

class TJBIG2Bitmap;

class TMMRDecoder {
 public:
  explicit TMMRDecoder(TStreamReader& Reader) : reader(Reader) {}
  TStreamReader& Reader() { return reader; }

 private:
  TStreamReader& reader;
};

// Decodes Bitmap's rows; DataLength >= 0 leaves the reader that many bytes
// after where the data began, a negative one behind the end-of-block code.
void ReadMMRBitmap(TJBIG2Bitmap& Bitmap, TMMRDecoder& Decoder, int64_t DataLength);

}  // namespace pdf
