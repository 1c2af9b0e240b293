// A bitmap that loads itself from JPEG 2000 data (a JP2 file or a bare
// codestream) and saves itself as a JP2 file, through the OpenJPEG codec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/codecs/bitmap.h"
#include "platform/runtime/stream.h"

namespace pdf {

// Unknown data, a failed decode or a failed encode. Detail holds the codec's
// own first message, when it gave one.
class EJpeg2000Error : public std::runtime_error {
 public:
  explicit EJpeg2000Error(const std::string& Message, std::string Detail = {})
      : std::runtime_error(Message), FDetail(std::move(Detail)) {}
  const std::string& Detail() const { return FDetail; }

 private:
  std::string FDetail;
};

// The compression quality of a lossy save, 0 to 100.
using TJpeg2000QualityRange = int32_t;

class TJpeg2000Bitmap : public platform::Bitmap {
 public:
  // The JP2 file signature box; a bare codestream starts with SOC and SIZ.
  static bool IsJP2(std::string_view Data);
  static bool IsCodestream(std::string_view Data);

  // Decodes Data: three colour components give a 24-bit bitmap, four a
  // 32-bit one (CMYK in bytes 3, 2, 1, 0 once SetCMYK(true) was called),
  // anything else an 8-bit grey bitmap of the first component; an opacity
  // channel beside grey or RGB lands in byte 3 of a 32-bit bitmap. Samples
  // of other depths are scaled to bytes. An image larger than the decoding
  // budget is decoded at a reduced resolution (see Reduction). Returns the
  // bytes the codec consumed; raises EJpeg2000Error.
  size_t LoadFromBytes(std::string_view Data);
  // The same from the stream's position to its end; the stream is left
  // right after the bytes the codec consumed.
  void LoadFromStream(platform::TStream& Stream);
  // Writes the bitmap as a JP2 file (any format other than 24 or 32 bits is
  // saved as 24 bits); raises EJpeg2000Error.
  void SaveToStream(platform::TStream& Stream) const;

  void SetCMYK(bool UseCMYK) { FUseCMYK = UseCMYK; }
  bool LosslessCompression = false;
  TJpeg2000QualityRange CompressionQuality = 80;

  // After a load: whether the codec called the image CMYK or the caller did.
  bool IsCMYK() const { return FCMYK; }
  // Whether byte 3 of the 32-bit bitmap is an opacity channel.
  bool HasOpacity() const { return FOpacity; }
  // The precision in bits of the component that gave an 8-bit bitmap.
  int32_t GreyPrecision() const { return FGreyPrecision; }
  // How many times each side was halved to stay within the budget.
  int32_t Reduction() const { return FReduction; }

 private:
  bool FUseCMYK = false;
  bool FCMYK = false;
  bool FOpacity = false;
  int32_t FGreyPrecision = 8;
  int32_t FReduction = 0;
};

}  // namespace pdf
