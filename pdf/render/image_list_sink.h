// The image list's sink: every image XObject and inline image shown, decoded
// to its native data, with the corners it takes on the page. Text moves only
// the text position, apart from the procedures of Type 3 glyphs, which may
// show image XObjects themselves. Paths are followed for two kinds of fill
// of an upright rectangle within an upright rectangular clip: one with a
// tiling pattern whose cell is one image lists the picture it shows there
// (any other pattern fill leaves the cell out), and one with an opaque plain
// colour lists the part of the rectangle the page shows in that colour.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "pdf/render/content_sink.h"
#include "pdf/render/image_list.h"
#include "pdf/render/listed_picture.h"
#include "pdf/render/path_box.h"

namespace pdf {

// Pixels one page may spend on tiled pattern pictures; further fills are left out.
inline constexpr int64_t kMaxTiledPixelsPerPage = int64_t{1} << 24;
// Clips one page keeps apart; further ones count as shapes other than a rectangle.
inline constexpr size_t kMaxListedClips = size_t{1} << 16;
// Filled rectangles one page lists; the first are kept.
inline constexpr int32_t kMaxListedFills = 4096;

class TPDFImageListSink : public TPDFContentSink {
 public:
  // List may be null: the images are then decoded and dropped. The page box
  // (in default user space) bounds the pictures listed as shown, and they
  // are listed upright on the page turned by Turn (the page's quarter turn).
  TPDFImageListSink(TPDFImageList* List, double Left, double Bottom, double Right, double Top, int32_t Turn)
      : FList(List), FLeft(Left), FBottom(Bottom), FRight(Right), FTop(Top), FTurn(Turn) {}

  TPDFSinkNeeds Needs() const override;
  TPDFSinkClip CurrentClip() override { return ClipToken(FClip); }
  void RestoreClip(TPDFSinkClip Clip) override { FClip = ClipOf<TClip>(Clip); }
  void BeginPath() override;
  void MoveTo(double X, double Y) override { FPath.MoveTo(X, Y); }
  void LineTo(double X, double Y) override { FPath.LineTo(X, Y); }
  void CurveTo(double, double, double, double, double, double) override { FPath.CurveTo(); }
  void ClosePath() override { FPath.ClosePath(); }
  void PaintPath(const TPDFGraphicsState& State, const TPDFXForm& CTM, TPDFPathPaint Paint) override;
  void ClipPath(TPDFFillMode /*Mode*/) override { FClipPending = true; }
  void EndPath() override;
  void ShowGlyphRun(const TPDFGlyphRun& Run) override;
  void DrawImage(const TPDFImageDecoder& Decoder, const TPDFXForm& Matrix, uint32_t Fill) override;
  void ImageShownSize(const TPDFXForm& Matrix, double& Width, double& Height) const override;

 private:
  // A clip as the list follows it: an upright rectangle, or another shape.
  struct TClip {
    bool Rectangle = false;
    TPDFPageArea Box;
  };

  // Makes a pending clip current, the path intersected with the clip before.
  void ApplyPendingClip();
  // The part of the page a fill of the path shows; false when it is no upright rectangle.
  bool FilledArea(TPDFPageArea& Out) const;
  // Lists the area a plain colour fills; a fill that is not opaque or that
  // draws a glyph of a Type 3 font is no ground for text.
  void ListPlainFill(const TPDFGraphicsState& State);
  // Data, or the same bytes an earlier item of the page holds; null when empty.
  std::shared_ptr<const std::string> SharedData(std::shared_ptr<const std::string> Data);

  TPDFImageList* FList;
  double FLeft, FBottom, FRight, FTop;
  int32_t FTurn;
  TPDFPathBox FPath;
  bool FClipPending = false;
  // Null while nothing is clipped; otherwise one of FClips.
  TClip* FClip = nullptr;
  std::deque<TClip> FClips;
  TClip FOtherShape;
  int64_t FTiledPixelsLeft = kMaxTiledPixelsPerPage;
  // Nesting of Type 3 glyph procedures being run.
  int32_t FGlyphDepth = 0;
  // The data of the images listed so far, by a hash of their bytes.
  std::unordered_multimap<size_t, std::shared_ptr<const std::string>> FListedData;
  // The data SharedData was given last and what it answered: an image shown
  // again from one decoder hands over the same data, which is then neither
  // hashed nor compared again. Held, so that its address names no other data.
  std::shared_ptr<const std::string> FLastData;
  std::shared_ptr<const std::string> FLastShared;
};

}  // namespace pdf
