// Inline images of content streams: BI, key and value pairs, ID, the image
// bytes, EI. The end of the bytes is found without a length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/core/pdf_objects.h"

namespace pdf {

struct TPDFInlineImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerComponent = 0;
  // A resolved name without slash ("DeviceRGB"), a name with slash, array text, or empty.
  std::string ColorSpace;
  // The colour-space resource the image names, without slash; empty for
  // device names and arrays. Its resolved object may become ColorSpaceObj.
  std::string ColorSpaceResource;
  TPDFObject* ColorSpaceObj = nullptr;
  // A name or array text, abbreviations expanded.
  std::string Filter;
  // Always array text.
  std::string DecodeParms;
  std::string ImageData;
  // 0-based offsets in the content text: the first image byte, one past the last.
  size_t ImageStart = 0;
  size_t ImageEnd = 0;
  bool ImageMask = false;
  std::string Decode;
};

// Reads the inline image whose keys start at Pos (just after BI) in Data. True
// when the image bytes and EI were found; Img is filled as far as parsed. Pos
// ends after EI when EI was read as a token, and on the E of EI when it was
// found by a byte search. Resources (may be null) resolve colour-space names
// through Resolve.
bool ParseInlineImage(std::string_view Data, size_t& Pos, TPDFInlineImage& Img, const TPDFFindObjectEvent& Resolve,
                      TPDFDictionary* Resources);

}  // namespace pdf
