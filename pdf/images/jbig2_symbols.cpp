/*
 * Decodes symbol dictionaries and text regions, from their flag words to finished bitmaps. A
 * dictionary starts from the symbols of the dictionaries it refers to, appends its own class by
 * class of equal height, then selects its exports by run lengths. A text region takes such exports
 * as its symbols and hands the drawing to readTextRegion. Both use the stream decoder's one reader
 * and its shared arithmetic and Huffman decoders, so values must be read in exactly the coded
 * order. Symbols are passed as plain pointers: a bitmap stays owned by the dictionary that decoded
 * it, which must outlive its users.
 */
#include "pdf/images/jbig2_symbols.h"

#include "pdf/images/jbig2_code_table.h"
#include "pdf/images/jbig2_stream_decoder.h"

namespace pdf {

namespace {

// Symbols of one dictionary or text region, and instances of one region.
constexpr uint32_t kMaxSymbols = 1u << 20;
constexpr uint32_t kMaxInstances = 1u << 22;
// Height classes without a symbol that a dictionary may hold.
constexpr uint32_t kMaxEmptyHeightClasses = 1u << 16;

// Adaptive pixel offsets are signed: byte 0xFF gives -1 and 0x80 gives -128.
int8_t SignedByte(TStreamReader& Reader) { return static_cast<int8_t>(Reader.readByte()); }

}  // namespace

// The parsed header of one dictionary, filled by readSegment and only read by the steps after it.
// The four tables are set for Huffman coding alone, and the offsets stay 0 where the header does
// not carry them.
struct TSymbolDictionarySegment::TFlags {
  bool huffman, refAgg, ccUsed, ccRetained;
  int dh, dw, bmSize, aggInst, sdTemplate, rTemplate;
  TJBIG2AdaptivePixels atX{}, atY{};
  std::array<int8_t, 2> rAtX{}, rAtY{};
  // Bits of a symbol ID. It is sized for the inherited plus all new symbols, so it stays constant
  // while the symbol list grows.
  uint32_t codeLength = 0;
  THuffmanCode dhTable, dwTable, bmSizeTable, aggInstTable;
};

// A symbol's index in the result is the ID the coded data uses for it, so the order must not
// change. Last gets the last dictionary found and is left untouched if there is none; the caller
// has to initialise it.
std::vector<const TJBIG2Bitmap*> ReferredSymbols(const TSegmentHeader& Header, TJBIG2StreamDecoder& Decoder,
                                                 TSymbolDictionarySegment** Last) {
  std::vector<const TJBIG2Bitmap*> symbols;
  for (const int32_t number : Header.referredToSegments) {
    auto* dictionary = dynamic_cast<TSymbolDictionarySegment*>(Decoder.findSegment(number));
    // References to other kinds of segments, such as the code tables of a Huffman-coded segment,
    // are passed over here.
    if (dictionary == nullptr) continue;
    const auto& exported = dictionary->getBitmaps();
    if (symbols.size() + exported.size() > kMaxSymbols) throw EJBIG2Error("JBIG2 too many symbols");
    symbols.insert(symbols.end(), exported.begin(), exported.end());
    if (Last != nullptr) *Last = dictionary;
  }
  return symbols;
}

void TSymbolDictionarySegment::readSegment() {
  TStreamReader& reader = decoder.getReader();
  TArithmeticDecoder& arithmetic = decoder.getArithmeticDecoder();
  TFlags f;
  const uint16_t word = reader.readInt16();
  f.huffman = word & 1;
  f.refAgg = (word >> 1) & 1;
  f.dh = (word >> 2) & 3;
  f.dw = (word >> 4) & 3;
  f.bmSize = (word >> 6) & 1;
  f.aggInst = (word >> 7) & 1;
  f.ccUsed = (word >> 8) & 1;
  f.ccRetained = (word >> 9) & 1;
  f.sdTemplate = (word >> 10) & 3;
  f.rTemplate = (word >> 12) & 1;
  if (!f.huffman) {
    // Template 0 has four adaptive pixels, the others one. A wrong count would shift the fields
    // read after them.
    const int pixels = f.sdTemplate == 0 ? 4 : 1;
    for (size_t i = 0; i < static_cast<size_t>(pixels); ++i) {
      f.atX[i] = SignedByte(reader);
      f.atY[i] = SignedByte(reader);
    }
  }
  if (f.refAgg && f.rTemplate == 0) {
    for (size_t i = 0; i < 2; ++i) {
      f.rAtX[i] = SignedByte(reader);
      f.rAtY[i] = SignedByte(reader);
    }
  }
  const uint32_t exported = reader.readInt32();
  const uint32_t newCount = reader.readInt32();
  TSymbolDictionarySegment* last = nullptr;
  std::vector<const TJBIG2Bitmap*> symbols = ReferredSymbols(segmentHeader, decoder, &last);
  // Testing newCount by itself first bounds the sums behind it, which then cannot wrap even with a
  // 32-bit size_t.
  if (newCount > kMaxSymbols || symbols.size() + newCount > kMaxSymbols || exported > symbols.size() + newCount) {
    throw EJBIG2Error("JBIG2 symbol counts out of range");
  }
  // With 5 inherited and 4 new symbols, 9 IDs need 4 bits.
  f.codeLength = static_cast<uint32_t>(CodeLength(symbols.size() + newCount));
  if (f.huffman) {
    TSuppliedTables tables(segmentHeader, decoder);
    // Keep the order of these four calls: supplied tables are handed out in the order in which the
    // fields select them.
    f.dhTable = tables.Select(f.dh, 3, {4, 5});
    f.dwTable = tables.Select(f.dw, 3, {2, 3});
    f.bmSizeTable = tables.Select(f.bmSize, 1, {1});
    f.aggInstTable = tables.Select(f.aggInst, 1, {1});
  } else {
    // Statistics are taken over from the last referred dictionary only. If that one retained none,
    // its getter returns null, the same argument as for a fresh start.
    const bool reuse = f.ccUsed && last != nullptr;
    arithmetic.resetGenericStats(f.sdTemplate, reuse ? last->getGenericRegionStats() : nullptr);
    arithmetic.resetIntStats(static_cast<int>(f.codeLength));
    arithmetic.start();
  }
  // Done in Huffman mode too, because the refinement bitmaps themselves are arithmetic-coded in
  // both modes.
  if (f.refAgg) {
    const bool reuse = f.ccUsed && last != nullptr;
    arithmetic.resetRefinementStats(f.rTemplate, reuse ? last->getRefinementRegionStats() : nullptr);
  }
  decodeHeightClasses(f, symbols, newCount);
  exportSymbols(f, symbols);
  // Kept as copies, since the arithmetic decoder is shared and a later segment resets its
  // statistics.
  if (!f.huffman && f.ccRetained) {
    genericRegionStats = std::make_unique<TArithmeticDecoderStats>(arithmetic.genericRegionStats);
    if (f.refAgg) refinementRegionStats = std::make_unique<TArithmeticDecoderStats>(arithmetic.refinementRegionStats);
  }
  reader.consumeRemainingBits();
}

// Heights and widths are coded as differences. Height steps of 12 and 3 give classes 12 and 15
// pixels high; within a class, width steps of 8 and -2 give symbols 8 and 6 wide. The width starts
// again at 0 in each class, and an out-of-band value ends the class.
void TSymbolDictionarySegment::decodeHeightClasses(const TFlags& Flags, std::vector<const TJBIG2Bitmap*>& Symbols,
                                                   uint32_t NewSymbols) {
  TArithmeticDecoder& arithmetic = decoder.getArithmeticDecoder();
  THuffmanDecoder& huffman = decoder.getHuffmanDecoder();
  const auto integer = [&](const THuffmanCode& Table, TArithmeticDecoderStats& Stats) {
    return Flags.huffman ? huffman.decodeInt(Table) : arithmetic.decodeInt(Stats);
  };
  int64_t classHeight = 0;
  uint32_t decoded = 0;
  uint32_t emptyClasses = 0;
  while (decoded < NewSymbols) {
    const TDecodeIntResult dh = integer(Flags.dhTable, arithmetic.iadhStats);
    if (!dh.booleanResult) throw EJBIG2Error("JBIG2 height class without its height");
    classHeight += dh.intResult;
    // The range is tested on the 64-bit sum, before the cast to 32 bits below.
    if (classHeight < 0 || classHeight > kJBIG2MaxPixels) throw EJBIG2Error("JBIG2 symbol height out of range");
    const int32_t height = static_cast<int32_t>(classHeight);
    int64_t symbolWidth = 0;
    int64_t totalWidth = 0;
    std::vector<int64_t> widths;
    const uint32_t firstOfClass = decoded;
    while (true) {
      const TDecodeIntResult dw = integer(Flags.dwTable, arithmetic.iadwStats);
      if (!dw.booleanResult) break;
      // This test has to follow the out-of-band test: the class with the last symbol still has its
      // end marker to read.
      if (decoded >= NewSymbols) throw EJBIG2Error("JBIG2 dictionary holds more symbols than it declares");
      symbolWidth += dw.intResult;
      if (symbolWidth < 0 || symbolWidth > kJBIG2MaxPixels) throw EJBIG2Error("JBIG2 symbol width out of range");
      decoder.budget().ChargeWork(1);
      // Huffman coding without refinement stores a class's pixels as one bitmap behind its widths.
      // So only the widths are noted here, and Symbols grows later, in decodeCollectiveBitmap,
      // although decoded already counts these symbols.
      if (Flags.huffman && !Flags.refAgg) {
        widths.push_back(symbolWidth);
        totalWidth += symbolWidth;
      } else if (Flags.refAgg) {
        Symbols.push_back(decodeRefinedSymbol(Flags, symbolWidth, height, Symbols));
      } else {
        newSymbols.push_back(decoder.newBitmap(symbolWidth, height));
        TGenericDecodeParams params;
        params.gbTemplate = Flags.sdTemplate;
        params.adaptiveTemplateX = Flags.atX;
        params.adaptiveTemplateY = Flags.atY;
        params.budget = &decoder.budget();
        newSymbols.back().readBitmap(arithmetic, nullptr, params);
        // The pointer stays valid because newSymbols is a deque, whose push_back does not move
        // existing elements. A vector would leave dangling pointers here.
        Symbols.push_back(&newSymbols.back());
      }
      ++decoded;
    }
    // An empty class does not advance decoded, so the outer loop needs this separate bound. The
    // count covers the whole dictionary, not just consecutive classes.
    if (decoded == firstOfClass && ++emptyClasses > kMaxEmptyHeightClasses) {
      throw EJBIG2Error("JBIG2 dictionary of empty height classes");
    }
    if (Flags.huffman && !Flags.refAgg && !widths.empty()) {
      decodeCollectiveBitmap(Flags, totalWidth, height, widths, Symbols);
    }
  }
}

// Cuts one wide bitmap into the symbols of a class: widths 5, 7 and 4 make it 16 pixels wide, with
// slices starting at x = 0, 5 and 12. A coded size of 0 means raw rows, any other is the byte
// length of MMR data.
void TSymbolDictionarySegment::decodeCollectiveBitmap(const TFlags& Flags, int64_t TotalWidth, int32_t Height,
                                                      const std::vector<int64_t>& Widths,
                                                      std::vector<const TJBIG2Bitmap*>& Symbols) {
  TStreamReader& reader = decoder.getReader();
  const TDecodeIntResult size = decoder.getHuffmanDecoder().decodeInt(Flags.bmSizeTable);
  if (!size.booleanResult || size.intResult < 0) throw EJBIG2Error("JBIG2 collective bitmap without its size");
  reader.consumeRemainingBits();
  TJBIG2Bitmap collective = decoder.newBitmap(TotalWidth, Height);
  if (size.intResult == 0) {
    // Uncompressed: rows of whole bytes, first pixel in the top bit, as
    // the bitmap holds them; the bits past the width stay 0.
    const size_t rowBytes = collective.RowBytes();
    // For a width of 10 the shift is 6 and the mask 0xC0, which keeps the two pixels of the last
    // byte. For a multiple of 8 the shift is 0 and the whole byte stays.
    const auto last = static_cast<uint8_t>(0xFF << ((8 - TotalWidth % 8) % 8));
    for (int32_t y = 0; y < Height; ++y) {
      uint8_t* row = collective.Row(y);
      for (size_t b = 0; b < rowBytes; ++b) row[b] = reader.readByte();
      if (rowBytes > 0) row[rowBytes - 1] = static_cast<uint8_t>(row[rowBytes - 1] & last);
    }
  } else {
    const size_t start = reader.position();
    TGenericDecodeParams params;
    params.useMMR = true;
    params.mmrDataLength = size.intResult;
    collective.readBitmap(decoder.getArithmeticDecoder(), &decoder.getMMRDecoder(), params);
    // The next height class starts at the declared end, however much the MMR decoder consumed. The
    // cap keeps an excessive size from moving the reader past its limit.
    reader.setPosition(std::min(start + static_cast<size_t>(size.intResult), reader.limit()));
  }
  int64_t x = 0;
  for (const int64_t width : Widths) {
    newSymbols.push_back(collective.getSlice(static_cast<int32_t>(x), 0, static_cast<int32_t>(width), Height));
    Symbols.push_back(&newSymbols.back());
    x += width;
  }
}

// Builds a symbol out of earlier ones. A single instance has a short form, an ID and an offset
// followed by a refinement; other counts are decoded as a small text region drawn into the new
// symbol. The caller appends the result to Symbols only afterwards, so a symbol cannot refer to
// itself.
const TJBIG2Bitmap* TSymbolDictionarySegment::decodeRefinedSymbol(const TFlags& Flags, int64_t Width, int32_t Height,
                                                                  const std::vector<const TJBIG2Bitmap*>& Symbols) {
  TArithmeticDecoder& arithmetic = decoder.getArithmeticDecoder();
  THuffmanDecoder& huffman = decoder.getHuffmanDecoder();
  TStreamReader& reader = decoder.getReader();
  const TDecodeIntResult instances = Flags.huffman ? huffman.decodeInt(Flags.aggInstTable)
                                                   : arithmetic.decodeInt(arithmetic.iaaiStats);
  if (!instances.booleanResult || instances.intResult < 0 ||
      static_cast<uint32_t>(instances.intResult) > kMaxInstances) {
    throw EJBIG2Error("JBIG2 aggregate instance count out of range");
  }
  newSymbols.push_back(decoder.newBitmap(Width, Height));
  TJBIG2Bitmap& symbol = newSymbols.back();
  if (instances.intResult == 1) {
    const int64_t id = Flags.huffman ? int64_t{reader.readBits(static_cast<int>(Flags.codeLength))}
                                     : arithmetic.decodeIAID(static_cast<int>(Flags.codeLength), arithmetic.iaidStats);
    const THuffmanCode b15(StandardHuffmanTable(15));
    const TDecodeIntResult rdx = Flags.huffman ? huffman.decodeInt(b15) : arithmetic.decodeInt(arithmetic.iardxStats);
    const TDecodeIntResult rdy = Flags.huffman ? huffman.decodeInt(b15) : arithmetic.decodeInt(arithmetic.iardyStats);
    if (!rdx.booleanResult || !rdy.booleanResult) throw EJBIG2Error("JBIG2 refinement offset missing");
    int64_t dataEnd = -1;
    // In Huffman mode the refinement is a byte-aligned arithmetic-coded block of its own. Its end
    // is computed here, before decoding, so that the reader can resume there afterwards; -1 means
    // there is no such block.
    if (Flags.huffman) {
      const TDecodeIntResult size = huffman.decodeInt(THuffmanCode(StandardHuffmanTable(1)));
      reader.consumeRemainingBits();
      dataEnd = static_cast<int64_t>(reader.position()) + size.intResult;
      arithmetic.start();
    }
    // An ID that fits its bits may still be invalid: 4 bits for 9 symbols admit 0 to 15, and the
    // IDs of symbols not decoded yet lie beyond the current list.
    if (id < 0 || id >= static_cast<int64_t>(Symbols.size()))
      throw EJBIG2Error("JBIG2 refinement of an unknown symbol");
    TRefinementDecodeParams params;
    params.grTemplate = Flags.rTemplate;
    params.referredToBitmap = Symbols[static_cast<size_t>(id)];
    params.referenceDX = rdx.intResult;
    params.referenceDY = rdy.intResult;
    params.adaptiveTemplateX = Flags.rAtX;
    params.adaptiveTemplateY = Flags.rAtY;
    decoder.budget().ChargeWork(Width * Height);
    symbol.readGenericRefinementRegion(arithmetic, params);
    if (dataEnd >= 0) reader.setPosition(std::min<size_t>(static_cast<size_t>(dataEnd), reader.limit()));
    return &symbol;
  }
  // No symbolCode is set for an aggregate, so in Huffman mode SymbolID reads plain IDs of
  // SBSYMCODELEN bits.
  TTextRegionParams text;
  text.SBHUFF = Flags.huffman;
  text.SBREFINE = true;
  text.refinementAdaptiveX = Flags.rAtX;
  text.refinementAdaptiveY = Flags.rAtY;
  text.SBRTEMPLATE = Flags.rTemplate;
  if (Flags.huffman) {
    text.RSIZE = THuffmanCode(StandardHuffmanTable(1));
    text.RDY = text.RDX = text.RDH = text.RDW = THuffmanCode(StandardHuffmanTable(15));
    text.DT = THuffmanCode(StandardHuffmanTable(11));
    text.DS = THuffmanCode(StandardHuffmanTable(8));
    text.FS = THuffmanCode(StandardHuffmanTable(6));
  }
  text.REFCORNER = 1;
  text.symbols = Symbols;
  text.SBSYMCODELEN = static_cast<int>(Flags.codeLength);
  text.SBNUMINSTANCES = static_cast<uint32_t>(instances.intResult);
  readTextRegion(symbol, text, decoder);
  return &symbol;
}

// Runs over the inherited symbols first, then the new ones. For 6 symbols, runs of 2, 3 and 1
// export the indexes 2, 3 and 4.
void TSymbolDictionarySegment::exportSymbols(const TFlags& Flags, const std::vector<const TJBIG2Bitmap*>& Symbols) {
  TArithmeticDecoder& arithmetic = decoder.getArithmeticDecoder();
  const THuffmanCode b1 = Flags.huffman ? THuffmanCode(StandardHuffmanTable(1)) : THuffmanCode();
  size_t index = 0;
  bool exportFlag = false;
  // Runs alternate between left out and exported, starting with left out.
  for (size_t runs = 0; index < Symbols.size(); ++runs) {
    const TDecodeIntResult run = Flags.huffman ? decoder.getHuffmanDecoder().decodeInt(b1)
                                               : arithmetic.decodeInt(arithmetic.iaexStats);
    // A run of 0 is valid, for instance to export the very first symbol. As such runs do not
    // advance index, their number is limited too.
    if (!run.booleanResult || run.intResult < 0 || static_cast<size_t>(run.intResult) > Symbols.size() - index ||
        runs > 2 * Symbols.size() + 2) {
      throw EJBIG2Error("JBIG2 export runs out of range");
    }
    if (exportFlag) {
      bitmaps.insert(bitmaps.end(), Symbols.begin() + static_cast<std::ptrdiff_t>(index),
                     Symbols.begin() + static_cast<std::ptrdiff_t>(index) + run.intResult);
    }
    index += static_cast<size_t>(run.intResult);
    exportFlag = !exportFlag;
  }
}

// The code lengths are themselves Huffman-coded: 35 lengths of 4 bits define a run code, whose
// values then give one prefix length per symbol, directly or as runs.
THuffmanCode TTextRegionSegment::readSymbolIDCode(uint32_t Symbols) {
  TStreamReader& reader = decoder.getReader();
  THuffmanTableArray runCodes(35);
  for (size_t i = 0; i < 35; ++i) {
    runCodes[i].prefixLen = reader.readBits(4);
    runCodes[i].val = static_cast<int32_t>(i);
  }
  // The base value holds both kind and count. 259 is 256 + 3 and with 2 extra bits repeats the
  // previous length 3 to 6 times; 515 and 523 are 512 + 3 and 512 + 11 and with 3 and 7 extra bits
  // give 3 to 10 and 11 to 138 zero lengths.
  runCodes[32] = {259, runCodes[32].prefixLen, 2, 0};
  runCodes[33] = {515, runCodes[33].prefixLen, 3, 0};
  runCodes[34] = {523, runCodes[34].prefixLen, 7, 0};
  const THuffmanCode runCode(buildTable(runCodes, runCodes.size()));
  THuffmanTableArray lines;
  lines.reserve(Symbols);
  THuffmanDecoder& huffman = decoder.getHuffmanDecoder();
  while (lines.size() < Symbols) {
    const TDecodeIntResult code = huffman.decodeInt(runCode);
    if (!code.booleanResult) throw EJBIG2Error("JBIG2 symbol ID code damaged");
    if (code.intResult < 32) {
      lines.push_back({static_cast<int32_t>(lines.size()), static_cast<uint32_t>(code.intResult), 0, 0});
      continue;
    }
    const bool repeat = code.intResult < 515;
    if (repeat && lines.empty()) throw EJBIG2Error("JBIG2 symbol ID code repeats nothing");
    const uint32_t length = repeat ? lines.back().prefixLen : 0;
    // A value of 261 repeats the last length 5 times, while 530 adds 18 zeros. A run that goes
    // beyond the last symbol is cut off by the loop.
    const int32_t times = code.intResult - (repeat ? 256 : 512);
    for (int32_t i = 0; i < times && lines.size() < Symbols; ++i) {
      lines.push_back({static_cast<int32_t>(lines.size()), length, 0, 0});
    }
  }
  reader.consumeRemainingBits();
  return THuffmanCode(buildTable(lines, lines.size()));
}

void TTextRegionSegment::readSegment() {
  TStreamReader& reader = decoder.getReader();
  TArithmeticDecoder& arithmetic = decoder.getArithmeticDecoder();
  readRegionInfo();
  const uint16_t flags = reader.readInt16();
  TTextRegionParams p;
  p.SBHUFF = flags & 1;
  p.SBREFINE = (flags >> 1) & 1;
  p.LOGSBSTRIPS = (flags >> 2) & 3;
  p.REFCORNER = (flags >> 4) & 3;
  p.TRANSPOSED = (flags >> 6) & 1;
  p.SBCOMBOP = CombOpOf((flags >> 7) & 3);
  p.SBDEFPIXEL = (flags >> 9) & 1;
  p.SBDSOFFSET = (flags >> 10) & 0x1F;
  // Sign extension of a 5-bit field: 0x1F becomes -1 and 0x10 becomes -16.
  if (p.SBDSOFFSET & 0x10) p.SBDSOFFSET -= 32;
  p.SBRTEMPLATE = (flags >> 15) & 1;
  const uint16_t huffmanFlags = p.SBHUFF ? reader.readInt16() : 0;
  if (p.SBREFINE && p.SBRTEMPLATE == 0) {
    for (size_t i = 0; i < 2; ++i) {
      p.refinementAdaptiveX[i] = SignedByte(reader);
      p.refinementAdaptiveY[i] = SignedByte(reader);
    }
  }
  p.SBNUMINSTANCES = reader.readInt32();
  if (p.SBNUMINSTANCES > kMaxInstances) throw EJBIG2Error("JBIG2 too many symbol instances");
  p.symbols = ReferredSymbols(segmentHeader, decoder);
  p.SBSYMCODELEN = CodeLength(p.symbols.size());
  if (p.SBHUFF) {
    // Supplied tables go to the fields selecting them in this order.
    TSuppliedTables tables(segmentHeader, decoder);
    p.FS = tables.Select(huffmanFlags & 3, 3, {6, 7});
    p.DS = tables.Select((huffmanFlags >> 2) & 3, 3, {8, 9, 10});
    p.DT = tables.Select((huffmanFlags >> 4) & 3, 3, {11, 12, 13});
    if (p.SBREFINE) {
      p.RDW = tables.Select((huffmanFlags >> 6) & 3, 3, {14, 15});
      p.RDH = tables.Select((huffmanFlags >> 8) & 3, 3, {14, 15});
      p.RDX = tables.Select((huffmanFlags >> 10) & 3, 3, {14, 15});
      p.RDY = tables.Select((huffmanFlags >> 12) & 3, 3, {14, 15});
      p.RSIZE = tables.Select((huffmanFlags >> 14) & 1, 1, {1});
    }
    reader.consumeRemainingBits();
    p.symbolCode = readSymbolIDCode(static_cast<uint32_t>(p.symbols.size()));
  } else {
    arithmetic.resetIntStats(p.SBSYMCODELEN);
    arithmetic.start();
  }
  // Needed with Huffman coding as well: the arithmetic decoder is then started anew for each
  // refined instance, but these statistics carry on from one to the next.
  if (p.SBREFINE) arithmetic.resetRefinementStats(p.SBRTEMPLATE, nullptr);
  TJBIG2Bitmap region = decoder.newBitmap(regionBitmapWidth, regionBitmapHeight);
  readTextRegion(region, p, decoder);
  placeRegion(std::move(region));
  reader.consumeRemainingBits();
}

}  // namespace pdf
