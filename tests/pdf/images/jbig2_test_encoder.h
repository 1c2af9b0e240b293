// Encoders for the JBIG2 decoder tests: the MQ arithmetic encoder with the
// integer and symbol-ID procedures, generic region coding with a plain
// per-pixel context, and a writer of segments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jbig2_test {

class MQEncoder {
 public:
  MQEncoder();
  // Encodes Bit in context Context of the statistics table Stats (grown as needed).
  void Encode(int Bit, uint32_t Context, std::vector<uint8_t>& Stats);
  // The integer procedure; Oob codes the out-of-band value.
  void EncodeInt(int64_t Value, std::vector<uint8_t>& Stats, bool Oob = false);
  void EncodeIAID(uint32_t Value, int CodeLen, std::vector<uint8_t>& Stats);
  // Ends the coded data with its FF AC marker and returns it.
  std::string Finish();

 private:
  void ByteOut();
  void Renormalise();
  void IntBit(int Bit, uint32_t& Prev, std::vector<uint8_t>& Stats);

  uint32_t FA, FC;
  int FCT;
  std::vector<uint8_t> FOut;  // FOut[0] stands before the data and is dropped
};

// A bitmap of one byte per pixel, rows top to bottom.
struct Image {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
  Image() = default;
  Image(int32_t W, int32_t H) : Width(W), Height(H), Pixels(static_cast<size_t>(W) * H, 0) {}
  int At(int32_t X, int32_t Y) const {
    return X >= 0 && Y >= 0 && X < Width && Y < Height ? Pixels[static_cast<size_t>(Y) * Width + X] : 0;
  }
  void Set(int32_t X, int32_t Y, int V) { Pixels[static_cast<size_t>(Y) * Width + X] = static_cast<uint8_t>(V); }
};

// A deterministic test picture: a frame, a diagonal and a few blocks.
Image Pattern(int32_t Width, int32_t Height, int Seed = 0);

// Generic region coding of Img (each context computed pixel by pixel from
// the template's pixel list), using Encoder and Stats.
// Pixels set in Skip are not coded.
void EncodeGeneric(MQEncoder& Encoder, std::vector<uint8_t>& Stats, const Image& Img, int Template, bool TPGDON,
                   const std::vector<int>& ATX, const std::vector<int>& ATY, const Image* Skip = nullptr);
// Refinement coding of Img against Ref at offset (DX, DY). With TPGRON, a
// row whose pixels all match their reference wherever its 3 x 3
// neighbourhood is of one colour codes only the other pixels.
void EncodeRefinement(MQEncoder& Encoder, std::vector<uint8_t>& Stats, const Image& Img, const Image& Ref, int DX,
                      int DY, int Template, const std::vector<int>& AT, bool TPGRON = false);

// Bits written first bit highest; Bytes pads the last byte with zeros.
class BitWriter {
 public:
  void Put(uint64_t Value, int Count);
  // Writes Value with a standard table (B.1 to B.15), or OOB.
  void PutHuffman(int Table, int64_t Value, bool Oob = false);
  void Align() {
    while (FCount % 8 != 0) Put(0, 1);
  }
  std::string Bytes() const;

 private:
  std::vector<bool> FBits;
  size_t FCount = 0;
};

// Segment writing.
std::string U32(uint32_t V);
std::string U16(uint16_t V);
// A segment header (short forms) followed by Data.
std::string Segment(uint32_t Number, int Type, const std::vector<uint32_t>& ReferredTo, uint32_t Page,
                    const std::string& Data, bool UnknownLength = false);
// Page information data: size, resolution 0, flags, striping word.
std::string PageInfo(uint32_t Width, uint32_t Height, int Flags = 0, uint16_t Striping = 0);
// Region segment information.
std::string RegionInfo(uint32_t Width, uint32_t Height, uint32_t X, uint32_t Y, int CombOp);
// A whole immediate generic region segment's data, arithmetically coded with
// nominal adaptive pixels.
std::string GenericRegionData(const Image& Img, uint32_t X, uint32_t Y, int CombOp, int Template = 0,
                              bool TPGDON = false);

}  // namespace jbig2_test
