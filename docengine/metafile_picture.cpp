#include "docengine/metafile_picture.h"

#include <cstdint>

#include "docengine/utilities.h"
#include "platform/emf_format.h"

namespace de {

namespace {

constexpr size_t kBmpFileHeaderSize = 14;
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr size_t kHeaderSize = 88;
constexpr size_t kStretchDIBitsSize = 80;
constexpr size_t kEOFSize = 20;

void Put32(std::string& S, int64_t V) {
  const auto U = static_cast<uint32_t>(V);
  for (int I = 0; I < 4; ++I) S += static_cast<char>((U >> (8 * I)) & 0xFF);
}

uint32_t LE32(const std::string& S, size_t At) {
  uint32_t V = 0;
  for (size_t I = 4; I-- > 0;) V = (V << 8) | static_cast<uint8_t>(S[At + I]);
  return V;
}

}  // namespace

std::string BitmapToEMF(const platform::Bitmap& Bitmap) {
  const std::string File = Bitmap.SaveToBMP();
  const uint32_t OffBits = LE32(File, 10);
  const std::string Info = File.substr(kBmpFileHeaderSize, OffBits - kBmpFileHeaderSize);
  const std::string Bits = File.substr(OffBits);
  const int64_t W = Bitmap.Width();
  const int64_t H = Bitmap.Height();
  const size_t RecordSize = kStretchDIBitsSize + Info.size() + Bits.size();
  std::string Out;
  // Header: bounds in device pixels, frame in hundredths of a millimetre, a
  // reference device of 96 pixels per inch (960 pixels in 254 millimetres).
  Put32(Out, platform::EMR_HEADER);
  Put32(Out, kHeaderSize);
  for (const int64_t V : {int64_t{0}, int64_t{0}, W - 1, H - 1}) Put32(Out, V);
  for (const int64_t V : {int64_t{0}, int64_t{0}, W * 2540 / ScreenPixelsPerInch, H * 2540 / ScreenPixelsPerInch})
    Put32(Out, V);
  Put32(Out, platform::ENHMETA_SIGNATURE);
  Put32(Out, platform::ENHMETA_VERSION);
  Put32(Out, static_cast<int64_t>(kHeaderSize + RecordSize + kEOFSize));
  Put32(Out, 3);  // records
  Put32(Out, 1);  // handles (the table's reserved entry), reserved
  for (const int64_t V : {0, 0, 0, 960, 960, 254, 254}) Put32(Out, V);
  // The bitmap drawn at its size.
  Put32(Out, platform::EMR_STRETCHDIBITS);
  Put32(Out, static_cast<int64_t>(RecordSize));
  for (const int64_t V : {int64_t{0}, int64_t{0}, W - 1, H - 1, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}, W, H})
    Put32(Out, V);
  Put32(Out, kStretchDIBitsSize);
  Put32(Out, static_cast<int64_t>(Info.size()));
  Put32(Out, static_cast<int64_t>(kStretchDIBitsSize + Info.size()));
  Put32(Out, static_cast<int64_t>(Bits.size()));
  Put32(Out, 0);  // RGB colours
  Put32(Out, kSrcCopy);
  Put32(Out, W);
  Put32(Out, H);
  Out += Info;
  Out += Bits;
  // End of file without a palette.
  for (const int64_t V : {int64_t{platform::EMR_EOF}, int64_t{kEOFSize}, int64_t{0}, int64_t{16}, int64_t{kEOFSize}})
    Put32(Out, V);
  return Out;
}

}  // namespace de
