// A metafile picture and the canvas that records into it. A metafile holds
// its whole file: an enhanced metafile, or a Windows metafile when it is not
// Enhanced. A canvas on a metafile records what is drawn on it (paths and
// shape calls with their pen and brush, pictures, and, through a graphics
// object made on its handle, everything that object draws) and gives the metafile its file when
// the canvas is destroyed. Text is recorded as text, in the canvas's font.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/codecs/bitmap.h"
#include "platform/drawing/gdi.h"

namespace platform {

class TMetafile {
 public:
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  void SetWidth(int32_t Value) { FWidth = Value; }
  void SetHeight(int32_t Value) { FHeight = Value; }
  bool Enhanced() const { return FEnhanced; }
  void SetEnhanced(bool Value) { FEnhanced = Value; }
  // The file's bytes; empty until a canvas on the metafile is destroyed.
  const std::string& Data() const { return FData; }
  void SetData(std::string Bytes) { FData = std::move(Bytes); }
  // No picture: no file, no size.
  void Clear();

 private:
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  bool FEnhanced = true;
  std::string FData;
};

namespace detail {
// The reference device of a metafile canvas, made before its canvas base.
struct TMetafileReference {
  Bitmap FReference;
};
}  // namespace detail

class TMetafileCanvas : private detail::TMetafileReference, public TCanvas {
 public:
  // Records a picture of the metafile's size in pixels, in the metafile's
  // kind (enhanced or not).
  explicit TMetafileCanvas(TMetafile& Metafile);
  ~TMetafileCanvas() override;
  TMetafileCanvas(const TMetafileCanvas&) = delete;
  TMetafileCanvas& operator=(const TMetafileCanvas&) = delete;

  TMetafile& Metafile() const { return FMetafile; }
  // Records Text in Font with the top-left corner of its cell at (X, Y).
  void TextOut(int32_t X, int32_t Y, const std::u16string& Text);

  TFont Font;

 private:
  TMetafileCanvas(TMetafile& Metafile, std::shared_ptr<TMetafileRecorder> Recorder);

  TMetafile& FMetafile;
  std::shared_ptr<TMetafileRecorder> FRecorder;
};

}  // namespace platform
