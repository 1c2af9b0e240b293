/*
 * Writes a bitmap as a single-frame GIF into a string through giflib. Quantize first reduces the
 * pixels to a palette and one index each, row by row from y = 0, and the encoder then sends screen
 * descriptor, image descriptor and lines in that order. The bytes gather in a local string that
 * replaces the caller's Out only after the file is closed successfully.
 */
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
  std::map<TColor, uint8_t> exact;
  const size_t count = static_cast<size_t>(Source.Width()) * static_cast<size_t>(Source.Height());
  Indexes.resize(count);
  // The count stops at 257 colours, enough to know that they do not fit, so the map stays small
  // for images with many colours.
  for (int32_t y = 0; y < Source.Height() && exact.size() <= 256; ++y)
    for (int32_t x = 0; x < Source.Width() && exact.size() <= 256; ++x) exact.emplace(Source.Pixel(x, y), 0);
  const bool fits = exact.size() <= 256;
  if (fits) {
    for (auto& [color, index] : exact) {
      index = static_cast<uint8_t>(Palette.size());
      Palette.push_back(color);
    }
  } else {
    for (int i = 0; i < 256; ++i)
      Palette.push_back(RGB(static_cast<uint8_t>((i >> 5) * 255 / 7), static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7),
                            static_cast<uint8_t>((i & 3) * 255 / 3)));
  }
  size_t at = 0;
  for (int32_t y = 0; y < Source.Height(); ++y) {
    for (int32_t x = 0; x < Source.Width(); ++x) {
      const TColor c = Source.Pixel(x, y);
      // Each channel is rounded to its nearest level: red 128, green 0, blue 255 give 4, 0 and 3,
      // so index 131, whose palette entry is 145, 0, 255.
      Indexes[at++] = fits ? exact[c]
                           : static_cast<GifByteType>(((GetRValue(c) * 7 + 127) / 255) << 5 |
                                                      ((GetGValue(c) * 7 + 127) / 255) << 2 |
                                                      ((GetBValue(c) * 3 + 127) / 255));
    }
  }
}

}  // namespace

bool EncodeGIF(const Bitmap& Source, std::string& Out, std::string& Error) {
  if (Source.Empty() || Source.Width() > 65535 || Source.Height() > 65535) {
    Error = "Bitmap size not supported by GIF";
    return false;
  }
  std::vector<TColor> palette;
  std::vector<GifByteType> indexes;
  Quantize(Source, palette, indexes);
  // The table size must be a power of two: 5 colours need 3 bits and 8 entries, and a single
  // colour still gets 2 entries.
  int bits = 1;
  while ((1 << bits) < static_cast<int>(palette.size())) ++bits;
  std::string data;
  int gifError = 0;
  GifFileType* gif = EGifOpen(&data, WriteBytes, &gifError);
  if (gif == nullptr) {
    Error = "Cannot start the GIF writer";
    return false;
  }
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  if (map != nullptr)
    for (size_t i = 0; i < palette.size(); ++i)
      map->Colors[i] = {GetRValue(palette[i]), GetGValue(palette[i]), GetBValue(palette[i])};
  bool ok = map != nullptr && EGifPutScreenDesc(gif, Source.Width(), Source.Height(), bits, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, Source.Width(), Source.Height(), false, nullptr) == GIF_OK;
  for (int32_t y = 0; y < Source.Height() && ok; ++y)
    ok = EGifPutLine(gif, indexes.data() + static_cast<size_t>(y) * static_cast<size_t>(Source.Width()),
                     Source.Width()) == GIF_OK;
  GifFreeMapObject(map);
  // The close call stands before ok in the condition so that the handle is released after a
  // failure too. It also writes the trailer, so its result counts.
  ok = EGifCloseFile(gif, &gifError) == GIF_OK && ok;
  if (!ok) {
    Error = "GIF writing failed";
    return false;
  }
  Out = std::move(data);
  return true;
}

}  // namespace platform
