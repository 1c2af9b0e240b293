// The page metafile of the document engine and the canvas that draws into it.
// The canvas records no drawing yet: a page metafile stays empty.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace platform {

class TMetafile {
 public:
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  void SetWidth(int32_t Value) { FWidth = Value; }
  void SetHeight(int32_t Value) { FHeight = Value; }
  bool Enhanced() const { return FEnhanced; }
  void SetEnhanced(bool Value) { FEnhanced = Value; }
  // The whole enhanced metafile file; empty while nothing was recorded.
  const std::string& Data() const { return FData; }
  void SetData(std::string Bytes) { FData = std::move(Bytes); }

 private:
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  bool FEnhanced = true;
  std::string FData;
};

class TMetafileCanvas {
 public:
  explicit TMetafileCanvas(TMetafile& Metafile) : FMetafile(Metafile) {}
  TMetafileCanvas(const TMetafileCanvas&) = delete;
  TMetafileCanvas& operator=(const TMetafileCanvas&) = delete;

  TMetafile& Metafile() const { return FMetafile; }

 private:
  TMetafile& FMetafile;
};

}  // namespace platform
