/*
 * Draws the symbol instances of a text region into a bitmap, for text region segments and for
 * aggregate symbols of a dictionary. Run walks strips along the T axis and, within a strip,
 * instances along the S axis; each one is read, refined if flagged, and combined into the region.
 * Reader, decoders and statistics belong to the stream decoder and continue from where the caller
 * left them, so the caller must have set them up beforehand.
 */
#include "pdf/images/jbig2_text_region.h"

#include <algorithm>
#include <limits>

#include "pdf/images/jbig2_stream_decoder.h"

namespace pdf {

namespace {

// Holds references only and therefore lives no longer than the readTextRegion call that creates
// it.
class TTextRegionDecoder {
 public:
  TTextRegionDecoder(TJBIG2Bitmap& Region, const TTextRegionParams& Params, TJBIG2StreamDecoder& Decoder)
      : FRegion(Region),
        FP(Params),
        FDecoder(Decoder),
        FArith(Decoder.getArithmeticDecoder()),
        FHuffman(Decoder.getHuffmanDecoder()),
        FReader(Decoder.getReader()) {}

  void Run();

 private:
  // An integer from the table (Huffman coding) or the statistics; OOB as nullopt-like false.
  TDecodeIntResult Int(const THuffmanCode& Table, TArithmeticDecoderStats& Stats) {
    return FP.SBHUFF ? FHuffman.decodeInt(Table) : FArith.decodeInt(Stats);
  }
  int32_t Required(const THuffmanCode& Table, TArithmeticDecoderStats& Stats) {
    const TDecodeIntResult r = Int(Table, Stats);
    if (!r.booleanResult) throw EJBIG2Error("JBIG2 text region value missing");
    return r.intResult;
  }
  int64_t SymbolID();
  // The instance's bitmap: the symbol itself or its refinement.
  const TJBIG2Bitmap* Instance(const TJBIG2Bitmap* Symbol, TJBIG2Bitmap& Refined);
  void Place(const TJBIG2Bitmap& Bitmap, int64_t T, int64_t& CurS);
  // Decodes one symbol instance of the strip at StripT and places it at CurS.
  void PlaceInstance(int64_t StripT, int64_t& CurS);

  TJBIG2Bitmap& FRegion;
  const TTextRegionParams& FP;
  TJBIG2StreamDecoder& FDecoder;
  TArithmeticDecoder& FArith;
  THuffmanDecoder& FHuffman;
  TStreamReader& FReader;
};

// Values stay within half the int32_t range, so that the sum of two of them cannot overflow.
int32_t Clamped(int64_t V) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min() / 2, std::numeric_limits<int32_t>::max() / 2));
}

// Halves rounded down, for negative values too.
int64_t FloorHalf(int64_t V) { return V >= 0 ? V / 2 : -((-V + 1) / 2); }

}  // namespace

// The smallest n with 2^n >= Count: 5 symbols need 3 bits, 8 also 3, and 9 need 4. Counts of 0 and
// 1 give 0.
int CodeLength(uint64_t Count) {
  int n = 0;
  while (n < 63 && (uint64_t{1} << n) < Count) ++n;
  return n;
}

// Returns -1 for an out-of-band code, which PlaceInstance treats as an unknown symbol.
int64_t TTextRegionDecoder::SymbolID() {
  if (!FP.SBHUFF) return FArith.decodeIAID(FP.SBSYMCODELEN, FArith.iaidStats);
  if (FP.symbolCode.Empty()) return FReader.readBits(FP.SBSYMCODELEN);
  const TDecodeIntResult r = FHuffman.decodeInt(FP.symbolCode);
  return r.booleanResult ? r.intResult : -1;
}

// Refined is the caller's storage for a refined bitmap, so the returned pointer is valid only as
// long as that or the symbol itself.
const TJBIG2Bitmap* TTextRegionDecoder::Instance(const TJBIG2Bitmap* Symbol, TJBIG2Bitmap& Refined) {
  int ri = 0;
  if (FP.SBREFINE) ri = FP.SBHUFF ? FReader.readBit() : Required(THuffmanCode(), FArith.iariStats);
  if (ri == 0) return Symbol;
  const int64_t rdw = Required(FP.RDW, FArith.iardwStats);
  const int64_t rdh = Required(FP.RDH, FArith.iardhStats);
  const int64_t rdx = Required(FP.RDX, FArith.iardxStats);
  const int64_t rdy = Required(FP.RDY, FArith.iardyStats);
  int64_t dataEnd = -1;
  if (FP.SBHUFF) {
    const int64_t size = Required(FP.RSIZE, FArith.iardxStats);
    FReader.consumeRemainingBits();
    dataEnd = static_cast<int64_t>(FReader.position()) + size;
    FArith.start();
  }
  const int64_t width = (Symbol != nullptr ? Symbol->getWidth() : 0) + rdw;
  const int64_t height = (Symbol != nullptr ? Symbol->getHeight() : 0) + rdh;
  // A bitmap of this instance alone: it costs decoding, not lasting memory.
  if (width < 0 || height < 0 || width * height > kJBIG2MaxPixels) throw EJBIG2Error("JBIG2 refined symbol too large");
  Refined = TJBIG2Bitmap(static_cast<int32_t>(width), static_cast<int32_t>(height));
  TRefinementDecodeParams params;
  params.grTemplate = FP.SBRTEMPLATE;
  params.referredToBitmap = Symbol;
  // The size change is split between both sides: with rdw = -3 and rdx = 1 the offset is -2 + 1 =
  // -1.
  params.referenceDX = Clamped(FloorHalf(rdw) + rdx);
  params.referenceDY = Clamped(FloorHalf(rdh) + rdy);
  params.adaptiveTemplateX = FP.refinementAdaptiveX;
  params.adaptiveTemplateY = FP.refinementAdaptiveY;
  FDecoder.budget().ChargeWork(width * height);
  Refined.readGenericRefinementRegion(FArith, params);
  // Huffman coding goes on after the refinement's own bytes.
  if (dataEnd >= 0) FReader.setPosition(std::min<size_t>(static_cast<size_t>(dataEnd), FReader.limit()));
  return &Refined;
}

