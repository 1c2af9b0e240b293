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
    case TTIFFCompression::ttCCITT4:
      return 4;
    case TTIFFCompression::ttComp:
      return 5;
    case TTIFFCompression::ttCCITT31d:
    case TTIFFCompression::ttCCITT32d:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

void TPDFTIFFMaker::BuildTags(uint32_t ResolutionOffset) {
  const bool WithResolution = ResolutionOffset != 0;
  FTags.clear();
  auto Add = [this](uint16_t Tag, uint16_t Type, uint32_t Value) { FTags.push_back({Tag, Type, 1, Value}); };
  Add(256, kLong, static_cast<uint32_t>(Width));
  Add(257, kLong, static_cast<uint32_t>(Height));
  Add(258, kShort, 1);
  if (const uint16_t Tag = CompressionTag(Compression)) Add(259, kShort, Tag);
  Add(262, kShort, Reversed ? 1 : 0);
  Add(266, kShort, 1);
  Add(273, kLong, kStripOffset);
  Add(277, kShort, 1);
  Add(278, kLong, static_cast<uint32_t>(Height));
  Add(279, kLong, static_cast<uint32_t>(Source.size()));
  if (WithResolution) {
    Add(282, kRational, ResolutionOffset);
    Add(283, kRational, ResolutionOffset + 8);
  }
  if (Compression == TTIFFCompression::ttCCITT31d || Compression == TTIFFCompression::ttCCITT32d)
    Add(292, kLong, (EncodedByteAlign ? 4u : 0u) + (Compression == TTIFFCompression::ttCCITT32d ? 1u : 0u));
  if (Compression == TTIFFCompression::ttCCITT4) Add(293, kLong, 0);
  if (WithResolution) Add(296, kShort, 2);
}

bool TPDFTIFFMaker::WriteTIFFToStream(std::string& Out) {
  Out.clear();
  if (Source.size() > kMaxStripBytes) return false;
  const bool WithResolution = HorizontalDPI > 0 && VerticalDPI > 0;
  const uint32_t StripEnd = kStripOffset + static_cast<uint32_t>(Source.size());
  const uint32_t ResolutionOffset = WithResolution ? RoundUp(StripEnd) : 0;
  const uint32_t IFDOffset = RoundUp((WithResolution ? ResolutionOffset + 16 : StripEnd) + kAlignment);
  BuildTags(ResolutionOffset);

  Out.reserve(IFDOffset + 6 + 12 * FTags.size());
  Out += "II";
  platform::AppendLE16(Out, 42);
  platform::AppendLE32(Out, IFDOffset);
  Out.resize(kStripOffset, '\0');
  Out += Source;
  if (WithResolution) {
    Out.resize(ResolutionOffset, '\0');
    platform::AppendLE32(Out, static_cast<uint32_t>(HorizontalDPI));
    platform::AppendLE32(Out, 1);
    platform::AppendLE32(Out, static_cast<uint32_t>(VerticalDPI));
    platform::AppendLE32(Out, 1);
  }
  Out.resize(IFDOffset, '\0');
  platform::AppendLE16(Out, static_cast<uint16_t>(FTags.size()));
  for (const TTIFFEntry& E : FTags) {
    platform::AppendLE16(Out, E.Tag);
    platform::AppendLE16(Out, E.TagType);
    platform::AppendLE32(Out, E.Length);
    platform::AppendLE32(Out, E.Offset);
  }
  platform::AppendLE32(Out, 0);
  return true;
}

std::string MakeBlankG4Data(int32_t Height) {
  return std::string(static_cast<size_t>(Height > 0 ? Height : 0) / 8 + 1, '\xFF');
}

bool WrapFaxAsTIFF(std::string_view Data, const TPDFFaxParms& Parms, int32_t Height, bool DecodeInverted,
                   bool StencilMask, std::string& Out, std::string& Error) {
  Out.clear();
  if (!platform::CheckBitmapSize(Parms.Columns, Height, Error)) return false;
  TPDFTIFFMaker Maker;
  Maker.Compression = Parms.K < 0    ? TTIFFCompression::ttCCITT4
                      : Parms.K == 0 ? TTIFFCompression::ttCCITT31d
                                     : TTIFFCompression::ttCCITT32d;
  Maker.EncodedByteAlign = Parms.EncodedByteAlign;
  Maker.Width = Parms.Columns;
  Maker.Height = Height;
  if (Maker.Compression == TTIFFCompression::ttCCITT4 && Parms.EncodedByteAlign)
    Maker.Source = MakeBlankG4Data(Height);
  else
    Maker.Source.assign(Data);
  Maker.Reversed = (Parms.BlackIs1 != DecodeInverted) != StencilMask;
  Maker.HorizontalDPI = 0;
  Maker.VerticalDPI = 0;
  if (Maker.WriteTIFFToStream(Out)) return true;
  Error = "Fax data too long to wrap as TIFF";
  return false;
}

}  // namespace pdf
