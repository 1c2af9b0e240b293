// The images of a page drawn in bands, from one band to the next. Each band
// runs the page's content anew; an image is made ready for drawing (its
// pixels widened, copied into the drawing layer) once, in the first band it
// shows in, and kept until the last band it shows in is drawn. A band that
// shows nothing of an image passes over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "pdf/graphics/picasso.h"
#include "pdf/render/photo_window.h"

namespace pdf {

class TPDFBandImages {
 public:
  // Rows an image's drawing may reach past its corners: the smoothed edge of
  // its parallelogram and the half-pixel offset of the drawing layer.
  static constexpr double kBleedRows = 2;

  // What tells one image draw from another: the decoder, the fill of a
  // stencil, the drawn size and the corners on the device.
  struct TKey {
    const void* Decoder = nullptr;
    uint32_t Fill = 0;
    double Width = 0, Height = 0;
    TPDFImageCorners Corners;
    bool operator==(const TKey& Other) const;
  };
  // What a band keeps of an image for the later ones: the image made ready,
  // or for a photograph decoded by rows, the window on its rows.
  struct TKept {
    TPDFPreparedImage Image;
    std::unique_ptr<TPDFPhotoWindow> Photo;
  };
  enum class TStep {
    // The band shows nothing of the image, and another band shows it.
    Skip,
    // Draw the kept image.
    Draw,
    // Make the image; Kept, when not null, keeps it for later bands.
    Make
  };

  // Starts the band of device rows Top up to Bottom (not included) of a page
  // of PageHeight rows: the content's image draws are counted from the first
  // again, and images no later band shows are let go.
  void StartBand(int32_t Top, int32_t Bottom, int32_t PageHeight);
  // The next image draw of the band's content, its corners spanning device
  // rows MinY to MaxY.
  TStep Meet(const TKey& Key, double MinY, double MaxY, TKept*& Kept);
  // The device rows of the band being drawn.
  int32_t Top() const { return FTop; }
  int32_t Bottom() const { return FBottom; }
  // Images kept for later bands.
  size_t KeptCount() const { return FKept.size(); }

 private:
  struct TEntry {
    TKey Key;
    double MaxY = 0;
    TKept Kept;
  };
  // By the draw's place in the content: a band runs the same content as the
  // last, so the n-th draw of every band is the same image.
  std::map<size_t, TEntry> FKept;
  size_t FNext = 0;
  int32_t FTop = 0;
  int32_t FBottom = 0;
  int32_t FPageHeight = 0;
};

}  // namespace pdf
