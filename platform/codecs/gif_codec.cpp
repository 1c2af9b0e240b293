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

int ReadProc(GifFileType* Gif, GifByteType* Buffer, int Count) {
  auto* In = static_cast<MemoryInput*>(Gif->UserData);
  const size_t N = std::min(static_cast<size_t>(std::max(Count, 0)), In->Data.size() - In->Position);
  std::memcpy(Buffer, In->Data.data() + In->Position, N);
  In->Position += N;
  return static_cast<int>(N);
}

struct GifCloser {
  void operator()(GifFileType* Gif) const { DGifCloseFile(Gif, nullptr); }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

std::string Failure(int Code) {
  const char* Text = GifErrorString(Code);
  return std::string("GIF decoding failed: ") + (Text ? Text : "unknown error");
}

bool SkipExtension(GifFileType* Gif) {
  int Code = 0;
  GifByteType* Block = nullptr;
  if (DGifGetExtension(Gif, &Code, &Block) == GIF_ERROR) return false;
  while (Block)
    if (DGifGetExtensionNext(Gif, &Block) == GIF_ERROR) return false;
  return true;
}

// Advances to the first image descriptor and reads it.
bool FindFirstFrame(GifFileType* Gif, std::string& Error) {
  for (;;) {
    GifRecordType Type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(Gif, &Type) == GIF_ERROR) break;
    if (Type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(Gif) == GIF_ERROR) break;
      return true;
    }
    if (Type == TERMINATE_RECORD_TYPE) {
      Error = "GIF decoding failed: the file has no image";
      return false;
    }
    if (Type == EXTENSION_RECORD_TYPE && !SkipExtension(Gif)) break;
  }
  Error = Failure(Gif->Error);
  return false;
}

void SetPalette(const ColorMapObject& Map, Bitmap& Out) {
  Out.Palette.clear();
  for (int I = 0; I < std::min(Map.ColorCount, 256); ++I)
    Out.Palette.push_back(RGB(Map.Colors[I].Red, Map.Colors[I].Green, Map.Colors[I].Blue));
}

// Row order of a frame: interlaced frames arrive in four passes.
std::vector<int32_t> FrameRows(int32_t Height, bool Interlaced) {
  std::vector<int32_t> Rows;
  if (!Interlaced) {
    for (int32_t Y = 0; Y < Height; ++Y) Rows.push_back(Y);
    return Rows;
  }
  static constexpr int32_t kStart[] = {0, 4, 2, 1};
  static constexpr int32_t kStep[] = {8, 8, 4, 2};
  for (int Pass = 0; Pass < 4; ++Pass)
    for (int32_t Y = kStart[Pass]; Y < Height; Y += kStep[Pass]) Rows.push_back(Y);
  return Rows;
}

bool ReadFrame(GifFileType* Gif, Bitmap& Out, std::string& Error) {
  const GifImageDesc& Desc = Gif->Image;
  if (!CheckBitmapSize(Desc.Width, Desc.Height, Error)) return false;
  std::vector<GifPixelType> Line(static_cast<size_t>(Desc.Width));
  for (const int32_t FrameY : FrameRows(Desc.Height, Desc.Interlace)) {
    if (DGifGetLine(Gif, Line.data(), Desc.Width) == GIF_ERROR) {
      Error = Failure(Gif->Error);
      return false;
    }
    const int64_t Y = int64_t{Desc.Top} + FrameY;
    if (Y >= Out.Height()) continue;
    for (int32_t X = 0; X < Desc.Width && int64_t{Desc.Left} + X < Out.Width(); ++X)
      Out.SetIndex(Desc.Left + X, static_cast<int32_t>(Y), Line[static_cast<size_t>(X)]);
  }
  return true;
}

GifHandle Open(MemoryInput& In, std::string& Error) {
  int Code = 0;
  GifHandle Gif(DGifOpen(&In, ReadProc, &Code));
  if (!Gif) Error = Failure(Code);
  return Gif;
}

}  // namespace

bool ReadGIFSize(std::string_view Data, int32_t& Width, int32_t& Height, std::string& Error) {
  MemoryInput In;
  In.Data = Data;
  GifHandle Gif = Open(In, Error);
  if (!Gif || !CheckBitmapSize(Gif->SWidth, Gif->SHeight, Error)) return false;
  Width = Gif->SWidth;
  Height = Gif->SHeight;
  return true;
}

bool DecodeGIF(std::string_view Data, Bitmap& Out, std::string& Error) {
  Out = Bitmap();
  MemoryInput In;
  In.Data = Data;
  GifHandle Gif = Open(In, Error);
  if (!Gif || !FindFirstFrame(Gif.get(), Error)) return false;
  const ColorMapObject* Map = Gif->Image.ColorMap ? Gif->Image.ColorMap : Gif->SColorMap;
  if (!Map) {
    Error = "GIF decoding failed: the image has no colour table";
    return false;
  }
  if (!Out.SetSize(Gif->SWidth, Gif->SHeight, TPixelFormat::pf8bit, Error)) return false;
  SetPalette(*Map, Out);
  const auto Background = static_cast<uint8_t>(Gif->SBackGroundColor);
  for (int32_t Y = 0; Y < Out.Height(); ++Y) std::memset(Out.ScanLine(Y), Background, Out.Stride());
  if (!ReadFrame(Gif.get(), Out, Error)) {
    Out = Bitmap();
    return false;
  }
  return true;
}

}  // namespace platform
