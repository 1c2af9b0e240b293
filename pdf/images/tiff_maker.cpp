/*
 * Lays out a single-strip TIFF file in memory around fax data that is already coded. The offsets
 * are worked out first, the directory entries are built from them, and only then are the bytes
 * appended in file order: header, strip, optional resolution pair, directory. The fax wrapper maps
 * decoding parameters onto the maker's fields and then calls the writer once.
 */
#include "pdf/images/tiff_maker.h"

#include "platform/codecs/bitmap.h"
#include "platform/runtime/byte_order.h"

namespace pdf {

namespace {

enum : uint16_t { kShort = 3, kLong = 4, kRational = 5 };

constexpr uint32_t kAlignment = 32;

uint32_t RoundUp(uint32_t V) { return (V + kAlignment - 1) / kAlignment * kAlignment; }

uint16_t CompressionTag(TTIFFCompression C) {
  switch (C) {
    case TTIFFCompression::ttCCITT4: return 4;
    case TTIFFCompression::ttComp: return 5;
    case TTIFFCompression::ttCCITT31d:
    case TTIFFCompression::ttCCITT32d: return 3;
    default: return 0;
  }
}

}  // namespace

// Entries are added in ascending tag order, which TIFF requires, so a new tag must go in at its
// place by number. Each has a count of 1, and a short value sits in the low half of the 32-bit
// field, as a little-endian file needs.
void TPDFTIFFMaker::BuildTags(uint32_t ResolutionOffset) {
  const bool withResolution = ResolutionOffset != 0;
  FTags.clear();
  auto add = [this](uint16_t Tag, uint16_t Type, uint32_t Value) { FTags.push_back({Tag, Type, 1, Value}); };
  add(256, kLong, static_cast<uint32_t>(Width));
  add(257, kLong, static_cast<uint32_t>(Height));
  add(258, kShort, 1);
  if (const uint16_t tag = CompressionTag(Compression)) add(259, kShort, tag);
  add(262, kShort, Reversed ? 1 : 0);
  add(266, kShort, 1);
  add(273, kLong, kStripOffset);
  add(277, kShort, 1);
  add(278, kLong, static_cast<uint32_t>(Height));
  add(279, kLong, static_cast<uint32_t>(Source.size()));
  if (withResolution) {
    add(282, kRational, ResolutionOffset);
    add(283, kRational, ResolutionOffset + 8);
  }
  // Group 3 options: bit 0 marks two-dimensional coding and bit 2 byte-aligned codes, so aligned
  // 2-D data gives 5.
  if (Compression == TTIFFCompression::ttCCITT31d || Compression == TTIFFCompression::ttCCITT32d)
    add(292, kLong, (EncodedByteAlign ? 4u : 0u) + (Compression == TTIFFCompression::ttCCITT32d ? 1u : 0u));
  if (Compression == TTIFFCompression::ttCCITT4) add(293, kLong, 0);
  if (withResolution) add(296, kShort, 2);
}

bool TPDFTIFFMaker::WriteTIFFToStream(std::string& Out) {
  Out.clear();
  if (Source.size() > kMaxStripBytes) return false;
  const bool withResolution = HorizontalDPI > 0 && VerticalDPI > 0;
  const uint32_t stripEnd = kStripOffset + static_cast<uint32_t>(Source.size());
  const uint32_t resolutionOffset = withResolution ? RoundUp(stripEnd) : 0;
  // A 1000-byte strip ends at 1128: without resolution the directory lands at 1184; with it, the
  // pair sits at 1152 and the directory at 1216.
  const uint32_t ifdOffset = RoundUp((withResolution ? resolutionOffset + 16 : stripEnd) + kAlignment);
  BuildTags(resolutionOffset);

  Out.reserve(ifdOffset + 6 + 12 * FTags.size());
  Out += "II";
  platform::AppendLE16(Out, 42);
  platform::AppendLE32(Out, ifdOffset);
  Out.resize(kStripOffset, '\0');
  Out += Source;
  if (withResolution) {
    Out.resize(resolutionOffset, '\0');
    platform::AppendLE32(Out, static_cast<uint32_t>(HorizontalDPI));
    platform::AppendLE32(Out, 1);
    platform::AppendLE32(Out, static_cast<uint32_t>(VerticalDPI));
    platform::AppendLE32(Out, 1);
  }
  // Zero padding brings the real position up to the offset already written in the header.
  Out.resize(ifdOffset, '\0');
  platform::AppendLE16(Out, static_cast<uint16_t>(FTags.size()));
  for (const TTIFFEntry& e : FTags) {
    platform::AppendLE16(Out, e.Tag);
    platform::AppendLE16(Out, e.TagType);
    platform::AppendLE32(Out, e.Length);
    platform::AppendLE32(Out, e.Offset);
  }
  platform::AppendLE32(Out, 0);
  return true;
}

std::string MakeBlankG4Data(int32_t Height) {
  // One bit per row, rounded down to bytes, plus one byte: 20 rows give 3 bytes, and a zero or
  // negative height still gives one.
  return std::string(static_cast<size_t>(Height > 0 ? Height : 0) / 8 + 1, '\xFF');
}

bool WrapFaxAsTIFF(std::string_view Data, const TPDFFaxParms& Parms, int32_t Height, bool DecodeInverted,
                   bool StencilMask, std::string& Out, std::string& Error) {
  Out.clear();
  if (!platform::CheckBitmapSize(Parms.Columns, Height, Error)) return false;
  TPDFTIFFMaker maker;
  maker.Compression = Parms.K < 0    ? TTIFFCompression::ttCCITT4
                      : Parms.K == 0 ? TTIFFCompression::ttCCITT31d
                                     : TTIFFCompression::ttCCITT32d;
  maker.EncodedByteAlign = Parms.EncodedByteAlign;
  maker.Width = Parms.Columns;
  maker.Height = Height;
  if (maker.Compression == TTIFFCompression::ttCCITT4 && Parms.EncodedByteAlign)
    maker.Source = MakeBlankG4Data(Height);
  else
    maker.Source.assign(Data);
  // Each true flag flips the result: BlackIs1 alone gives true, BlackIs1 on a stencil mask gives
  // false again.
  maker.Reversed = (Parms.BlackIs1 != DecodeInverted) != StencilMask;
  // The maker starts at 96 DPI, so both are zeroed to leave the resolution tags out.
  maker.HorizontalDPI = 0;
  maker.VerticalDPI = 0;
  if (maker.WriteTIFFToStream(Out)) return true;
  Error = "Fax data too long to wrap as TIFF";
  return false;
}

}  // namespace pdf