// CurS moves to the instance's last pixel, not past it. A symbol 5 wide at S = 10 covers 10 to 14
// and leaves CurS at 14, so a following difference of 1 puts the next one right beside it. Because
// S advances by the full extent, only the corner's position across T changes the coordinates.
void TTextRegionDecoder::Place(const TJBIG2Bitmap& Bitmap, int64_t T, int64_t& CurS) {
  const int64_t w = Bitmap.getWidth();
  const int64_t h = Bitmap.getHeight();
  const bool bottom = FP.REFCORNER == 0 || FP.REFCORNER == 2;
  const bool right = FP.REFCORNER == 2 || FP.REFCORNER == 3;
  int64_t x, y;
  if (!FP.TRANSPOSED) {
    x = CurS;
    y = bottom ? T - (h - 1) : T;
    CurS += w - 1;
  } else {
    y = CurS;
    x = right ? T - (w - 1) : T;
    CurS += h - 1;
  }
  FDecoder.budget().ChargeWork(w * h);
  FRegion.combine(Bitmap, Clamped(x), Clamped(y), FP.SBCOMBOP);
}

void TTextRegionDecoder::Run() {
  FRegion.clear(FP.SBDEFPIXEL);
  const int64_t strips = int64_t{1} << FP.LOGSBSTRIPS;
  // The starting T is coded negated and in units of strips. With 4 rows per strip, a first value
  // of 1 gives -4, and a difference of 3 then puts the first strip at 8.
  int64_t stripT = -int64_t{Required(FP.DT, FArith.iadtStats)} * strips;
  int64_t firstS = 0;
  uint32_t instances = 0;
  while (instances < FP.SBNUMINSTANCES) {
    stripT += int64_t{Required(FP.DT, FArith.iadtStats)} * strips;
    // The first S of a strip is relative to the first S of the strip before, not to where that one
    // ended.
    firstS += Required(FP.FS, FArith.iafsStats);
    int64_t curS = firstS;
    // A strip ends with the OOB of its S differences, which must be read even
    // after the last instance: a symbol dictionary goes on decoding right
    // behind it. Data that carries on past the instance count is damaged and
    // places nothing more.
    while (true) {
      PlaceInstance(stripT, curS);
      ++instances;
      const TDecodeIntResult ds = Int(FP.DS, FArith.iadsStats);
      if (!ds.booleanResult || instances >= FP.SBNUMINSTANCES) break;
      curS += int64_t{ds.intResult} + FP.SBDSOFFSET;
    }
  }
}

void TTextRegionDecoder::PlaceInstance(int64_t StripT, int64_t& CurS) {
  int64_t curT = 0;
  if (FP.LOGSBSTRIPS > 0) {
    curT = FP.SBHUFF ? FReader.readBits(FP.LOGSBSTRIPS) : Required(THuffmanCode(), FArith.iaitStats);
  }
  const int64_t id = SymbolID();
  const bool known = id >= 0 && id < static_cast<int64_t>(FP.symbols.size());
  TJBIG2Bitmap refined;
  // Called for an unknown ID too, since the refinement flag and data behind it must still be
  // consumed to keep the following instances in step. Such an instance is not drawn and leaves
  // CurS unchanged.
  const TJBIG2Bitmap* bitmap = Instance(known ? FP.symbols[static_cast<size_t>(id)] : nullptr, refined);
  if (known && bitmap != nullptr) Place(*bitmap, StripT + curT, CurS);
  FDecoder.budget().ChargeWork(1);
}

void readTextRegion(TJBIG2Bitmap& Region, const TTextRegionParams& Params, TJBIG2StreamDecoder& Decoder) {
  TTextRegionDecoder(Region, Params, Decoder).Run();
}

}  // namespace pdf
