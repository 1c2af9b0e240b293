/*
 * Decodes the first image of a GIF held in memory, with giflib pulling its bytes through a read
 * callback. Opening the handle already reads the screen size, which is all the size query needs.
 * Decoding then walks the records to the first image descriptor, picks a colour table, fills the
 * screen with the background index and draws the frame over it. The reading steps must follow the
 * order of the stream, which giflib reads forward only.
 */
#include "platform/codecs/gif_codec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace platform {

namespace {

struct MemoryInput {
  std::string_view Data;
  size_t Position = 0;
};

// Position never passes the end of Data, so the subtraction cannot wrap. Near the end fewer bytes
// than asked for are returned, which giflib takes as a read error.
int ReadProc(GifFileType* Gif, GifByteType* Buffer, int Count) {
  auto* in = static_cast<MemoryInput*>(Gif->UserData);
  const size_t n = std::min(static_cast<size_t>(std::max(Count, 0)), in->Data.size() - in->Position);
  std::memcpy(Buffer, in->Data.data() + in->Position, n);
  in->Position += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* Gif) const { DGifCloseFile(Gif, nullptr); }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

std::string Failure(int Code) {
  const char* text = GifErrorString(Code);
  return std::string("GIF decoding failed: ") + (text ? text : "unknown error");
}

bool SkipExtension(GifFileType* Gif) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(Gif, &code, &block) == GIF_ERROR) return false;
  // giflib hands out an extension block by block and sets block to null after the last; they must
  // be consumed before the next record can be read.
  while (block)
    if (DGifGetExtensionNext(Gif, &block) == GIF_ERROR) return false;
  return true;
}

// Advances to the first image descriptor and reads it.
bool FindFirstFrame(GifFileType* Gif, std::string& Error) {
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(Gif, &type) == GIF_ERROR) break;
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(Gif) == GIF_ERROR) break;
      return true;
    }
    if (type == TERMINATE_RECORD_TYPE) {
      Error = "GIF decoding failed: the file has no image";
      return false;
    }
    if (type == EXTENSION_RECORD_TYPE && !SkipExtension(Gif)) break;
  }
  Error = Failure(Gif->Error);
  return false;
}

void SetPalette(const ColorMapObject& Map, Bitmap& Out) {
  Out.Palette.clear();
  for (int i = 0; i < std::min(Map.ColorCount, 256); ++i)
    Out.Palette.push_back(RGB(Map.Colors[i].Red, Map.Colors[i].Green, Map.Colors[i].Blue));
}

// Row order of a frame: interlaced frames arrive in four passes.
std::vector<int32_t> FrameRows(int32_t Height, bool Interlaced) {
  std::vector<int32_t> rows;
  if (!Interlaced) {
    for (int32_t y = 0; y < Height; ++y) rows.push_back(y);
    return rows;
  }
  static constexpr int32_t kStart[] = {0, 4, 2, 1};
  static constexpr int32_t kStep[] = {8, 8, 4, 2};
  // For a height of 10 the passes give rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
  for (int pass = 0; pass < 4; ++pass)
    for (int32_t y = kStart[pass]; y < Height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

bool ReadFrame(GifFileType* Gif, Bitmap& Out, std::string& Error) {
  const GifImageDesc& desc = Gif->Image;
  // The frame has its own size, apart from the screen's, and sizes the line buffer, so it is
  // checked as well.
  if (!CheckBitmapSize(desc.Width, desc.Height, Error)) return false;
  std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
  for (const int32_t frameY : FrameRows(desc.Height, desc.Interlace)) {
    if (DGifGetLine(Gif, line.data(), desc.Width) == GIF_ERROR) {
      Error = Failure(Gif->Error);
      return false;
    }
    const int64_t y = int64_t{desc.Top} + frameY;
    // A row below the screen is decoded before it is dropped, because the lines come from one
    // compressed stream. The loop goes on, since with interlacing a later row may lie on the
    // screen again.
    if (y >= Out.Height()) continue;
    for (int32_t x = 0; x < desc.Width && int64_t{desc.Left} + x < Out.Width(); ++x)
      Out.SetIndex(desc.Left + x, static_cast<int32_t>(y), line[static_cast<size_t>(x)]);
  }
  return true;
}

GifHandle Open(MemoryInput& In, std::string& Error) {
  int code = 0;
  GifHandle gif(DGifOpen(&In, ReadProc, &code));
  if (!gif) Error = Failure(code);
  return gif;
}

}  // namespace

bool ReadGIFSize(std::string_view Data, int32_t& Width, int32_t& Height, std::string& Error) {
  MemoryInput in;
  in.Data = Data;
  GifHandle gif = Open(in, Error);
  if (!gif || !CheckBitmapSize(gif->SWidth, gif->SHeight, Error)) return false;
  Width = gif->SWidth;
  Height = gif->SHeight;
  return true;
}

bool DecodeGIF(std::string_view Data, Bitmap& Out, std::string& Error) {
  Out = Bitmap();
  // Declared before the handle so that it outlives it: giflib keeps a pointer to it.
  MemoryInput in;
  in.Data = Data;
  GifHandle gif = Open(in, Error);
  if (!gif || !FindFirstFrame(gif.get(), Error)) return false;
  const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
  if (!map) {
    Error = "GIF decoding failed: the image has no colour table";
    return false;
  }
  if (!Out.SetSize(gif->SWidth, gif->SHeight, TPixelFormat::pf8bit, Error)) return false;
  SetPalette(*map, Out);
  const auto background = static_cast<uint8_t>(gif->SBackGroundColor);
  for (int32_t y = 0; y < Out.Height(); ++y) std::memset(Out.ScanLine(y), background, Out.Stride());
  if (!ReadFrame(gif.get(), Out, Error)) {
    Out = Bitmap();
    return false;
  }
  return true;
}

}  // namespace platform
