#include "platform/codecs/gif_writer.h"

#include <gif_lib.h>

#include <map>
#include <vector>

namespace platform {

namespace {

int WriteBytes(GifFileType* Gif, const GifByteType* Bytes, int Count) {
  static_cast<std::string*>(Gif->UserData)->append(reinterpret_cast<const char*>(Bytes), static_cast<size_t>(Count));
  return Count;
}

// The palette and the index of every pixel.
void Quantize(const Bitmap& Source, std::vector<TColor>& Palette, std::vector<GifByteType>& Indexes) {
  std::map<TColor, uint8_t> Exact;
  const size_t Count = static_cast<size_t>(Source.Width()) * static_cast<size_t>(Source.Height());
  Indexes.resize(Count);
  for (int32_t Y = 0; Y < Source.Height() && Exact.size() <= 256; ++Y)
    for (int32_t X = 0; X < Source.Width() && Exact.size() <= 256; ++X) Exact.emplace(Source.Pixel(X, Y), 0);
  const bool Fits = Exact.size() <= 256;
  if (Fits) {
    for (auto& [Color, Index] : Exact) {
      Index = static_cast<uint8_t>(Palette.size());
      Palette.push_back(Color);
    }
  } else {
    for (int I = 0; I < 256; ++I)
      Palette.push_back(RGB(static_cast<uint8_t>((I >> 5) * 255 / 7), static_cast<uint8_t>(((I >> 2) & 7) * 255 / 7),
                            static_cast<uint8_t>((I & 3) * 255 / 3)));
  }
  size_t At = 0;
  for (int32_t Y = 0; Y < Source.Height(); ++Y) {
    for (int32_t X = 0; X < Source.Width(); ++X) {
      const TColor C = Source.Pixel(X, Y);
      Indexes[At++] = Fits ? Exact[C]
                           : static_cast<GifByteType>(((GetRValue(C) * 7 + 127) / 255) << 5 |
                                                      ((GetGValue(C) * 7 + 127) / 255) << 2 |
                                                      ((GetBValue(C) * 3 + 127) / 255));
    }
  }
}

}  // namespace

bool EncodeGIF(const Bitmap& Source, std::string& Out, std::string& Error) {
  if (Source.Empty() || Source.Width() > 65535 || Source.Height() > 65535) {
    Error = "Bitmap size not supported by GIF";
    return false;
  }
  std::vector<TColor> Palette;
  std::vector<GifByteType> Indexes;
  Quantize(Source, Palette, Indexes);
  int Bits = 1;
  while ((1 << Bits) < static_cast<int>(Palette.size())) ++Bits;
  std::string Data;
  int GifError = 0;
  GifFileType* Gif = EGifOpen(&Data, WriteBytes, &GifError);
  if (Gif == nullptr) {
    Error = "Cannot start the GIF writer";
    return false;
  }
  ColorMapObject* Map = GifMakeMapObject(1 << Bits, nullptr);
  if (Map != nullptr)
    for (size_t I = 0; I < Palette.size(); ++I)
      Map->Colors[I] = {GetRValue(Palette[I]), GetGValue(Palette[I]), GetBValue(Palette[I])};
  bool Ok = Map != nullptr && EGifPutScreenDesc(Gif, Source.Width(), Source.Height(), Bits, 0, Map) == GIF_OK &&
            EGifPutImageDesc(Gif, 0, 0, Source.Width(), Source.Height(), false, nullptr) == GIF_OK;
  for (int32_t Y = 0; Y < Source.Height() && Ok; ++Y)
    Ok = EGifPutLine(Gif, Indexes.data() + static_cast<size_t>(Y) * static_cast<size_t>(Source.Width()),
                     Source.Width()) == GIF_OK;
  GifFreeMapObject(Map);
  Ok = EGifCloseFile(Gif, &GifError) == GIF_OK && Ok;
  if (!Ok) {
    Error = "GIF writing failed";
    return false;
  }
  Out = std::move(Data);
  return true;
}

}  // namespace platform
